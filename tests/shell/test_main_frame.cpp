// The main window in use: enabled states in each state, the accelerators,
// the message pane, the toolbar and status bar toggles, the about box, help,
// and errors that escape an event.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTextBrowser>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>

#include "app/about_dlg.h"
#include "app/help_window.h"
#include "app/print_setup_dlg.h"
#include "shell/shell_support.h"
#include "support/gui_wait.h"
#include "support/scoped_env.h"
#include "views/line_pane.h"
#include "views/real_pane_dialogs.h"

namespace {

// Fixture for tests that drive the main window by command, key and click. FakeLookup and LoadText
// put a document into the "has a result" and "has text" states by filling its lists directly, so a
// test needs neither a dictionary nor a file.
class MainFrameTest : public CShellTest {
protected:
    // Call this before sending keys: Qt has no focus widget while none of the program's windows is
    // active, and the key tests aim at QApplication::focusWidget(). A failed ASSERT here returns
    // from this helper only, so the test body still goes on.
    void Activate()
    {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    }
    // A lookup's effect on the document: result lines, then the views updated.
    void FakeLookup(CZelmoraGuiDoc* pDoc)
    {
        // Appending to the list tells nobody. The UpdateAllViews call after it is what lets the
        // views and the command states see the new line.
        pDoc->m_resultList.AddTail("apple (n) a fruit\r\n");
        pDoc->UpdateAllViews();
    }
    void LoadText(CZelmoraGuiDoc* pDoc)
    {
        pDoc->m_textList.AddTail("an apple a day");
        pDoc->UpdateAllViews();
    }
};

struct SStateRow {
    int nID;
    bool bEnabled;
};

// Compares the actions' own enabled flags with the rows, without opening a menu first. The state
// name and the command number go into the failure text, because one call checks many rows on the
// same source line.
void ExpectStates(MainFrameTest* pTest, CMainFrame& frame, std::initializer_list<SStateRow> rows, const char* state)
{
    (void)pTest;
    for (const SStateRow& row : rows)
        EXPECT_EQ(frame.GetCommandAction(row.nID)->isEnabled(), row.bEnabled) << state << ": command " << row.nID;
}

// One document is taken through a chain of states: fresh, result only, result and text, closed.
// Each step builds on the one before, so moving a block changes what the later rows should expect.
TEST_F(MainFrameTest, EnabledStatesInEachState)
{
    Start();
    CSplitFrame* pFrame = Active();
    ASSERT_NE(pFrame, nullptr);
    CZelmoraGuiDoc* pDoc = pFrame->GetDocument();

    // A new window starts with pane 1, the result pane, active and both lists empty. That is why
    // Copy and Text Output are off here while the window and file commands are on.
    ExpectStates(this, Frame(),
                 {{ID_FILE_NEW, true}, {ID_FILE_OPEN, true}, {ID_FILE_CLOSE, true}, {ID_FILE_SAVE, true},
                  {ID_FILE_SAVE_AS, true}, {ID_FILE_PRINT, true}, {ID_FILE_PRINT_PREVIEW, true},
                  {ID_FILE_PRINT_SETUP, true}, {ID_EDIT_UNDO, false}, {ID_EDIT_CUT, false}, {ID_EDIT_COPY, false},
                  {ID_EDIT_PASTE, false}, {ID_FONT, true}, {ID_TEXT_COLOR, true}, {ID_BK_COLOR, true},
                  {ID_SETTINGS, true}, {ID_TEXT_OUTPUT, false}, {ID_TRANSLATION_AID, false}, {ID_WINDOW_NEW, true},
                  {ID_WINDOW_CASCADE, true}, {ID_WINDOW_TILE_HORZ, true}, {ID_WINDOW_ARRANGE, true},
                  {ID_NEXT_PANE, true}, {ID_PREV_PANE, true}, {ID_HELP_INDEX, true}, {ID_APP_ABOUT, true}},
                 "fresh window");

    FakeLookup(pDoc);
    ExpectStates(this, Frame(), {{ID_EDIT_COPY, true}, {ID_TEXT_OUTPUT, false}, {ID_TRANSLATION_AID, false}},
                 "after a lookup, result pane");
    // Only the active pane changes here; the text list is still empty. Copy stays on in pane 0 as
    // well, so with these panes a result in the document is enough for it.
    pFrame->SetActivePane(0);
    ExpectStates(this, Frame(), {{ID_EDIT_COPY, true}, {ID_TEXT_OUTPUT, false}}, "after a lookup, text pane");

    LoadText(pDoc);
    // Text Output needs two things at once: text in the document and pane 0 active. The lookup
    // alone did not enable it, and going back to pane 1 below turns it off although the text is
    // still there.
    ExpectStates(this, Frame(), {{ID_TEXT_OUTPUT, true}, {ID_TRANSLATION_AID, false}}, "text loaded, text pane");
    pFrame->SetActivePane(1);
    ExpectStates(this, Frame(), {{ID_TEXT_OUTPUT, false}, {ID_TRANSLATION_AID, false}}, "text loaded, result pane");

    // Text output in the text pane runs and changes nothing.
    pFrame->SetActivePane(0);
    Run(ID_TEXT_OUTPUT);
    // The pane records the commands that reach it, so the exact vector shows that Text Output
    // arrived once and nothing else did. The two counts of 1 are the single lines added by
    // FakeLookup and LoadText.
    EXPECT_EQ(Pane(pFrame, 0)->m_commands, std::vector<int>{ID_TEXT_OUTPUT});
    EXPECT_EQ(pDoc->m_textList.GetCount(), 1u);
    EXPECT_EQ(pDoc->m_resultList.GetCount(), 1u);

    Run(ID_FILE_CLOSE);
    // Closing is finished through the event queue, so the frame list is read after the events have
    // run.
    ProcessEvents();
    ASSERT_EQ(Frame().GetFrames().size(), 0u);
    EXPECT_FALSE(Frame().IsDocumentMenuShown());
    // With no window left there is no pane or document to answer, so Save, Print, Copy and the
    // pane keys go grey. New, Open, Print Setup, About and Exit do not depend on a document and
    // stay on.
    ExpectStates(this, Frame(),
                 {{ID_FILE_NEW, true}, {ID_FILE_OPEN, true}, {ID_APP_ABOUT, true}, {ID_FILE_SAVE, false},
                  {ID_FILE_PRINT, false}, {ID_EDIT_CUT, false}, {ID_EDIT_COPY, false}, {ID_EDIT_PASTE, false},
                  {ID_FILE_PRINT_SETUP, true}, {ID_APP_EXIT, true}, {ID_FILE_MRU_FILE1, false},
                  {ID_WINDOW_NEW, false}, {ID_NEXT_PANE, false}},
                 "no window");
}

// Settings is run while pane 1 is active, Font and background colour after the switch to pane 0.
// Comparing whole vectors also catches a command delivered to both panes, or to the right pane
// twice.
TEST_F(MainFrameTest, PaneCommandsReachTheActivePane)
{
    Start();
    CSplitFrame* pFrame = Active();
    Run(ID_SETTINGS);
    pFrame->SetActivePane(0);
    Run(ID_FONT);
    Run(ID_BK_COLOR);
    EXPECT_EQ(Pane(pFrame, 1)->m_commands, std::vector<int>{ID_SETTINGS});
    EXPECT_EQ(Pane(pFrame, 0)->m_commands, (std::vector<int>{ID_FONT, ID_BK_COLOR}));
}

TEST_F(MainFrameTest, F6AndShiftF6MoveToTheOtherPane)
{
    Start();
    Activate();
    CSplitFrame* pFrame = Active();
    ASSERT_EQ(pFrame->GetActivePaneIndex(), 1);
    struct SKey {
        Qt::KeyboardModifiers modifiers;
        int nExpectedPane;
    };
    // With two panes, both directions lead to the other one. Starting from pane 1, F6 gives 0 and
    // then wraps to 1; Shift+F6 again gives 0 and then 1.
    for (const SKey key : {SKey{Qt::NoModifier, 0}, SKey{Qt::NoModifier, 1}, SKey{Qt::ShiftModifier, 0},
                           SKey{Qt::ShiftModifier, 1}}) {
        // The focus widget is looked up anew in each round, because the key before has just moved
        // the focus to the other pane.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, key.modifiers);
        EXPECT_EQ(pFrame->GetActivePaneIndex(), key.nExpectedPane);
        // The active index and the keyboard focus have to move together; otherwise commands would
        // go to one pane and typing to the other.
        EXPECT_EQ(QApplication::focusWidget(), pFrame->GetPane(key.nExpectedPane));
    }
}

TEST_F(MainFrameTest, ClickingAPaneMakesItTheActiveOne)
{
    Start();
    Activate();
    CSplitFrame* pFrame = Active();
    // A scroll area takes its mouse events on the viewport, so the click is sent there and not to
    // the pane widget itself.
    QTest::mouseClick(static_cast<QAbstractScrollArea*>(pFrame->GetPane(0))->viewport(), Qt::LeftButton);
    EXPECT_EQ(pFrame->GetActivePaneIndex(), 0);
    LoadText(pFrame->GetDocument());
    // Text Output is on only when pane 0 is active, so this shows that the click changed the
    // command route and not just the index.
    EXPECT_TRUE(Enabled(ID_TEXT_OUTPUT));
}

TEST_F(MainFrameTest, AShortcutFollowsTheStateAtOnceAndAGreyedOneDoesNotFire)
{
    Start();
    Activate();
    CSplitFrame* pFrame = Active();
    CFakePane* pResult = Pane(pFrame, 1);
    // A disabled QAction does not fire its shortcut. The result list is empty at this point, so
    // Ctrl+C must leave the record of pane 1 empty.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(pResult->m_commands.empty());  // Copy is greyed: nothing ran
    FakeLookup(pFrame->GetDocument());
    // Ctrl+Insert is the second key for Copy. It is pressed straight after the lookup with no
    // event processing between, so the enabled state must already be right at the key press and
    // cannot wait for an idle update.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(pResult->m_commands, std::vector<int>{ID_EDIT_COPY});
    // Cut and Paste are never handled: their keys do nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    // Still the single Copy from before: a Cut or Paste that got through would have added a second
    // entry.
    EXPECT_EQ(pResult->m_commands, std::vector<int>{ID_EDIT_COPY});
}

TEST_F(MainFrameTest, TheKeysWorkWithNoDocumentWindowOpen)
{
    Start();
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    ASSERT_FALSE(Frame().IsDocumentMenuShown());
    Activate();
    // With the last document window gone there may be no focus widget at all, and keyClick needs a
    // target, so the main frame stands in for it.
    QWidget* pFocus = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
    QTest::keyClick(pFocus, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    // The window from Start() was Zelmor1. Closing it does not give its number back, so the next
    // new document is 2.
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor2"));

    Run(ID_FILE_CLOSE);
    ProcessEvents();
    Activate();
    QString title;
    // The handler must be queued before the key is pressed: the dialog runs its modal loop inside
    // keyClick, which does not return until the handler has dismissed the box.
    m_pModal->Expect([&](QWidget* pModal) {
        title = pModal->windowTitle();
        Dismiss(pModal);
    });
    pFocus = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
    QTest::keyClick(pFocus, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(m_pModal->AllHandled());
    EXPECT_EQ(title, QString::fromUtf8("開く"));  // the application's Open
    // Dismissing the Open dialog must not leave an empty document window behind.
    EXPECT_EQ(Frame().GetFrames().size(), 0u);
}

TEST_F(MainFrameTest, MessagePaneShowsTheHighlightedItemsPrompt)
{
    Start();
    const QString idle = QString::fromUtf8("がんばろう!KOBE");
    EXPECT_EQ(Frame().GetMessagePane()->text(), idle);
    // The menus are picked by position in the bar for an open document: 0 holds Save, 3 holds the
    // translation aid and Text Output. A menu inserted before them shifts these numbers.
    QMenu* pFile = Frame().GetShownMenus()[0];
    QMenu* pExtras = Frame().GetShownMenus()[3];
    pFile->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    // An open menu with nothing highlighted empties the pane. The idle text comes back only when
    // the menu is hidden.
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString());
    // setActiveAction highlights the item as the mouse or arrow keys would, without triggering it,
    // so nothing is saved here.
    pFile->setActiveAction(Action(ID_FILE_SAVE));
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString::fromUtf8("作業中のﾌｧｲﾙを上書きして保存"));
    pFile->hide();
    EXPECT_EQ(Frame().GetMessagePane()->text(), idle);

    pExtras->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pExtras));
    // This command is disabled in a fresh window, yet its prompt must still appear: the message
    // follows the highlight and not the enabled state.
    pExtras->setActiveAction(Action(ID_TRANSLATION_AID));
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString::fromUtf8("短文翻訳支援"));
    pExtras->setActiveAction(Action(ID_TEXT_OUTPUT));
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString());  // no prompt: the pane stays empty
    pExtras->hide();
    EXPECT_EQ(Frame().GetMessagePane()->text(), idle);
}

