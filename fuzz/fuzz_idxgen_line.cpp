// zelmora-idxgen's tokenizing of dictionary lines, on a fuzzed dictionary.
// The builder has no entry point for one line, so the target indexes the
// fuzzed file (in memory, or for a share of the inputs into a folder) and
// reads the index back. Each line must give exactly the words that the
// lookup's own picker and tokenizer find in it: every separator-delimited word
// and every token, lower-cased, not beginning with a lead byte, at most 254
// bytes; one posting per word and line, of Type 2 when every occurrence lies
// inside parentheses.

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "fuzz_support.h"
#include "index/index_builder.h"
#include "index/index_paths.h"
#include "index/string_tree_index.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace {

struct CStored {
    std::int32_t offset;
    std::uint32_t lineNumber;
    std::int16_t fileID;
    std::uint8_t type;
    bool operator==(const CStored&) const = default;
};

// One posting of a word. A list of them sorted by word (stably, so that a
// word's postings keep their order) says what an index holds: flat lists
// cost far fewer allocations per input than maps of words.
struct CRecord {
    std::string word;
    CStored stored;
    bool operator==(const CRecord&) const = default;
};

void SortByWord(std::vector<CRecord>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const CRecord& a, const CRecord& b) { return a.word < b.word; });
}

// A word met in a line, and whether that place lies inside parentheses.
struct COccurrence {
    std::string word;
    std::uint32_t lineNumber;
    std::int32_t offset;
    bool inside;
};

// The words of one line as the builder must take them.
void ExpectLine(std::string_view line, std::int32_t offset, std::uint32_t lineNumber,
                std::vector<COccurrence>& occurrences)
{
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    static std::vector<int> depth;
    depth.assign(line.size() + 1, 0);
    for (std::size_t i = 0; i < line.size(); ++i)
        depth[i + 1] = std::max(0, depth[i] + (line[i] == '(') - (line[i] == ')'));

    const auto note = [&](std::string word, std::size_t at) {
        if (word.empty() || word.size() > kMaxIndexWord || IsLeadByte(static_cast<unsigned char>(word[0])))
            return;
        AnsiLower(word);
        occurrences.push_back({std::move(word), lineNumber, offset, depth[at] > 0});
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!IsSeparator(c) && (i == 0 || IsSeparator(static_cast<unsigned char>(line[i - 1]))))
            note(PickWordAt(line, static_cast<int>(i)), i);
    }
    static std::vector<char> copy;
    copy.assign(line.begin(), line.end());
    copy.push_back('\0');
    CWordTokenizer tokenizer;
    for (char* t = tokenizer.Next(copy.data()); t != nullptr; t = tokenizer.Next(nullptr))
        note(t, static_cast<std::size_t>(t - copy.data()));
}

// Lines as the lookup reads them in text mode: LF ends a line and a CR
// before it is no part of it, a Ctrl-Z ends the text, a last line without an
// LF counts when it holds a byte. Each word has one posting per line that
// holds it, of Type 2 when every occurrence there lies inside parentheses;
// the postings come sorted by word, each word's in line order.
std::vector<CRecord> ExpectDictionary(std::string_view text)
{
    text = text.substr(0, std::min(text.find('\x1A'), text.size()));
    std::vector<COccurrence> occurrences;
    std::size_t begin = 0;
    std::uint32_t lineNumber = 0;
    while (begin < text.size()) {
        const std::size_t lf = std::min(text.find('\n', begin), text.size());
        std::string_view line = text.substr(begin, lf - begin);
        if (lf < text.size() && line.ends_with('\r'))
            line.remove_suffix(1);
        ExpectLine(line, static_cast<std::int32_t>(begin), ++lineNumber, occurrences);
        begin = lf + 1;
    }
    // Sorted by word, then line; an order of indexes moves no strings.
    std::vector<std::uint32_t> order(occurrences.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int words = occurrences[a].word.compare(occurrences[b].word);
        return words != 0 ? words < 0 : a < b;
    });
    std::vector<CRecord> expected;
    for (std::size_t i = 0; i < order.size();) {
        const COccurrence& first = occurrences[order[i]];
        bool inside = true;
        std::size_t j = i;
        for (; j < order.size() && occurrences[order[j]].lineNumber == first.lineNumber &&
               occurrences[order[j]].word == first.word;
             ++j)
            inside = inside && occurrences[order[j]].inside;
        expected.push_back({first.word, {first.offset, first.lineNumber, 0, static_cast<std::uint8_t>(inside ? 2 : 0)}});
        i = j;
    }
    return expected;
}

