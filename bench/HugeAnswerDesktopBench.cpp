#include "AppBenchMain.h"
#include "AppLauncher.h"
#include "AppPopupBench.h"
#include "DeclaredPictures.h"
#include "EndlessAgentAnswer.h"
#include "ProcessTree.h"
#include "TestTray.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "e2e/AppTestBed.h"

#include "platform/WindowSystem.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

// The built application while the chat popup streams a long answer that the backend sends as fast
// as the loopback takes it, with the HTML helper (first argument 1) and with the answer shown as
// text because the web engine cannot start (0). The second argument is the answer's size, the
// third its shape: lines of text with a little markup (0); one line of dense markup,
// "<i>x</i>a<b>" repeated (1); one line of elements opened and never closed, "<div>nested "
// repeated (2); one line of balanced paragraphs, "<p>word <b>bold</b></p>" repeated (3). The one-line
// answers come in data lines of about 1 kB. A 64 kB answer of lines with the helper shows what the
// web engine alone costs.
// 3 s after the answer's first chunk the user presses Escape, and Alt+L 3 s later
// (HintPopupDesktopBench measures the main thread's stalls and a typed letter while such answers
// stream). Goals: Escape → popup hidden ≤ 300 ms and the request's connection closed ≤ 1 s;
// Alt+L → popup shown ≤ 500 ms; the process tree's resident memory at most 300 MB above idle at
// any time, and, for the answer of lines, back within 10 MB of idle a minute after the popup was
// last hidden. RSS sums count the pages the processes share once per process, PSS sums share them
// out.
namespace {

using namespace std::chrono_literals;
using AppPopupBench::popupShown;
using AppPopupBench::press;
using Response = FakeBackend::Response;

const QByteArray kChatPath = "/api/v1/agent/chat";

enum Shape { lines, denseMarkup, unclosedElements, balancedParagraphs };

FakeBackend::Response answerOf(Shape shape, qsizetype bytes)
{
    switch (shape) {
    case lines:
        break;
    case denseMarkup:
        return endlessOneLineAnswer(bytes, "<i>x</i>a<b>");
    case unclosedElements:
        return endlessOneLineAnswer(bytes, "<div>nested ");
    case balancedParagraphs:
        return endlessOneLineAnswer(bytes, "<p>word <b>bold</b></p>");
    }
    return endlessAgentAnswer(bytes);
}

const char* nameOf(Shape shape)
{
    static const char* const names[] = {"lines", "dense markup", "unclosed elements", "balanced paragraphs"};
    return names[shape];
}

// The tree's resident memory.
struct TreeMemory {
    double residentMB = 0;
    double proportionalMB = 0;

