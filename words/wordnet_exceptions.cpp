/*
 * Loads an exception list and finds the base forms of an inflected word. Read keeps the file's
 * text in m_text and, for each usable line, two views into it, ordered by form; BaseFormsOf
 * searches those and makes strings of the matching line's bases. The views hold only while m_text
 * stays unchanged.
 */
#include "words/wordnet_exceptions.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/file_handle.h"
#include "base/text_reader.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The fields of `text` separated by blanks, one at a time.
class CFields {
public:
    explicit CFields(std::string_view text) : m_rest(text) {}
    bool Next(std::string_view& field)
    {
        std::size_t i = 0;
        while (i < m_rest.size() && IsBlank(m_rest[i]))
            ++i;
        std::size_t j = i;
        while (j < m_rest.size() && !IsBlank(m_rest[j]))
            ++j;
        // At the end of the text this is an empty view, which ends the caller's loop.
        field = m_rest.substr(i, j - i);
        // The blank after the field stays in the rest: "geese goose" leaves " goose", and the next
        // call skips the blank.
        m_rest.remove_prefix(j);
        return !field.empty();
    }
    std::string_view Rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

bool IsSingleWord(std::string_view field)
{
    return field.find('_') == std::string_view::npos;
}

}  // namespace

bool CWordNetExceptionList::Read(const std::string& path)
{
    m_text.clear();
    m_lines.clear();
    m_nForms = 0;
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        return false;
    // The text must be in its final place and cut at the Ctrl-Z before any view of it is taken.
    m_text = std::move(*text);
    // Text mode: a Ctrl-Z ends the file.
    if (const std::size_t z = m_text.find(kCtrlZ); z != std::string::npos)
        m_text.resize(z);

    std::string_view rest = m_text;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        // A CR is dropped only before an LF; one that ends a last line without LF stays part of
        // the line.
        if (eol != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        CFields fields(line);
        std::string_view form;
        if (!fields.Next(form) || !IsSingleWord(form))
            continue;
        const std::string_view bases = fields.Rest();
        CFields each(bases);
        bool any = false;
        for (std::string_view base; !any && each.Next(base);)
            any = IsSingleWord(base);
        if (any)
            m_lines.push_back({form, bases});
    }
    // WordNet's lists are sorted; any other order still reads the same.
    const auto byForm = [](const CLine& a, const CLine& b) { return a.form < b.form; };
    // The sort must be stable, as the search lands on the first of equal forms.
    if (!std::is_sorted(m_lines.begin(), m_lines.end(), byForm))
        std::stable_sort(m_lines.begin(), m_lines.end(), byForm);
    // Equal forms are neighbours now, so each change of form counts one.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i == 0 || m_lines[i].form != m_lines[i - 1].form)
            ++m_nForms;
    }
    return true;
}

std::vector<std::string> CWordNetExceptionList::BaseFormsOf(std::string_view word) const
{
    std::vector<std::string> bases;
    const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), word,
                                     [](const CLine& line, std::string_view w) { return line.form < w; });
    if (it == m_lines.end() || it->form != word)
        return bases;
    CFields fields(it->bases);
    // Read made sure of one single-word base, but others on the line may still hold '_'.
    for (std::string_view base; fields.Next(base);) {
        if (IsSingleWord(base))
            bases.emplace_back(base);
    }
    return bases;
}
