#include "doc/sorted_string_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

Entries Forward(const CSortedStringList& list)
{
    Entries out;
    for (auto pos = list.GetHeadPosition(); pos;)
        out.emplace_back(list.GetNext(pos));
    return out;
}

Entries Backward(const CSortedStringList& list)
{
    Entries out;
    for (auto pos = list.GetTailPosition(); pos;)
        out.emplace_back(list.GetPrev(pos));
    return out;
}

// Both directions of the links, the range-for and the count must agree.
void ExpectEntries(const CSortedStringList& list, const Entries& expected)
{
    EXPECT_EQ(Forward(list), expected);
    const Entries back = Backward(list);
    EXPECT_EQ(Entries(back.rbegin(), back.rend()), expected);
    Entries ranged;
    for (std::string_view s : list)
        ranged.emplace_back(s);
    EXPECT_EQ(ranged, expected);
    EXPECT_EQ(list.GetCount(), expected.size());
    EXPECT_EQ(list.IsEmpty(), expected.empty());
    if (!expected.empty()) {
        EXPECT_EQ(list.GetHead(), expected.front());
        EXPECT_EQ(list.GetTail(), expected.back());
    }
}

void Fill(CSortedStringList& list, const Entries& entries)
{
    for (const auto& s : entries)
        list.AddTail(s);
}

enum class EInsert { sorted, unique, sortedCase };

struct SortedCase {
    const char* name;
    Entries initial;
    EInsert how;
    std::string add;
    Entries expected;
    bool expectedResult;  // AddSortedUnique only
    int expectedPumps;
};

const SortedCase kSortedCases[] = {
    {"EqualEntryDoesNotStopTheWalk", {"apple", "Banana", "cherry"}, EInsert::sorted, "banana",
     {"apple", "Banana", "banana", "cherry"}, false, 3},
    {"GreatestGoesToTheTail", {"apple", "cherry"}, EInsert::sorted, "zebra", {"apple", "cherry", "zebra"}, false, 2},
    {"IntoAnEmptyList", {}, EInsert::sorted, "zebra", {"zebra"}, false, 0},
    {"SmallestGoesToTheHead", {"banana", "cherry"}, EInsert::sorted, "Apple", {"Apple", "banana", "cherry"}, false,
     1},
    {"CaseBlindIgnoresCase", {"a", "c"}, EInsert::sorted, "B", {"a", "B", "c"}, false, 2},
    {"CaseSensitiveUpperBeforeLower", {"a", "c"}, EInsert::sortedCase, "B", {"B", "a", "c"}, false, 1},
    {"CaseSensitiveEqualGoesAfter", {"a", "b", "c"}, EInsert::sortedCase, "b", {"a", "b", "b", "c"}, false, 3},
    {"CaseSensitiveDistinguishesCase", {"B", "b"}, EInsert::sortedCase, "a", {"B", "a", "b"}, false, 2},
    {"PrefixSortsFirst", {"ab", "abc"}, EInsert::sorted, "a", {"a", "ab", "abc"}, false, 1},
    {"HighBytesSortAfterAscii", {"a", "z"}, EInsert::sorted, "\x82\xa0", {"a", "z", "\x82\xa0"}, false, 2},
    {"UniqueFindsEqualWithoutCase", {"apple", "cherry"}, EInsert::unique, "CHERRY", {"apple", "cherry"}, true, 2},
    {"UniqueInsertsNewEntry", {"apple", "cherry"}, EInsert::unique, "date", {"apple", "cherry", "date"}, false, 2},
    {"UniqueStopsAtFirstEqual", {"cherry", "apple", "cherry"}, EInsert::unique, "cherry",
     {"cherry", "apple", "cherry"}, true, 1},
    {"UniqueInsertsBeforeGreater", {"apple", "cherry"}, EInsert::unique, "banana", {"apple", "banana", "cherry"},
     false, 2},
    {"UniqueIntoEmptyList", {}, EInsert::unique, "x", {"x"}, false, 0},
    // ア (83 41) and ャ (83 61): a trail byte in the A-Z range is not folded.
    {"UniqueKeepsDoubleByteTrailCase", {"\x83\x61"}, EInsert::unique, "\x83\x41", {"\x83\x41", "\x83\x61"}, false, 1},
    {"UniqueFoldsLetterAfterDoubleByte", {"\x83\x41x"}, EInsert::unique, "\x83\x41X", {"\x83\x41x"}, true, 1},
};

