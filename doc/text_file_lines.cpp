#include "doc/text_file_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_handle.h"
#include "base/processors.h"
#include "base/text_reader.h"

namespace {

// Larger blocks measured slower: the block should stay in the cache that the
// line scan and the copy into the list read it from.
constexpr std::size_t kLoadBufferSize = 64 * 1024;
constexpr unsigned kMaxSegments = 8;
constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
// How long the calling thread waits for the others between two pumps.
constexpr auto kWaitSlice = std::chrono::milliseconds(2);

// Reads at a position: pread, or the hook that stands for it.
using ReadAtFn = std::function<std::size_t(char* dst, std::size_t size, off_t pos)>;

// A segment's bytes through its decoder, as the text reader asks for them.
class CDecodedSource {
public:
    CDecodedSource(CSegmentDecoder& decoder, CTextReader::Source raw, std::function<bool()> interrupted)
        : m_decoder(decoder), m_raw(std::move(raw)), m_interrupted(std::move(interrupted))
    {
    }

    std::size_t Read(char* dst, std::size_t size)
    {
        while (m_nUsed == m_out.size()) {
            if (m_bDone)
                return 0;
            m_out.clear();
            m_nUsed = 0;
            const std::size_t got = m_raw(m_block.get(), kLoadBufferSize);
            if (got == 0) {
                m_bDone = true;
                if (!m_interrupted())
                    m_decoder.Finish(m_out);
            } else if (!m_decoder.Decode(std::string_view(m_block.get(), got), m_out)) {
                m_bDone = m_bRefused = true;
                m_out.clear();
            }
        }
        const std::size_t n = std::min(size, m_out.size() - m_nUsed);
        std::memcpy(dst, m_out.data() + m_nUsed, n);
        m_nUsed += n;
        return n;
    }
    bool Refused() const { return m_bRefused; }

private:
    CSegmentDecoder& m_decoder;
    CTextReader::Source m_raw;
    std::function<bool()> m_interrupted;
    // Only the bytes read into it are used: no need to clear it first.
    std::unique_ptr<char[]> m_block = std::make_unique_for_overwrite<char[]>(kLoadBufferSize);
    std::string m_out;
    std::size_t m_nUsed = 0;
    bool m_bDone = false;
    bool m_bRefused = false;
};

// Reads the pieces of `raw` (through `decoder` if there is one) into `list`;
// false when the decoder refused the bytes.
bool ReadPieces(CTextReader::Source raw, CSegmentDecoder* decoder, const std::function<bool()>& interrupted,
                const std::string& path, CSortedStringList& list, const std::function<void()>& pump)
{
    if (decoder == nullptr) {
        CTextReader reader(std::move(raw), path, kLoadBufferSize);
        ReadTextPieces(reader, list, pump);
        return true;
    }
    CDecodedSource source(*decoder, std::move(raw), interrupted);
    CTextReader reader([&](char* dst, std::size_t size) { return source.Read(dst, size); }, path,
                       kLoadBufferSize);
    ReadTextPieces(reader, list, pump);
    return !source.Refused();
}

struct CSegment {
    off_t begin = 0;
    off_t end = -1;  // -1: to the end of the file
    CSortedStringList lines;
    std::exception_ptr error;
    CSegmentDecoder* decoder = nullptr;  // null: the bytes are the text's
    // The text ends in this segment: a Ctrl-Z, a failed read, the end of the
    // file met before the segment's end (the file shrank), or a stop.
    bool bTextEnds = false;
};

// The first segment that ended the text: those after it are not needed.
class CCut {
public:
    void At(std::size_t index)
    {
        std::size_t seen = m_index.load(std::memory_order_relaxed);
        while (index < seen && !m_index.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
        }
    }
    bool Before(std::size_t index) const { return m_index.load(std::memory_order_relaxed) < index; }

private:
    std::atomic<std::size_t> m_index{kNoCut};
};

// The first LF in [from, limit), or -1.
off_t FindLineFeed(const ReadAtFn& readAt, off_t from, off_t limit)
{
    char block[4096];
    while (from < limit) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(sizeof block, limit - from));
        const std::size_t got = readAt(block, want, from);
        if (got == 0)
            break;
        if (const void* lf = std::memchr(block, '\n', got))
            return from + (static_cast<const char*>(lf) - block);
        from += static_cast<off_t>(got);
    }
    return -1;
}