TEST_F(MainFrameTest, AScreenReaderReadsTheMessageAndTheNamesOfTheParts)
{
    Start();
    // The message as the pane's text, following each new message.
    QAccessibleInterface* pMessage = QAccessible::queryAccessibleInterface(Frame().GetMessagePane());
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(pMessage->text(QAccessible::Name), QString::fromUtf8("メッセージ"));
    QAccessibleTextInterface* pText = pMessage->textInterface();
    ASSERT_NE(pText, nullptr);
    // The empty string comes second on purpose: if the accessible text kept an old message, the
    // line count from the first round would still be there.
    for (const char* message : {"the: 17,226 行", ""}) {
        Frame().SetMessageText(QString::fromUtf8(message));
        EXPECT_EQ(pText->text(0, pText->characterCount()), QString::fromUtf8(message));
        EXPECT_EQ(pMessage->text(QAccessible::Value), QString::fromUtf8(message));
    }

    // The parts a user reaches with the mouse say what they are for.
    QSplitter* pSplitter = Active()->GetSplitter();
    ASSERT_NE(pSplitter, nullptr);
    EXPECT_EQ(pSplitter->accessibleName(), QString::fromUtf8("テキストと辞書引きの結果の境界"));
    // In a QSplitter, handle 0 is always hidden, so handle 1 is the bar between the two panes that
    // a user can drag.
    EXPECT_EQ(pSplitter->handle(1)->accessibleName(), pSplitter->accessibleName());
    // qt_toolbar_ext_button is the object name Qt itself gives to the button that opens the part
    // of a toolbar that does not fit.
    auto* pExtension = Frame().findChild<QToolBar*>()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(pExtension, nullptr);
    EXPECT_EQ(pExtension->accessibleName(), QString::fromUtf8("ツールバーの残りのボタン"));
}

