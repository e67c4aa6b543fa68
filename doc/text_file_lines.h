#pragma once
// Reads a CP932 text into a list of lines the way the document loads a text:
// in text mode (a CR LF pair reads as one LF, a Ctrl-Z ends the file), in
// pieces of at most kMaxTextPiece bytes, each without its LF and cut at its
// first NUL. A large file is cut into segments that each begin just after an
// LF, where a read from the start begins a piece too, and the segments are
// read on threads of their own: the lines are those of one read from the start.

#include <cstddef>
#include <functional>
#include <string>

#include "doc/sorted_string_list.h"

class CTextReader;

// A text piece holds at most this many bytes (its LF included).
inline constexpr std::size_t kMaxTextPiece = 2047;

struct CTextSplit {
    // No segment is shorter than this (the threads cost more than they gain
    // on a smaller file).
    std::size_t nMinSegment = std::size_t{4} << 20;
    // At most this many segments; 0: one per processor, at most 8.
    unsigned nMaxSegments = 0;
    // False reads the segments one after another on the calling thread.
    bool bThreads = true;
};

// Appends the pieces `reader` gives to `list`, running `pump` (if set) after
// each read.
void ReadTextPieces(CTextReader& reader, CSortedStringList& list, const std::function<void()>& pump);

// Appends the lines of the regular file `fd` (not owned; `path` names it in
// errors), from its current position, to `list`. `pump` runs after each piece
// read on the calling thread and while that thread waits for the others.
// Throws CFileException (readError) when the file cannot be read, after
// appending the lines read before the failure.
void ReadTextFileLines(int fd, const std::string& path, CSortedStringList& list, const std::function<void()>& pump,
                       const CTextSplit& split = {});
