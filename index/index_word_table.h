#pragma once
// The words of an index being built and their postings, in little more memory
// than the index files take: each distinct word once in an arena, a hash
// table only while dictionaries are read, the postings as a stream of small
// records in file order, grouped by word only once reading is over. Word
// lists of millions of distinct words are the case it is built for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_block.h"

class CByteWriter;

class CIndexWordTable {
public:
    CIndexWordTable();
    ~CIndexWordTable();
    CIndexWordTable(const CIndexWordTable&) = delete;
    CIndexWordTable& operator=(const CIndexWordTable&) = delete;

    // Reading, in file order: each dictionary (FileIDs 0, 1, ... in turn; the
    // path names it in errors), each of its lines, each word of a line.
    void BeginFile(const std::string& path);
    void BeginLine(std::int32_t offset);
    // A word in lower case, 1 to 254 bytes, not beginning with a lead byte.
    // One posting per word and line, of Type 2 while every occurrence in the
    // line lies inside parentheses. Throws CFileException (tooLarge) when the
    // index cannot hold more.
    void Add(std::string_view word, bool inside);

    std::size_t WordCount() const { return m_nWords; }
    std::uint64_t PostingCount() const { return m_nPostings; }

    // Ends the reading: groups the postings by word.
    void Finish();

    // After Finish: the index files that have words, by name, and their bytes.
    std::size_t IndexFileCount() const { return m_files.size(); }
    std::string IndexFileName(std::size_t file) const;
    void StoreIndexFile(std::size_t file, CByteWriter& writer) const;
    // The number of bytes StoreIndexFile writes.
    std::size_t IndexFileBytes(std::size_t file) const;

private:
    // One posting once grouped: the line's offset with Type 2 in the top bit,
    // and the line's serial number over all files.
    struct CGrouped {
        std::uint32_t offset;
        std::uint32_t serial;
    };
    struct CRange {
        std::size_t begin;
        std::size_t end;
    };
    // The words of an index file: m_byGroup[begin, end), in arena order.
    class CNodeFetcher;
    struct CFileGroup {
        std::size_t begin;
        std::size_t end;
    };

    std::uint32_t Intern(std::string_view word, std::uint64_t hash);
    std::uint32_t Append(std::string_view word);
    void Grow();
    const char* Record(std::uint32_t ref) const;
    std::string_view Word(std::uint32_t ref) const;
    std::uint32_t Field(std::uint32_t ref) const;
    void SetField(std::uint32_t ref, std::uint32_t value);
    std::uint32_t NextRef(std::uint32_t ref) const;
    template <class Visit>
    void ForEachWord(Visit visit) const;
    template <class Visit>
    void ForEachPosting(Visit visit) const;
    void SortWords(std::vector<std::uint64_t>& order) const;
    void StoreNode(std::uint32_t ref, std::vector<unsigned char>& scratch, CByteWriter& writer) const;

    // Arena: records of [length][bytes][field], in chunks that never move; a
    // word's reference is chunk << kArenaShift | offset. The field holds the
    // stream position of the word's last posting while reading, then where
    // its grouped postings begin.
    std::vector<CLargeBlock> m_arena;
    std::vector<std::uint32_t> m_arenaUsed;
    std::size_t m_nWords = 0;

    // Open addressing: a tag byte (0 free, else 0x80 | 7 bits of the hash)
    // spares a visit to the arena for nearly every slot that does not match.
    CLargeBlock m_tags;
    CLargeBlock m_refs;
    std::size_t m_nSlots = 0;

    // Postings while reading: [word reference][varint: offset delta << 1 |
    // inside][varint: serial delta], in blocks; a position is block <<
    // kStreamShift | offset.
    std::vector<std::unique_ptr<unsigned char[]>> m_stream;
    std::vector<std::uint32_t> m_streamUsed;
    std::uint32_t m_streamCapacity = 0;  // of the last block
    std::uint64_t m_nPostings = 0;
    std::uint32_t m_lastOffset = 0;  // of the stream's last posting, in its file
    std::uint32_t m_lastSerial = 0;  // of the stream's last posting

    std::vector<std::uint32_t> m_fileFirstSerial;  // by FileID
    std::string m_strPath;
    std::uint32_t m_lineStart = 0;     // stream position where the line's postings begin
    std::uint32_t m_lineOffset = 0;
    std::uint32_t m_lineSerial = 0;
    std::uint32_t m_nextSerial = 0;

    CLargeBlock m_grouped;
    std::uint32_t m_nGrouped = 0;
    CLargeBlock m_byGroup;  // word references
    std::vector<CFileGroup> m_files;
};