// Segment starts: `start`, then just after the first LF in each further
// share of [start, size). A share without an LF joins the segment before it.
std::vector<off_t> SegmentStarts(const ReadAtFn& readAt, off_t start, off_t size, unsigned count)
{
    std::vector<off_t> starts{start};
    const off_t span = size - start;
    for (unsigned i = 1; i < count; ++i) {
        const off_t from = std::max(start + span / count * i, starts.back());
        const off_t limit = i + 1 < count ? start + span / count * (i + 1) : size;
        const off_t lf = FindLineFeed(readAt, from, limit);
        if (lf >= 0 && lf + 1 < size)
            starts.push_back(lf + 1);
    }
    return starts;
}

using CTextBlock = CSortedStringList::CTextBlock;

// Where the next piece of a text read in text mode ends, for the bytes
// [0, avail) at `p` that follow the end of the piece before (a CR LF pair
// counted as one LF, at most kMaxTextPiece characters, the LF included).
struct CPiece {
    std::size_t nRaw = 0;     // bytes the piece takes; 0: more bytes are needed
    std::size_t nLength = 0;  // of its entry: without the line end, cut at a NUL
};

CPiece NextPiece(const char* p, std::size_t avail, bool atEnd)
{
    constexpr std::size_t room = kMaxTextPiece;
    // One byte beyond the room: a CR LF there still fits as one LF.
    const std::size_t window = std::min(avail, room + 1);
    CPiece piece;
    if (const void* lf = std::memchr(p, '\n', window)) {
        const auto k = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
        if (k > 0 && p[k - 1] == '\r')
            piece = {k + 1, k - 1};
        else if (k < room)
            piece = {k + 1, k};
        else
            piece = {room, room};  // the LF begins the next piece
    } else if (window > room) {
        piece = {room, room};
    } else if (atEnd) {
        piece = {avail, avail};
    } else {
        return {};
    }
    if (const void* nul = std::memchr(p, '\0', piece.nLength))
        piece.nLength = static_cast<std::size_t>(static_cast<const char*>(nul) - p);
    return piece;
}

// Reads [begin, end) of the file (end -1: to its end) into `block` at
// `begin - base` and appends its pieces to `lines` as rows of the block, in
// reads of kLoadBufferSize bytes, as a text-mode read from `begin` gives them.
// `endsHere` is called when the text ends before `end` (a Ctrl-Z, a stop, or
// the end of the file before `end`: the file shrank); `cutBefore` ends the
// read early without that (the rows are not wanted).
struct CBlockRead {
    // -1: the text ended. Else `block` is full and the file goes on: the
    // text goes on from here in a new block.
    off_t next = -1;
};

CBlockRead ReadIntoBlock(const ReadAtFn& readAt, const std::shared_ptr<CTextBlock>& block, off_t base, off_t begin,
                         off_t end, CSortedStringList& lines, const std::function<void()>& pump,
                         const std::stop_token& stop, const std::function<bool()>& cutBefore,
                         const std::function<void()>& endsHere)
{
    char* const data = block->Data();
    const off_t blockEnd = base + static_cast<off_t>(block->Size());
    const off_t limit = end >= 0 ? std::min(end, blockEnd) : blockEnd;
    off_t filled = begin;  // bytes of the file in the block: [begin, filled)
    off_t scan = begin;    // where the next piece begins
    bool atEnd = false;
    const auto scanPieces = [&] {
        for (;;) {
            const CPiece piece = NextPiece(data + (scan - base), static_cast<std::size_t>(filled - scan), atEnd);
            if (piece.nRaw == 0)
                return;
            if (pump)
                pump();
            lines.AppendTextRow(block, static_cast<std::size_t>(scan - base), piece.nLength);
            scan += static_cast<off_t>(piece.nRaw);
        }
    };
    while (!atEnd) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(kLoadBufferSize, limit - filled));
        if (cutBefore()) {
            atEnd = true;
            break;
        }
        if (stop.stop_requested()) {
            endsHere();
            atEnd = true;
            break;
        }
        if (want == 0) {
            if (end >= 0 && filled == end) {
                atEnd = true;
                break;
            }
            // The block is full: it held the file as it was when the load
            // began. One that grew since goes on in a further block, from
            // the piece begun.
            char probe;
            if (readAt(&probe, 1, filled) == 0) {
                atEnd = true;
                break;
            }
            return {scan};
        }
        char* dst = data + (filled - base);
        std::size_t got = readAt(dst, want, filled);
        if (got == 0) {
            // Nothing before the segment's end: the file shrank, and the
            // segments after this one may hold what was beyond the new end
            // or bytes of a text that is no longer there.
            if (end >= 0)
                endsHere();
            atEnd = true;
        } else if (const void* z = std::memchr(dst, kCtrlZ, got)) {
            // The text stops at its first Ctrl-Z; the segments after this
            // one can stop now.
            got = static_cast<std::size_t>(static_cast<const char*>(z) - dst);
            endsHere();
            atEnd = true;
        }
        filled += static_cast<off_t>(got);
        scanPieces();
    }
    scanPieces();
    return {};
}