    TreeMemory max(const TreeMemory& other) const
    {
        return {std::max(residentMB, other.residentMB), std::max(proportionalMB, other.proportionalMB)};
    }
};

TreeMemory treeMemory(qint64 app)
{
    TreeMemory tree{double(ProcessTree::residentKiB(app)) / 1024, double(ProcessTree::proportionalKiB(app)) / 1024};
    for (const ProcessTree::Process& process : ProcessTree::descendantsOf(app)) {
        tree.residentMB += double(ProcessTree::residentKiB(process.pid)) / 1024;
        tree.proportionalMB += double(ProcessTree::proportionalKiB(process.pid)) / 1024;
    }
    return tree;
}

// Milliseconds until `done` holds, checking every millisecond; -1 after `limit`.
double millisecondsUntil(const QElapsedTimer& since, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = 60s)
{
    while (!done()) {
        if (since.elapsed() > limit.count()) {
            return -1;
        }
        QTest::qWait(1);
    }
    return double(since.nsecsElapsed()) / 1e6;
}

// The application started for a signed-up user, with the HTML helper or with its views shown as
// text because the web engine cannot start; its process id, or 0 (the benchmark skipped) when it
// did not start.
qint64 startedApp(benchmark::State& state, AppLauncher& launcher, bool withHelper)
{
    launcher.seedSignedUpDevice();
    QList<QPair<QString, QString>> environment;
    if (!withHelper) {
        environment.append({QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/nonexistent")});
    }
    launcher.start(environment);
    return AppPopupBench::appStarted(state, launcher) ? launcher.process().processId() : 0;
}

void escapeAndAltLDuringAHugeAnswer(benchmark::State& state)
{
    const bool withHelper = state.range(0) != 0;
    const qsizetype answerBytes = state.range(1);
    const auto shape = Shape(state.range(2));
    TestTray::Host tray;
    FakeBackend backend;
    TypingTarget front;
    if (!AppPopupBench::prepareDesktop(state, tray, backend, front)) {
        return;
    }
    backend.on("POST", kChatPath, answerOf(shape, answerBytes));
    qsizetype chunksSent = 0;
    QObject::connect(&backend, &FakeBackend::chunkSent, [&](qsizetype index) { chunksSent = index + 1; });

    AppLauncher launcher(backend);
    const qint64 app = startedApp(state, launcher, withHelper);
    if (app == 0) {
        return;
    }
    for (auto _ : state) {
        QTest::qWait(10000);
        const TreeMemory idle = treeMemory(app);

        if (!AppPopupBench::askInThePopup(state, launcher, app)) {
            return;
        }
        if (!QTest::qWaitFor([&] { return chunksSent > 0; }, 10000)) {
            state.SkipWithError("the answer did not stream");
            return;
        }
        QElapsedTimer streaming;
        streaming.start();
        TreeMemory peak;
        while (streaming.elapsed() < 3000) {
            peak = peak.max(treeMemory(app));
            QTest::qWait(100);
        }
        const double escapedAfterMs = double(streaming.elapsed());

        QElapsedTimer escaped;
        escaped.start();
        press(launcher, {QStringLiteral("Escape")});
        const double hiddenMs = millisecondsUntil(escaped, [&] { return !popupShown(app); });
        const double closedMs =
            millisecondsUntil(escaped, [&] { return backend.closedByClient().contains(kChatPath); });
        while (escaped.elapsed() < 3000) {
            peak = peak.max(treeMemory(app));
            QTest::qWait(100);
        }
        QElapsedTimer altL;
        altL.start();
        press(launcher, {QStringLiteral("Alt_L"), QStringLiteral("l")});
        const double shownMs = millisecondsUntil(altL, [&] { return popupShown(app); });
        peak = peak.max(treeMemory(app));
        QTest::qWait(2000);
        peak = peak.max(treeMemory(app));
        press(launcher, {QStringLiteral("Escape")});
        QElapsedTimer hidden;
        hidden.start();
        if (millisecondsUntil(hidden, [&] { return !popupShown(app); }) < 0) {
            state.SkipWithError("the popup did not close");
            return;
        }
        const bool measuresRelease = shape == lines;
        while (measuresRelease && hidden.elapsed() < 75000) {
            peak = peak.max(treeMemory(app));
            QTest::qWait(1000);
        }
        const TreeMemory after = treeMemory(app);

        state.counters["escape_after_ms"] = escapedAfterMs;
        state.counters["escape_to_hidden_ms"] = hiddenMs;
        state.counters["escape_to_closed_ms"] = closedMs;
        state.counters["altl_to_shown_ms"] = shownMs;
        state.counters["idle_tree_rss_MB"] = idle.residentMB;
        state.counters["peak_over_idle_rss_MB"] = peak.residentMB - idle.residentMB;
        state.counters["peak_over_idle_pss_MB"] = peak.proportionalMB - idle.proportionalMB;
        std::printf("%s, a %lld kB answer of %s: Escape %.0f ms into it: hidden after %.0f ms (goal 300), connection "
                    "closed after %.0f ms (goal 1000); Alt+L 3 s later shown after %.0f ms (goal 500); tree idle RSS "
                    "%.1f MB (PSS %.1f), peak +%.1f MB (PSS +%.1f; goal +300)",
                    withHelper ? "with the HTML helper" : "as text", static_cast<long long>(answerBytes / 1024),
                    nameOf(shape), escapedAfterMs, hiddenMs, closedMs, shownMs, idle.residentMB, idle.proportionalMB,
                    peak.residentMB - idle.residentMB, peak.proportionalMB - idle.proportionalMB);
        if (measuresRelease) {
            state.counters["after75s_over_idle_rss_MB"] = after.residentMB - idle.residentMB;
            state.counters["after75s_over_idle_pss_MB"] = after.proportionalMB - idle.proportionalMB;
            std::printf(", 75 s after the last close +%.1f MB (PSS +%.1f; goal +10)",
                        after.residentMB - idle.residentMB, after.proportionalMB - idle.proportionalMB);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

// An answer whose markup would cost the page far more than its bytes (second argument): 40
// pictures, each a JPEG of under 800 bytes cut after its scan header that declares 5700×5700
// pixels, as the backgrounds of 40 table cells (0) or as 40 images of 20×20 (1); 1000 inline frames
// each holding a document of its own (2); 40 images inside noscript, each declaring 3900×3900 (3).
// With the HTML helper (first argument 1) or as text (0). From its one chunk until the popup shows
// it, and the tree's memory while it shows and after Ctrl+C with nothing selected until the copy
// is on the clipboard. Goals: shown within 1 s, the tree at most 300 MB above idle throughout, and
// the copy lands with the answer's last word.
enum class CostlyMarkup { cellBackgrounds, images, frames, imagesInNoscript };

const char* describe(CostlyMarkup markup)
{
    switch (markup) {
    case CostlyMarkup::cellBackgrounds:
        return "40 pictures of 5700×5700 as cell backgrounds";
    case CostlyMarkup::images:
        return "40 pictures of 5700×5700 as images";
    case CostlyMarkup::frames:
        return "1000 inline frames";
    case CostlyMarkup::imagesInNoscript:
        return "40 pictures of 3900×3900 as images in noscript";
    }
    return "";
}

QString costlyMarkup(CostlyMarkup kind)
{
    const auto picture = [](int side, int mark) -> QString {
        return QStringLiteral("data:image/jpeg;base64,") +
               QString::fromLatin1(cutJpeg(side, side, quint32(mark)).toBase64());
    };
    QString markup;
    if (kind == CostlyMarkup::frames) {
        for (int frame = 0; frame < 1000; ++frame) {
            markup += QStringLiteral("<iframe srcdoc=\"f%1\" width=\"8\" height=\"8\"></iframe>").arg(frame);
        }
        return markup;
    }
    for (int cell = 0; cell < 40; ++cell) {
        switch (kind) {
        case CostlyMarkup::cellBackgrounds:
            markup += QStringLiteral("<td background=\"%1\">cell %2</td>").arg(picture(5700, cell)).arg(cell);
            break;
        case CostlyMarkup::images:
            markup += QStringLiteral("<img width=\"20\" height=\"20\" src=\"%1\">").arg(picture(5700, cell));
            break;
        default:
            markup += QStringLiteral("<noscript><img src=\"%1\"></noscript>").arg(picture(3900, cell));
            break;
        }
    }
    if (kind == CostlyMarkup::cellBackgrounds) {
        return QStringLiteral("<table><tr>") + markup + QStringLiteral("</tr></table>");
    }
    return markup;
}

QByteArray costlyAnswerLine(CostlyMarkup kind)
{
    const QString markup = QStringLiteral("<p>VORWORT</p>") + costlyMarkup(kind) + QStringLiteral("<p>NACHWORT</p>");
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("result"), markup}}).toJson(QJsonDocument::Compact) +
           "\n";
}

// The popup's frame, once it has grown to show a transcript, and whether it shows text there.
std::optional<QRect> transcriptShown(qint64 app)
{
    const QList<WindowDescription> windows =
        WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>());
    for (const WindowDescription& window : windows) {
        if (window.ownerProcessIdentifier != app || !window.bounds || window.bounds->width() != 400 ||
            window.bounds->height() < 200) {
            continue;
        }
        const QRect frame = *window.bounds;
        const QImage pixels =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x() + 10, frame.y() + 30, frame.width() - 20, frame.height() - 160)
                .toImage();
        int dark = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                dark += pixels.pixelColor(x, y).lightness() < 100 ? 1 : 0;
            }
        }
        if (dark > 100) {
            return frame;
        }
    }
    return std::nullopt;
}

