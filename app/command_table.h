#pragma once
// The menus, accelerators, status prompts and toolbar as data: the main frame
// builds its widgets from these tables and nothing else.

#include <span>
#include <string>

#include "profile/reading_options.h"

enum class EMenuItemKind {
    command,      // an item that sends nID
    separator,
    popupBegin,   // a submenu; its items follow up to the matching popupEnd
    popupEnd,
    recentFiles,  // the greyed placeholder the recent-file entries replace
    windowList,   // where the list of open document windows goes
};

struct SMenuItem {
    EMenuItemKind kind;
    const char* pszCaption;  // UTF-8, without mnemonic
    char cMnemonic;          // Latin letter shown as "(&X)", or 0
    const char* pszAfter;    // "..." or "", shown after the mnemonic
    const char* pszShortcut; // shortcut text after a tab, or ""
    int nID;
};

struct SMenu {
    const char* pszCaption;
    char cMnemonic;
    std::span<const SMenuItem> items;
};

// Menu bar 2: no document window open. Menu bar 3: a document window is active.
std::span<const SMenu> MenuBarNoDocument();
std::span<const SMenu> MenuBarDocument();

struct SAccelerator {
    int nKey;  // a Qt key combination (modifiers | key)
    int nID;
};
std::span<const SAccelerator> Accelerators();

// The prompt of the message pane for a command; "" when it has none.
const char* CommandPrompt(int nID);

// Toolbar buttons left to right; nID 0 is a separator. The icon is a resource path.
struct SToolbarButton {
    int nID;
    const char* pszIcon;
    const char* pszName;  // accessible name
};
std::span<const SToolbarButton> ToolbarButtons();

// Every command id a menu, accelerator or button can send, each once.
std::span<const int> AllCommands();

// Commands of additions that a profile switch turns off: while it is off
// their items, buttons and keys are gone, with the separator that opens
// their group.
struct SSwitchedCommand {
    int nID;
    EReadingOption eOption;
};
std::span<const SSwitchedCommand> SwitchedCommands();
// The option that switches `nID`, or none.
const SSwitchedCommand* FindSwitchedCommand(int nID);

// "開く(&O)...\tCtrl+O", "ﾌｧｲﾙ(&F)": the text as a QAction or QMenu takes it.
std::string MenuItemText(const SMenuItem& item);
std::string MenuText(const SMenu& menu);
