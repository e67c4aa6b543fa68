#include "doc/sorted_string_list.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

struct CSortedStringList::CNode {
    CNode* pNext;
    CNode* pPrev;
    const char* pData;  // zero-terminated, in the arena
    int nLength;
};

// Owns the bytes of the entries and the nodes. Strings are packed into chunks
// and nodes into blocks, both growing from small to 2 MiB, so a short list stays
// small and a text of millions of lines costs few allocations and little
// overhead per line. Full-size chunks are mapped on 2 MiB boundaries and asked
// for huge pages: faulting a large text in page by page costs more than
// reading it.
struct CSortedStringList::CArena {
    static constexpr std::size_t kLargeSize = std::size_t{2} << 20;
    static constexpr std::size_t kFirstChunk = 16 * 1024;
    static constexpr std::size_t kFirstBlock = 16;  // nodes
    static constexpr std::size_t kMaxBlock = kLargeSize / sizeof(CNode);

    struct CChunk {
        void* p;
        std::size_t size;
        bool mapped;
    };
    std::vector<CChunk> chunks;  // string chunks and node blocks alike
    char* pFree = nullptr;
    std::size_t nFree = 0;
    std::size_t nNextChunk = kFirstChunk;

    std::size_t nNextBlock = kFirstBlock;
    CNode* pFreeNodes = nullptr;  // nodes given back
    // The current block's nodes not yet handed out: touched only when handed
    // out, so the block's rest costs no memory.
    CNode* pNextNode = nullptr;
    std::size_t nNodesLeft = 0;

    CArena() = default;
    CArena(const CArena&) = delete;
    CArena& operator=(const CArena&) = delete;
    ~CArena() { Release(); }

    static void* MapLarge(std::size_t size)
    {
        // Over-map by one alignment unit and trim, so the region starts on a
        // huge-page boundary.
        void* raw = ::mmap(nullptr, size + kLargeSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kLargeSize - 1) & ~(std::uintptr_t{kLargeSize} - 1);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        const std::size_t tail = kLargeSize - (aligned - start);
        if (tail > 0)
            ::munmap(reinterpret_cast<void*>(aligned + size), tail);
        void* p = reinterpret_cast<void*>(aligned);
        ::madvise(p, size, MADV_HUGEPAGE);
        return p;
    }

    // Reserves before it allocates, so that a failed push cannot lose a chunk;
    // the vector grows geometrically like any other.
    void* NewChunk(std::size_t size)
    {
        if (chunks.size() == chunks.capacity())
            chunks.reserve(std::max<std::size_t>(16, chunks.capacity() * 2));
        if (size >= kLargeSize) {
            const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            size = (size + page - 1) / page * page;
            void* p = MapLarge(size);
            chunks.push_back({p, size, true});
            return p;
        }
        void* p = std::malloc(size);
        if (!p)
            throw std::bad_alloc();
        chunks.push_back({p, size, false});
        return p;
    }

    // Every new chunk doubles the next one, a long string's own chunk too: so
    // strings of any length soon share chunks of the largest size, and only a
    // string above an eighth of that still gets a chunk of its own (it then
    // outweighs the chunk's bookkeeping by far). The cost stays linear in the
    // bytes stored whatever the lengths.
    const char* Store(std::string_view s)
    {
        const std::size_t need = s.size() + 1;
        char* dst;
        if (need <= nFree) {
            dst = pFree;
            pFree += need;
            nFree -= need;
        } else if (need > nNextChunk / 8) {
            // Rather than abandon the rest of the current chunk.
            dst = static_cast<char*>(NewChunk(need));
            nNextChunk = std::min(nNextChunk * 2, kLargeSize);
        } else {
            const std::size_t size = nNextChunk;
            dst = static_cast<char*>(NewChunk(size));
            nNextChunk = std::min(nNextChunk * 2, kLargeSize);
            pFree = dst + need;
            nFree = size - need;
        }
        std::memcpy(dst, s.data(), s.size());
        dst[s.size()] = '\0';
        return dst;
    }

