/*
 * Checks UTF-8 one byte at a time and builds the code point as it goes. Feed keeps the count and
 * allowed range of the continuation bytes still due, and IsValidUtf8 runs it over a whole string.
 */
#include "words/utf8_decoder.h"

namespace {

// Whether a byte starts a well-formed sequence: its length and the range
// allowed for its second byte.
struct CUtf8Lead {
    int length;  // 0: never a first byte
    unsigned char secondLo;
    unsigned char secondHi;
};

constexpr CUtf8Lead Utf8LeadOf(unsigned char c)
{
    if (c < 0x80) return {1, 0, 0};
    // 0x80 to 0xBF are continuation bytes; C0 and C1 could begin only overlong forms.
    if (c < 0xC2) return {0, 0, 0};
    if (c < 0xE0) return {2, 0x80, 0xBF};
    if (c == 0xE0) return {3, 0xA0, 0xBF};
    if (c == 0xED) return {3, 0x80, 0x9F};
    if (c < 0xF0) return {3, 0x80, 0xBF};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c < 0xF4) return {4, 0x80, 0xBF};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

CUtf8Decoder::EStep CUtf8Decoder::Feed(unsigned char c)
{
    if (m_nNeed > 0) {
        // The byte that breaks a sequence may itself begin a character, so it is left for the
        // caller to feed again.
        if (c < m_nextLo || c > m_nextHi) {
            m_nNeed = 0;
            return EStep::broken;
        }
        // E2 80 99 gives 0x2, then 0x80, then 0x2019.
        m_cp = (m_cp << 6) | (c & 0x3F);
        // Just the second byte can have a narrower range.
        m_nextLo = 0x80;
        m_nextHi = 0xBF;
        return --m_nNeed == 0 ? EStep::character : EStep::more;
    }
    if (c < 0x80) {
        m_cp = c;
        return EStep::character;
    }
    const CUtf8Lead lead = Utf8LeadOf(c);
    if (lead.length == 0)
        return EStep::invalid;
    m_nNeed = lead.length - 1;
    m_nextLo = lead.secondLo;
    m_nextHi = lead.secondHi;
    // The bits of the first byte that belong to the code point.
    m_cp = static_cast<char32_t>(c & (0x7F >> lead.length));
    return EStep::more;
}

bool IsValidUtf8(std::string_view bytes)
{
    CUtf8Decoder decoder;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 && !decoder.InSequence())
            continue;
        const CUtf8Decoder::EStep step = decoder.Feed(c);
        if (step == CUtf8Decoder::EStep::invalid || step == CUtf8Decoder::EStep::broken)
            return false;
    }
    // Input that stops inside a sequence is not valid; empty input is.
    return !decoder.InSequence();
}
