#include "HintPopupBenchBed.h"

#include "popup/HTMLStringView.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

// The popup's first showing in a process, from presentPopup() to the panel exposed, before the
// web engine is loaded: each iteration is a new process of this program that shows it once.
// Kept apart from HintPopupDesktopBench, which reads the transcript's page and so links the web
// engine at start. "empty" is a new question; "conversation" shows a kept conversation again,
// whose transcript loads the web engine.
namespace {

using namespace HintPopupBench;

enum class Opening { empty, conversation };

const char* const kShowOnceArgument = "--show-once=";

int showOnce(const QString& opening)
{
    PopupBed bed;
    const bool conversation = opening == u"conversation";
    if (conversation) {
        bed.keepAConversation();
    }
    if (HTMLStringView::isEngineLoaded()) {
        std::printf("error: the web engine was loaded before the popup\n");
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
                    {QLatin1String(kShowOnceArgument) +
                     (opening == Opening::empty ? QStringLiteral("empty") : QStringLiteral("conversation"))});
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

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    HintPopupBench::prepareProcess(home);
    QApplication app(argc, argv);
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
