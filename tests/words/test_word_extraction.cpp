#include "words/word_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// --- word picker -----------------------------------------------------------

struct PickRow {
    std::string_view line;
    int index;
    std::string_view expected;
};

const PickRow kPickRows[] = {
    {"The cat sat."sv, 0, "The"sv},
    {"The cat sat."sv, 2, "The"sv},
    {"The cat sat."sv, 3, "cat"sv},  // the space before a word picks that word
    {"The cat sat."sv, 4, "cat"sv},
    {"The cat sat."sv, 5, "cat"sv},
    {"The cat sat."sv, 6, "cat"sv},
    {"The cat sat."sv, 7, "sat"sv},
    {"The cat sat."sv, 10, "sat"sv},
    {"The cat sat."sv, 11, ""sv},  // the final full stop
    {"  word"sv, 0, ""sv},
    {"  word"sv, 1, "word"sv},
    {"  word"sv, 5, "word"sv},
    {"nospace"sv, 0, "nospace"sv},
    {"nospace"sv, 3, "nospace"sv},
    {"nospace"sv, 6, "nospace"sv},
    {"don't"sv, 1, "don"sv},
    {"don't"sv, 3, "t"sv},
    {"don't"sv, 4, "t"sv},
    {"well-known"sv, 2, "well"sv},
    {"well-known"sv, 7, "known"sv},
    {"in 1990s."sv, 4, "1990s"sv},
    {"a\tb"sv, 1, "b"sv},
    // Second bytes that are ASCII punctuation split the line, even inside a
    // double-byte character: "a" + hyou (0x955C) + ji (0x8EA6) + "b".
    {"a\x95\x5C\x8E\xA6" "b"sv, 0, "a\x95"sv},
    {"a\x95\x5C\x8E\xA6" "b"sv, 1, "a\x95"sv},
    {"a\x95\x5C\x8E\xA6" "b"sv, 2, "\x8E\xA6" "b"sv},
    {"a\x95\x5C\x8E\xA6" "b"sv, 4, "\x8E\xA6" "b"sv},
    {"x\x8A\x40y"sv, 0, "x\x8A"sv},  // at sign as second byte
    {"x\x8A\x40y"sv, 3, "y"sv},
    {"\x83\x7C\x83\x8B"sv, 0, "\x83"sv},  // vertical bar as second byte
    {"\x83\x7C\x83\x8B"sv, 3, "\x83\x8B"sv},
    // "nihongo": the second byte of hon is '{'.
    {"\x93\xFA\x96\x7B\x8C\xEA"sv, 0, "\x93\xFA\x96"sv},
    {"\x93\xFA\x96\x7B\x8C\xEA"sv, 5, "\x8C\xEA"sv},
    // Double-byte characters without such second bytes stay whole.
    {"\x82\xE8\x82\xF1\x82\xB2 x"sv, 2, "\x82\xE8\x82\xF1\x82\xB2"sv},
    // Half-width katakana, punctuation included, never separate.
    {"\xB1\xB2 \xB3"sv, 0, "\xB1\xB2"sv},
    {"\xB1\xB2 \xB3"sv, 3, "\xB3"sv},
    {"\xB1\xA1\xB2"sv, 0, "\xB1\xA1\xB2"sv},
    {"ab\x88"sv, 2, "ab\x88"sv},  // lone lead byte at the end
    // Indexes outside the line are taken as its nearest byte.
    {"cat dog"sv, -5, "cat"sv},
    {"cat dog"sv, 7, "dog"sv},
    {"cat dog"sv, 1000, "dog"sv},
    {"cat."sv, 4, ""sv},
    {""sv, 0, ""sv},
    {""sv, -1, ""sv},
    // The line ends at its first NUL.
    {"ab\0cd"sv, 4, "ab"sv},
    {"ab\0cd"sv, 0, "ab"sv},
};