// What the index files hold: every posting, and the word of every node.
struct CLoaded {
    std::vector<CRecord> records;
    std::vector<std::string> nodeWords;
};

// Adds the words of one index file, read back through the loading side of
// the index classes; each word must stand in the file named for its first
// byte, and have a posting.
void LoadIndexFile(const std::string& name, CByteReader& reader, CLoaded& loaded)
{
    FUZZ_CHECK(name.size() == 9 && name.starts_with("$$TMP$$."));
    CStringTreeIndex index;
    FUZZ_CHECK(index.Load(reader));
    std::vector<const CINode*> pending{index.m_pRoot.get()};
    while (!pending.empty()) {
        const CINode* node = pending.back();
        pending.pop_back();
        const std::string_view word = node->Word();
        const std::optional<std::string> path = IndexFilePath("", word);
        FUZZ_CHECK(path && *path == name);
        loaded.nodeWords.emplace_back(word);
        FUZZ_CHECK(node->m_pOffsets->m_count > 0);
        for (std::uint32_t i = 0; i < node->m_pOffsets->m_count; ++i) {
            loaded.records.push_back({std::string(word),
                                      {node->m_pOffsets->m_offsets[i], node->m_pOffsets->m_lineNumbers[i],
                                       node->m_pOffsets->m_fileIDs[i], node->m_pOffsets->m_types[i]}});
        }
        if (node->m_pLess)
            pending.push_back(node->m_pLess.get());
        if (node->m_pGreater)
            pending.push_back(node->m_pGreater.get());
    }
}

// The index files in memory, each loaded back.
CLoaded BuildInMemory(const std::string& dictionary)
{
    CLoaded loaded;
    CIndexBuilder builder;
    try {
        builder.BuildInMemory({dictionary}, [&](const std::string& name, const std::vector<unsigned char>& bytes) {
            CByteReader reader(std::span<const unsigned char>(bytes), name);
            LoadIndexFile(name, reader, loaded);
        });
    } catch (const CFileException& e) {
        FuzzFail(__FILE__, __LINE__, e.what());
    }
    return loaded;
}

// A whole build into a folder, and every index file of it.
CLoaded BuildIntoFolder(const std::string& dictionary)
{
    const std::string out = CFuzzFolder::Get().Path("index");
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    CIndexBuilder builder;
    try {
        builder.Build(out, {dictionary});
    } catch (const CFileException& e) {
        FuzzFail(__FILE__, __LINE__, e.what());
    }
    CLoaded loaded;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name == "wdxindex.ini" || !name.starts_with("$$TMP$$."))
            continue;
        CFileHandle file(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC));
        FUZZ_CHECK(file.IsOpen());
        CByteReader reader(file.Get(), name);
        LoadIndexFile(name, reader, loaded);
    }
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzFolder& folder = CFuzzFolder::Get();
    static const std::string dictionary = folder.Path("dict.txt");
    const std::string_view text = AsText(data, size);
    folder.Write("dict.txt", text);

    // The index in memory for every input; a whole build into a folder, with
    // its lock, its files and its commit, for one input in 128, chosen by a
    // hash of all its bytes.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    CLoaded loaded = hash % 128 == 0 ? BuildIntoFolder(dictionary) : BuildInMemory(dictionary);
    // One node per word, and exactly the postings the lines call for.
    std::sort(loaded.nodeWords.begin(), loaded.nodeWords.end());
    FUZZ_CHECK(std::adjacent_find(loaded.nodeWords.begin(), loaded.nodeWords.end()) == loaded.nodeWords.end());
    SortByWord(loaded.records);
    FUZZ_CHECK(loaded.records == ExpectDictionary(text));
    return 0;
}