// Room for the entries of `bytes` bytes of decoded text: a piece stores its
// bytes and a terminator in place of its LF, or in addition where a long
// line is cut or the text ends.
std::size_t EntryBytes(off_t bytes)
{
    const auto n = static_cast<std::size_t>(bytes);
    return n + n / (kMaxTextPiece - 1) + 2;
}

// A reservation is only a help: the entries find room without it.
void TryReserve(CSortedStringList& list, off_t bytes)
{
    try {
        list.ReserveBytes(EntryBytes(bytes));
    } catch (const std::bad_alloc&) {
    }
}

// Reads [begin, end) (end -1: to the end of the file) into `lines` through
// blocks of text: the first given, a larger one whenever it is full (the
// file grew meanwhile).
void ReadTextRows(const ReadAtFn& readAt, std::shared_ptr<CTextBlock> block, off_t base, off_t begin, off_t end,
                  CSortedStringList& lines, const std::function<void()>& pump, const std::stop_token& stop,
                  const std::function<bool()>& cutBefore, const std::function<void()>& endsHere)
{
    for (;;) {
        const CBlockRead read = ReadIntoBlock(readAt, block, base, begin, end, lines, pump, stop, cutBefore, endsHere);
        if (read.next < 0)
            return;
        // The piece begun is read again into the new block.
        block = std::make_shared<CTextBlock>(std::max<std::size_t>(block->Size(), kLoadBufferSize) * 2);
        base = read.next;
        begin = read.next;
    }
}

// Reads one segment into its own list; every failure is kept in the segment.
// The rows point into `block`, which holds the file from `base` on.
void ReadSegment(const ReadAtFn& readAt, const std::string& path, off_t fileSize,
                 const std::shared_ptr<CTextBlock>& block, off_t base, CSegment& segment, std::size_t index, CCut& cut,
                 const std::function<void()>& pump, const std::stop_token& stop)
{
    const auto endsHere = [&] {
        segment.bTextEnds = true;
        cut.At(index);
    };
    try {
        if (segment.decoder == nullptr) {
            ReadTextRows(readAt, block, base, segment.begin, segment.end, segment.lines, pump, stop,
                         [&] { return cut.Before(index); }, endsHere);
            return;
        }
        TryReserve(segment.lines, (segment.end >= 0 ? segment.end : std::max(fileSize, segment.begin)) - segment.begin);
        off_t pos = segment.begin;
        const bool decoded = ReadPieces(
            [&](char* dst, std::size_t size) -> std::size_t {
                if (segment.end >= 0)
                    size = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(size), segment.end - pos));
                if (size == 0 || cut.Before(index))
                    return 0;
                if (stop.stop_requested()) {
                    endsHere();
                    return 0;
                }
                const std::size_t got = readAt(dst, size, pos);
                pos += static_cast<off_t>(got);
                // Nothing before the segment's end: the file shrank, and the
                // segments after this one may hold what was beyond the new end
                // or bytes of a text that is no longer there.
                if (got == 0 && segment.end >= 0)
                    endsHere();
                // The reader stops at the first Ctrl-Z it is given; the
                // segments after this one can stop now.
                if (segment.end >= 0 && std::memchr(dst, kCtrlZ, got))
                    endsHere();
                return got;
            },
            segment.decoder, [&] { return cut.Before(index) || stop.stop_requested(); }, path, segment.lines, pump);
        // Bytes not of the decoder's encoding: the text cannot go on.
        if (!decoded)
            endsHere();
    } catch (...) {
        segment.error = std::current_exception();
        endsHere();
    }
}

}  // namespace

void ReadTextPieces(CTextReader& reader, CSortedStringList& list, const std::function<void()>& pump)
{
    char piece[kMaxTextPiece + 1];
    for (;;) {
        std::size_t n = reader.ReadLine(piece, kMaxTextPiece);
        if (n == 0)
            break;
        if (pump)
            pump();
        if (piece[n - 1] == '\n')
            --n;
        list.AddTail(std::string_view(piece, n));
    }
}