void aCostlyAnswer(benchmark::State& state)
{
    const bool withHelper = state.range(0) != 0;
    const auto kind = CostlyMarkup(state.range(1));
    TestTray::Host tray;
    FakeBackend backend;
    TypingTarget front;
    if (!AppPopupBench::prepareDesktop(state, tray, backend, front)) {
        return;
    }
    Response answer;
    answer.headers = {{"Content-Type", "text/event-stream"}, {"X-Request-ID", "req-pictures"}};
    answer.chunks << FakeBackend::Chunk{costlyAnswerLine(kind), 0ms};
    backend.on("POST", kChatPath, answer);
    QElapsedTimer sinceAnswer;
    QObject::connect(&backend, &FakeBackend::chunkSent, [&] { sinceAnswer.start(); });

    AppLauncher launcher(backend);
    const qint64 app = startedApp(state, launcher, withHelper);
    if (app == 0) {
        return;
    }
    X11TestPointer pointer;
    for (auto _ : state) {
        QTest::qWait(10000);
        const TreeMemory idle = treeMemory(app);
        if (!AppPopupBench::askInThePopup(state, launcher, app)) {
            return;
        }
        if (!QTest::qWaitFor([&] { return sinceAnswer.isValid(); }, 10000)) {
            state.SkipWithError("the answer was never sent");
            return;
        }
        TreeMemory peak;
        std::optional<QRect> frame;
        const double shownMs = millisecondsUntil(
            sinceAnswer,
            [&] {
                peak = peak.max(treeMemory(app));
                frame = transcriptShown(app);
                return frame.has_value();
            },
            20s);
        QElapsedTimer showing;
        showing.start();
        while (showing.elapsed() < 3000) {
            peak = peak.max(treeMemory(app));
            QTest::qWait(100);
        }
        const TreeMemory shownPeak = peak;

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        double copiedMs = -1;
        if (frame) {
            pointer.click(QPoint(frame->center().x(), frame->y() + 60));
            // The page takes the focus in its own process, a moment after the click.
            QTest::qWait(300);
            QElapsedTimer copying;
            copying.start();
            press(launcher, {QStringLiteral("Control_L"), QStringLiteral("c")});
            copiedMs = millisecondsUntil(
                copying,
                [&] {
                    peak = peak.max(treeMemory(app));
                    return QGuiApplication::clipboard()->text().contains(QLatin1String("NACHWORT"));
                },
                10s);
            while (copying.elapsed() < 5000) {
                peak = peak.max(treeMemory(app));
                QTest::qWait(100);
            }
        }
        const QString copied = QGuiApplication::clipboard()->text();
        const bool copiedWhole =
            copied.contains(QLatin1String("VORWORT")) && copied.contains(QLatin1String("NACHWORT"));
        press(launcher, {QStringLiteral("Escape")});

        state.counters["answer_to_shown_ms"] = shownMs;
        state.counters["ctrlc_to_copied_ms"] = copiedMs;
        state.counters["idle_tree_rss_MB"] = idle.residentMB;
        state.counters["shown_peak_over_idle_rss_MB"] = shownPeak.residentMB - idle.residentMB;
        state.counters["copy_peak_over_idle_rss_MB"] = peak.residentMB - idle.residentMB;
        std::printf("%s, %s: shown %.0f ms after the answer (goal 1000); tree idle RSS "
                    "%.1f MB (PSS %.1f), peak while shown +%.1f MB (PSS +%.1f), through Ctrl+C +%.1f MB (PSS +%.1f; "
                    "goal +300); copied %s after %.0f ms\n",
                    withHelper ? "with the HTML helper" : "as text", describe(kind), shownMs, idle.residentMB,
                    idle.proportionalMB, shownPeak.residentMB - idle.residentMB,
                    shownPeak.proportionalMB - idle.proportionalMB, peak.residentMB - idle.residentMB,
                    peak.proportionalMB - idle.proportionalMB, copiedWhole ? "whole" : "NOT", copiedMs);
        std::fflush(stdout);
    }
}

BENCHMARK(aCostlyAnswer)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Args({1, 2})
    ->Args({1, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(escapeAndAltLDuringAHugeAnswer)
    ->ArgsProduct({{1, 0}, {10 * 1024 * 1024}, {lines}})
    ->Args({1, 64 * 1024, lines})
    ->ArgsProduct({{1, 0}, {300 * 1024, 1024 * 1024, 10 * 1024 * 1024}, {denseMarkup}})
    ->ArgsProduct({{1, 0}, {50000 * 12}, {unclosedElements}})
    ->ArgsProduct({{1, 0}, {300 * 1024}, {balancedParagraphs}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return appBenchMain(argc, argv);
}
