/*
 * Guesses a text's encoding and rewrites the text as CP932, both piece by piece, so that a
 * character may be split between two calls. The detector keeps the first bytes for a byte order
 * mark and runs the rest through a UTF-8 decoder until something settles the question. The
 * transcoder decodes to code points, sends ASCII straight to the output while nothing waits, and
 * gathers other characters as UTF-16 that is converted at the end of each Convert call. Finish has
 * to follow the last Convert, to account for a character cut off by the end.
 */
#include "words/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/text_reader.h"
#include "words/cp932_converter.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points that no real text holds, but that CP932 text read as UTF-8
// gives: ﾂ (0xC2) before a double-byte character reads as a C1 control code.
bool IsImplausible(char32_t cp)
{
    // The last test catches the final two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

struct CAsciiForm {
    char32_t cp;
    std::string_view ascii;
};

// Typographic punctuation and spaces, written the way a typewriter would.
constexpr CAsciiForm kAsciiForms[] = {
    {0x00A0, " "},   {0x00AB, "\""}, {0x00BB, "\""}, {0x02BC, "'"},   {0x2007, " "},  {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},  {0x2013, "-"},  {0x2014, "--"},  {0x2015, "--"}, {0x2018, "'"},
    {0x2019, "'"},   {0x201A, "'"},  {0x201B, "'"},  {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""},
    {0x201F, "\""},  {0x2026, "..."}, {0x2039, "'"}, {0x203A, "'"},   {0x202F, " "},
};

const CAsciiForm* AsciiFormOf(char32_t cp)
{
    // These bounds are the lowest and highest code points of the table, and spare most characters
    // the scan. An entry added outside them would never be found unless they are widened too.
    if (cp < 0xA0 || cp > 0x203A)
        return nullptr;
    for (const CAsciiForm& form : kAsciiForms) {
        if (form.cp == cp)
            return &form;
    }
    return nullptr;
}

std::size_t BomLength(ETextEncoding encoding)
{
    switch (encoding) {
    case ETextEncoding::utf8Bom:
        return 3;
    case ETextEncoding::utf16le:
    case ETextEncoding::utf16be:
        return 2;
    default:
        return 0;
    }
}

// The length of the run of ASCII bytes other than Ctrl-Z at the start of
// [p, end): the bulk of most texts, taken eight bytes at a time.
std::size_t PlainAsciiRun(const unsigned char* p, const unsigned char* end)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kCtrlZs = kOnes * 0x1A;
    const unsigned char* q = p;
    while (end - q >= 8) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        const std::uint64_t z = w ^ kCtrlZs;  // a zero byte where w holds a Ctrl-Z
        // A Ctrl-Z byte becomes 0 in z; subtracting 1 sets its high bit, which ~z lets through. A
        // borrow may flag the byte above it as well, but only when a real Ctrl-Z is present, and
        // the byte loop below finds the exact place.
        if ((w & kHigh) != 0 || ((z - kOnes) & ~z & kHigh) != 0)
            break;
        q += 8;
    }
    while (q < end && *q < 0x80 && *q != static_cast<unsigned char>(kCtrlZ))
        ++q;
    return static_cast<std::size_t>(q - p);
}

}  // namespace

void CTextEncodingDetector::Feed(std::string_view bytes)
{
    // Filled across calls, so a mark split between two pieces is still recognized.
    for (std::size_t k = 0; m_nHead < sizeof m_head && k < bytes.size(); ++k)
        m_head[m_nHead++] = static_cast<unsigned char>(bytes[k]);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end && !m_bNotUtf8 && !m_bEnded) {
        // Inside a sequence even an ASCII byte must reach the decoder, which then reports the
        // sequence as broken.
        if (!m_utf8.InSequence()) {
            p += PlainAsciiRun(p, end);
            if (p == end)
                break;
        }
        FeedUtf8(*p++);
    }
}

void CTextEncodingDetector::FeedUtf8(unsigned char c)
{
    switch (m_utf8.Feed(c)) {
    case CUtf8Decoder::EStep::more:
        return;
    case CUtf8Decoder::EStep::character:
        break;
    case CUtf8Decoder::EStep::invalid:
    case CUtf8Decoder::EStep::broken:
        m_bNotUtf8 = true;
        return;
    }
    const char32_t cp = m_utf8.CodePoint();
    if (cp == static_cast<char32_t>(kCtrlZ))
        m_bEnded = true;
    else if (cp >= 0x80)
        m_bNonAscii = true;
    // One such character outweighs all the valid ones before it, since Result wants m_bNotUtf8
    // clear.
    if (IsImplausible(cp))
        m_bNotUtf8 = true;
}

