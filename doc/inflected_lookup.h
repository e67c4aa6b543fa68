#pragma once
// The fallback of a single-word lookup that gave no line: the lines of the
// word's base forms (applies -> apply, went -> go), appended to the result
// list as the lookup itself appends them. The index is the judge: a base
// form counts only when its lookup gives lines.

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
