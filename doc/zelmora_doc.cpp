#include "doc/zelmora_doc.h"

#include <algorithm>
#include <cstring>

#include "app/profile.h"
#include "base/text_reader.h"
#include "base/byte_writer.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "index/index_paths.h"

namespace {

// A text piece holds at most this many bytes (its LF included).
constexpr std::size_t kMaxPiece = 2047;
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
    m_descriptorPath = DescriptorPath(GetProfileString("Index", "Dir", ""));
}

CZelmoraDoc::~CZelmoraDoc() = default;

bool CZelmoraDoc::LoadTextFile(const std::string& path)
{
    // Only a regular file is read: a pipe or a device need never end.
    CFileHandle file = OpenRegularFile(path);
    if (!file.IsOpen())
        return false;

    m_textList.RemoveAll();
    CTextReader reader(file.Get(), path, kLoadBufferSize);
    char piece[kMaxPiece + 1];
    for (;;) {
        std::size_t n = reader.ReadLine(piece, kMaxPiece);
        if (n == 0)
            break;
        PumpOneMessage();
        if (piece[n - 1] == '\n')
            --n;
        m_textList.AddTail(std::string_view(piece, n));
    }
    return true;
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
