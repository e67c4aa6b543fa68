#include "doc/text_find.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/c_string.h"
#include "doc/sorted_string_list.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

// The length of the character at `pos`, walked as the class tests walk: a
// lead byte takes the next byte with it when there is one.
int CharLength(std::string_view line, int pos)
{
    const auto c = static_cast<unsigned char>(line[pos]);
    // Every lead byte is above ASCII: most bytes need no table.
    return c >= 0x80 && IsLeadByte(c) && pos + 1 < static_cast<int>(line.size()) ? 2 : 1;
}

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Two single-byte letters or digits side by side are one class: the test
// would refuse the match, so it need not walk (most refusals are these).
// A trail byte may be a letter: each side counts only when the characters
// that meet there are single bytes.
bool JoinsNeighbour(const unsigned char* line, int size, int begin, int end, bool bLeftSingle, bool bLastSingle)
{
    return (begin > 0 && bLeftSingle && IsAsciiAlnum(line[begin - 1]) && IsAsciiAlnum(line[begin])) ||
           (end < size && bLastSingle && IsAsciiAlnum(line[end]) && IsAsciiAlnum(line[end - 1]));
}

}  // namespace

CTextFinder::CTextFinder(std::string_view needle, bool bWholeWord)
    : m_needle(UpToNul(needle)), m_foldable(m_needle.size(), '\0'), m_bWholeWord(bWholeWord)
{
    const int m = Length();
    // A trail byte may be a letter: only single-byte characters are folded.
    for (int j = 0; j < m;) {
        const int n = CharLength(m_needle, j);
        if (n == 1) {
            m_needle[j] = static_cast<char>(Fold(static_cast<unsigned char>(m_needle[j])));
            m_foldable[j] = 1;
        }
        j += n;
    }
    // A start is found by the needle's first byte in either case: memchr
    // runs through a line many bytes at a time.
    if (m > 0) {
        const auto first = static_cast<unsigned char>(m_needle[0]);
        m_first[0] = m_first[1] = first;
        if (m_foldable[0] && first >= 'a' && first <= 'z')
            m_first[1] = static_cast<unsigned char>(first - ('a' - 'A'));
    }
}

bool CTextFinder::MatchesAt(const unsigned char* p) const
{
    const auto* n = reinterpret_cast<const unsigned char*>(m_needle.data());
    for (std::size_t j = 0; j < m_needle.size(); ++j) {
        const unsigned char c = m_foldable[j] ? Fold(p[j]) : p[j];
        if (c != n[j])
            return false;
    }
    return true;
}

template <class Found>
void CTextFinder::Scan(std::string_view line, int nFrom, Found found) const
{
    line = UpToNul(line);
    const int m = Length();
    const int size = static_cast<int>(line.size());
    if (m == 0 || size < m)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    // Character starts are walked from the line's start as candidates come.
    int walk = 0;
    int previous = 0;
    const unsigned char* const last = bytes + (size - m);
    const unsigned char* next[2] = {};
    for (const unsigned char* p = bytes + std::max(nFrom, 0); p <= last; ++p) {
        // The next start of either case; each case's search is kept until passed.
        for (int k = 0; k < 2; ++k) {
            if (!next[k] || next[k] < p)
                next[k] = static_cast<const unsigned char*>(std::memchr(p, m_first[k], last - p + 1));
            if (!next[k])
                next[k] = last + 1;
        }
        p = std::min(next[0], next[1]);
        if (p > last)
            return;
        if (!MatchesAt(p))
            continue;
        const int i = static_cast<int>(p - bytes);
        while (walk < i) {
            previous = walk;
            walk += CharLength(line, walk);
        }
        if (walk != i)
            continue;
        int end = i;
        while (end < i + m)
            end += CharLength(line, end);
        // The test walks from the start of its text: from the character
        // before the match it is short, and that character still decides.
        const int from = i > 0 ? previous : 0;
        if (end != i + m)
            continue;
        if (m_bWholeWord && (JoinsNeighbour(bytes, size, i, end, previous == i - 1, m_foldable[m - 1] != 0) ||
                             !IsWholeWordAt(line.substr(from), i - from, m)))
            continue;
        if (!found(i))
            return;
    }
}

int CTextFinder::FirstIn(std::string_view line, int nFrom) const
{
    int first = -1;
    Scan(line, nFrom, [&first](int start) {
        first = start;
        return false;
    });
    return first;
}

int CTextFinder::LastIn(std::string_view line, int nBefore) const
{
    int last = -1;
    Scan(line, 0, [&last, nBefore](int start) {
        if (start >= nBefore)
            return false;
        last = start;
        return true;
    });
    return last;
}

std::optional<CTextMatch> CTextFinder::Find(const CSortedStringList& list, CTextPlace from, bool bBackward) const
{
    const std::size_t count = list.GetCount();
    if (IsEmpty() || count == 0)
        return std::nullopt;
    if (from.nEntry >= count)
        from = bBackward ? CTextPlace{count - 1, INT_MAX} : CTextPlace{0, 0};
    // The entry of `from` is read twice: first the part on the near side of
    // `from`, and last, once round, the rest of it.
    std::size_t entry = from.nEntry;
    CSortedStringList::POSITION pos = list.FindIndex(entry);
    for (std::size_t visited = 0; visited <= count; ++visited) {
        if (!pos) {
            pos = bBackward ? list.GetTailPosition() : list.GetHeadPosition();
            entry = bBackward ? count - 1 : 0;
        }
        const std::string_view line = bBackward ? list.GetPrev(pos) : list.GetNext(pos);
        int start = -1;
        if (visited == 0)
            start = bBackward ? LastIn(line, from.nByte) : FirstIn(line, from.nByte);
        else if (visited < count)
            start = bBackward ? LastIn(line, INT_MAX) : FirstIn(line, 0);
        else {
            // Round again at the first entry: only the part the first visit left.
            start = bBackward ? LastIn(line, INT_MAX) : FirstIn(line, 0);
            if (bBackward ? start < from.nByte : start >= from.nByte)
                start = -1;
        }
        if (start >= 0)
            return CTextMatch{entry, start, start + Length()};
        entry = bBackward ? entry - 1 : entry + 1;
    }
    return std::nullopt;
}
