#pragma once
// What a lookup leaves besides its lines: the words the result panes mark and
// the message pane's account of it.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "doc/entry_lookup.h"

class CEnglishMorphology;
class CZelmoraGuiDoc;

// The morphology the lookups use while the profile asks for inflected forms.
const CEnglishMorphology* LookupInflections();
// The same, for the hint of a base form with more lines, while that is asked for too.
const CEnglishMorphology* BaseFormHints();
// Reads the WordNet data of those two on a worker thread, so that the first
// lookup that needs a base form does not wait for it.
void PreloadBaseFormData();
// "1,234"
QString WithThousands(std::size_t n);

// The words the result panes mark after `outcome`: its base forms when they
// stood in for the word, else the word or phrase looked up. (A phrase adds
// to the lines of earlier lookups; CLookupReport keeps their marks.)
std::vector<std::string> MarkedWordsOf(const CEntryOutcome& outcome);

// "harbour: 52 行", "applies → apply: 4 行", "went: 4 行 — 基本形 go: 1,234 行", the index file that could not
// be opened, or a build that replaced the index during the lookup (told
// even with `bCount` false). With `bCount` false only the base forms that stood in
// ("applies → apply"); empty when there is nothing to say.
QString LookupStatusText(const CEntryOutcome& outcome, bool bCount);

// Around one lookup of the text pane.
class CLookupReport {
public:
    // Before the lookup of `entry`: the result panes mark it as its lines come in.
    CLookupReport(CZelmoraGuiDoc& doc, std::string_view entry);
    // After it: the marks and the message, as the profile asks. A lookup that
    // did not run (or was refused) leaves the marks as they were.
    void Report(const CEntryOutcome& outcome);

private:
    // The previous marks and `phrase`, while the lines marked by them stay.
    std::vector<std::string> AddedTo(const std::string& phrase) const;
    // True when the manual lookup takes `entry` for a phrase.
    static bool IsPhrase(const std::string& entry);

    CZelmoraGuiDoc& m_doc;
    std::vector<std::string> m_previousMarks;
    bool m_bListHadLines;
};
