// The two menu bars, the accelerators and the prompts as the main window
// shows them; the command tables of the targets on the route.
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QToolBar>

#include <cstdlib>
#include <set>
#include <vector>

#include "app/command_table.h"
#include "profile/reading_options.h"
#include "shell/shell_support.h"
#include "views/line_pane.h"
#include "views/zelmora_gui_doc.h"

namespace {

// One line per visible item: its text, "-" for a separator, "name>" and the
// items of a submenu indented by two spaces, "(greyed)" after a disabled item.
void Describe(const QMenu* pMenu, const QString& indent, QStringList& lines)
{
    // Items come in menu order and a submenu is described by recursion, its own line first. In the
    // option menu 色指定 stands at two spaces, so its 文字色 stands at four.
    for (QAction* pAction : pMenu->actions()) {
        // A hidden item leaves no line at all, so a test sees the difference between a command
        // that is switched off (absent) and one that is greyed (present, with the mark).
        if (!pAction->isVisible())
            continue;
        // Asked before the text is used: a separator usually has no text and would otherwise come
        // out as an empty line.
        if (pAction->isSeparator()) {
            lines << indent + QStringLiteral("-");
        } else if (pAction->menu()) {
            // A submenu's own line has no greyed mark even when it is disabled; its state has to
            // be checked apart from this list.
            lines << indent + pAction->text() + QStringLiteral(">");
            Describe(pAction->menu(), indent + QStringLiteral("  "), lines);
        } else {
            // The text is taken raw, with the & of the menu letter and the key after a tab, so a
            // changed letter or key name shows up as a difference too.
            lines << indent + pAction->text() + (pAction->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        }
    }
}

// Lists the menus the bar shows at the moment, each title in brackets and its items from two
// spaces on. The state is whatever the last command update left, so a test that changes an option
// or the document updates the commands before it calls this.
QStringList DescribeMenuBar(CMainFrame& frame)
{
    QStringList lines;
    for (const QMenu* pMenu : frame.GetShownMenus()) {
        lines << QStringLiteral("[") + pMenu->title() + QStringLiteral("]");
        Describe(pMenu, QStringLiteral("  "), lines);
    }
    return lines;
}

// Turns the UTF-8 literals of an expected list into the strings the menus hold, so that two lists
// compare line by line.
QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* line : lines)
        out << QString::fromUtf8(line);
    return out;
}

// Adds nothing to the shell fixture; it gives the tests of the main window a suite name and
// ShortcutTest a base.
class MenuBarTest : public CShellTest {};

TEST_F(MenuBarTest, NoDocumentWindowShowsMenuBarTwoWithItsGreyedItems)
{
    // The program comes up with one document window, so that window is closed to reach the state
    // without any.
    Start();
    Run(ID_FILE_CLOSE);
    // Also sends the deferred deletions, so a window that is deleted later is gone before the
    // windows are counted.
    ProcessEvents();
    ASSERT_EQ(Frame().GetFrames().size(), 0u);
    // The profile is fresh and no file was opened, so the recent files are represented by their
    // one greyed line.
    EXPECT_EQ(DescribeMenuBar(Frame()), Lines({
                                            "[ﾌｧｲﾙ(&F)]",
                                            "  新規作成(&N)\tCtrl+N",
                                            "  開く(&O)...\tCtrl+O",
                                            "  -",
                                            "  プリンタの設定(&R)...",
                                            "  -",
                                            "  以前開いたファイル (greyed)",
                                            "  -",
                                            "  終了(&X)",
                                            "[表示(&V)]",
                                            "  ツールバー(&T)",
                                            "  ステータス バー(&S)",
                                            "[ﾍﾙﾌﾟ(&H)]",
                                            "  バージョン情報(&A)...",
                                        }));
    // The description leaves out check marks, so the two checked items are asked directly.
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Action(ID_VIEW_STATUS_BAR)->isChecked());
}

