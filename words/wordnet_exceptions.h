#pragma once
// One of WordNet's exception lists (noun.exc, ...) held as the file's text:
// lines "inflected base base ...", looked up by binary search. Nothing is
// parsed into strings until a word is asked for, so reading a list costs one
// read and one pass over its lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CWordNetExceptionList {
public:
    // Reads the list in text mode (CR LF as LF, a Ctrl-Z ends it); false, and
    // the list empty, when the file cannot be read. Lines whose form is a
    // multi-word entry (joined by '_') or that give no single-word base form
    // are left out; of two lines of one form the first counts.
    bool Read(const std::string& path);

    // The single-word base forms of `word`, in the order of its line; empty
    // when the list has no line for it.
    std::vector<std::string> BaseFormsOf(std::string_view word) const;

    // Number of forms listed.
    std::size_t size() const { return m_nForms; }

private:
    struct CLine {
        std::string_view form;
        std::string_view bases;  // the rest of the line
    };
    std::string m_text;
    std::vector<CLine> m_lines;  // by form; of equal forms the file's first first
    std::size_t m_nForms = 0;
};
