#pragma once
// Command numbers of the menus, accelerators and toolbar: the standard file,
// edit, window, help and view commands in blocks from 57600 up, the
// program's own from 32768 up. A new command takes the next free number of
// its block.

enum ECommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57608,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE2 = 57617,
    ID_FILE_MRU_FILE3 = 57618,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57666,
    ID_HELP = 57669,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,

    ID_TEXT_OUTPUT = 32768,
    ID_TRANSLATION_AID = 32769,
    ID_TEXT_COLOR = 32770,
    ID_FONT = 32771,
    ID_BK_COLOR = 32772,
    ID_SETTINGS = 32773,
    // Toggles looking up the base forms of a word that gives no line.
    ID_OPTION_INFLECTIONS = 32774,
    // Adds the lines of the base form the last lookup named.
    ID_BASE_FORM_LOOKUP = 32775,
    // Find in the text: the find bar, the next and the previous match.
    ID_EDIT_FIND = 32776,
    ID_EDIT_FIND_NEXT = 32777,
    ID_EDIT_FIND_PREV = 32778,
    // The window's lookup history.
    ID_HISTORY_BACK = 32779,
    ID_HISTORY_FORWARD = 32780,
    // Toggles the wrapping of long lines in the text pane.
    ID_OPTION_WRAP = 32781,
};
