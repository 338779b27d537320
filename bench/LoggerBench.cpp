// What a log call costs its caller: the level test, the time stamp and the line, never the disk.
#include "core/Logger.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void logDebugLines(benchmark::State& state, bool verbose)
{
    QTemporaryDir folder;
    Logger logger(folder.path(), QDate::currentDate(), QLocale::system());
    logger.setVerbose(verbose);
    const QString message = QStringLiteral("Uploading screenshot of 1440x900 for session 4F1C2A");
    int calls = 0;
    for (auto _ : state) {
        QLOG(logger, LogLevel::debug, "uploadScreenshot(pngData:)", message);
        // Keep the writer's queue short so the numbers do not include the queue's growth.
        if (++calls % 4096 == 0) {
            state.PauseTiming();
            logger.flush();
            state.ResumeTiming();
        }
    }
    logger.flush();
}

void BM_DebugLineWhileNotVerbose(benchmark::State& state)
{
    logDebugLines(state, false);
}

void BM_DebugLineWhileVerbose(benchmark::State& state)
{
    logDebugLines(state, true);
}

} // namespace

BENCHMARK(BM_DebugLineWhileNotVerbose);
BENCHMARK(BM_DebugLineWhileVerbose);

BENCHMARK_MAIN();
