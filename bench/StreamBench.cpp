// A streamed answer over loopback HTTP: how long after a line reaches the socket its consumer is
// called (the budget: 2 ms at the median), and how many lines a long stream delivers per second.
#include "FakeBackend.h"
#include "TaskOutcome.h"
#include "app/ProcessServices.h"
#include "core/Logger.h"
#include "core/services/APIClient.h"
#include "core/services/NetworkSession.h"
#include "fakes/RecordingReachability.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

const QByteArray streamPath = "/api/v1/stream";

// A client of a fresh FakeBackend, logging as in production (not verbose).
struct Loopback {
    Loopback() { backend.listen(); }

    QCoro::Task<> stream(const FakeBackend::Response& response, ChunkConsumer consumer)
    {
        backend.on("POST", streamPath, response);
        QNetworkRequest request(QUrl(backend.rootURL().toString() + QString::fromLatin1(streamPath)));
        return client.processStream(StreamRequest{request, "POST", QByteArray()}, std::move(consumer));
    }

    QTemporaryDir logs;
    Logger logger{logs.path(), QDate::currentDate(), QLocale::c()};
    RecordingReachability reachability;
    std::unique_ptr<QNetworkAccessManager> network = NetworkSession::make();
    FakeBackend backend;
    APIClient client{logger, backend.apiURL(), reachability, *network};
};

QByteArray dataLine(qsizetype index)
{
    return "data: {\"type\":\"text\",\"index\":" + QByteArray::number(index) + ",\"content\":\"word \"}\n";
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[size_t(fraction * double(samples.size() - 1))];
}

// Lines sent 3 ms apart, so each one finds the consumer idle: the time measured is the way from the
// socket through the network layer, the framing and the parsing to the consumer's first line.
void BM_LineArrivalToConsumerCall(benchmark::State& state)
{
    constexpr qsizetype lines = 100;
    Loopback loopback;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> sentAt(lines, -1);
    QObject::connect(&loopback.backend, &FakeBackend::chunkSent,
                     [&](qsizetype index) { sentAt[size_t(index)] = clock.nsecsElapsed(); });
    FakeBackend::Response response;
    for (qsizetype i = 0; i < lines; ++i) {
        response.chunks.append({dataLine(i), 3ms});
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        std::vector<qint64> calledAt(lines, -1);
        const auto consumer = [&](QJsonObject chunk) -> QCoro::Task<> {
            calledAt[size_t(chunk.value(QStringLiteral("index")).toInt())] = clock.nsecsElapsed();
            co_return;
        };
        if (runTask(loopback.stream(response, consumer)).error) {
            state.SkipWithError("the stream failed");
            return;
        }
        for (qsizetype i = 0; i < lines; ++i) {
            latencies.push_back(double(calledAt[size_t(i)] - sentAt[size_t(i)]) / 1e6);
        }
    }
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["max_ms"] = percentile(latencies, 1.0);
}

// One answer of many lines sent at once, in pieces as the network might deliver them.
void BM_LongStreamLinesPerSecond(benchmark::State& state)
{
    const qsizetype lines = state.range(0);
    Loopback loopback;
    FakeBackend::Response response;
    QByteArray piece;
    for (qsizetype i = 0; i < lines; ++i) {
        piece += dataLine(i);
        if (piece.size() >= 16 * 1024 || i + 1 == lines) {
            response.chunks.append({std::exchange(piece, QByteArray()), 0ms});
        }
    }
    qint64 delivered = 0;
    for (auto _ : state) {
        const auto consumer = [&delivered](QJsonObject) -> QCoro::Task<> {
            ++delivered;
            co_return;
        };
        if (runTask(loopback.stream(response, consumer)).error) {
            state.SkipWithError("the stream failed");
            return;
        }
    }
    state.SetItemsProcessed(delivered);
}

} // namespace

BENCHMARK(BM_LineArrivalToConsumerCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LongStreamLinesPerSecond)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