    // Makes one chunk the home of the next `size` bytes of strings.
    void ReserveBytes(std::size_t size)
    {
        if (size <= nFree)
            return;
        pFree = static_cast<char*>(NewChunk(size));
        nFree = size;
    }

    CNode* NewNode()
    {
        if (CNode* node = pFreeNodes) {
            pFreeNodes = node->pNext;
            return node;
        }
        if (nNodesLeft == 0) {
            pNextNode = static_cast<CNode*>(NewChunk(nNextBlock * sizeof(CNode)));
            nNodesLeft = nNextBlock;
            nNextBlock = std::min(nNextBlock * 2, kMaxBlock);
        }
        --nNodesLeft;
        return pNextNode++;
    }

    void FreeNode(CNode* node)
    {
        node->pNext = pFreeNodes;
        pFreeNodes = node;
    }

    // Room for `more` chunks, so that adopting them cannot fail.
    void ReserveChunks(std::size_t more)
    {
        if (chunks.size() + more > chunks.capacity())
            chunks.reserve(std::max(chunks.size() + more, chunks.capacity() * 2));
    }

    // Takes over every chunk of `other` and its free nodes; `other` is left
    // holding nothing. Needs the room ReserveChunks makes.
    void Adopt(CArena& other)
    {
        assert(chunks.size() + other.chunks.size() <= chunks.capacity());
        chunks.insert(chunks.end(), other.chunks.begin(), other.chunks.end());
        if (CNode* last = other.pFreeNodes) {
            while (last->pNext)
                last = last->pNext;
            last->pNext = pFreeNodes;
            pFreeNodes = other.pFreeNodes;
        }
        // The rest of the other's current chunk and block is left unused: its
        // untouched pages cost nothing.
        other.chunks.clear();
        other.pFree = nullptr;
        other.nFree = 0;
        other.nNextChunk = kFirstChunk;
        other.nNextBlock = kFirstBlock;
        other.pFreeNodes = nullptr;
        other.pNextNode = nullptr;
        other.nNodesLeft = 0;
    }

    // Returns true when there was anything to give back.
    bool Release()
    {
        const bool held = !chunks.empty();
        for (const CChunk& c : chunks) {
            if (c.mapped)
                ::munmap(c.p, c.size);
            else
                std::free(c.p);
        }
        chunks = {};
        pFree = nullptr;
        nFree = 0;
        nNextChunk = kFirstChunk;
        nNextBlock = kFirstBlock;
        pFreeNodes = nullptr;
        pNextNode = nullptr;
        nNodesLeft = 0;
        return held;
    }
};

namespace {

// Entries are C strings: nothing from the first NUL on is stored.
std::string_view AsCString(std::string_view s)
{
    const void* nul = std::memchr(s.data(), '\0', s.size());
    return nul ? s.substr(0, static_cast<const char*>(nul) - s.data()) : s;
}

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

int CompareTail(std::size_t la, std::size_t lb)
{
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// Unsigned byte order.
int CompareCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (n != 0) {
        if (const int c = std::memcmp(a.data(), b.data(), n); c != 0)
            return c;
    }
    return CompareTail(a.size(), b.size());
}

// Unsigned byte order with ASCII A-Z folded to a-z. The trail byte of a
// double-byte character is compared as it is, so two different characters never
// compare equal. Both strings agree on every byte before the first difference,
// so they agree on which bytes are trail bytes too.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    bool trail = false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (trail) {
            trail = false;
        } else {
            x = FoldAscii(x);
            y = FoldAscii(y);
            trail = IsLeadByte(x);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return CompareTail(a.size(), b.size());
}

}  // namespace

CSortedStringList::CTextBlock::CTextBlock(std::size_t size) : m_nSize(size)
{
    if (size >= CArena::kLargeSize) {
        // Huge pages: faulting a large text in page by page costs more than
        // reading it.
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        m_nSize = (size + page - 1) / page * page;
        m_pData = static_cast<char*>(CArena::MapLarge(m_nSize));
        m_bMapped = true;
    } else {
        m_pData = static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1)));
        if (!m_pData)
            throw std::bad_alloc();
    }
}

