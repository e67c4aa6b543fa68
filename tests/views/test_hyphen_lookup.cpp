// A double-click on a half of a word hyphenated at a line end, on the real
// panes over an index built from a small dictionary.
#include <gtest/gtest.h>

#include "index/index_builder.h"
#include "pane_fixture.h"
#include "profile/reading_options.h"

namespace {

using Lines = std::vector<std::string>;

class HyphenLookupTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        UseDictionary(m_dict);
        CIndexBuilder().Build(Path("index"), {Path("dict.txt")});
        ASSERT_TRUE(WriteProfileString("Index", "Dir", Path("index") + "/"));
        MakePanes();
        SetText({"The charac-\r\n", "ters of a pre-\r\n", "fix and appli-\r\n", "cations.\r\n"});
        Settle();
    }

    Lines Results() const
    {
        Lines lines;
        for (std::string_view entry : m_pDoc->m_resultList)
            lines.emplace_back(entry.substr(0, entry.size() - 2));
        return lines;
    }

    // Double-clicks the word that `before` ends in, on text row `row`.
    void DoubleClick(Qt::MouseButton button, int row, const std::string& before)
    {
        const QFontMetrics fm(*m_pText->GetDisplayFont(), m_pText->viewport());
        const int h = m_pText->GetTextMetrics().tmHeight;
        const QPoint point(fm.horizontalAdvance(QString::fromStdString(before)) - 1, 1 + row * h + h / 2);
        QTest::mouseDClick(m_pText->viewport(), button, Qt::NoModifier, point);
        Settle();
    }

    // "prefix" is not there, nor a base form of it.
    const std::string m_dict =
        "characters n. letters\r\n"
        "ters a fragment\r\n"
        "fix v. to mend\r\n"
        "application n. a request\r\n";
    CStatusRecorder m_recorder;
};

struct CHalfCase {
    const char* name;
    int row;
    const char* before;  // the row's text up to the picked word's last byte
    bool bJoin;          // JoinHyphens
    Lines results;
    const char* status;
    CTextMatch marked;  // only the picked half
};

class HyphenHalfTest : public HyphenLookupTest, public ::testing::WithParamInterface<CHalfCase> {};

TEST_P(HyphenHalfTest, TheAutomaticLookupTakesTheWholeWordWhenItFindsLines)
{
    const CHalfCase& c = GetParam();
    ASSERT_TRUE(SetReadingOption(EReadingOption::joinHyphens, c.bJoin));
    DoubleClick(Qt::LeftButton, c.row, c.before);
    EXPECT_EQ(Results(), c.results);
    ASSERT_FALSE(m_recorder.m_messages.empty());
    EXPECT_EQ(m_recorder.m_messages.back(), c.status);
    const std::optional<CTextMatch> marked = m_pText->MarkedMatch();
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(marked->nEntry, c.marked.nEntry);
    EXPECT_EQ(marked->nBegin, c.marked.nBegin);
    EXPECT_EQ(marked->nEnd, c.marked.nEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Halves, HyphenHalfTest,
    ::testing::Values(
        CHalfCase{"FirstHalf", 0, "The charac", true, {"characters n. letters"}, "characters: 1 行", {0, 4, 10}},
        CHalfCase{"SecondHalf", 1, "ters", true, {"characters n. letters"}, "characters: 1 行", {1, 0, 4}},
        CHalfCase{"SwitchOffFirstHalf", 0, "The charac", false, {}, "charac: 0 行", {0, 4, 10}},
        CHalfCase{"SwitchOffSecondHalf", 1, "ters", false, {"ters a fragment"}, "ters: 1 行", {1, 0, 4}},
        // The whole word finds nothing: the half is looked up as it was.
        CHalfCase{"WholeFindsNothing", 2, "fix", true, {"fix v. to mend"}, "fix: 1 行", {2, 0, 3}},
        // The whole word finds lines through its base form.
        CHalfCase{"WholeThroughItsBaseForm", 3, "cations", true, {"application n. a request"},
                  "applications → application: 1 行", {3, 0, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HyphenLookupTest, TheManualDialogShowsTheWholeWord)
{
    m_dialogs.m_manual = [](const std::string& word) { return word; };
    DoubleClick(Qt::RightButton, 1, "ters");
    EXPECT_EQ(m_dialogs.m_manualWordsShown, (Lines{"characters"}));
    EXPECT_EQ(Results(), (Lines{"characters n. letters"}));

    ASSERT_TRUE(SetReadingOption(EReadingOption::joinHyphens, false));
    DoubleClick(Qt::RightButton, 0, "The charac");
    EXPECT_EQ(m_dialogs.m_manualWordsShown, (Lines{"characters", "charac"}));
}

}  // namespace
