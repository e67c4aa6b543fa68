#include "index/index_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

#include "app/profile.h"
#include "base/byte_writer.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/text_reader.h"
#include "index/index_commit.h"
#include "index/index_paths.h"
#include "index/string_tree_index.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Postings keep their Type in the top bit of the line record number.
constexpr std::uint32_t kInsideBit = 0x80000000;
constexpr std::uint8_t kTypeOrdinary = 0;
constexpr std::uint8_t kTypeInParentheses = 2;
constexpr std::int64_t kMaxDictionaryBytes = 0x7FFFFFFF;  // Offset is signed 32-bit
constexpr std::size_t kReadChunk = 1 << 20;

// The word picker's separator rule and the lead bytes, looked up once per
// byte value from the character classes themselves.
class CByteTable {
public:
    CByteTable()
    {
        for (int c = 0; c < 256; ++c) {
            m_separator[c] = ::IsSeparator(static_cast<unsigned char>(c));
            m_lead[c] = ::IsLeadByte(static_cast<unsigned char>(c));
        }
    }
    bool IsSeparator(char c) const { return m_separator[static_cast<unsigned char>(c)]; }
    bool IsLead(char c) const { return m_lead[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> m_separator{};
    std::array<bool, 256> m_lead{};
};

[[noreturn]] void Fail(CFileException::Cause cause, const std::string& path, const std::string& reason)
{
    throw CFileException(cause, path, reason);
}

const std::string kTooLargeForOffsets = "larger than 2147483647 bytes; index offsets are 32-bit";

// The order of the index format: bytes compared with A-Z folded to lower
// case; words that differ only there (trail bytes keep their case) are
// ordered by their raw bytes.
bool WordLess(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// A growable array in fixed blocks: no element is ever copied on growth, so
// the peak memory stays close to what the elements need.
template <class T>
class CBlockArray {
public:
    static constexpr std::size_t kShift = 16;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;

    std::size_t Size() const { return m_size; }

    std::size_t Push(const T& value)
    {
        if ((m_size >> kShift) == m_blocks.size())
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
        (*this)[m_size] = value;
        return m_size++;
    }

    T& operator[](std::size_t i) { return m_blocks[i >> kShift][i & (kBlock - 1)]; }
    const T& operator[](std::size_t i) const { return m_blocks[i >> kShift][i & (kBlock - 1)]; }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

struct CWord {
    std::uint32_t text;              // offset of its bytes in the word arena
    std::uint32_t hash;
    std::uint32_t count = 0;         // postings
    std::uint32_t lastLine = kNone;  // serial of the line of its last posting
    std::uint32_t lastPosting = kNone;
    std::uint8_t length;
};

// Postings in the order found; grouped by word once all files are read.
struct CPosting {
    std::uint32_t word;
    std::uint32_t line;  // line record, kInsideBit for Type 2
};

struct CLineRecord {
    std::int32_t offset;
    std::uint32_t lineNumber;
    std::int16_t fileID;
};

// Distinct words: bytes in one arena, ids in an open-addressing table.
class CWordTable {
public:
    CWordTable() : m_slots(1 << 16, 0) {}

    // kNone when the table is full.
    std::uint32_t Intern(std::string_view word)
    {
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(word));
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t entry = m_slots[slot];
            if (entry == 0) {
                const std::uint32_t id = Add(word, hash);
                if (id == kNone)
                    return kNone;
                m_slots[slot] = Slot(hash, id);
                if (m_words.size() * 2 > m_slots.size())
                    Rehash();
                return id;
            }
            // The hash in the slot spares a visit to the word for most misses.
            if (static_cast<std::uint32_t>(entry >> 32) == hash) {
                const auto id = static_cast<std::uint32_t>(entry) - 1;
                if (Text(m_words[id]) == word)
                    return id;
            }
        }
    }

    std::string_view Text(const CWord& w) const { return {m_arena.data() + w.text, w.length}; }
    CWord& operator[](std::uint32_t id) { return m_words[id]; }
    const CWord& operator[](std::uint32_t id) const { return m_words[id]; }
    std::size_t Size() const { return m_words.size(); }

private:
    std::uint32_t Add(std::string_view word, std::uint32_t hash)
    {
        if (m_arena.size() + word.size() > kNone || m_words.size() >= kNone - 1)
            return kNone;
        CWord w{};
        w.text = static_cast<std::uint32_t>(m_arena.size());
        w.hash = hash;
        w.length = static_cast<std::uint8_t>(word.size());
        w.lastLine = w.lastPosting = kNone;
        m_arena.insert(m_arena.end(), word.begin(), word.end());
        m_words.push_back(w);
        return static_cast<std::uint32_t>(m_words.size() - 1);
    }

    static std::uint64_t Slot(std::uint32_t hash, std::uint32_t id) { return (std::uint64_t{hash} << 32) | (id + 1); }

    void Rehash()
    {
        std::vector<std::uint64_t> slots(m_slots.size() * 2, 0);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t id = 0; id < m_words.size(); ++id) {
            std::size_t slot = m_words[id].hash & mask;
            while (slots[slot] != 0)
                slot = (slot + 1) & mask;
            slots[slot] = Slot(m_words[id].hash, id);
        }
        m_slots.swap(slots);
    }

    std::vector<char> m_arena;
    std::vector<CWord> m_words;
    std::vector<std::uint64_t> m_slots;  // hash << 32 | (id + 1); 0 marks a free slot
};

// Opens a dictionary for reading and checks what the index can address.
CFileHandle OpenDictionary(const std::string& path)
{
    CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen()) {
        if (errno == EISDIR)
            Fail(CFileException::badPath, path, "not a regular file");
        ThrowErrno(CFileException::readError, path, errno);
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        ThrowErrno(CFileException::readError, path, errno);
    if (st.st_size > kMaxDictionaryBytes)
        Fail(CFileException::tooLarge, path, kTooLargeForOffsets);
    return fd;
}

}  // namespace

