/*
 * Times window captures against a window that main() starts, frameless and 1920 × 1080, before any
 * benchmark runs. Both benchmarks ask the window system for the front application and capture it
 * through one shared ScreenshotManager. One stops at the image and the other goes on to PNG, so
 * the difference between their times is the encoder's share.
 */
#include "CaptureServiceBed.h"
#include "ContextTarget.h"

#include "app/ProcessServices.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

// Capturing the front window and encoding it as PNG, at each quality: an enriched paste does both
// twice. Runs on the test display with a 1920 × 1080 window of text lines.
namespace {

ScreenshotManager& captureService()
{
    // Built on the first call, after main() has made the application object. Statics go in reverse
    // order, so the bed goes before the logger and indicator it was given.
    static Logger logger(QDir::tempPath() + QStringLiteral("/quorbelle-bench-logs"), QDate::currentDate(),
                         QLocale::c());
    static RecordingIndicator recordingIndicator;
    static CaptureServiceBed capture(CaptureServiceBed::desktopPorts(), logger, recordingIndicator);
    return capture.manager;
}

void captureAndEncode(benchmark::State& state)
{
    const auto quality = static_cast<ScreenshotQuality>(state.range(0));
    setCurrentScreenshotQuality(quality);
    ScreenshotManager& manager = captureService();
    // Looked up once, outside the timed loop.
    const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
    if (!front) {
        state.SkipWithError("no front application");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const std::optional<QImage> image = manager.captureActiveWindow(*front);
        // Another size would mean different work and times that can't be compared.
        if (!image || image->size() != QSize(1920, 1080)) {
            state.SkipWithError("the window was not captured whole");
            return;
        }
        const std::optional<QByteArray> png = ScreenshotManager::pngRepresentation(*image, quality);
        // A failed encoding counts as 0 bytes. The counter shows the last iteration's size: 512000
        // bytes read as 500.
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(ScreenshotQualities::rawValue(quality).toStdString());
    state.counters["png_kB"] = double(bytes) / 1024.0;
}

// The capture alone, for telling its share from the encoder's.
void captureOnly(benchmark::State& state)
{
    ScreenshotManager& manager = captureService();
    const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
    for (auto _ : state) {
        const std::optional<QImage> image = front ? manager.captureActiveWindow(*front) : std::nullopt;
        if (!image) {
            state.SkipWithError("the window was not captured");
            return;
        }
        benchmark::DoNotOptimize(image->constBits());
    }
}

BENCHMARK(captureOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments 0, 1 and 2 are cast to the quality. Wall-clock time includes waiting for the display
// server, which CPU time would miss.
BENCHMARK(captureAndEncode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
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