TEST(PickWordAt, Table)
{
    for (const PickRow& row : kPickRows) {
        SCOPED_TRACE(testing::Message() << "line \"" << row.line << "\" index " << row.index);
        EXPECT_EQ(PickWordAt(row.line, row.index), row.expected);
    }
}

// --- tokenizer -------------------------------------------------------------

std::vector<std::string> Tokenize(CWordTokenizer& tokenizer, std::string& buffer)
{
    std::vector<std::string> tokens;
    for (char* t = tokenizer.Next(buffer.data()); t != nullptr; t = tokenizer.Next(nullptr)) {
        EXPECT_GE(t, buffer.data());
        EXPECT_LT(t, buffer.data() + buffer.size());
        tokens.emplace_back(t);
    }
    return tokens;
}

struct TokenRow {
    std::string_view text;
    std::vector<std::string> tokens;
};

const TokenRow kTokenRows[] = {
    {"look up"sv, {"look", "up"}},
    {"Look Up"sv, {"Look", "Up"}},
    {"  hello  "sv, {"hello"}},
    {"'tis dogs'"sv, {"tis", "dogs"}},
    {"U.S.A."sv, {"U", "S", "A"}},
    {"a\tb\nc"sv, {"a", "b", "c"}},
    {""sv, {}},
    {"..."sv, {}},
    {"  "sv, {}},
    // Separators between digits stay.
    {"3.14"sv, {"3.14"}},
    {"1,000"sv, {"1,000"}},
    {"1 000"sv, {"1 000"}},
    {"1'000"sv, {"1'000"}},
    {"pi 3.14."sv, {"pi", "3.14"}},
    {"1 a"sv, {"1", "a"}},
    {"a 1"sv, {"a", "1"}},
    {"3. 5"sv, {"3", "5"}},
    // Apostrophes between letters stay.
    {"don't"sv, {"don't"}},
    {"rock'n'roll"sv, {"rock'n'roll"}},
    {"it's."sv, {"it's"}},
    {"'a'b"sv, {"a'b"}},
    {"don''t"sv, {"don", "t"}},
    {"a'1"sv, {"a", "1"}},
    {"dogs' bones"sv, {"dogs", "bones"}},
    // Double-byte characters keep both bytes, whatever the second byte is.
    {"\x93\xFA\x96\x7B\x8C\xEA"sv, {"\x93\xFA\x96\x7B\x8C\xEA"}},
    {"\x95\x5C\x8E\xA6"sv, {"\x95\x5C\x8E\xA6"}},
    {"\x83\x5C\x81\x5B\x83\x58 code"sv, {"\x83\x5C\x81\x5B\x83\x58", "code"}},
    {"x\x8A\x40y|\x83\x7Cz"sv, {"x\x8A\x40y", "\x83\x7Cz"}},
    {"\x81 a"sv, {"\x81 a"}},  // a lead byte takes even a space with it
    // A lone lead byte at the end stays in the token.
    {"ab\x88"sv, {"ab\x88"}},
    {"a \x88"sv, {"a", "\x88"}},
    // The string ends at its first NUL; nothing after it is scanned.
    {"ab\x88\0c d"sv, {"ab\x88"}},
    {"x\0y"sv, {"x"}},
    {"\xB1\xB2 \xB3"sv, {"\xB1\xB2", "\xB3"}},
};

TEST(WordTokenizer, Table)
{
    for (const TokenRow& row : kTokenRows) {
        SCOPED_TRACE(std::string(row.text));
        std::string buffer(row.text);
        CWordTokenizer tokenizer;
        EXPECT_EQ(Tokenize(tokenizer, buffer), row.tokens);
        EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
    }
}

TEST(WordTokenizer, TerminatesTokensInPlace)
{
    std::string buffer = "look  up.";
    CWordTokenizer tokenizer;
    char* first = tokenizer.Next(buffer.data());
    EXPECT_EQ(first, buffer.data());
    char* second = tokenizer.Next(nullptr);
    EXPECT_EQ(second, buffer.data() + 6);
    EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
    // Only the separators that ended a token were overwritten.
    EXPECT_EQ(buffer, std::string_view("look\0 up\0"sv));
}