struct CIndexBuilder::CImpl {
    CByteTable bytes;
    CWordTable words;
    CBlockArray<CPosting> postings;
    CBlockArray<CLineRecord> lines;
    // After GroupPostings: the line records of word w are
    // groupedLines[groupStart[w]] up to groupedLines[groupStart[w + 1]].
    std::vector<std::uint32_t> groupStart;
    std::vector<std::uint32_t> groupedLines;
    CLineRecord current{};            // the line being indexed
    std::uint32_t lineRecord = kNone; // its record, once it has a posting
    std::uint32_t lineSerial = 0;     // counts lines over all files
    std::string path;                 // the dictionary being read, for errors
    std::string lower;                // scratch for lower-casing
    std::vector<char> tokenLine;      // scratch for the tokenizer
    Progress progress;
    std::uint64_t progressEvery = 65536;

    void ReadDictionary(const std::string& path, std::int16_t fileID, CIndexStats& stats);
    void IndexLine(const char* line, std::size_t length);
    void IndexTokens(const char* line, std::size_t length);
    void AddWord(const char* word, std::size_t length, bool inside);
    void GroupPostings();
    std::unique_ptr<CINode> BuildTree(std::span<const std::uint32_t> ids) const;
};

void CIndexBuilder::CImpl::ReadDictionary(const std::string& dictionary, std::int16_t fileID, CIndexStats& stats)
{
    path = dictionary;
    CFileHandle fd = OpenDictionary(path);
    ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::vector<char> buffer(kReadChunk);
    std::int64_t bufferPos = 0;  // file position of buffer[0]
    std::size_t begin = 0;       // first byte of the current line
    std::size_t searched = 0;    // bytes from `begin` known to hold no LF
    std::size_t end = 0;
    bool atEnd = false;
    std::uint32_t lineNumber = 0;
    current.fileID = fileID;

    const auto report = [&](bool done) {
        if (progress)
            progress({path, fileID, lineNumber, words.Size(), done});
    };
    const auto lineDone = [&](std::size_t lineEnd) {
        const std::int64_t offset = bufferPos + static_cast<std::int64_t>(begin);
        if (offset > kMaxDictionaryBytes)
            Fail(CFileException::tooLarge, path, kTooLargeForOffsets);
        if (lineNumber == kNone - 1 || lineSerial == kNone - 1)
            Fail(CFileException::tooLarge, path, "too many lines");
        current.offset = static_cast<std::int32_t>(offset);
        current.lineNumber = ++lineNumber;
        IndexLine(buffer.data() + begin, lineEnd - begin);
        if (progressEvery != 0 && lineNumber % progressEvery == 0)
            report(false);
    };

    for (;;) {
        const void* lf = std::memchr(buffer.data() + begin + searched, '\n', end - begin - searched);
        if (lf != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data());
            // Text mode, as the lookup reads the line: CR LF is one LF, so
            // the CR is no part of the text that words are taken from.
            lineDone(at > begin && buffer[at - 1] == '\r' ? at - 1 : at);
            begin = at + 1;
            searched = 0;
            continue;
        }
        searched = end - begin;
        if (atEnd) {
            if (begin < end)  // a last line without a line end
                lineDone(end);
            break;
        }
        if (begin > 0) {
            std::memmove(buffer.data(), buffer.data() + begin, end - begin);
            bufferPos += static_cast<std::int64_t>(begin);
            end -= begin;
            begin = 0;
        }
        if (end == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t got = ::read(fd.Get(), buffer.data() + end, buffer.size() - end);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(CFileException::readError, path, errno);
        }
        if (got == 0) {
            atEnd = true;
            continue;
        }
        std::size_t taken = static_cast<std::size_t>(got);
        // A Ctrl-Z ends the text, as the lookup's text-mode reading sees it.
        if (const void* z = std::memchr(buffer.data() + end, kCtrlZ, taken)) {
            taken = static_cast<std::size_t>(static_cast<const char*>(z) - (buffer.data() + end));
            atEnd = true;
        }
        end += taken;
    }
    stats.lines += lineNumber;
    report(true);
}