TEST_F(MainFrameTest, ToolbarAndStatusBarToggleWithTheirCheckMarks)
{
    Start();
    for (const int nID : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        // The cast gives both branches of the conditional the common type QWidget*. isVisibleTo is
        // then asked about the main frame, so the answer depends on the bar being hidden and not
        // on the frame being on screen.
        QWidget* pBar = nID == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(Frame().GetToolBar()) : Frame().statusBar();
        EXPECT_TRUE(pBar->isVisibleTo(&Frame()));
        Run(nID);
        EXPECT_FALSE(pBar->isVisibleTo(&Frame()));
        EXPECT_FALSE(Action(nID)->isChecked());
        // The second run brings the bar back, so the test covers both directions and ends in the
        // state it began with.
        Run(nID);
        EXPECT_TRUE(pBar->isVisibleTo(&Frame()));
        EXPECT_TRUE(Action(nID)->isChecked());
    }
}

TEST_F(MainFrameTest, IndicatorsAreBlankWhereTheLockStateCannotBeRead)
{
    Start();
    // The offscreen platform has no keyboard state: every indicator is off.
    for (const EKeyIndicator indicator :
         {EKeyIndicator::kana, EKeyIndicator::caps, EKeyIndicator::num, EKeyIndicator::scroll}) {
        ASSERT_NE(Frame().GetIndicator(indicator), nullptr);
        EXPECT_EQ(Frame().GetIndicator(indicator)->text(), QString());
        // An indicator that is off loses its text but stays in the status bar.
        EXPECT_TRUE(Frame().GetIndicator(indicator)->isVisible());
    }
}

