#pragma once
// The lemmas of one of WordNet's index files (index.noun, ...): lines
// "lemma pos synset_cnt ...", after a licence head whose lines begin with
// blanks. The file is mapped, not read: a sorted one (as WordNet writes them)
// is searched where it lies, so only one pass that checks the order touches
// it; one out of order gets a sorted table of its lemmas.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CWordNetIndex {
public:
    CWordNetIndex() = default;
    CWordNetIndex(const CWordNetIndex&) = delete;
    CWordNetIndex& operator=(const CWordNetIndex&) = delete;
    ~CWordNetIndex();

    // False, and nothing listed, when the file cannot be read.
    bool Open(const std::string& path);

    bool Lists(std::string_view lemma) const;
    // The rest of the lemma's line (" pos synset_cnt ..."), if it is listed.
    std::optional<std::string_view> LineOf(std::string_view lemma) const;
    // Number of lemma lines.
    std::size_t size() const { return m_nLemmas; }

private:
    void Close();

    const char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    bool m_bMapped = false;
    std::size_t m_nFirst = 0;  // where the lemma lines begin
    std::size_t m_nLemmas = 0;
    bool m_bSorted = true;
    std::vector<std::string_view> m_sorted;  // only when the file is not in order
};
