#include "AppBenchMain.h"
#include "AppLauncher.h"
#include "AppPopupBench.h"
#include "EndlessAgentAnswer.h"
#include "ProcessTree.h"
#include "TestTray.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "e2e/AppTestBed.h"

#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

// The built application while the chat popup streams a 10 MB answer that the backend sends as fast
// as the loopback takes it, with the HTML helper (first argument 1) and with the answer shown as
// text because the web engine cannot start (0); the second argument is the answer's size, and a
// 64 kB answer with the helper shows what the web engine alone costs. Halfway through the answer
// the user presses Escape, and Alt+L 3 s later. Goals: Escape → popup hidden ≤ 300 ms and the
// request's connection closed ≤ 1 s; Alt+L → popup shown ≤ 500 ms; the process tree's resident
// memory at most 300 MB above idle at any time, and back within 10 MB of idle a minute after the
// popup was last hidden. RSS sums count the pages the processes share once per process, PSS sums
// share them out.
namespace {

using namespace std::chrono_literals;
using AppPopupBench::popupShown;
using AppPopupBench::press;
using Response = FakeBackend::Response;

const QByteArray kChatPath = "/api/v1/agent/chat";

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

void escapeAndAltLDuringAHugeAnswer(benchmark::State& state)
{
    const bool withHelper = state.range(0) != 0;
    const qsizetype answerBytes = state.range(1);
    TestTray::Host tray;
    FakeBackend backend;
    TypingTarget front;
    if (!AppPopupBench::prepareDesktop(state, tray, backend, front)) {
        return;
    }
    backend.on("POST", kChatPath, endlessAgentAnswer(answerBytes));
    qsizetype chunksSent = 0;
    QObject::connect(&backend, &FakeBackend::chunkSent, [&](qsizetype index) { chunksSent = index + 1; });

    AppLauncher launcher(backend);
    launcher.seedSignedUpDevice();
    QList<QPair<QString, QString>> environment;
    if (!withHelper) {
        environment.append({QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/nonexistent")});
    }
    launcher.start(environment);
    const qint64 app = launcher.process().processId();
    if (!AppPopupBench::appStarted(state, launcher)) {
        return;
    }
    for (auto _ : state) {
        QTest::qWait(10000);
        const TreeMemory idle = treeMemory(app);

        if (!AppPopupBench::askInThePopup(state, launcher, app)) {
            return;
        }
        QElapsedTimer streaming;
        streaming.start();
        TreeMemory peak;
        // Halfway: the application is busy with the answer, which the backend sends no faster
        // than the application reads it.
        while (chunksSent * std::min<qsizetype>(64 * 1024, answerBytes) < answerBytes / 2) {
            peak = peak.max(treeMemory(app));
            QTest::qWait(100);
            if (streaming.elapsed() > 120000) {
                state.SkipWithError("the answer did not stream");
                return;
            }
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
        while (hidden.elapsed() < 75000) {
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
        state.counters["after75s_over_idle_rss_MB"] = after.residentMB - idle.residentMB;
        state.counters["after75s_over_idle_pss_MB"] = after.proportionalMB - idle.proportionalMB;
        std::printf("%s, a %lld kB answer: Escape %.0f ms into the answer; hidden after %.0f ms (goal 300), "
                    "connection closed after %.0f ms (goal 1000), Alt+L 3 s later shown after %.0f ms (goal 500); "
                    "tree idle RSS %.1f MB (PSS %.1f), peak +%.1f MB (PSS +%.1f; goal +300), 75 s after the last "
                    "close +%.1f MB (PSS +%.1f; goal +10)\n",
                    withHelper ? "with the HTML helper" : "as text", static_cast<long long>(answerBytes / 1024),
                    escapedAfterMs, hiddenMs, closedMs, shownMs, idle.residentMB, idle.proportionalMB,
                    peak.residentMB - idle.residentMB, peak.proportionalMB - idle.proportionalMB,
                    after.residentMB - idle.residentMB, after.proportionalMB - idle.proportionalMB);
        std::fflush(stdout);
    }
}

BENCHMARK(escapeAndAltLDuringAHugeAnswer)
    ->Args({1, 10 * 1024 * 1024})
    ->Args({0, 10 * 1024 * 1024})
    ->Args({1, 64 * 1024})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return appBenchMain(argc, argv);
}
