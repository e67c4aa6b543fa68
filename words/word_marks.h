#pragma once
// Where a looked-up word stands in a line: every occurrence that the
// whole-word test accepts, with A-Z matched without regard to case. Only
// reads the line; marks are for drawing, never for changing bytes.

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CByteRange {
    int nBegin = 0;  // bytes [nBegin, nEnd) of the line
    int nEnd = 0;

    bool operator==(const CByteRange&) const = default;
};

// The occurrences of each of `words` (lower case) in `line` (up to its first
// NUL), sorted, overlapping ones joined; `marks` is cleared first. A match
// never starts or ends inside a double-byte character.
void FindWordMarks(std::string_view line, std::span<const std::string> words, std::vector<CByteRange>& marks);
