/*
 * Checks the stored form of a word tree and the two ways of reading it back. Trees are built in
 * memory, turned into bytes by StoreTree, and then either loaded whole or scanned for one word by
 * FindWord. Load reads the version byte itself, while a scan expects its caller to have read it.
 * After a hit the reader stands at the found node's first posting, which the tests read next. Some
 * inputs are edited or written by hand to cover cut files, other versions and odd counts.
 */
#include "index/string_tree_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/file_exception.h"
#include "support/index_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Eleven bytes: offset and line number in four bytes each, the file ID in two and the type in one,
// low byte first.
const Bytes kApplePosting = {0xD2, 0x04, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01};

// The smallest complete file: one node "apple" with one posting.
const Bytes kSmallest = Concat({{0x04, 0x06, 'a', 'p', 'p', 'l', 'e', 0x00, 0x01, 0x00, 0x00, 0x00},
                                kApplePosting,
                                {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}});

TEST(IndexStore, SmallestFileAndPostingLayout)
{
    // 12 bytes up to and including the count, 11 for the posting and 6 for the terminator and the
    // two child flags.
    ASSERT_EQ(kSmallest.size(), 29u);
    EXPECT_EQ(StoreTree(MakeNode("apple", {{1234, 56, 3, 1}})), kSmallest);
}

