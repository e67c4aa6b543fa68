#include "doc/zelmora_doc.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

#include "base/byte_reader.h"
#include "base/c_string.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "base/scope_guard.h"
#include "base/text_reader.h"
#include "doc/inflected_lookup.h"
#include "index/index_commit.h"
#include "index/index_descriptor.h"
#include "index/index_paths.h"
#include "profile/profile_keys.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace {

// Longest dictionary line taken, in characters after CR LF became LF.
constexpr std::size_t kMaxLineChars = 7998;
// A read of a dictionary takes the line it is for and the shown lines of the
// same file that follow close behind (postings come in file order): a system
// call costs about as much as copying a few kilobytes, so lines further apart
// than kJoinGap get reads of their own. kLineGuess covers most lines; a
// longer one is read on.
constexpr std::size_t kDictionaryBlock = 16 * 1024;
constexpr std::int64_t kJoinGap = 2 * 1024;
constexpr std::int64_t kLineGuess = 512;
// A posting: Offset, LineNumber, FileID, Type.
constexpr std::size_t kPostingBytes = 11;

// A commit renames a few files and syncs a folder; a lookup that meets one
// waits this long at most for it to end.
constexpr auto kCommitWait = std::chrono::seconds(2);
constexpr auto kCommitPoll = std::chrono::milliseconds(2);

// True when the phrase occurs in the line as a whole word somewhere.
bool HoldsWholePhrase(std::string_view line, std::string_view phrase)
{
    if (phrase.empty())
        return false;
    for (std::size_t p = line.find(phrase); p != std::string_view::npos; p = line.find(phrase, p + 1)) {
        if (IsWholeWordAt(line, static_cast<int>(p), static_cast<int>(phrase.size())))
            return true;
    }
    return false;
}

// How many bytes to read from `offset`, the start of a shown line of file
// `fileID`, judging by the postings that follow it in the reader's buffer.
std::size_t ReadSizeFor(CByteReader& reader, std::int64_t offset, std::int16_t fileID, bool bHideType2)
{
    std::int64_t end = offset + kLineGuess;
    const std::size_t available = reader.Available();
    const unsigned char* p = reader.Require(available);
    for (std::size_t at = 0; at + kPostingBytes <= available; at += kPostingBytes) {
        const auto next = static_cast<std::int32_t>(LoadDWord(p + at));
        const auto nextFileID = static_cast<std::int16_t>(p[at + 8] | (p[at + 9] << 8));
        if (next < 0 || nextFileID != fileID || next < offset || next > end + kJoinGap)
            break;
        if (bHideType2 && p[at + 10] == 2)
            continue;
        end = std::max(end, next + kLineGuess);
        if (end - offset >= static_cast<std::int64_t>(kDictionaryBlock))
            break;
    }
    return static_cast<std::size_t>(std::min(end - offset, static_cast<std::int64_t>(kDictionaryBlock)));
}

}  // namespace

