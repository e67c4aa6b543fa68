#include "words/word_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "words/word_extraction.h"

namespace {

using namespace std::string_view_literals;

struct MarkRow {
    const char* name;
    std::string_view line;
    std::vector<std::string> words;
    std::vector<CByteRange> expected;
};

const MarkRow kMarkRows[] = {
    {"WholeWordsOnly", "harbour harbours harbour.", {"harbour"}, {{0, 7}, {17, 24}}},
    {"CaseBlindForAsciiLetters", "Harbour HARBOUR hArBoUr", {"harbour"}, {{0, 7}, {8, 15}, {16, 23}}},
    {"InsideAWordNotMarked", "theatre other the", {"the"}, {{14, 17}}},
    {"DigitsBelongToTheWord", "go2 go 2go", {"go"}, {{4, 6}}},
    {"PunctuationBounds", "(cat),cat;cat's", {"cat"}, {{1, 4}, {6, 9}, {10, 13}}},
    {"LineEndBoundsTheLastWord", "a cat\r\n", {"cat"}, {{2, 5}}},
    {"Phrase", "to look up a word, Look Up", {"look up"}, {{3, 10}, {19, 26}}},
    {"PhraseInsideLongerWords", "outlook up; look upward", {"look up"}, {}},
    {"SeveralFormsSorted", "went go goes", {"go", "went"}, {{0, 4}, {5, 7}}},
    {"OverlappingFormsJoined", "look up", {"look up", "up"}, {{0, 7}}},
    {"EmptyWordMarksNothing", "abc", {""}, {}},
    {"NothingAfterANul", "cat\0cat"sv, {"cat"}, {{0, 3}}},
    // A double-byte character whose second byte is 'A' (0x8341, katakana a)
    // holds no letter A: case-blind matching must not find "a" there.
    {"NoMatchOnASecondByte", "\x83\x41 a", {"a"}, {{3, 4}}},
    // Between double-byte characters (hiragana ha, no) a word is bounded by
    // the change of class.
    {"BoundedByDoubleByteText", "\x82\xCD" "cat" "\x82\xCC", {"cat"}, {{2, 5}}},
    // A second byte that looks like ASCII punctuation belongs to its
    // character (hyou, 0x955C), whose class bounds the word after it.
    {"AfterACharacterWithAPunctuationSecondByte", "x\x95\x5C" "b", {"b"}, {{3, 4}}},
};

class WordMarksTest : public ::testing::TestWithParam<MarkRow> {};

TEST_P(WordMarksTest, FindsTheWholeWordOccurrences)
{
    const MarkRow& row = GetParam();
    std::vector<CByteRange> marks{{99, 100}};  // cleared first
    FindWordMarks(row.line, row.words, marks);
    ASSERT_EQ(marks.size(), row.expected.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].nBegin, row.expected[i].nBegin) << i;
        EXPECT_EQ(marks[i].nEnd, row.expected[i].nEnd) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, WordMarksTest, ::testing::ValuesIn(kMarkRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The marks agree with the whole-word test itself at every position of lines
// that mix cases, digits, punctuation and double-byte text.
TEST(WordMarksOracle, AgreesWithTheWholeWordTestEverywhere)
{
    const std::string_view lines[] = {
        "The the THE theme; the-the (the)\x82\xCDthe\x82\xCC 2the the2 the",
        "\x83\x41the\x83\x41 the\x95\x5Cthe the",
        "the",
    };
    const std::vector<std::string> words{"the"};
    for (const std::string_view line : lines) {
        std::vector<CByteRange> marks;
        FindWordMarks(line, words, marks);
        std::vector<CByteRange> expected;
        std::string lower(line);
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        for (int p = 0; p + 3 <= static_cast<int>(line.size()); ++p) {
            // The oracle walks the whole line each time, the long way.
            if (lower.compare(static_cast<std::size_t>(p), 3, "the") == 0 && IsWholeWordAt(line, p, 3))
                expected.push_back({p, p + 3});
        }
        EXPECT_EQ(marks, expected) << line;
    }
}

}  // namespace