// Menu bar three with find, the history and the base form switched off, as
// it always was.
QStringList MenuBarThree()
{
    // Copy and the text output are greyed because the document has no result or text lines yet,
    // the translation aid because the fake pane refuses it whatever the document holds. The entry
    // &1 Zelmor1 is the single window of a fresh start, so the list fits no other state.
    return Lines({
                                            "[ﾌｧｲﾙ(&F)]",
                                            "  新規作成(&N)\tCtrl+N",
                                            "  開く(&O)...\tCtrl+O",
                                            "  閉じる(&C)",
                                            "  上書き保存(&S)\tCtrl+S",
                                            "  名前を付けて保存(&A)...",
                                            "  -",
                                            "  印刷(&P)...\tCtrl+P",
                                            "  印刷プレビュー(&V)",
                                            "  プリンタの設定(&R)...",
                                            "  -",
                                            "  終了(&X)",
                                            "[編集(&E)]",
                                            "  アンドゥ(&U)\tCtrl+Z (greyed)",
                                            "  -",
                                            "  切り取り(&T)\tCtrl+X (greyed)",
                                            "  コピー(&C)\tCtrl+C (greyed)",
                                            "  貼り付け(&P)\tCtrl+V (greyed)",
                                            "[ｵﾌﾟｼｮﾝ]",
                                            "  ﾌｫﾝﾄ",
                                            "  色指定>",
                                            "    文字色",
                                            "    背景色",
                                            "  設定",
                                            "  -",
                                            "  変化形も引く",
                                            "  折り返し",
                                            "[おまけ]",
                                            "  ﾃｷｽﾄﾌｧｲﾙ出力 (greyed)",
                                            "  短文翻訳支援 (greyed)",
                                            "[表示(&V)]",
                                            "  ツールバー(&T)",
                                            "  ステータス バー(&S)",
                                            "[ｳｨﾝﾄﾞｳ(&W)]",
                                            "  新しいウィンドウを開く(&N)",
                                            "  重ねて表示(&C)",
                                            "  並べて表示(&T)",
                                            "  アイコンの整列(&A)",
                                            "  -",
                                            "  &1 Zelmor1",
                                            "[ﾍﾙﾌﾟ(&H)]",
                                            "  目次",
                                            "  バージョン情報(&A)...",
                                        });
}

TEST_F(MenuBarTest, FreshDocumentWindowShowsMenuBarThreeWithTheWindowList)
{
    // Written before Start, so the menus are first built and updated with the switches already
    // off. The options go to the test's own profile.
    ASSERT_TRUE(SetReadingOption(EReadingOption::findInText, false));
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupHistory, false));
    ASSERT_TRUE(SetReadingOption(EReadingOption::baseFormHint, false));
    Start();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(DescribeMenuBar(Frame()), MenuBarThree());
}

// Switched on, find and the history add their groups to the edit menu, the
// base form its item to the option menu.
TEST_F(MenuBarTest, FindAndHistoryAddTheirItemsWhileSwitchedOn)
{
    // No option is set here: in a fresh profile find, the history and the base form are on, and
    // the test relies on that.
    Start();
    QStringList expected = MenuBarThree();
    // indexOf gives -1 for a missing line, which becomes 0 here and fails the check below instead
    // of inserting at a wrong place. In the list as it stands 折り返し has index 26, so the base form
    // goes in at 27.
    const int nAfterWrap = static_cast<int>(expected.indexOf(QString::fromUtf8("  折り返し"))) + 1;
    ASSERT_GT(nAfterWrap, 0);
    expected.insert(nAfterWrap, QString::fromUtf8("  基本形を引く\tCtrl+B (greyed)"));
    // 貼り付け has index 17, so the added lines start at 18. The edit menu stands before the option
    // menu, so the line inserted above has not moved this place.
    const int nAfterPaste = static_cast<int>(expected.indexOf(QString::fromUtf8("  貼り付け(&P)\tCtrl+V (greyed)"))) + 1;
    ASSERT_GT(nAfterPaste, 0);
    const QStringList added = Lines({
        "  -",
        "  検索(&F)...\tCtrl+F",
        "  次を検索(&N)\tF3",
        "  前を検索(&V)\tShift+F3",
        "  -",
        "  前の辞書引き(&B)\tAlt+Left (greyed)",
        "  次の辞書引き(&W)\tAlt+Right (greyed)",
    });
    // Adding i keeps the seven lines in their order, at 18 to 24; a fixed index would reverse
    // them.
    for (int i = 0; i < added.size(); ++i)
        expected.insert(nAfterPaste + i, added[i]);
    EXPECT_EQ(DescribeMenuBar(Frame()), expected);

    ASSERT_TRUE(SetReadingOption(EReadingOption::findInText, false));
    // Writing the option does not touch the expected state of the menus by itself; this brings the
    // items in line with the profile before they are described.
    Frame().UpdateCommandUI();
    // Takes out the find group, four lines from 18 on: its separator and its three items. The
    // history's separator moves up to 18, so the edit menu keeps one separator before that group.
    expected.remove(nAfterPaste, 4);
    EXPECT_EQ(DescribeMenuBar(Frame()), expected) << "find switched off";

    ASSERT_TRUE(SetReadingOption(EReadingOption::baseFormHint, false));
    Frame().UpdateCommandUI();
    // Removed by its text, since its index has changed twice: put in at 27, pushed to 34 by the
    // seven added lines, then back to 30 by the four removed.
    expected.removeAll(QString::fromUtf8("  基本形を引く\tCtrl+B (greyed)"));
    EXPECT_EQ(DescribeMenuBar(Frame()), expected) << "base form switched off";
}