std::size_t ReadTextFileLines(int fd, const std::string& path, CSortedStringList& list,
                              const CTextLoadHooks& hooks, const CTextSplit& split)
{
    const ReadAtFn readAt = [&](char* dst, std::size_t size, off_t pos) -> std::size_t {
        return hooks.readAt ? hooks.readAt(fd, dst, size, pos) : ReadAt(fd, dst, size, pos, path);
    };
    const off_t current = ::lseek(fd, 0, SEEK_CUR);
    const off_t start = current < 0 ? 0 : current;
    struct stat st {};
    const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    unsigned maxSegments = split.nMaxSegments;
    if (maxSegments == 0)
        maxSegments = std::clamp(UsableProcessors(), 1u, kMaxSegments);
    const std::size_t minSegment = std::max<std::size_t>(split.nMinSegment, 1);
    const std::size_t shares =
        size > start ? std::min<std::size_t>(static_cast<std::size_t>(size - start) / minSegment, maxSegments) : 0;
    const std::vector<off_t> starts =
        shares > 1 ? SegmentStarts(readAt, start, size, static_cast<unsigned>(shares)) : std::vector<off_t>{start};

    const std::size_t count = starts.size();
    // A list that lost its row index gets it back now, while it is small.
    list.BuildRowIndex();
    // One block holds the whole text: the rows point into it, nothing is
    // copied line by line. A decoded text is stored as it is decoded.
    const auto block = std::make_shared<CTextBlock>(
        hooks.decoder ? std::size_t{0} : static_cast<std::size_t>(std::max<off_t>(size - start, 0)));
    if (count == 1) {
        // Straight into the list, which then shows the lines as they come.
        if (!hooks.decoder) {
            ReadTextRows(readAt, block, start, start, -1, list, hooks.pump, hooks.stop, [] { return false; }, [] {});
            return 1;
        }
        if (size > start)
            TryReserve(list, size - start);
        off_t pos = start;
        ReadPieces(
            [&](char* dst, std::size_t want) -> std::size_t {
                if (hooks.stop.stop_requested())
                    return 0;
                const std::size_t got = readAt(dst, want, pos);
                pos += static_cast<off_t>(got);
                return got;
            },
            hooks.decoder(0), [&] { return hooks.stop.stop_requested(); }, path, list, hooks.pump);
        return 1;
    }
    const auto segments = std::make_unique<CSegment[]>(count);
    for (std::size_t i = 0; i < count; ++i) {
        segments[i].begin = starts[i];
        segments[i].end = i + 1 < count ? starts[i + 1] : -1;
        if (hooks.decoder)
            segments[i].decoder = hooks.decoder(i);
    }
    CCut cut;
    const std::function<void()> noPump;
    const std::function<void()>& wait = hooks.wait ? hooks.wait : hooks.pump;
    {
        // Declared after what they use, so that the futures' destructors wait
        // for every thread before the segments go, an exception included.
        std::vector<std::future<void>> threads;
        std::vector<std::size_t> here;  // segments this thread reads
        for (std::size_t i = 1; i < count; ++i) {
            if (split.bThreads) {
                try {
                    threads.push_back(std::async(std::launch::async, [&, i] {
                        ReadSegment(readAt, path, size, block, start, segments[i], i, cut, noPump, hooks.stop);
                    }));
                    continue;
                } catch (const std::system_error&) {
                    // No thread to be had: read it here.
                }
            }
            here.push_back(i);
        }
        ReadSegment(readAt, path, size, block, start, segments[0], 0, cut, hooks.pump, hooks.stop);
        for (const std::size_t i : here) {
            ReadSegment(readAt, path, size, block, start, segments[i], i, cut, hooks.pump, hooks.stop);
        }
        for (std::future<void>& thread : threads) {
            while (thread.wait_for(kWaitSlice) != std::future_status::ready) {
                if (wait)
                    wait();
            }
            thread.get();
        }
    }

    // The text is the segments up to the first one it ends in; the later
    // ones, read or not, go with `segments`.
    std::vector<CSortedStringList*> parts;
    std::exception_ptr error;
    for (std::size_t i = 0; i < count; ++i) {
        parts.push_back(&segments[i].lines);
        if (segments[i].bTextEnds) {
            error = segments[i].error;
            break;
        }
    }
    list.AppendLists(parts);
    if (error)
        std::rethrow_exception(error);
    return parts.size();
}
