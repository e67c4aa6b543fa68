#include "doc/zelmora_doc.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "base/byte_writer.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "base/scope_guard.h"
#include "base/text_reader.h"
#include "doc/text_file_lines.h"
#include "index/index_paths.h"
#include "profile/profile_keys.h"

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

// The encoding a byte-order mark at the start of the file gives; cp932 when
// there is none.
ETextEncoding MarkedEncoding(int fd, const std::string& path)
{
    char head[3];
    const std::size_t got = ReadAt(fd, head, sizeof head, 0, path);
    CTextEncodingDetector detector;
    detector.Feed(std::string_view(head, got));
    const ETextEncoding encoding = detector.Result();
    return encoding == ETextEncoding::utf8 ? ETextEncoding::cp932 : encoding;
}

// One segment of a text that may be UTF-8, converted to CP932 as it is read
// while its bytes are checked: bytes that are no UTF-8 end it.
class CUtf8Segment final : public CSegmentDecoder {
public:
    CUtf8Segment(ETextEncoding encoding, bool bCheck) : m_transcoder(encoding), m_bCheck(bCheck) {}

    bool Decode(std::string_view bytes, std::string& out) override
    {
        if (m_bCheck) {
            m_detector.Feed(bytes);
            if (m_detector.NotUtf8())
                return false;
        }
        m_transcoder.Convert(bytes, out);
        return true;
    }
    void Finish(std::string& out) override { m_transcoder.Finish(out); }

    CTextEncodingDetector m_detector;
    CCp932Transcoder m_transcoder;

private:
    bool m_bCheck;
};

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
    const ETextEncoding marked = bDetectEncoding ? MarkedEncoding(file.Get(), path) : ETextEncoding::cp932;
    if (pInfo)
        *pInfo = CTextLoadInfo{marked, 0};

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
    const CScopeExit noted(noteStop);
    if (!bDetectEncoding) {
        ReadTextFileLines(file.Get(), path, m_textList, hooks, m_textSplit);
        return true;
    }
    if (marked == ETextEncoding::utf16le || marked == ETextEncoding::utf16be) {
        LoadUtf16Text(file.Get(), path, marked, hooks, pInfo);
        return true;
    }

    // Read as UTF-8 in the segments and threads of a CP932 load, each segment
    // checking its own bytes; a segment begins after an LF, which no UTF-8
    // sequence spans. What they found, joined in order, decides.
    const bool bom = marked == ETextEncoding::utf8Bom;
    std::deque<CUtf8Segment> segments;
    hooks.decoder = [&](std::size_t i) {
        return &segments.emplace_back(i == 0 && bom ? ETextEncoding::utf8Bom : ETextEncoding::utf8, !bom);
    };
    const std::size_t used = ReadTextFileLines(file.Get(), path, m_textList, hooks, m_textSplit);
    ETextEncoding encoding = marked;
    if (!bom) {
        CTextEncodingDetector detector = segments.front().m_detector;
        for (std::size_t i = 1; i < used; ++i)
            detector.Join(segments[i].m_detector);
        encoding = detector.Result();
        // Read as UTF-8, a text of ASCII is the same; any other CP932 text
        // is read again as it is.
        if (encoding == ETextEncoding::cp932 && !detector.OnlyAscii()) {
            m_textList.RemoveAll();
            hooks.decoder = nullptr;
            ReadTextFileLines(file.Get(), path, m_textList, hooks, m_textSplit);
        }
    }
    if (pInfo) {
        pInfo->encoding = encoding;
        if (encoding != ETextEncoding::cp932) {
            for (std::size_t i = 0; i < used; ++i)
                pInfo->nUnconvertible += segments[i].m_transcoder.Unconvertible();
        }
    }
    return true;
}

void CZelmoraDoc::LoadUtf16Text(int fd, const std::string& path, ETextEncoding encoding, const CTextLoadHooks& hooks,
                                CTextLoadInfo* pInfo)
{
    // The converted bytes go through the same text-mode reading as a CP932
    // file's, one block of the file at a time.
    CCp932Transcoder transcoder(encoding);
    // Only the bytes read into it are used: no need to clear it first.
    const auto block = std::make_unique_for_overwrite<char[]>(kLoadBufferSize);
    std::string converted;
    std::size_t used = 0;
    off_t filePos = 0;
    bool finished = false;
    CTextReader reader(
        [&](char* dst, std::size_t size) -> std::size_t {
            if (hooks.stop.stop_requested())
                return 0;
            while (used == converted.size() && !finished) {
                converted.clear();
                used = 0;
                const std::size_t got = ReadAt(fd, block.get(), kLoadBufferSize, filePos, path);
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