// Every key any action or shortcut object of the main window answers, with
// the command it sends (0 for one that is not a command of ours): the
// window's own actions, its menus and toolbar, the document windows and
// their window menus, wherever they are parented.
std::multiset<std::pair<QString, int>> ReachableShortcuts(CMainFrame& frame)
{
    // Walks up the parents, the object itself included. It is needed because allWidgets gives the
    // widgets of the whole application, among them ones that do not belong to this window.
    const auto inFrame = [&frame](const QObject* pObject) {
        for (; pObject; pObject = pObject->parent()) {
            if (pObject == &frame)
                return true;
        }
        return false;
    };
    // A set of pointers, since one action can sit in a menu and on the toolbar at once and must
    // count once.
    std::set<const QAction*> actions;
    for (QWidget* pWidget : QApplication::allWidgets()) {
        if (!inFrame(pWidget))
            continue;
        for (QAction* pAction : pWidget->actions())
            actions.insert(pAction);
    }
    // Finds the actions that belong to the window but were added to no widget; the loop above
    // finds those that are attached to a widget here but owned elsewhere.
    for (QAction* pAction : frame.findChildren<QAction*>())
        actions.insert(pAction);
    // A multiset, so that two different objects with the same key give two entries and the
    // comparison fails. Qt treats such a key as ambiguous and runs neither action in the normal
    // way.
    std::multiset<std::pair<QString, int>> seen;
    for (const QAction* pAction : actions) {
        // Neither this loop nor the next asks whether the object is enabled, so a key that is
        // switched off has to be taken off its action or shortcut to vanish from the result. The
        // portable text keeps the names the same on each platform and in each language, and an
        // action without data gives 0.
        for (const QKeySequence& key : pAction->shortcuts())
            seen.insert({key.toString(QKeySequence::PortableText), pAction->data().toInt()});
    }
    for (const QShortcut* pShortcut : frame.findChildren<QShortcut*>()) {
        for (const QKeySequence& key : pShortcut->keys())
            seen.insert({key.toString(QKeySequence::PortableText), 0});
    }
    return seen;
}

// The parameter is the state of the switches. The test sets the window keys, find, the history and
// the base form together, so the table's keys are seen either alone or with all the others.
class ShortcutTest : public MenuBarTest, public ::testing::WithParamInterface<bool> {};

