#include "index/index_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <system_error>
#include <utility>

#include "base/byte_writer.h"
#include "base/c_string.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/processors.h"
#include "base/text_reader.h"
#include "index/index_commit.h"
#include "index/index_paths.h"
#include "index/index_word_table.h"
#include "index/string_tree_index.h"
#include "profile/profile.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kMaxLineNumber = 0xFFFFFFFE;
constexpr std::int64_t kMaxDictionaryBytes = 0x7FFFFFFF;  // Offset is signed 32-bit
constexpr std::size_t kReadChunk = 1 << 20;
// Index files made ahead of the writing. Each holds its words' order and its
// bytes until written: with 4, a 45 MiB word list peaked at 4.3 times its
// size, with 2 at 3.6 (3.1 made in turn).
constexpr unsigned kMaxStoreThreads = 2;
constexpr std::size_t kWritePiece = 64 * 1024;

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
    CIndexWordTable words;
    std::string path;                 // the dictionary being read, for errors
    std::string lower;                // scratch for lower-casing
    std::vector<char> tokenLine;      // scratch for the tokenizer
    Progress progress;
    std::uint64_t progressEvery = 65536;

    void ReadDictionary(const std::string& path, std::int16_t fileID, CIndexStats& stats);
    void IndexLine(const char* line, std::size_t length);
    void IndexTokens(const char* line, std::size_t length);
    void AddWord(const char* word, std::size_t length, bool inside);
};

void CIndexBuilder::CImpl::ReadDictionary(const std::string& dictionary, std::int16_t fileID, CIndexStats& stats)
{
    path = dictionary;
    CFileHandle fd = OpenDictionary(path);
    ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // A small dictionary needs no more than its size.
    struct stat st {};
    const std::size_t fileSize = ::fstat(fd.Get(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : kReadChunk;
    std::vector<char> buffer(std::clamp<std::size_t>(fileSize + 1, 4096, kReadChunk));
    std::int64_t bufferPos = 0;  // file position of buffer[0]
    std::size_t begin = 0;       // first byte of the current line
    std::size_t searched = 0;    // bytes from `begin` known to hold no LF
    std::size_t end = 0;
    bool atEnd = false;
    std::uint32_t lineNumber = 0;
    words.BeginFile(path);

    const auto report = [&](bool done) {
        if (progress)
            progress({path, fileID, lineNumber, words.WordCount(), done});
    };
    const auto lineDone = [&](std::size_t lineEnd) {
        const std::int64_t offset = bufferPos + static_cast<std::int64_t>(begin);
        if (offset > kMaxDictionaryBytes)
            Fail(CFileException::tooLarge, path, kTooLargeForOffsets);
        if (lineNumber == kMaxLineNumber)
            Fail(CFileException::tooLarge, path, "too many lines");
        ++lineNumber;
        words.BeginLine(static_cast<std::int32_t>(offset));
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
    length = UpToNul(std::string_view(line, length)).size();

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
    words.Add(key, inside);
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

    ReadAll(dictionaries);
    const CIndexWordTable& words = m_pImpl->words;
    // The files' bytes are made a few files ahead on other threads (a file's
    // sort and tree are its own) and written in order: the memory held is
    // that of the files in flight, not of the whole index.
    const std::size_t nFiles = words.IndexFileCount();
    const std::size_t ahead = std::min<std::size_t>(std::clamp(UsableProcessors(), 1u, kMaxStoreThreads), nFiles);
    std::vector<std::future<std::vector<unsigned char>>> made(nFiles);
    const auto start = [&](std::size_t file) {
        made[file] = std::async(std::launch::async, [&words, file] {
            CByteWriter bytes;
            bytes.Reserve(words.IndexFileBytes(file));
            words.StoreIndexFile(file, bytes);
            return bytes.TakeBytes();
        });
    };
    for (std::size_t file = 0; file < ahead; ++file)
        start(file);
    for (std::size_t file = 0; file < nFiles; ++file) {
        const std::vector<unsigned char> bytes = made[file].get();
        if (file + ahead < nFiles)
            start(file + ahead);
        commit.WriteFile(words.IndexFileName(file),
                         [&](CByteWriter& writer) {
                             // In pieces, so that the writer's buffer stays small.
                             for (std::size_t at = 0; at < bytes.size(); at += kWritePiece)
                                 writer.Write(bytes.data() + at, std::min(kWritePiece, bytes.size() - at));
                         });
        ++m_stats.indexFiles;
    }

    std::string descriptor = "[FileID]\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        descriptor += std::to_string(i) + "=" + values[i] + "\n";
    commit.WriteDescriptor(descriptor);

    commit.Commit();
}

void CIndexBuilder::BuildInMemory(const std::vector<std::string>& dictionaries, const FileSink& sink)
{
    ReadAll(dictionaries);
    const CIndexWordTable& words = m_pImpl->words;
    for (std::size_t file = 0; file < words.IndexFileCount(); ++file) {
        CByteWriter writer;
        words.StoreIndexFile(file, writer);
        sink(words.IndexFileName(file), writer.Bytes());
        ++m_stats.indexFiles;
    }
}

void CIndexBuilder::ReadAll(const std::vector<std::string>& dictionaries)
{
    m_stats = {};
    for (std::size_t i = 0; i < dictionaries.size(); ++i)
        m_pImpl->ReadDictionary(dictionaries[i], static_cast<std::int16_t>(i), m_stats);

    CIndexWordTable& words = m_pImpl->words;
    m_stats.postings = words.PostingCount();
    m_stats.words = words.WordCount();
    words.Finish();
}
