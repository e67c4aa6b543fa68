// The panes' accessible text over a 1,000,000-line text: the first full
// count (what characterCount() costs when a bridge asks right after a load),
// a count once counted, and reads by range far into the text.

#include <benchmark/benchmark.h>

#include <string>

#include "doc/sorted_string_list.h"
#include "views/line_text_index.h"

namespace {

// Lines of a manual page's length; `japanese`: every other one in CP932
// kanji and kana, which are decoded to be counted.
const CSortedStringList& MillionLines(bool japanese)
{
    static CSortedStringList* lists[2] = {nullptr, nullptr};
    CSortedStringList*& pList = lists[japanese ? 1 : 0];
    if (!pList) {
        pList = new CSortedStringList;
        const char* const kLines[] = {
            "       The shell reads its input from a file, from a string supplied as an",
            "       argument to the -c option, or from the user's terminal.",
            "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xf0\x93\xc7\x82\xde\x81\x42 reading a Japanese text",
            "",
        };
        for (int i = 0; i < 1'000'000; ++i)
            pList->AddTail(kLines[japanese ? i % 4 : i % 2]);
    }
    return *pList;
}

void FirstCount(benchmark::State& state)
{
    const CSortedStringList& list = MillionLines(state.range(0) != 0);
    for (auto _ : state) {
        CLineTextIndex index(list, false);
        benchmark::DoNotOptimize(index.CharacterCount());
    }
    state.counters["lines"] = static_cast<double>(list.GetCount());
}
BENCHMARK(FirstCount)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMillisecond);

void CountedCount(benchmark::State& state)
{
    CLineTextIndex index(MillionLines(state.range(0) != 0), false);
    index.CharacterCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(index.CharacterCount());
}
BENCHMARK(CountedCount)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMicrosecond);

// A line's worth read at line 900,000 of a counted text, and the line of an
// offset there: what a screen reader's next-line costs.
void ReadFarLine(benchmark::State& state)
{
    CLineTextIndex index(MillionLines(state.range(0) != 0), false);
    index.CharacterCount();
    const std::int64_t at = index.LineStart(900'001) - 3;
    for (auto _ : state) {
        const std::size_t line = index.LineAt(at);
        benchmark::DoNotOptimize(index.Text(index.LineStart(line), index.LineStart(line + 1)));
    }
}
BENCHMARK(ReadFarLine)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
