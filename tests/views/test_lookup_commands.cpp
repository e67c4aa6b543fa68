// The double-click lookups of the text pane, end to end against an index
// written by the test.
#include <QLineEdit>
#include <QScrollBar>
#include <QPaintEvent>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "dialogs/manual_word_dlg.h"
#include "pane_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const char kWrongVersion[] =
    "このバージョンのインデックスファイルには対応しておりません。m(__)m\n"
    "対応したIDXGEN.EXEを入手の上、インデックスを作り直してください。";
const char kInternalError[] = "アプリケーション内部エラー。";

class LookupCommandTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        UseDictionary(m_dict);
        WriteFile("$$TMP$$.c", StoreTree(MakeNode("cat", {{Offset("cat n."), 1, 0, 0}, {Offset("cats pl."), 2, 0, 0}})));
        WriteFile("$$TMP$$.l", StoreTree(MakeNode("look", {{Offset("look up the"), 3, 0, 0},
                                                             {Offset("look upon"), 4, 0, 0},
                                                             {Offset("look out"), 5, 0, 0}})));
        WriteFile("$$TMP$$._", StoreTree(MakeNode("1990s", {{Offset("1990s"), 6, 0, 0}})));
        MakePanes();
    }

    std::int32_t Offset(const std::string& text) const { return static_cast<std::int32_t>(m_dict.find(text)); }

    Lines Results() const
    {
        Lines lines;
        for (std::string_view entry : m_pDoc->m_resultList)
            lines.emplace_back(entry);
        return lines;
    }

    // The client point over byte `index` of text row `row`: the right edge of
    // the character, where the hit test turns over to it.
    QPoint PointAt(int row, const std::string& before) const
    {
        const QFontMetrics fm(*m_pText->GetDisplayFont(), m_pText->viewport());
        const int h = m_pText->GetTextMetrics().tmHeight;
        return QPoint(fm.horizontalAdvance(QString::fromStdString(Cp932ToUtf8(before))), 1 + row * h + h / 2);
    }

    void DoubleClick(Qt::MouseButton button, QPoint point)
    {
        QTest::mouseDClick(m_pText->viewport(), button, Qt::NoModifier, point);
    }

    const std::string m_dict =
        "cat n. \x94\x4c\r\n"   // cat n. 猫
        "cats pl.\r\n"
        "look up the word\r\n"
        "look upon it\r\n"
        "look out\r\n"
        "1990s the decade\r\n";
};

TEST_F(LookupCommandTest, TheAutomaticLookupFindsTheWordUnderThePointAndBeeps)
{
    SetText({"The cat sat."});
    Settle();
    DoubleClick(Qt::LeftButton, PointAt(0, "The ca"));
    EXPECT_EQ(Results(), (Lines{"cat n. \x94\x4c\r\n", "cats pl.\r\n"}));
    EXPECT_EQ(m_feedback.m_nBeeps, 1);
    EXPECT_TRUE(m_feedback.m_messages.empty());
    EXPECT_FALSE(m_pText->IsInLookup());
    // The result pane shows them.
    EXPECT_EQ(m_pResult->GetTotalSize().height(), 2 * m_pResult->GetTextMetrics().tmHeight);
}

struct CHitCase {
    const char* name;
    std::vector<std::string> lines;
    int row;             // the row clicked (may lie below the text)
    std::string before;  // the bytes left of the point on that row's line
    int dx;              // pixels added to their width
    int expectedByte;    // -1: nothing under the point
    std::string expectedWord;
};

void PrintTo(const CHitCase& c, std::ostream* os)
{
    *os << c.name;
}

class HitTestTest : public CPaneTest, public ::testing::WithParamInterface<CHitCase> {};

