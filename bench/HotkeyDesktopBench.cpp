/*
 * Presses Alt+C with synthetic keys and times how long the release of C takes to reach the key-up
 * handler. The handlers only set two locals, which the loop resets before each press and watches
 * while it pumps events. Manual timing keeps the press and the wait for key-down out of the
 * result.
 */
#include "CapturedLog.h"
#include "X11TestKeys.h"
#include "app/ProcessServices.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/x11/X11GlobalHotkeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

// From the key's release on the server (an XTest release) to the key-up handler of the grabbed
// shortcut: the part of the key-up-to-request overhead that the shortcut component adds.
namespace {

void keyReleaseToKeyUpHandler(benchmark::State& state)
{
    QTemporaryDir folder;
    CapturedLog log;
    log.logger().setVerbose(false);
    // Settings live in a temporary folder, apart from the user's own shortcuts.
    UserDefaults defaults(folder.filePath(QStringLiteral("Quorbelle.conf")));
    ShortcutStore store(defaults, log.logger());
    X11GlobalHotkeys hotkeys(store, log.logger(), qgetenv("DISPLAY"));
    hotkeys.setShortcut(ShortcutName::magicCopy(), StoredShortcut{8, 0x800});
    bool pressed = false;
    QElapsedTimer sinceRelease;
    // -1 means the key-up handler has not run; a measured latency is never negative.
    qint64 latency = -1;
    hotkeys.onKeyDown(ShortcutName::magicCopy(), [&] { pressed = true; });
    hotkeys.onKeyUp(ShortcutName::magicCopy(), [&] { latency = sinceRelease.nsecsElapsed(); });
    if (hotkeys.problem(ShortcutName::magicCopy()) != GlobalHotkeys::Problem::none) {
        state.SkipWithError("Alt+C could not be grabbed");
        return;
    }
    X11TestKeys keys;
    std::vector<double> microseconds;
    for (auto _ : state) {
        pressed = false;
        latency = -1;
        keys.hold(QStringLiteral("Alt_L"));
        keys.hold(QStringLiteral("c"));
        for (QDeadlineTimer deadline(2000); !pressed && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // Started before the release is sent, so sending it counts too.
        sinceRelease.start();
        keys.letGo(QStringLiteral("c"));
        for (QDeadlineTimer deadline(2000); latency < 0 && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // Let go before the check, so a skipped run leaves no key held down.
        keys.letGo(QStringLiteral("Alt_L"));
        if (latency < 0) {
            state.SkipWithError("the key-up handler never ran");
            return;
        }
        // Nanoseconds become seconds here and microseconds below: 250000 gives 0.00025 and 250.
        state.SetIterationTime(double(latency) / 1e9);
        microseconds.push_back(double(latency) / 1e3);
    }
    std::sort(microseconds.begin(), microseconds.end());
    // With 200 sorted samples these are indexes 100 and 190.
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p95_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 95 / 100)];
}

// The count is fixed because, with microseconds per iteration, the library would otherwise choose
// a very large one.
BENCHMARK(keyReleaseToKeyUpHandler)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
