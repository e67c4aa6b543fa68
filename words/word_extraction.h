#pragma once
// Word picking, entry tokenizing and the whole-word test on CP932 lines.

#include <string>
#include <string_view>
#include <utility>

// The word around byte `index` of `line` (no line end; the line ends at its
// first NUL); empty when the byte and its right neighbour are separators.
// An index outside the line is taken as the nearest byte of the line.
std::string PickWordAt(std::string_view line, int index);
// The bytes [first, second) of the word PickWordAt gives; empty (first ==
// second) when it gives none.
std::pair<int, int> PickWordSpanAt(std::string_view line, int index);

// Splits a zero-terminated string in place, strtok-style: the first call
// passes the string, later calls pass nullptr. Separators that end a token
// are overwritten with NUL. Returns nullptr when no token is left.
class CWordTokenizer {
public:
    char* Next(char* text);

private:
    char* m_pNext = nullptr;  // where the next call continues; null when exhausted
};

// True when the `length` bytes at `start` are bounded on both sides by a change
// of character class; the start of the line counts as a change. False when
// the match does not lie within the line (up to its first NUL).
bool IsWholeWordAt(std::string_view line, int start, int length);
