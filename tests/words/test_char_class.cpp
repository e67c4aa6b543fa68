#include "words/char_class.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// --- single bytes --------------------------------------------------------

struct ByteRow {
    unsigned char byte;
    bool letter, digit, space, punct, lead, trail;
};

constexpr ByteRow kByteRows[] = {
    // byte  letter digit  space  punct  lead   trail
    {0x00, false, false, false, false, false, false},
    {0x08, false, false, false, false, false, false},
    {0x09, false, false, true, false, false, false},
    {0x0D, false, false, true, false, false, false},
    {0x0E, false, false, false, false, false, false},
    {0x1F, false, false, false, false, false, false},
    {0x20, false, false, true, false, false, false},
    {0x21, false, false, false, true, false, false},
    {0x2F, false, false, false, true, false, false},
    {0x30, false, true, false, false, false, false},
    {0x39, false, true, false, false, false, false},
    {0x3A, false, false, false, true, false, false},
    {0x3F, false, false, false, true, false, false},
    {0x40, false, false, false, true, false, true},
    {0x41, true, false, false, false, false, true},
    {0x5A, true, false, false, false, false, true},
    {0x5B, false, false, false, true, false, true},
    {0x5C, false, false, false, true, false, true},
    {0x60, false, false, false, true, false, true},
    {0x61, true, false, false, false, false, true},
    {0x7A, true, false, false, false, false, true},
    {0x7B, false, false, false, true, false, true},
    {0x7E, false, false, false, true, false, true},
    {0x7F, false, false, false, false, false, false},
    {0x80, false, false, false, false, false, true},
    {0x81, false, false, false, false, true, true},
    {0x9F, false, false, false, false, true, true},
    {0xA0, false, false, false, false, false, true},
    {0xA1, false, false, false, false, false, true},
    {0xB1, false, false, false, false, false, true},
    {0xDF, false, false, false, false, false, true},
    {0xE0, false, false, false, false, true, true},
    {0xFC, false, false, false, false, true, true},
    {0xFD, false, false, false, false, false, false},
    {0xFF, false, false, false, false, false, false},
};

TEST(ByteClass, BoundariesOfEachRange)
{
    for (const ByteRow& row : kByteRows) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(row.byte));
        EXPECT_EQ(IsLetter(row.byte), row.letter);
        EXPECT_EQ(IsDigit(row.byte), row.digit);
        EXPECT_EQ(IsSpace(row.byte), row.space);
        EXPECT_EQ(IsPunct(row.byte), row.punct);
        EXPECT_EQ(IsAlnum(row.byte), row.letter || row.digit);
        EXPECT_EQ(IsSeparator(row.byte), row.space || row.punct);
        EXPECT_EQ(IsLeadByte(row.byte), row.lead);
        EXPECT_EQ(IsTrailByte(row.byte), row.trail);
    }
}

TEST(ByteClass, MatchesTheCLocaleOnEveryByte)
{
    std::setlocale(LC_CTYPE, "C");
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const auto b = static_cast<unsigned char>(c);
        EXPECT_EQ(IsLetter(b), std::isalpha(c) != 0);
        EXPECT_EQ(IsDigit(b), std::isdigit(c) != 0);
        EXPECT_EQ(IsSpace(b), std::isspace(c) != 0);
        EXPECT_EQ(IsPunct(b), std::ispunct(c) != 0);
    }
}

// --- class of a double-byte code -------------------------------------------

struct CodeRow {
    unsigned int code;
    int expected;
};

constexpr CodeRow kCodeRows[] = {
    {0x815B, CC_KATAKANA},  // prolonged sound mark, inside the punctuation range
    {0x8140, CC_WIDE_OTHER},  // ideographic space
    {0x8141, CC_WIDE_PUNCT},
    {0x815A, CC_WIDE_PUNCT},
    {0x815C, CC_WIDE_PUNCT},
    {0x817A, CC_WIDE_PUNCT},
    {0x817B, CC_WIDE_OTHER},
    {0x824E, CC_WIDE_OTHER},
    {0x824F, CC_WIDE_ALNUM},  // full-width 0
    {0x827F, CC_WIDE_ALNUM},  // illegal, but this range is plain numeric
    {0x8294, CC_WIDE_ALNUM},  // full-width t
    {0x8295, CC_WIDE_OTHER},  // full-width u
    {0x829A, CC_WIDE_OTHER},  // full-width z
    {0x829E, CC_WIDE_OTHER},
    {0x829F, CC_HIRAGANA},
    {0x82F1, CC_HIRAGANA},
    {0x82F2, CC_WIDE_OTHER},
    {0x833F, CC_WIDE_OTHER},
    {0x8340, CC_KATAKANA},
    {0x837E, CC_KATAKANA},
    {0x837F, CC_WIDE_OTHER},
    {0x8380, CC_KATAKANA},
    {0x8396, CC_KATAKANA},
    {0x8397, CC_WIDE_OTHER},
    {0x839F, CC_WIDE_OTHER},  // Greek
    {0x8440, CC_WIDE_OTHER},  // Cyrillic
    {0x8740, CC_WIDE_OTHER},  // circled one
    {0x889E, CC_WIDE_OTHER},
    {0x889F, CC_KANJI},
    {0x88E9, CC_KANJI},
    {0x897F, CC_WIDE_OTHER},  // in the kanji range, but 0x7F is no trail byte
    {0x88FD, CC_WIDE_OTHER},  // 0xFD is no trail byte
    {0x9000, CC_WIDE_OTHER},
    {0x9872, CC_KANJI},
    {0x9873, CC_WIDE_OTHER},
    {0x989E, CC_WIDE_OTHER},
    {0x989F, CC_KANJI},
    {0xEA9E, CC_KANJI},
    {0xEA9F, CC_WIDE_OTHER},
    {0xED40, CC_WIDE_OTHER},
    {0xFA40, CC_WIDE_OTHER},
    {0x8120, CC_WIDE_OTHER},
    {0x8100, CC_WIDE_OTHER},
    {0x1815B, CC_WIDE_OTHER},  // not a 16-bit code
};

