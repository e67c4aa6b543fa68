// The index walk and the hit-line gathering on fuzzed index bytes, over a
// small fixed set of dictionaries. A file that ends inside a record throws
// CFileException and nothing else escapes; the lookup reads the index at most
// once, whatever the bytes; the reader's buffer size never changes a result;
// and a file that loads as a whole tree is walked the way the tree says.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "doc/zelmora_doc.h"
#include "fuzz_support.h"
#include "index/string_tree_index.h"

namespace {

class CCountingDoc : public CZelmoraDoc {
public:
    void PumpOneMessage() override { ++m_nPumps; }
    void ShowWrongVersionMessage() override { ++m_nMessages; }
    std::uint64_t m_nPumps = 0;
    int m_nMessages = 0;
};

// One document for the process, made ready for each lookup as a new one
// would be: nothing counted, no lines, the descriptor of the folder.
CCountingDoc& FreshDoc()
{
    static CCountingDoc doc;
    doc.m_nPumps = 0;
    doc.m_nMessages = 0;
    doc.m_resultList.RemoveAll();
    doc.m_descriptorPath = CFuzzFolder::Get().Path("wdxindex.ini");
    return doc;
}

constexpr std::string_view kIndexName = "$$TMP$$.a";
// Keys looked up, one for each input and turning with it: the word of the
// seeds' nodes, and a second word so that a walk past a found node's
// neighbours is exercised too.
constexpr std::string_view kKeys[] = {"apple", "look"};
// FileIDs that name a readable dictionary in the descriptor below.
constexpr bool IsReadableFileID(std::int16_t id) { return id == 0 || id == 1 || id == 4; }

// Each pump stands for at least this many index bytes read: a node costs its
// length byte and count before the next pump, a posting 11 bytes. Only the
// last pump may go unpaid, when the read after it meets the end of the file.
constexpr std::uint64_t kMinBytesPerPump = 5;

void WriteDictionaries(const CFuzzFolder& folder)
{
    folder.Write("dict0.txt", WalkDictionary0());
    folder.Write("dict1.txt", WalkDictionary1());
    folder.MakeFolder("folder");
    folder.Write("wdxindex.ini", "[FileID]\n0=" + folder.Path("dict0.txt") + "\n1=" + folder.Path("dict1.txt") +
                                     "\n2=" + folder.Path("missing.txt") + "\n3=" + folder.Path("folder") +
                                     "\n4=" + folder.Path("dict0.txt") + "\n");
}

struct CWalk {
    std::vector<std::string> lines;
    bool threw = false;
    std::uint64_t consumed = 0;
};

// The lookup as the document runs it, on a reader of `bufferSize` bytes.
CWalk WalkFile(const std::string& path, std::string_view key, std::size_t bufferSize, std::uint64_t fileSize)
{
    CWalk walk;
    CCountingDoc& doc = FreshDoc();
    CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    FUZZ_CHECK(file.IsOpen());
    CByteReader reader(file.Get(), path, bufferSize);
    try {
        if (reader.ReadByte() == kIndexVersion)
            doc.CollectHitLines(reader, key);
    } catch (const CFileException& e) {
        FUZZ_CHECK(e.m_cause == CFileException::endOfFile);
        walk.threw = true;
    }
    walk.consumed = reader.Consumed();
    // One forward pass: nothing is read twice and nothing beyond the end.
    FUZZ_CHECK(walk.consumed <= fileSize);
    const off_t position = ::lseek(file.Get(), 0, SEEK_CUR);
    FUZZ_CHECK(position >= 0 && static_cast<std::uint64_t>(position) <= fileSize);
    FUZZ_CHECK(doc.m_nPumps <= walk.consumed / kMinBytesPerPump + 1);
    walk.lines = EntriesOf(doc.m_resultList);
    return walk;
}

// The first node in stored (pre-order) order whose word is `key`.
const CINode* FindInTree(const CINode* root, std::string_view key)
{
    std::vector<const CINode*> pending{root};
    while (!pending.empty()) {
        const CINode* node = pending.back();
        pending.pop_back();
        if (node->Word() == key)
            return node;
        if (node->m_pGreater)
            pending.push_back(node->m_pGreater.get());
        if (node->m_pLess)
            pending.push_back(node->m_pLess.get());
    }
    return nullptr;
}

// How many lines the gathering gives for a node's postings: it stops at the
// first negative Offset, at a FileID without a readable dictionary, and
// leaves out Type 2.
std::size_t ExpectedLineCount(const COffset& postings)
{
    std::size_t lines = 0;
    for (std::uint32_t i = 0; i < postings.m_count; ++i) {
        if (postings.m_offsets[i] < 0 || !IsReadableFileID(postings.m_fileIDs[i]))
            break;
        if (postings.m_types[i] != 2)
            ++lines;
    }
    return lines;
}

void CheckResultLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.size() >= 2 && line.size() <= 7998 + 2);
        FUZZ_CHECK(line.ends_with("\r\n"));
        FUZZ_CHECK(line.find('\0') == std::string::npos);
    }
}

void RunInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzFolder& folder = CFuzzFolder::Get();
    static const bool dictionariesWritten = (WriteDictionaries(folder), true);
    static_cast<void>(dictionariesWritten);

    const std::string path = folder.Path(kIndexName);
    folder.Write(kIndexName, AsText(data, size));

    // The index as a whole tree, when the bytes hold one.
    CStringTreeIndex tree;
    bool loaded = false;
    std::uint64_t treeBytes = 0;
    {
        CByteReader memory(std::span<const unsigned char>(data, size), "memory");
        try {
            loaded = tree.Load(memory);
        } catch (const CFileException& e) {
            FUZZ_CHECK(e.m_cause == CFileException::endOfFile);
        }
        treeBytes = memory.Consumed();
        FUZZ_CHECK(treeBytes <= size);
    }

    // The phrase lookup on the same bytes: the version message for another
    // version and nothing else; lines only appended, each holding the phrase.
    {
        CCountingDoc& doc = FreshDoc();
        doc.m_resultList.AddTail("earlier\r\n");
        doc.SetFirstWord("look");
        doc.SetPhrase("look up");
        ELookupStatus status = ELookupStatus::done;
        try {
            status = doc.LookupPhrase(path);
        } catch (const CFileException& e) {
            FUZZ_CHECK(e.m_cause == CFileException::endOfFile);
        }
        const bool otherVersion = size > 0 && data[0] != kIndexVersion;
        FUZZ_CHECK(doc.m_nMessages == (otherVersion ? 1 : 0));
        FUZZ_CHECK((status == ELookupStatus::wrongVersion) == otherVersion);
        const std::vector<std::string> lines = EntriesOf(doc.m_resultList);
        FUZZ_CHECK(!lines.empty() && lines.front() == "earlier\r\n");
        CheckResultLines(lines);
        for (std::size_t i = 1; i < lines.size(); ++i)
            FUZZ_CHECK(lines[i].find("look up") != std::string::npos);
    }

    {
        const std::string_view key = kKeys[size % std::size(kKeys)];
        // The document's own lookup, with its default buffer.
        CCountingDoc& doc = FreshDoc();
        bool threw = false;
        try {
            doc.LookupWord(path, key);
        } catch (const CFileException& e) {
            FUZZ_CHECK(e.m_cause == CFileException::endOfFile);
            threw = true;
        }
        FUZZ_CHECK(!doc.m_bLookupBusy);
        const std::vector<std::string> lines = EntriesOf(doc.m_resultList);
        CheckResultLines(lines);

        // The same lookup through another buffer, its size taken from the
        // input's last byte: for half the inputs a buffer of a few bytes
        // (the smallest for a quarter), a refill at every few bytes and
        // records cut at every place; for the others a page.
        constexpr std::size_t kBufferSizes[] = {16, 16, 17, 23, 4096, 4096, 4096, 4096};
        const std::size_t bufferSize = kBufferSizes[(size ? data[size - 1] : 0) % std::size(kBufferSizes)];
        const CWalk other = WalkFile(path, key, bufferSize, size);
        FUZZ_CHECK(other.lines == lines);
        FUZZ_CHECK(other.threw == threw);

        if (!loaded)
            return;
        // A complete tree never ends the walk with an error, and the walk
        // finds exactly what the tree holds.
        FUZZ_CHECK(!threw);
        CStringTreeIndex scan;
        CByteReader memory(std::span<const unsigned char>(data, size), "memory");
        memory.ReadByte();
        const bool found = scan.FindWord(key, memory);
        const CINode* node = FindInTree(tree.m_pRoot.get(), key);
        FUZZ_CHECK(found == (node != nullptr));
        if (!found)
            FUZZ_CHECK(memory.Consumed() == treeBytes);  // the whole tree, nothing more
        else
            FUZZ_CHECK(lines.size() == ExpectedLineCount(*node->m_pOffsets));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunInput(data, size);
    // Nothing of the input stays held: libFuzzer takes more allocations than
    // frees in a run for a possible leak and runs a whole leak check.
    FreshDoc();
    return 0;
}
