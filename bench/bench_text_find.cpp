// Find in the text: one step over a 1,000,000-line text, the worst case
// being a needle found nowhere (the whole list read once round).

#include <benchmark/benchmark.h>

#include <string>

#include "doc/sorted_string_list.h"
#include "doc/text_find.h"

namespace {

// Lines of a manual page's length and mix; line 999,000 holds the one "needle".
const CSortedStringList& MillionLines()
{
    static const CSortedStringList* const pList = [] {
        auto* pLines = new CSortedStringList;
        const char* const kLines[] = {
            "       The shell reads its input from a file, from a string supplied as an",
            "       argument to the -c option, or from the user's terminal.",
            "       Words that are not variable assignments or redirections are expanded.",
            "",
            "       If no command name results, redirections are performed, but do not affect",
        };
        for (int i = 0; i < 1'000'000; ++i)
            pLines->AddTail(i == 999'000 ? "       a needle in the text" : kLines[i % 5]);
        return pLines;
    }();
    return *pList;
}

void FindStep(benchmark::State& state, const char* needle, bool bWholeWord, bool bBackward)
{
    const CSortedStringList& list = MillionLines();
    const CTextFinder finder(needle, bWholeWord);
    // From just past the match, so that a step goes round the whole text.
    const CTextPlace from{999'000, bBackward ? 9 : 10};
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.Find(list, from, bBackward));
    state.counters["lines"] = static_cast<double>(list.GetCount());
}

void BM_FindRoundForward(benchmark::State& state) { FindStep(state, "needle", false, false); }
void BM_FindRoundBackward(benchmark::State& state) { FindStep(state, "needle", false, true); }
void BM_FindRoundWholeWord(benchmark::State& state) { FindStep(state, "needle", true, false); }
// One letter: no shift helps, every byte is compared.
void BM_FindMissingLetter(benchmark::State& state) { FindStep(state, "Z", false, false); }
// A common word, whole words only: the next match is near, many are refused.
void BM_FindNextCommonWord(benchmark::State& state)
{
    const CSortedStringList& list = MillionLines();
    const CTextFinder finder("re", true);
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.Find(list, {500'000, 0}, false));
}

BENCHMARK(BM_FindRoundForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRoundBackward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRoundWholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindMissingLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextCommonWord)->Unit(benchmark::kMillisecond);

}  // namespace