void CIndexBuilder::CImpl::IndexLine(const char* line, std::size_t length)
{
    // Like the word picker, nothing after a NUL byte belongs to the line.
    if (const void* nul = std::memchr(line, '\0', length))
        length = static_cast<std::size_t>(static_cast<const char*>(nul) - line);

    int depth = 0;
    bool tokenizerMayDiffer = false;
    std::size_t i = 0;
    while (i < length) {
        const char c = line[i];
        if (bytes.IsSeparator(c)) {
            if (c == '(')
                ++depth;
            else if (c == ')' && depth > 0)
                --depth;
            ++i;
            continue;
        }
        const std::size_t start = i;
        // The tokenizer walks a token in characters: a lead byte takes the
        // next byte with it. A pair left open at a separator takes that
        // separator into the token, past the end of the picked word.
        bool pairOpen = false;
        while (i < length && !bytes.IsSeparator(line[i])) {
            pairOpen = !pairOpen && bytes.IsLead(line[i]);
            ++i;
        }
        // A token that begins with a lead byte is not indexed, however far
        // it runs.
        if (!bytes.IsLead(line[start]) && i < length) {
            if (pairOpen)
                tokenizerMayDiffer = true;
            // Digits on both sides of a separator, or an apostrophe between
            // letters, also keep a token together where the picker splits.
            if (i + 1 < length) {
                const auto before = static_cast<unsigned char>(line[i - 1]);
                const auto after = static_cast<unsigned char>(line[i + 1]);
                if ((IsDigit(before) && IsDigit(after)) || (line[i] == '\'' && IsLetter(before) && IsLetter(after)))
                    tokenizerMayDiffer = true;
            }
        }
        AddWord(line + start, i - start, depth > 0);
    }
    if (tokenizerMayDiffer)
        IndexTokens(line, length);
    ++lineSerial;
    lineRecord = kNone;
}

