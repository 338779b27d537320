// Recognising markup in text of the worst shapes, at growing sizes: an opening "<" and no closing
// ">", an opening at every other character, and, for markup that loads from the network, openings
// of a loading element, or one holding a network address, that never end. Each run reports how
// its time grows with the size of the text; the budget: linear (O(N)), and 10 ms a megabyte.
// Then the transcript cutting answers of one long line of markup into the page's pieces, at the
// sizes an answer streams to: whole (budget linear, 50 ms a megabyte), and grown by a line of a
// kilobyte, as each rebuild while it streams cuts it (budget: the same at every size, 1 ms).
#include "core/HtmlTagPattern.h"
#include "platform/PictureBound.h"
#include "popup/ContentPieces.h"
#include "popup/TranscriptHtml.h"
#include "popup/TranscriptPageBuilder.h"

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

// An answer of markup on one line, `unit` over and over: dense markup, elements that never
// close, balanced paragraphs.
QString oneLine(const char* unit, qsizetype characters)
{
    const QString repeated = QString::fromLatin1(unit);
    return repeated.repeated(characters / repeated.size());
}

// 300 thousand, one million and ten million characters.
void answerSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(300'000)->Arg(1'000'000)->Arg(10'000'000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

void cuttingALongLine(benchmark::State& state, const char* unit)
{
    const QString answer = oneLine(unit, qsizetype(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(contentPieces(answer, TranscriptPageBuilder::kPieceLength));
    }
    state.SetBytesProcessed(state.iterations() * answer.size() * qsizetype(sizeof(QChar)));
    state.SetComplexityN(answer.size());
}
BENCHMARK_CAPTURE(cuttingALongLine, denseMarkup, "<i>x</i>a<b>")->Apply(answerSizes);
BENCHMARK_CAPTURE(cuttingALongLine, elementsNeverClosed, "<div>")->Apply(answerSizes);
BENCHMARK_CAPTURE(cuttingALongLine, balancedParagraphs, "<p>word <b>bold</b></p>")->Apply(answerSizes);

// Of that cutting, the reading of the pictures' bound for an answer that holds none.
void boundingALongLine(benchmark::State& state, const char* unit)
{
    const QString answer = oneLine(unit, qsizetype(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PictureBound().update(answer));
    }
    state.SetComplexityN(answer.size());
}
BENCHMARK_CAPTURE(boundingALongLine, denseMarkup, "<i>x</i>a<b>")->Apply(answerSizes);
BENCHMARK_CAPTURE(boundingALongLine, elementsNeverClosed, "<div>")->Apply(answerSizes);
BENCHMARK_CAPTURE(boundingALongLine, balancedParagraphs, "<p>word <b>bold</b></p>")->Apply(answerSizes);

// A streamed line of a kilobyte more, at the sizes the page shows (up to the transcript's cap).
void cuttingAGrowingLine(benchmark::State& state, const char* unit)
{
    const QString answer = oneLine(unit, qsizetype(state.range(0)) + 1024);
    const QString before = answer.first(answer.size() - 1024);
    for (auto _ : state) {
        state.PauseTiming();
        ContentPieces pieces(TranscriptPageBuilder::kPieceLength);
        pieces.update(before);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pieces.update(answer));
    }
    state.SetComplexityN(answer.size());
}
void shownSizes(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(4)->Range(1 << 14, 1 << 18)->Complexity(benchmark::o1)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(cuttingAGrowingLine, denseMarkup, "<i>x</i>a<b>")->Apply(shownSizes);
BENCHMARK_CAPTURE(cuttingAGrowingLine, elementsNeverClosed, "<div>")->Apply(shownSizes);
BENCHMARK_CAPTURE(cuttingAGrowingLine, balancedParagraphs, "<p>word <b>bold</b></p>")->Apply(shownSizes);

} // namespace

BENCHMARK_MAIN();
