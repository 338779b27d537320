#include "AppBenchMain.h"
#include "CapturedLog.h"
#include "HintPopupBenchBed.h"
#include "fakes/FakeWorkspace.h"

#include "platform/x11/X11Pasteboard.h"
#include "popup/HistorySectionView.h"

#include <QElapsedTimer>
#include <QTest>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>

// Ctrl+C with nothing selected copies the whole transcript to the clipboard as HTML and as plain
// text, made on a worker thread. For an answer of `bytes` (first argument) of each shape (second
// argument: 0 dense markup "<i>x</i>a<b>", 1 elements never closed "<div>nested ", 2 lines of
// plain text, 3 balanced paragraphs with bold words), how long from Ctrl+C until the clipboard
// holds the copy, and the main thread's longest stall meanwhile (a 2 ms timer: goal ≤ 100 ms).
namespace {

QString answerOf(qsizetype bytes, int shape)
{
    static const QString units[] = {QStringLiteral("<i>x</i>a<b>"), QStringLiteral("<div>nested "),
                                    QStringLiteral("a line of plain text\n"),
                                    QStringLiteral("<p>Some <b>bold</b> words.</p>\n")};
    const QString& unit = units[shape];
    return unit.repeated(bytes / unit.size());
}

void wholeTranscriptCopied(benchmark::State& state)
{
    using HintPopupBench::StallMeter;
    CapturedLog log;
    log.logger().setVerbose(false);
    FakeWorkspace workspace;
    X11Pasteboard pasteboard;
    TranscriptState transcript;
    transcript.turns = {ChatTurn::begun(QStringLiteral("Write me a long answer"))};
    transcript.turns[0].response = answerOf(state.range(0), int(state.range(1)));
    transcript.turns[0].isStreaming = false;
    HistorySectionView section(
        workspace, pasteboard, log.logger(), [](int) {}, [&] { return transcript; });
    section.resize(400, 300);
    section.show();
    // Its first showing is not part of the copy.
    if (!QTest::qWaitForWindowExposed(&section)) {
        state.SkipWithError("the section was never shown");
        return;
    }
    QTest::qWait(200);
    for (auto _ : state) {
        StallMeter stalls;
        stalls.start();
        QElapsedTimer copying;
        copying.start();
        const long before = pasteboard.changeCount();
        QTest::keyClick(&section, Qt::Key_C, Qt::ControlModifier);
        while (pasteboard.changeCount() == before && copying.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double copiedMs = copying.nsecsElapsed() / 1e6;
        stalls.stop();
        if (pasteboard.changeCount() == before) {
            state.SkipWithError("the copy never reached the clipboard");
            return;
        }
        state.SetIterationTime(copiedMs / 1e3);
        state.counters["longest_stall_ms"] = stalls.longestMs();
        std::printf("a %lld kB answer of %s copied in %.0f ms, longest main-thread stall %.0f ms (goal 100)\n",
                    static_cast<long long>(state.range(0) / 1024),
                    std::array{"dense markup", "unclosed elements", "plain lines", "balanced paragraphs"}.at(
                        std::size_t(state.range(1))),
                    copiedMs, stalls.longestMs());
        std::fflush(stdout);
    }
}

BENCHMARK(wholeTranscriptCopied)
    ->Args({10 * 1024 * 1024, 0})
    ->Args({50000 * 12, 1})
    ->Args({10 * 1024 * 1024, 2})
    ->Args({10 * 1024 * 1024, 3})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return appBenchMain(argc, argv);
}