// With the window keys switched off, exactly the accelerator table; with
// them on, the table and the window keys.
TEST_P(ShortcutTest, ShortcutsAreExactlyTheAcceleratorTableInEveryState)
{
    const bool bWindowKeys = GetParam();
    ASSERT_TRUE(SetReadingOption(EReadingOption::windowKeys, bWindowKeys));
    // The keys of find, the history and the base form come and go with their
    // switches too.
    ASSERT_TRUE(SetReadingOption(EReadingOption::findInText, bWindowKeys));
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupHistory, bWindowKeys));
    ASSERT_TRUE(SetReadingOption(EReadingOption::baseFormHint, bWindowKeys));
    // Fourteen entries, each of the four edit commands with two keys. With the switches on, four
    // window keys and six command keys join them, which makes 24.
    std::multiset<std::pair<QString, int>> expected = {
        {"Ctrl+N", ID_FILE_NEW},         {"Ctrl+O", ID_FILE_OPEN},       {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},       {"Ctrl+Z", ID_EDIT_UNDO},       {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+V", ID_EDIT_PASTE},      {"Alt+Backspace", ID_EDIT_UNDO},
        {"Shift+Del", ID_EDIT_CUT},      {"Ctrl+Ins", ID_EDIT_COPY},     {"Shift+Ins", ID_EDIT_PASTE},
        {"F6", ID_NEXT_PANE},            {"Shift+F6", ID_PREV_PANE},
    };
    if (bWindowKeys) {
        // The window keys have 0 since they send no command. Shift with Tab may reach Qt as Tab or
        // as Backtab, so the backward switch is listed under both spellings.
        expected.insert({{"Ctrl+F4", 0}, {"Ctrl+Tab", 0}, {"Ctrl+Shift+Tab", 0}, {"Ctrl+Shift+Backtab", 0}});
        expected.insert({{"Ctrl+F", ID_EDIT_FIND}, {"F3", ID_EDIT_FIND_NEXT}, {"Shift+F3", ID_EDIT_FIND_PREV},
                         {"Alt+Left", ID_HISTORY_BACK}, {"Alt+Right", ID_HISTORY_FORWARD},
                         {"Ctrl+B", ID_BASE_FORM_LOOKUP}});
    }
    Start();
    ASSERT_TRUE(Frame().IsDocumentMenuShown());
    EXPECT_EQ(ReachableShortcuts(Frame()), expected) << "one document window";

    // A second window must not bring a second set of keys, and a maximised one puts its controls
    // into the menu bar, where keys of its own window menu would show up.
    Run(ID_WINDOW_NEW);
    Active()->showMaximized();
    ProcessEvents();
    EXPECT_EQ(ReachableShortcuts(Frame()), expected) << "two windows, one maximised";
    Active()->showNormal();

    // One Close empties the window area although two windows are open: both show the same
    // document, and it is the document that is closed.
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    ASSERT_FALSE(Frame().IsDocumentMenuShown());
    EXPECT_EQ(ReachableShortcuts(Frame()), expected) << "no document window";
}

INSTANTIATE_TEST_SUITE_P(WindowKeys, ShortcutTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// The window keys, switched on and off, beside keys nobody answers: with
// the switch off no key but the accelerator table's closes or switches a
// document window (the window area and the document windows would answer
// some on their own).
enum class EKeyEffect { none, closed, next, previous };

// One key press and what it should do. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct SWindowKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool bSwitchedOn;
    EKeyEffect effect;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside SWindowKey; without
// it a failure would print the raw bytes of the row.
void PrintTo(const SWindowKey& key, std::ostream* pOut) { *pOut << key.name; }

class WindowKeyTest : public CShellTest, public ::testing::WithParamInterface<SWindowKey> {};

TEST_P(WindowKeyTest, ClosesOrSwitchesOnlyAsTheSwitchSays)
{
    const SWindowKey& key = GetParam();
    ASSERT_TRUE(SetReadingOption(EReadingOption::windowKeys, key.bSwitchedOn));
    Start();
    Run(ID_FILE_NEW);
    Run(ID_FILE_NEW);
    // A copy of the pointers, taken before the key is sent. They serve to tell the windows apart
    // afterwards; frames[1] may be deleted by then and is compared, not used.
    const std::vector<CSplitFrame*> frames = Frame().GetFrames();
    ASSERT_EQ(frames.size(), 3u);
    // The middle one active: next and previous are different windows.
    Frame().GetMdiArea()->setActiveSubWindow(frames[1]);
    // Key events need a focus widget, and there is none until the main window is active, hence the
    // wait before the focus is asked for.
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    // Pressed and released as a user would, Ctrl last, which is when a
    // window switch would take effect.
    QTest::keyPress(pFocus, key.key, key.modifiers);
    QTest::keyRelease(pFocus, key.key, key.modifiers);
    QTest::keyRelease(pFocus, Qt::Key_Control, Qt::NoModifier);
    // Runs the event loop past the time Qt allows between keys, so an effect that comes late is
    // still seen. The rows that expect nothing depend on this wait.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    ProcessEvents();
    // The key must not have opened a menu or another popup in place of its effect.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    switch (key.effect) {
    case EKeyEffect::none:
        EXPECT_EQ(Frame().GetFrames().size(), 3u);
        EXPECT_EQ(Active(), frames[1]);
        break;
    case EKeyEffect::closed:
        // The two neighbours stay, in their old order, so it was the active window that closed and
        // not just any one.
        EXPECT_EQ(Frame().GetFrames(), (std::vector<CSplitFrame*>{frames[0], frames[2]}));
        break;
    case EKeyEffect::next:
    case EKeyEffect::previous:
        EXPECT_EQ(Frame().GetFrames().size(), 3u);
        // Started from index 1, next is index 2 and previous index 0; with fewer than three
        // windows both would be the same one.
        EXPECT_EQ(Active(), frames[key.effect == EKeyEffect::next ? 2 : 0]);
        // The keyboard is in the window gone to, in its active pane.
        EXPECT_EQ(QApplication::focusWidget(), Active()->GetPane(Active()->GetActivePaneIndex()));
        break;
    }
}

