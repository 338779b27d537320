#include "AppBenchMain.h"
#include "AppLauncher.h"
#include "AppPopupBench.h"
#include "ProcessTree.h"
#include "TestTray.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "e2e/AppTestBed.h"

#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

// The memory of the built application and every process under it (the web engine's helpers),
// signed up and idle, then with the chat popup showing one answered question, then 5 s and 90 s
// after the popup closed. Budget: 90 s after, the tree is back within 10 MB of idle, the web
// engine's pages having been let go a minute after the last HTML view was hidden. Resident (RSS)
// sums count pages the processes share once per process; proportional (PSS) sums share them out.
namespace {

using AppPopupBench::popupShown;
using Response = FakeBackend::Response;

constexpr double kGoalAboveIdleMB = 10;

struct TreeMemory {
    double residentMB = 0;
    double proportionalMB = 0;
};

// Prints every process of the tree with its figures, under `phase`.
TreeMemory measureTree(qint64 app, const char* phase)
{
    QList<ProcessTree::Process> tree = ProcessTree::descendantsOf(app);
    tree.prepend(ProcessTree::Process{app, QStringLiteral("quorbelle"), {}});
    TreeMemory sum;
    std::printf("%s:\n", phase);
    for (const ProcessTree::Process& process : tree) {
        const double rss = double(ProcessTree::residentKiB(process.pid)) / 1024;
        const double pss = double(ProcessTree::proportionalKiB(process.pid)) / 1024;
        const qsizetype type = process.commandLine.indexOf(QLatin1String("--type="));
        const QString role =
            type < 0 ? process.name : process.commandLine.mid(type + 7).section(QLatin1Char(' '), 0, 0);
        std::printf("  %-10s pid %-7lld RSS %7.1f MB  PSS %7.1f MB\n", qPrintable(role), process.pid, rss, pss);
        sum.residentMB += rss;
        sum.proportionalMB += pss;
    }
    std::printf("  %-22s RSS %7.1f MB  PSS %7.1f MB\n", "tree", sum.residentMB, sum.proportionalMB);
    std::fflush(stdout);
    return sum;
}

// What the application itself holds more than at idle, per mapped file, largest first: what the
// engine keeps in our own process once its pages are gone.
void printGrowth(const QHash<QString, qint64>& idle, const QHash<QString, qint64>& now)
{
    QList<QPair<qint64, QString>> growth;
    for (auto mapping = now.cbegin(); mapping != now.cend(); ++mapping) {
        growth.append({mapping.value() - idle.value(mapping.key()), mapping.key()});
    }
    std::sort(growth.begin(), growth.end(), std::greater<>());
    std::printf("  the application's own growth over idle, by mapping:\n");
    for (const auto& [kib, mapping] : growth.mid(0, 8)) {
        std::printf("    %+8.1f MB  %s\n", double(kib) / 1024, qPrintable(mapping));
    }
}

void press(AppLauncher& app, const QStringList& keys)
{
    AppPopupBench::press(app, keys, std::chrono::milliseconds(50));
}

void treeMemoryAroundAnAnsweredPopup(benchmark::State& state)
{
    TestTray::Host tray;
    FakeBackend backend;
    TypingTarget front;
    if (!AppPopupBench::prepareDesktop(state, tray, backend, front)) {
        return;
    }
    Response answer;
    answer.headers = {{"Content-Type", "text/event-stream"}};
    answer.chunks << FakeBackend::Chunk{"data: {\"thinking\":\"hmm\"}\n", std::chrono::milliseconds(0)}
                  << FakeBackend::Chunk{"data: {\"result\":\"It is a test.\"}\n", std::chrono::milliseconds(0)};
    backend.on("POST", "/api/v1/agent/chat", answer);

    AppLauncher launcher(backend);
    launcher.seedSignedUpDevice();
    launcher.start();
    const qint64 app = launcher.process().processId();
    if (!AppPopupBench::appStarted(state, launcher)) {
        return;
    }
    for (auto _ : state) {
        QTest::qWait(10000);
        const TreeMemory idle = measureTree(app, "idle, 10 s after the start");
        const QHash<QString, qint64> idleMappings = ProcessTree::residentKiBByMapping(app);

        if (!AppPopupBench::askInThePopup(state, launcher, app, std::chrono::milliseconds(50))) {
            return;
        }
        const QString answered = QStringLiteral("✅ [AGENTIC COMPLETE]");
        if (launcher.logOnceItHolds(answered).filter(answered).isEmpty() ||
            !QTest::qWaitFor([&] { return !ProcessTree::rendererProcessesOf(app).isEmpty(); }, 10000)) {
            state.SkipWithError("the popup showed no answered transcript");
            return;
        }
        QTest::qWait(2000);
        const TreeMemory popup = measureTree(app, "the popup with one answered question");

        press(launcher, {QStringLiteral("Escape")});
        if (!QTest::qWaitFor([&] { return !popupShown(app); }, 5000)) {
            state.SkipWithError("the popup did not close");
            return;
        }
        QElapsedTimer closed;
        closed.start();
        QTest::qWait(5000);
        const TreeMemory after5s = measureTree(app, "5 s after the popup closed");
        QTest::qWait(int(90000 - closed.elapsed()));
        const TreeMemory after90s = measureTree(app, "90 s after the popup closed");
        printGrowth(idleMappings, ProcessTree::residentKiBByMapping(app));

        state.counters["idle_rss_MB"] = idle.residentMB;
        state.counters["popup_rss_MB"] = popup.residentMB;
        state.counters["after5s_rss_MB"] = after5s.residentMB;
        state.counters["after90s_rss_MB"] = after90s.residentMB;
        state.counters["goal_rss_MB"] = idle.residentMB + kGoalAboveIdleMB;
        state.counters["idle_pss_MB"] = idle.proportionalMB;
        state.counters["after90s_pss_MB"] = after90s.proportionalMB;
        std::printf("90 s after: tree RSS %.1f MB, goal at most %.1f MB (idle + %.0f MB): %s\n", after90s.residentMB,
                    idle.residentMB + kGoalAboveIdleMB, kGoalAboveIdleMB,
                    after90s.residentMB <= idle.residentMB + kGoalAboveIdleMB ? "met" : "NOT met");
    }
}

BENCHMARK(treeMemoryAroundAnAnsweredPopup)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return appBenchMain(argc, argv);
}