class SortedInsertTest : public ::testing::TestWithParam<SortedCase> {};

TEST_P(SortedInsertTest, InsertsAtTheRightPlaceAndPumpsPerEntry)
{
    const SortedCase& c = GetParam();
    CSortedStringList list;
    Fill(list, c.initial);
    int pumps = 0;
    list.SetPump([&pumps] { ++pumps; });
    bool result = false;
    switch (c.how) {
    case EInsert::sorted: list.AddSorted(c.add); break;
    case EInsert::unique: result = list.AddSortedUnique(c.add); break;
    case EInsert::sortedCase: list.AddSortedCase(c.add); break;
    }
    ExpectEntries(list, c.expected);
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(pumps, c.expectedPumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, SortedInsertTest, ::testing::ValuesIn(kSortedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortedStringList, SortedInsertionsWithoutPumpBuildASortedList)
{
    CSortedStringList list;
    for (const char* s : {"pear", "Apple", "fig", "apple", "Fig", "banana"})
        list.AddSorted(s);
    ExpectEntries(list, {"Apple", "apple", "banana", "fig", "Fig", "pear"});

    CSortedStringList unique;
    for (const char* s : {"pear", "Apple", "fig", "apple", "Fig", "banana"})
        unique.AddSortedUnique(s);
    ExpectEntries(unique, {"Apple", "banana", "fig", "pear"});
}

TEST(SortedStringList, CachesStartUnsetAndFollowTheirRules)
{
    CSortedStringList list;
    EXPECT_EQ(list.GetMaxLength(), -1);
    EXPECT_EQ(list.GetMinLength(), -1);

    list.AddTail("ab");
    list.AddTail("abcde");
    EXPECT_EQ(list.GetMaxLength(), 5);
    EXPECT_EQ(list.GetMinLength(), 2);

    // No insertion of any kind touches the caches.
    list.AddTail("abcdefgh");
    list.AddHead("x");
    list.AddSorted("abcdefghijk");
    list.InsertAfter(list.GetHeadPosition(), "");
    EXPECT_EQ(list.GetMaxLength(), 5);
    EXPECT_EQ(list.GetMinLength(), 2);
    EXPECT_EQ(list.m_nMaxLength, 5);

    EXPECT_EQ(list.ComputeMaxLength(), 11);
    EXPECT_EQ(list.GetMaxLength(), 11);
    EXPECT_EQ(list.ComputeMinLength(), 0);
    EXPECT_EQ(list.GetMinLength(), 0);

    // Removal does not touch them either.
    list.RemoveAt(list.Find("abcdefghijk"));
    EXPECT_EQ(list.GetMaxLength(), 11);

    list.RemoveAll();
    EXPECT_EQ(list.m_nMaxLength, -1);
    EXPECT_EQ(list.m_nMinLength, -1);
    EXPECT_EQ(list.GetMaxLength(), -1);
    EXPECT_EQ(list.GetMinLength(), -1);
    EXPECT_EQ(list.ComputeMaxLength(), -1);
}

TEST(SortedStringList, ComputeMaxLengthOnlyRaisesTheCache)
{
    CSortedStringList list;
    list.AddTail("abc");
    list.m_nMaxLength = 10;
    EXPECT_EQ(list.ComputeMaxLength(), 10);
    list.AddTail(std::string(12, 'x'));
    EXPECT_EQ(list.ComputeMaxLength(), 12);
}

TEST(SortedStringList, ComputeMinLengthTakesTheSmallerOfCacheAndEntries)
{
    CSortedStringList list;
    list.AddTail("abcd");
    list.m_nMinLength = 2;
    EXPECT_EQ(list.ComputeMinLength(), 2);
    list.AddTail("a");
    EXPECT_EQ(list.ComputeMinLength(), 1);
}

TEST(SortedStringList, LengthsCountBytes)
{
    CSortedStringList list;
    list.AddTail("\x82\xa0" "a");  // one double-byte character and one letter
    EXPECT_EQ(list.GetMaxLength(), 3);
    EXPECT_EQ(list.GetMinLength(), 3);
    EXPECT_EQ(list.GetHead().size(), 3u);
}

TEST(SortedStringList, EntriesEndAtTheFirstNul)
{
    using namespace std::string_literals;
    CSortedStringList list;
    list.AddTail("ab\0cd"s);
    list.AddHead("\0xyz"s);
    list.InsertAfter(list.GetHeadPosition(), "p\0q"s);
    ExpectEntries(list, {"", "p", "ab"});
    EXPECT_EQ(list.ComputeMaxLength(), 2);
    // The sorted insertions compare the string as stored.
    list.RemoveAll();
    list.AddTail("b");
    EXPECT_TRUE(list.AddSortedUnique("B\0zzz"s));
    list.AddSortedCase("a\0zzz"s);
    ExpectEntries(list, {"a", "b"});
}

TEST(SortedStringList, InsertAndRemoveKeepLinksRight)
{
    CSortedStringList list;
    const auto b = list.AddTail("b");
    list.InsertBefore(b, "a");         // new head
    const auto d = list.InsertAfter(b, "d");  // new tail
    list.InsertAfter(b, "c");          // middle
    list.InsertBefore(nullptr, "0");   // null: head
    list.InsertAfter(nullptr, "e");    // null: tail
    ExpectEntries(list, {"0", "a", "b", "c", "d", "e"});

    list.RemoveAt(list.GetHeadPosition());
    ExpectEntries(list, {"a", "b", "c", "d", "e"});
    list.RemoveAt(list.GetTailPosition());
    ExpectEntries(list, {"a", "b", "c", "d"});
    list.RemoveAt(b);
    ExpectEntries(list, {"a", "c", "d"});
    list.InsertBefore(d, "c2");
    ExpectEntries(list, {"a", "c", "c2", "d"});

    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    ExpectEntries(list, {"c", "c2"});
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetHeadPosition());
    ExpectEntries(list, {});
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);

    // A list emptied by removals takes new entries normally.
    list.AddHead("z");
    list.AddHead("y");
    ExpectEntries(list, {"y", "z"});
}

