// The windows as a reader meets them: where the main window opens and what
// of it the next start restores, the only document window filling the work
// area, the split bar kept, windows named after their texts, a minimised
// window brought back from the window menu, and each window's own lookup
// message in the message pane.
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QSplitter>
#include <QTest>

#include "profile/reading_options.h"
#include "shell/shell_support.h"

namespace {

// Checks windows on three levels: StartPlacement as arithmetic over plain rectangles, the profile
// entries a run leaves behind, and the live widgets of a running shell. The fixtures build on
// CShellTest, whose Start and Exit bracket one run of the program, and what one run keeps for the
// next passes through the profile. Options and kept values are therefore written before the Start
// that is to use them. Where titles or geometry depend on queued events, ProcessEvents runs before
// they are read.
const QString kIdle = QString::fromUtf8("がんばろう!KOBE");

// --- the start placement as geometry -------------------------------------------

struct SPlacementRow {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Empty when the profile holds no placement, as on a first start.
    std::optional<SWindowPlacement> kept;
    std::vector<QRect> screens;
    SWindowPlacement expected;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const SPlacementRow& row, std::ostream* pOut) { *pOut << row.name; }

class StartPlacementTest : public ::testing::TestWithParam<SPlacementRow> {};

// Needs no window or application state: the screens come in as a list, so layouts the test machine
// does not have can be tried.
TEST_P(StartPlacementTest, KeptPlacementOnAScreenOrTheDefault)
{
    const SPlacementRow& row = GetParam();
    const SWindowPlacement placement = StartPlacement(row.kept, row.screens);
    EXPECT_EQ(placement.rect, row.expected.rect);
    EXPECT_EQ(placement.bMaximized, row.expected.bMaximized);
}

const QRect kScreen(0, 0, 1280, 1024);
// Lies wholly at negative x, ending where kScreen begins, so a negative coordinate alone must not
// count as off screen.
const QRect kLeftScreen(-1920, 0, 1920, 1080);
// Four fifths of 1280 × 1024, centred.
const QRect kDefault(128, 102, 1024, 819);

// Overlap alone does not keep a placement: TitleBarAboveTheScreen still covers rows 0 to 199 but
// falls back, since its top edge is at -500. MostlyOffButGrabbable shows only 180 × 124 pixels and
// is kept unchanged, because its top edge is among them. Falling back also drops the maximised
// flag, as OffEveryScreen shows, and a window larger than its screen is cut to it, 2000 × 1500
// becoming 1280 × 1024.
INSTANTIATE_TEST_SUITE_P(
    Placements, StartPlacementTest,
    ::testing::Values(
        SPlacementRow{"FirstStart", std::nullopt, {kScreen}, {kDefault, false}},
        SPlacementRow{"Kept", SWindowPlacement{QRect(40, 30, 900, 700), false}, {kScreen}, {QRect(40, 30, 900, 700), false}},
        SPlacementRow{"KeptMaximised", SWindowPlacement{QRect(40, 30, 900, 700), true}, {kScreen},
                      {QRect(40, 30, 900, 700), true}},
        SPlacementRow{"OffEveryScreen", SWindowPlacement{QRect(3000, 200, 900, 700), true}, {kScreen},
                      {kDefault, false}},
        SPlacementRow{"TitleBarAboveTheScreen", SWindowPlacement{QRect(100, -500, 900, 700), false}, {kScreen},
                      {kDefault, false}},
        SPlacementRow{"MostlyOffButGrabbable", SWindowPlacement{QRect(1100, 900, 900, 700), false}, {kScreen},
                      {QRect(1100, 900, 900, 700), false}},
        SPlacementRow{"OnTheScreenLeftOfThePrimary", SWindowPlacement{QRect(-1500, 100, 800, 600), false},
                      {kScreen, kLeftScreen}, {QRect(-1500, 100, 800, 600), false}},
        SPlacementRow{"ThatScreenGone", SWindowPlacement{QRect(-1500, 100, 800, 600), false}, {kScreen},
                      {kDefault, false}},
        SPlacementRow{"LargerThanItsScreen", SWindowPlacement{QRect(0, 0, 2000, 1500), false}, {kScreen},
                      {QRect(0, 0, 1280, 1024), false}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the main window across two starts ---------------------------------------------

class PlacementTest : public CShellTest {
protected:
    // One screen of known size, so that the expected rectangles do not depend on the machine
    // running the tests.
    CFakeScreens m_screens{{kScreen}};
};

TEST_F(PlacementTest, FirstStartOpensAtFourFifthsCentredAndTheNextRestoresWhatWasLeft)
{
    Start();
    EXPECT_EQ(Frame().geometry(), kDefault);
    EXPECT_FALSE(Frame().isMaximized());
    Exit();
    // The placement is written at exit even when the window was never moved.
    EXPECT_EQ(ReadMainWindowPlacement(), (SWindowPlacement{kDefault, false}));

    Start();
    EXPECT_EQ(Frame().geometry(), kDefault);
    const QRect moved(60, 40, 1000, 760);
    Frame().setGeometry(moved);
    // Maximising comes after the move, so the window has a normal rectangle that differs from the
    // one it now covers. The profile must get the former, 60, 40, 1000 × 760, with the maximised
    // state as a separate flag.
    Frame().showMaximized();
    ProcessEvents();
    Exit();
    EXPECT_EQ(GetProfileInt("Window", "Left", -1), 60);
    EXPECT_EQ(GetProfileInt("Window", "Top", -1), 40);
    EXPECT_EQ(GetProfileInt("Window", "Width", -1), 1000);
    EXPECT_EQ(GetProfileInt("Window", "Height", -1), 760);
    EXPECT_EQ(GetProfileInt("Window", "Maximized", -1), 1);

    // Maximised again, and back to the place it had before it was maximised.
    Start();
    EXPECT_TRUE(Frame().isMaximized());
    Frame().showNormal();
    ProcessEvents();
    EXPECT_EQ(Frame().geometry(), moved);
}

TEST_F(PlacementTest, APlaceOffEveryScreenFallsBackToTheDefault)
{
    // Right and bottom edges come to -2200 and -1400, so no pixel reaches the screen.
    ASSERT_TRUE(WriteMainWindowPlacement({QRect(-3000, -2000, 800, 600), false}));
    Start();
    EXPECT_EQ(Frame().geometry(), kDefault);
    Exit();
    // A place that a screen still shows stays.
    ASSERT_TRUE(WriteMainWindowPlacement({QRect(1000, 800, 800, 600), false}));
    Start();
    // 280 × 224 pixels of this window are on the screen, with its top edge among them, so it is
    // not moved inwards.
    EXPECT_EQ(Frame().geometry(), QRect(1000, 800, 800, 600));
}

TEST_F(PlacementTest, APlaceLeftOfAndAboveThePrimaryScreenReadsBackAsWritten)
{
    // Only storage is tested here: reading returns the rectangle although the fake screen does not
    // show it. Fitting it to the screens is left to the start.
    const SWindowPlacement left{QRect(-1500, -40, 800, 600), true};
    ASSERT_TRUE(WriteMainWindowPlacement(left));
    EXPECT_EQ(GetProfileString("Window", "Left", ""), "-1500");
    EXPECT_EQ(ReadMainWindowPlacement(), left);
    // A key missing or not a number: no placement kept.
    ASSERT_TRUE(WriteProfileString("Window", "Top", "4x"));
    // "4x" must not be read as 4. One bad key discards the whole placement, though the other four
    // are still good.
    EXPECT_EQ(ReadMainWindowPlacement(), std::nullopt);
    ASSERT_TRUE(WriteProfileString("Window", "Top", ""));
    EXPECT_EQ(ReadMainWindowPlacement(), std::nullopt);
}

// Values are put into the profile beforehand, so that both reading them at the start and
// overwriting them at exit would show.
TEST_F(PlacementTest, SwitchedOffNothingIsReadOrWritten)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::keepPlacement, false));
    const QRect kept(50, 50, 700, 500);
    ASSERT_TRUE(WriteMainWindowPlacement({kept, true}));
    ASSERT_TRUE(WriteTextPaneWidth(123));
    Start();
    EXPECT_FALSE(Frame().isMaximized());
    EXPECT_NE(Frame().geometry(), kept);
    // With the option off the window does not open at four fifths either; that default belongs to
    // the kept placement.
    EXPECT_NE(Frame().geometry(), kDefault);
    EXPECT_EQ(Active()->GetSplitter()->sizes().value(0), CSplitFrame::kTextPaneWidth);
    // Moves the window away from the kept rectangle, so a write at exit would change what is read
    // below.
    Frame().setGeometry(QRect(10, 10, 900, 700));
    Exit();
    EXPECT_EQ(ReadMainWindowPlacement(), (SWindowPlacement{kept, true}));
}

// --- document windows --------------------------------------------------------------

struct SFillRow {
    const char* name;
    bool bKeepPlacement;
};

void PrintTo(const SFillRow& row, std::ostream* pOut) { *pOut << row.name; }

// CShellTest already is a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OnlyWindowTest : public CShellTest, public ::testing::WithParamInterface<SFillRow> {
protected:
    CFakeScreens m_screens{{kScreen}};
};

