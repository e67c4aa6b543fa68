#pragma once
// The fallback of a single-word lookup that gave no line: the lines of the
// word's base forms (applies -> apply, went -> go), appended to the result
// list as the lookup itself appends them. The index is the judge: a base
// form counts only when its lookup gives lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CEnglishMorphology;
class CZelmoraDoc;

// Holds the document's busy count and runs under its busy flag (refused,
// returning nothing, while a lookup of the document runs); refreshes the
// views at the end. Returns the base forms whose lines were added, in the
// order of their lines.
std::vector<std::string> AppendBaseFormLines(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                                             const CEnglishMorphology& morphology);

// "applies \x81\xA8 apply" (the arrow in CP932), forms separated by ", ".
std::string BaseFormsNote(std::string_view word, const std::vector<std::string>& forms);

// A base form of a word that found lines, with more lines of its own
// (went: 4 lines, go: 1,234).
struct CBaseFormHint {
    std::string form;
    std::size_t nLines = 0;
};

// The lines a lookup of `word` (lower case) would give, counted from its
// postings in the index without reading a dictionary; nothing when the index
// file cannot be read.
std::optional<std::size_t> CountWordLines(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word);

// The base form of `word` (which found `nLines`) with the most lines, when it
// has more than `nLines`; the first of equals.
std::optional<CBaseFormHint> FindBaseFormHint(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                                              std::size_t nLines, const CEnglishMorphology& morphology);

// Appends the lines of `form` to the result list, as AppendBaseFormLines
// does (busy count, busy flag, views refreshed); the number of lines added.
std::size_t AppendFormLines(CZelmoraDoc& doc, const std::string& indexDir, const std::string& form);