TEST_P(HitTestTest, FindsTheByteThePaneDrewUnderThePoint)
{
    const CHitCase& c = GetParam();
    MakePanes();
    SetText(c.lines);
    Settle();
    const QFontMetricsF fm(*m_pText->GetDisplayFont(), m_pText->viewport());
    const int h = m_pText->GetTextMetrics().tmHeight;
    // Widths the way the pane lays a line out: each piece between ESC and
    // C0 bytes measured whole, ESC taking no width, a tab to the next stop
    // of eight half-width cells.
    const qreal cell = fm.horizontalAdvance(QLatin1Char('x'));
    qreal x = 0;
    std::string piece;
    auto flush = [&] {
        x += fm.horizontalAdvance(QString::fromStdString(Cp932ToUtf8(piece)));
        piece.clear();
    };
    for (const char ch : c.before) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x20) {
            flush();
            if (b == '\t')
                x = (std::floor(x / (8 * cell)) + 1) * 8 * cell;
            else if (b != 0x1b)
                x += cell;
        } else {
            piece += ch;
        }
    }
    flush();
    const QPoint point(static_cast<int>(std::floor(x)) + c.dx, 1 + c.row * h + h / 2);
    EXPECT_EQ(m_pText->ByteAt(point), c.expectedByte);
    const std::optional<std::string> word = m_pText->WordAt(point);
    if (c.expectedByte < 0)
        EXPECT_FALSE(word.has_value());
    else
        EXPECT_EQ(word.value_or("(none)"), c.expectedWord);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HitTestTest,
    ::testing::Values(
        CHitCase{"asciiRightEdgeOfC", {"The cat sat."}, 0, "The c", 0, 4, "cat"},
        CHitCase{"asciiJustPastC", {"The cat sat."}, 0, "The c", 1, 5, "cat"},
        CHitCase{"firstPixel", {"The cat sat."}, 0, "", 0, 0, "The"},
        CHitCase{"spaceGivesNextWord", {"The cat sat."}, 0, "The", 1, 3, "cat"},
        CHitCase{"finalStopGivesNothing", {"The cat sat."}, 0, "The cat sat", 1, 11, ""},
        CHitCase{"rightOfTheEnd", {"The cat sat."}, 0, "The cat sat.", 1, -1, ""},
        CHitCase{"belowTheTextTakesTheLastRow", {"first", "dog days"}, 5, "dog", 1, 3, "days"},
        // 日本語: a click inside 本 lands on its last byte, never between its
        // two; that byte is '{', a separator, so the picker gives 語.
        CHitCase{"doubleByteCharacter", {"\x93\xfa\x96\x7b\x8c\xea cat"}, 0, "\x93\xfa", 1, 3, "\x8c\xea"},
        CHitCase{"asciiAfterDoubleByte", {"\x93\xfa\x96\x7b\x8c\xea cat"}, 0, "\x93\xfa\x96\x7b\x8c\xea c", 1, 8,
                 "cat"},
        // ESC bytes take no width, a tab runs to the next stop: "ef" starts after them.
        CHitCase{"afterEscAndTab", {"ab\x1b" "cd\tef"}, 0, "ab\x1b" "cd\t", 1, 6, "ef"},
        CHitCase{"onTheTab", {"ab\x1b" "cd\tef"}, 0, "ab\x1b" "cd", 1, 5, "ef"},
        CHitCase{"emptyRow", {"", "x"}, 0, "", 0, -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookupCommandTest, NothingIsLookedUpOrBeepedWithoutAWord)
{
    SetResults({"kept\r\n"});
    struct CCase {
        const char* name;
        Lines text;
        std::string before;
        int dx;
    };
    for (const CCase& c : {CCase{"rightOfTheEnd", {"The cat"}, "The cat", 2},
                           CCase{"emptyText", {}, "", 1},
                           CCase{"emptyWord", {"a..b"}, "a", 1},
                           CCase{"doubleByteFirst", {"\x94\x4c cat"}, "", 1}}) {
        SCOPED_TRACE(c.name);
        SetText(c.text);
        Settle();
        DoubleClick(Qt::LeftButton, QPoint(PointAt(0, c.before).x() + c.dx, PointAt(0, c.before).y()));
        EXPECT_EQ(m_feedback.m_nBeeps, 0);
        EXPECT_EQ(Results(), (Lines{"kept\r\n"}));
    }
}

TEST_F(LookupCommandTest, ADigitWordUsesTheUnderscoreIndexAndAMissingIndexStillBeeps)
{
    SetText({"In the 1990s dogs ran."});
    Settle();
    DoubleClick(Qt::LeftButton, PointAt(0, "In the 19"));
    EXPECT_EQ(Results(), (Lines{"1990s the decade\r\n"}));
    DoubleClick(Qt::LeftButton, PointAt(0, "In the 1990s do"));  // no $$TMP$$.d
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(m_feedback.m_nBeeps, 2);
}

TEST_F(LookupCommandTest, TheManualLookupShowsThePickedWordAndLooksUpTheEntry)
{
    SetText({"running cat"});
    Settle();
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("Cat"); };
    DoubleClick(Qt::RightButton, PointAt(0, "runn"));
    EXPECT_EQ(m_dialogs.m_manualWordsShown, (Lines{"running"}));
    EXPECT_EQ(Results(), (Lines{"cat n. \x94\x4c\r\n", "cats pl.\r\n"}));
    EXPECT_EQ(m_feedback.m_nBeeps, 1);

    // An empty picked word still opens the dialog, with an empty field.
    SetText({"a  b"});
    Settle();
    DoubleClick(Qt::RightButton, PointAt(0, "a "));
    EXPECT_EQ(m_dialogs.m_manualWordsShown.back(), "");
}

