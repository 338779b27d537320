// Tag detection over a streamed chunk of the worst shape: an opening "<" and a megabyte with no
// closing ">" (and one with an opening at every other character). The budget: 10 ms a megabyte.
#include "paste/HtmlTagPattern.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

void openingWithoutClose(benchmark::State& state)
{
    const QString text = QStringLiteral("<") + QString(kMegabyte / 2 - 1, QLatin1Char('a'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(containsHtmlTag(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(openingWithoutClose)->Unit(benchmark::kMillisecond);

void openingsEverywhere(benchmark::State& state)
{
    const QString text = QStringLiteral("<a").repeated(kMegabyte / 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(containsHtmlTag(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(openingsEverywhere)->Unit(benchmark::kMillisecond);

void lessThanSignsOnly(benchmark::State& state)
{
    const QString text = QStringLiteral("< ").repeated(kMegabyte / 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(containsHtmlTag(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(lessThanSignsOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
