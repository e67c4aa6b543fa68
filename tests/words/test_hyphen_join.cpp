/*
 * Checks that a word split by a hyphen at a line end is joined from the line it was picked in and
 * the line before or after. Each table row is run through PickWordSpanAt first, and the span it
 * returns goes to JoinHyphenatedWord, so the rows exercise both functions in sequence. Rows with
 * an expected word also check which half was picked and where the other half lies. A separate test
 * passes spans by hand that the picker is not asked for.
 */
#include "words/hyphen_join.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "words/word_extraction.h"

namespace {

struct JoinRow {
    const char* name;
    std::string_view previous;
    std::string_view entry;
    std::string_view next;
    std::string_view picked;  // the word clicked in `entry` (its first occurrence)
    std::string_view joined;  // empty: no join
    bool bFirstHalf;
    // Half-open byte range of the other half, without the hyphen, counted in its own line: in
    // `next` when bFirstHalf is true, otherwise in `previous`. For "the charac-" it is {4, 10}.
    // Rows that expect no join leave it {} and it is not compared.
    std::pair<int, int> otherSpan;
};

const JoinRow kRows[] = {
    {"FirstHalfAtTheLineEnd", "", "the charac-\r\n", "ters of it\r\n", "charac", "characters", true, {0, 4}},
    {"SecondHalfAtTheLineStart", "the charac-\r\n", "ters of it\r\n", "", "ters", "characters", false, {4, 10}},
    {"BlanksAroundBothHalves", "", "   begin-  \t\r\n", "     ning is\r\n", "begin", "beginning", true, {5, 9}},
    {"SecondHalfIndented", "  begin-\r\n", "     ning is\r\n", "", "ning", "beginning", false, {2, 7}},
    {"SecondHalfBeforePunctuation", "", "charac-", "ters.", "charac", "characters", true, {0, 4}},
    {"NoLineEndAtAll", "charac-", "ters", "", "ters", "characters", false, {0, 6}},
    {"OneLetterFirstHalf", "", "an e-\r\n", "mail\r\n", "e", "email", true, {0, 4}},
    {"CapitalFirstHalf", "", "Charac-\r\n", "ters\r\n", "Charac", "Characters", true, {0, 4}},
    // Not a half.
    {"WordBeforeTheHyphenIsNotTheLast", "", "one-two three-\r\n", "fold\r\n", "one", "", false, {}},
    {"NotTheFirstWordOfItsLine", "charac-\r\n", "so ters\r\n", "", "ters", "", false, {}},
    {"TextAfterTheHyphen", "", "charac- x\r\n", "ters\r\n", "charac", "", false, {}},
    {"BlankLineBetween", "", "charac-\r\n", "\r\n", "charac", "", false, {}},
    {"BlankLineBefore", "\r\n", "ters\r\n", "", "ters", "", false, {}},
    {"NoNextLine", "", "charac-\r\n", "", "charac", "", false, {}},
    {"NextLineCapitalised", "", "see charac-\r\n", "Ters\r\n", "charac", "", false, {}},
    {"SecondHalfCapitalised", "see charac-\r\n", "Ters\r\n", "", "Ters", "", false, {}},
    {"NextLineANumber", "", "page-\r\n", "42 of\r\n", "page", "", false, {}},
    {"SecondHalfWithDigits", "", "page-\r\n", "x86\r\n", "page", "", false, {}},
    {"FirstHalfWithDigits", "", "x86-\r\n", "compatible\r\n", "x86", "", false, {}},
    {"DoubleHyphenOption", "", "the --\r\n", "option\r\n", "the", "", false, {}},
    {"OptionPieceBeforeTheHyphen", "", "use --no-\r\n", "edit here\r\n", "no", "", false, {}},
    {"SecondHalfAfterAnOptionPiece", "use --no-\r\n", "edit here\r\n", "", "edit", "", false, {}},
    {"PreviousEndsInDoubleHyphen", "wait--\r\n", "then go\r\n", "", "then", "", false, {}},
    {"PreviousEndsWithoutHyphen", "charac\r\n", "ters\r\n", "", "ters", "", false, {}},
    {"DoubleByteSecondHalf", "", "charac-\r\n", "\x82\xA0\r\n", "charac", "", false, {}},
};

class HyphenJoinTest : public ::testing::TestWithParam<JoinRow> {};

TEST_P(HyphenJoinTest, JoinsOnlyTheHalvesOfAWordBrokenAtTheLineEnd)
{
    const JoinRow& row = GetParam();
    const std::size_t at = row.entry.find(row.picked);
    // Stops here on a mistyped row, before npos is narrowed to an int.
    ASSERT_NE(at, std::string_view::npos);
    const std::pair<int, int> span = PickWordSpanAt(row.entry, static_cast<int>(at));
    // Pins the span to the picked word alone, so a failure below concerns the join and not the
    // picker. For "charac-" the span must be {0, 6}, leaving the hyphen out.
    ASSERT_EQ(row.entry.substr(static_cast<std::size_t>(span.first), static_cast<std::size_t>(span.second - span.first)),
              row.picked);
    const std::optional<CHyphenJoin> join = JoinHyphenatedWord(row.entry, span, row.previous, row.next);
    if (row.joined.empty()) {
        // The message reads join->word only when the check fails, which is when a join exists.
        EXPECT_FALSE(join.has_value()) << join->word;
        return;
    }
    ASSERT_TRUE(join.has_value());
    EXPECT_EQ(join->word, row.joined);
    EXPECT_EQ(join->bFirstHalf, row.bFirstHalf);
    EXPECT_EQ(join->otherSpan, row.otherSpan);
}

INSTANTIATE_TEST_SUITE_P(Rows, HyphenJoinTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HyphenJoin, AnEmptyOrOutOfRangeSpanJoinsNothing)
{
    // "charac-" has 7 bytes and "ters" would complete it, so the span alone must cause each
    // refusal: empty, ending past the text, or starting before it.
    EXPECT_FALSE(JoinHyphenatedWord("charac-", {0, 0}, "", "ters"));
    EXPECT_FALSE(JoinHyphenatedWord("charac-", {0, 40}, "", "ters"));
    EXPECT_FALSE(JoinHyphenatedWord("charac-", {-1, 6}, "", "ters"));
}

}  // namespace