TEST_P(OnlyWindowTest, TheOnlyWindowFillsTheWorkAreaAndFollowsIt)
{
    const bool bOn = GetParam().bKeepPlacement;
    ASSERT_TRUE(SetReadingOption(EReadingOption::keepPlacement, bOn));
    Start();
    // The viewport is the area that document windows are laid out in. Its size is read again after
    // the main window grows.
    QWidget* pArea = Frame().GetMdiArea()->viewport();
    const QRect whole(QPoint(), pArea->size());
    CSplitFrame* pFirst = Active();
    const QRect first = pFirst->geometry();
    if (bOn) {
        EXPECT_EQ(first, whole);
    } else {
        // Three quarters of the area (at least 700 pixels wide), as before.
        EXPECT_EQ(first.topLeft(), QPoint(0, 0));
        // An area 1200 pixels wide gives 900; one of 800 would give 600 and is raised to 700.
        EXPECT_EQ(first.width(), std::max(whole.width() * 3 / 4, 2 * CSplitFrame::kTextPaneWidth));
        EXPECT_LT(first.width(), whole.width());
    }

    // A second window does not fill it.
    Run(ID_WINDOW_NEW);
    CSplitFrame* pSecond = Active();
    EXPECT_NE(pSecond->geometry(), whole);
    EXPECT_LT(pSecond->width(), whole.width());
    // Closing the second window makes the first the only one again, which the growing step below
    // relies on.
    pSecond->close();
    ProcessEvents();

    // The main window grows: the only window, filling the area, grows with it.
    Frame().resize(Frame().size() + QSize(100, 50));
    ProcessEvents();
    const QRect grown(QPoint(), pArea->size());
    // Without a real change of size the last check would pass even if the window did not follow.
    ASSERT_NE(grown, whole);
    // Switched off, the window keeps the rectangle it opened with.
    EXPECT_EQ(pFirst->geometry(), bOn ? grown : first);
}

