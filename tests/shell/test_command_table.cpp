// The two menu bars, the accelerators and the prompts as the main window
// shows them.
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QToolBar>

#include <set>

#include "app/command_table.h"
#include "shell/shell_support.h"

namespace {

// One line per visible item: its text, "-" for a separator, "name>" and the
// items of a submenu indented by two spaces, "(greyed)" after a disabled item.
void Describe(const QMenu* pMenu, const QString& indent, QStringList& lines)
{
    for (QAction* pAction : pMenu->actions()) {
        if (!pAction->isVisible())
            continue;
        if (pAction->isSeparator()) {
            lines << indent + QStringLiteral("-");
        } else if (pAction->menu()) {
            lines << indent + pAction->text() + QStringLiteral(">");
            Describe(pAction->menu(), indent + QStringLiteral("  "), lines);
        } else {
            lines << indent + pAction->text() + (pAction->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        }
    }
}

QStringList DescribeMenuBar(CMainFrame& frame)
{
    QStringList lines;
    for (const QMenu* pMenu : frame.GetShownMenus()) {
        lines << QStringLiteral("[") + pMenu->title() + QStringLiteral("]");
        Describe(pMenu, QStringLiteral("  "), lines);
    }
    return lines;
}

QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* line : lines)
        out << QString::fromUtf8(line);
    return out;
}

class MenuBarTest : public CShellTest {};

TEST_F(MenuBarTest, NoDocumentWindowShowsMenuBarTwoWithItsGreyedItems)
{
    Start();
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    ASSERT_EQ(Frame().GetFrames().size(), 0u);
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
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Action(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(MenuBarTest, FreshDocumentWindowShowsMenuBarThreeWithTheWindowList)
{
    Start();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(DescribeMenuBar(Frame()), Lines({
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
                                        }));
}

// Every key any action or shortcut object of the main window answers, with
// the command it sends (0 for one that is not a command of ours): the
// window's own actions, its menus and toolbar, the document windows and
// their window menus, wherever they are parented.
std::multiset<std::pair<QString, int>> ReachableShortcuts(CMainFrame& frame)
{
    const auto inFrame = [&frame](const QObject* pObject) {
        for (; pObject; pObject = pObject->parent()) {
            if (pObject == &frame)
                return true;
        }
        return false;
    };
    std::set<const QAction*> actions;
    for (QWidget* pWidget : QApplication::allWidgets()) {
        if (!inFrame(pWidget))
            continue;
        for (QAction* pAction : pWidget->actions())
            actions.insert(pAction);
    }
    for (QAction* pAction : frame.findChildren<QAction*>())
        actions.insert(pAction);
    std::multiset<std::pair<QString, int>> seen;
    for (const QAction* pAction : actions) {
        for (const QKeySequence& key : pAction->shortcuts())
            seen.insert({key.toString(QKeySequence::PortableText), pAction->data().toInt()});
    }
    for (const QShortcut* pShortcut : frame.findChildren<QShortcut*>()) {
        for (const QKeySequence& key : pShortcut->keys())
            seen.insert({key.toString(QKeySequence::PortableText), 0});
    }
    return seen;
}

TEST_F(MenuBarTest, ShortcutsAreExactlyTheAcceleratorTableInEveryState)
{
    const std::multiset<std::pair<QString, int>> expected = {
        {"Ctrl+N", ID_FILE_NEW},         {"Ctrl+O", ID_FILE_OPEN},       {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},       {"Ctrl+Z", ID_EDIT_UNDO},       {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+V", ID_EDIT_PASTE},      {"Alt+Backspace", ID_EDIT_UNDO},
        {"Shift+Del", ID_EDIT_CUT},      {"Ctrl+Ins", ID_EDIT_COPY},     {"Shift+Ins", ID_EDIT_PASTE},
        {"F6", ID_NEXT_PANE},            {"Shift+F6", ID_PREV_PANE},
    };
    Start();
    ASSERT_TRUE(Frame().IsDocumentMenuShown());
    EXPECT_EQ(ReachableShortcuts(Frame()), expected) << "one document window";

    Run(ID_WINDOW_NEW);
    Active()->showMaximized();
    ProcessEvents();
    EXPECT_EQ(ReachableShortcuts(Frame()), expected) << "two windows, one maximised";
    Active()->showNormal();

    Run(ID_FILE_CLOSE);
    ProcessEvents();
    ASSERT_FALSE(Frame().IsDocumentMenuShown());
    EXPECT_EQ(ReachableShortcuts(Frame()), expected) << "no document window";
}

// Keys the window area and the document windows would answer on their own.
struct SForeignKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const SForeignKey& key, std::ostream* pOut) { *pOut << key.name; }

class ForeignKeyTest : public CShellTest, public ::testing::WithParamInterface<SForeignKey> {};

TEST_P(ForeignKeyTest, NeitherClosesNorSwitchesADocumentWindow)
{
    Start();
    Run(ID_FILE_NEW);
    CSplitFrame* pActive = Active();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    const SForeignKey& key = GetParam();
    // Pressed and released as a user would, Ctrl last, which is when a
    // window switch would take effect.
    QTest::keyPress(pFocus, key.key, key.modifiers);
    QTest::keyRelease(pFocus, key.key, key.modifiers);
    QTest::keyRelease(pFocus, Qt::Key_Control, Qt::NoModifier);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    ProcessEvents();
    EXPECT_EQ(Frame().GetFrames().size(), 2u);
    EXPECT_EQ(Active(), pActive);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    WindowKeys, ForeignKeyTest,
    ::testing::Values(SForeignKey{"CtrlTab", Qt::Key_Tab, Qt::ControlModifier},
                      SForeignKey{"CtrlShiftTab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                      SForeignKey{"CtrlF4", Qt::Key_F4, Qt::ControlModifier},
                      SForeignKey{"CtrlW", Qt::Key_W, Qt::ControlModifier}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarTest, ToolbarHasEightButtonsInTwoGroups)
{
    Start();
    QStringList buttons;
    for (QAction* pAction : Frame().GetToolBar()->actions())
        buttons << (pAction->isSeparator() ? QStringLiteral("|") : QString::number(pAction->data().toInt()));
    EXPECT_EQ(buttons, (QStringList{QString::number(ID_FILE_NEW), QString::number(ID_FILE_OPEN),
                                    QString::number(ID_FILE_SAVE), "|", QString::number(ID_EDIT_CUT),
                                    QString::number(ID_EDIT_COPY), QString::number(ID_EDIT_PASTE), "|",
                                    QString::number(ID_FILE_PRINT), QString::number(ID_APP_ABOUT)}));
    for (QAction* pAction : Frame().GetToolBar()->actions()) {
        if (!pAction->isSeparator()) {
            EXPECT_FALSE(pAction->icon().isNull()) << pAction->data().toInt();
        }
    }
}

struct SPromptRow {
    int nID;
    const char* pszPrompt;
};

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
    const std::set<int> all(AllCommands().begin(), AllCommands().end());
    EXPECT_EQ(all.size(), AllCommands().size());
    for (auto bar : {MenuBarNoDocument(), MenuBarDocument()}) {
        for (const SMenu& menu : bar) {
            for (const SMenuItem& item : menu.items) {
                if (item.kind == EMenuItemKind::command) {
                    EXPECT_TRUE(all.count(item.nID)) << item.pszCaption;
                }
            }
        }
    }
    for (const SAccelerator& accel : Accelerators())
        EXPECT_TRUE(all.count(accel.nID)) << accel.nID;
}

}  // namespace
