#include "index/string_tree_index.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/c_string.h"
#include "base/file_exception.h"

namespace {

// Largest capacity taken on trust from a stored count before postings are seen.
constexpr std::uint32_t kMaxCapacityHint = 4096;
constexpr std::size_t kPostingBytes = 4 + 4 + 2 + 1;  // Offset, LineNumber, FileID, Type

}  // namespace

COffset::COffset(std::uint32_t capacity)
{
    Grow(capacity);
}

void COffset::Grow(std::uint32_t capacity)
{
    m_offsets.resize(capacity, -1);
    m_lineNumbers.resize(capacity, 0);
    m_fileIDs.resize(capacity, -1);
    m_types.resize(capacity, 0);
    m_capacity = capacity;
}

void COffset::Add(std::int32_t offset, std::uint32_t lineNumber, std::int16_t fileID, std::uint8_t type)
{
    if (m_count == m_capacity) {
        // The count is stored in 32 bits: at the cap no slot is left to grow
        // into, and writing on would run past the arrays.
        if (m_capacity == kMaxPostings)
            throw std::length_error("COffset: more than " + std::to_string(kMaxPostings) + " postings");
        Grow(m_capacity < 1 ? 1 : (m_capacity > kMaxPostings / 2 ? kMaxPostings : m_capacity * 2));
    }
    m_offsets[m_count] = offset;
    m_lineNumbers[m_count] = lineNumber;
    m_fileIDs[m_count] = fileID;
    m_types[m_count] = type;
    ++m_count;
}

void COffset::Serialize(CByteWriter& ar) const
{
    ar.WriteDWord(m_count);
    for (std::uint32_t i = 0; i < m_count; ++i)
        StorePosting(ar, m_offsets[i], m_lineNumbers[i], m_fileIDs[i], m_types[i]);
}

void StoreNodeHead(CByteWriter& ar, std::string_view word, std::uint32_t count)
{
    if (word.size() > kMaxIndexWord)
        throw CFileException(CFileException::badFormat, std::string(word.substr(0, 32)) + "...");
    ar.WriteByte(static_cast<std::uint8_t>(word.size() + 1));
    ar.Write(word.data(), word.size());
    ar.WriteByte(0);
    ar.WriteDWord(count);
}

void StorePosting(CByteWriter& ar, std::int32_t offset, std::uint32_t lineNumber, std::int16_t fileID,
                  std::uint8_t type)
{
    // Offset, LineNumber, FileID, Type: little-endian, in one write.
    const auto o = static_cast<std::uint32_t>(offset);
    const auto f = static_cast<std::uint16_t>(fileID);
    const unsigned char record[11] = {
        static_cast<unsigned char>(o),          static_cast<unsigned char>(o >> 8),
        static_cast<unsigned char>(o >> 16),    static_cast<unsigned char>(o >> 24),
        static_cast<unsigned char>(lineNumber), static_cast<unsigned char>(lineNumber >> 8),
        static_cast<unsigned char>(lineNumber >> 16), static_cast<unsigned char>(lineNumber >> 24),
        static_cast<unsigned char>(f),          static_cast<unsigned char>(f >> 8),
        type};
    ar.Write(record, sizeof record);
}

void StoreNodeEnd(CByteWriter& ar) { ar.WriteDWord(kPostingTerminator); }

CINode::~CINode()
{
    // Unlink the subtrees and free them from a work list, so that no
    // destructor recurses more than one level.
    std::vector<std::unique_ptr<CINode>> work;
    if (m_pLess)
        work.push_back(std::move(m_pLess));
    if (m_pGreater)
        work.push_back(std::move(m_pGreater));
    while (!work.empty()) {
        std::unique_ptr<CINode> node = std::move(work.back());
        work.pop_back();
        if (node->m_pLess)
            work.push_back(std::move(node->m_pLess));
        if (node->m_pGreater)
            work.push_back(std::move(node->m_pGreater));
    }
}

void CINode::SetWord(std::string_view word)
{
    word = UpToNul(word);
    m_pszWord = std::make_unique<char[]>(word.size() + 1);
    std::memcpy(m_pszWord.get(), word.data(), word.size());
    m_pszWord[word.size()] = '\0';
}

std::string_view CINode::Word() const
{
    return m_pszWord ? std::string_view(m_pszWord.get()) : std::string_view();
}

namespace {

void StoreNodeRecord(const CINode& node, CByteWriter& ar)
{
    const COffset* postings = node.m_pOffsets.get();
    StoreNodeHead(ar, node.Word(), postings ? postings->m_count : 0);
    for (std::uint32_t i = 0; postings && i < postings->m_count; ++i)
        StorePosting(ar, postings->m_offsets[i], postings->m_lineNumbers[i], postings->m_fileIDs[i],
                     postings->m_types[i]);
    StoreNodeEnd(ar);
}

}  // namespace

