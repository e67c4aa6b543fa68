// The text loader on fuzzed file bytes, against a plain model of text-mode
// reading: CR LF reads as LF, a Ctrl-Z ends the file, pieces of at most 2047
// characters end after an LF, an entry ends at its first NUL. The same model
// checks the dictionary reader's seeks and line reads through buffers whose
// size turns with the input (mostly a few bytes), so every block boundary
// falls everywhere in some input. A read through a buffer of a few bytes costs a
// system call per block: those reads stop after a few dozen blocks.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_handle.h"
#include "base/text_reader.h"
#include "doc/zelmora_doc.h"
#include "fuzz_support.h"
#include "words/text_encoding.h"

namespace {

constexpr std::size_t kMaxPiece = 2047;
constexpr std::size_t kMaxDictionaryLine = 7998;

// What text mode gives of the whole file.
std::string TextMode(std::string_view raw)
{
    std::string text;
    raw = raw.substr(0, std::min(raw.find(kCtrlZ), raw.size()));
    text.reserve(raw.size());
    // Runs up to each CR LF, less the CR.
    for (std::size_t from = 0; from < raw.size();) {
        const std::size_t crlf = std::min(raw.find("\r\n", from), raw.size());
        text.append(raw.substr(from, crlf - from));
        from = crlf + 1;
    }
    return text;
}

// fgets in text mode from raw byte `from` on: up to and including the first
// LF, at most `maxChars`.
std::string PieceAt(std::string_view raw, std::size_t from, std::size_t maxChars)
{
    std::string piece;
    for (std::size_t i = from; i < raw.size() && piece.size() < maxChars && raw[i] != kCtrlZ; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        piece.push_back(raw[i]);
        if (raw[i] == '\n')
            break;
    }
    return piece;
}

// fgets on text: up to and including the first LF, at most `maxChars`.
std::string_view NextPiece(std::string_view text, std::size_t maxChars)
{
    const std::size_t lf = text.find('\n');
    const std::size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
    return text.substr(0, std::min(length, maxChars));
}

std::vector<std::string> ModelEntries(std::string_view raw)
{
    const std::string text = TextMode(raw);
    std::vector<std::string> entries;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view piece = NextPiece(rest, kMaxPiece);
        rest.remove_prefix(piece.size());
        if (piece.back() == '\n')
            piece.remove_suffix(1);
        entries.emplace_back(piece.substr(0, std::min(piece.find('\0'), piece.size())));
    }
    return entries;
}

// The room ends where the block does, so a write past it is caught.
std::string ReadLineWith(CTextReader& reader, std::size_t maxChars)
{
    static char block[kMaxDictionaryLine];
    maxChars = std::min(maxChars, sizeof block);
    char* const room = block + sizeof block - maxChars;
    return std::string(room, reader.ReadLine(room, maxChars));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzFolder& folder = CFuzzFolder::Get();
    static const std::string path = folder.Path("text.txt");
    const std::string_view raw = AsText(data, size);
    folder.Write("text.txt", raw);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;

    // The document's loader; one document for the process, whose earlier
    // text each load replaces.
    static CZelmoraDoc doc;
    doc.m_textList.AddTail("an earlier text");
    FUZZ_CHECK(doc.LoadTextFile(path));
    const std::vector<std::string> entries = EntriesOf(doc.m_textList);
    FUZZ_CHECK(entries == ModelEntries(raw));

    // With encoding detection: the lines of the whole text converted at once,
    // read in text mode.
    static CZelmoraDoc detecting;
    detecting.m_textList.AddTail("an earlier text");
    CTextLoadInfo info;
    FUZZ_CHECK(detecting.LoadTextFile(path, true, &info));
    FUZZ_CHECK(info.encoding == DetectTextEncoding(raw));
    std::size_t lacking = 0;
    const std::string converted =
        info.encoding == ETextEncoding::cp932 ? std::string(raw) : TranscodeToCp932(raw, info.encoding, &lacking);
    FUZZ_CHECK(EntriesOf(detecting.m_textList) == ModelEntries(converted));
    FUZZ_CHECK(info.nUnconvertible == lacking);
    // Nothing of the input stays held: libFuzzer takes more allocations than
    // frees in a run for a possible leak and runs a whole leak check.
    doc.m_textList.RemoveAll();
    detecting.m_textList.RemoveAll();

    // Whole pieces through a buffer of a few bytes for most inputs, of a
    // page for the others.
    constexpr std::size_t kBuffers[] = {1, 2, 3, 7, 16, 61, 4096, 4096};
    constexpr std::size_t kMaxBlocks = 32;
    const std::size_t bufferSize = kBuffers[hash % std::size(kBuffers)];
    {
        const std::string text = TextMode(raw);
        CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        FUZZ_CHECK(file.IsOpen());
        CTextReader reader(file.Get(), path, bufferSize);
        std::string_view rest = text;
        // Short pieces, so that a CR LF at the edge of the room is met often.
        const std::size_t maxChars = 1 + size % 5;
        for (std::size_t read = 0; read < kMaxBlocks * bufferSize;) {
            const std::string got = ReadLineWith(reader, maxChars);
            const std::string_view want = NextPiece(rest, maxChars);
            FUZZ_CHECK(got == want);
            if (got.empty())
                break;
            rest.remove_prefix(want.size());
            read += want.size();
        }
    }

    // Dictionary reads: a seek to a raw offset, then one line. Offsets are
    // taken from the input so that seeks land inside, at the edge of and
    // outside the buffered block, on a CR of a CR LF and past the end; the
    // lines are short but for one, read whole through a larger buffer. The
    // block is of 16 bytes for half the inputs, of 61 or a page for the
    // others.
    CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    FUZZ_CHECK(file.IsOpen());
    constexpr std::size_t kSeekBuffers[] = {16, 16, 61, 4096};
    CTextReader reader(file.Get(), path, kSeekBuffers[(hash >> 4) % std::size(kSeekBuffers)]);
    for (std::size_t i = 0; i + 1 < size && i < 16; i += 2) {
        const std::size_t offset = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % (size + 3);
        const std::size_t maxChars = 1 + data[i + 1] % 40;
        reader.Seek(static_cast<std::int64_t>(offset));
        FUZZ_CHECK(ReadLineWith(reader, maxChars) == PieceAt(raw, offset, maxChars));
    }
    if (size >= 2) {
        CTextReader whole(file.Get(), path, 4096);
        const std::size_t offset = (hash >> 8) % (size + 3);
        whole.Seek(static_cast<std::int64_t>(offset));
        FUZZ_CHECK(ReadLineWith(whole, kMaxDictionaryLine) == PieceAt(raw, offset, kMaxDictionaryLine));
    }
    return 0;
}
