/*
 * Maps between the lines of a text and their wrapped rows, using one byte for a line with few
 * rows. Append fills three tables in step: the extra rows per line, the large counts set aside,
 * and the first row of each block of lines. Lookups start at a block's first row and add up lines
 * from there, so they walk within one block.
 */
#include "views/row_map.h"

#include <algorithm>

void CRowMap::Clear()
{
    // Given back: a re-wrap of a long text should not keep the old map's room.
    std::vector<std::uint8_t>().swap(m_extra);
    std::vector<std::pair<std::size_t, std::uint64_t>>().swap(m_aside);
    std::vector<std::uint64_t>().swap(m_blockRows);
    m_nRows = 0;
}

void CRowMap::Reserve(std::size_t lines)
{
    m_extra.reserve(lines);
    // Rounded up, because a partly filled last block has an entry too.
    m_blockRows.reserve((lines + kBlock - 1) / kBlock);
}

void CRowMap::Append(std::span<const std::uint32_t> rows)
{
    for (const std::uint32_t n : rows) {
        const std::size_t line = m_extra.size();
        if (line % kBlock == 0)
            m_blockRows.push_back(m_nRows);
        // A count of 0 is taken as 1, so each line owns at least one row.
        const std::uint32_t count = std::max<std::uint32_t>(1, n);
        if (count - 1 >= kAside) {
            m_extra.push_back(kAside);
            m_aside.emplace_back(line, count);
        } else {
            m_extra.push_back(static_cast<std::uint8_t>(count - 1));
        }
        m_nRows += count;
    }
}

std::uint64_t CRowMap::RowsOf(std::size_t line) const
{
    if (m_extra[line] != kAside)
        return std::uint64_t{m_extra[line]} + 1;
    // Append adds lines in rising order, so m_aside is sorted. Stored counts exceed 0, so the pair
    // (line, 0) lands right on the line's entry.
    const auto it = std::lower_bound(m_aside.begin(), m_aside.end(), std::make_pair(line, std::uint64_t{0}));
    return it->second;
}

std::uint64_t CRowMap::RowOfLine(std::size_t line) const
{
    if (line >= m_extra.size())
        return m_nRows;
    const std::size_t block = line / kBlock;
    std::uint64_t row = m_blockRows[block];
    for (std::size_t k = block * kBlock; k < line; ++k)
        row += RowsOf(k);
    return row;
}

std::size_t CRowMap::LineOfRow(std::uint64_t row) const
{
    if (row >= m_nRows)
        return m_extra.size();
    // Finds the first block that starts after the row, then steps back one: with starts 0, 70 and
    // 150, row 70 gives block 1. The first start is 0, so there is always a block to step back to.
    const auto it = std::upper_bound(m_blockRows.begin(), m_blockRows.end(), row);
    const std::size_t block = static_cast<std::size_t>(it - m_blockRows.begin()) - 1;
    std::uint64_t at = m_blockRows[block];
    std::size_t line = block * kBlock;
    for (;;) {
        const std::uint64_t next = at + RowsOf(line);
        if (row < next)
            return line;
        at = next;
        ++line;
    }
}

std::size_t CRowMap::MemoryBytes() const
{
    return m_extra.capacity() + m_aside.capacity() * sizeof(m_aside[0]) +
           m_blockRows.capacity() * sizeof(std::uint64_t);
}
