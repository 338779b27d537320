#include "HintPopupBenchBed.h"
#include "TestImages.h"

#include "app/ProcessServices.h"
#include "core/QuorbellePaths.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextThumbnailView.h"
#include "popup/CustomTextField.h"
#include "popup/HistorySectionView.h"
#include "ui/HTMLStringView.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace HintPopupBench;

constexpr int kCaptures = 20;

// The chat popup's window with its footer and a clipboard strip of 20 captures (full-screen
// PNG screenshots and texts), shown and hidden again as the controller does: from show() to the
// first frame drawn. The first showing of a run makes the window and is reported on its own;
// the thumbnails load in the background after it and are not waited for.
struct StripBed {
    StripBed()
    {
        const QString captures = QuorbellePaths::screenshots();
        const QByteArray png = pngBytes(1920, 1080, QColor(0x15, 0x65, 0xc0));
        QStringList paths;
        for (int i = 0; i < kCaptures; ++i) {
            paths << (i % 2 == 0
                          ? writeTestFile(captures, QStringLiteral("capture-%1.png").arg(i), png)
                          : writeTestFile(captures, QStringLiteral("capture-%1.txt").arg(i),
                                          QByteArray("Quarterly numbers: revenue up, churn down. ").repeated(20)));
        }
        model.updateCurrentSessionContextPaths(paths);
        model.setShowMagicClipboard(true);
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(80, 60, 420, 640);
    }

    // Milliseconds from show() until the window is on screen and drawn once.
    double showAndMeasure()
    {
        QElapsedTimer shown;
        shown.start();
        window.show();
        if (!spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); })) {
            return -1;
        }
        window.repaint();
        return shown.nsecsElapsed() / 1e6;
    }
    // Hidden, and known to be hidden before it is shown again: a window shown again before the
    // toolkit has heard of its unmapping is never mapped.
    void hide()
    {
        window.hide();
        spinUntil([&] { return !window.windowHandle()->isExposed(); });
    }

    HintPopupTestBed bed;
    HintPopupViewModel model{&bed.host, bed.services()};
    FakeWorkspace workspace;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), bed.spells.bed.log.logger()};
    HintPopupWindow window{model, [] {}, [] {}, windowServices(bed, workspace, resources)};
};

void popupShownWithAStripOf20Captures(benchmark::State& state)
{
    StripBed bed;
    const double first = bed.showAndMeasure();
    bed.hide();
    double longest = 0;
    for (auto _ : state) {
        const double ms = bed.showAndMeasure();
        if (ms < 0) {
            state.SkipWithError("the popup never came on screen");
            return;
        }
        state.SetIterationTime(ms / 1000);
        longest = std::max(longest, ms);
        bed.hide();
    }
    const QList<ContextThumbnailView*> tiles = bed.window.clipboardSection()->tiles();
    state.counters["first_ms"] = first;
    state.counters["longest_warm_ms"] = longest;
    state.counters["tiles"] = double(tiles.size());
}

enum class Opening { empty, conversation };

// presentPopup() to the panel exposed, again and again after a first showing (the first showing
// of a process is HintPopupColdDesktopBench's). "empty" is a new question; "conversation" shows a
// kept conversation again, in its transcript on the web engine.
void popupShownFromPresentPopup(benchmark::State& state, Opening opening)
{
    PopupBed bed;
    const bool conversation = opening == Opening::conversation;
    if (conversation) {
        bed.keepAConversation();
    }
    bed.presentAndMeasure(!conversation);
    if (conversation) {
        spinUntil([&] { return bed.window->historySection()->htmlView() != nullptr; });
    }
    bed.close();
    double longest = 0;
    for (auto _ : state) {
        const double ms = bed.presentAndMeasure(!conversation);
        if (ms < 0) {
            state.SkipWithError("the popup never came on screen");
            return;
        }
        state.SetIterationTime(ms / 1000);
        longest = std::max(longest, ms);
        bed.close();
    }
    state.counters["longest_ms"] = longest;
}

