// Micro benchmarks of the engine's hot paths on synthetic data.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/file_handle.h"
#include "doc/sorted_string_list.h"
#include "doc/zelmora_doc.h"
#include "index/string_tree_index.h"
#include "profile/reading_options.h"
#include "words/word_extraction.h"

namespace {

std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zelmora-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// A balanced tree over `count` words with three postings each.
std::unique_ptr<CINode> Balanced(const std::vector<std::string>& words, std::size_t lo, std::size_t hi)
{
    if (lo >= hi)
        return nullptr;
    std::size_t mid = lo + (hi - lo) / 2;
    auto node = std::make_unique<CINode>();
    node->SetWord(words[mid]);
    node->m_pOffsets = std::make_unique<COffset>(3);
    for (int i = 0; i < 3; ++i)
        node->m_pOffsets->Add(static_cast<std::int32_t>(mid * 64 + i), static_cast<std::uint32_t>(mid), 0, 0);
    node->m_pLess = Balanced(words, lo, mid);
    node->m_pGreater = Balanced(words, mid + 1, hi);
    return node;
}

const std::string& IndexFile()
{
    static const std::string path = [] {
        std::vector<std::string> words;
        for (int i = 0; i < 200000; ++i)
            words.push_back("word" + std::to_string(1000000 + i));
        CStringTreeIndex index;
        index.m_pRoot = Balanced(words, 0, words.size());
        std::string file = TempPath("index");
        CFileHandle fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        CByteWriter writer(fd.Get(), file);
        index.Serialize(writer);
        writer.Flush();
        return file;
    }();
    return path;
}

void BM_FindWordAbsent(benchmark::State& state)
{
    const std::string& file = IndexFile();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
    for (auto _ : state) {
        CFileHandle fd(::open(file.c_str(), O_RDONLY));
        CByteReader reader(fd.Get(), file);
        reader.ReadByte();
        CStringTreeIndex scan;
        benchmark::DoNotOptimize(scan.FindWord("absent", reader));
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_FindWordAbsent)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State& state)
{
    static const std::string file = [] {
        std::string path = TempPath("text");
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 400000; ++i)
            out << "The quick brown fox jumps over the lazy dog, line " << i << ".\r\n";
        return path;
    }();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
    for (auto _ : state) {
        CZelmoraDoc doc;
        benchmark::DoNotOptimize(doc.LoadTextFile(file));
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

// A list of 1,000,000 short lines, as a pane shows a large text.
CSortedStringList& MillionLines()
{
    static CSortedStringList list;
    if (list.IsEmpty()) {
        for (int i = 0; i < 1000000; ++i)
            list.AddTail("line " + std::to_string(i) + " of a text that a pane shows");
    }
    return list;
}

// What a paint costs: reaching the first visible row, then a screenful of
// rows from there. Flat in the row number.
void BM_ReachRow(benchmark::State& state)
{
    CSortedStringList& list = MillionLines();
    const auto first = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::size_t bytes = 0;
        int row = 0;
        for (auto pos = list.FindIndex(first); pos && row < 60; ++row)
            bytes += list.GetNext(pos).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReachRow)->Arg(0)->Arg(1000)->Arg(100000)->Arg(500000)->Arg(999940);

// The same while the list grows at its tail between paints, as during a load
// or a lookup: appends keep the row index, nothing is rebuilt.
void BM_ReachRowWhileAppending(benchmark::State& state)
{
    CSortedStringList list;
    for (int i = 0; i < 1000000; ++i)
        list.AddTail("line " + std::to_string(i));
    const auto first = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        list.AddTail("one more line");
        std::size_t bytes = 0;
        int row = 0;
        for (auto pos = list.FindIndex(first); pos && row < 60; ++row)
            bytes += list.GetNext(pos).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReachRowWhileAppending)->Arg(0)->Arg(500000)->Arg(999940);

// Appending long lines, as a lookup of long dictionary lines does: linear in
// the bytes, so the time per line stays flat as the count grows.
void BM_AppendLongLines(benchmark::State& state)
{
    const std::string line(3000, 'x');
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        CSortedStringList list;
        for (std::size_t i = 0; i < count; ++i)
            list.AddTail(line);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(count * line.size()));
}
BENCHMARK(BM_AppendLongLines)->Arg(10000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_Tokenize(benchmark::State& state)
{
    const std::string entry = "rock'n'roll 3.14 don't look up the U.S.A. word";
    for (auto _ : state) {
        char work[256];
        entry.copy(work, entry.size());
        work[entry.size()] = '\0';
        CWordTokenizer tokenizer;
        int n = 0;
        for (char* t = tokenizer.Next(work); t != nullptr; t = tokenizer.Next(nullptr))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Tokenize);

// One reading option read from a profile of state.range(0) MB (the options
// after the bulk, as a long-used profile holds them), as the GUI's command
// update reads them four times a second.
void BM_ReadOptionOfAProfile(benchmark::State& state)
{
    const std::string home = TempPath("profile-" + std::to_string(state.range(0)));
    std::filesystem::create_directories(home + "/zelmora");
    const std::string profile = home + "/zelmora/ZELMORA.INI";
    {
        std::ofstream out(profile, std::ios::binary);
        out << "[Recent File List]\n";
        const std::string line = "Entry=" + std::string(120, 'x') + "\n";
        for (std::int64_t size = 0; size < (state.range(0) << 20); size += static_cast<std::int64_t>(line.size()))
            out << line;
        out << "[Option]\nWrap=1\n";
    }
    // Settled, as a profile is between writes.
    const auto settled = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::filesystem::last_write_time(profile, settled);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsReadingOptionOn(EReadingOption::wrap));
        benchmark::DoNotOptimize(IsReadingOptionOn(EReadingOption::inflections));  // absent: the whole file
    }
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_ReadOptionOfAProfile)->Arg(0)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