void CIndexBuilder::CImpl::IndexTokens(const char* line, std::size_t length)
{
    tokenLine.assign(line, line + length);
    tokenLine.push_back('\0');
    char* const base = tokenLine.data();
    CWordTokenizer tokenizer;
    int depth = 0;
    std::size_t scanned = 0;
    for (char* token = tokenizer.Next(base); token != nullptr; token = tokenizer.Next(nullptr)) {
        const auto pos = static_cast<std::size_t>(token - base);
        for (; scanned < pos; ++scanned) {
            if (line[scanned] == '(')
                ++depth;
            else if (line[scanned] == ')' && depth > 0)
                --depth;
        }
        const std::size_t tokenLength = std::strlen(token);
        // A token without a separator in it is a picked word, indexed already.
        if (std::any_of(token, token + tokenLength, [this](char c) { return bytes.IsSeparator(c); }))
            AddWord(token, tokenLength, depth > 0);
    }
}

void CIndexBuilder::CImpl::AddWord(const char* word, std::size_t length, bool inside)
{
    if (length == 0 || length > kMaxIndexWord || bytes.IsLead(word[0]))
        return;
    std::string_view key(word, length);
    // Lower-casing changes only A-Z; most words have none.
    if (std::any_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        lower.assign(key);
        AnsiLower(lower);
        key = lower;
    }
    const std::uint32_t id = words.Intern(key);
    if (id == kNone)
        Fail(CFileException::tooLarge, path, "too many distinct words for one index");
    CWord& w = words[id];
    if (w.lastLine == lineSerial) {
        // One posting per word and line; an occurrence outside parentheses
        // makes it ordinary.
        if (!inside)
            postings[w.lastPosting].line &= ~kInsideBit;
        return;
    }
    if (lineRecord == kNone) {
        if (lines.Size() >= kInsideBit)
            Fail(CFileException::tooLarge, path, "too many dictionary lines for one index");
        lineRecord = static_cast<std::uint32_t>(lines.Push(current));
    }
    if (postings.Size() >= kNone)
        Fail(CFileException::tooLarge, path, "too many postings for one index");
    w.lastPosting = static_cast<std::uint32_t>(postings.Push({id, lineRecord | (inside ? kInsideBit : 0)}));
    w.lastLine = lineSerial;
    ++w.count;
}

void CIndexBuilder::CImpl::GroupPostings()
{
    // A counting sort by word keeps each word's postings in file order and
    // makes them contiguous for the tree.
    groupStart.assign(words.Size() + 1, 0);
    std::uint32_t total = 0;
    for (std::uint32_t id = 0; id < words.Size(); ++id) {
        groupStart[id] = total;
        total += words[id].count;
    }
    groupStart[words.Size()] = total;
    groupedLines.resize(total);
    std::vector<std::uint32_t> next(groupStart.begin(), groupStart.end() - 1);
    for (std::size_t p = 0; p < postings.Size(); ++p) {
        const CPosting& posting = postings[p];
        groupedLines[next[posting.word]++] = posting.line;
    }
    postings = {};
}

std::unique_ptr<CINode> CIndexBuilder::CImpl::BuildTree(std::span<const std::uint32_t> ids) const
{
    // The middle word is the root, so the depth stays log2 of the count.
    if (ids.empty())
        return nullptr;
    const std::size_t mid = ids.size() / 2;
    const std::uint32_t id = ids[mid];
    auto node = std::make_unique<CINode>();
    node->SetWord(words.Text(words[id]));
    node->m_pOffsets = std::make_unique<COffset>(words[id].count);
    for (std::uint32_t p = groupStart[id]; p < groupStart[id + 1]; ++p) {
        const std::uint32_t posting = groupedLines[p];
        const CLineRecord& line = lines[posting & ~kInsideBit];
        const std::uint8_t type = (posting & kInsideBit) ? kTypeInParentheses : kTypeOrdinary;
        node->m_pOffsets->Add(line.offset, line.lineNumber, line.fileID, type);
    }
    node->m_pLess = BuildTree(ids.first(mid));
    node->m_pGreater = BuildTree(ids.subspan(mid + 1));
    return node;
}

