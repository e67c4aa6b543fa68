// The manual lookup of a fuzzed entry over a fuzzed dictionary. The input is
// the entry, an LF, then the dictionary text. The target indexes the entry's
// first word (and the whole entry) with a posting at every line of the
// dictionary (up to a limit), through the index classes, and runs the lookup
// as the manual word dialog does. A phrase lookup may keep only lines that
// hold the phrase.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "doc/entry_lookup.h"
#include "doc/zelmora_doc.h"
#include "fuzz_support.h"
#include "index/index_paths.h"
#include "index/string_tree_index.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace {

class CPhraseDoc : public CZelmoraDoc {
public:
    void ShowWrongVersionMessage() override { ++m_nMessages; }
    int m_nMessages = 0;
};

std::unique_ptr<CINode> MakeNode(std::string_view word, const std::vector<std::int32_t>& offsets)
{
    auto node = std::make_unique<CINode>();
    node->SetWord(word.substr(0, kMaxIndexWord));
    node->m_pOffsets = std::make_unique<COffset>();
    std::uint32_t lineNumber = 1;
    for (const std::int32_t offset : offsets) {
        // Every third posting is of Type 2, which no lookup shows.
        node->m_pOffsets->Add(offset, lineNumber, 0, static_cast<std::uint8_t>(lineNumber % 3));
        ++lineNumber;
    }
    return node;
}

// Lines with a posting: the lookup reads each, and more of them only repeat
// what the first ones show.
constexpr std::size_t kMaxPostings = 128;

// The start of every line (of the first kMaxPostings), plus the end of the
// file (an empty line).
std::vector<std::int32_t> LineStarts(std::string_view dictionary)
{
    std::vector<std::int32_t> starts{0};
    for (std::size_t i = 0; i < dictionary.size() && starts.size() < kMaxPostings; ++i) {
        if (dictionary[i] == '\n')
            starts.push_back(static_cast<std::int32_t>(i + 1));
    }
    if (starts.back() != static_cast<std::int32_t>(dictionary.size()))
        starts.push_back(static_cast<std::int32_t>(dictionary.size()));
    return starts;
}

std::string FirstToken(std::string text)
{
    CWordTokenizer tokenizer;
    text.push_back('\0');
    const char* token = tokenizer.Next(text.data());
    return token ? std::string(token) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzFolder& folder = CFuzzFolder::Get();
    const std::string_view input = AsText(data, size);
    const std::size_t lf = input.find('\n');
    const std::string_view entry = input.substr(0, lf);
    const std::string_view dictionary = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
    if (entry.size() > kMaxEntryBytes)
        return 0;  // the dialog takes no more

    folder.Write("dict.txt", dictionary);
    static const bool descriptorWritten =
        (folder.Write("wdxindex.ini", "[FileID]\n0=" + folder.Path("dict.txt") + "\n"), true);
    static_cast<void>(descriptorWritten);

    std::string lower(entry);
    AnsiLower(lower);
    const std::string first = FirstToken(lower);
    const std::optional<std::string> indexPath = IndexFilePath(folder.Prefix(), entry);
    if (indexPath && !first.empty()) {
        const std::vector<std::int32_t> offsets = LineStarts(dictionary);
        CStringTreeIndex index;
        index.m_pRoot = MakeNode(first, offsets);
        if (lower.substr(0, std::min(lower.find('\0'), lower.size())) != first)
            index.m_pRoot->m_pGreater = MakeNode(lower, offsets);
        CByteWriter writer;
        index.Serialize(writer);
        const std::vector<unsigned char>& bytes = writer.Bytes();
        folder.Write(indexPath->substr(folder.Prefix().size()),
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // One document for the process; each lookup finds it as a new one.
    static CPhraseDoc doc;
    doc.m_nMessages = 0;
    doc.m_resultList.RemoveAll();
    doc.m_resultList.AddTail("earlier\r\n");
    const CEntryOutcome outcome = LookupManualEntry(doc, folder.Prefix(), entry);
    FUZZ_CHECK(!doc.m_bLookupBusy);
    FUZZ_CHECK(doc.m_nMessages == 0);

    const std::vector<std::string> lines = EntriesOf(doc.m_resultList);
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.ends_with("\r\n"));
        FUZZ_CHECK(line.size() <= 7998 + 2);
    }
    if (outcome.result != EEntryResult::lookedUp) {
        FUZZ_CHECK(lines.size() == 1);  // nothing ran: the earlier line stays
    } else if (outcome.phrase) {
        // Appended after the earlier line; each holds the phrase.
        FUZZ_CHECK(!lines.empty() && lines.front() == "earlier\r\n");
        const std::string_view phrase(doc.m_phrase);
        FUZZ_CHECK(!phrase.empty());
        for (std::size_t i = 1; i < lines.size(); ++i)
            FUZZ_CHECK(lines[i].find(phrase) != std::string::npos);
        FUZZ_CHECK(std::string_view(doc.m_firstWord) == first);
    }
    if (indexPath)
        ::unlink(indexPath->c_str());
    // Nothing of the input stays held: libFuzzer takes more allocations than
    // frees in a run for a possible leak and runs a whole leak check.
    doc.m_resultList.RemoveAll();
    return 0;
}
