#include "HintPopupBenchBed.h"

#include "app/ProcessServices.h"
#include "ui/HTMLStringView.h"
#include "ui/HtmlEngineLifetime.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

// The popup's first showing in a process, from presentPopup() to the panel exposed, before the
// web engine is loaded: each iteration is a new process of this program that shows it once.
// Kept apart from HintPopupDesktopBench, which reads the transcript's page and so links the web
// engine at start. "empty" is a new question; "conversation" shows a kept conversation again,
// whose transcript loads the web engine; "conversation_after_release" shows it once more after the
// engine let its pages and profile go, as it does a quiet minute after the popup closed.
namespace {

using namespace HintPopupBench;

enum class Opening { empty, conversation, conversationAfterRelease };

const char* const kOpeningNames[] = {"empty", "conversation", "conversation_after_release"};

const char* const kShowOnceArgument = "--show-once=";

// Shows the kept conversation and closes it again; true once the engine has let its pages go.
bool showAndLetTheEngineGo(PopupBed& bed)
{
    if (bed.presentAndMeasure(false) < 0) {
        return false;
    }
    bed.close();
    HtmlEngineLifetime& lifetime = HtmlEngineLifetime::shared();
    lifetime.setQuietWhile(std::chrono::milliseconds(0));
    QSignalSpy released(&lifetime, &HtmlEngineLifetime::releaseEngine);
    const bool letGo = released.wait(5000);
    lifetime.setQuietWhile(HtmlEngineLifetime::kQuietWhile);
    return letGo;
}

int showOnce(const QString& opening)
{
    PopupBed bed;
    const bool conversation = opening != u"empty";
    if (conversation) {
        bed.keepAConversation();
    }
    if (HTMLStringView::isEngineLoaded()) {
        std::printf("error: the web engine was loaded before the popup\n");
        return 1;
    }
    if (opening == u"conversation_after_release" && !showAndLetTheEngineGo(bed)) {
        std::printf("error: the web engine was not let go\n");
        return 1;
    }
    const double ms = bed.presentAndMeasure(!conversation);
    std::printf("shown_ms=%.3f\n", ms);
    return ms < 0 ? 1 : 0;
}

void firstShowingOfAProcess(benchmark::State& state, Opening opening)
{
    double longest = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(kShowOnceArgument) + QLatin1String(kOpeningNames[int(opening)])});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            child.kill();
            state.SkipWithError("the popup never came on screen");
            return;
        }
        const QByteArray out = child.readAllStandardOutput().trimmed();
        const double ms = out.mid(out.lastIndexOf('=') + 1).toDouble();
        state.SetIterationTime(ms / 1000);
        longest = std::max(longest, ms);
    }
    state.counters["longest_ms"] = longest;
}

BENCHMARK_CAPTURE(firstShowingOfAProcess, empty, Opening::empty)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstShowingOfAProcess, conversation, Opening::conversation)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstShowingOfAProcess, conversation_after_release, Opening::conversationAfterRelease)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    HintPopupBench::prepareProcess(home);
    QApplication app(argc, argv);
    ProcessServices services;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String(kShowOnceArgument))) {
            return showOnce(argument.mid(int(qstrlen(kShowOnceArgument))));
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
