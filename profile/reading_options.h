#pragma once
// Switches of the reading help added beside the lookup: inflected forms,
// detection of UTF-8 and UTF-16 texts, marking the looked-up word, the
// message after a lookup, files opened from outside, wrapped lines, window
// placement and names, the window keys. Their keys are in the profile's
// key table (section [Option]); each is on unless the profile says 0.
// Read afresh at every call, like every setting.

#include <string_view>

enum class EReadingOption {
    inflections,     // Inflections: look up base forms when a word gives no line
    detectEncoding,  // DetectEncoding: load UTF-8 and UTF-16 texts converted
    markWord,        // MarkWord: mark the looked-up word in the result pane
    lookupMessage,   // LookupMessage: tell the word and its line count after a lookup
    openFiles,       // OpenFiles: open files named at start, handed over or dropped
    wrap,            // Wrap: wrap long lines of the text pane at its width
    keepPlacement,   // KeepPlacement: fit the windows to the screen and keep their place
    nameWindows,     // NameWindows: name each window after its text
    windowKeys,      // WindowKeys: Ctrl+F4 closes, Ctrl+Tab walks the document windows
    wordNetForms,    // WordNetForms: keep a rule's base form only when WordNet knows the word
    baseFormHint,    // BaseFormHint: name a base form with more lines after a lookup that found some
    findInText,      // Find: find in the text (Ctrl+F, F3, Shift+F3)
    lookupHistory,   // History: go back and forth over a window's lookups
    resumeReading,   // Resume: reopen the texts and places of the last session
    printAllPages,   // PrintAllPages: print and preview every row over as many pages as needed
    readWholeText,   // WholeText: the panes' accessible text is the whole list, with a caret
    joinHyphens,     // JoinHyphens: a half of a word hyphenated at a line end looks up the whole word
};

std::string_view ReadingOptionKey(EReadingOption option);
bool IsReadingOptionOn(EReadingOption option);
// Writes 1 or 0; false when the profile could not be written.
bool SetReadingOption(EReadingOption option, bool bOn);