template <bool Phrase>
void CZelmoraDoc::GatherLines(CByteReader& reader, std::string_view key)
{
    if (!m_index.FindWord(key, reader, [this] { PumpOneMessage(); })) {
        UpdateAllViews();
        return;
    }

    auto offset = static_cast<std::int32_t>(reader.ReadDWord());
    int previousFileID = -1;
    CFileHandle dictFile;
    std::optional<CTextReader> dict;
    char line[kMaxLineChars + 2];
    const std::string_view phrase = UpToNul(std::string_view(m_phrase, sizeof m_phrase));

    // The postings end at the first Offset with its sign bit set.
    while (offset >= 0) {
        PumpOneMessage();
        // Most postings of a short word are hidden lines of the file already
        // open: a run of them is passed where it lies in the buffer, with the
        // reader's state in registers (the pump is a call it cannot see
        // through), then pumped once each. The rest of a posting is 7 bytes
        // (LineNumber, FileID, Type), then the next Offset.
        if (m_bHideType2) {
            const unsigned char* const first = reader.Require(0);
            const unsigned char* p = first;
            const unsigned char* const end = first + reader.Available() / kPostingBytes * kPostingBytes;
            std::int32_t next = offset;
            while (p != end && p[6] == 2 && static_cast<std::int16_t>(p[4] | (p[5] << 8)) == previousFileID) {
                next = static_cast<std::int32_t>(LoadDWord(p + 7));
                p += kPostingBytes;
                if (next < 0)
                    break;
            }
            if (p != first) {
                const std::size_t run = static_cast<std::size_t>(p - first) / kPostingBytes;
                reader.Advance(static_cast<std::size_t>(p - first));
                offset = next;
                // The first of the run was pumped above.
                for (std::size_t k = 1; k < run; ++k)
                    PumpOneMessage();
                continue;
            }
        }
        reader.ReadDWord();  // LineNumber: not used
        const auto fileID = static_cast<std::int16_t>(reader.ReadWord());
        const std::uint8_t type = reader.ReadByte();

        // No dictionary has a negative number: the gathering ends as for a
        // number the descriptor does not list.
        if (fileID < 0) {
            NoteGatherStop(EGatherStop::unlistedFileID, fileID, {});
            return;
        }
        if (fileID != previousFileID) {
            // Show what the earlier files gave while the lookup goes on.
            dict.reset();
            dictFile.Close();
            UpdateAllViews();
            const std::string path = m_pOneBuild ? m_pOneBuild->DictionaryOf(fileID)
                                                 : ReadDescriptor(m_descriptorPath, kFileIdSection, std::to_string(fileID));
            if (path.empty()) {
                NoteGatherStop(EGatherStop::unlistedFileID, fileID, {});
                return;
            }
            dictFile = OpenRegularFile(path);
            if (!dictFile.IsOpen()) {
                NoteGatherStop(EGatherStop::unreadableDictionary, fileID, path);
                return;
            }
            dict.emplace(dictFile.Get(), path, kDictionaryBlock);
        }

        // A hidden line gives nothing whatever it holds: it is not read.
        if (!(m_bHideType2 && type == 2)) {
            if (!dict->IsBuffered(offset))
                dict->SetReadSize(ReadSizeFor(reader, offset, fileID, m_bHideType2));
            dict->Seek(offset);
            std::string_view text = UpToNul(std::string_view(line, dict->ReadLine(line, kMaxLineChars)));
            if (!Phrase || HoldsWholePhrase(text, phrase)) {
                if (!text.empty() && text.back() == '\n')
                    text.remove_suffix(1);
                const std::size_t length = text.size();
                line[length] = '\r';
                line[length + 1] = '\n';
                m_resultList.AddTail(std::string_view(line, length + 2));
            }
        }

        offset = static_cast<std::int32_t>(reader.ReadDWord());
        previousFileID = fileID;
    }
    dict.reset();
    dictFile.Close();
    UpdateAllViews();
}

CZelmoraDoc::COneBuild::COneBuild(CZelmoraDoc& doc, const std::string& indexFilePath)
    : m_doc(doc), m_pPrevious(doc.m_pOneBuild)
{
    for (int attempt = 0;; ++attempt) {
        CFileHandle file(OpenIndexFile(indexFilePath));
        if (!file.IsOpen())
            return;
        auto pDescriptor = std::make_unique<CIndexDescriptor>(m_doc.m_descriptorPath, file.Get());
        const CIndexDescriptor::EMatch match = pDescriptor->Match();
        if (match == CIndexDescriptor::EMatch::sameBuild) {
            m_fd = file.Release();
            m_pDescriptor = std::move(pDescriptor);
            m_doc.m_pOneBuild = m_pDescriptor.get();
            return;
        }
        file.Close();
        if (match == CIndexDescriptor::EMatch::journal && !WaitForCommit()) {
            m_stop = EGatherStop::interruptedBuild;
            m_doc.NoteGatherStop(m_stop, -1, {});
            return;
        }
        if (attempt == 1) {
            m_stop = EGatherStop::indexChanging;
            m_doc.NoteGatherStop(m_stop, -1, {});
            return;
        }
    }
}