// Each switch key has a row with the window keys off and one with them on. Ctrl+W is a common
// standard close key in Qt but not one of the window keys, so it is expected to do nothing in
// either state.
INSTANTIATE_TEST_SUITE_P(
    WindowKeys, WindowKeyTest,
    ::testing::Values(
        SWindowKey{"CtrlTabOff", Qt::Key_Tab, Qt::ControlModifier, false, EKeyEffect::none},
        SWindowKey{"CtrlShiftTabOff", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false,
                   EKeyEffect::none},
        SWindowKey{"CtrlF4Off", Qt::Key_F4, Qt::ControlModifier, false, EKeyEffect::none},
        SWindowKey{"CtrlWOff", Qt::Key_W, Qt::ControlModifier, false, EKeyEffect::none},
        SWindowKey{"CtrlTabOn", Qt::Key_Tab, Qt::ControlModifier, true, EKeyEffect::next},
        SWindowKey{"CtrlShiftTabOn", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true,
                   EKeyEffect::previous},
        SWindowKey{"CtrlShiftTabAsTabOn", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, true,
                   EKeyEffect::previous},
        SWindowKey{"CtrlF4On", Qt::Key_F4, Qt::ControlModifier, true, EKeyEffect::closed},
        SWindowKey{"CtrlWOn", Qt::Key_W, Qt::ControlModifier, true, EKeyEffect::none}),
    [](const auto& info) { return std::string(info.param.name); });

// Going round: after the last window the first, before the first the last;
// the table's keys and the menus' letters still answer beside them.
TEST_F(MenuBarTest, WindowKeysGoRoundAndLeaveTheOtherKeysAlone)
{
    // The window keys are not set here, so the test also shows that they are on in a fresh
    // profile.
    Start();
    Run(ID_FILE_NEW);
    const std::vector<CSplitFrame*> frames = Frame().GetFrames();
    ASSERT_EQ(frames.size(), 2u);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // A new window is added at the end and becomes active, so the first Ctrl+Tab already has to go
    // round, from index 1 to 0.
    ASSERT_EQ(Active(), frames[1]);
    // The focus widget is asked for again before each key, because the switch moves the focus into
    // another window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Active(), frames[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Active(), frames[1]);
    // From index 1 back to 0, a plain step; the one before it went round from 0 to 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Active(), frames[0]);

    // A window starts with its result pane, column 1, active, so F6 leads to the text pane, column
    // 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), frames[0]->GetPane(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Frame().GetFrames().size(), 3u);
    // Closes the window Ctrl+N has just made, since that is the active one; the list is then the
    // same two windows as before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(Frame().GetFrames(), frames);

    // Alt with the letter marked by & in the title opens the file menu, the first one shown.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), Frame().GetShownMenus()[0]);
    // An open popup takes the keyboard and the mouse, so it is closed before the fixture ends the
    // program.
    if (QWidget* pPopup = QApplication::activePopupWidget())
        pPopup->close();
}