TEST_F(MainFrameTest, AboutBoxAndHelpIndex)
{
    Start();
    QString caption;
    std::map<int, QString> texts;
    // This runs while Run(ID_APP_ABOUT) is blocked in the box, and the box is gone afterwards. The
    // texts are therefore copied out here and compared once the command has returned.
    m_pModal->Expect([&](QWidget* pModal) {
        caption = pModal->windowTitle();
        auto* pOk = pModal->findChild<QPushButton*>();
        ASSERT_NE(pOk, nullptr);
        EXPECT_EQ(pOk->text(), QStringLiteral("OK"));
        EXPECT_TRUE(pOk->isDefault());
        // A label that is not found adds no entry. The lookups in texts further down then yield an
        // empty string, so a missing label shows up as a failed comparison and not as a crash.
        for (const int id : {CAboutDlg::kVersionId, CAboutDlg::kCopyrightId, CAboutDlg::kLicenceId, CAboutDlg::kCreditId})
            if (auto* pLabel = pModal->findChild<QLabel*>(QString::number(id)))
                texts[id] = pLabel->text();
        pOk->click();
    });
    Run(ID_APP_ABOUT);
    EXPECT_EQ(caption, QString::fromUtf8("ZELMORA のバージョン情報"));
    // The version is the project's; the copyright, the licence and the demo
    // dictionary's credit are there.
    EXPECT_EQ(texts[CAboutDlg::kVersionId], QStringLiteral("Zelmora ver." ZELMORA_PROJECT_VERSION));
    EXPECT_TRUE(texts[CAboutDlg::kCopyrightId].startsWith(QStringLiteral("Copyright (C)")));
    EXPECT_TRUE(texts[CAboutDlg::kLicenceId].contains(QStringLiteral("ライセンス")));
    EXPECT_TRUE(texts[CAboutDlg::kCreditId].contains(QStringLiteral("EDICT")));
    EXPECT_TRUE(texts[CAboutDlg::kCreditId].contains(QStringLiteral("Electronic Dictionary Research and Development Group")));

    // A manual that is not there: the message stays.
    {
        // The inner block ends this setting of ZELMORA_MANUAL before the second one is made below.
        const CScopedEnv manual("ZELMORA_MANUAL", Path("missing.html").c_str());
        m_pModal->ExpectMessage();
        Run(ID_HELP_INDEX);
        // The failure message may come after Run has returned, so the test keeps processing events
        // for up to five seconds until the box has been answered.
        QTRY_VERIFY_WITH_TIMEOUT(m_pModal->AllHandled(), 5000);
        ASSERT_EQ(m_pModal->Messages().size(), 1u);
        EXPECT_EQ(m_pModal->Messages()[0].text, QString::fromUtf8("ヘルプの起動に失敗しました。"));
        EXPECT_EQ(m_pModal->Messages()[0].title, QStringLiteral("Zelmora"));
    }

    // The manual the build made opens in the help window, once.
    const CScopedEnv manual("ZELMORA_MANUAL", ZELMORA_BUILT_MANUAL);
    // Help is asked for twice in a row. The second request must find the window of the first,
    // which the count of one CHelpWindow under the main frame confirms.
    Run(ID_HELP_INDEX);
    Run(ID_HELP_INDEX);
    const QList<CHelpWindow*> windows = Frame().findChildren<CHelpWindow*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    const QString shown = windows[0]->Browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Reading with Zelmora"))) << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("double-click"))) << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("SYNOPSIS")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Zelmora " ZELMORA_PROJECT_VERSION)));
    // Messages() keeps growing through the test, so 1 is still the box about the missing manual.
    EXPECT_EQ(m_pModal->Messages().size(), 1u);  // no further box
    windows[0]->close();
}

