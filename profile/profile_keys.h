#pragma once
// Every key of the application profile, declared once: its section, its
// name, how it is read, the value a read gives when the key is absent, and
// why it is there. Users keep their profile from one version to the next, so
// a name or a default changed here changes what their files mean.

#include <cstddef>
#include <string>
#include <string_view>

enum class EProfileKey {
    indexDir,
    leftAuto,
    rightAuto,
    leftManual,
    rightManual,
    textDir,
    bkColor,
    txtColor,
    hlTxtColor,
    hlBkColor,
    displayFont,
    displayFontFace,
    dispFont,
    dispFontFace,
    recentFile1,
    recentFile2,
    recentFile3,
    recentFile4,
    previewPages,
    inflections,
    detectEncoding,
    markWord,
    lookupMessage,
    openFiles,
    wrap,
    keepPlacement,
    nameWindows,
    windowKeys,
    wordNetForms,
    baseFormHint,
    findInText,
    lookupHistory,
    resumeReading,
    printAllPages,
    wholeText,
    joinHyphens,
    windowLeft,
    windowTop,
    windowWidth,
    windowHeight,
    windowMaximized,
    textPaneWidth,
    sessionCount,
    sessionActive,
    sessionText1,
    sessionText2,
    sessionText3,
    sessionText4,
    sessionText5,
    sessionText6,
    sessionText7,
    sessionText8,
    sessionText9,
    sessionText10,
    sessionText11,
    sessionText12,
    sessionText13,
    sessionText14,
    sessionText15,
    sessionText16,
    sessionText17,
    sessionText18,
    sessionText19,
    sessionText20,
    sessionText21,
    sessionText22,
    sessionText23,
    sessionText24,
    sessionText25,
    sessionText26,
    sessionText27,
    sessionText28,
    sessionText29,
    sessionText30,
    sessionText31,
    sessionText32,
};

enum class EProfileValue {
    integer,  // written in decimal; GetProfileInt reads its leading digits
    text,     // bytes as they are; colours and fonts keep their own formats in it
};

struct CProfileKey {
    EProfileKey key;
    std::string_view section;
    std::string_view name;
    EProfileValue kind;
    std::string_view def;  // as the profile would hold it
};

// A font is stored under two keys: its numbers under prefix + "Font", its
// face under prefix + "FontFace".
inline constexpr std::string_view kFontListEnding = "Font";
inline constexpr std::string_view kFontFaceEnding = "FontFace";
inline constexpr std::string_view kDefaultFontList = "-13 0 0 0 400 0 0 0 128 1 2 1 1 0 0 0";
inline constexpr std::string_view kDefaultFontFace = "FixedSys";

// The profile's [FileID] gives the dictionary of each file number (the keys
// are the numbers) while the index folder has no descriptor file of its own.
inline constexpr std::string_view kFileIdSection = "FileID";

