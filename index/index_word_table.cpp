#include "index/index_word_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "base/byte_writer.h"
#include "base/file_exception.h"
#include "index/index_paths.h"
#include "index/string_tree_index.h"

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
// A grouped posting keeps its Type in the top bit of the offset, which is
// never negative.
constexpr std::uint32_t kInsideBit = 0x80000000;
constexpr std::uint8_t kTypeOrdinary = 0;
constexpr std::uint8_t kTypeInParentheses = 2;
constexpr std::size_t kPostingBytes = 11;  // as StorePosting writes one

constexpr unsigned kArenaShift = 21;  // chunks of one huge page
constexpr std::uint32_t kArenaChunk = std::uint32_t{1} << kArenaShift;
constexpr std::size_t kFieldSize = sizeof(std::uint32_t);

constexpr unsigned kStreamShift = 20;
constexpr std::uint32_t kStreamBlock = std::uint32_t{1} << kStreamShift;
constexpr std::size_t kRefSize = sizeof(std::uint32_t);
constexpr std::size_t kMaxRecord = kRefSize + 5 + 5;  // two varints of 32 bits

// A small index does not pay for the tables of a large one: the first
// stream block starts at this size and doubles in place up to kStreamBlock,
// and the hash table starts small and doubles (a few rehashes of the first
// thousands of words are nothing beside reading millions).
constexpr std::uint32_t kFirstStreamBlock = std::uint32_t{1} << 14;
constexpr std::size_t kFirstTableSize = std::size_t{1} << 10;
// The first arena chunk likewise starts small and doubles in place up to
// kArenaChunk.
constexpr std::uint32_t kFirstArenaChunk = std::uint32_t{1} << 12;
static_assert(kFirstArenaChunk >= 1 + 255 + kFieldSize);

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

std::uint64_t HashWord(std::string_view word)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
    const char* p = word.data();
    std::size_t n = word.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t v = 0;
        std::memcpy(&v, p, n);
        h = (h ^ v) * 0x94D049BB133111EBull;
    }
    return Mix(h);
}

std::uint8_t TagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(0x80 | (hash >> 57)); }

unsigned char* PutVarint(unsigned char* p, std::uint32_t value)
{
    while (value >= 0x80) {
        *p++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<unsigned char>(value);
    return p;
}

unsigned char* PutDWord(unsigned char* p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
    return p + 4;
}

const unsigned char* GetVarint(const unsigned char* p, std::uint32_t& value)
{
    value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return p;
    }
}

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

// Four bytes of the word from `from`, A-Z folded, big-endian; the word's end
// reads as zeros, below every byte a word can hold.
std::uint32_t FoldedBytes(std::string_view word, std::size_t from)
{
    std::uint32_t value = 0;
    for (std::size_t i = from; i < from + 4; ++i)
        value = (value << 8) | (i < word.size() ? Fold(static_cast<unsigned char>(word[i])) : 0);
    return value;
}

// For each first byte, the last byte of the name of the index file that the
// lookup opens for a word beginning with it.
const std::array<std::uint8_t, 256>& IndexFileGroups()
{
    static const std::array<std::uint8_t, 256> groups = [] {
        std::array<std::uint8_t, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const char first = static_cast<char>(b);
            if (const std::optional<std::string> name = IndexFilePath("", std::string_view(&first, 1)))
                table[b] = static_cast<std::uint8_t>(name->back());
        }
        return table;
    }();
    return groups;
}

std::uint32_t RefOf(std::uint64_t entry) { return static_cast<std::uint32_t>(entry); }

// Sorts entries by their high half, the key. A long range goes by a radix
// sort in three passes, several times faster there than comparisons; the
// order of entries with equal keys is of no concern.
void SortByKey(std::uint64_t* first, std::uint64_t* last, std::vector<std::uint64_t>& scratch)
{
    const auto count = static_cast<std::size_t>(last - first);
    if (count < 256) {
        std::sort(first, last);
        return;
    }
    scratch.resize(count);
    std::uint64_t* from = first;
    std::uint64_t* to = scratch.data();
    for (const unsigned shift : {32u, 43u, 54u}) {
        std::array<std::size_t, 2048> start{};
        for (const std::uint64_t* p = from; p != from + count; ++p)
            ++start[(*p >> shift) & 0x7FF];
        // A pass where every key has the same digit changes nothing.
        if (std::find(start.begin(), start.end(), count) != start.end())
            continue;
        std::size_t sum = 0;
        for (std::size_t& bucket : start)
            sum += std::exchange(bucket, sum);
        for (const std::uint64_t* p = from; p != from + count; ++p)
            to[start[(*p >> shift) & 0x7FF]++] = *p;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + count, first);
}