TEST_F(MainFrameTest, ErrorInACommandAndInAnotherEventAreReportedAndTheProgramGoesOn)
{
    Start();
    CSplitFrame* pFrame = Active();
    // This is a static member, so it holds for all fake panes and outlives the current command. It
    // must be set back to 0 before more commands are tried.
    CFakePane::s_nThrowOn = ID_SETTINGS;
    m_pModal->ExpectMessage();
    Run(ID_SETTINGS);
    // An error escaping the handling of an event that is not a command.
    m_pModal->ExpectMessage();
    bool bThrown = false;
    // The timer throws from the event loop, with no command on the stack. pFrame is the context
    // object, so the call would be dropped if the frame were destroyed first.
    QTimer::singleShot(0, pFrame, [&] {
        bThrown = true;
        throw CFileException(CFileException::readError, "/nowhere/dict.txt", 5);
    });
    // Pumping the events here is what lets the timer fire. bThrown is checked afterwards to make
    // sure that the second message came with the thrown error.
    EXPECT_TRUE(WaitFor([this] { return m_pModal->AllHandled(); }, std::chrono::seconds(10), PumpEvents));
    ASSERT_TRUE(bThrown);
    ASSERT_EQ(m_pModal->Messages().size(), 2u);
    // The two paths give different texts: an error inside a command is reported as a failed
    // command, one from any other event as an internal error. Both use the critical icon.
    EXPECT_EQ(m_pModal->Messages()[0].text, QString::fromUtf8("コマンドは失敗しました。"));
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_pModal->Messages()[1].text, QString::fromUtf8("アプリケーション内部エラー。"));
    EXPECT_EQ(m_pModal->Messages()[1].icon, QMessageBox::Critical);
    // Still running: commands work.
    CFakePane::s_nThrowOn = 0;
    Run(ID_FONT);
    // Only Font is on record, because the Settings command that threw left no entry in the pane.
    EXPECT_EQ(Pane(pFrame, 1)->m_commands, std::vector<int>{ID_FONT});
    Run(ID_FILE_NEW);
    EXPECT_EQ(Frame().GetFrames().size(), 2u);
}

}  // namespace

namespace {

// The program's own panes in place of the test's.
class RealPaneTest : public CShellTest {
protected:
    // The factory is replaced after the base set-up, when App() can be used, and before a test
    // calls Start(), which opens the first window with whatever factory is set by then.
    void SetUp() override
    {
        CShellTest::SetUp();
        App().SetPaneFactory(CSplitFrame::DefaultPanes());
    }
};

// Checks the same rules as the test with fake panes, so that the fakes and the program's panes
// cannot drift apart unnoticed.
TEST_F(RealPaneTest, ThePanesAnswerTheirCommandsThroughTheRoute)
{
    Start();
    CSplitFrame* pFrame = Active();
    ASSERT_NE(pFrame, nullptr);
    struct SRow {
        int nID;
        bool bEnabled;
    };
    const auto expect = [this](std::initializer_list<SRow> rows, const char* state) {
        for (const SRow& row : rows)
            EXPECT_EQ(Enabled(row.nID), row.bEnabled) << state << ": " << row.nID;
    };
    expect({{ID_FILE_OPEN, true}, {ID_EDIT_COPY, false}, {ID_FONT, true}, {ID_SETTINGS, true}, {ID_FILE_PRINT, true},
            {ID_TEXT_OUTPUT, false}, {ID_TRANSLATION_AID, false}},
           "fresh window");
    // Both lists are filled before the one update. Pane 1 is still active, so Text Output stays
    // off in the next check although text is present, and turns on only after the switch to pane
    // 0.
    pFrame->GetDocument()->m_resultList.AddTail("lamp (n)\r\n");
    pFrame->GetDocument()->m_textList.AddTail("a lamp");
    pFrame->GetDocument()->UpdateAllViews();
    expect({{ID_EDIT_COPY, true}, {ID_TEXT_OUTPUT, false}}, "result pane");
    pFrame->SetActivePane(0);
    expect({{ID_EDIT_COPY, true}, {ID_TEXT_OUTPUT, true}, {ID_TRANSLATION_AID, false}}, "text pane");
}

}  // namespace

namespace {

class ToolbarPromptTest : public CShellTest {};

TEST_F(ToolbarPromptTest, HoveringAToolbarButtonLeavesTheIdlePrompt)
{
    Start();
    // hover() sends the same signal as highlighting a menu item. With no menu open, the message
    // pane must ignore it and keep the idle text.
    Action(ID_APP_ABOUT)->hover();
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString::fromUtf8("がんばろう!KOBE"));
    EXPECT_FALSE(Action(ID_FILE_SAVE)->isIconVisibleInMenu());
}

}  // namespace

namespace {

class MaximisedTitleTest : public CShellTest {};

TEST_F(MaximisedTitleTest, AMaximisedWindowsTitleGoesInBrackets)
{
    Start();
    CSplitFrame* pFrame = Active();
    pFrame->showMaximized();
    ProcessEvents();
    // The document title is put in brackets while its window is maximised and follows plainly
    // after the dash once it is restored. The events are processed first, so that the change of
    // state has reached the main frame.
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - [Zelmor1]"));
    pFrame->showNormal();
    ProcessEvents();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - Zelmor1"));
}

}  // namespace