TEST(CharClass, OfCode)
{
    for (const CodeRow& row : kCodeRows) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << row.code);
        EXPECT_EQ(GetCharClass(row.code), row.expected);
    }
}

// --- lead and trail positions -----------------------------------------------

struct PositionRow {
    std::string_view text;
    int pos;
    bool lead;
    bool trail;
};

const PositionRow kPositionRows[] = {
    {"\x88\xE9"sv, 0, true, false},
    {"\x88\xE9"sv, 1, false, true},
    {"\x88\xE9"sv, 2, false, false},  // the terminator
    {"\x88\xE9"sv, -1, false, false},
    {"\x88\xE9"sv, INT_MIN, false, false},
    {"a\x88\xE9"sv, 1, true, false},
    {"a\x88\xE9"sv, 2, false, true},
    // 0xE9 is a lead byte too; the walk from byte 0 decides what it is.
    {"\x88\xE9\xE9\x40"sv, 1, false, true},
    {"\x88\xE9\xE9\x40"sv, 2, true, false},
    {"\x88\xE9\xE9\x40"sv, 3, false, true},
    {"\x88\x88\x88\x41"sv, 1, false, true},
    {"\x88\x88\x88\x41"sv, 2, true, false},
    {"\x88\x88\x88\x41"sv, 3, false, true},
    // A lead byte pairs with any byte but the terminator; the pair need not
    // be legal, and the second byte is a trail only when it is in range.
    {"\x81\x20"sv, 0, true, false},
    {"\x81\x20"sv, 1, false, false},
    {"\x81\x20\x81"sv, 2, true, false},
    {"\x88\x7F"sv, 1, false, false},
    {"\x88"sv, 0, true, false},  // lone lead byte before the terminator
    {"\x88"sv, 1, false, false},
    {"\x81\x81\x81"sv, 2, true, false},
    // The text ends at its first NUL, even inside the view.
    {"\x88\0\x40"sv, 0, true, false},
    {"\x88\0\x40"sv, 1, false, false},
    {"\x88\0\x40"sv, 2, false, false},
    {"\x88\xE9"sv, 50, false, false},
    {"ab"sv, 0, false, false},
};

TEST(CharClass, LeadAndTrailPositions)
{
    for (const PositionRow& row : kPositionRows) {
        SCOPED_TRACE(testing::Message() << "text of " << row.text.size() << " bytes, pos " << row.pos);
        EXPECT_EQ(IsLeadByteAt(row.text, row.pos), row.lead);
        EXPECT_EQ(IsTrailByteAt(row.text, row.pos), row.trail);
    }
}

// --- class at a position ---------------------------------------------------

struct ClassAtRow {
    std::string_view text;
    int pos;
    int expected;
};

