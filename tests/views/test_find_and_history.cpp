// Find in the text pane through the document window's find bar, and the
// lookup history of a window, on real panes and a real index.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/resource.h"
#include "views/find_bar.h"
#include "views/lookup_history.h"
#include "views/split_frame.h"

namespace {

using Lines = std::vector<std::string>;

// Builds a shown split frame on the document of the base fixture and drives its find bar by
// commands and keys. The tests read the result from the mark in the text pane, the bar's state
// text and the count of beeps.
class FindBarTest : public CPaneTest {
protected:
    void SetUp() override
    {
        // The base comes first because MakeFrame hands the frame a plain pointer to m_pDoc.
        CPaneTest::SetUp();
        MakeFrame();
    }
    void TearDown() override
    {
        // The frame goes before the base tears down, so it does not outlive the document it points
        // to.
        m_pFrame.reset();
        CPaneTest::TearDown();
    }
    void MakeFrame()
    {
        // Without this reset the assignment below would build the new frame while the old one
        // still stands on the same document.
        m_pFrame.reset();
        m_pFrame = std::make_unique<CSplitFrame>(m_pDoc.get());
        // The fixed size limits how many rows are shown; the tests on scrolling count on it being
        // far fewer than their lines.
        m_pFrame->resize(480, 260);
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame.get()));
    }
    // The cast is unchecked: pane 0 of the frame must be the text pane.
    CZelmoraView& Text() const { return *static_cast<CZelmoraView*>(m_pFrame->GetPane(0)); }
    CFindBar& Bar() const { return *m_pFrame->GetFindBar(); }
    // The field is found by its object name, so renaming it in the bar breaks the tests here.
    QLineEdit& Field() const { return *Bar().findChild<QLineEdit*>(QStringLiteral("findText")); }

    // Searches as a user does: open the bar, type, press Enter. The check box is set on each call,
    // so a whole-word search does not carry over to the next. The search goes on from the current
    // mark, not from the top, which matters when a test calls this more than once.
    void Find(const QString& needle, bool bWholeWord = false)
    {
        ASSERT_TRUE(m_pFrame->OnCommand(ID_EDIT_FIND));
        Field().setText(needle);
        Bar().findChild<QCheckBox*>(QStringLiteral("findWholeWord"))->setChecked(bWholeWord);
        QTest::keyClick(&Field(), Qt::Key_Return);
        Settle();
    }
    void Step(bool bBackward)
    {
        ASSERT_TRUE(m_pFrame->OnCommand(bBackward ? ID_EDIT_FIND_PREV : ID_EDIT_FIND_NEXT));
        Settle();
    }
    // Empty while nothing is marked. A match is the entry and its begin and end in bytes, the end
    // not included.
    std::optional<CTextMatch> Marked() const { return Text().MarkedMatch(); }

    // The match lies on a row the pane shows.
    bool IsInSight(const CTextMatch& match) const
    {
        // At least 1, as the height is divided by below.
        const int h = std::max(1, Text().GetTextMetrics().tmHeight);
        // The division drops a row cut off at the bottom edge, so a match there counts as out of
        // sight.
        const int shown = Text().viewport()->height() / h;
        for (const CPaneRow& row : Text().RowsFrom(Text().GetTopRow(), shown)) {
            // Only the start of the match is checked; a match that wraps onto the next row counts
            // by its first byte.
            if (row.nEntry == match.nEntry && match.nBegin >= row.span.nBegin && match.nBegin < row.span.nEnd)
                return true;
        }
        return false;
    }

    std::unique_ptr<CSplitFrame> m_pFrame;
};