namespace {

class PrintSetupTest : public CShellTest {};

TEST_F(PrintSetupTest, PrintSetupIsAlwaysThereAndWorksOnTheSharedPrinter)
{
    Start();
    // The document window is closed first to show that Print Setup works without a pane to answer
    // it.
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    ASSERT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
    // The printer choice first; its page setup button opens Qt's page setup
    // on the shared printer.
    QPrinter* pSeen = nullptr;
    bool bPrinterList = false;
    // Three handlers are queued for two dialogs, and their order matters. The first clicks the
    // page setup button, the second meets the nested page setup, and the third meets the printer
    // choice again once the nested dialog has closed.
    m_pModal->Expect([&](QWidget* pModal) {
        auto* pSetup = qobject_cast<CPrintSetupDlg*>(pModal);
        ASSERT_NE(pSetup, nullptr) << pModal->metaObject()->className();
        bPrinterList = pSetup->findChild<QComboBox*>(QStringLiteral("printerList")) != nullptr;
        pSetup->findChild<QPushButton*>(QStringLiteral("pageSetupButton"))->click();
    });
    m_pModal->Expect([&](QWidget* pModal) {
        // If another kind of dialog came up, pSeen would stay null and fail the last check. The
        // dialog is dismissed either way, so the test cannot hang in it.
        if (auto* pPage = qobject_cast<QPageSetupDialog*>(pModal))
            pSeen = pPage->printer();
        Dismiss(pModal);
    });
    m_pModal->Expect([](QWidget* pModal) { Dismiss(pModal); });  // back in the setup: Cancel
    Run(ID_FILE_PRINT_SETUP);
    QTRY_VERIFY_WITH_TIMEOUT(m_pModal->AllHandled(), 5000);
    EXPECT_TRUE(bPrinterList);
    // Addresses are compared, so a copy of the shared printer with equal settings would not pass.
    EXPECT_EQ(pSeen, &CLinePane::SharedPrinter());
}

TEST(PrintSetupDlgTest, OffersThePrintersAndOkTakesTheOneChosen)
{
    QPrinter printer;
    // PDF output is the starting point, so that a dialog which touched the printer on Cancel would
    // show as a changed format.
    printer.setOutputFormat(QPrinter::PdfFormat);
    CPrintSetupDlg dlg(printer, {QStringLiteral("office"), QStringLiteral("lab")});
    auto* pList = dlg.findChild<QComboBox*>(QStringLiteral("printerList"));
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(pList->isEnabled());
    EXPECT_EQ(pList->count(), 2);
    // Index 1 is the second name in the list given to the constructor, hence "lab" below.
    pList->setCurrentIndex(1);
    EXPECT_EQ(dlg.SelectedPrinter(), QStringLiteral("lab"));
    dlg.reject();
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);  // Cancel changes nothing

    // No printer at all: nothing to choose, and it says where printing goes.
    CPrintSetupDlg none(printer, {});
    auto* pNone = none.findChild<QComboBox*>(QStringLiteral("printerList"));
    EXPECT_FALSE(pNone->isEnabled());
    EXPECT_TRUE(pNone->currentText().contains(QStringLiteral("ファイル")));
    // The list shows a text even when there are no printers. SelectedPrinter must return an empty
    // name then, and not that text.
    EXPECT_EQ(none.SelectedPrinter(), QString());
    none.accept();
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
}

}  // namespace

namespace {

// The panes' dialogs answered by the test: the print dialog sends the page
// to a file that cannot be made, so printing cannot start.
class CUnprintableDialogs : public IPaneDialogs {
public:
    std::optional<COLORREF> ChooseColor() override { return std::nullopt; }
    bool ChooseFont(LOGFONT&, COLORREF&) override { return false; }
    std::optional<std::string> EditManualWord(const std::string&) override { return std::nullopt; }
    void RunSettings() override {}
    // Returning true tells the pane that the user accepted, so the failure comes from starting the
    // print job and not from a cancelled dialog. m_target has to be set before the print command
    // is run.
    bool PreparePrinting(QPrinter& printer, int) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_target));
        return true;
    }
    bool RunPrintPreview(QPrinter&, const std::function<void(QPrinter&)>&) override { return false; }
    std::string m_target;
};

// Uses the program's own panes, since the print command has to go through their real printing code
// to reach the failure.
class FrameworkMessageTest : public RealPaneTest {};

TEST_F(FrameworkMessageTest, PrintingThatCannotStartIsReported)
{
    Start();
    QPrinter printer;
    // The shared printer and the dialogs are both pointers to locals of this test. Both are put
    // back right after the command, before any check can leave the function and leave them
    // dangling.
    CLinePane::SetSharedPrinter(&printer);
    CUnprintableDialogs dialogs;
    // The directory "missing" is never created, so the PDF file cannot be opened.
    dialogs.m_target = Path("missing") + "/page.pdf";
    IPaneDialogs* pPrevious = SetPaneDialogs(&dialogs);
    m_pModal->ExpectMessage();
    Run(ID_FILE_PRINT);
    SetPaneDialogs(pPrevious);
    CLinePane::SetSharedPrinter(nullptr);
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    EXPECT_EQ(m_pModal->Messages()[0].text, QString::fromUtf8("印刷処理を開始できませんでした。"));
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_pModal->Messages()[0].title, QStringLiteral("Zelmora"));
}