void CINode::Serialize(CByteWriter& ar) const
{
    // Pre-order; the stack holds the nodes whose greater flag is still due.
    std::vector<const CINode*> pending;
    const CINode* node = this;
    for (;;) {
        StoreNodeRecord(*node, ar);
        ar.WriteByte(node->m_pLess ? 1 : 0);
        if (node->m_pLess) {
            pending.push_back(node);
            node = node->m_pLess.get();
            continue;
        }
        for (;;) {
            ar.WriteByte(node->m_pGreater ? 1 : 0);
            if (node->m_pGreater)
                break;
            if (pending.empty())
                return;
            node = pending.back();
            pending.pop_back();
        }
        node = node->m_pGreater.get();
    }
}

CStringTreeIndex::CStringTreeIndex() : m_pRoot(std::make_unique<CINode>()) {}

void CStringTreeIndex::Serialize(CByteWriter& ar) const
{
    ar.WriteByte(kIndexVersion);
    m_pRoot->Serialize(ar);
}

namespace {

std::unique_ptr<CINode> LoadNodeRecord(CByteReader& ar)
{
    auto node = std::make_unique<CINode>();
    unsigned char word[kWordBufferSize];
    std::uint8_t length = ar.ReadByte();
    ar.Read(word, length);
    node->SetWord(std::string_view(reinterpret_cast<const char*>(word), length));
    std::uint32_t count = ar.ReadDWord();
    // Nor more than the bytes at hand can hold: a count that overstates the
    // postings reserves no room for them.
    const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(ar.Available() / kPostingBytes, kMaxCapacityHint));
    node->m_pOffsets = std::make_unique<COffset>(std::min({count, kMaxCapacityHint, std::max(room, COffset::kDefaultCapacity)}));
    for (;;) {
        std::uint32_t offset = ar.ReadDWord();
        if (offset == kPostingTerminator)
            break;
        std::uint32_t lineNumber = ar.ReadDWord();
        auto fileID = static_cast<std::int16_t>(ar.ReadWord());
        std::uint8_t type = ar.ReadByte();
        node->m_pOffsets->Add(static_cast<std::int32_t>(offset), lineNumber, fileID, type);
    }
    return node;
}

}  // namespace

bool CStringTreeIndex::Load(CByteReader& ar)
{
    if (ar.ReadByte() != kIndexVersion)
        return false;
    std::unique_ptr<CINode> root = LoadNodeRecord(ar);
    std::vector<CINode*> pending;  // nodes whose greater flag is still due
    CINode* node = root.get();
    for (;;) {
        if (ar.ReadByte() != 0) {
            node->m_pLess = LoadNodeRecord(ar);
            pending.push_back(node);
            node = node->m_pLess.get();
            continue;
        }
        for (;;) {
            if (ar.ReadByte() != 0)
                break;
            if (pending.empty()) {
                m_pRoot = std::move(root);
                return true;
            }
            node = pending.back();
            pending.pop_back();
        }
        node->m_pGreater = LoadNodeRecord(ar);
        node = node->m_pGreater.get();
    }
}

namespace {

constexpr std::size_t kPostingSize = 4 + 4 + 2 + 1;  // Offset, LineNumber, FileID, Type

// Passes over postings up to and including the terminator. Whole postings in
// the buffer are stepped over in place; a posting cut by the buffer's end is
// read piece by piece, with the same end-of-file behaviour.
void SkipPostings(CByteReader& reader)
{
    for (;;) {
        std::size_t available = reader.Available();
        const unsigned char* p = reader.Require(0);
        std::size_t passed = 0;
        while (available - passed >= kPostingSize) {
            if (LoadDWord(p + passed) == kPostingTerminator) {
                reader.Advance(passed + 4);
                return;
            }
            passed += kPostingSize;
        }
        reader.Advance(passed);
        if (reader.ReadDWord() == kPostingTerminator)
            return;
        reader.Skip(kPostingSize - 4);
    }
}

}  // namespace

bool CStringTreeIndex::FindWord(std::string_view key, CByteReader& reader, const Pump& pump)
{
    key = UpToNul(key);
    // No record gives a subtree's size, so the walk reads every node in stored
    // order. A subtree is entered at once; all that must be remembered is how
    // many ancestors still owe their greater flag, so any depth is fine.
    std::uint64_t pendingGreater = 0;
    for (;;) {
        if (pump)
            pump();
        m_byValue = reader.ReadByte();
        const std::size_t length = m_byValue;
        reader.Read(m_word, length);
        m_word[length] = 0;
        m_lValue = reader.ReadDWord();
        // The comparison never looks beyond the bytes read.
        const auto* stored = reinterpret_cast<const char*>(m_word);
        if (UpToNul(std::string_view(stored, length)) == key)
            return true;
        SkipPostings(reader);
        m_byValue = reader.ReadByte();
        if (m_byValue != 0) {
            ++pendingGreater;
            continue;
        }
        for (;;) {
            m_byValue = reader.ReadByte();
            if (m_byValue != 0)
                break;
            if (pendingGreater == 0)
                return false;
            --pendingGreater;
        }
    }
}
