#include "CaptureFixture.h"

#include "app/ProcessServices.h"
#include "capture/FrameStitch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

// Stitching a scrolling capture of 1, 4 and 16 frames of 1920 × 1080: the drawing per frame, the
// whole stitch against writing a fresh buffer of the result's size once (page faults dominate
// both), and the longest the main thread stalls while a stitch is awaited.
namespace {

using Clock = std::chrono::steady_clock;

Logger& benchLogger()
{
    static Logger logger(QDir::tempPath() + QStringLiteral("/quorbelle-bench-logs"), QDate::currentDate(),
                         QLocale::c());
    return logger;
}

QList<QImage> frames(int count)
{
    QList<QImage> list;
    for (int index = 0; index < count; ++index) {
        QImage frame(1920, 1080, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv(index * 20 % 360, 200, 200));
        list.append(frame);
    }
    return list;
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Drawing alone, into a result already made and touched.
void drawIntoAllocatedResult(benchmark::State& state)
{
    const QList<QImage> input = frames(int(state.range(0)));
    QImage stitched(FrameStitch::stitchedSize(input), QImage::Format_ARGB32_Premultiplied);
    stitched.fill(Qt::transparent);
    Clock::duration drawing{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        FrameStitch::drawFrames(input, stitched, benchLogger());
        benchmark::DoNotOptimize(stitched.constBits());
        drawing += Clock::now() - start;
    }
    state.counters["ms_per_frame"] = milliseconds(drawing) / double(state.iterations() * state.range(0));
}

// The whole stitch, and in the same run a fresh buffer of the result's size written once.
void stitchAgainstFreshBuffer(benchmark::State& state)
{
    const QList<QImage> input = frames(int(state.range(0)));
    const QSize size = FrameStitch::stitchedSize(input);
    Clock::duration stitching{};
    Clock::duration writing{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::optional<QImage> stitched = FrameStitch::stitchFrames(input, benchLogger());
        benchmark::DoNotOptimize(stitched->constBits());
        stitched.reset();
        const Clock::time_point middle = Clock::now();
        QImage fresh(size, QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::transparent);
        benchmark::DoNotOptimize(fresh.constBits());
        fresh = QImage();
        const Clock::time_point end = Clock::now();
        stitching += middle - start;
        writing += end - middle;
    }
    const double iterations = double(state.iterations());
    state.counters["stitch_ms"] = milliseconds(stitching) / iterations;
    state.counters["fresh_buffer_ms"] = milliseconds(writing) / iterations;
    state.counters["ratio"] = milliseconds(stitching) / milliseconds(writing);
}

// The longest pause of a 1 ms main-thread timer while the capture service stitches 16 frames.
struct Services : CaptureFixture {
    using CaptureFixture::manager;
    void TestBody() override {}
};

void mainThreadStallWhileStitching(benchmark::State& state)
{
    Services services;
    const QList<QImage> input = frames(16);
    double longestStall = 0;
    for (auto _ : state) {
        // The previous result is freed here, not while the next stitch runs: its future's watcher
        // holds it until the event loop deletes the watcher.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.manager.screenshots = input;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        tick.start();
        const std::optional<QImage> image = QCoro::waitFor(services.manager.finishCapture());
        longest = std::max(longest, sinceTick.nsecsElapsed());
        tick.stop();
        benchmark::DoNotOptimize(image->constBits());
        longestStall = std::max(longestStall, double(longest) / 1e6);
    }
    state.counters["longest_stall_ms"] = longestStall;
}

BENCHMARK(drawIntoAllocatedResult)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stitchAgainstFreshBuffer)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mainThreadStallWhileStitching)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Every large buffer is fresh memory, as a stitch's result is in the running app: without a
    // fixed threshold glibc would keep the freed buffers of earlier iterations for the next ones.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The capture service makes its folders in the home folder: a temporary one.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