// In the order of EProfileKey.
inline constexpr CProfileKey kProfileKeys[] = {
    // The index folder, a plain prefix of the index file names; empty makes start-up ask for one.
    {EProfileKey::indexDir, "Index", "Dir", EProfileValue::text, ""},
    // 1: a left double-click looks the word up at once; else through the word dialog.
    {EProfileKey::leftAuto, "Option", "LeftAuto", EProfileValue::integer, "1"},
    // The settings dialog's automatic box for the right button; nothing else reads it.
    {EProfileKey::rightAuto, "Option", "RightAuto", EProfileValue::integer, "0"},
    // The settings dialog's manual box for the left button; nothing else reads it.
    {EProfileKey::leftManual, "Option", "LeftManual", EProfileValue::integer, "0"},
    // 1: a right double-click goes through the word dialog; else looks up at once.
    {EProfileKey::rightManual, "Option", "RightManual", EProfileValue::integer, "1"},
    // A folder of texts, kept by the settings dialog only.
    {EProfileKey::textDir, "Option", "TextDir", EProfileValue::text, ""},
    // The panes' background (a colour number), read at every paint so a choice reaches every pane.
    {EProfileKey::bkColor, "Color", "BkColor", EProfileValue::text, "16777215"},
    // The panes' text colour; the font command sets it too, from its dialog's colour.
    {EProfileKey::txtColor, "Color", "TxtColor", EProfileValue::text, "0"},
    // Text of marked runs; never written, absent it is the background just read (inverted marks).
    {EProfileKey::hlTxtColor, "Color", "HlTxtColor", EProfileValue::text, ""},
    // Background of marked runs; never written, absent it is the text colour just read.
    {EProfileKey::hlBkColor, "Color", "HlBkColor", EProfileValue::text, ""},
    // The two font prefixes are deliberate: "Display" is the font every new pane starts with,
    // read at its first update and never written (the user sets it in the file), while "Disp"
    // is the font command's own, the start of its dialog and where its choice is kept. So a
    // chosen font changes the pane it was chosen in, and the next pane starts from "Display".
    {EProfileKey::displayFont, "Font", "DisplayFont", EProfileValue::text, kDefaultFontList},
    {EProfileKey::displayFontFace, "Font", "DisplayFontFace", EProfileValue::text, kDefaultFontFace},
    {EProfileKey::dispFont, "Font", "DispFont", EProfileValue::text, kDefaultFontList},
    {EProfileKey::dispFontFace, "Font", "DispFontFace", EProfileValue::text, kDefaultFontFace},
    // The recent files, most recent first, read at start and written at exit.
    {EProfileKey::recentFile1, "Recent File List", "File1", EProfileValue::text, ""},
    {EProfileKey::recentFile2, "Recent File List", "File2", EProfileValue::text, ""},
    {EProfileKey::recentFile3, "Recent File List", "File3", EProfileValue::text, ""},
    {EProfileKey::recentFile4, "Recent File List", "File4", EProfileValue::text, ""},
    // Pages side by side in print preview; 0 leaves the preview's own, and 0 is never written.
    {EProfileKey::previewPages, "Settings", "PreviewPages", EProfileValue::integer, "0"},
    // The reading help's switches (EReadingOption), each on unless the profile says 0; with
    // all of them 0 the program does only what it did before they were added.
    {EProfileKey::inflections, "Option", "Inflections", EProfileValue::integer, "1"},
    {EProfileKey::detectEncoding, "Option", "DetectEncoding", EProfileValue::integer, "1"},
    {EProfileKey::markWord, "Option", "MarkWord", EProfileValue::integer, "1"},
    {EProfileKey::lookupMessage, "Option", "LookupMessage", EProfileValue::integer, "1"},
    {EProfileKey::openFiles, "Option", "OpenFiles", EProfileValue::integer, "1"},
    {EProfileKey::wrap, "Option", "Wrap", EProfileValue::integer, "1"},
    {EProfileKey::keepPlacement, "Option", "KeepPlacement", EProfileValue::integer, "1"},
    {EProfileKey::nameWindows, "Option", "NameWindows", EProfileValue::integer, "1"},
    {EProfileKey::windowKeys, "Option", "WindowKeys", EProfileValue::integer, "1"},
    {EProfileKey::wordNetForms, "Option", "WordNetForms", EProfileValue::integer, "1"},
    {EProfileKey::baseFormHint, "Option", "BaseFormHint", EProfileValue::integer, "1"},
    {EProfileKey::findInText, "Option", "Find", EProfileValue::integer, "1"},
    {EProfileKey::lookupHistory, "Option", "History", EProfileValue::integer, "1"},
    {EProfileKey::resumeReading, "Option", "Resume", EProfileValue::integer, "1"},
    {EProfileKey::printAllPages, "Option", "PrintAllPages", EProfileValue::integer, "1"},
    {EProfileKey::wholeText, "Option", "WholeText", EProfileValue::integer, "1"},
    {EProfileKey::joinHyphens, "Option", "JoinHyphens", EProfileValue::integer, "1"},
    // The main window's place and size as a normal window, kept for the next start (with
    // KeepPlacement); signed, as a window may stand left of or above the primary screen.
    // Absent, or off every screen, the window takes a default place.
    {EProfileKey::windowLeft, "Window", "Left", EProfileValue::integer, ""},
    {EProfileKey::windowTop, "Window", "Top", EProfileValue::integer, ""},
    {EProfileKey::windowWidth, "Window", "Width", EProfileValue::integer, ""},
    {EProfileKey::windowHeight, "Window", "Height", EProfileValue::integer, ""},
    // 1: the main window was maximised when the program last ended.
    {EProfileKey::windowMaximized, "Window", "Maximized", EProfileValue::integer, ""},
    // The text pane's width as the user last dragged the split bar; absent: the default split.
    {EProfileKey::textPaneWidth, "Window", "TextPaneWidth", EProfileValue::integer, ""},
    // The texts open when the program last ended (with Resume), reopened at the next start: how
    // many (at most kSessionTexts), and the 1-based one whose window was active (0: none).
    {EProfileKey::sessionCount, "Session", "Count", EProfileValue::integer, "0"},
    {EProfileKey::sessionActive, "Session", "Active", EProfileValue::integer, "0"},
    // One text a window: "entry byte split path", the entry of the text pane's top row and the
    // byte that row starts at (so a wrapped place survives another width), the text pane's
    // width, then the file (file-system bytes, to the end of the value).
    {EProfileKey::sessionText1, "Session", "Text1", EProfileValue::text, ""},
    {EProfileKey::sessionText2, "Session", "Text2", EProfileValue::text, ""},
    {EProfileKey::sessionText3, "Session", "Text3", EProfileValue::text, ""},
    {EProfileKey::sessionText4, "Session", "Text4", EProfileValue::text, ""},
    {EProfileKey::sessionText5, "Session", "Text5", EProfileValue::text, ""},
    {EProfileKey::sessionText6, "Session", "Text6", EProfileValue::text, ""},
    {EProfileKey::sessionText7, "Session", "Text7", EProfileValue::text, ""},
    {EProfileKey::sessionText8, "Session", "Text8", EProfileValue::text, ""},
    {EProfileKey::sessionText9, "Session", "Text9", EProfileValue::text, ""},
    {EProfileKey::sessionText10, "Session", "Text10", EProfileValue::text, ""},
    {EProfileKey::sessionText11, "Session", "Text11", EProfileValue::text, ""},
    {EProfileKey::sessionText12, "Session", "Text12", EProfileValue::text, ""},
    {EProfileKey::sessionText13, "Session", "Text13", EProfileValue::text, ""},
    {EProfileKey::sessionText14, "Session", "Text14", EProfileValue::text, ""},
    {EProfileKey::sessionText15, "Session", "Text15", EProfileValue::text, ""},
    {EProfileKey::sessionText16, "Session", "Text16", EProfileValue::text, ""},
    {EProfileKey::sessionText17, "Session", "Text17", EProfileValue::text, ""},
    {EProfileKey::sessionText18, "Session", "Text18", EProfileValue::text, ""},
    {EProfileKey::sessionText19, "Session", "Text19", EProfileValue::text, ""},
    {EProfileKey::sessionText20, "Session", "Text20", EProfileValue::text, ""},
    {EProfileKey::sessionText21, "Session", "Text21", EProfileValue::text, ""},
    {EProfileKey::sessionText22, "Session", "Text22", EProfileValue::text, ""},
    {EProfileKey::sessionText23, "Session", "Text23", EProfileValue::text, ""},
    {EProfileKey::sessionText24, "Session", "Text24", EProfileValue::text, ""},
    {EProfileKey::sessionText25, "Session", "Text25", EProfileValue::text, ""},
    {EProfileKey::sessionText26, "Session", "Text26", EProfileValue::text, ""},
    {EProfileKey::sessionText27, "Session", "Text27", EProfileValue::text, ""},
    {EProfileKey::sessionText28, "Session", "Text28", EProfileValue::text, ""},
    {EProfileKey::sessionText29, "Session", "Text29", EProfileValue::text, ""},
    {EProfileKey::sessionText30, "Session", "Text30", EProfileValue::text, ""},
    {EProfileKey::sessionText31, "Session", "Text31", EProfileValue::text, ""},
    {EProfileKey::sessionText32, "Session", "Text32", EProfileValue::text, ""},
};

constexpr const CProfileKey& ProfileKey(EProfileKey key) { return kProfileKeys[static_cast<std::size_t>(key)]; }
// File1 ... File4 for slots 0 ... 3.
EProfileKey RecentFileKey(int nIndex);
// The texts a session keeps, and Text1 ... Text32 for slots 0 ... 31.
inline constexpr int kSessionTexts = 32;
EProfileKey SessionTextKey(int nIndex);

// The profile functions on a key of the table, with its default.
std::string GetProfileString(EProfileKey key);
int GetProfileInt(EProfileKey key);
bool WriteProfileString(EProfileKey key, std::string_view value);
bool WriteProfileInt(EProfileKey key, int value);
