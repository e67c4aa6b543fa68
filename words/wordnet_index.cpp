/*
 * Maps an index file and finds the line of a lemma in it. Open walks the lines once, counting
 * lemmas and checking their order; LineOf then searches the mapped bytes directly, or m_sorted
 * when the order was broken. Both m_sorted and the views LineOf returns point into the mapping, so
 * they end with Close, which the destructor and each new Open call.
 */
#include "words/wordnet_index.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/file_handle.h"

namespace {

// A line that holds no lemma: an empty one, or the licence's.
bool IsLemmaLine(std::string_view line)
{
    return !line.empty() && line[0] != ' ';
}

std::string_view LemmaOf(std::string_view line)
{
    // A line without a blank is all lemma: find gives npos, and substr takes everything.
    return line.substr(0, line.find(' '));
}

}  // namespace

CWordNetIndex::~CWordNetIndex()
{
    Close();
}

void CWordNetIndex::Close()
{
    if (m_bMapped)
        ::munmap(const_cast<char*>(m_pData), m_nSize);
    m_pData = nullptr;
    m_nSize = 0;
    m_bMapped = false;
    m_nFirst = 0;
    m_nLemmas = 0;
    m_bSorted = true;
    m_sorted.clear();
}

bool CWordNetIndex::Open(const std::string& path)
{
    Close();
    CFileHandle file = OpenRegularFile(path);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0)
        return false;
    m_nSize = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file stays unmapped and opens as an index without
    // lemmas.
    if (m_nSize > 0) {
        void* p = ::mmap(nullptr, m_nSize, PROT_READ, MAP_PRIVATE, file.Get(), 0);
        // The size goes back to zero so that it agrees with the null m_pData.
        if (p == MAP_FAILED) {
            m_nSize = 0;
            return false;
        }
        // The mapping remains valid after the file descriptor is closed.
        m_pData = static_cast<const char*>(p);
        m_bMapped = true;
    }

    // One pass: the lemma lines must follow the licence head in order for the
    // file to be searched as it is.
    const std::string_view text(m_pData, m_nSize);
    std::string_view previous;
    bool bLemmaSeen = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t eol = text.find('\n', at);
        const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
        const std::string_view line = text.substr(at, end - at);
        if (IsLemmaLine(line)) {
            const std::string_view lemma = LemmaOf(line);
            if (!bLemmaSeen)
                m_nFirst = at;
            else if (lemma < previous)
                m_bSorted = false;
            bLemmaSeen = true;
            previous = lemma;
            ++m_nLemmas;
        } else if (bLemmaSeen) {
            // The search would read such a line as an empty lemma, less than its neighbours, and
            // could turn the wrong way.
            m_bSorted = false;  // a head line among the lemmas
        }
        // After a last line without LF this is one past the size, which also ends the loop.
        at = end + 1;
    }
    // With no lemma line the search range is empty from the start.
    if (!bLemmaSeen)
        m_nFirst = text.size();
    if (!m_bSorted) {
        m_sorted.reserve(m_nLemmas);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t eol = text.find('\n', at);
            const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
            const std::string_view line = text.substr(at, end - at);
            if (IsLemmaLine(line))
                m_sorted.push_back(LemmaOf(line));
            at = end + 1;
        }
        std::sort(m_sorted.begin(), m_sorted.end());
    }
    return true;
}

bool CWordNetIndex::Lists(std::string_view lemma) const
{
    return LineOf(lemma).has_value();
}

std::optional<std::string_view> CWordNetIndex::LineOf(std::string_view lemma) const
{
    const std::string_view text(m_pData, m_nSize);
    // What follows the lemma on its line.
    const auto rest = [&text](std::string_view found) {
        // The offset comes from the pointer, so `found` must be a view into the mapping, never the
        // caller's own `lemma`.
        const std::size_t from = static_cast<std::size_t>(found.data() - text.data()) + found.size();
        const std::size_t eol = text.find('\n', from);
        return text.substr(from, (eol == std::string_view::npos ? text.size() : eol) - from);
    };
    if (!m_bSorted) {
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), lemma);
        if (it == m_sorted.end() || *it != lemma)
            return std::nullopt;
        return rest(*it);
    }
    // The first line from m_nFirst whose lemma is not less than `lemma`: the
    // lines before `lo` are less, those from `hi` on are not.
    std::size_t lo = m_nFirst;
    std::size_t hi = text.size();
    // Looking for "cat" in "ant 1\nbee 1\ncat 1\n": mid 9 falls in the line at 6, "bee" is less,
    // so lo becomes 12; mid 15 falls in the line at 12, "cat" is not less, so hi becomes 12 and
    // the loop ends there.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // Looks back for the LF before mid's line. An LF at mid itself is left out, since it ends
        // that line. As start is at most mid and the line's end at least mid, each round shrinks
        // the range.
        const void* nl = mid > lo ? ::memrchr(m_pData + lo, '\n', mid - lo) : nullptr;
        const std::size_t start = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - m_pData) + 1 : lo;
        const std::size_t eol = text.find('\n', start);
        const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
        if (LemmaOf(text.substr(start, end - start)) < lemma)
            lo = end + 1 < text.size() ? end + 1 : text.size();
        else
            hi = start;
    }
    // Every lemma is less than the one asked for, or there are none.
    if (lo >= text.size())
        return std::nullopt;
    const std::size_t eol = text.find('\n', lo);
    const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
    const std::string_view found = LemmaOf(text.substr(lo, end - lo));
    if (found != lemma)
        return std::nullopt;
    return rest(found);
}