TEST(SortedStringList, FindAndFindIndex)
{
    CSortedStringList list;
    Fill(list, {"a", "b", "a", "c"});
    const auto first = list.Find("a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, list.GetHeadPosition());
    const auto second = list.Find("a", first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, list.FindIndex(2));
    EXPECT_EQ(list.Find("a", second), nullptr);
    EXPECT_EQ(list.Find("A"), nullptr);  // exact bytes
    EXPECT_EQ(list.GetAt(list.FindIndex(3)), "c");
    EXPECT_EQ(list.FindIndex(4), nullptr);
}

TEST(SortedStringList, RemovedEntriesStayReadableUntilRemoveAll)
{
    CSortedStringList list;
    Fill(list, {"first", "second"});
    const std::string_view head = list.RemoveHead();
    list.AddTail("third");  // may reuse the freed node, not the bytes
    EXPECT_EQ(head, "first");
    ExpectEntries(list, {"second", "third"});
}

TEST(SortedStringList, ManyEntriesAcrossChunksAndRemoveAllThenReuse)
{
    // Enough bytes for several chunks, and one entry larger than any chunk.
    Entries expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 3000), 'a' + i % 26));
        if (i == 2500)
            expected.push_back(std::string(3u << 20, 'h'));
    }
    CSortedStringList list;
    for (int round = 0; round < 2; ++round) {
        for (const auto& s : expected)
            list.AddTail(s);
        ASSERT_EQ(list.GetCount(), expected.size());
        std::size_t i = 0;
        for (std::string_view s : list) {
            ASSERT_TRUE(s == expected[i]) << "entry " << i << " round " << round;
            ++i;
        }
        EXPECT_EQ(list.GetMaxLength(), 3 << 20);
        list.RemoveAll();
        ExpectEntries(list, {});
        EXPECT_EQ(list.GetMaxLength(), -1);
    }
}

TEST(SortedStringList, FreedNodesAreReused)
{
    CSortedStringList list;
    Entries expected;
    for (int i = 0; i < 100; ++i)
        list.AddTail("keep" + std::to_string(i));
    for (int i = 0; i < 1000; ++i) {
        const auto pos = list.AddHead("temp");
        list.RemoveAt(pos);
    }
    for (int i = 0; i < 100; ++i)
        expected.push_back("keep" + std::to_string(i));
    ExpectEntries(list, expected);
}

}  // namespace
