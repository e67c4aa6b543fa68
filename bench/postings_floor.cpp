// The least a lookup of a word has to do with this index format: open the
// word's index file, walk the tree to the word's node and read its postings
// to the end, looking at each posting's Type. No profile, no descriptor, no
// dictionary line, no output beyond a count. Linked as zelmora-lookup is, so
// that the process start is the same: bench/lookup_compare.sh times it beside
// the lookups of the hidden-lines row, as the floor that row stands on.
// Usage: postings_floor INDEX_DIR/ WORD (WORD as the index keeps it, in lower
// case; prints the postings shown and hidden)

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/byte_reader.h"
#include "index/index_paths.h"
#include "index/string_tree_index.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: postings_floor INDEX_DIR/ WORD\n");
        return 2;
    }
    const std::optional<std::string> path = IndexFilePath(argv[1], argv[2]);
    const int fd = path ? OpenIndexFile(*path) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "postings_floor: no index file for %s\n", argv[2]);
        return 2;
    }
    CByteReader reader(fd, *path);
    CStringTreeIndex index;
    std::uint64_t shown = 0;
    std::uint64_t hidden = 0;
    if (reader.ReadByte() == kIndexVersion && index.FindWord(argv[2], reader)) {
        // A posting: Offset, LineNumber, FileID, Type (11 bytes); the first
        // negative Offset ends them. Scanned where they lie in the buffer.
        constexpr std::size_t kPosting = 11;
        for (bool bEnd = false; !bEnd;) {
            const unsigned char* const p = reader.Require(4);
            const std::size_t available = reader.Available();
            std::size_t at = 0;
            for (; at + kPosting <= available; at += kPosting) {
                if (static_cast<std::int32_t>(LoadDWord(p + at)) < 0) {
                    bEnd = true;
                    break;
                }
                (p[at + 10] == 2 ? hidden : shown) += 1;
            }
            if (!bEnd && at + 4 <= available && static_cast<std::int32_t>(LoadDWord(p + at)) < 0)
                bEnd = true;
            reader.Advance(at);
            if (!bEnd && at == 0) {
                // A posting across the end of the buffer.
                if (static_cast<std::int32_t>(reader.ReadDWord()) < 0)
                    break;
                reader.Skip(6);
                (reader.ReadByte() == 2 ? hidden : shown) += 1;
            }
        }
    }
    ::close(fd);
    std::printf("%llu %llu\n", static_cast<unsigned long long>(shown), static_cast<unsigned long long>(hidden));
    return 0;
}