// A 1,000-chunk agent answer streamed into the transcript of an open popup, one chunk every
// 3 ms. Each chunk carries its number; the page is read back without pause, and a chunk counts
// as shown when a reading finds it (or a later one) in the page. Meanwhile a 2 ms timer measures
// how late the main thread runs it: its longest lateness is the longest stall.
void agentStreamOf1000ChunksIntoTheTranscript(benchmark::State& state)
{
    constexpr int kChunks = 1000;
    constexpr auto kChunkInterval = std::chrono::milliseconds(3);
    PopupBed bed;
    bed.model().switchToMode(HintPopupViewModel::agentMode);
    bed.presentAndMeasure(true);

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> sentAt(kChunks, -1);
    std::vector<qint64> shownAt(kChunks, -1);

    for (auto _ : state) {
        std::fill(sentAt.begin(), sentAt.end(), -1);
        std::fill(shownAt.begin(), shownAt.end(), -1);
        bool streaming = true;
        // The stream: a first chunk makes the transcript (and loads the web engine); the clock
        // starts once its page is up.
        if (!bed.startHeldAnswer()) {
            state.SkipWithError("no transcript");
            return;
        }
        HTMLStringView* view = bed.window->historySection()->htmlView();
        if (!view->isRendered()) {
            state.SkipWithError("the transcript is not on the web engine");
            return;
        }
        const auto readPage = [view](std::function<void(int)> done) {
            view->evaluate(QStringLiteral("(function () { var c = document.getElementById('content');"
                                          " if (!c) return -1; var t = c.textContent; var i = t.lastIndexOf('#c');"
                                          " return i < 0 ? -1 : parseInt(t.substring(i + 2), 10); })()"),
                           [done](const QVariant& value) { done(value.toInt()); });
        };
        bool pageUp = false;
        readPage([&](int) { pageUp = true; });
        spinUntil([&] { return pageUp; });

        std::function<void(int)> onReading;
        int readings = 0;
        onReading = [&](int newest) {
            ++readings;
            const qint64 now = clock.nsecsElapsed();
            for (int i = 0; i <= std::min(newest, kChunks - 1); ++i) {
                if (shownAt[i] < 0 && sentAt[i] >= 0) {
                    shownAt[i] = now;
                }
            }
            if (streaming || newest < kChunks - 1) {
                readPage(onReading);
            }
        };
        readPage(onReading);

        StallMeter stalls;
        stalls.start();

        for (int i = 0; i < kChunks; ++i) {
            QCoro::waitFor(QCoro::sleepFor(kChunkInterval));
            sentAt[i] = clock.nsecsElapsed();
            bed.controller->handleAgenticChatStreamChunk(
                QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("result"),
                                                             QStringLiteral("#c%1 words of the answer, ").arg(i)}})
                                      .toJson(QJsonDocument::Compact)),
                AgentAPIMode::agentic);
        }
        streaming = false;
        const bool allShown = spinUntil([&] { return shownAt[kChunks - 1] >= 0; });
        stalls.stop();
        bed.bed.holdStream = false;
        bed.controller->viewModel().stopCurrentGeneration();
        spinUntil([&] { return !bed.controller->isChatStreaming(); });
        if (!allShown) {
            state.SkipWithError("the last chunk never reached the page");
            return;
        }
        std::vector<double> latencies;
        for (int i = 0; i < kChunks; ++i) {
            latencies.push_back((shownAt[i] - sentAt[i]) / 1e6);
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime((shownAt[kChunks - 1] - sentAt[0]) / 1e9);
        state.counters["chunk_to_dom_p50_ms"] = latencies[latencies.size() / 2];
        state.counters["chunk_to_dom_p95_ms"] = latencies[latencies.size() * 95 / 100];
        state.counters["chunk_to_dom_max_ms"] = latencies.back();
        state.counters["longest_stall_ms"] = stalls.longestMs();
        state.counters["page_readings"] = readings;
    }
}

// A one-line answer of `bytes` (first argument) streamed into an open popup in chunks of about
// 1 kB, one every millisecond: dense markup, "<i>x</i>a<b>" repeated (second argument 0), or
// elements opened and never closed, "<div>nested " repeated (1). The transcript is on the web
// engine, or shown as text when the process runs with QTWEBENGINEPROCESS_PATH=/nonexistent. While
// it streams, a 2 ms timer measures how late the main thread runs it (the longest stall), and a
// letter typed into the popup's input every second waits for the main thread to take it. Goals:
// both ≤ 100 ms.
void oneLineOfMarkupStreamedIntoThePopup(benchmark::State& state)
{
    const qsizetype bytes = state.range(0);
    const QString unit = state.range(1) == 0 ? QStringLiteral("<i>x</i>a<b>") : QStringLiteral("<div>nested ");
    const QString chunk =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("result"), unit.repeated(1024 / unit.size())}})
                              .toJson(QJsonDocument::Compact));
    PopupBed bed;
    bed.model().switchToMode(HintPopupViewModel::agentMode);
    bed.presentAndMeasure(true);
    for (auto _ : state) {
        if (!bed.startHeldAnswer()) {
            state.SkipWithError("no transcript");
            return;
        }
        CustomTextField* input = bed.window->inputField();
        StallMeter stalls;
        stalls.start();
        QElapsedTimer streaming;
        streaming.start();
        double slowestLetterMs = 0;
        int letters = 0;
        for (qsizetype sent = 0; sent < bytes; sent += 1024) {
            QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(1)));
            bed.controller->handleAgenticChatStreamChunk(chunk, AgentAPIMode::agentic);
            if (streaming.elapsed() >= 500 + 1000 * letters) {
                const qsizetype before = input->toPlainText().size();
                QElapsedTimer typed;
                typed.start();
                QCoreApplication::postEvent(
                    input, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
                spinUntil([&] { return input->toPlainText().size() > before; });
                slowestLetterMs = std::max(slowestLetterMs, typed.nsecsElapsed() / 1e6);
                ++letters;
            }
        }
        const double streamedS = streaming.elapsed() / 1e3;
        stalls.stop();
        const bool rendered = bed.window->historySection()->htmlView()->isRendered();
        bed.bed.holdStream = false;
        bed.controller->viewModel().stopCurrentGeneration();
        spinUntil([&] { return !bed.controller->isChatStreaming(); });
        state.counters["longest_stall_ms"] = stalls.longestMs();
        state.counters["slowest_letter_ms"] = slowestLetterMs;
        state.counters["streamed_s"] = streamedS;
        std::printf("%s, a %lld kB one-line answer of %s streamed in %.1f s: longest stall %.0f ms, slowest of %d "
                    "letters taken after %.0f ms (goals 100)\n",
                    rendered ? "on the web engine" : "as text", static_cast<long long>(bytes / 1024),
                    state.range(1) == 0 ? "dense markup" : "unclosed elements", streamedS, stalls.longestMs(), letters,
                    slowestLetterMs);
        std::fflush(stdout);
    }
}

BENCHMARK_CAPTURE(popupShownFromPresentPopup, empty, Opening::empty)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(popupShownFromPresentPopup, conversation, Opening::conversation)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(agentStreamOf1000ChunksIntoTheTranscript)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(oneLineOfMarkupStreamedIntoThePopup)
    ->Args({300 * 1024, 0})
    ->Args({1024 * 1024, 0})
    ->Args({10 * 1024 * 1024, 0})
    ->Args({50000 * 12, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(popupShownWithAStripOf20Captures)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    HintPopupBench::prepareProcess(home);
    QApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