// Words read at random are asked for this many at a time, ahead of their use.
constexpr std::size_t kFetchBatch = 16;

std::uint32_t KeyOf(std::uint64_t entry) { return static_cast<std::uint32_t>(entry >> 32); }

}  // namespace

CIndexWordTable::CIndexWordTable() = default;

CIndexWordTable::~CIndexWordTable() = default;

void CIndexWordTable::BeginFile(const std::string& path)
{
    m_strPath = path;
    m_fileFirstSerial.push_back(m_nextSerial);
    m_lastOffset = 0;
}

void CIndexWordTable::BeginLine(std::int32_t offset)
{
    if (m_nextSerial == kNone)
        throw CFileException(CFileException::tooLarge, m_strPath, "too many lines for one index");
    m_lineSerial = m_nextSerial++;
    m_lineOffset = static_cast<std::uint32_t>(offset);
    m_lineStart = m_stream.empty() ? 0
                                   : static_cast<std::uint32_t>((m_stream.size() - 1) << kStreamShift) |
                                         m_streamUsed.back();
}

void CIndexWordTable::Add(std::string_view word, bool inside)
{
    const std::uint32_t ref = Intern(word, HashWord(word));
    const std::uint32_t last = Field(ref);
    if (last != kNone && last >= m_lineStart) {
        // The word has its posting in this line already; an occurrence
        // outside parentheses makes it ordinary: bit 0 of the first varint.
        if (!inside)
            m_stream[last >> kStreamShift][(last & (kStreamBlock - 1)) + kRefSize] &= 0xFE;
        return;
    }
    if (m_nPostings >= kNone - 1)
        throw CFileException(CFileException::tooLarge, m_strPath, "too many postings for one index");
    if (m_stream.empty() || m_streamUsed.back() + kMaxRecord > m_streamCapacity) {
        if (!m_stream.empty() && m_streamCapacity < kStreamBlock) {
            // Positions are block and offset: a block that grows keeps them.
            m_streamCapacity *= 2;
            auto grown = std::make_unique_for_overwrite<unsigned char[]>(m_streamCapacity);
            std::memcpy(grown.get(), m_stream.back().get(), m_streamUsed.back());
            m_stream.back() = std::move(grown);
        } else {
            if (m_stream.size() == (std::size_t{1} << (32 - kStreamShift)))
                throw CFileException(CFileException::tooLarge, m_strPath, "too many postings for one index");
            m_streamCapacity = m_stream.empty() ? kFirstStreamBlock : kStreamBlock;
            m_stream.push_back(std::make_unique_for_overwrite<unsigned char[]>(m_streamCapacity));
            m_streamUsed.push_back(0);
        }
    }
    const std::uint32_t position = static_cast<std::uint32_t>((m_stream.size() - 1) << kStreamShift) |
                                   m_streamUsed.back();
    unsigned char* const start = m_stream.back().get() + m_streamUsed.back();
    std::memcpy(start, &ref, kRefSize);
    unsigned char* p = PutVarint(start + kRefSize, ((m_lineOffset - m_lastOffset) << 1) | (inside ? 1 : 0));
    p = PutVarint(p, m_lineSerial - m_lastSerial);
    m_streamUsed.back() += static_cast<std::uint32_t>(p - start);
    m_lastOffset = m_lineOffset;
    m_lastSerial = m_lineSerial;
    ++m_nPostings;
    SetField(ref, position);
}

std::uint32_t CIndexWordTable::Intern(std::string_view word, std::uint64_t hash)
{
    // At most four slots in five taken: with the tags, a probe rarely leaves
    // its cache line.
    if ((m_nWords + 1) * 5 > m_nSlots * 4)
        Grow();
    std::uint8_t* const tags = m_tags.As<std::uint8_t>();
    std::uint32_t* const refs = m_refs.As<std::uint32_t>();
    const std::size_t mask = m_nSlots - 1;
    const std::uint8_t tag = TagOf(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint8_t found = tags[slot];
        if (found == 0) {
            const std::uint32_t ref = Append(word);
            tags[slot] = tag;
            refs[slot] = ref;
            return ref;
        }
        if (found == tag && Word(refs[slot]) == word)
            return refs[slot];
    }
}