const ClassAtRow kClassAtRows[] = {
    {"a"sv, 0, CC_ALNUM},
    {"7"sv, 0, CC_ALNUM},
    {" "sv, 0, CC_OTHER},
    {"\t"sv, 0, CC_OTHER},
    {"\n"sv, 0, CC_OTHER},
    {"("sv, 0, CC_PUNCT},
    {"'"sv, 0, CC_PUNCT},
    {"\x7F"sv, 0, CC_OTHER},
    {"\x80"sv, 0, CC_OTHER},
    {"\xA0"sv, 0, CC_OTHER},
    {"\xA1"sv, 0, CC_PUNCT},
    {"\xA2"sv, 0, CC_PUNCT},  // half-width corner bracket, like '('
    {"\xA5"sv, 0, CC_PUNCT},
    {"\xA6"sv, 0, CC_HALFKANA},
    {"\xB1"sv, 0, CC_HALFKANA},
    {"\xDF"sv, 0, CC_HALFKANA},
    {"\xFD"sv, 0, CC_OTHER},
    {"\xFF"sv, 0, CC_OTHER},
    {"\x81\x40"sv, 0, CC_WIDE_OTHER},  // ideographic space
    {"\x81\x40"sv, 1, CC_WIDE_OTHER},
    {"\x82\x94"sv, 0, CC_WIDE_ALNUM},
    {"\x82\x94"sv, 1, CC_WIDE_ALNUM},
    {"\x82\x95"sv, 0, CC_WIDE_OTHER},
    {"\x82\x95"sv, 1, CC_WIDE_OTHER},
    {"\x8A\xBF"sv, 0, CC_KANJI},  // kanji "kan"
    {"\x8A\xBF"sv, 1, CC_KANJI},
    {"\x82\xA0"sv, 1, CC_HIRAGANA},
    {"\x81\x42"sv, 1, CC_WIDE_PUNCT},
    // Second bytes in the ASCII range belong to their character.
    {"\x95\x5C"sv, 1, CC_KANJI},     // backslash as second byte
    {"\x83\x7C"sv, 1, CC_KATAKANA},  // vertical bar as second byte
    {"\x8A\x40"sv, 1, CC_KANJI},     // at sign as second byte
    {"\x94\x4C"sv, 1, CC_KANJI},     // letter L as second byte
    {"\x88\xE9"sv, 1, CC_KANJI},     // 0xE9 alone would be a lead byte
    {"\x88\xE9\x88\xE9"sv, 2, CC_KANJI},
    {"\x88\xE9\x88\xE9"sv, 3, CC_KANJI},
    {"a\x88"sv, 1, CC_WIDE_OTHER},  // lone lead byte before the terminator
    {"a\x88"sv, 2, CC_OTHER},
    {"\x81\x20"sv, 0, CC_WIDE_OTHER},
    {"\x81\x20"sv, 1, CC_OTHER},
    {"\x81\x41"sv, 1, CC_WIDE_PUNCT},
    {"ab\0cd"sv, 2, CC_OTHER},  // the NUL
    {"ab\0cd"sv, 3, CC_OTHER},  // past the first NUL
    {"ab"sv, 2, CC_OTHER},
    {"ab"sv, 1000, CC_OTHER},
    {"ab"sv, -1, CC_OTHER},
    {""sv, 0, CC_OTHER},
};

TEST(CharClass, AtPosition)
{
    for (const ClassAtRow& row : kClassAtRows) {
        SCOPED_TRACE(testing::Message() << "text of " << row.text.size() << " bytes, pos " << row.pos);
        EXPECT_EQ(GetCharClassAt(row.text, row.pos), row.expected);
    }
}

TEST(CharClass, KatakanaWordWithProlongedSoundMarks)
{
    // "konpyuutaa": ko n pi yu - ta -
    const std::string_view word = "\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5B\x83\x5E\x81\x5B"sv;
    for (int pos = 0; pos < static_cast<int>(word.size()); ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(GetCharClassAt(word, pos), CC_KATAKANA);
    }
}

// --- case mapping ----------------------------------------------------------

struct CaseRow {
    std::string_view text;
    std::string_view lower;
    std::string_view upper;
};

const CaseRow kCaseRows[] = {
    {"ABCxyz019"sv, "abcxyz019"sv, "ABCXYZ019"sv},
    {"@[`{"sv, "@[`{"sv, "@[`{"sv},
    {"Look Up"sv, "look up"sv, "LOOK UP"sv},
    // Katakana "a" (0x8341) and 0x8361: the second bytes look like 'A' and 'a'.
    {"\x83\x41"sv, "\x83\x41"sv, "\x83\x41"sv},
    {"\x83\x61"sv, "\x83\x61"sv, "\x83\x61"sv},
    {"A\x83\x41z"sv, "a\x83\x41z"sv, "A\x83\x41Z"sv},
    // Pairs are found walking from the start: 0x83 0x83 is one character.
    {"\x83\x83\x41"sv, "\x83\x83\x61"sv, "\x83\x83\x41"sv},
    {"\xB1\xC1"sv, "\xB1\xC1"sv, "\xB1\xC1"sv},
    {"A\x83"sv, "a\x83"sv, "A\x83"sv},  // lone lead byte at the end
    {"A\0B"sv, "a\0B"sv, "A\0B"sv},     // stops at the first NUL
    {""sv, ""sv, ""sv},
};

TEST(CaseMapping, AsciiOnly)
{
    for (const CaseRow& row : kCaseRows) {
        SCOPED_TRACE(std::string(row.text));
        std::string lower(row.text);
        AnsiLower(lower);
        EXPECT_EQ(lower, row.lower);
        std::string upper(row.text);
        AnsiUpper(upper);
        EXPECT_EQ(upper, row.upper);
    }
}

}  // namespace