TEST_F(LookupCommandTest, TheManualWordDialogItselfTakesTheCorrection)
{
    SetText({"running cat"});
    Settle();
    IPaneDialogs* fake = SetPaneDialogs(nullptr);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CManualWordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = dlg->m_pWordEdit->text();
        dlg->m_pWordEdit->setText(QStringLiteral("cat"));
        dlg->accept();
    });
    DoubleClick(Qt::RightButton, PointAt(0, "runn"));
    SetPaneDialogs(fake);
    EXPECT_EQ(shown, QStringLiteral("running"));
    EXPECT_EQ(Results(), (Lines{"cat n. \x94\x4c\r\n", "cats pl.\r\n"}));
    EXPECT_EQ(m_feedback.m_nBeeps, 1);
}

TEST_F(LookupCommandTest, AnEntryOfSeveralWordsRunsThePhraseLookup)
{
    SetText({"Look it up"});
    Settle();
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("Look Up"); };
    // The phrase lookup sets no busy flag, yet the document is in use while
    // it pumps: its windows cannot close under it.
    m_pDoc->SetPumpInterval(0);
    bool inUseWhilePumping = false;
    QTimer::singleShot(0, [&] { inUseWhilePumping = m_pDoc->IsInUse() && !m_pDoc->m_bLookupBusy; });
    DoubleClick(Qt::RightButton, PointAt(0, "Lo"));
    EXPECT_TRUE(inUseWhilePumping);
    EXPECT_FALSE(m_pDoc->IsInUse());
    EXPECT_STREQ(m_pDoc->m_firstWord, "look");
    EXPECT_STREQ(m_pDoc->m_phrase, "look up");
    EXPECT_EQ(Results(), (Lines{"look up the word\r\n"}));
    EXPECT_EQ(m_feedback.m_nBeeps, 1);

    // "look." is one word, looked up with its full stop: not in the index.
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("look."); };
    DoubleClick(Qt::RightButton, PointAt(0, "Lo"));
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(m_feedback.m_nBeeps, 2);
}

