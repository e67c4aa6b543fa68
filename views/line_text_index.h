#pragma once
// A pane's list as one accessible text: its entries' RowText joined by LF,
// one offset per UTF-16 unit. Nothing is decoded until an offset is asked
// for; then the lines up to it are counted once, into a table of the offset
// of every 256th line, which later appends extend and any other change of
// the list drops. Text by range decodes only the lines the range covers.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "views/row_layout.h"

class CSortedStringList;

class CLineTextIndex {
public:
    static constexpr std::size_t kBlockLines = 256;

    CLineTextIndex(const CSortedStringList& list, bool bDropLineEnd) : m_list(list), m_bDropLineEnd(bDropLineEnd) {}

    std::size_t LineCount() const;
    CDecodedText LineText(std::size_t nLine) const;
    int LineLength(std::size_t nLine) const;
    // The offset of the line's first unit; past the last line, the offset
    // the next line would start at.
    std::int64_t LineStart(std::size_t nLine);
    // The line holding `offset` (its LF included); the last line for an
    // offset past the end, 0 for an empty list.
    std::size_t LineAt(std::int64_t offset);
    std::int64_t CharacterCount();
    // Units [nStart, nEnd) clamped to the text.
    QString Text(std::int64_t nStart, std::int64_t nEnd);
    // Lines counted so far (the benchmark and the tests look).
    std::size_t CountedLines() const { return m_nCounted; }

private:
    // Drops what was counted when the list changed other than by appends.
    void Check();
    // Counts on until line nLine is counted or the list ends.
    void CountTo(std::size_t nLine);

    const CSortedStringList& m_list;
    bool m_bDropLineEnd;
    std::uint64_t m_nRewrite = ~std::uint64_t{0};
    std::vector<std::int64_t> m_blockStarts{0};  // LineStart(b * kBlockLines)
    std::size_t m_nCounted = 0;                  // lines [0, m_nCounted) are counted
    std::int64_t m_nCountedEnd = 0;              // LineStart(m_nCounted)
};