std::uint32_t CIndexWordTable::Append(std::string_view word)
{
    const std::size_t need = 1 + word.size() + kFieldSize;
    if (m_arena.empty() || m_arenaUsed.back() + need > m_arena.back().Bytes()) {
        if (!m_arena.empty() && m_arena.back().Bytes() < kArenaChunk) {
            // Refs are chunk and offset: a chunk that grows keeps them.
            CLargeBlock grown(m_arena.back().Bytes() * 2);
            std::memcpy(grown.As<char>(), m_arena.back().As<char>(), m_arenaUsed.back());
            m_arena.back() = std::move(grown);
        } else {
            if (m_arena.size() == (std::size_t{1} << (32 - kArenaShift)))
                throw CFileException(CFileException::tooLarge, m_strPath, "too many distinct words for one index");
            m_arena.emplace_back(m_arena.empty() ? kFirstArenaChunk : kArenaChunk);
            m_arenaUsed.push_back(0);
        }
    }
    const std::uint32_t offset = m_arenaUsed.back();
    char* record = m_arena.back().As<char>() + offset;
    record[0] = static_cast<char>(word.size());
    std::memcpy(record + 1, word.data(), word.size());
    std::memcpy(record + 1 + word.size(), &kNone, kFieldSize);
    m_arenaUsed.back() += static_cast<std::uint32_t>(need);
    ++m_nWords;
    return static_cast<std::uint32_t>((m_arena.size() - 1) << kArenaShift) | offset;
}

void CIndexWordTable::Grow()
{
    m_nSlots = m_nSlots == 0 ? kFirstTableSize : m_nSlots * 2;
    m_tags = CLargeBlock();
    m_refs = CLargeBlock();
    m_tags = CLargeBlock(m_nSlots);
    m_refs = CLargeBlock(m_nSlots * sizeof(std::uint32_t));
    std::uint8_t* const tags = m_tags.As<std::uint8_t>();
    std::uint32_t* const refs = m_refs.As<std::uint32_t>();
    const std::size_t mask = m_nSlots - 1;
    // The arena in order is cheaper to walk than the old table; the slots
    // are fetched a few words ahead.
    std::array<std::pair<std::uint32_t, std::uint64_t>, kFetchBatch> batch;
    std::size_t queued = 0;
    const auto place = [&](std::uint32_t ref, std::uint64_t hash) {
        std::size_t slot = hash & mask;
        while (tags[slot] != 0)
            slot = (slot + 1) & mask;
        tags[slot] = TagOf(hash);
        refs[slot] = ref;
    };
    ForEachWord([&](std::uint32_t ref) {
        const std::uint64_t hash = HashWord(Word(ref));
        __builtin_prefetch(&tags[hash & mask], 1);
        __builtin_prefetch(&refs[hash & mask], 1);
        batch[queued++] = {ref, hash};
        if (queued == kFetchBatch) {
            for (const auto& [r, h] : batch)
                place(r, h);
            queued = 0;
        }
    });
    for (std::size_t i = 0; i < queued; ++i)
        place(batch[i].first, batch[i].second);
}

const char* CIndexWordTable::Record(std::uint32_t ref) const
{
    return m_arena[ref >> kArenaShift].As<char>() + (ref & (kArenaChunk - 1));
}

std::string_view CIndexWordTable::Word(std::uint32_t ref) const
{
    const char* record = Record(ref);
    return {record + 1, static_cast<unsigned char>(record[0])};
}

std::uint32_t CIndexWordTable::Field(std::uint32_t ref) const
{
    const std::string_view word = Word(ref);
    std::uint32_t value;
    std::memcpy(&value, word.data() + word.size(), kFieldSize);
    return value;
}

void CIndexWordTable::SetField(std::uint32_t ref, std::uint32_t value)
{
    char* record = m_arena[ref >> kArenaShift].As<char>() + (ref & (kArenaChunk - 1));
    std::memcpy(record + 1 + static_cast<unsigned char>(record[0]), &value, kFieldSize);
}

// The word after `ref` in the arena, or kNone.
std::uint32_t CIndexWordTable::NextRef(std::uint32_t ref) const
{
    const std::size_t chunk = ref >> kArenaShift;
    const std::uint32_t next = (ref & (kArenaChunk - 1)) + 1 + static_cast<std::uint32_t>(Word(ref).size()) +
                               static_cast<std::uint32_t>(kFieldSize);
    if (next < m_arenaUsed[chunk])
        return static_cast<std::uint32_t>(chunk << kArenaShift) | next;
    return chunk + 1 < m_arena.size() ? static_cast<std::uint32_t>((chunk + 1) << kArenaShift) : kNone;
}