TEST_F(LookupCommandTest, CancelAnEmptiedEntryOrOnlySeparatorsDoNothing)
{
    SetText({"cat"});
    SetResults({"kept\r\n"});
    Settle();
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("...")}) {
        m_dialogs.m_manual = [answer](const std::string&) { return answer; };
        DoubleClick(Qt::RightButton, PointAt(0, "c"));
    }
    EXPECT_EQ(m_dialogs.m_manualWordsShown.size(), 3u);
    EXPECT_EQ(m_feedback.m_nBeeps, 0);
    EXPECT_EQ(Results(), (Lines{"kept\r\n"}));
    EXPECT_FALSE(m_pText->IsInLookup());
}

TEST_F(LookupCommandTest, TheButtonsModesAreReadAtEveryDoubleClick)
{
    SetText({"cat"});
    Settle();
    m_dialogs.m_manual = [](const std::string& word) { return std::optional<std::string>(word); };
    DoubleClick(Qt::LeftButton, PointAt(0, "c"));
    EXPECT_TRUE(m_dialogs.m_manualWordsShown.empty());
    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 0));
    DoubleClick(Qt::LeftButton, PointAt(0, "c"));
    EXPECT_EQ(m_dialogs.m_manualWordsShown.size(), 1u);
    ASSERT_TRUE(WriteProfileInt("Option", "RightManual", 2));
    DoubleClick(Qt::RightButton, PointAt(0, "c"));
    EXPECT_EQ(m_dialogs.m_manualWordsShown.size(), 1u);
    EXPECT_EQ(m_feedback.m_nBeeps, 3);
    EXPECT_EQ(Results().size(), 2u);
}

TEST_F(LookupCommandTest, ThePhraseLookupOnAnotherVersionShowsTheVersionMessage)
{
    std::vector<unsigned char> stored = StoreTree(MakeNode("look", {{Offset("look up the"), 3, 0, 0}}));
    stored[0] = 3;
    WriteFile("$$TMP$$.l", stored);
    SetText({"look"});
    SetResults({"kept\r\n"});
    Settle();
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("look up"); };
    DoubleClick(Qt::RightButton, PointAt(0, "l"));
    ASSERT_EQ(m_feedback.m_messages.size(), 1u);
    EXPECT_EQ(m_feedback.m_messages[0].text, QString::fromUtf8(kWrongVersion));
    EXPECT_EQ(m_feedback.m_messages[0].icon, EMessageIcon::exclamation);
    EXPECT_EQ(Results(), (Lines{"kept\r\n"}));
    EXPECT_EQ(m_feedback.m_nBeeps, 1);  // the lookup ran
}

TEST_F(LookupCommandTest, ATruncatedIndexShowsTheInternalErrorAndKeepsTheLinesFound)
{
    std::vector<unsigned char> stored =
        StoreTree(MakeNode("cat", {{Offset("cat n."), 1, 0, 0}, {Offset("cats pl."), 2, 0, 0}}));
    stored.resize(stored.size() - 8);  // inside the second posting
    WriteFile("$$TMP$$.c", stored);
    SetText({"cat"});
    Settle();
    DoubleClick(Qt::LeftButton, PointAt(0, "c"));
    ASSERT_EQ(m_feedback.m_messages.size(), 1u);
    EXPECT_EQ(m_feedback.m_messages[0].text, QString::fromUtf8(kInternalError));
    EXPECT_EQ(m_feedback.m_messages[0].icon, EMessageIcon::stop);
    EXPECT_EQ(Results(), (Lines{"cat n. \x94\x4c\r\n"}));
    EXPECT_FALSE(m_pText->IsInLookup());
    EXPECT_FALSE(m_pDoc->m_bLookupBusy);
    EXPECT_EQ(m_feedback.m_nBeeps, 0);

    // The next double-click runs normally.
    WriteFile("$$TMP$$.c", StoreTree(MakeNode("cat", {{Offset("cat n."), 1, 0, 0}})));
    DoubleClick(Qt::LeftButton, PointAt(0, "c"));
    EXPECT_EQ(m_feedback.m_messages.size(), 1u);
    EXPECT_EQ(m_feedback.m_nBeeps, 1);
}