TEST_F(FindBarTest, StepsBothWaysRoundAMillionLinesAndKeepsTheMatchInSight)
{
    constexpr std::size_t kLines = 1'000'000;
    Lines lines(kLines, "plain words of a line");
    lines[10] = "the Needle near the top";
    // Two matches in one entry, at 2 to 8 and 23 to 29, in different case: a step has to stop at
    // both and not jump on to the next entry.
    lines[kLines - 2] = "a needle near the end, NEEDLE again";
    SetText(lines);
    Settle();
    Find(QStringLiteral("needle"));
    EXPECT_TRUE(Bar().isVisible());
    ASSERT_EQ(Marked(), (CTextMatch{10, 4, 10}));
    EXPECT_TRUE(IsInSight(*Marked()));

    Step(false);
    // This step crosses almost the whole million lines, from entry 10 to entry 999998.
    ASSERT_EQ(Marked(), (CTextMatch{kLines - 2, 2, 8}));
    EXPECT_TRUE(IsInSight(*Marked()));
    // The top row must be near the end: the pane scrolled to the match and did not just mark it.
    EXPECT_GT(Text().GetTopRow(), kLines - 20);
    // The state text is empty as long as the search has not gone round.
    EXPECT_EQ(Bar().GetState(), QString());
    Step(false);
    EXPECT_EQ(Marked(), (CTextMatch{kLines - 2, 23, 29}));
    // Past the end it goes round to the top, and says so.
    Step(false);
    ASSERT_EQ(Marked(), (CTextMatch{10, 4, 10}));
    EXPECT_TRUE(IsInSight(*Marked()));
    EXPECT_EQ(Bar().GetState(), QString::fromUtf8(kStrFindWrappedToTop));
    Step(true);
    // Going back from the first match lands on the later of the two in the entry, as the search
    // runs backward within a line too.
    EXPECT_EQ(Marked(), (CTextMatch{kLines - 2, 23, 29}));
    EXPECT_EQ(Bar().GetState(), QString::fromUtf8(kStrFindWrappedToEnd));
    EXPECT_TRUE(IsInSight(*Marked()));
    Step(true);
    EXPECT_EQ(Marked(), (CTextMatch{kLines - 2, 2, 8}));
    // Going round is no miss, so it does not beep.
    EXPECT_EQ(m_feedback.m_nBeeps, 0);
}

TEST_F(FindBarTest, WholeWordsAndMissesAndDoubleByteText)
{
    // 亜 is 88 9F; ｈ濬 is 82 88 9F 40 and holds those bytes across its characters.
    SetText({"there, other", "\x82\x88\x9F\x40 \x88\x9F", "then the end"});
    Settle();
    Find(QStringLiteral("the"), true);
    // "there", "other" and "then" all hold the letters but not as a word; the first whole word is
    // at 5 in the last entry.
    EXPECT_EQ(Marked(), (CTextMatch{2, 5, 8}));
    Find(QStringLiteral("the"));
    EXPECT_EQ(Marked(), (CTextMatch{0, 0, 3})) << "on from the match and round: parts of words now count";
    Find(QString::fromUtf8("亜"));
    // Positions are bytes: four for the first two characters, one for the space, so the match
    // begins at 5. A plain byte search would wrongly stop at 1.
    EXPECT_EQ(Marked(), (CTextMatch{1, 5, 7}));
    Step(false);
    EXPECT_EQ(Marked(), (CTextMatch{1, 5, 7})) << "its only match";
    EXPECT_EQ(m_feedback.m_nBeeps, 0);
    Find(QStringLiteral("zebra"));
    EXPECT_EQ(Bar().GetState(), QString::fromUtf8(kStrFindNotFound));
    // The first beep of the test: the searches before it, including the one that came back to its
    // own match, made none.
    EXPECT_EQ(m_feedback.m_nBeeps, 1);
    EXPECT_EQ(Marked(), (CTextMatch{1, 5, 7})) << "a miss leaves the mark";
}

TEST_F(FindBarTest, FindsTheWrappedRowOfTheMatch)
{
    ASSERT_TRUE(WriteProfileString("Option", "Wrap", "1"));
    // The frame from SetUp was made before the option was stored, so it is made again to come up
    // wrapped.
    MakeFrame();
    std::string longLine;
    // More wrapped rows than the pane shows: the entry's first row is out of sight.
    for (int i = 0; i < 120; ++i)
        longLine += "word" + std::to_string(i) + " ";
    longLine += "target at the end";
    Lines lines(300, "short line");
    lines[250] = longLine;
    SetText(lines);
    Settle();
    ASSERT_TRUE(Text().IsWrapping());
    Find(QStringLiteral("TARGET"));
    // The 120 words with their spaces take 10 * 6 + 90 * 7 + 20 * 8 = 850 bytes, so the match is
    // 850 to 856.
    ASSERT_EQ(Marked(), (CTextMatch{250, static_cast<int>(longLine.find("target")), static_cast<int>(longLine.find("target")) + 6}));
    EXPECT_TRUE(IsInSight(*Marked()));
    // Scrolling to the entry alone would put its first row on top and leave the match below the
    // pane.
    const std::vector<CPaneRow> top = Text().RowsFrom(Text().GetTopRow(), 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].nEntry, 250u);
    EXPECT_GT(top[0].span.nBegin, 0) << "the top row is one of the entry's later rows";
}