bool CTextEncodingDetector::Decided() const
{
    // With fewer bytes a mark could still be completed. After that, valid UTF-8 or plain ASCII
    // alone settles nothing, because a later byte may overturn it.
    if (m_nHead < sizeof m_head)
        return false;
    const ETextEncoding result = Result();
    const bool byMark = result != ETextEncoding::utf8 && result != ETextEncoding::cp932;
    return byMark || m_bNotUtf8 || m_bEnded;
}

// Marks come first because their bytes also make the decoder fail: 0xFF occurs in no UTF-8. Text
// of ASCII alone, or none at all, is reported as cp932, which Convert copies unchanged.
ETextEncoding CTextEncodingDetector::Result() const
{
    if (m_nHead >= 3 && m_head[0] == 0xEF && m_head[1] == 0xBB && m_head[2] == 0xBF)
        return ETextEncoding::utf8Bom;
    if (m_nHead >= 2 && m_head[0] == 0xFF && m_head[1] == 0xFE)
        return ETextEncoding::utf16le;
    if (m_nHead >= 2 && m_head[0] == 0xFE && m_head[1] == 0xFF)
        return ETextEncoding::utf16be;
    // A sequence cut off by the end (or by a Ctrl-Z) is no UTF-8.
    if (m_bNonAscii && !m_bNotUtf8 && !m_utf8.InSequence())
        return ETextEncoding::utf8;
    return ETextEncoding::cp932;
}

// Adds the findings of a detector fed with the bytes that follow this one's. The cut must fall
// between characters, as a sequence still open here is lost when m_utf8 is replaced.
void CTextEncodingDetector::Join(const CTextEncodingDetector& next)
{
    for (std::size_t k = 0; m_nHead < sizeof m_head && k < next.m_nHead; ++k)
        m_head[m_nHead++] = next.m_head[k];
    // Bytes after the first bad one or after a Ctrl-Z decide nothing.
    if (m_bNotUtf8 || m_bEnded)
        return;
    m_bNonAscii = m_bNonAscii || next.m_bNonAscii;
    m_bNotUtf8 = next.m_bNotUtf8;
    m_bEnded = next.m_bEnded;
    m_utf8 = next.m_utf8;
}

ETextEncoding DetectTextEncoding(std::string_view bytes)
{
    CTextEncodingDetector detector;
    detector.Feed(bytes);
    return detector.Result();
}

CCp932Transcoder::CCp932Transcoder(ETextEncoding encoding) : m_encoding(encoding), m_nBomLeft(BomLength(encoding)) {}

void CCp932Transcoder::PutCodePoint(char32_t cp)
{
    // A text file ends at a Ctrl-Z: nothing after it is read, or counted.
    if (m_bEnded)
        return;
    // Set before the Ctrl-Z is written, so that it still goes out itself and everything after it
    // is dropped.
    if (cp == static_cast<char32_t>(kCtrlZ))
        m_bEnded = true;
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        PutAscii(std::string_view(&c, 1));
        return;
    }
    if (const CAsciiForm* form = AsciiFormOf(cp)) {
        PutAscii(form->ascii);
        return;
    }
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600, which gives the surrogates 0xD83D and 0xDE00.
        cp -= 0x10000;
        m_units += static_cast<char16_t>(0xD800 + (cp >> 10));
        m_units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        return;
    }
    m_units += static_cast<char16_t>(cp);
}

void CCp932Transcoder::PutAscii(std::string_view ascii)
{
    // ASCII needs no converter: it goes straight out unless other characters
    // wait before it.
    if (m_units.empty()) {
        m_pOut->append(ascii);
        return;
    }
    m_units.append(ascii.begin(), ascii.end());
    // Counted only for those that wait in m_units, because Flush compares this with the '?' in the
    // converted bytes.
    m_nQuestionMarks += static_cast<std::size_t>(std::count(ascii.begin(), ascii.end(), '?'));
}