TEST_F(LookupCommandTest, ASecondDoubleClickDuringALookupIsIgnored)
{
    SetText({"cat look"});
    Settle();
    // During the manual dialog.
    m_dialogs.m_manual = [this](const std::string& word) {
        EXPECT_TRUE(m_pText->IsInLookup());
        m_pText->OnLButtonDblClk(PointAt(0, "cat lo"));
        return std::optional<std::string>(word);
    };
    DoubleClick(Qt::RightButton, PointAt(0, "c"));
    EXPECT_EQ(m_dialogs.m_manualWordsShown.size(), 1u);
    EXPECT_EQ(Results().size(), 2u);  // cat's, not look's
    EXPECT_EQ(m_feedback.m_nBeeps, 1);

    // During the gathering, from the event loop the lookup runs.
    m_pDoc->SetPumpInterval(0);
    bool delivered = false;
    QTimer::singleShot(0, [&] {
        delivered = true;
        DoubleClick(Qt::LeftButton, PointAt(0, "cat lo"));
    });
    DoubleClick(Qt::LeftButton, PointAt(0, "c"));
    EXPECT_TRUE(delivered);
    EXPECT_EQ(Results().size(), 2u);
    EXPECT_EQ(m_feedback.m_nBeeps, 2);
    // Afterwards double-clicks work again.
    DoubleClick(Qt::LeftButton, PointAt(0, "cat lo"));
    EXPECT_EQ(Results().size(), 3u);
}

// A document whose gathering is slow: each pump takes a millisecond.
class CSlowDoc : public CZelmoraGuiDoc {
public:
    void PumpOneMessage() override
    {
        QThread::msleep(1);
        CZelmoraGuiDoc::PumpOneMessage();
    }
};

// Records the result count at each paint of a pane.
class CPaintRecorder : public QObject {
public:
    explicit CPaintRecorder(const CSortedStringList& list) : m_list(list) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_counts.push_back(m_list.GetCount());
        return false;
    }
    const CSortedStringList& m_list;
    std::vector<std::size_t> m_counts;
};

TEST_F(LookupCommandTest, TheResultPaneFillsWhileTheLinesAreGathered)
{
    m_pText.reset();
    m_pResult.reset();
    m_pDoc = std::make_unique<CSlowDoc>();
    MakePanes();
    std::string dict;
    auto node = std::make_unique<CINode>();
    node->SetWord("cat");
    node->m_pOffsets = std::make_unique<COffset>();
    for (int i = 0; i < 150; ++i) {
        node->m_pOffsets->Add(static_cast<std::int32_t>(dict.size()), static_cast<std::uint32_t>(i), 0, 0);
        dict += "cat line " + std::to_string(i) + "\r\n";
    }
    WriteFile("dict.txt", dict);
    WriteFile("$$TMP$$.c", StoreTree(std::move(node)));
    SetText({"cat"});
    Settle();
    CPaintRecorder recorder(m_pDoc->m_resultList);
    m_pResult->viewport()->installEventFilter(&recorder);
    DoubleClick(Qt::LeftButton, PointAt(0, "c"));
    Settle();
    EXPECT_EQ(m_pDoc->m_resultList.GetCount(), 150u);
    // Painted at least once with part of the lines, before the end.
    EXPECT_TRUE(std::any_of(recorder.m_counts.begin(), recorder.m_counts.end(),
                            [](std::size_t n) { return n > 0 && n < 150; }));
    EXPECT_EQ(recorder.m_counts.back(), 150u);
    m_pResult->viewport()->removeEventFilter(&recorder);
}

// A document that runs a hook at each pump of a load or a lookup.
class CPumpHookDoc : public CZelmoraGuiDoc {
public:
    void PumpOneMessage() override
    {
        if (m_onPump && IsBusy())
            m_onPump();
        CZelmoraGuiDoc::PumpOneMessage();
    }
    std::function<void()> m_onPump;
};