// One entry per visible toolbar item in order: the command's number for a button, a bar for a
// separator.
QStringList ShownButtons(CMainFrame& frame)
{
    QStringList buttons;
    for (QAction* pAction : frame.GetToolBar()->actions()) {
        if (pAction->isVisible())
            buttons << (pAction->isSeparator() ? QStringLiteral("|") : QString::number(pAction->data().toInt()));
    }
    return buttons;
}

// The eight buttons with the history and the base form switched off; the
// history's two and the base form's one after them while on.
TEST_F(MenuBarTest, ToolbarHasEightButtonsInTwoGroups)
{
    Start();
    // Ten entries, eight buttons and two separators. The optional groups each begin with a
    // separator of their own, which must come and go with the buttons.
    const QStringList eight{QString::number(ID_FILE_NEW), QString::number(ID_FILE_OPEN),
                            QString::number(ID_FILE_SAVE), "|", QString::number(ID_EDIT_CUT),
                            QString::number(ID_EDIT_COPY), QString::number(ID_EDIT_PASTE), "|",
                            QString::number(ID_FILE_PRINT), QString::number(ID_APP_ABOUT)};
    const QStringList history{"|", QString::number(ID_HISTORY_BACK), QString::number(ID_HISTORY_FORWARD)};
    const QStringList baseForm{"|", QString::number(ID_BASE_FORM_LOOKUP)};
    // All on, as in a fresh profile: 10 entries, then 3 for the history and 2 for the base form.
    EXPECT_EQ(ShownButtons(Frame()), eight + history + baseForm);
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupHistory, false));
    Frame().UpdateCommandUI();
    EXPECT_EQ(ShownButtons(Frame()), eight + baseForm);
    ASSERT_TRUE(SetReadingOption(EReadingOption::baseFormHint, false));
    Frame().UpdateCommandUI();
    EXPECT_EQ(ShownButtons(Frame()), eight);
    // Goes over the hidden buttons too, so the history and the base form need icons even while
    // they are switched off.
    for (QAction* pAction : Frame().GetToolBar()->actions()) {
        if (!pAction->isSeparator()) {
            EXPECT_FALSE(pAction->icon().isNull()) << pAction->data().toInt();
        }
    }
}

// The base form's button is greyed until a lookup leaves a base form with
// more lines, as its menu item and key are; a click runs the command.
TEST_F(MenuBarTest, BaseFormButtonIsEnabledAsItsCommandIs)
{
    Start();
    QAction* pAction = Action(ID_BASE_FORM_LOOKUP);
    // The button itself is checked beside its action, as it is the widget that the user sees
    // greyed and clicks.
    QWidget* pButton = Frame().GetToolBar()->widgetForAction(pAction);
    ASSERT_NE(pButton, nullptr);
    EXPECT_FALSE(pButton->isEnabled());
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    // Takes the place of a lookup that left a hint. Setting the field tells nobody, so the
    // commands are updated before the button is looked at.
    pDoc->m_baseFormHint = CBaseFormHint{"exit", 3};
    Frame().UpdateCommandUI();
    EXPECT_TRUE(pAction->isEnabled());
    ASSERT_TRUE(pButton->isEnabled());
    // Saves a picture of the toolbar when the variable is set; no check depends on it.
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
        Frame().GetToolBar()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/base-form-toolbar.png"));

    QTest::mouseClick(pButton, Qt::LeftButton);
    ProcessEvents();
    EXPECT_FALSE(pDoc->m_baseFormHint.has_value());  // spent by the command
    // The message counts the lines the command really added, here 0, and not the 3 of the hint.
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString::fromUtf8("基本形 exit: 0 行を加えました"));
    // The command has used up the hint, and the update lets the button follow.
    Frame().UpdateCommandUI();
    EXPECT_FALSE(pButton->isEnabled());
}

struct SPromptRow {
    int nID;
    const char* pszPrompt;
};