TEST_F(FindBarTest, EscClosesTheBarAndF3WithoutTextOpensIt)
{
    SetText({"one", "two"});
    Settle();
    EXPECT_FALSE(Bar().isVisible());
    Step(false);
    EXPECT_TRUE(Bar().isVisible()) << "nothing to find yet: the bar asks for it";
    // Focus arrives through the event loop, so it is waited for; Escape is sent to the field only
    // after that.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&Field()));
    QTest::keyClick(&Field(), Qt::Key_Escape);
    EXPECT_FALSE(Bar().isVisible());
    // Shift+Enter in the field steps back.
    Find(QStringLiteral("o"));
    EXPECT_EQ(Marked(), (CTextMatch{0, 0, 1}));
    QTest::keyClick(&Field(), Qt::Key_Return, Qt::ShiftModifier);
    // Back from the first match goes round to the last "o", the third letter of "two".
    EXPECT_EQ(Marked(), (CTextMatch{1, 2, 3}));
}

TEST_F(FindBarTest, SwitchedOffThereIsNoBarAndTheCommandsDoNothing)
{
    SetText({"find me"});
    Settle();
    ASSERT_TRUE(SetReadingOption(EReadingOption::findInText, false));
    for (const int nID : {ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREV}) {
        // An empty optional would not be equal either: the command has to be reported as disabled,
        // not left unanswered.
        EXPECT_EQ(m_pFrame->OnUpdateCommand(nID), std::optional<bool>(false)) << nID;
        m_pFrame->OnCommand(nID);
    }
    // Puts text in the field and calls the frame directly, past the commands, so that only the
    // option can stop the search.
    Bar().findChild<QLineEdit*>()->setText(QStringLiteral("me"));
    m_pFrame->FindInText(false);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(Marked(), std::nullopt);
    ASSERT_TRUE(SetReadingOption(EReadingOption::findInText, true));
    // The same frame offers the command again, so the option is not fixed when the frame is made.
    EXPECT_EQ(m_pFrame->OnUpdateCommand(ID_EDIT_FIND), std::optional<bool>(true));
}

// The history over lookups of the text pane against an index of the test's.
class HistoryTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        UseDictionary(m_dict);
        // Each entry starts with the byte offset of its line in m_dict. The index files are
        // written before MakePanes and the first lookup.
        WriteFile("$$TMP$$.c", StoreTree(MakeNode("cat", {{Offset("cat n."), 1, 0, 0}, {Offset("cats pl."), 2, 0, 0}})));
        WriteFile("$$TMP$$.l", StoreTree(MakeNode("look", {{Offset("look up the"), 3, 0, 0},
                                                             {Offset("look upon"), 4, 0, 0},
                                                             {Offset("look out"), 5, 0, 0}})));
        MakePanes();
        SetText({"The cat will look up."});
        Settle();
    }
    // Byte offset of the first place where the text stands in m_dict: 0 for "cat n.", 11 for "cats
    // pl.", 21, 39 and 53 for the three "look" lines. The text must be there, or the offset
    // becomes -1.
    std::int32_t Offset(const std::string& text) const { return static_cast<std::int32_t>(m_dict.find(text)); }
    // Copies the lines into strings, so a saved result stays as it was while later lookups change
    // the list.
    Lines Results() const
    {
        Lines lines;
        for (std::string_view entry : m_pDoc->m_resultList)
            lines.emplace_back(entry);
        return lines;
    }
    // The point just behind the given text on the first row, halfway down. "The ca" ends inside
    // "cat", so a click there hits that word. It holds only while the first line is on top and not
    // scrolled sideways.
    QPoint PointAt(const std::string& before) const
    {
        const QFontMetrics fm(*m_pText->GetDisplayFont(), m_pText->viewport());
        const int h = m_pText->GetTextMetrics().tmHeight;
        return QPoint(fm.horizontalAdvance(QString::fromStdString(before)), 1 + h / 2);
    }
    void LookUp(const std::string& before) { QTest::mouseDClick(m_pText->viewport(), Qt::LeftButton, {}, PointAt(before)); }
    void LookUpPhrase(const std::string& phrase)
    {
        m_dialogs.m_manual = [phrase](const std::string&) { return std::optional<std::string>(phrase); };
        QTest::mouseDClick(m_pText->viewport(), Qt::RightButton, {}, PointAt("The ca"));
    }
    bool Go(bool bBack)
    {
        // Asks for the enabled state before sending the command, as the command itself may change
        // it. The command is sent even when disabled, which lets the tests see that it then
        // changes nothing.
        const bool bEnabled = m_pDoc->OnUpdateCommand(bBack ? ID_HISTORY_BACK : ID_HISTORY_FORWARD).value_or(false);
        m_pDoc->OnCommand(bBack ? ID_HISTORY_BACK : ID_HISTORY_FORWARD);
        return bEnabled;
    }
    // With the dictionary and index files gone, a step that looked its word up again would have
    // nothing to read; only what the history holds itself can come back.
    void RemoveIndex() const
    {
        for (const char* name : {"dict.txt", "wdxindex.ini", "$$TMP$$.c", "$$TMP$$.l"})
            std::filesystem::remove(Path(name));
    }

    const std::string m_dict =
        "cat n. \x94\x4c\r\n"
        "cats pl.\r\n"
        "look up the word\r\n"
        "look upon it\r\n"
        "look out\r\n";
    // The expected lines repeat m_dict with their line ends; a change to one needs the same change
    // to the other.
    const Lines m_cat{"cat n. \x94\x4c\r\n", "cats pl.\r\n"};
    const Lines m_look{"look up the word\r\n", "look upon it\r\n", "look out\r\n"};
};

