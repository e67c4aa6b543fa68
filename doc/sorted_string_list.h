#pragma once
// The line store: a doubly linked list of zero-terminated CP932 byte strings
// with cached longest and shortest lengths. Strings live in arena chunks owned
// by the list and nodes in blocks, so a large text costs little beyond its
// bytes, whatever the lengths of its lines; RemoveAll gives the memory back.
//
// Row access for the panes: FindIndex(k) (and GetRow(k)) reach row k without
// walking from the head, through an index of the rows that appends keep up as
// they go (a text is indexed while it is read), rebuilt at the first such call
// after any other change. A pane
// paints rows first..last as
//     for (POSITION pos = list.FindIndex(first); pos && row <= last; ++row)
//         Draw(list.GetNext(pos));
// What a view keeps between two calls (a POSITION, a string_view, a row
// count) is only good while GetChangeCount() returns the value it had when the
// view took it: a lookup or a load may empty the list and pump before it
// updates the views, and RemoveAll frees every entry.
//
// A text read whole need not be copied line by line: AppendTextRow adds an
// entry that is a span of a CTextBlock, kept as 8 bytes of row (no node, no
// copy) while the list only grows at its tail; the first other change turns
// the rows into nodes over the same bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class CSortedStringList {
    struct CNode;

public:
    // An entry's place: a node, or row k of a list of text rows. Null: no
    // position.
    class POSITION {
    public:
        POSITION() = default;
        POSITION(std::nullptr_t) {}
        explicit operator bool() const { return m_nValue != 0; }
        friend bool operator==(const POSITION&, const POSITION&) = default;

    private:
        friend class CSortedStringList;
        explicit POSITION(std::uintptr_t value) : m_nValue(value) {}
        std::uintptr_t m_nValue = 0;  // the node's address, or the row + 1
    };

    // Bytes that text rows point into; shared by the lists that hold rows of
    // it (the segments of a load, then the list they are joined into).
    class CTextBlock {
    public:
        explicit CTextBlock(std::size_t size);  // not cleared
        ~CTextBlock();
        CTextBlock(const CTextBlock&) = delete;
        CTextBlock& operator=(const CTextBlock&) = delete;
        char* Data() const { return m_pData; }
        std::size_t Size() const { return m_nSize; }

    private:
        char* m_pData = nullptr;
        std::size_t m_nSize = 0;
        bool m_bMapped = false;
    };
    // The longest row AppendTextRow keeps without a copy.
    static constexpr std::size_t kMaxTextRow = 0xFFFF;
    using Pump = std::function<void()>;

    CSortedStringList();
    ~CSortedStringList();
    CSortedStringList(const CSortedStringList&) = delete;
    CSortedStringList& operator=(const CSortedStringList&) = delete;

    // Called between entries by the sorted insertions (the message pump).
    void SetPump(Pump pump) { m_pump = std::move(pump); }

    // Entries are C strings: bytes from the first NUL on are not stored.
    POSITION AddHead(std::string_view s);
    POSITION AddTail(std::string_view s);
    POSITION InsertBefore(POSITION pos, std::string_view s);  // null pos: AddHead
    POSITION InsertAfter(POSITION pos, std::string_view s);   // null pos: AddTail
    void RemoveAt(POSITION pos);
    std::string_view RemoveHead();  // the view stays valid until RemoveAll
    std::string_view RemoveTail();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    std::string_view GetNext(POSITION& pos) const;  // returns the entry at pos, moves on
    std::string_view GetPrev(POSITION& pos) const;
    std::string_view GetAt(POSITION pos) const;
    std::string_view GetHead() const;
    std::string_view GetTail() const;
    POSITION Find(std::string_view s, POSITION startAfter = nullptr) const;  // exact bytes
    // The position of row `index` (0 is the head), null past the tail. Constant
    // time (a search among the index's parts), but for the first call after an
    // insertion other than at the tail or a removal other than at the tail,
    // which rebuilds the row index.
    POSITION FindIndex(std::size_t index) const;
    // The entry of row `index`; empty past the tail.
    std::string_view GetRow(std::size_t index) const;
    // Changes with every insertion, removal and RemoveAll, never otherwise;
    // it never comes back to an earlier value.
    std::uint64_t GetChangeCount() const { return m_nChangeCount; }
    // Changes with every change but an append at the tail (a pane keeps what
    // it measured of the rows before while only appends came).
    std::uint64_t GetRewriteCount() const { return m_nRewriteCount; }
    // The row index is there: FindIndex walks nothing (diagnostics, tests).
    bool HasRowIndex() const { return m_bRowsValid; }
    // Memory blocks the list holds for strings and nodes (diagnostics, tests).
    std::size_t GetBlockCount() const;
    std::size_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Sorted insertions: walk from the head, pumping once per entry visited.
    void AddSorted(std::string_view s);         // before the first entry greater, case-blind
    bool AddSortedUnique(std::string_view s);   // true (no insert) if an equal entry is met first
    void AddSortedCase(std::string_view s);     // as AddSorted, case distinguished

    void RemoveAll();
    // Appends the entry made of `block`'s bytes [offset, offset + length),
    // which hold no NUL. An empty list, or one of text rows, keeps it as a row
    // of the block; any other list, or a row longer than kMaxTextRow, stores
    // a copy as AddTail does.
    void AppendTextRow(const std::shared_ptr<CTextBlock>& block, std::size_t offset, std::size_t length);
    // The entries are rows of text blocks (diagnostics, tests).
    bool HasTextRows() const { return m_bText; }
    // Moves every entry of each list in `others` to the tail of this list, in
    // order, with the memory that holds them, copying no entry; each is left
    // empty. Lists filled on other threads are joined this way (no list may be
    // in use elsewhere meanwhile). The row index is joined too when this list
    // and every other one have theirs (an empty list counts as having one).
    void AppendLists(std::span<CSortedStringList* const> others);
    // Makes room for entries of `size` bytes in all, a terminating byte
    // counted for each: one block then holds them, and no room is left over
    // in a last block of the usual sizes.
    void ReserveBytes(std::size_t size);
    // Builds the row index now if a change other than an append dropped it
    // (FindIndex would at its first call); kept up by the appends that follow,
    // and joined by AppendLists when both lists have it.
    void BuildRowIndex() const;

    int GetMaxLength();
    int GetMinLength();
    int ComputeMaxLength();
    int ComputeMinLength();

    int m_nMaxLength = -1;  // -1: not computed
    int m_nMinLength = -1;

    // Range-for over the entries, head to tail.
    class const_iterator {
    public:
        const_iterator(const CSortedStringList* list, POSITION pos) : m_pList(list), m_pos(pos) {}
        std::string_view operator*() const { return m_pList->GetAt(m_pos); }
        const_iterator& operator++()
        {
            m_pList->GetNext(m_pos);
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_pos != other.m_pos; }

    private:
        const CSortedStringList* m_pList;
        POSITION m_pos;
    };
    const_iterator begin() const { return const_iterator(this, GetHeadPosition()); }
    const_iterator end() const { return const_iterator(this, nullptr); }