template <class Visit>
void CIndexWordTable::ForEachWord(Visit visit) const
{
    for (std::size_t chunk = 0; chunk < m_arena.size(); ++chunk) {
        const char* base = m_arena[chunk].As<char>();
        for (std::uint32_t offset = 0; offset < m_arenaUsed[chunk];) {
            visit(static_cast<std::uint32_t>(chunk << kArenaShift) | offset);
            offset += 1 + static_cast<unsigned char>(base[offset]) + static_cast<std::uint32_t>(kFieldSize);
        }
    }
}

// Every posting in file order: the word, the offset with kInsideBit, the serial.
template <class Visit>
void CIndexWordTable::ForEachPosting(Visit visit) const
{
    std::size_t file = 0;
    std::uint32_t offset = 0;
    std::uint32_t serial = 0;
    for (std::size_t block = 0; block < m_stream.size(); ++block) {
        const unsigned char* p = m_stream[block].get();
        const unsigned char* const end = p + m_streamUsed[block];
        while (p < end) {
            std::uint32_t ref;
            std::memcpy(&ref, p, kRefSize);
            std::uint32_t offsetDelta;
            std::uint32_t serialDelta;
            p = GetVarint(GetVarint(p + kRefSize, offsetDelta), serialDelta);
            serial += serialDelta;
            // Offsets start again from 0 in each file.
            while (file + 1 < m_fileFirstSerial.size() && serial >= m_fileFirstSerial[file + 1]) {
                ++file;
                offset = 0;
            }
            offset += offsetDelta >> 1;
            visit(ref, offset | ((offsetDelta & 1) ? kInsideBit : 0), serial);
        }
    }
}

void CIndexWordTable::Finish()
{
    m_tags = CLargeBlock();
    m_refs = CLargeBlock();
    m_nSlots = 0;

    // A counting sort by word: the field counts, then marks where each word's
    // postings end; filling moves it back to where they begin, so a word's
    // postings stand last first.
    ForEachWord([this](std::uint32_t ref) { SetField(ref, 0); });
    ForEachPosting([this](std::uint32_t ref, std::uint32_t, std::uint32_t) { SetField(ref, Field(ref) + 1); });
    std::uint32_t total = 0;
    ForEachWord([&](std::uint32_t ref) {
        total += Field(ref);
        SetField(ref, total);
    });
    m_grouped = CLargeBlock(std::size_t{total} * sizeof(CGrouped));
    m_nGrouped = total;
    CGrouped* const grouped = m_grouped.As<CGrouped>();
    ForEachPosting([&](std::uint32_t ref, std::uint32_t offset, std::uint32_t serial) {
        const std::uint32_t at = Field(ref) - 1;
        grouped[at] = {offset, serial};
        SetField(ref, at);
    });
    m_stream.clear();
    m_streamUsed.clear();
    m_streamCapacity = 0;

    // The words by index file, another counting sort.
    const std::array<std::uint8_t, 256>& groups = IndexFileGroups();
    std::array<std::size_t, 256> counts{};
    ForEachWord([&](std::uint32_t ref) { ++counts[groups[static_cast<unsigned char>(Word(ref)[0])]]; });
    std::array<std::size_t, 256> next{};
    m_files.clear();
    std::size_t start = 0;
    for (std::size_t group = 0; group < counts.size(); ++group) {
        next[group] = start;
        if (counts[group] > 0)
            m_files.push_back({start, start + counts[group]});
        start += counts[group];
    }
    m_byGroup = CLargeBlock(m_nWords * sizeof(std::uint32_t));
    std::uint32_t* const byGroup = m_byGroup.As<std::uint32_t>();
    ForEachWord([&](std::uint32_t ref) { byGroup[next[groups[static_cast<unsigned char>(Word(ref)[0])]]++] = ref; });
}

std::string CIndexWordTable::IndexFileName(std::size_t file) const
{
    return *IndexFilePath("", Word(m_byGroup.As<std::uint32_t>()[m_files[file].begin]));
}

