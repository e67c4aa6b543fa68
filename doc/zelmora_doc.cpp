#include "doc/zelmora_doc.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "profile/profile_keys.h"
#include "base/byte_writer.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "base/scope_guard.h"
#include "base/text_reader.h"
#include "doc/text_file_lines.h"
#include "index/index_paths.h"

namespace {

// Larger blocks measured slower: the block should stay in the cache that the
// line scan and the copy into the list read it from.
constexpr std::size_t kLoadBufferSize = 64 * 1024;

void CopyTerminated(char (&dst)[kPhraseBufferSize], std::string_view src)
{
    const std::size_t n = std::min(src.size(), kPhraseBufferSize - 1);
    std::memcpy(dst, src.data(), n);
    std::memset(dst + n, 0, kPhraseBufferSize - n);
}

}  // namespace

CZelmoraDoc::CZelmoraDoc()
{
    m_bHideType2 = true;
    m_bLookupBusy = false;
    m_descriptorPath = DescriptorPath(GetProfileString(EProfileKey::indexDir));
    // One channel to the surroundings: the lists' sorted insertions pump
    // through the document's hook.
    m_resultList.SetPump([this] { PumpOneMessage(); });
    m_textList.SetPump([this] { PumpOneMessage(); });
}

CZelmoraDoc::~CZelmoraDoc() = default;

bool CZelmoraDoc::LoadTextFile(const std::string& path)
{
    return LoadTextFile(path, false);
}

bool CZelmoraDoc::LoadTextFile(const std::string& path, bool bDetectEncoding, CTextLoadInfo* pInfo)
{
    const CBusyScope busy(*this);
    // Only a regular file is read: a pipe or a device need never end.
    CFileHandle file = OpenRegularFile(path);
    if (!file.IsOpen())
        return false;
    const ETextEncoding encoding = bDetectEncoding ? DetectFileEncoding(file.Get(), path) : ETextEncoding::cp932;
    if (pInfo)
        *pInfo = CTextLoadInfo{encoding, 0};

    m_textList.RemoveAll();
    m_loadStops.emplace_back();
    const CScopeExit unstop([this] { m_loadStops.pop_back(); });
    CTextLoadHooks hooks;
    hooks.pump = [this] { PumpOneMessage(); };
    hooks.wait = [this] { PumpWhileWaiting(); };
    hooks.stop = m_loadStops.back().get_token();
    const auto noteStop = [&] {
        if (pInfo && hooks.stop.stop_requested())
            pInfo->bStopped = true;
    };
    if (encoding == ETextEncoding::cp932) {
        const CScopeExit noted(noteStop);
        ReadTextFileLines(file.Get(), path, m_textList, hooks);
        return true;
    }

    // The converted bytes go through the same text-mode reading as a CP932
    // file's, one block of the file at a time.
    CCp932Transcoder transcoder(encoding);
    // Only the bytes read into it are used: no need to clear it first.
    const auto block = std::make_unique_for_overwrite<char[]>(kLoadBufferSize);
    std::string converted;
    std::size_t used = 0;
    off_t filePos = 0;
    bool finished = false;
    const CScopeExit noted(noteStop);
    CTextReader reader(
        [&](char* dst, std::size_t size) -> std::size_t {
            if (hooks.stop.stop_requested())
                return 0;
            while (used == converted.size() && !finished) {
                converted.clear();
                used = 0;
                const std::size_t got = ReadAt(file.Get(), block.get(), kLoadBufferSize, filePos, path);
                if (got == 0) {
                    transcoder.Finish(converted);
                    finished = true;
                } else {
                    transcoder.Convert(std::string_view(block.get(), got), converted);
                    filePos += static_cast<off_t>(got);
                }
            }
            const std::size_t n = std::min(size, converted.size() - used);
            std::memcpy(dst, converted.data() + used, n);
            used += n;
            return n;
        },
        path, kLoadBufferSize);
    ReadTextPieces(reader, m_textList, hooks.pump);
    if (pInfo)
        pInfo->nUnconvertible = transcoder.Unconvertible();
    return true;
}

void CZelmoraDoc::StopTextLoad()
{
    for (std::stop_source& stop : m_loadStops)
        stop.request_stop();
}

void CZelmoraDoc::Serialize(CByteWriter& ar) const
{
    for (const std::string_view entry : m_resultList) {
        ar.Write(entry.data(), entry.size());
        ar.Write("\r\n", 2);
    }
}

void CZelmoraDoc::SaveResults(const std::string& path) const
{
    CSaveFile file(path);
    CByteWriter writer(file.Handle(), path);
    Serialize(writer);
    writer.Flush();
    file.Commit();
}

void CZelmoraDoc::SetFirstWord(std::string_view word)
{
    CopyTerminated(m_firstWord, word);
}

void CZelmoraDoc::SetPhrase(std::string_view phrase)
{
    CopyTerminated(m_phrase, phrase);
}
