/*
 * Holds the menu bars, keys, status prompts and toolbar as constexpr tables and hands them out as
 * spans, tied together by command id. Two small lookups find a command's prompt and its switch,
 * and two text builders turn a menu or a row of it into the string Qt expects. Nothing here checks
 * the tables against each other, so a new command needs a row in each one that should know it, and
 * in kAllCommands. Strings are read without a null test; absent text is "".
 */
#include "app/command_table.h"

#include <QKeyCombination>

#include <array>

#include "ui/resource.h"

namespace {

using K = EMenuItemKind;

// The dots are passed apart from the caption because MenuItemText puts the mnemonic between the
// two. Mnemonic 0 gives an item without one.
constexpr SMenuItem Cmd(const char* caption, char mnemonic, const char* after, const char* shortcut, int nID)
{
    return {K::command, caption, mnemonic, after, shortcut, nID};
}
// Rows without text hold "" and not null, as MenuItemText reads the first character of the
// shortcut.
constexpr SMenuItem kSeparator{K::separator, "", 0, "", "", 0};
// Opens a submenu within the flat row list, so each Popup needs its own kPopupEnd.
constexpr SMenuItem Popup(const char* caption) { return {K::popupBegin, caption, 0, "", "", 0}; }
constexpr SMenuItem kPopupEnd{K::popupEnd, "", 0, "", "", 0};

// Menu bar 2.
constexpr SMenuItem kFileNoDoc[] = {
    Cmd("新規作成", 'N', "", "Ctrl+N", ID_FILE_NEW),
    Cmd("開く", 'O', "...", "Ctrl+O", ID_FILE_OPEN),
    kSeparator,
    Cmd("プリンタの設定", 'R', "...", "", ID_FILE_PRINT_SETUP),
    kSeparator,
    {K::recentFiles, "以前開いたファイル", 0, "", "", ID_FILE_MRU_FILE1},
    kSeparator,
    Cmd("終了", 'X', "", "", ID_APP_EXIT),
};
// Both menu bars point at this array, so a change here shows with and without a document.
constexpr SMenuItem kView[] = {
    Cmd("ツールバー", 'T', "", "", ID_VIEW_TOOLBAR),
    Cmd("ステータス バー", 'S', "", "", ID_VIEW_STATUS_BAR),
};
constexpr SMenuItem kHelpNoDoc[] = {
    Cmd("バージョン情報", 'A', "...", "", ID_APP_ABOUT),
};
constexpr SMenu kBarNoDoc[] = {
    {"ﾌｧｲﾙ", 'F', kFileNoDoc},
    {"表示", 'V', kView},
    {"ﾍﾙﾌﾟ", 'H', kHelpNoDoc},
};

// Menu bar 3.
constexpr SMenuItem kFileDoc[] = {
    Cmd("新規作成", 'N', "", "Ctrl+N", ID_FILE_NEW),
    Cmd("開く", 'O', "...", "Ctrl+O", ID_FILE_OPEN),
    Cmd("閉じる", 'C', "", "", ID_FILE_CLOSE),
    Cmd("上書き保存", 'S', "", "Ctrl+S", ID_FILE_SAVE),
    Cmd("名前を付けて保存", 'A', "...", "", ID_FILE_SAVE_AS),
    kSeparator,
    Cmd("印刷", 'P', "...", "Ctrl+P", ID_FILE_PRINT),
    Cmd("印刷プレビュー", 'V', "", "", ID_FILE_PRINT_PREVIEW),
    Cmd("プリンタの設定", 'R', "...", "", ID_FILE_PRINT_SETUP),
    kSeparator,
    Cmd("終了", 'X', "", "", ID_APP_EXIT),
};
// The search rows and the history rows each stand behind a separator of their own, so a group that
// is switched off as a whole can take its line along. The mnemonic letters differ within the menu.
constexpr SMenuItem kEdit[] = {
    Cmd("アンドゥ", 'U', "", "Ctrl+Z", ID_EDIT_UNDO),
    kSeparator,
    Cmd("切り取り", 'T', "", "Ctrl+X", ID_EDIT_CUT),
    Cmd("コピー", 'C', "", "Ctrl+C", ID_EDIT_COPY),
    Cmd("貼り付け", 'P', "", "Ctrl+V", ID_EDIT_PASTE),
    kSeparator,
    Cmd("検索", 'F', "...", "Ctrl+F", ID_EDIT_FIND),
    Cmd("次を検索", 'N', "", "F3", ID_EDIT_FIND_NEXT),
    Cmd("前を検索", 'V', "", "Shift+F3", ID_EDIT_FIND_PREV),
    kSeparator,
    Cmd("前の辞書引き", 'B', "", "Alt+Left", ID_HISTORY_BACK),
    Cmd("次の辞書引き", 'W', "", "Alt+Right", ID_HISTORY_FORWARD),
};
// The two colour rows lie inside the submenu, and ID_SETTINGS is back on the outer level.
// ID_BASE_FORM_LOOKUP is the only row here that kSwitched lists, and it shares its separator with
// two rows that have no switch.
constexpr SMenuItem kOption[] = {
    Cmd("ﾌｫﾝﾄ", 0, "", "", ID_FONT),
    Popup("色指定"),
    Cmd("文字色", 0, "", "", ID_TEXT_COLOR),
    Cmd("背景色", 0, "", "", ID_BK_COLOR),
    kPopupEnd,
    Cmd("設定", 0, "", "", ID_SETTINGS),
    kSeparator,
    Cmd("変化形も引く", 0, "", "", ID_OPTION_INFLECTIONS),
    Cmd("折り返し", 0, "", "", ID_OPTION_WRAP),
    Cmd("基本形を引く", 0, "", "Ctrl+B", ID_BASE_FORM_LOOKUP),
};
constexpr SMenuItem kExtras[] = {
    Cmd("ﾃｷｽﾄﾌｧｲﾙ出力", 0, "", "", ID_TEXT_OUTPUT),
    Cmd("短文翻訳支援", 0, "", "", ID_TRANSLATION_AID),
};
constexpr SMenuItem kWindow[] = {
    Cmd("新しいウィンドウを開く", 'N', "", "", ID_WINDOW_NEW),
    Cmd("重ねて表示", 'C', "", "", ID_WINDOW_CASCADE),
    Cmd("並べて表示", 'T', "", "", ID_WINDOW_TILE_HORZ),
    Cmd("アイコンの整列", 'A', "", "", ID_WINDOW_ARRANGE),
    {K::windowList, "", 0, "", "", 0},
};
constexpr SMenuItem kHelpDoc[] = {
    Cmd("目次", 0, "", "", ID_HELP_INDEX),
    Cmd("バージョン情報", 'A', "...", "", ID_APP_ABOUT),
};
constexpr SMenu kBarDoc[] = {
    {"ﾌｧｲﾙ", 'F', kFileDoc},
    {"編集", 'E', kEdit},
    {"ｵﾌﾟｼｮﾝ", 0, kOption},
    {"おまけ", 0, kExtras},
    {"表示", 'V', kView},
    {"ｳｨﾝﾄﾞｳ", 'W', kWindow},
    {"ﾍﾙﾌﾟ", 'H', kHelpDoc},
};

// Packs modifiers and key into the one int that SAccelerator holds: Ctrl+N is 0x04000000 | 0x4E =
// 0x0400004E.
constexpr int Key(QKeyCombination combination) { return combination.toCombined(); }

// The shortcut text in the menu rows is a separate string, so change both together. Undo, cut,
// copy and paste have a second key each, which no menu row shows, and the pane commands on F6 and
// Shift+F6 have no menu row at all.
constexpr SAccelerator kAccelerators[] = {
    {Key(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
    {Key(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
    {Key(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
    {Key(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
    {Key(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
    {Key(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
    {Key(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
    {Key(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
    {Key(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
    {Key(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
    {Key(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
    {Key(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
    {Key(QKeyCombination(Qt::Key_F6)), ID_NEXT_PANE},
    {Key(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    {Key(Qt::CTRL | Qt::Key_B), ID_BASE_FORM_LOOKUP},
    {Key(Qt::CTRL | Qt::Key_F), ID_EDIT_FIND},
    {Key(QKeyCombination(Qt::Key_F3)), ID_EDIT_FIND_NEXT},
    {Key(Qt::SHIFT | Qt::Key_F3), ID_EDIT_FIND_PREV},
    {Key(Qt::ALT | Qt::Key_Left), ID_HISTORY_BACK},
    {Key(Qt::ALT | Qt::Key_Right), ID_HISTORY_FORWARD},
};

struct SPrompt {
    int nID;
    const char* pszPrompt;
};
// The first row with an id wins, so a duplicate further down would be ignored. The four
// recent-file ids need a row each because the search compares exact ids. ID_TEXT_OUTPUT and
// ID_HELP_INDEX have no row and so get "".
constexpr SPrompt kPrompts[] = {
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
    {ID_FILE_MRU_FILE3, "この文書を開く"},
    {ID_FILE_MRU_FILE4, "この文書を開く"},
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
    {ID_NEXT_PANE, "次のｳｨﾝﾄﾞｳに切り替える"},
    {ID_PREV_PANE, "前のｳｨﾝﾄﾞｳに切り替える"},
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
};

// An id of 0 is a separator, so no button's command may use 0. The history pair and the base form
// button each follow their own separator, which lets either group go without leaving two lines
// side by side.
constexpr SToolbarButton kToolbar[] = {
    {ID_FILE_NEW, ":/icons/file_new.svg", "新規作成"},
    {ID_FILE_OPEN, ":/icons/file_open.svg", "開く"},
    {ID_FILE_SAVE, ":/icons/file_save.svg", "上書き保存"},
    {0, "", ""},
    {ID_EDIT_CUT, ":/icons/edit_cut.svg", "切り取り"},
    {ID_EDIT_COPY, ":/icons/edit_copy.svg", "コピー"},
    {ID_EDIT_PASTE, ":/icons/edit_paste.svg", "貼り付け"},
    {0, "", ""},
    {ID_FILE_PRINT, ":/icons/file_print.svg", "印刷"},
    {ID_APP_ABOUT, ":/icons/app_about.svg", "バージョン情報"},
    {0, "", ""},
    {ID_HISTORY_BACK, ":/icons/history_back.svg", "前の辞書引き"},
    {ID_HISTORY_FORWARD, ":/icons/history_forward.svg", "次の辞書引き"},
    {0, "", ""},
    {ID_BASE_FORM_LOOKUP, ":/icons/base_form.svg", "基本形を引く"},
};

// Three commands share findInText and two share lookupHistory, so one option governs a whole
// group. An id missing here counts as not switched.
constexpr SSwitchedCommand kSwitched[] = {
    {ID_EDIT_FIND, EReadingOption::findInText},
    {ID_EDIT_FIND_NEXT, EReadingOption::findInText},
    {ID_EDIT_FIND_PREV, EReadingOption::findInText},
    {ID_HISTORY_BACK, EReadingOption::lookupHistory},
    {ID_HISTORY_FORWARD, EReadingOption::lookupHistory},
    {ID_BASE_FORM_LOOKUP, EReadingOption::baseFormHint},
};

// Kept by hand, not gathered from the tables. It also holds ids that no menu row names, such as
// ID_FILE_MRU_FILE2 and the pane commands. An id stands here once even when a menu, a key and a
// button send it, as with ID_FILE_NEW.
constexpr int kAllCommands[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT_SETUP,
    ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE2, ID_FILE_MRU_FILE3,
    ID_FILE_MRU_FILE4, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_WINDOW_NEW,
    ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_APP_ABOUT, ID_APP_EXIT,
    ID_HELP_INDEX, ID_NEXT_PANE, ID_PREV_PANE, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR,
    ID_TEXT_OUTPUT, ID_TRANSLATION_AID, ID_TEXT_COLOR, ID_FONT, ID_BK_COLOR, ID_SETTINGS,
    ID_OPTION_INFLECTIONS, ID_OPTION_WRAP, ID_BASE_FORM_LOOKUP,
    ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREV, ID_HISTORY_BACK, ID_HISTORY_FORWARD,
};

// Builds the caption in Qt's notation, where a single & marks the next letter as the mnemonic.
// "表示" with 'V' becomes "表示(&V)"; with 0 the caption gets no suffix.
std::string WithMnemonic(const char* caption, char mnemonic)
{
    std::string text;
    for (const char* p = caption; *p; ++p) {
        // A literal & is doubled so that Qt shows it: "A&B" becomes "A&&B". Going byte by byte
        // cannot mistake part of a Japanese character for &, since each byte of a multibyte UTF-8
        // character is 0x80 or above.
        if (*p == '&')
            text += '&';
        text += *p;
    }
    if (mnemonic) {
        text += "(&";
        text += mnemonic;
        text += ')';
    }
    return text;
}

}  // namespace

// The spans view constexpr arrays that live as long as the program, so callers may keep them and
// the pointers inside.
std::span<const SMenu> MenuBarNoDocument() { return kBarNoDoc; }
std::span<const SMenu> MenuBarDocument() { return kBarDoc; }
std::span<const SAccelerator> Accelerators() { return kAccelerators; }
std::span<const SToolbarButton> ToolbarButtons() { return kToolbar; }
std::span<const int> AllCommands() { return kAllCommands; }
std::span<const SSwitchedCommand> SwitchedCommands() { return kSwitched; }

const SSwitchedCommand* FindSwitchedCommand(int nID)
{
    // Taken by reference because the address returned must be that of the table row, not of a loop
    // copy.
    for (const SSwitchedCommand& command : kSwitched) {
        if (command.nID == nID)
            return &command;
    }
    return nullptr;
}

const char* CommandPrompt(int nID)
{
    for (const SPrompt& prompt : kPrompts) {
        if (prompt.nID == nID)
            return prompt.pszPrompt;
    }
    // The result is never null, so callers can convert it without a test.
    return "";
}

std::string MenuItemText(const SMenuItem& item)
{
    std::string text = WithMnemonic(item.pszCaption, item.cMnemonic) + item.pszAfter;
    // Qt menus show what follows the tab as the shortcut. Without one no tab is added, so "終了"
    // with 'X' stays "終了(&X)".
    if (item.pszShortcut[0] != '\0')
        text.append("\t").append(item.pszShortcut);
    return text;
}

std::string MenuText(const SMenu& menu) { return WithMnemonic(menu.pszCaption, menu.cMnemonic); }
