/*
 * Checks a text search at two levels: inside one line, where FirstIn and LastIn give byte offsets,
 * and over a list of lines, where Find starts at a place and goes round the ends of the list.
 * Tables of cases feed the same finder calls, and separate tests cover start places, a single
 * match and a very long list. Throughout, letters match without regard to case and a CP932
 * double-byte character counts as one unit. No match is -1 within a line and an empty optional in
 * a list.
 */
#include "doc/text_find.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "doc/sorted_string_list.h"

namespace {

// Appends in the order given, so a line's index in the list is its position in the braces. The
// expected places rely on that.
void Fill(CSortedStringList& list, std::initializer_list<std::string_view> lines)
{
    for (std::string_view line : lines)
        list.AddTail(line);
}

struct SLineCase {
    const char* name;
    std::string_view line;
    // Has to begin and end on character boundaries of the line. In AcrossTwoCharacters the bytes
    // 88 9F do occur at offset 1, but as the trail of one character and the lead of the next, so
    // the answer is -1.
    std::string_view needle;
    // When set, a hit inside a longer word is skipped: "there, the other" has hits at 0, 7 and 12,
    // and only 7 counts. A letter next to a double-byte character does not join it into one word,
    // as KanjiWordWhole shows.
    bool bWholeWord;
    int nFirst;  // FirstIn(line, 0)
    int nLast;   // LastIn(line, INT_MAX)
};

// ア = 83 41 (a trail byte that is "A"), ｈ = 82 88, 濬 = 9F 40, 亜 = 88 9F.
constexpr SLineCase kLineCases[] = {
    {"CaseBlind", "The cat and THE dog", "the", false, 0, 12},
    {"NeedleFolded", "the end", "THE", false, 0, 0},
    {"InsideWords", "there, other", "the", false, 0, 8},
    {"WholeWordSkipsParts", "there, the other", "the", true, 7, 7},
    {"WholeWordAtLineEnds", "the", "the", true, 0, 0},
    {"Overlapping", "aaaa", "aa", false, 0, 2},
    {"Missing", "nothing here", "zebra", false, -1, -1},
    {"LongerThanLine", "ab", "abc", false, -1, -1},
    {"TrailByteIsNoLetter", "\x83\x41", "a", false, -1, -1},
    {"TrailByteNotFolded", "\x83\x61", "\x83\x41", false, -1, -1},
    {"AcrossTwoCharacters", "\x82\x88\x9F\x40", "\x88\x9F", false, -1, -1},
    {"WholeCharacters", "\x82\x88\x88\x9F", "\x88\x9F", false, 2, 2},
    {"AfterDoubleByte", "\x83\x41" "A", "a", false, 2, 2},
    {"WholeWordAfterTrailLetter", "b\x83\x41" "b", "\x83\x41", true, 1, 1},
    {"WholeWordBeforeTrailLetter", "\x83\x41" "b", "b", true, 2, 2},
    {"KanjiWordWhole", "\x88\x9F" "abc", "\x88\x9F", true, 0, 0},
    {"EndsInsideCharacter", "a\x88\x9F", "a\x88", false, -1, -1},
};

class LineFind : public testing::TestWithParam<SLineCase> {};

// Matches may share bytes: "aa" starts at 0, 1 and 2 in "aaaa", so the two directions give 0 and
// 2.
TEST_P(LineFind, FirstAndLast)
{
    const SLineCase& c = GetParam();
    const CTextFinder finder(c.needle, c.bWholeWord);
    EXPECT_EQ(finder.FirstIn(c.line, 0), c.nFirst);
    EXPECT_EQ(finder.LastIn(c.line, INT_MAX), c.nLast);
}

INSTANTIATE_TEST_SUITE_P(TextFind, LineFind, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The hits start at 0, 3 and 6. FirstIn accepts a start at the given offset or later, LastIn only
// one before it, so LastIn from 6 gives 3.
TEST(TextFind, StepsFromAPlaceInLine)
{
    const CTextFinder finder("ab", false);
    EXPECT_EQ(finder.FirstIn("ab ab ab", 1), 3);
    EXPECT_EQ(finder.FirstIn("ab ab ab", 7), -1);
    EXPECT_EQ(finder.LastIn("ab ab ab", 6), 3);
    EXPECT_EQ(finder.LastIn("ab ab ab", 0), -1);
}

struct SListCase {
    const char* name;
    CTextPlace from;
    bool bBackward;
    // Line index, first byte and the byte after the last: {0, 4, 7} covers bytes 4 to 6.
    std::optional<CTextMatch> expected;
};

// Matches of "cat": (0, 4), (2, 0), (2, 8).
const SListCase kListCases[] = {
    {"ForwardFromStart", {0, 0}, false, CTextMatch{0, 4, 7}},
    {"ForwardAtMatch", {0, 4}, false, CTextMatch{0, 4, 7}},
    {"ForwardPastMatch", {0, 5}, false, CTextMatch{2, 0, 3}},
    {"ForwardInLine", {2, 1}, false, CTextMatch{2, 8, 11}},
    {"ForwardWrapsRound", {2, 9}, false, CTextMatch{0, 4, 7}},
    {"BackwardFromEnd", {3, 0}, true, CTextMatch{2, 8, 11}},
    {"BackwardInLine", {2, 8}, true, CTextMatch{2, 0, 3}},
    {"BackwardPastLines", {2, 0}, true, CTextMatch{0, 4, 7}},
    {"BackwardWrapsRound", {0, 4}, true, CTextMatch{2, 8, 11}},
    {"PastTheEndForward", {99, 0}, false, CTextMatch{0, 4, 7}},
    {"PastTheEndBackward", {99, 0}, true, CTextMatch{2, 8, 11}},
};

class ListFind : public testing::TestWithParam<SListCase> {};

TEST_P(ListFind, Steps)
{
    const SListCase& c = GetParam();
    CSortedStringList list;
    Fill(list, {"the cat sat", "on the mat", "Cat and CAT", "end"});
    const CTextFinder finder("cat", true);
    EXPECT_EQ(finder.Find(list, c.from, c.bBackward), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TextFind, ListFind, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFind, OnlyMatchIsFoundRoundFromItself)
{
    CSortedStringList list;
    Fill(list, {"one", "two cat", "three"});
    const CTextFinder finder("CAT", false);
    const CTextMatch only{1, 4, 7};
    EXPECT_EQ(finder.Find(list, {1, 5}, false), only);
    EXPECT_EQ(finder.Find(list, {1, 4}, true), only);
    // A full round without a hit has to end the search.
    EXPECT_EQ(CTextFinder("dog", false).Find(list, {1, 0}, false), std::nullopt);
    // An empty needle matches nothing, not every place.
    EXPECT_EQ(CTextFinder("", false).Find(list, {0, 0}, false), std::nullopt);
    CSortedStringList empty;
    EXPECT_EQ(finder.Find(empty, {0, 0}, false), std::nullopt);
}

TEST(TextFind, MillionLinesBothWaysAndRound)
{
    CSortedStringList list;
    constexpr std::size_t kLines = 1'000'000;
    for (std::size_t i = 0; i < kLines; ++i)
        list.AddTail(i == 500'000 ? "a Needle in the middle" : i == kLines - 1 ? "last needle" : "plain words of a line");
    const CTextFinder finder("needle", true);
    EXPECT_EQ(finder.Find(list, {0, 0}, false), (CTextMatch{500'000, 2, 8}));
    EXPECT_EQ(finder.Find(list, {500'000, 3}, false), (CTextMatch{kLines - 1, 5, 11}));
    EXPECT_EQ(finder.Find(list, {kLines - 1, 6}, false), (CTextMatch{500'000, 2, 8}));
    EXPECT_EQ(finder.Find(list, {500'000, 2}, true), (CTextMatch{kLines - 1, 5, 11}));
    EXPECT_EQ(finder.Find(list, {kLines - 1, 0}, true), (CTextMatch{500'000, 2, 8}));
}

}  // namespace
