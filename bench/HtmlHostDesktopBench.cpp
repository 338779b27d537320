#include "HintPopupBenchBed.h"

#include "app/ProcessServices.h"
#include "popup/HistorySectionView.h"
#include "ui/HTMLStringView.h"
#include "ui/HtmlHostProcess.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>

namespace {

using namespace HintPopupBench;

// One popup for both benchmarks: a process makes the popup's controller once, as the application
// does.
PopupBed* sharedBed = nullptr;

// This process's resident memory in MB.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

QString chunkLine(const QString& text)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("result"), text}}).toJson(QJsonDocument::Compact));
}

// An open popup whose agent answer has begun and whose transcript page is up.
bool startAnAnswer(PopupBed& bed)
{
    bed.model().switchToMode(HintPopupViewModel::agentMode);
    bed.presentAndMeasure(true);
    bed.bed.lines = {chunkLine(QStringLiteral("Starting. "))};
    bed.model().setHintInput(QStringLiteral("Write me a long answer"));
    bed.bed.holdStream = true;
    bed.controller->triggerEnterActionAsync();
    if (!spinUntil([&] { return bed.window->historySection()->htmlView() != nullptr; })) {
        return false;
    }
    HTMLStringView* view = bed.window->historySection()->htmlView();
    bool pageUp = false;
    view->evaluate(QStringLiteral("typeof updateContent"), [&](const QVariant&) { pageUp = true; });
    return spinUntil([&] { return pageUp; }) && view->isRendered();
}

void endTheAnswer(PopupBed& bed)
{
    bed.bed.holdStream = false;
    bed.controller->viewModel().stopCurrentGeneration();
    spinUntil([&] { return !bed.controller->isChatStreaming(); });
}

// With the HTML host stopped (SIGSTOP), a 3 MB answer streams into the open popup in 10 kB
// chunks: how much this process grows meanwhile, and how much of it is still held once the host
// goes on and has caught up.
void appMemoryWithAStoppedHtmlHost(benchmark::State& state)
{
    constexpr int kChunks = 300;
    PopupBed& bed = *sharedBed;
    if (!startAnAnswer(bed)) {
        state.SkipWithError("no transcript on the web engine");
        return;
    }
    HtmlHostProcess& host = HtmlHostProcess::shared();
    host.setAnswerWithin(std::chrono::minutes(5));
    const QString chunk = QString(10 * 1024 - 1, u'w') + u'\n';
    for (auto _ : state) {
        const double before = residentMB();
        const pid_t stopped = pid_t(host.processId());
        ::kill(stopped, SIGSTOP);
        for (int i = 0; i < kChunks; ++i) {
            bed.controller->handleAgenticChatStreamChunk(chunkLine(chunk), AgentAPIMode::agentic);
            QCoreApplication::processEvents();
        }
        const double stoppedPeak = residentMB();
        const qint64 waiting = host.waitingBytes();
        ::kill(stopped, SIGCONT);
        HTMLStringView* view = bed.window->historySection()->htmlView();
        spinUntil([&] { return !view->pendingPayload().has_value(); });
        state.counters["rss_before_MB"] = before;
        state.counters["rss_growth_stopped_MB"] = stoppedPeak - before;
        state.counters["rss_growth_after_MB"] = residentMB() - before;
        state.counters["channel_waiting_kB"] = double(waiting) / 1024.0;
        state.counters["answer_MB"] = double(kChunks) * chunk.size() / (1024.0 * 1024.0);
    }
    host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
    endTheAnswer(bed);
}

// A 10 MB answer streams into the open popup in 2,000 chunks of 5 kB, then the popup is closed as
// Escape closes it. The main thread's longest stall meanwhile (a 2 ms timer's lateness), how long
// the page takes to show the last chunk after the stream, and how long the close takes.
void escapeWithA10MBAnswer(benchmark::State& state)
{
    constexpr int kChunks = 2000;
    for (auto _ : state) {
        PopupBed& bed = *sharedBed;
        if (!startAnAnswer(bed)) {
            state.SkipWithError("no transcript on the web engine");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        StallMeter stalls;
        stalls.start();
        const QString body = QString(5 * 1024 - 16, u'x');
        for (int i = 0; i < kChunks; ++i) {
            QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(1)));
            bed.controller->handleAgenticChatStreamChunk(chunkLine(QStringLiteral("#c%1 ").arg(i, 5) + body + u'\n'),
                                                         AgentAPIMode::agentic);
        }
        const qint64 streamed = clock.nsecsElapsed();
        HTMLStringView* view = bed.window->historySection()->htmlView();
        const bool shown = spinUntil([&] { return !view->pendingPayload().has_value(); });
        const qint64 caughtUp = clock.nsecsElapsed();
        stalls.stop();

        // What Escape sets off, queued behind whatever the stream left the main thread to do.
        const qint64 pressed = clock.nsecsElapsed();
        QTimer::singleShot(0, bed.controller.get(), [&] { bed.controller->closeWindowAsync(); });
        const bool closed = spinUntil([&] { return !bed.window->isVisible(); });
        state.SetIterationTime((clock.nsecsElapsed() - pressed) / 1e9);
        state.counters["escape_ms"] = closed ? (clock.nsecsElapsed() - pressed) / 1e6 : -1;
        state.counters["longest_stall_ms"] = stalls.longestMs();
        state.counters["stream_s"] = streamed / 1e9;
        state.counters["page_caught_up_after_stream_ms"] = shown ? (caughtUp - streamed) / 1e6 : -1;
        endTheAnswer(bed);
    }
}

BENCHMARK(escapeWithA10MBAnswer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(appMemoryWithAStoppedHtmlHost)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    HintPopupBench::prepareProcess(home);
    QApplication app(argc, argv);
    ProcessServices services;
    auto bed = std::make_unique<HintPopupBench::PopupBed>();
    sharedBed = bed.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