private:
    CNode* NewNode(std::string_view s);
    void FreeNode(CNode* node);
    template <class Compare>
    bool InsertSorted(std::string_view s, Compare compare, bool unique);
    void Changed() { ++m_nChangeCount; }
    // A change that moves rows: the row index is rebuilt when next needed.
    void RowsMoved();
    void RowAppended(CNode* node);
    // AppendLists when every list is empty or holds text rows.
    void AppendTextLists(std::span<CSortedStringList* const> others);

    struct CArena;
    std::unique_ptr<CArena> m_pArena;
    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    std::size_t m_nCount = 0;
    std::uint64_t m_nChangeCount = 0;
    std::uint64_t m_nRewriteCount = 0;
    Pump m_pump;
    // The longest entry's length (-1: no entry) while m_bLongestKnown: kept up
    // by every insertion, so that ComputeMaxLength on a loaded text need not
    // walk it; a removal may take the longest away and makes it unknown.
    int m_nLongest = -1;
    bool m_bLongestKnown = true;
    // Row k's node while m_bRowsValid: an empty list has it, appends keep it
    // up, other changes drop it until it is next needed. In small parts, so
    // that an append never copies more than one part when it grows and leaves
    // little freed behind (a load on several threads would leave it in each
    // thread's heap), and AppendLists joins the indexes without copying them:
    // part p holds the rows from m_rowStarts[p] on, and no part is empty.
    static constexpr std::size_t kRowPartSize = std::size_t{1} << 12;
    mutable std::vector<std::vector<CNode*>> m_rowParts;
    mutable std::vector<std::size_t> m_rowStarts;
    mutable bool m_bRowsValid = true;
    void DropRows() const;

    // Text rows, while m_bText: part p holds rows from m_textStarts[p] on;
    // row k is the bytes [base + offsets[k], + lengths[k]) of the part's
    // block (6 bytes a row). No part is empty.
    struct CTextPart {
        std::shared_ptr<CTextBlock> block;
        std::size_t base = 0;
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint16_t> lengths;
    };
    static constexpr std::size_t kTextPartRows = std::size_t{1} << 16;
    bool m_bText = false;
    std::vector<CTextPart> m_textParts;
    std::vector<std::size_t> m_textStarts;
    // Blocks that nodes made from text rows point into.
    std::vector<std::shared_ptr<CTextBlock>> m_keptBlocks;
    std::string_view TextRow(std::size_t index) const;
    // Turns text rows into nodes over the same bytes; any change but an
    // append of a text row does this first.
    void MakeNodes();
    // The node at `pos`, text rows turned into nodes first.
    CNode* NodeAt(POSITION pos);
    static POSITION At(const CNode* node) { return POSITION(reinterpret_cast<std::uintptr_t>(node)); }
    static CNode* Node(POSITION pos) { return reinterpret_cast<CNode*>(pos.m_nValue); }
};