void CCp932Transcoder::ConvertUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end && !m_bEnded) {
        if (!m_utf8.InSequence()) {
            const std::size_t run = PlainAsciiRun(p, end);
            PutAscii(std::string_view(reinterpret_cast<const char*>(p), run));
            p += run;
            if (p == end)
                break;
        }
        switch (m_utf8.Feed(*p)) {
        case CUtf8Decoder::EStep::more:
            break;
        case CUtf8Decoder::EStep::character:
            PutCodePoint(m_utf8.CodePoint());
            break;
        case CUtf8Decoder::EStep::invalid:
            PutCodePoint(kReplacement);
            break;
        case CUtf8Decoder::EStep::broken:
            // The sequence so far is one bad character; this byte starts anew.
            PutCodePoint(kReplacement);
            // Skips the ++p, so the same byte is fed again: E3 81 41 gives one replacement and
            // then "A".
            continue;
        }
        ++p;
    }
}

void CCp932Transcoder::ConvertUtf16(std::string_view bytes)
{
    const bool bigEndian = m_encoding == ETextEncoding::utf16be;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // -1 means no byte is waiting; the first half of a unit may come from the previous call.
        if (m_nOddByte < 0) {
            m_nOddByte = c;
            continue;
        }
        const auto first = static_cast<unsigned>(m_nOddByte);
        m_nOddByte = -1;
        // The bytes 42 30 give 0x3042 in little endian and 0x4230 in big endian.
        const auto unit = static_cast<char16_t>(bigEndian ? (first << 8) | c : (c << 8) | first);
        if (m_highSurrogate != 0) {
            const char16_t high = std::exchange(m_highSurrogate, 0);
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                PutCodePoint(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            // The high surrogate had no partner. The current unit is then judged on its own, and
            // may be a high surrogate itself.
            PutCodePoint(kReplacement);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_highSurrogate = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            PutCodePoint(kReplacement);
        else
            PutCodePoint(unit);
    }
}

void CCp932Transcoder::Flush(std::string& out)
{
    if (m_units.empty())
        return;
    const CCp932Text cp932 = Utf16ToCp932(m_units);
    // A '?' is never the second byte of a CP932 character, so each one that
    // was not in the text stands for a character CP932 lacks.
    const auto marks = static_cast<std::size_t>(std::count(cp932.bytes.begin(), cp932.bytes.end(), '?'));
    m_nUnconvertible += marks - m_nQuestionMarks;
    out += cp932.bytes;
    m_units.clear();
    m_nQuestionMarks = 0;
}

void CCp932Transcoder::Convert(std::string_view bytes, std::string& out)
{
    m_pOut = &out;
    // A piece shorter than the mark uses up only part of it, and the next call skips the rest.
    const std::size_t skip = std::min(m_nBomLeft, bytes.size());
    bytes.remove_prefix(skip);
    m_nBomLeft -= skip;
    switch (m_encoding) {
    case ETextEncoding::cp932:
        // Copied whole, even past a Ctrl-Z; nothing ever waits in m_units here, so no Flush is
        // needed.
        out.append(bytes);
        return;
    case ETextEncoding::utf8:
    case ETextEncoding::utf8Bom:
        ConvertUtf8(bytes);
        break;
    case ETextEncoding::utf16le:
    case ETextEncoding::utf16be:
        ConvertUtf16(bytes);
        break;
    }
    Flush(out);
}

void CCp932Transcoder::Finish(std::string& out)
{
    m_pOut = &out;
    // Whatever is left incomplete counts as one bad character, even an odd byte after a high
    // surrogate. After a Ctrl-Z, PutCodePoint drops it.
    if (m_utf8.InSequence() || m_nOddByte >= 0 || m_highSurrogate != 0)
        PutCodePoint(kReplacement);
    m_utf8.Reset();
    m_nOddByte = -1;
    m_highSurrogate = 0;
    Flush(out);
}

std::string TranscodeToCp932(std::string_view bytes, ETextEncoding encoding, std::size_t* pUnconvertible)
{
    CCp932Transcoder transcoder(encoding);
    std::string out;
    transcoder.Convert(bytes, out);
    transcoder.Finish(out);
    // Read after Finish, whose last replacement can still raise the count.
    if (pUnconvertible)
        *pUnconvertible = transcoder.Unconvertible();
    return out;
}