TEST_F(HistoryTest, BackAndForthOverLookupsAndAPhraseWithoutTheIndex)
{
    EXPECT_FALSE(Go(true)) << "no lookup yet";
    LookUp("The ca");
    ASSERT_EQ(Results(), m_cat);
    const QString catMessage = m_pDoc->GetLookupMessage();
    LookUp("The cat will lo");
    ASSERT_EQ(Results(), m_look);
    const QString lookMessage = m_pDoc->GetLookupMessage();
    EXPECT_NE(catMessage, lookMessage);
    // The phrase adds its lines to those listed: a step of its own.
    LookUpPhrase("look up");
    const Lines phrase = Results();
    ASSERT_EQ(phrase.size(), m_look.size() + 1);
    const std::vector<std::string> phraseMarks = m_pDoc->m_markedWords;
    EXPECT_EQ(m_pDoc->GetHistory().GetCount(), 3u);

    RemoveIndex();
    ASSERT_TRUE(Go(true));
    EXPECT_EQ(Results(), m_look);
    EXPECT_EQ(m_pDoc->m_markedWords, (std::vector<std::string>{"look"}));
    EXPECT_EQ(m_pDoc->GetLookupMessage(), lookMessage);
    ASSERT_TRUE(Go(true));
    EXPECT_EQ(Results(), m_cat);
    EXPECT_EQ(m_pDoc->m_markedWords, (std::vector<std::string>{"cat"}));
    EXPECT_EQ(m_pDoc->GetLookupMessage(), catMessage);
    EXPECT_FALSE(Go(true)) << "the first step";
    EXPECT_EQ(Results(), m_cat);
    ASSERT_TRUE(Go(false));
    ASSERT_TRUE(Go(false));
    EXPECT_EQ(Results(), phrase);
    EXPECT_EQ(m_pDoc->m_markedWords, phraseMarks);
    EXPECT_FALSE(Go(false)) << "the last step";
    // The result pane shows what the step holds.
    EXPECT_EQ(m_pResult->GetTotalSize().height(), static_cast<int>(phrase.size()) * m_pResult->GetTextMetrics().tmHeight);
    // Stepping without the files must not raise a message either.
    EXPECT_TRUE(m_feedback.m_messages.empty());
}

TEST_F(HistoryTest, ALookupAfterGoingBackDropsTheStepsAhead)
{
    LookUp("The ca");
    LookUp("The cat will lo");
    LookUp("The ca");
    ASSERT_TRUE(Go(true));
    ASSERT_TRUE(Go(true));
    EXPECT_EQ(Results(), m_cat);
    LookUp("The cat will lo");
    // Of the three steps only the first is left after going back twice; the new lookup makes two.
    EXPECT_EQ(m_pDoc->GetHistory().GetCount(), 2u);
    EXPECT_FALSE(Go(false));
    ASSERT_TRUE(Go(true));
    EXPECT_EQ(Results(), m_cat);
}