// A lookup and a load empty their list and pump before they update the
// views: a pane painted then, still scrolled far down a long list it no
// longer has, draws only the rows the list holds now.
TEST_F(LookupCommandTest, APaneThatPaintsWhileItsListRefillsDrawsOnlyTheRowsItHolds)
{
    m_pText.reset();
    m_pResult.reset();
    auto pDoc = std::make_unique<CPumpHookDoc>();
    CPumpHookDoc* pHookDoc = pDoc.get();
    m_pDoc = std::move(pDoc);
    MakePanes();
    const std::vector<std::string> many(3000, "filler line\r\n");
    SetText(many);
    SetResults(many);
    Settle();
    const QRgb white = qRgb(255, 255, 255);
    for (CLinePane* pPane : {static_cast<CLinePane*>(m_pText.get()), static_cast<CLinePane*>(m_pResult.get())}) {
        pPane->ScrollToPosition(QPoint(0, pPane->verticalScrollBar()->maximum()));
        ASSERT_LT(ShareOf(Grab(*pPane), pPane->viewport()->rect(), white), 1.0);  // rows shown
    }
    // Each paint during the pumps: below the last row the list holds, the
    // pane is blank.
    int staleFrames = 0;  // painted while scrolled past every row the list holds
    int badFrames = 0;
    int frames = 0;
    auto paintDuring = [&](CLinePane* pPane, const CSortedStringList* pList) {
        pHookDoc->m_onPump = [&, pPane, pList] {
            const QImage image = Grab(*pPane);
            ++frames;
            const int h = pPane->GetTextMetrics().tmHeight;
            const int scrollY = pPane->GetScrollPosition().y();
            const auto rowsEnd = static_cast<std::int64_t>(pList->GetCount()) * h + 1 - scrollY;
            if (rowsEnd <= 0)
                ++staleFrames;
            const QRect rect = pPane->viewport()->rect();
            const QRect blank(0, static_cast<int>(std::max<std::int64_t>(0, rowsEnd)), rect.width(), rect.height());
            if (blank.intersects(rect) && ShareOf(image, blank, white) < 1.0)
                ++badFrames;
        };
    };

    paintDuring(m_pResult.get(), &m_pDoc->m_resultList);
    SetText({"The cat sat."});
    m_pText->ScrollToPosition(QPoint(0, 0));
    Settle();
    DoubleClick(Qt::LeftButton, PointAt(0, "The ca"));
    EXPECT_EQ(Results(), (Lines{"cat n. \x94\x4c\r\n", "cats pl.\r\n"}));
    // A list filled anew starts at its first row: no frame is scrolled past it.
    EXPECT_GT(frames, 0);
    EXPECT_EQ(staleFrames, 0);
    EXPECT_EQ(badFrames, 0);

    SetText(many);
    Settle();
    m_pText->ScrollToPosition(QPoint(0, m_pText->verticalScrollBar()->maximum()));
    staleFrames = 0;
    frames = 0;
    paintDuring(m_pText.get(), &m_pDoc->m_textList);
    WriteFile("short.txt", std::string("one\ntwo\nthree\n"));
    EXPECT_TRUE(m_pDoc->OpenTextFrom(Path("short.txt")));
    EXPECT_EQ(m_pDoc->m_textList.GetCount(), 3u);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(staleFrames, 0);
    EXPECT_EQ(badFrames, 0);
    pHookDoc->m_onPump = nullptr;
    Settle();
    EXPECT_LT(ShareOf(Grab(*m_pText), m_pText->viewport()->rect(), white), 1.0);  // the new text shows
}

TEST_F(LookupCommandTest, TheResultPaneIgnoresDoubleClicks)
{
    SetResults({"cat n.\r\n"});
    Settle();
    QTest::mouseDClick(m_pResult->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseDClick(m_pResult->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(m_feedback.m_nBeeps, 0);
    EXPECT_TRUE(m_dialogs.m_manualWordsShown.empty());
    EXPECT_EQ(Results(), (Lines{"cat n.\r\n"}));
}

}  // namespace
