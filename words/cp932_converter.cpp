#include "words/cp932_converter.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/file_exception.h"
#include "words/cp932_table.h"
#include "words/utf8_decoder.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The table decodes as ICU's converter does: a byte or a pair to one unit, an
// undecodable sequence to one U+FFFD. A lead byte whose trail does not fit
// (or that ends the input) is undecodable alone, and the next byte starts
// anew. Advances `i` past what the unit came from.
char16_t NextUnit(const unsigned char* in, std::size_t n, std::size_t& i)
{
    const unsigned char b = in[i++];
    const char16_t unit = cp932_table::kSingle[b];
    if (unit != cp932_table::kMarker)
        return unit;
    if (i == n)
        return kReplacement;
    const char16_t pair = cp932_table::kPairs[cp932_table::kLeadRow[b]][in[i]];
    if (pair == cp932_table::kMarker)
        return kReplacement;
    ++i;
    return pair;
}

constexpr bool AsciiMapsToItself()
{
    for (int c = 0; c < 0x80; ++c) {
        if (cp932_table::kSingle[c] != c)
            return false;
    }
    return true;
}
static_assert(AsciiMapsToItself(), "the ASCII runs are copied as they are");

// The length of the run of ASCII units (bytes or UTF-16 units) at the start
// of [p, end), taken eight bytes at a time.
template <class Unit>
std::size_t AsciiRun(const Unit* p, const Unit* end)
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr std::ptrdiff_t kPerWord = 8 / sizeof(Unit);
    constexpr std::uint64_t kNotAscii = sizeof(Unit) == 1 ? 0x8080808080808080ull : 0xFF80FF80FF80FF80ull;
    const Unit* q = p;
    while (end - q >= kPerWord) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        if ((w & kNotAscii) != 0)
            break;
        q += kPerWord;
    }
    while (q < end && *q < 0x80)
        ++q;
    return static_cast<std::size_t>(q - p);
}

// A unit of the BMP (the table holds no surrogates) in UTF-8.
void PutUtf8(char16_t u, char*& q)
{
    if (u < 0x80) {
        *q++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *q++ = static_cast<char>(0xC0 | (u >> 6));
        *q++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *q++ = static_cast<char>(0xE0 | (u >> 12));
        *q++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *q++ = static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The encoding table's entry for a unit of the BMP.
std::uint16_t EntryOf(char16_t u)
{
    return cp932_table::kFromPages[cp932_table::kFromPage[u >> 8]][u & 0xFF];
}

constexpr bool AsciiEncodesAsItself()
{
    for (char16_t c = 0; c < 0x80; ++c) {
        if (cp932_table::kFromPages[cp932_table::kFromPage[0]][c] != c)
            return false;
    }
    return true;
}
static_assert(AsciiEncodesAsItself(), "the ASCII runs are copied as they are");

// Appends the bytes of an entry that has a form.
void PutEntry(std::uint16_t entry, char*& q)
{
    if (entry >= 0x100)
        *q++ = static_cast<char>(entry >> 8);
    *q++ = static_cast<char>(entry & 0xFF);
}

// The strict encoder leaves out these supplementary code points, as ICU's
// stop callback does.
bool IsIgnoredAbove(char32_t cp)
{
    for (const auto& range : cp932_table::kIgnoredAbove) {
        if (cp >= range[0] && cp <= range[1])
            return true;
    }
    return false;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void AppendCp932AsUtf8(std::string_view cp932, std::string& out)
{
    const std::size_t had = out.size();
    // Each input byte yields at most one unit of the BMP: 3 UTF-8 bytes.
    out.resize(had + cp932.size() * 3);
    char* const begin = out.data() + had;
    char* q = begin;
    const auto* const in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t i = 0;
    while (i < n) {
        // Most of a dictionary's bytes are ASCII, which maps to itself.
        const std::size_t run = AsciiRun(in + i, in + n);
        std::memcpy(q, in + i, run);
        q += run;
        i += run;
        while (i < n && in[i] >= 0x80)
            PutUtf8(NextUnit(in, n, i), q);
    }
    out.resize(had + static_cast<std::size_t>(q - begin));
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    AppendCp932AsUtf8(cp932, out);
    return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    // A CP932 character is never longer than its UTF-8 form.
    std::string out(utf8.size(), '\0');
    char* q = out.data();
    const auto* const in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    CUtf8Decoder decoder;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = AsciiRun(in + i, in + n);
        std::memcpy(q, in + i, run);
        q += run;
        i += run;
        for (; i < n && in[i] >= 0x80; ++i) {
            const CUtf8Decoder::EStep step = decoder.Feed(in[i]);
            if (step == CUtf8Decoder::EStep::more)
                continue;
            if (step != CUtf8Decoder::EStep::character)
                return std::nullopt;  // ill-formed UTF-8
            const char32_t cp = decoder.CodePoint();
            if (cp >= 0x10000) {
                if (!IsIgnoredAbove(cp))
                    return std::nullopt;
                continue;
            }
            const std::uint16_t entry = EntryOf(static_cast<char16_t>(cp));
            if (entry == cp932_table::kNoForm)
                return std::nullopt;
            if (entry != cp932_table::kIgnored)
                PutEntry(entry, q);
        }
        // An ASCII byte inside a sequence breaks it.
        if (decoder.InSequence())
            return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
    return out;
}

CUtf16Text Cp932ToUtf16(std::string_view cp932)
{
    CUtf16Text result;
    if (cp932.empty())
        return result;
    if (cp932.size() > static_cast<std::size_t>(INT_MAX))
        throw CFileException(CFileException::tooLarge, "CP932 text", "more than 2 GiB to convert");
    // Every unit comes from at least one byte, so the input size bounds the output.
    result.text.resize(cp932.size());
    result.offsets.resize(cp932.size());
    const auto* const in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t length = 0;
    for (std::size_t i = 0; i < n;) {
        result.offsets[length] = static_cast<int>(i);
        result.text[length++] = NextUnit(in, n, i);
    }
    result.text.resize(length);
    result.offsets.resize(length);
    return result;
}

std::size_t Cp932Utf16Length(std::string_view cp932)
{
    const auto* const in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t units = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = AsciiRun(in + i, in + n);
        units += run;
        i += run;
        for (; i < n && in[i] >= 0x80; ++units)
            NextUnit(in, n, i);
    }
    return units;
}

CCp932Text Utf16ToCp932(std::u16string_view utf16)
{
    CCp932Text result;
    // At most two bytes per unit: a double-byte character or '?' for each
    // half of a pair.
    std::string& out = result.bytes;
    out.resize(utf16.size() * 2);
    char* q = out.data();
    const char16_t* p = utf16.data();
    const char16_t* const end = p + utf16.size();
    std::size_t substituted = 0;
    while (p < end) {
        // Most text is ASCII, which maps to itself.
        for (const char16_t* const runEnd = p + AsciiRun(p, end); p < runEnd;)
            *q++ = static_cast<char>(*p++);
        while (p < end && *p >= 0x80) {
            const char16_t u = *p++;
            if (IsHighSurrogate(u) && p < end && IsLowSurrogate(*p)) {
                ++p;  // a supplementary code point: none has a form
                *q++ = '?';
                ++substituted;
                continue;
            }
            // A lone surrogate's entry is kNoForm too.
            const std::uint16_t entry = EntryOf(u);
            if (entry == cp932_table::kNoForm || entry == cp932_table::kIgnored) {
                *q++ = '?';
                ++substituted;
                continue;
            }
            PutEntry(entry, q);
        }
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
    result.complete = substituted == 0;
    return result;
}