CZelmoraDoc::COneBuild::~COneBuild()
{
    m_doc.m_pOneBuild = m_pPrevious;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CZelmoraDoc::COneBuild::IsOpen() const { return m_fd >= 0; }

int CZelmoraDoc::COneBuild::Fd() const { return m_fd; }

// False when the journal stays with no build to complete it.
bool CZelmoraDoc::COneBuild::WaitForCommit()
{
    const std::string& descriptor = m_doc.m_descriptorPath;
    const std::string folder = DirectoryOf(descriptor);
    const auto deadline = std::chrono::steady_clock::now() + kCommitWait;
    for (;;) {
        // The build lets its lock go after the commit: look at the lock first.
        const bool bRunning = IsIndexBuildRunning(folder);
        if (!InterruptedBuild(descriptor))
            return true;
        if (!bRunning)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return true;  // the next look tells
        m_doc.PumpOneMessage();
        std::this_thread::sleep_for(kCommitPoll);
    }
}

void CZelmoraDoc::NoteGatherStop(EGatherStop reason, int fileID, const std::string& dictionaryPath)
{
    if (m_gatherStop.reason == EGatherStop::none)
        m_gatherStop = CGatherStopInfo{reason, fileID, m_descriptorPath, dictionaryPath};
}

void CZelmoraDoc::CollectHitLines(CByteReader& reader, std::string_view key)
{
    GatherLines<false>(reader, key);
}

void CZelmoraDoc::CollectPhraseHitLines(CByteReader& reader, std::string_view key)
{
    GatherLines<true>(reader, key);
}

ELookupStatus CZelmoraDoc::LookupWord(const std::string& indexFilePath, std::string_view word)
{
    const CBusyScope busy(*this);
    if (m_bLookupBusy)
        return ELookupStatus::busy;
    m_resultList.RemoveAll();
    m_gatherStop = {};
    m_bLookupBusy = true;
    // Every way out, an index file error included, refreshes and clears the flag.
    CScopeExit end([this] {
        UpdateAllViews();
        m_bLookupBusy = false;
    });

    const COneBuild index(*this, indexFilePath);
    if (index.Stop() != EGatherStop::none)
        return ELookupStatus::done;
    if (!index.IsOpen())
        return ELookupStatus::noIndexFile;
    CByteReader reader(index.Fd(), indexFilePath);
    if (reader.ReadByte() != kIndexVersion)
        return ELookupStatus::wrongVersion;
    CollectHitLines(reader, word);
    m_resultList.ComputeMaxLength();
    return ELookupStatus::done;
}

ELookupStatus CZelmoraDoc::LookupPhrase(const std::string& indexFilePath)
{
    const CBusyScope busy(*this);
    // Neither tests nor touches m_bLookupBusy: it may belong to a single-word
    // lookup that this one runs inside, and clearing it would let a third in.
    std::optional<COneBuild> index(std::in_place, *this, indexFilePath);
    if (index->Stop() != EGatherStop::none) {
        UpdateAllViews();
        return ELookupStatus::done;
    }
    if (!index->IsOpen())
        return ELookupStatus::noIndexFile;
    CByteReader reader(index->Fd(), indexFilePath);
    if (reader.ReadByte() != kIndexVersion) {
        ShowWrongVersionMessage();
        return ELookupStatus::wrongVersion;
    }
    CollectPhraseHitLines(reader, UpToNul(std::string_view(m_firstWord, sizeof m_firstWord)));
    m_resultList.ComputeMaxLength();
    index.reset();
    UpdateAllViews();
    return ELookupStatus::done;
}

