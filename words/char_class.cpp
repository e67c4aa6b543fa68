#include "words/char_class.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

enum ByteFlag : std::uint8_t {
    kLetter = 1 << 0,
    kDigit = 1 << 1,
    kSpace = 1 << 2,
    kPunct = 1 << 3,
    kLead = 1 << 4,
    kTrail = 1 << 5,
};

// The "C" locale table (nothing above 0x7F is classified) plus the CP932
// lead and trail ranges.
constexpr std::array<std::uint8_t, 256> MakeByteFlags()
{
    std::array<std::uint8_t, 256> flags{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t f = 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            f |= kLetter;
        else if (c >= '0' && c <= '9')
            f |= kDigit;
        else if ((c >= 0x09 && c <= 0x0D) || c == 0x20)
            f |= kSpace;
        else if (c >= 0x21 && c <= 0x7E)
            f |= kPunct;
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))
            f |= kLead;
        if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC))
            f |= kTrail;
        flags[c] = f;
    }
    return flags;
}

constexpr std::array<std::uint8_t, 256> kByteFlags = MakeByteFlags();

// Class of a byte that stands alone (not part of a double-byte character).
constexpr std::array<std::uint8_t, 256> MakeSingleByteClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t f = kByteFlags[c];
        if ((f & kPunct) || (c >= 0xA1 && c <= 0xA5))
            classes[c] = CC_PUNCT;
        else if (f & (kLetter | kDigit))
            classes[c] = CC_ALNUM;
        else if (c >= 0xA6 && c <= 0xDF)
            classes[c] = CC_HALFKANA;
        else
            classes[c] = CC_OTHER;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> kSingleByteClasses = MakeSingleByteClasses();

struct CodeRange {
    unsigned int lo;
    unsigned int hi;
    bool needsLegal;
    int charClass;
};

// Searched in order, first match wins. The katakana range skips 0x837F, so
// it is written as two ranges.
constexpr std::array<CodeRange, 8> kCodeRanges{{
    {0x815B, 0x815B, false, CC_KATAKANA},
    {0x8141, 0x817A, false, CC_WIDE_PUNCT},
    {0x889F, 0x9872, true, CC_KANJI},
    {0x989F, 0xEA9E, true, CC_KANJI},
    {0x829F, 0x82F1, false, CC_HIRAGANA},
    {0x8340, 0x837E, false, CC_KATAKANA},
    {0x8380, 0x8396, false, CC_KATAKANA},
    {0x824F, 0x8294, false, CC_WIDE_ALNUM},
}};

bool HasFlag(unsigned char c, std::uint8_t flag) { return (kByteFlags[c] & flag) != 0; }

// Byte `i` of the view, or the terminator when `i` lies past the view.
// Callers never pass a negative index.
unsigned char ByteAt(std::string_view text, int i)
{
    return static_cast<std::size_t>(i) < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

struct WalkResult {
    int pos;        // where the walk stopped: >= the target, or on the terminator
    int lastStart;  // start of the last character stepped over, -1 when none
    bool lastWasPair;
};

// Steps character by character from byte 0 until reaching `target` or the
// terminator. A lead byte takes the next byte with it unless that is the
// terminator.
WalkResult WalkTo(std::string_view text, int target)
{
    WalkResult r{0, -1, false};
    while (r.pos < target) {
        const unsigned char c = ByteAt(text, r.pos);
        if (c == 0)
            break;
        r.lastStart = r.pos;
        r.lastWasPair = false;
        if (HasFlag(c, kLead)) {
            ++r.pos;
            if (ByteAt(text, r.pos) == 0)
                break;
            r.lastWasPair = true;
        }
        ++r.pos;
    }
    return r;
}

bool IsLeadAfterWalk(std::string_view text, int pos, const WalkResult& r)
{
    return r.pos == pos && HasFlag(ByteAt(text, pos), kLead);
}

bool IsTrailAfterWalk(std::string_view text, int pos, const WalkResult& r)
{
    return r.lastWasPair && r.lastStart == pos - 1 && HasFlag(ByteAt(text, pos), kTrail);
}

unsigned int PairCode(unsigned char first, unsigned char second)
{
    return (static_cast<unsigned int>(first) << 8) | second;
}

template <unsigned char (*Map)(unsigned char)>
void MapAsciiCase(std::string& text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            break;
        if (HasFlag(c, kLead)) {
            // The second byte may look like an ASCII letter; it is not one.
            i += (i + 1 < n && text[i + 1] != '\0') ? 2 : 1;
            continue;
        }
        text[i] = static_cast<char>(Map(c));
        ++i;
    }
}

unsigned char ToLowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
unsigned char ToUpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

}  // namespace

bool IsLetter(unsigned char c) { return HasFlag(c, kLetter); }
bool IsDigit(unsigned char c) { return HasFlag(c, kDigit); }
bool IsSpace(unsigned char c) { return HasFlag(c, kSpace); }
bool IsPunct(unsigned char c) { return HasFlag(c, kPunct); }

bool IsLeadByte(unsigned char c) { return HasFlag(c, kLead); }
bool IsTrailByte(unsigned char c) { return HasFlag(c, kTrail); }

bool IsLeadByteAt(std::string_view text, int pos)
{
    if (pos < 0)
        return false;
    return IsLeadAfterWalk(text, pos, WalkTo(text, pos));
}

bool IsTrailByteAt(std::string_view text, int pos)
{
    if (pos < 0)
        return false;
    return IsTrailAfterWalk(text, pos, WalkTo(text, pos));
}

int GetCharClass(unsigned int code)
{
    const bool legal = code <= 0xFFFF && IsLeadByte(static_cast<unsigned char>(code >> 8)) &&
                       IsTrailByte(static_cast<unsigned char>(code & 0xFF));
    for (const CodeRange& range : kCodeRanges) {
        if (code >= range.lo && code <= range.hi && (legal || !range.needsLegal))
            return range.charClass;
    }
    return CC_WIDE_OTHER;
}

int GetCharClassAt(std::string_view text, int pos)
{
    if (pos < 0)
        return CC_OTHER;
    const WalkResult r = WalkTo(text, pos);
    if (r.pos < pos)  // the walk met the terminator first: pos lies past the end
        return CC_OTHER;
    if (IsLeadAfterWalk(text, pos, r))
        return GetCharClass(PairCode(ByteAt(text, pos), ByteAt(text, pos + 1)));
    if (IsTrailAfterWalk(text, pos, r))
        return GetCharClass(PairCode(ByteAt(text, pos - 1), ByteAt(text, pos)));
    return kSingleByteClasses[ByteAt(text, pos)];
}

void AnsiLower(std::string& text) { MapAsciiCase<ToLowerAscii>(text); }
void AnsiUpper(std::string& text) { MapAsciiCase<ToUpperAscii>(text); }