INSTANTIATE_TEST_SUITE_P(Switch, OnlyWindowTest,
                         ::testing::Values(SFillRow{"On", true}, SFillRow{"Off", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class SplitBarTest : public CShellTest {
protected:
    CFakeScreens m_screens{{kScreen}};

    // Drags the split bar of `pFrame` by `dx` pixels, as the mouse does.
    static void DragSplitBar(CSplitFrame* pFrame, int dx)
    {
        // Handle 0 of a QSplitter is never shown; handle 1 is the bar between the first two panes.
        QSplitterHandle* pHandle = pFrame->GetSplitter()->handle(1);
        const QPoint from = pHandle->rect().center();
        QTest::mousePress(pHandle, Qt::LeftButton, Qt::NoModifier, from);
        // One move: the handle follows it, so a next point would count from there.
        QTest::mouseMove(pHandle, from + QPoint(dx, 0));
        // Mouse positions are relative to the handle, which has moved with the pointer. Its own
        // centre is thus where the pointer is now, while the earlier target would lie another `dx`
        // further on.
        QTest::mouseRelease(pHandle, Qt::LeftButton, Qt::NoModifier, pHandle->rect().center());
    }
};

TEST_F(SplitBarTest, WhereTheUserLeftTheBarIsWhereNewWindowsStart)
{
    // Wrapping is off in the first run and on in the second, so the kept width is seen to win
    // under both settings.
    ASSERT_TRUE(SetReadingOption(EReadingOption::wrap, false));
    Start();
    CSplitFrame* pFrame = Active();
    ASSERT_EQ(pFrame->GetSplitter()->sizes().value(0), CSplitFrame::kTextPaneWidth);
    // The width a window starts with is not stored; only a drag makes it a choice to keep.
    EXPECT_EQ(ReadTextPaneWidth(), std::nullopt);
    DragSplitBar(pFrame, 80);
    const int dragged = pFrame->GetSplitter()->sizes().value(0);
    ASSERT_EQ(dragged, CSplitFrame::kTextPaneWidth + 80);
    // Stored by the drag itself, before any Exit.
    EXPECT_EQ(ReadTextPaneWidth(), dragged);
    EXPECT_EQ(GetProfileInt("Window", "TextPaneWidth", -1), dragged);

    Run(ID_FILE_NEW);
    EXPECT_EQ(Active()->GetSplitter()->sizes().value(0), dragged);
    // Kept over lines that wrap too: it is the user's choice.
    ASSERT_TRUE(SetReadingOption(EReadingOption::wrap, true));
    Exit();
    Start();
    EXPECT_EQ(Active()->GetSplitter()->sizes().value(0), dragged);
}

TEST_F(SplitBarTest, SwitchedOffADragIsNotKept)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::keepPlacement, false));
    Start();
    DragSplitBar(Active(), 80);
    // The bar still moves with the option off; only the storing stops.
    EXPECT_EQ(Active()->GetSplitter()->sizes().value(0), CSplitFrame::kTextPaneWidth + 80);
    EXPECT_EQ(ReadTextPaneWidth(), std::nullopt);
}

