// Watch and hide words over 100 headlines: 20,000 words (half single words, half phrases and
// words like "S&P") beside 20 words in the same run, and the old way (each word searched through
// the headline in turn) as the baseline the list's length used to cost.

#include "news/HeadlineWords.h"

#include <benchmark/benchmark.h>

namespace {

QStringList watchWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << (i % 2 ? QStringLiteral("Ticker%1").arg(i) : QStringLiteral("co %1 ltd").arg(i));
    return words;
}

QStringList headlines()
{
    QStringList list;
    for (int i = 0; i < 100; ++i)
        list << QStringLiteral("SHARES OF COMPANY %1 RISE AFTER RESULTS BEAT ESTIMATES; S&P 500 "
                               "CLOSES HIGHER AS OIL FALLS")
                    .arg(i * 7919);
    return list;
}

void BM_WatchWords(benchmark::State& state)
{
    const HeadlineWords words(watchWords(int(state.range(0))), watchWords(int(state.range(0))));
    const QStringList list = headlines();
    for (auto _ : state) {
        int shown = 0;
        for (const QString& headline : list)
            shown += !words.Hidden(headline) + words.Watched(headline);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["words"] = double(state.range(0));
    state.counters["headlines"] = double(list.size());
}

// What a list of that length costs to build, once for each change of the settings.
void BM_BuildWords(benchmark::State& state)
{
    const QString text = watchWords(int(state.range(0))).join(QLatin1Char(','));
    for (auto _ : state)
        benchmark::DoNotOptimize(HeadlineWords(HeadlineWords::Parse(text), {}));
}

void BM_WordByWordBaseline(benchmark::State& state)
{
    const QStringList words = watchWords(int(state.range(0)));
    const QStringList list = headlines();
    for (auto _ : state) {
        int watched = 0;
        for (const QString& headline : list)
            for (const QString& word : words)
                if (headline.contains(word, Qt::CaseInsensitive)) {
                    ++watched;
                    break;
                }
        benchmark::DoNotOptimize(watched);
    }
}

} // namespace

BENCHMARK(BM_WatchWords)->Arg(20)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWords)->Arg(20)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordByWordBaseline)->Arg(20)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
