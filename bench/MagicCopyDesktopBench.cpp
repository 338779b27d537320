#include "CaptureServiceBed.h"
#include "CapturedLog.h"
#include "ContextTarget.h"

#include "app/ProcessServices.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

// A magic copy of a 1920 × 1080 window with nothing selected, against the loopback backend: from
// the capture's return to the upload reaching the backend, the main thread keeps serving its
// events. The longest gap between 1 ms ticks of a main-thread timer is the longest stall.
namespace {

struct MagicCopyBed {
    MagicCopyBed()
    {
        recordingIndicator.wire([] { return false; }, [this] { captured.start(); });
        services.startSession(QStringLiteral("s-bench"));
        services.bed.backend.on(
            "POST", "/api/v1/analysis/screenshot",
            FakeBackend::Response::json(200, R"({"request_id": "r", "session": {"session_id": "s-bench",
                "alias": null, "created_at": "2025-03-01T12:00:00Z", "screenshot_count": 1, "content_paths": []}})"));
        QObject::connect(&services.bed.backend, &FakeBackend::requestReceived, &services.bed.backend,
                         [this](const FakeBackend::Request& request) {
                             if (request.path().startsWith("/api/v1/analysis") && captured.isValid()) {
                                 uploadedAfterMs = captured.nsecsElapsed() / 1e6;
                                 captured.invalidate();
                             }
                         });
    }

    CapturedLog log;
    RecordingIndicator recordingIndicator;
    // Nothing is selected: the copy command copies nothing.
    CaptureServiceBed capture{CaptureServiceBed::desktopPorts(), log.logger(), recordingIndicator};
    MagicCopyServices& services = capture.services;
    ScreenshotManager& manager = capture.manager;
    QElapsedTimer captured;
    double uploadedAfterMs = -1;
};

// The longest main-thread stall of one copy, from the capture's return to the upload; negative
// when no upload reached the backend.
double copyAndMeasureStall(MagicCopyBed& bed)
{
    bed.uploadedAfterMs = -1;
    double stall = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (bed.captured.isValid() && sinceTick.isValid()) {
            stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
        }
        sinceTick.start();
    });
    ticks.start();
    QCoro::waitFor(bed.manager.magicCopy(true, {}, false));
    return bed.uploadedAfterMs < 0 ? -1 : stall;
}

// The first copy of a run also loads the animation library and makes the first panel window:
// reported on its own, apart from the copies after it.
void magicCopyOfAFullHDWindow(benchmark::State& state)
{
    MagicCopyBed bed;
    const double firstStall = copyAndMeasureStall(bed);
    const double firstTotal = bed.uploadedAfterMs;
    double longestStallMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        const double stall = copyAndMeasureStall(bed);
        if (stall < 0) {
            state.SkipWithError("no upload reached the backend");
            return;
        }
        longestStallMs = std::max(longestStallMs, stall);
        totalMs = std::max(totalMs, bed.uploadedAfterMs);
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["capture_to_upload_ms"] = totalMs;
    state.counters["first_copy_stall_ms"] = firstStall;
    state.counters["first_copy_capture_to_upload_ms"] = firstTotal;
}

BENCHMARK(magicCopyOfAFullHDWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Captures and logs go into a home of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    ProcessServices services;
    ContextTarget window({QStringLiteral("--colour"), QStringLiteral("white"), QStringLiteral("--frameless"),
                          QStringLiteral("--rect"), QStringLiteral("0,0,1920,1080")});
    if (!window.start()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