// Sorts the words by the order of the index format, as whole numbers: four
// folded bytes at a time. Each round reads the next four bytes of every word
// in a run that the bytes so far leave equal, in one pass that asks for the
// words well ahead of their use.
void CIndexWordTable::SortWords(std::vector<std::uint64_t>& order) const
{
    constexpr std::size_t kAhead = 2 * kFetchBatch;
    std::vector<std::uint64_t> scratch;
    std::vector<CRange> runs{{0, order.size()}};
    for (std::size_t depth = 0; !runs.empty(); depth += 4) {
        // The words of all the runs, in order; a second walk runs ahead.
        struct CWalk {
            const std::vector<CRange>& runs;
            std::size_t run = 0;
            std::size_t at = runs.empty() ? 0 : runs[0].begin;
            bool More() const { return run < runs.size(); }
            std::size_t Next()
            {
                const std::size_t index = at++;
                if (at == runs[run].end && ++run < runs.size())
                    at = runs[run].begin;
                return index;
            }
        };
        CWalk walk{runs};
        CWalk ahead{runs};
        for (std::size_t k = 0; k < kAhead && ahead.More(); ++k)
            __builtin_prefetch(Record(RefOf(order[ahead.Next()])));
        while (walk.More()) {
            if (ahead.More())
                __builtin_prefetch(Record(RefOf(order[ahead.Next()])));
            std::uint64_t& entry = order[walk.Next()];
            entry = (std::uint64_t{FoldedBytes(Word(RefOf(entry)), depth)} << 32) | RefOf(entry);
        }

        std::vector<CRange> next;
        for (const CRange& run : runs) {
            const auto first = order.begin() + static_cast<std::ptrdiff_t>(run.begin);
            const auto last = order.begin() + static_cast<std::ptrdiff_t>(run.end);
            if (std::all_of(first, last, [](std::uint64_t entry) { return KeyOf(entry) == 0; })) {
                // Every word ended before `depth`: equal once folded, so
                // equally long; the raw bytes decide (trail bytes keep their
                // case).
                std::sort(first, last,
                          [this](std::uint64_t a, std::uint64_t b) { return Word(RefOf(a)) < Word(RefOf(b)); });
                continue;
            }
            SortByKey(&*first, &*first + (last - first), scratch);
            for (std::size_t i = run.begin; i < run.end;) {
                std::size_t j = i + 1;
                while (j < run.end && KeyOf(order[j]) == KeyOf(order[i]))
                    ++j;
                if (j - i > 1)
                    next.push_back({i, j});
                i = j;
            }
        }
        runs.swap(next);
    }
}

// Words and postings lie all over memory, and a node needs both. The fetcher
// walks the tree in the writer's order, a few batches of nodes ahead: it asks
// for the words of a batch, and a batch later, when they are there, for the
// postings that the words point at.
class CIndexWordTable::CNodeFetcher {
public:
    static constexpr std::size_t kBatch = kFetchBatch;

    CNodeFetcher(const CIndexWordTable& table, const std::vector<std::uint64_t>& order) : m_table(table), m_order(order)
    {
        if (!order.empty())
            m_pending.push_back({0, order.size()});
        FetchWords(0);
        FetchWords(1);
        FetchPostings(0);
    }

    // Before the writer's next batch: the postings of the batch after it, the
    // words of the one after that.
    void Advance()
    {
        FetchPostings((m_nBatch + 1) % 2);
        FetchWords(m_nBatch % 2);
        ++m_nBatch;
    }

private:
    void FetchWords(std::size_t slot)
    {
        std::size_t& count = m_counts[slot];
        for (count = 0; count < kBatch && !m_pending.empty(); ++count) {
            const CRange range = m_pending.back();
            m_pending.pop_back();
            const std::size_t mid = range.begin + (range.end - range.begin) / 2;
            if (mid + 1 < range.end)
                m_pending.push_back({mid + 1, range.end});
            if (range.begin < mid)
                m_pending.push_back({range.begin, mid});
            const std::uint32_t ref = RefOf(m_order[mid]);
            m_refs[slot][count] = ref;
            __builtin_prefetch(m_table.Record(ref));
        }
    }
    void FetchPostings(std::size_t slot)
    {
        for (std::size_t i = 0; i < m_counts[slot]; ++i) {
            const std::uint32_t begin = m_table.Field(m_refs[slot][i]);
            if (begin < m_table.m_nGrouped)
                __builtin_prefetch(m_table.m_grouped.As<CGrouped>() + begin);
        }
    }

    const CIndexWordTable& m_table;
    const std::vector<std::uint64_t>& m_order;
    std::vector<CRange> m_pending;  // the tree's pre-order, as in the writer
    std::array<std::array<std::uint32_t, kBatch>, 2> m_refs{};
    std::array<std::size_t, 2> m_counts{};
    std::size_t m_nBatch = 0;
};

