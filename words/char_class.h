#pragma once
// Byte and character classes of code page 932 (Shift-JIS) text.
// Text positions refer to a byte string that ends at its first NUL byte or at
// the end of the view, whichever comes first; a position at or past that end
// reads as the terminator.

#include <string>
#include <string_view>

enum CharClass : int {
    CC_ALNUM = 0,
    CC_PUNCT = 1,
    CC_HALFKANA = 2,
    CC_KATAKANA = 3,
    CC_HIRAGANA = 4,
    CC_KANJI = 5,
    CC_WIDE_ALNUM = 6,
    CC_WIDE_PUNCT = 7,
    CC_OTHER = 9,
    CC_WIDE_OTHER = 10,
};

// Single-byte classification of the default "C" locale, on the unsigned byte.
bool IsLetter(unsigned char c);
bool IsDigit(unsigned char c);
bool IsSpace(unsigned char c);
bool IsPunct(unsigned char c);
inline bool IsAlnum(unsigned char c) { return IsLetter(c) || IsDigit(c); }
// White space or punctuation: what ends a word for the picker and tokenizer.
inline bool IsSeparator(unsigned char c) { return IsSpace(c) || IsPunct(c); }

bool IsLeadByte(unsigned char c);
bool IsTrailByte(unsigned char c);

// Position tests walk from byte 0; negative positions are never lead or trail.
bool IsLeadByteAt(std::string_view text, int pos);
bool IsTrailByteAt(std::string_view text, int pos);

// Class of a double-byte code (first byte * 256 + second byte).
int GetCharClass(unsigned int code);
// Class of the character covering `pos`. A negative position, like one at or
// past the end, reads as the terminator (CC_OTHER); nothing before the text
// is read.
int GetCharClassAt(std::string_view text, int pos);

// ASCII-only case mapping up to the first NUL; both bytes of a double-byte
// character stay as they are.
void AnsiLower(std::string& text);
void AnsiUpper(std::string& text);
