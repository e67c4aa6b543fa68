#pragma once
// The index classes. Their store form is the index file: a version byte, then
// the root node in pre-order (node, less subtree, greater subtree). A document
// embeds one CStringTreeIndex whose fields serve as the scan state of a lookup;
// its tree stays empty because the lookup streams the file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class CByteReader;
class CByteWriter;

inline constexpr std::uint8_t kIndexVersion = 4;
inline constexpr std::uint32_t kPostingTerminator = 0xFFFFFFFF;
inline constexpr std::size_t kMaxIndexWord = 254;  // bytes; the length byte counts the NUL too
// A node's Word as read: any length byte's worth and a terminator.
inline constexpr std::size_t kWordBufferSize = 256;

// Storing one node record without a tree in memory (the index builder holds
// its words in a form of its own): the head with the word and the count of
// postings, each posting, then the end. The child flags and the subtrees
// follow as for CINode::Serialize, which stores its records through these.
void StoreNodeHead(CByteWriter& ar, std::string_view word, std::uint32_t count);
void StorePosting(CByteWriter& ar, std::int32_t offset, std::uint32_t lineNumber, std::int16_t fileID,
                  std::uint8_t type);
void StoreNodeEnd(CByteWriter& ar);

// The postings of one word: four parallel arrays and two counters.
class COffset {
public:
    static constexpr std::uint32_t kDefaultCapacity = 25;
    // The stored count's limit; Add throws std::length_error beyond it.
    static constexpr std::uint32_t kMaxPostings = 0xFFFFFFFF;

    explicit COffset(std::uint32_t capacity = kDefaultCapacity);

    void Add(std::int32_t offset, std::uint32_t lineNumber, std::int16_t fileID, std::uint8_t type);
    // Writes count, then count posting records (no terminator).
    void Serialize(CByteWriter& ar) const;

    std::vector<std::int32_t> m_offsets;       // unused slots hold -1
    std::vector<std::uint32_t> m_lineNumbers;  // unused slots hold 0
    std::vector<std::int16_t> m_fileIDs;       // unused slots hold -1
    std::vector<std::uint8_t> m_types;         // unused slots hold 0
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;

private:
    void Grow(std::uint32_t capacity);
};

// One word of the binary search tree. Owns its word, postings and subtrees;
// destruction is iterative so a degenerate tree of any depth is freed.
class CINode {
public:
    CINode() = default;
    ~CINode();
    CINode(const CINode&) = delete;
    CINode& operator=(const CINode&) = delete;

    void SetWord(std::string_view word);
    std::string_view Word() const;

    // Stores this node and its subtrees in pre-order, without recursion.
    void Serialize(CByteWriter& ar) const;

    std::unique_ptr<CINode> m_pGreater;
    std::unique_ptr<CINode> m_pLess;
    std::unique_ptr<char[]> m_pszWord;
    std::unique_ptr<COffset> m_pOffsets;
};

class CStringTreeIndex {
public:
    using Pump = std::function<void()>;

    CStringTreeIndex();  // creates the empty root node

    // Storing: the version byte, then the root node.
    void Serialize(CByteWriter& ar) const;
    // Loading (tools and tests): reads a whole index file into m_pRoot.
    // Returns false when the version byte is not 4; throws CFileException on a
    // file that ends inside a node. The reader stands after the root node.
    bool Load(CByteReader& ar);

    // The scan: walks node records in stored order from the reader's position
    // until one whose word equals `key` (bytes, case distinguished). Returns
    // true with the reader at that node's first posting. Calls `pump` once per
    // node read. Depth is unbounded: pending greater subtrees are only counted.
    bool FindWord(std::string_view key, CByteReader& reader, const Pump& pump = {});

    std::unique_ptr<CINode> m_pRoot;
    unsigned char m_word[kWordBufferSize] = {};  // the Word of the node last read
    std::uint32_t m_lValue = 0;      // scratch: count, Offset, LineNumber
    std::int16_t m_nFileID = 0;      // scratch: FileID
    std::uint8_t m_byValue = 0;      // scratch: length, Type, child flags
};