// The bytes StoreNodeHead, StorePosting and StoreNodeEnd write, put in one
// buffer and handed to the writer at once: a word of many postings costs a
// few stores per posting instead of a call.
void CIndexWordTable::StoreNode(std::uint32_t ref, std::vector<unsigned char>& scratch, CByteWriter& writer) const
{
    const std::uint32_t begin = Field(ref);
    const std::uint32_t next = NextRef(ref);
    const std::uint32_t end = next == kNone ? m_nGrouped : Field(next);
    const std::string_view word = Word(ref);
    if (word.size() > kMaxIndexWord) {
        StoreNodeHead(writer, word, end - begin);  // throws
        return;
    }
    const std::size_t count = end - begin;
    scratch.resize(1 + word.size() + 1 + 4 + count * kPostingBytes + 4);
    unsigned char* p = scratch.data();
    *p++ = static_cast<unsigned char>(word.size() + 1);
    std::memcpy(p, word.data(), word.size());
    p += word.size();
    *p++ = 0;
    p = PutDWord(p, static_cast<std::uint32_t>(count));
    const CGrouped* const grouped = m_grouped.As<CGrouped>();
    const bool oneFile = m_fileFirstSerial.size() == 1;
    for (std::uint32_t i = end; i-- > begin;) {
        const CGrouped& posting = grouped[i];
        // The last dictionary whose lines begin at or before this one; the
        // dictionaries without lines before it share its first serial.
        auto it = m_fileFirstSerial.begin();
        if (!oneFile)
            it = std::upper_bound(m_fileFirstSerial.begin(), m_fileFirstSerial.end(), posting.serial) - 1;
        // Offset, LineNumber, FileID, Type: little-endian.
        p = PutDWord(p, posting.offset & ~kInsideBit);
        p = PutDWord(p, posting.serial - *it + 1);
        const auto fileID = static_cast<std::uint16_t>(it - m_fileFirstSerial.begin());
        *p++ = static_cast<unsigned char>(fileID);
        *p++ = static_cast<unsigned char>(fileID >> 8);
        *p++ = (posting.offset & kInsideBit) ? kTypeInParentheses : kTypeOrdinary;
    }
    PutDWord(p, kPostingTerminator);
    writer.Write(scratch.data(), scratch.size());
}

void CIndexWordTable::StoreIndexFile(std::size_t file, CByteWriter& writer) const
{
    const CFileGroup& words = m_files[file];
    const std::uint32_t* const byGroup = m_byGroup.As<std::uint32_t>();
    std::vector<std::uint64_t> order(byGroup + words.begin, byGroup + words.end);
    SortWords(order);

    // A balanced tree in pre-order: the middle word of a range is its root.
    // The stack holds the greater halves whose flag is still due.
    writer.WriteByte(kIndexVersion);
    CNodeFetcher fetcher(*this, order);
    std::size_t written = 0;
    std::vector<unsigned char> scratch;
    std::vector<CRange> pending;
    CRange range{0, order.size()};
    for (;;) {
        if (written++ % CNodeFetcher::kBatch == 0)
            fetcher.Advance();
        const std::size_t mid = range.begin + (range.end - range.begin) / 2;
        StoreNode(RefOf(order[mid]), scratch, writer);
        const bool less = mid > range.begin;
        writer.WriteByte(less ? 1 : 0);
        if (less) {
            pending.push_back({mid + 1, range.end});
            range = {range.begin, mid};
            continue;
        }
        CRange greater{mid + 1, range.end};
        for (;;) {
            const bool present = greater.begin < greater.end;
            writer.WriteByte(present ? 1 : 0);
            if (present)
                break;
            if (pending.empty())
                return;
            greater = pending.back();
            pending.pop_back();
        }
        range = greater;
    }
}

std::size_t CIndexWordTable::IndexFileBytes(std::size_t file) const
{
    // The version byte; per word its head, postings and end, and its two
    // flags (every node has a less flag and a greater flag).
    const CFileGroup& words = m_files[file];
    const std::uint32_t* const byGroup = m_byGroup.As<std::uint32_t>();
    std::size_t bytes = 1;
    for (std::size_t i = words.begin; i < words.end; ++i) {
        const std::uint32_t ref = byGroup[i];
        const std::uint32_t next = NextRef(ref);
        const std::uint32_t end = next == kNone ? m_nGrouped : Field(next);
        bytes += 1 + Word(ref).size() + 1 + 4 + std::size_t{end - Field(ref)} * kPostingBytes + 4 + 2;
    }
    return bytes;
}