CIndexBuilder::CIndexBuilder() : m_pImpl(std::make_unique<CImpl>()) {}

CIndexBuilder::~CIndexBuilder() = default;

void CIndexBuilder::SetProgress(Progress progress, std::uint64_t everyLines)
{
    m_pImpl->progress = std::move(progress);
    m_pImpl->progressEvery = everyLines;
}

std::string CIndexBuilder::DescriptorValue(const std::string& path)
{
    if (path.empty())
        Fail(CFileException::badPath, path, "an empty dictionary path");
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        ThrowErrno(CFileException::badPath, path, error.value());
    fs::path clean;
    for (const fs::path& part : absolute) {
        if (part.empty() || part == ".")
            continue;
        clean /= part;
    }
    std::string value = clean.string();
    if (value.find_first_of("\r\n") != std::string::npos)
        Fail(CFileException::badPath, path, "the path holds a line break, which wdxindex.ini cannot record");
    if (value.size() > kMaxProfileValue)
        Fail(CFileException::badPath, value,
             "the path is longer than " + std::to_string(kMaxProfileValue) +
                 " bytes, more than the lookup reads from wdxindex.ini");
    if (value.back() == ' ' || value.back() == '\t')
        Fail(CFileException::badPath, value, "the path ends in a blank, which wdxindex.ini readers drop");
    return value;
}

void CIndexBuilder::Build(const std::string& outDir, const std::vector<std::string>& dictionaries)
{
    if (dictionaries.size() > kMaxDictionaries)
        Fail(CFileException::tooLarge, dictionaries[kMaxDictionaries],
             "too many dictionary files (" + std::to_string(dictionaries.size()) + "); at most " +
                 std::to_string(kMaxDictionaries));
    // Every check that needs no reading comes first, so that a bad
    // argument fails before the long part of the run.
    std::vector<std::string> values;
    values.reserve(dictionaries.size());
    for (const std::string& path : dictionaries) {
        values.push_back(DescriptorValue(path));
        OpenDictionary(path);
    }

    CIndexCommit commit(outDir);
    commit.SetStepHook(m_commitHook);
    commit.Open(dictionaries);

    m_stats = {};
    for (std::size_t i = 0; i < dictionaries.size(); ++i)
        m_pImpl->ReadDictionary(dictionaries[i], static_cast<std::int16_t>(i), m_stats);

    m_stats.postings = m_pImpl->postings.Size();
    m_pImpl->GroupPostings();

    // Words by the index file that the lookup opens for them, keyed by the
    // last byte of its name. No word begins with a lead byte.
    std::array<std::vector<std::uint32_t>, 256> groups;
    const CWordTable& words = m_pImpl->words;
    for (std::uint32_t id = 0; id < words.Size(); ++id)
        groups[static_cast<unsigned char>(IndexFilePath("", words.Text(words[id]))->back())].push_back(id);

    for (std::vector<std::uint32_t>& ids : groups) {
        if (ids.empty())
            continue;
        std::sort(ids.begin(), ids.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return WordLess(words.Text(words[a]), words.Text(words[b])); });
        CStringTreeIndex index;
        index.m_pRoot = m_pImpl->BuildTree(ids);
        commit.WriteFile(*IndexFilePath("", words.Text(words[ids.front()])),
                         [&](CByteWriter& writer) { index.Serialize(writer); });
        ++m_stats.indexFiles;
        std::vector<std::uint32_t>().swap(ids);
    }

    std::string descriptor = "[FileID]\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        descriptor += std::to_string(i) + "=" + values[i] + "\n";
    commit.WriteFile(std::string(kDescriptorName),
                     [&](CByteWriter& writer) { writer.Write(descriptor.data(), descriptor.size()); });

    commit.Commit();
    m_stats.words = words.Size();
}