CSortedStringList::CTextBlock::~CTextBlock()
{
    if (m_bMapped)
        ::munmap(m_pData, m_nSize);
    else
        std::free(m_pData);
}

CSortedStringList::CSortedStringList() : m_pArena(std::make_unique<CArena>()) {}

CSortedStringList::~CSortedStringList()
{
    RemoveAll();
}

CSortedStringList::CNode* CSortedStringList::NewNode(std::string_view s)
{
    s = AsCString(s);
    if (s.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("entry too long");
    // Store the bytes first: if that fails no node is lost.
    const char* data = m_pArena->Store(s);
    CNode* node = m_pArena->NewNode();
    node->pNext = nullptr;
    node->pPrev = nullptr;
    node->pData = data;
    node->nLength = static_cast<int>(s.size());
    if (m_bLongestKnown && node->nLength > m_nLongest)
        m_nLongest = node->nLength;
    return node;
}

void CSortedStringList::FreeNode(CNode* node)
{
    m_pArena->FreeNode(node);
}

CSortedStringList::CNode* CSortedStringList::NodeAt(POSITION pos)
{
    if (!m_bText)
        return Node(pos);
    const std::size_t index = pos.m_nValue - 1;
    MakeNodes();
    return Node(FindIndex(index));
}

void CSortedStringList::MakeNodes()
{
    if (!m_bText)
        return;
    // Nodes are made before any link changes: if one cannot be had, the
    // rows are as they were.
    std::vector<CNode*> nodes;
    nodes.reserve(m_nCount);
    for (std::size_t k = 0; k < m_nCount; ++k)
        nodes.push_back(m_pArena->NewNode());
    m_keptBlocks.reserve(m_keptBlocks.size() + m_textParts.size());
    std::size_t k = 0;
    CNode* prev = nullptr;
    for (CTextPart& part : m_textParts) {
        if (m_keptBlocks.empty() || m_keptBlocks.back() != part.block)
            m_keptBlocks.push_back(part.block);
        for (std::size_t r = 0; r < part.offsets.size(); ++r) {
            CNode* node = nodes[k++];
            node->pPrev = prev;
            node->pNext = nullptr;
            node->pData = part.block->Data() + part.base + part.offsets[r];
            node->nLength = part.lengths[r];
            if (prev)
                prev->pNext = node;
            else
                m_pHead = node;
            prev = node;
        }
    }
    m_pTail = prev;
    m_textParts = {};
    m_textStarts = {};
    m_bText = false;
    // The row index of the nodes, at once (the rows had one).
    m_rowParts = {};
    m_rowStarts = {};
    if (!nodes.empty()) {
        m_rowStarts.push_back(0);
        m_rowParts.push_back(std::move(nodes));
    }
    m_bRowsValid = true;
}

void CSortedStringList::AppendTextRow(const std::shared_ptr<CTextBlock>& block, std::size_t offset, std::size_t length)
{
    if ((!m_bText && m_nCount > 0) || length > kMaxTextRow) {
        AddTail(std::string_view(block->Data() + offset, length));
        return;
    }
    if (!m_bText) {
        // An empty list: only its row index goes.
        DropRows();
        m_bRowsValid = true;
        m_bText = true;
    }
    if (m_textParts.empty() || m_textParts.back().block != block ||
        m_textParts.back().offsets.size() >= kTextPartRows || offset < m_textParts.back().base ||
        offset - m_textParts.back().base > UINT32_MAX) {
        // A list that filled a part is a large one: the next part is made
        // whole at once, not grown step by step.
        CTextPart part{block, offset, {}, {}};
        if (!m_textParts.empty()) {
            part.offsets.reserve(kTextPartRows);
            part.lengths.reserve(kTextPartRows);
        }
        m_textStarts.reserve(m_textStarts.size() + 1);
        m_textParts.push_back(std::move(part));
        m_textStarts.push_back(m_nCount);
    }
    CTextPart& part = m_textParts.back();
    part.offsets.push_back(static_cast<std::uint32_t>(offset - part.base));
    try {
        part.lengths.push_back(static_cast<std::uint16_t>(length));
    } catch (...) {
        part.offsets.pop_back();
        throw;
    }
    ++m_nCount;
    if (m_bLongestKnown && static_cast<int>(length) > m_nLongest)
        m_nLongest = static_cast<int>(length);
    Changed();
}

std::string_view CSortedStringList::TextRow(std::size_t index) const
{
    std::size_t p = 0;
    if (m_textParts.size() > 1)
        p = static_cast<std::size_t>(std::upper_bound(m_textStarts.begin(), m_textStarts.end(), index) -
                                     m_textStarts.begin() - 1);
    const CTextPart& part = m_textParts[p];
    const std::size_t r = index - m_textStarts[p];
    return std::string_view(part.block->Data() + part.base + part.offsets[r], part.lengths[r]);
}

CSortedStringList::POSITION CSortedStringList::GetHeadPosition() const
{
    if (m_bText)
        return m_nCount ? POSITION(1) : POSITION();
    return At(m_pHead);
}

CSortedStringList::POSITION CSortedStringList::GetTailPosition() const
{
    if (m_bText)
        return POSITION(m_nCount);
    return At(m_pTail);
}

CSortedStringList::POSITION CSortedStringList::AddHead(std::string_view s)
{
    MakeNodes();
    CNode* node = NewNode(s);
    node->pNext = m_pHead;
    if (m_pHead)
        m_pHead->pPrev = node;
    else
        m_pTail = node;
    m_pHead = node;
    ++m_nCount;
    RowsMoved();
    return At(node);
}

CSortedStringList::POSITION CSortedStringList::AddTail(std::string_view s)
{
    MakeNodes();
    CNode* node = NewNode(s);
    node->pPrev = m_pTail;
    if (m_pTail)
        m_pTail->pNext = node;
    else
        m_pHead = node;
    m_pTail = node;
    ++m_nCount;
    RowAppended(node);
    return At(node);
}

CSortedStringList::POSITION CSortedStringList::InsertBefore(POSITION at, std::string_view s)
{
    if (!at)
        return AddHead(s);
    CNode* pos = NodeAt(at);
    CNode* node = NewNode(s);
    node->pPrev = pos->pPrev;
    node->pNext = pos;
    if (pos->pPrev)
        pos->pPrev->pNext = node;
    else
        m_pHead = node;
    pos->pPrev = node;
    ++m_nCount;
    RowsMoved();
    return At(node);
}

CSortedStringList::POSITION CSortedStringList::InsertAfter(POSITION at, std::string_view s)
{
    if (!at)
        return AddTail(s);
    CNode* pos = NodeAt(at);
    CNode* node = NewNode(s);
    node->pPrev = pos;
    node->pNext = pos->pNext;
    if (pos->pNext)
        pos->pNext->pPrev = node;
    else
        m_pTail = node;
    pos->pNext = node;
    ++m_nCount;
    if (node == m_pTail)
        RowAppended(node);
    else
        RowsMoved();
    return At(node);
}

void CSortedStringList::RemoveAt(POSITION at)
{
    assert(at);
    CNode* pos = NodeAt(at);
    if (pos == m_pTail && m_bRowsValid && !m_rowParts.empty()) {
        m_rowParts.back().pop_back();
        if (m_rowParts.back().empty()) {
            m_rowParts.pop_back();
            m_rowStarts.pop_back();
        }
        Changed();
        ++m_nRewriteCount;
    } else {
        RowsMoved();
    }
    if (pos->pPrev)
        pos->pPrev->pNext = pos->pNext;
    else
        m_pHead = pos->pNext;
    if (pos->pNext)
        pos->pNext->pPrev = pos->pPrev;
    else
        m_pTail = pos->pPrev;
    --m_nCount;
    if (pos->nLength == m_nLongest)
        m_bLongestKnown = false;
    FreeNode(pos);
}

std::string_view CSortedStringList::RemoveHead()
{
    MakeNodes();
    if (!m_pHead)
        return {};
    const std::string_view s = GetAt(At(m_pHead));
    RemoveAt(At(m_pHead));
    return s;
}

std::string_view CSortedStringList::RemoveTail()
{
    MakeNodes();
    if (!m_pTail)
        return {};
    const std::string_view s = GetAt(At(m_pTail));
    RemoveAt(At(m_pTail));
    return s;
}

std::string_view CSortedStringList::GetAt(POSITION pos) const
{
    assert(pos);
    if (m_bText)
        return TextRow(pos.m_nValue - 1);
    const CNode* node = Node(pos);
    return std::string_view(node->pData, static_cast<std::size_t>(node->nLength));
}

std::string_view CSortedStringList::GetNext(POSITION& pos) const
{
    const std::string_view s = GetAt(pos);
    if (m_bText)
        pos = pos.m_nValue < m_nCount ? POSITION(pos.m_nValue + 1) : POSITION();
    else
        pos = At(Node(pos)->pNext);
    return s;
}

std::string_view CSortedStringList::GetPrev(POSITION& pos) const
{
    const std::string_view s = GetAt(pos);
    if (m_bText)
        pos = POSITION(pos.m_nValue - 1);
    else
        pos = At(Node(pos)->pPrev);
    return s;
}

std::string_view CSortedStringList::GetHead() const
{
    const POSITION pos = GetHeadPosition();
    return pos ? GetAt(pos) : std::string_view();
}

std::string_view CSortedStringList::GetTail() const
{
    const POSITION pos = GetTailPosition();
    return pos ? GetAt(pos) : std::string_view();
}

CSortedStringList::POSITION CSortedStringList::Find(std::string_view s, POSITION startAfter) const
{
    s = AsCString(s);
    POSITION pos = startAfter;
    if (pos)
        GetNext(pos);
    else
        pos = GetHeadPosition();
    while (pos) {
        const POSITION here = pos;
        if (GetNext(pos) == s)
            return here;
    }
    return nullptr;
}

void CSortedStringList::DropRows() const
{
    m_rowParts = {};
    m_rowStarts = {};
    m_bRowsValid = false;
}

void CSortedStringList::RowsMoved()
{
    Changed();
    ++m_nRewriteCount;
    if (m_bRowsValid)
        DropRows();
}

void CSortedStringList::RowAppended(CNode* node)
{
    Changed();
    if (!m_bRowsValid)
        return;
    try {
        if (m_rowParts.empty() || m_rowParts.back().size() >= kRowPartSize) {
            // A list that filled a part is a large one: the next part is
            // made whole at once, not grown step by step.
            std::vector<CNode*> part;
            if (!m_rowParts.empty())
                part.reserve(kRowPartSize);
            m_rowStarts.push_back(m_nCount - 1);
            m_rowParts.push_back(std::move(part));
        }
        m_rowParts.back().push_back(node);
    } catch (const std::bad_alloc&) {
        // The entry is in the list; only the index is lost, and rebuilt later.
        DropRows();
    }
}

void CSortedStringList::ReserveBytes(std::size_t size)
{
    m_pArena->ReserveBytes(size);
}

void CSortedStringList::BuildRowIndex() const
{
    if (m_bRowsValid || m_bText)
        return;
    DropRows();
    if (m_nCount > 0) {
        std::vector<CNode*> rows;
        rows.reserve(m_nCount);
        for (CNode* node = m_pHead; node; node = node->pNext)
            rows.push_back(node);
        m_rowStarts.push_back(0);
        m_rowParts.push_back(std::move(rows));
    }
    m_bRowsValid = true;
}

CSortedStringList::POSITION CSortedStringList::FindIndex(std::size_t index) const
{
    if (index >= m_nCount)
        return nullptr;
    if (m_bText)
        return POSITION(index + 1);
    BuildRowIndex();
    if (m_rowParts.size() == 1)
        return At(m_rowParts.front()[index]);
    const auto part = std::upper_bound(m_rowStarts.begin(), m_rowStarts.end(), index) - 1;
    return At(m_rowParts[static_cast<std::size_t>(part - m_rowStarts.begin())][index - *part]);
}

std::string_view CSortedStringList::GetRow(std::size_t index) const
{
    if (m_bText)
        return index < m_nCount ? TextRow(index) : std::string_view();
    const POSITION pos = FindIndex(index);
    return pos ? GetAt(pos) : std::string_view();
}

std::size_t CSortedStringList::GetBlockCount() const
{
    std::size_t blocks = m_pArena->chunks.size() + m_keptBlocks.size();
    for (std::size_t p = 0; p < m_textParts.size(); ++p) {
        if (p == 0 || m_textParts[p].block != m_textParts[p - 1].block)
            ++blocks;
    }
    return blocks;
}

template <class Compare>
bool CSortedStringList::InsertSorted(std::string_view s, Compare compare, bool unique)
{
    s = AsCString(s);
    MakeNodes();
    for (CNode* node = m_pHead; node; node = node->pNext) {
        if (m_pump)
            m_pump();
        const int c = compare(GetAt(At(node)), s);
        if (unique && c == 0)
            return true;
        if (c > 0) {
            InsertBefore(At(node), s);
            return false;
        }
    }
    AddTail(s);
    return false;
}

void CSortedStringList::AddSorted(std::string_view s)
{
    InsertSorted(s, CompareNoCase, false);
}

bool CSortedStringList::AddSortedUnique(std::string_view s)
{
    return InsertSorted(s, CompareNoCase, true);
}

void CSortedStringList::AddSortedCase(std::string_view s)
{
    InsertSorted(s, CompareCase, false);
}

void CSortedStringList::RemoveAll()
{
    m_pHead = nullptr;
    m_pTail = nullptr;
    m_nCount = 0;
    Changed();
    ++m_nRewriteCount;
    // An empty list is indexed: the appends that refill it index as they go.
    DropRows();
    m_bRowsValid = true;
    m_nMaxLength = -1;
    m_nMinLength = -1;
    m_nLongest = -1;
    m_bLongestKnown = true;
    const bool heldText = m_bText || !m_keptBlocks.empty();
    m_bText = false;
    m_textParts = {};
    m_textStarts = {};
    m_keptBlocks = {};
    // Hand the freed chunks back to the system at once; a list that held
    // nothing has nothing to give back.
    if (m_pArena->Release() || heldText)
        malloc_trim(0);
}

void CSortedStringList::AppendTextLists(std::span<CSortedStringList* const> others)
{
    std::size_t partCount = m_textParts.size();
    std::size_t keptCount = m_keptBlocks.size();
    std::size_t chunkCount = 0;
    bool adds = false;
    for (const CSortedStringList* other : others) {
        partCount += other->m_textParts.size();
        keptCount += other->m_keptBlocks.size();
        chunkCount += other->m_pArena->chunks.size();
        adds = adds || other->m_nCount > 0;
    }
    // What can fail comes before any change.
    m_textParts.reserve(partCount);
    m_textStarts.reserve(partCount);
    m_keptBlocks.reserve(keptCount);
    m_pArena->ReserveChunks(chunkCount);
    if (adds) {
        Changed();
        if (!m_bText) {
            DropRows();
            m_bRowsValid = true;
            m_bText = true;
        }
    }
    for (CSortedStringList* other : others) {
        m_pArena->Adopt(*other->m_pArena);
        for (std::shared_ptr<CTextBlock>& block : other->m_keptBlocks)
            m_keptBlocks.push_back(std::move(block));
        for (std::size_t p = 0; p < other->m_textParts.size(); ++p) {
            m_textStarts.push_back(m_nCount + other->m_textStarts[p]);
            m_textParts.push_back(std::move(other->m_textParts[p]));
        }
        m_nCount += other->m_nCount;
        if (!other->m_bLongestKnown)
            m_bLongestKnown = false;
        else if (other->m_nLongest > m_nLongest)
            m_nLongest = other->m_nLongest;
        other->m_textParts = {};
        other->m_textStarts = {};
        other->m_keptBlocks = {};
        other->m_bText = false;
        other->m_nCount = 0;
        other->Changed();
        other->m_nLongest = -1;
        other->m_bLongestKnown = true;
    }
}

void CSortedStringList::AppendLists(std::span<CSortedStringList* const> others)
{
    bool textRows = m_bText || m_nCount == 0;
    for (const CSortedStringList* other : others) {
        if (other == this)
            throw std::invalid_argument("a list cannot be appended to itself");
        textRows = textRows && (other->m_bText || other->m_nCount == 0);
    }
    if (textRows) {
        AppendTextLists(others);
        return;
    }
    MakeNodes();
    for (CSortedStringList* other : others)
        other->MakeNodes();
    std::size_t keptCount = m_keptBlocks.size();
    for (const CSortedStringList* other : others)
        keptCount += other->m_keptBlocks.size();
    m_keptBlocks.reserve(keptCount);
    bool keepRows = m_bRowsValid || m_nCount == 0;
    std::size_t chunkCount = 0;
    std::size_t partCount = m_rowParts.size();
    bool adds = false;
    for (const CSortedStringList* other : others) {
        if (other == this)
            throw std::invalid_argument("a list cannot be appended to itself");
        keepRows = keepRows && (other->m_bRowsValid || other->m_nCount == 0);
        adds = adds || other->m_nCount > 0;
        chunkCount += other->m_pArena->chunks.size();
        partCount += other->m_rowParts.size();
    }
    // What can fail comes before any change; a row index that cannot be
    // joined is rebuilt when next needed.
    m_pArena->ReserveChunks(chunkCount);
    if (keepRows) {
        try {
            m_rowParts.reserve(partCount);
            m_rowStarts.reserve(partCount);
        } catch (const std::bad_alloc&) {
            keepRows = false;
        }
    }
    if (adds) {
        Changed();
        if (!keepRows)
            DropRows();
        else
            m_bRowsValid = true;
    }
    for (CSortedStringList* other : others) {
        m_pArena->Adopt(*other->m_pArena);
        for (std::shared_ptr<CTextBlock>& block : other->m_keptBlocks)
            m_keptBlocks.push_back(std::move(block));
        other->m_keptBlocks = {};
        if (other->m_pHead) {
            if (keepRows) {
                // m_nCount is still the row where `other` begins.
                for (std::size_t p = 0; p < other->m_rowParts.size(); ++p) {
                    m_rowStarts.push_back(m_nCount + other->m_rowStarts[p]);
                    m_rowParts.push_back(std::move(other->m_rowParts[p]));
                }
            }
            other->m_pHead->pPrev = m_pTail;
            if (m_pTail)
                m_pTail->pNext = other->m_pHead;
            else
                m_pHead = other->m_pHead;
            m_pTail = other->m_pTail;
            m_nCount += other->m_nCount;
            if (!other->m_bLongestKnown)
                m_bLongestKnown = false;
            else if (other->m_nLongest > m_nLongest)
                m_nLongest = other->m_nLongest;
        }
        other->m_pHead = nullptr;
        other->m_pTail = nullptr;
        other->m_nCount = 0;
        other->Changed();
        other->DropRows();
        other->m_bRowsValid = true;
        other->m_nLongest = -1;
        other->m_bLongestKnown = true;
    }
}

int CSortedStringList::GetMaxLength()
{
    if (m_nMaxLength == -1)
        ComputeMaxLength();
    return m_nMaxLength;
}

int CSortedStringList::GetMinLength()
{
    if (m_nMinLength == -1)
        ComputeMinLength();
    return m_nMinLength;
}

int CSortedStringList::ComputeMaxLength()
{
    // Starts from the cached value: on a computed cache this only raises it.
    if (!m_bLongestKnown) {
        m_nLongest = -1;
        for (const std::string_view entry : *this)
            m_nLongest = std::max(m_nLongest, static_cast<int>(entry.size()));
        m_bLongestKnown = true;
    }
    if (m_nLongest > m_nMaxLength)
        m_nMaxLength = m_nLongest;
    return m_nMaxLength;
}

int CSortedStringList::ComputeMinLength()
{
    for (const std::string_view entry : *this) {
        if (m_nMinLength == -1 || static_cast<int>(entry.size()) < m_nMinLength)
            m_nMinLength = static_cast<int>(entry.size());
    }
    return m_nMinLength;
}