TEST(IndexStore, LessChildFollowsItsFlagAndGreaterFlagComesAfterIt)
{
    auto root = MakeNode("m", {{1, 1, 0, 0}});
    root->m_pLess = MakeNode("b", {{2, 2, 0, 0}});
    // length, word, count 1, posting (Offset, LineNumber, FileID 0, Type 0), terminator
    auto record = [](char letter, unsigned char n) {
        return Bytes{0x02, static_cast<unsigned char>(letter), 0x00, 0x01, 0, 0, 0, n, 0, 0, 0, n, 0, 0, 0, 0x00, 0x00,
                     0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    };
    // After m's postings comes flag 1 and then b's whole record with its own two zero flags. Only
    // then does m's greater flag follow, so a reader must finish the less subtree before it can
    // know whether a greater child exists.
    Bytes expected = Concat({{0x04}, record('m', 1), {0x01}, record('b', 2), {0x00, 0x00}, {0x00}});
    EXPECT_EQ(StoreTree(std::move(root)), expected);
}

TEST(IndexStore, WordLengthLimit)
{
    // The length byte counts the closing zero too: 254 letters give 255, the most a byte holds,
    // and one more letter is refused.
    Bytes stored = StoreTree(MakeNode(std::string(254, 'w'), {{0, 1, 0, 0}}));
    EXPECT_EQ(stored[1], 255);
    EXPECT_THROW(StoreTree(MakeNode(std::string(255, 'w'), {{0, 1, 0, 0}})), CFileException);
}

TEST(IndexLoad, RoundTripKeepsTreeAndPostings)
{
    auto root = MakeNode("m", {{10, 1, 0, 0}, {20, 2, 1, 2}});
    root->m_pLess = MakeNode("b", {{30, 3, 0, 0}});
    root->m_pGreater = MakeNode("x", {{40, 4, 2, 1}});
    root->m_pLess->m_pGreater = MakeNode("c", {{50, 5, 0, 0}});
    Bytes stored = StoreTree(std::move(root));

    CByteReader reader(stored, "mem");
    CStringTreeIndex loaded;
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(reader.Consumed(), stored.size());
    const CINode& m = *loaded.m_pRoot;
    EXPECT_EQ(m.Word(), "m");
    ASSERT_EQ(m.m_pOffsets->m_count, 2u);
    EXPECT_EQ(m.m_pOffsets->m_offsets[1], 20);
    EXPECT_EQ(m.m_pOffsets->m_fileIDs[1], 1);
    EXPECT_EQ(m.m_pOffsets->m_types[1], 2);
    EXPECT_EQ(m.m_pLess->Word(), "b");
    EXPECT_EQ(m.m_pLess->m_pGreater->Word(), "c");
    EXPECT_EQ(m.m_pGreater->Word(), "x");
    EXPECT_EQ(m.m_pGreater->m_pOffsets->m_lineNumbers[0], 4u);
    EXPECT_EQ(StoreIndex(loaded), stored);
}

// A stored count is a hint for the room to reserve, never more than the
// bytes that follow can hold; the postings themselves decide the count.
TEST(IndexLoad, CountBeyondThePostingsReservesNoRoomForThem)
{
    Bytes stored = kSmallest;
    stored[8] = stored[9] = stored[10] = stored[11] = 0xFF;  // count 0xFFFFFFFF, one posting
    CByteReader reader(stored, "mem");
    CStringTreeIndex loaded;
    ASSERT_TRUE(loaded.Load(reader));
    const COffset& postings = *loaded.m_pRoot->m_pOffsets;
    EXPECT_EQ(postings.m_count, 1u);
    EXPECT_EQ(postings.m_offsets[0], 1234);
    // Only 17 bytes follow the count, enough for one posting of 11, so the false count brings no
    // more than the default room.
    EXPECT_EQ(postings.m_capacity, COffset::kDefaultCapacity);

    // A truthful count is room enough for all its postings at once.
    auto node = MakeNode("many", {});
    for (int i = 0; i < 300; ++i)
        node->m_pOffsets->Add(i, static_cast<std::uint32_t>(i + 1), 0, 0);
    const Bytes large = StoreTree(std::move(node));
    CByteReader largeReader(large, "mem");
    // Loading into the same index replaces the tree it held. Reserving from the count gives
    // exactly 300 slots, where growing from the default 25 could overshoot.
    ASSERT_TRUE(loaded.Load(largeReader));
    EXPECT_EQ(loaded.m_pRoot->m_pOffsets->m_count, 300u);
    EXPECT_EQ(loaded.m_pRoot->m_pOffsets->m_capacity, 300u);
}

TEST(IndexLoad, VersionAndTruncation)
{
    for (unsigned char version : {3, 5}) {
        Bytes other = kSmallest;
        other[0] = version;
        CByteReader reader(other, "mem");
        CStringTreeIndex index;
        // A foreign version is a plain false, while a cut file below throws; callers have to
        // handle both.
        EXPECT_FALSE(index.Load(reader));
        EXPECT_EQ(reader.Consumed(), 1u) << "read past the version byte " << int(version);
    }
    // From an empty file up to 28 of the 29 bytes, where only the last child flag is missing.
    for (std::size_t cut = 0; cut < kSmallest.size(); ++cut) {
        Bytes part(kSmallest.begin(), kSmallest.begin() + static_cast<long>(cut));
        CByteReader reader(part, "mem");
        CStringTreeIndex index;
        try {
            index.Load(reader);
            ADD_FAILURE() << "no error at length " << cut;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::endOfFile) << cut;
        }
    }
}

TEST(COffsetTest, UnusedSlotsAndGrowth)
{
    COffset offsets;
    EXPECT_EQ(offsets.m_capacity, 25u);
    EXPECT_EQ(offsets.m_offsets[24], -1);
    EXPECT_EQ(offsets.m_fileIDs[0], -1);
    for (int i = 0; i < 30; ++i)
        offsets.Add(i, static_cast<std::uint32_t>(i), 0, 0);
    EXPECT_EQ(offsets.m_count, 30u);
    EXPECT_GE(offsets.m_capacity, 30u);
    EXPECT_EQ(offsets.m_offsets[29], 29);
    // A last slot past the 30 added ones must hold the unused mark -1; with a capacity of exactly
    // 30 it holds the last value added, 29.
    EXPECT_EQ(offsets.m_offsets[offsets.m_capacity - 1], offsets.m_capacity > 30 ? -1 : 29);
}