TEST_F(FrameworkMessageTest, ADocumentThatCannotBeCreatedIsReportedAndTakesNoNumber)
{
    Start();
    CSplitFrame::SPaneFactory failing = CSplitFrame::DefaultPanes();
    // Only the result pane's creator is replaced, so the window fails while it is being built. The
    // return type is written out because a body that only throws would otherwise be deduced as
    // void.
    failing.createResult = [](CZelmoraGuiDoc*, QWidget*) -> QWidget* { throw std::bad_alloc(); };
    App().GetDocTemplate()->SetPaneFactory(failing);
    m_pModal->ExpectMessage();
    Run(ID_FILE_NEW);
    // The working factory is restored before the checks, as the second New further down needs it.
    App().GetDocTemplate()->SetPaneFactory(CSplitFrame::DefaultPanes());
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    EXPECT_EQ(m_pModal->Messages()[0].text, QString::fromUtf8("空のドキュメント生成に失敗しました。"));
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_pModal->Messages()[0].title, QStringLiteral("Zelmora"));
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - Zelmor1"));
    // Nothing of the window that was not made stays behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A splitter that lost its frame would have no parent and would therefore turn up among the
    // top-level widgets.
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QSplitter*>(pWidget), nullptr);
    // The next document is the one that would have been second.
    Run(ID_FILE_NEW);
    // The failed attempt used up no number: Zelmor1 is still open and this one is 2, not 3.
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor2"));
}

}  // namespace

