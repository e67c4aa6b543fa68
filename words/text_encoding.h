#pragma once
// Texts of today in a CP932 reader: a file that starts with a UTF-8 or UTF-16
// byte-order mark, or that is valid UTF-8 holding a non-ASCII character, is
// converted to CP932; any other file is CP932 already. Typographic quotes,
// apostrophes, dashes, the ellipsis and no-break spaces become their ASCII
// forms first, so that "don’t" is picked like "don't"; a character CP932 lacks
// becomes '?', and is counted.

#include <cstddef>
#include <string>
#include <string_view>

#include "words/utf8_decoder.h"

enum class ETextEncoding {
    cp932,    // taken as it is
    utf8,     // no byte-order mark
    utf8Bom,
    utf16le,  // byte-order mark FF FE
    utf16be,  // byte-order mark FE FF
};

// Decides from the bytes of a whole file, given in order in any pieces. The
// UTF-8 test covers everything up to a Ctrl-Z (where a text file ends); a
// decoding with C1 control codes or noncharacters is taken for CP932 bytes that
// happen to form UTF-8 (half-width katakana before a double-byte character).
class CTextEncodingDetector {
public:
    void Feed(std::string_view bytes);
    // True when no further byte can change the result.
    bool Decided() const;
    // The result for the bytes fed so far, taken as the whole file.
    ETextEncoding Result() const;

    // Takes in what the detector of the bytes that follow this one's found:
    // as if they had been fed here. Right when this one's bytes end at an LF
    // (or at the end of the text), which no UTF-8 sequence spans.
    void Join(const CTextEncodingDetector& next);
    // A byte UTF-8 does not allow there, before the text's end: no UTF-8.
    bool NotUtf8() const { return m_bNotUtf8; }
    // Nothing but ASCII before the text's end: read as UTF-8 or as CP932,
    // the bytes are the same.
    bool OnlyAscii() const { return !m_bNonAscii && !m_bNotUtf8 && !m_utf8.InSequence(); }

private:
    void FeedUtf8(unsigned char c);

    unsigned char m_head[3] = {};
    std::size_t m_nHead = 0;
    CUtf8Decoder m_utf8;
    bool m_bNonAscii = false;
    bool m_bNotUtf8 = false;
    bool m_bEnded = false;  // a Ctrl-Z: the text ends there
};

ETextEncoding DetectTextEncoding(std::string_view bytes);

// Converts a text of the given encoding to CP932 piece by piece: a sequence
// split between two pieces is completed by the next. The byte-order mark is
// dropped. Bytes that do not decode count as characters CP932 lacks.
class CCp932Transcoder {
public:
    explicit CCp932Transcoder(ETextEncoding encoding);

    // Appends the CP932 form of `bytes` to `out`.
    void Convert(std::string_view bytes, std::string& out);
    // The end of the text: an unfinished sequence becomes '?'.
    void Finish(std::string& out);
    // Characters written as '?' because CP932 lacks them.
    std::size_t Unconvertible() const { return m_nUnconvertible; }

private:
    void PutCodePoint(char32_t cp);
    void PutAscii(std::string_view ascii);
    void Flush(std::string& out);
    void ConvertUtf8(std::string_view bytes);
    void ConvertUtf16(std::string_view bytes);

    ETextEncoding m_encoding;
    std::size_t m_nBomLeft;  // bytes of the byte-order mark still to drop
    std::string* m_pOut = nullptr;  // where Convert or Finish writes
    std::u16string m_units;  // decoded, waiting for the CP932 converter
    std::size_t m_nQuestionMarks = 0;  // '?' among m_units: not counted as lacking
    std::size_t m_nUnconvertible = 0;
    CUtf8Decoder m_utf8;
    // UTF-16: a byte waiting for its partner, a high surrogate waiting for its low.
    int m_nOddByte = -1;
    char16_t m_highSurrogate = 0;
    bool m_bEnded = false;  // a Ctrl-Z was written
};

// The whole text at once.
std::string TranscodeToCp932(std::string_view bytes, ETextEncoding encoding, std::size_t* pUnconvertible = nullptr);