// --- names --------------------------------------------------------------------------

class WindowNameTest : public CShellTest, public ::testing::WithParamInterface<bool> {
protected:
    // Texts of the window list alone, in menu order. The menu is really opened and must be exposed
    // before its actions are read.
    QStringList WindowMenuEntries()
    {
        QMenu* pWindow = Frame().GetShownMenus()[5];
        pWindow->popup(QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        QStringList entries;
        for (QAction* pAction : pWindow->actions()) {
            // Actions carrying data are the menu's own commands; the window entries carry none.
            if (!pAction->isSeparator() && !pAction->data().isValid())
                entries << pAction->text();
        }
        pWindow->hide();
        return entries;
    }
};

// Each state with the names it gives, switched on and off.
TEST_P(WindowNameTest, TitleAndWindowMenuNameTheText)
{
    const bool bOn = GetParam();
    ASSERT_TRUE(SetReadingOption(EReadingOption::nameWindows, bOn));
    WriteFile("story.txt", "Once upon a time\n");
    Start();
    CSplitFrame* pFirst = Active();
    CZelmoraGuiDoc* pDoc = pFirst->GetDocument();
    // The suffix goes after the complete title: "Zelmor1:2" becomes "Zelmor1:2 - story.txt" when
    // on and stays as it is when off.
    const auto named = [bOn](const char* title) {
        return QString::fromUtf8(title) + (bOn ? QStringLiteral(" - story.txt") : QString());
    };
    // No text is open yet, so both settings give the bare title.
    EXPECT_EQ(pFirst->windowTitle(), QStringLiteral("Zelmor1"));

    ASSERT_TRUE(pDoc->OpenTextFrom(Path("story.txt")));
    ProcessEvents();
    // The document's own title never takes the suffix; it is added only where a window's name is
    // shown.
    EXPECT_EQ(pDoc->GetTitle(), "Zelmor1");
    EXPECT_EQ(pFirst->windowTitle(), named("Zelmor1"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - ") + named("Zelmor1"));
    EXPECT_EQ(WindowMenuEntries(), QStringList{QStringLiteral("&1 ") + named("Zelmor1")});

    Run(ID_WINDOW_NEW);
    CSplitFrame* pSecond = Active();
    // Opening a second window on the document renames the first one too, to ":1".
    EXPECT_EQ(pFirst->windowTitle(), named("Zelmor1:1"));
    EXPECT_EQ(pSecond->windowTitle(), named("Zelmor1:2"));
    EXPECT_EQ(WindowMenuEntries(),
              (QStringList{QStringLiteral("&1 ") + named("Zelmor1:1"), QStringLiteral("&2 ") + named("Zelmor1:2")}));
    pSecond->showMaximized();
    ProcessEvents();
    // A maximised document window has its name put in brackets in the main title, suffix included.
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - [") + named("Zelmor1:2") + QStringLiteral("]"));
    pSecond->showNormal();
    // With one window left the ":1" must go again, as the titles after saving show.
    pSecond->close();
    ProcessEvents();

    // Saved results: the result file's name, the text's after it.
    pDoc->m_resultList.AddTail("once (adv) one time\r\n");
    // The answer to the file dialog is set up before the command, because the dialog is handled
    // while Run is still under way.
    m_pModal->Expect([this](QWidget* pModal) { ChooseFile(pModal, Path("result.txt")); });
    Run(ID_FILE_SAVE_AS);
    EXPECT_TRUE(m_pModal->AllHandled());
    // The file name replaces "Zelmor1" and is shown in capitals, though it was chosen as
    // result.txt.
    EXPECT_EQ(pFirst->windowTitle(), named("RESULT.TXT"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - ") + named("RESULT.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Switch, WindowNameTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// A plain TEST_F on the parameterised fixture: it must not call GetParam. It sets no option, so it
// also relies on naming being on by default.
TEST_F(WindowNameTest, AFileThatDoesNotOpenLeavesTheName)
{
    WriteFile("story.txt", "Once\n");
    Start();
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    ASSERT_TRUE(pDoc->OpenTextFrom(Path("story.txt")));
    EXPECT_FALSE(pDoc->OpenTextFrom(Path("missing.txt")));
    ProcessEvents();
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor1 - story.txt"));
}

// --- the window menu and the message pane -----------------------------------------

class WindowMenuTest : public CShellTest {
protected:
    // Finds the entry of window `n`, or null when there is none. The menu is updated first so that
    // the entries match the open windows. The space after the number keeps 1 from matching "&10 ".
    QAction* WindowEntry(int n)
    {
        Frame().UpdateCommandUI();
        QMenu* pWindow = Frame().GetShownMenus()[5];
        for (QAction* pAction : pWindow->actions()) {
            if (pAction->text().startsWith(QStringLiteral("&%1 ").arg(n)))
                return pAction;
        }
        return nullptr;
    }
    QString Message() { return Frame().GetMessagePane()->text(); }
};

TEST_F(WindowMenuTest, AMinimisedWindowChosenFromTheMenuIsRestored)
{
    Start();
    Run(ID_FILE_NEW);
    CSplitFrame* pFirst = Frame().GetFrames()[0];
    CSplitFrame* pSecond = Frame().GetFrames()[1];
    const QRect before = pFirst->geometry();
    pFirst->showMinimized();
    ProcessEvents();
    ASSERT_TRUE(pFirst->isMinimized());
    // Checked before the entry is dereferenced in the next step.
    ASSERT_NE(WindowEntry(1), nullptr);
    WindowEntry(1)->trigger();
    ProcessEvents();
    EXPECT_FALSE(pFirst->isMinimized());
    EXPECT_EQ(Active(), pFirst);
    // Restoring must bring back the earlier rectangle as well as end the minimised state.
    EXPECT_EQ(pFirst->geometry(), before);

    // A window that is not minimised is only made active.
    const QRect second = pSecond->geometry();
    pFirst->showMinimized();
    ProcessEvents();
    ASSERT_TRUE(pFirst->isMinimized());
    WindowEntry(2)->trigger();
    ProcessEvents();
    EXPECT_EQ(pSecond->geometry(), second);
    // Choosing another window must not restore this one.
    EXPECT_TRUE(pFirst->isMinimized());
    EXPECT_EQ(Active(), pSecond);
}

TEST_F(WindowMenuTest, TheMessagePaneShowsTheActiveWindowsLastLookup)
{
    Start();
    CSplitFrame* pA = Active();
    Run(ID_FILE_NEW);
    CSplitFrame* pB = Active();
    QMdiArea* pArea = Frame().GetMdiArea();
    const QString aSaid = QString::fromUtf8("harbour: 2 行");
    const QString bSaid = QString::fromUtf8("lamp: 5 行");

    pArea->setActiveSubWindow(pA);
    // A message set on the active window's document shows at once.
    pA->GetDocument()->SetLookupMessage(aSaid);
    EXPECT_EQ(Message(), aSaid);
    // B has looked nothing up: A's message is not B's.
    pArea->setActiveSubWindow(pB);
    // The idle text stands in for a document without a lookup message.
    EXPECT_EQ(Message(), kIdle);
    pB->GetDocument()->SetLookupMessage(bSaid);
    EXPECT_EQ(Message(), bSaid);
    pArea->setActiveSubWindow(pA);
    EXPECT_EQ(Message(), aSaid);

    // A lookup of B ending while A is active waits for B.
    pB->GetDocument()->SetLookupMessage(QString::fromUtf8("lantern: 1 行"));
    EXPECT_EQ(Message(), aSaid);
    pArea->setActiveSubWindow(pB);
    EXPECT_EQ(Message(), QString::fromUtf8("lantern: 1 行"));

    // A second window of B says what B's first says.
    Run(ID_WINDOW_NEW);
    // The message belongs to the document, so a new window on it has it from the start.
    EXPECT_EQ(Message(), QString::fromUtf8("lantern: 1 行"));

    // What is not a lookup's message stays when the window changes.
    Frame().SetMessageText(QString::fromUtf8("/texts/gone.txt を開けません"));
    // The new document has no lookup message, yet the idle text does not replace this one, unlike
    // the switch from A to B above.
    Run(ID_FILE_NEW);
    EXPECT_EQ(Message(), QString::fromUtf8("/texts/gone.txt を開けません"));
}

}  // namespace
