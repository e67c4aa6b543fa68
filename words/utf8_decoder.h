#pragma once
// UTF-8 read byte by byte, as the encoding detector, the transcoder and the
// command line need it: only well-formed sequences make a character (no
// overlongs, surrogates or code points past U+10FFFF).

#include <string_view>

class CUtf8Decoder {
public:
    enum class EStep {
        more,       // part of a sequence that goes on
        character,  // ended a character: CodePoint()
        invalid,    // a byte that never starts a character
        broken,     // the sequence begun before it is no character and is
                    // dropped; the byte itself is not taken: feed it again
    };

    EStep Feed(unsigned char c);
    char32_t CodePoint() const { return m_cp; }
    // Inside a sequence: the bytes so far are no character yet.
    bool InSequence() const { return m_nNeed > 0; }
    void Reset() { m_nNeed = 0; }

private:
    int m_nNeed = 0;  // continuation bytes still expected
    // The range allowed for the next one.
    unsigned char m_nextLo = 0x80;
    unsigned char m_nextHi = 0xBF;
    char32_t m_cp = 0;  // the code point so far
};

bool IsValidUtf8(std::string_view bytes);