namespace {

// Every item of both menu bars, highlighted in its open menu, shows its own
// prompt word for word; the items without one leave the pane empty.
const std::map<int, const char*>& Prompts()
{
    static const std::map<int, const char*> prompts = {
        {ID_FILE_NEW, "新規にﾌｧｲﾙを作成"},
        {ID_FILE_OPEN, "保存されているﾌｧｲﾙを開く"},
        {ID_FILE_CLOSE, "作業中のｳｨﾝﾄﾞｳを閉じる"},
        {ID_FILE_SAVE, "作業中のﾌｧｲﾙを上書きして保存"},
        {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙを新しい名前で保存"},
        {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀと印刷の設定変更"},
        {ID_FILE_PRINT, "作業中の文書を印刷"},
        {ID_FILE_PRINT_PREVIEW, "ﾍﾟｰｼﾞ全体を表示して印刷前に確認"},
        {ID_FILE_MRU_FILE1, "この文書を開く"},
        {ID_FILE_MRU_FILE2, "この文書を開く"},
        {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑ情報､ﾊﾞｰｼﾞｮﾝ､版権の表示"},
        {ID_APP_EXIT, "Zelmora を終了し、文書の保存を確認"},
        {ID_EDIT_UNDO, "直前に行った動作を戻す"},
        {ID_EDIT_CUT, "選択した範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
        {ID_EDIT_COPY, "選択した範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
        {ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容をｶｰｿﾙのある位置に貼り付け"},
        {ID_WINDOW_NEW, "新しい文書ｳｨﾝﾄﾞｳを開く"},
        {ID_WINDOW_ARRANGE, "ｳｨﾝﾄﾞｳの下部にｱｲｺﾝを整列"},
        {ID_WINDOW_CASCADE, "ｳｨﾝﾄﾞｳを重ねて表示"},
        {ID_WINDOW_TILE_HORZ, "ｳｨﾝﾄﾞｳを水平に並べて表示"},
        {ID_VIEW_TOOLBAR, "ﾂｰﾙﾊﾞｰの表示または非表示"},
        {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽﾊﾞｰの表示または非表示"},
        {ID_TRANSLATION_AID, "短文翻訳支援"},
        {ID_TEXT_COLOR, "文字色を指定します"},
        {ID_FONT, "フォントを指定します"},
        {ID_BK_COLOR, "背景色を指定します"},
        {ID_SETTINGS, "辞書引きの設定をします"},
        {ID_OPTION_INFLECTIONS, "見つからない変化形を原形で引きます"},
        {ID_OPTION_WRAP, "長い行をテキスト欄の幅で折り返します"},
        {ID_BASE_FORM_LOOKUP, "ステータス バーが示す基本形の行を結果に加えます"},
        {ID_EDIT_FIND, "テキストの中の文字列を検索"},
        {ID_EDIT_FIND_NEXT, "次の一致を検索"},
        {ID_EDIT_FIND_PREV, "前の一致を検索"},
        {ID_HISTORY_BACK, "前の辞書引きの結果に戻る"},
        {ID_HISTORY_FORWARD, "次の辞書引きの結果に進む"},
        {ID_TEXT_OUTPUT, ""},
        {ID_HELP_INDEX, ""},
    };
    return prompts;
}

class MessagePaneTest : public MainFrameTest {
protected:
    QString Message() { return Frame().GetMessagePane()->text(); }
    // Highlights every command item of `pMenu` and its submenus in turn.
    void CheckPrompts(QMenu* pMenu, int& nChecked)
    {
        for (QAction* pAction : pMenu->actions()) {
            if (!pAction->isVisible() || pAction->isSeparator())
                continue;
            pMenu->setActiveAction(pAction);
            if (QMenu* pSub = pAction->menu()) {
                // An item that only opens a submenu is no command: it leaves the pane empty and is
                // not counted.
                EXPECT_EQ(Message(), QString()) << pSub->title().toStdString();
                // The submenu has to be really open before its items are highlighted, so it is
                // shown beside its parent item and hidden again before the loop goes on.
                pSub->popup(pMenu->actionGeometry(pAction).topRight());
                ASSERT_TRUE(QTest::qWaitForWindowExposed(pSub));
                CheckPrompts(pSub, nChecked);
                pSub->hide();
                continue;
            }
            // Command actions carry their command number as data. Entries of the window list have
            // none, so they are told apart by that and share one prompt.
            if (!pAction->data().isValid()) {  // an entry of the window list
                EXPECT_EQ(Message(), QString::fromUtf8("このｳｨﾝﾄﾞｳをｱｸﾃｨﾌﾞにする")) << pAction->text().toStdString();
                ++nChecked;
                continue;
            }
            const auto it = Prompts().find(pAction->data().toInt());
            // The ASSERT comes before the iterator is used: an unknown command ends this menu's
            // check instead of reading past the end of the map.
            ASSERT_NE(it, Prompts().end()) << pAction->text().toStdString();
            EXPECT_EQ(Message(), QString::fromUtf8(it->second)) << pAction->text().toStdString();
            ++nChecked;
        }
    }
    void CheckMenuBar(int& nChecked)
    {
        // Menus are opened one at a time and hidden before the next, and the idle text must be
        // back after each of them.
        for (QMenu* pMenu : Frame().GetShownMenus()) {
            pMenu->popup(QPoint(10, 10));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(pMenu));
            EXPECT_EQ(Message(), QString()) << "opened, nothing highlighted";
            CheckPrompts(pMenu, nChecked);
            pMenu->hide();
            EXPECT_EQ(Message(), QString::fromUtf8("がんばろう!KOBE"));
        }
    }
};

TEST_F(MessagePaneTest, EveryItemOfBothMenuBarsShowsItsOwnPrompt)
{
    Start();
    // Two recent files, so that menu bar 2 shows entries in place of the placeholder.
    WriteFile("a.txt", "a\n");
    WriteFile("b.txt", "b\n");
    App().GetRecentFileList().Add(Path("a.txt"));
    App().GetRecentFileList().Add(Path("b.txt"));
    // A second window gives the list two entries, and each adds one to the count.
    Run(ID_WINDOW_NEW);  // the window list holds two windows
    int nChecked = 0;
    CheckMenuBar(nChecked);
    // The total guards the loop itself: an item that disappeared from a menu would fail no prompt
    // comparison, but it would change this number. Adding or removing a menu item means changing
    // it too.
    EXPECT_EQ(nChecked, 37);  // with wrapping, the base form, the five of find and the history

    Run(ID_FILE_CLOSE);
    ProcessEvents();
    ASSERT_FALSE(Frame().IsDocumentMenuShown());
    // The counter starts again for the shorter menu bar that is shown when no document is open.
    nChecked = 0;
    CheckMenuBar(nChecked);
    EXPECT_EQ(nChecked, 9);
}

TEST_F(MessagePaneTest, AWindowOfTheListShowsItsPromptAndLeavingAMenuEmptiesThePane)
{
    Start();
    Activate();
    // Position 5 is the window menu of the bar for an open document. Its window list comes last,
    // so the last action is the only open window, numbered 1 with a mnemonic.
    QMenu* pWindow = Frame().GetShownMenus()[5];
    pWindow->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    QAction* pEntry = pWindow->actions().last();
    ASSERT_EQ(pEntry->text(), QStringLiteral("&1 Zelmor1"));
    pWindow->setActiveAction(pEntry);
    EXPECT_EQ(Message(), QString::fromUtf8("このｳｨﾝﾄﾞｳをｱｸﾃｨﾌﾞにする"));
    pWindow->setActiveAction(Action(ID_WINDOW_CASCADE));
    EXPECT_EQ(Message(), QString::fromUtf8("ｳｨﾝﾄﾞｳを重ねて表示"));
    // The mouse goes off the menu: nothing is highlighted, nothing is said.
    QTest::mouseMove(pWindow, pWindow->actionGeometry(Action(ID_WINDOW_CASCADE)).center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pWindow, &leave);
    ProcessEvents();
    // Makes sure that Qt has really dropped the highlight; otherwise the empty pane below would
    // prove nothing about leaving the menu.
    ASSERT_EQ(pWindow->activeAction(), nullptr);
    EXPECT_EQ(Message(), QString());
    pWindow->hide();
    EXPECT_EQ(Message(), QString::fromUtf8("がんばろう!KOBE"));
}

}  // namespace