// A chain of single children, as a builder that never balances would write.
std::unique_ptr<CINode> Chain(int depth, bool less)
{
    auto root = MakeNode("w0", {{0, 1, 0, 0}});
    CINode* tail = root.get();
    for (int i = 1; i < depth; ++i) {
        // A reference to the owning pointer inside the current tail. tail itself owns nothing and
        // moves on only once the slot holds the new node.
        auto& slot = less ? tail->m_pLess : tail->m_pGreater;
        slot = MakeNode("w" + std::to_string(i), {{i, static_cast<std::uint32_t>(i), 0, 0}});
        tail = slot.get();
    }
    return root;
}

TEST(IndexWalk, DegenerateTreesOfGreatDepth)
{
    // Storing, loading, scanning and destroying the tree must all cope with this depth; one nested
    // call per level could exhaust the stack.
    constexpr int kDepth = 100000;
    for (bool less : {true, false}) {
        Bytes stored = StoreTree(Chain(kDepth, less));
        {
            CByteReader reader(stored, "mem");
            CStringTreeIndex index;
            ASSERT_TRUE(index.Load(reader));
            EXPECT_EQ(reader.Consumed(), stored.size());
        }
        {
            CByteReader reader(stored, "mem");
            reader.ReadByte();
            CStringTreeIndex scan;
            int nodes = 0;
            ASSERT_TRUE(scan.FindWord("w" + std::to_string(kDepth - 1), reader, [&] { ++nodes; }));
            EXPECT_EQ(nodes, kDepth);
            // The last word was stored with its index as offset, so 99999 shows that the scan
            // stopped right before the posting.
            EXPECT_EQ(static_cast<std::int32_t>(reader.ReadDWord()), kDepth - 1);
        }
        {
            CByteReader reader(stored, "mem");
            reader.ReadByte();
            CStringTreeIndex scan;
            EXPECT_FALSE(scan.FindWord("absent", reader));
            EXPECT_EQ(reader.Consumed(), stored.size());
        }
    }
}

TEST(IndexWalk, StopsAtTheFoundNodeAndComparesExactly)
{
    auto root = MakeNode("m", {{100, 1, 0, 0}});
    root->m_pLess = MakeNode("b", {{200, 2, 0, 0}, {300, 3, 0, 0}});
    // Apple sorts before m in bytes and still hangs on the greater side. It is found as the third
    // node, because the scan goes through the nodes in stored order and does not choose a side by
    // comparing.
    root->m_pGreater = MakeNode("Apple", {{400, 4, 0, 0}});
    Bytes stored = StoreTree(std::move(root));

    struct Case {
        const char* key;
        bool found;
        std::int32_t firstOffset;
        int nodes;
    };
    const Case cases[] = {
        {"m", true, 100, 1},
        {"b", true, 200, 2},
        {"Apple", true, 400, 3},
        {"apple", false, 0, 3},  // case distinguished
        {"mm", false, 0, 3},
        {"", false, 0, 3},
    };
    for (const Case& c : cases) {
        CByteReader reader(stored, "mem");
        reader.ReadByte();
        CStringTreeIndex scan;
        int nodes = 0;
        EXPECT_EQ(scan.FindWord(c.key, reader, [&] { ++nodes; }), c.found) << c.key;
        EXPECT_EQ(nodes, c.nodes) << c.key;
        if (c.found) {
            EXPECT_EQ(static_cast<std::int32_t>(reader.ReadDWord()), c.firstOffset) << c.key;
        }
    }
}

TEST(IndexWalk, OddButReadableRecords)
{
    // A length byte of 0, a count that disagrees with the postings, and a word
    // whose stored bytes lack the zero: the terminator and the length rule.
    Bytes stored = {0x04,
                    0x00, 0x05, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                    0x03, 'a', 'b', 'c', 0x09, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                    0x00};
    CByteReader reader(stored, "mem");
    reader.ReadByte();
    CStringTreeIndex scan;
    // The root claims 5 postings but holds one, so the scan has to skip to the terminator and not
    // by the count. The length of 3 covers just the letters, and the word still reads as "abc".
    ASSERT_TRUE(scan.FindWord("abc", reader));
    EXPECT_EQ(reader.ReadDWord(), 7u);
}

}  // namespace