// Compares the text and not the pointers. A command without a prompt must give an empty string: a
// null pointer would not equal "" here.
TEST(CommandPromptTest, PromptsOfTheMessagePane)
{
    const SPromptRow rows[] = {
        {ID_FILE_NEW, "新規にﾌｧｲﾙを作成"},
        {ID_FILE_MRU_FILE3, "この文書を開く"},
        {ID_APP_EXIT, "Zelmora を終了し、文書の保存を確認"},
        {ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容をｶｰｿﾙのある位置に貼り付け"},
        {ID_NEXT_PANE, "次のｳｨﾝﾄﾞｳに切り替える"},
        {ID_FONT, "フォントを指定します"},
        {ID_SETTINGS, "辞書引きの設定をします"},
        {ID_TEXT_OUTPUT, ""},
        {ID_HELP_INDEX, ""},
    };
    for (const SPromptRow& row : rows)
        EXPECT_STREQ(CommandPrompt(row.nID), row.pszPrompt) << row.nID;
}

TEST(CommandTableTest, EveryMenuCommandHasAnAction)
{
    // A repeated id would make the set smaller than the list, which the next line catches.
    const std::set<int> all(AllCommands().begin(), AllCommands().end());
    EXPECT_EQ(all.size(), AllCommands().size());
    for (auto bar : {MenuBarNoDocument(), MenuBarDocument()}) {
        for (const SMenu& menu : bar) {
            for (const SMenuItem& item : menu.items) {
                // Rows of another kind are passed over; the walk covers the items listed directly
                // in each menu.
                if (item.kind == EMenuItemKind::command) {
                    EXPECT_TRUE(all.count(item.nID)) << item.pszCaption;
                }
            }
        }
    }
    // A key whose command is not in the list would have no action to be put on.
    for (const SAccelerator& accel : Accelerators())
        EXPECT_TRUE(all.count(accel.nID)) << accel.nID;
}

// A target's table as the checks need it: the ids, and whether each row runs something.
struct STargetTable {
    const char* pszName;
    // ids and runs go in step: entry i of both comes from row i of the target's table.
    std::vector<int> ids;
    std::vector<bool> runs;
};

// Commands() is static, so a table can be read without making the pane, the window or the
// application. T needs rows of type SCommand<T>.
template <class T>
STargetTable TableOf(const char* pszName)
{
    STargetTable table{pszName, {}, {}};
    for (const SCommand<T>& row : T::Commands()) {
        table.ids.push_back(row.nID);
        table.runs.push_back(row.run != nullptr);
    }
    return table;
}

TEST(CommandTableTest, EachTargetListsCommandsTheProgramSendsEachOnce)
{
    std::set<int> sent(AllCommands().begin(), AllCommands().end());
    sent.insert(ID_HELP);  // handled as the help index, though nothing sends it
    const STargetTable tables[] = {
        TableOf<CLinePane>("pane"),       TableOf<CZelmoraGuiDoc>("document"), TableOf<CSplitFrame>("window"),
        TableOf<CMainFrame>("main frame"), TableOf<CZelmoraApp>("application"),
    };
    for (const STargetTable& table : tables) {
        // Begun anew for each target: two targets may both list an id, as the pane and the
        // application both answer Open, but one target may not list it twice.
        std::set<int> seen;
        for (std::size_t i = 0; i < table.ids.size(); ++i) {
            const int nID = table.ids[i];
            EXPECT_TRUE(table.runs[i]) << table.pszName << " " << nID;
            // A second row of an id would never be asked.
            EXPECT_TRUE(seen.insert(nID).second) << table.pszName << " lists " << nID << " twice";
            EXPECT_TRUE(sent.count(nID)) << table.pszName << " handles " << nID << ", which nothing sends";
        }
    }
}

TEST(CommandTableTest, TheShellsFakePaneHandlesWhatTheRealPaneHandles)
{
    // Otherwise a pane command would go on along the route in the shell tests.
    const std::vector<int> real = TableOf<CLinePane>("pane").ids;
    const std::vector<int> fake = TableOf<CFakePane>("fake pane").ids;
    // Compared as sets, so the order of the rows does not matter. The rules for greying are not
    // compared; a change to the real pane's rules has to be carried over to the fake one by hand.
    EXPECT_EQ(std::set<int>(fake.begin(), fake.end()), std::set<int>(real.begin(), real.end()));
}

}  // namespace
