#pragma once
// Which rows the lines of a wrapped text take, for the lines measured so far:
// a byte a line (its rows less one, up to 254; more are kept aside) and the
// first row of every block of lines, so that a long text costs about a byte
// a line and a look-up sums at most a block.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class CRowMap {
public:
    void Clear();
    // Room for this many lines in all.
    void Reserve(std::size_t lines);
    // Appends lines taking these rows each (each at least 1).
    void Append(std::span<const std::uint32_t> rows);

    // Lines mapped, and the rows they take.
    std::size_t Lines() const { return m_extra.size(); }
    std::uint64_t Rows() const { return m_nRows; }
    // The first row of line `line` (Lines(): Rows()).
    std::uint64_t RowOfLine(std::size_t line) const;
    // The line holding row `row` (< Rows()).
    std::size_t LineOfRow(std::uint64_t row) const;
    // Bytes held (diagnostics, tests).
    std::size_t MemoryBytes() const;

private:
    static constexpr std::size_t kBlock = 256;
    static constexpr std::uint8_t kAside = 255;  // the rows are in m_aside
    std::uint64_t RowsOf(std::size_t line) const;

    std::vector<std::uint8_t> m_extra;
    // Lines of more than kAside rows, by line.
    std::vector<std::pair<std::size_t, std::uint64_t>> m_aside;
    // The first row of lines 0, kBlock, 2 kBlock, ...
    std::vector<std::uint64_t> m_blockRows;
    std::uint64_t m_nRows = 0;
};