TEST(WordTokenizer, NewStringAbandonsTheOld)
{
    std::string a = "look up";
    std::string b = "cat dog";
    CWordTokenizer tokenizer;
    EXPECT_STREQ(tokenizer.Next(a.data()), "look");
    EXPECT_STREQ(tokenizer.Next(b.data()), "cat");
    EXPECT_STREQ(tokenizer.Next(nullptr), "dog");
    EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
    EXPECT_EQ(a, "look\0up"sv);
}

TEST(WordTokenizer, EmptyStringKeepsTheSavedPosition)
{
    std::string a = "look up";
    char empty[] = "";
    CWordTokenizer tokenizer;
    EXPECT_STREQ(tokenizer.Next(a.data()), "look");
    EXPECT_EQ(tokenizer.Next(empty), nullptr);
    EXPECT_STREQ(tokenizer.Next(nullptr), "up");
    EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
}

TEST(WordTokenizer, ExhaustedStaysExhausted)
{
    CWordTokenizer tokenizer;
    EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
    std::string a = "word";
    EXPECT_STREQ(tokenizer.Next(a.data()), "word");
    EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
    EXPECT_EQ(tokenizer.Next(nullptr), nullptr);
}

// --- whole-word test -------------------------------------------------------

struct WholeWordRow {
    std::string_view line;
    int start;
    int length;
    bool expected;
};

const WholeWordRow kWholeWordRows[] = {
    {"The cat sat."sv, 4, 3, true},
    {"concatenate"sv, 3, 3, false},
    {"a cat's"sv, 2, 3, true},
    {"a cat-like"sv, 2, 3, true},
    {"a cats"sv, 2, 3, false},
    {"a scat"sv, 3, 3, false},
    {"look up here"sv, 0, 7, true},
    // neko (0x944C, second byte 'L') then "cat".
    {"\x94\x4C" "cat"sv, 2, 3, true},
    {"a cat\x81\x5B"sv, 2, 3, true},  // prolonged sound mark on the right
    // The start of the line is a change of class.
    {"cat sat"sv, 0, 3, true},
    {"cats"sv, 0, 3, false},
    {"cat"sv, 0, 3, true},
    {" x"sv, 0, 1, true},
    {"\x81\x40x"sv, 0, 2, true},
    // A match at the end of the line meets the terminator (class 9).
    {"the cat"sv, 4, 3, true},
    {"a "sv, 1, 1, false},
    {"a b\r\n"sv, 2, 1, true},
    // Second bytes in the ASCII range belong to their character.
    {"\x95\x5C"sv, 1, 1, false},
    {"\x8A\x40"sv, 1, 1, false},
    {"\x83\x7Cy"sv, 1, 1, false},
    {"\x83\x7Cy"sv, 2, 1, true},
    {"\x95\x5C" "abc"sv, 2, 3, true},
    // Runs of Japanese classes.
    {"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5B"sv, 0, 4, false},
    {"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5B"sv, 0, 10, true},
    {"\x8A\xBF\x82\xA0"sv, 0, 2, true},  // kanji then hiragana
    {"ab\xB1\xB2"sv, 0, 2, true},
    {"\xB1\xB2\xB3"sv, 1, 1, false},
    // Matches that do not lie within the line.
    {"cat"sv, -1, 3, false},
    {"cat"sv, 0, 0, false},
    {"cat"sv, 1, 3, false},
    {"cat\0dog"sv, 4, 3, false},
    {"cat\0dog"sv, 0, 3, true},
};

TEST(IsWholeWordAt, Table)
{
    for (const WholeWordRow& row : kWholeWordRows) {
        SCOPED_TRACE(testing::Message() << "line \"" << row.line << "\" start " << row.start << " length "
                                        << row.length);
        EXPECT_EQ(IsWholeWordAt(row.line, row.start, row.length), row.expected);
    }
}

}  // namespace
