#pragma once
// Reads a CP932 text into a list of lines the way the document loads a text:
// in text mode (a CR LF pair reads as one LF, a Ctrl-Z ends the file), in
// pieces of at most kMaxTextPiece bytes, each without its LF and cut at its
// first NUL. A large file is cut into segments that each begin just after an
// LF, where a read from the start begins a piece too, and the segments are
// read on threads of their own: the lines are those of one read from the start.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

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

// Turns the bytes of one segment into the bytes of the text as they are read,
// for a text that is not in CP932. A segment begins at the start of the file
// or just after an LF.
class CSegmentDecoder {
public:
    virtual ~CSegmentDecoder() = default;
    // Appends what the next `bytes` of the segment give to `out`. False: the
    // bytes are not of the encoding, and the segment (and the text) end
    // before them.
    virtual bool Decode(std::string_view bytes, std::string& out) = 0;
    // The segment's bytes are over (not called after a stop or a refusal).
    virtual void Finish(std::string& out) = 0;
};

// How the caller keeps its windows alive during a load and ends it early.
struct CTextLoadHooks {
    // After each piece read on the calling thread.
    std::function<void()> pump;
    // Every few milliseconds while the calling thread waits for the others;
    // `pump` when unset.
    std::function<void()> wait;
    // Once a stop is asked, every read ends the text where it has got to:
    // the lines are then those read before, as far as they follow on from
    // the start without a gap.
    std::stop_token stop;
    // Reads as pread does; null: pread itself. Tests put a file that changes
    // under the load here.
    std::function<std::size_t(int fd, char* dst, std::size_t size, off_t pos)> readAt;
    // The decoder of each segment, asked for in their order before any is
    // read and kept by the caller; null: the file's bytes are the text's.
    std::function<CSegmentDecoder*(std::size_t segment)> decoder;
};

// Appends the pieces `reader` gives to `list`, running `pump` (if set) after
// each read.
void ReadTextPieces(CTextReader& reader, CSortedStringList& list, const std::function<void()>& pump);

// Appends the lines of the regular file `fd` (not owned; `path` names it in
// errors), from its current position, to `list`, which indexes its rows as
// they come. Whatever happens to the file meanwhile (a failed read, a Ctrl-Z,
// a file that shrinks, a stop), the lines are those of a prefix of the text:
// a segment that ends before its end ends the text there. Throws
// CFileException (readError) when the file cannot be read, after appending
// the lines read before the failure. Returns how many segments the text is
// made of: the first ones, the last of them the one it ends in.
std::size_t ReadTextFileLines(int fd, const std::string& path, CSortedStringList& list,
                              const CTextLoadHooks& hooks, const CTextSplit& split = {});
