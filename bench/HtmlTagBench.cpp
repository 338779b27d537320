// Recognising markup in text of the worst shapes, at growing sizes: an opening "<" and no closing
// ">", an opening at every other character, and, for markup that loads from the network, openings
// of a loading element, or one holding a network address, that never end. Each run reports how
// its time grows with the size of the text; the budget: linear (O(N)), and 10 ms a megabyte.
#include "core/HtmlTagPattern.h"
#include "popup/TranscriptHtml.h"

#include <benchmark/benchmark.h>
#include <functional>

namespace {

using Shape = std::function<QString(qsizetype characters)>;
using Scan = bool (*)(QStringView);

void scanning(benchmark::State& state, Scan scan, const Shape& shape)
{
    const QString text = shape(qsizetype(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    state.SetComplexityN(text.size());
}

// From 64 thousand to 4 million characters (8 MB).
void sizes(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

QString openingWithoutClose(qsizetype characters)
{
    return QStringLiteral("<a") + QString(characters - 2, QLatin1Char('b'));
}

QString openingsEverywhere(qsizetype characters)
{
    return QStringLiteral("<a").repeated(characters / 2);
}

QString lessThanSignsOnly(qsizetype characters)
{
    return QStringLiteral("< ").repeated(characters / 2);
}

QString loadingOpeningsWithoutClose(qsizetype characters)
{
    return QStringLiteral("<img ").repeated(characters / 5);
}

QString addressesWithoutClose(qsizetype characters)
{
    return QStringLiteral("<img") + QStringLiteral(" src='http://x'").repeated((characters - 4) / 15);
}

QString addressWithoutQuote(qsizetype characters)
{
    return QStringLiteral("<img src='http://") + QString(characters - 17, QLatin1Char('x'));
}

BENCHMARK_CAPTURE(scanning, tagOpeningWithoutClose, &containsHtmlTag, openingWithoutClose)->Apply(sizes);
BENCHMARK_CAPTURE(scanning, tagOpeningsEverywhere, &containsHtmlTag, openingsEverywhere)->Apply(sizes);
BENCHMARK_CAPTURE(scanning, tagLessThanSignsOnly, &containsHtmlTag, lessThanSignsOnly)->Apply(sizes);
BENCHMARK_CAPTURE(scanning, resourceOpeningsWithoutClose, &containsExternalResourceTag, loadingOpeningsWithoutClose)
    ->Apply(sizes);
BENCHMARK_CAPTURE(scanning, resourceAddressesWithoutClose, &containsExternalResourceTag, addressesWithoutClose)
    ->Apply(sizes);
BENCHMARK_CAPTURE(scanning, resourceAddressWithoutQuote, &containsExternalResourceTag, addressWithoutQuote)
    ->Apply(sizes);

// The transcript deciding how to show an agent's answer of the first shape.
void answerKind(benchmark::State& state)
{
    const QString answer = openingWithoutClose(qsizetype(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(transcriptContentKind(answer));
    }
    state.SetComplexityN(answer.size());
}
BENCHMARK(answerKind)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