TEST_F(HistoryTest, KeepsTheLastHundredSteps)
{
    for (int i = 0; i < 105; ++i) {
        // Fills the document by hand and records it, without any lookup.
        SetResults({"line " + std::to_string(i) + "\r\n"});
        m_pDoc->SetLookupMessage(QString::number(i));
        m_pDoc->RecordLookupStep();
    }
    EXPECT_EQ(m_pDoc->GetHistory().GetCount(), CLookupHistory::kMaxSteps);
    int nBack = 0;
    while (Go(true))
        ++nBack;
    // Steps 5 to 104 are kept, and the last is shown, so 99 steps back reach the oldest. The Go
    // that ends the loop was disabled and must not move past it.
    EXPECT_EQ(nBack, 99);
    EXPECT_EQ(Results(), (Lines{"line 5\r\n"}));
    EXPECT_EQ(m_pDoc->GetLookupMessage(), QStringLiteral("5"));
}

TEST_F(HistoryTest, SwitchedOffNoStepIsKeptAndTheCommandsDoNothing)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupHistory, false));
    LookUp("The ca");
    LookUp("The cat will lo");
    EXPECT_EQ(m_pDoc->GetHistory().GetCount(), 0u);
    EXPECT_FALSE(Go(true));
    // The option stops only the history: the lookups themselves still fill the list.
    EXPECT_EQ(Results(), m_look);
    // Steps kept while on are not shown while off.
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupHistory, true));
    LookUp("The ca");
    LookUp("The cat will lo");
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupHistory, false));
    EXPECT_FALSE(Go(true));
    EXPECT_EQ(Results(), m_look);
}

struct SHistoryCase {
    const char* name;
    int nAdded;
    int nBack;      // steps back asked for, then one added when bAddAfter
    bool bAddAfter;
    std::size_t nCount;
    // Index of the step shown, counted from the oldest kept; 0 also when there is none.
    std::size_t nShown;
};

// AddAfterBackDropsAhead traced: five added shows index 4, three back shows 1, and the new step
// drops 2 to 4 and becomes index 2 of 3. OldestDropped: of 130 added, 30 to 129 are kept and 99 is
// shown.
constexpr SHistoryCase kHistoryCases[] = {
    {"Empty", 0, 1, false, 0, 0},
    {"One", 1, 1, false, 1, 0},
    {"BackTwo", 3, 2, false, 3, 0},
    {"BackPastTheFirst", 3, 5, false, 3, 0},
    {"AddAfterBackDropsAhead", 5, 3, true, 3, 2},
    {"OldestDropped", 130, 0, false, 100, 99},
    {"OldestDroppedThenBack", 130, 200, false, 100, 0},
};

class LookupHistoryCase : public testing::TestWithParam<SHistoryCase> {};

TEST_P(LookupHistoryCase, CountAndShownStep)
{
    const SHistoryCase& c = GetParam();
    CLookupHistory history;
    for (int i = 0; i < c.nAdded; ++i)
        history.Add({{std::to_string(i)}, {}, {}});
    for (int i = 0; i < c.nBack; ++i)
        history.Back();
    if (c.bAddAfter)
        history.Add({{"new"}, {}, {}});
    EXPECT_EQ(history.GetCount(), c.nCount);
    EXPECT_EQ(history.GetShown(), c.nShown);
    // There is no step 0 in an empty history. After a late Add the count no longer tells how many
    // old steps fell off the front, so that case is left out.
    if (c.nCount > 0 && !c.bAddAfter) {
        // The oldest kept is the one added nAdded - count steps in.
        EXPECT_EQ(history.GetStep(0).lines, (std::vector<std::string>{std::to_string(c.nAdded - static_cast<int>(c.nCount))}));
    }
    // Written as a sum because nCount - 1 would wrap round for an empty history.
    EXPECT_EQ(history.CanGoForward(), c.nShown + 1 < c.nCount);
}

INSTANTIATE_TEST_SUITE_P(History, LookupHistoryCase, testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
