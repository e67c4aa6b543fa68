/*
 * Checks CSortedStringList from the outside: the order and links of its entries, sorted insertion,
 * cached lengths, access by row, the blocks that hold its bytes, and its change counts. A typical
 * test fills a small list, changes it, and hands it to ExpectEntries, which reads the list back
 * through several independent routes. Sorted insertion is driven by a table that also fixes how
 * far each walk goes. Later tests apply the same change to a list of text rows and to a list of
 * nodes and compare the two. Positions and string views point into a list's own storage, so the
 * order of reads, removals and RemoveAll matters wherever a test holds one across a change.
 */
#include "doc/sorted_string_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// Copies the entries head to tail. GetNext returns the entry at `pos` and moves `pos` on, leaving
// it null after the tail, which ends the loop. The copies are std::string, so the result stays
// valid when the list changes afterwards.
Entries Forward(const CSortedStringList& list)
{
    Entries out;
    for (auto pos = list.GetHeadPosition(); pos;)
        out.emplace_back(list.GetNext(pos));
    return out;
}

// The mirror of Forward: it follows the backward links from the tail, so a link broken in one
// direction only shows up as a difference between the two results.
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
    // Backward yields tail to head, so it is turned round before the comparison; {"c", "b", "a"}
    // must match an expected {"a", "b", "c"}.
    EXPECT_EQ(Entries(back.rbegin(), back.rend()), expected);
    Entries ranged;
    for (std::string_view s : list)
        ranged.emplace_back(s);
    EXPECT_EQ(ranged, expected);
    EXPECT_EQ(list.GetCount(), expected.size());
    EXPECT_EQ(list.IsEmpty(), expected.empty());
    // Head and tail are read only when something is expected, since `expected.front()` and
    // `expected.back()` are undefined on an empty vector.
    if (!expected.empty()) {
        EXPECT_EQ(list.GetHead(), expected.front());
        EXPECT_EQ(list.GetTail(), expected.back());
    }
}

// Appends in the given order without sorting, so a test can set up a list that is not sorted, as
// UniqueStopsAtFirstEqual does.
void Fill(CSortedStringList& list, const Entries& entries)
{
    for (const auto& s : entries)
        list.AddTail(s);
}

// Selects the insertion a table row exercises: AddSorted, AddSortedUnique or AddSortedCase, in
// that order.
enum class EInsert { sorted, unique, sortedCase };

// One insertion into a prepared list. `expectedPumps` counts the entries the walk looks at,
// including the one it stops on: adding "banana" to apple, Banana, cherry looks at apple, passes
// the equal Banana and stops at the greater cherry, which makes 3. An empty list gives 0.
struct SortedCase {
    const char* name;
    Entries initial;
    EInsert how;
    std::string add;
    Entries expected;
    bool expectedResult;  // AddSortedUnique only
    int expectedPumps;
};

// The walk goes from the head and inserts before the first greater entry, so an equal one stays in
// front of the new one. In the case-sensitive rows bytes decide: "B" (0x42) is below "a" (0x61)
// and lands at the head after one look. The high-byte row needs bytes compared as unsigned, since
// as a signed char 0x82 would be negative and sort before "a". AddSortedUnique also stops at an
// equal entry, returns true and inserts nothing.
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
    // Set after Fill, so that the count can come only from the insertion under test.
    list.SetPump([&pumps] { ++pumps; });
    // Stays false for the two insertions whose result is not read, which is why their table rows
    // expect false.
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

// The case name becomes part of the test name, so each must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, SortedInsertTest, ::testing::ValuesIn(kSortedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortedStringList, SortedInsertionsWithoutPumpBuildASortedList)
{
    CSortedStringList list;
    for (const char* s : {"pear", "Apple", "fig", "apple", "Fig", "banana"})
        list.AddSorted(s);
    // Equal entries keep their order of arrival: "Apple" came before "apple", and "fig" before
    // "Fig".
    ExpectEntries(list, {"Apple", "apple", "banana", "fig", "Fig", "pear"});

    CSortedStringList unique;
    for (const char* s : {"pear", "Apple", "fig", "apple", "Fig", "banana"})
        unique.AddSortedUnique(s);
    // The first spelling to arrive is the one kept, so the later "apple" and "Fig" leave no trace.
    ExpectEntries(unique, {"Apple", "banana", "fig", "pear"});
}

// -1 marks a cache as unset. The getters fill an unset cache from the entries and from then on
// return it as it is; the Compute methods walk the list again.
TEST(SortedStringList, CachesStartUnsetAndFollowTheirRules)
{
    CSortedStringList list;
    // Asking an empty list must leave the caches unset; otherwise the getters below would go on
    // answering -1 once entries exist.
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
    // The empty entry is the new minimum of 0, just as the 11-byte one above is the new maximum,
    // yet both getters must still give the old 5 and 2 until a Compute call walks the list.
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
    // The longest entry left is "abcdefgh" with 8 bytes, but the cache still says 11: it is an
    // upper bound after a removal, not an exact length.
    EXPECT_EQ(list.GetMaxLength(), 11);

    list.RemoveAll();
    EXPECT_EQ(list.m_nMaxLength, -1);
    EXPECT_EQ(list.m_nMinLength, -1);
    EXPECT_EQ(list.GetMaxLength(), -1);
    EXPECT_EQ(list.GetMinLength(), -1);
    EXPECT_EQ(list.ComputeMaxLength(), -1);
}

// The walk starts from the cached value. With 10 in the cache a 3-byte entry changes nothing,
// while a 12-byte one raises it to 12.
TEST(SortedStringList, ComputeMaxLengthOnlyRaisesTheCache)
{
    CSortedStringList list;
    list.AddTail("abc");
    list.m_nMaxLength = 10;
    EXPECT_EQ(list.ComputeMaxLength(), 10);
    list.AddTail(std::string(12, 'x'));
    EXPECT_EQ(list.ComputeMaxLength(), 12);
}

// What ComputeMaxLength finds on an unset cache is the longest entry there
// is, whatever changed the list before.
TEST(SortedStringList, ComputeMaxLengthFindsTheLongestEntryAfterEveryChange)
{
    CSortedStringList list;
    // Clears the cache before computing, because ComputeMaxLength never lowers a value it finds
    // there and a removal would otherwise go unnoticed.
    auto longest = [&] {
        list.m_nMaxLength = -1;
        return list.ComputeMaxLength();
    };
    EXPECT_EQ(longest(), -1);
    list.AddTail("abc");
    list.AddTail("abcdef");
    EXPECT_EQ(longest(), 6);
    list.InsertBefore(list.GetTailPosition(), std::string(9, 'x'));
    EXPECT_EQ(longest(), 9);
    list.AddSorted("a");
    list.AddHead(std::string(7, 'y'));
    EXPECT_EQ(longest(), 9);
    // The list is now the 7-byte head, "a", "abc", the 9-byte entry and "abcdef". Each removal
    // below takes one entry from it, so the expected maximum falls from 9 to 7 and then to 6.
    list.RemoveAt(list.Find(std::string(9, 'x')));
    EXPECT_EQ(longest(), 7);
    list.RemoveHead();
    EXPECT_EQ(longest(), 6);
    list.RemoveAt(list.Find("abc"));  // not the longest
    EXPECT_EQ(longest(), 6);
    list.RemoveTail();
    list.RemoveTail();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(longest(), -1);
    list.AddTail("ab");
    EXPECT_EQ(longest(), 2);
    list.RemoveAll();
    EXPECT_EQ(longest(), -1);
    list.AddTail(std::string(4, 'z'));
    EXPECT_EQ(longest(), 4);
}

// The counterpart for the minimum: the cached 2 wins over a 4-byte entry, then the 1-byte entry
// wins over the cached 2.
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
    // The literal is split because a hex escape takes every hex digit that follows: written
    // together, the letter "a" would become part of the escape.
    list.AddTail("\x82\xa0" "a");  // one double-byte character and one letter
    EXPECT_EQ(list.GetMaxLength(), 3);
    EXPECT_EQ(list.GetMinLength(), 3);
    EXPECT_EQ(list.GetHead().size(), 3u);
}

TEST(SortedStringList, EntriesEndAtTheFirstNul)
{
    using namespace std::string_literals;
    CSortedStringList list;
    // The s suffix is needed: it keeps the bytes after the NUL in the std::string, so it is the
    // list that has to cut them off. A plain literal converted to a string would already end
    // there.
    list.AddTail("ab\0cd"s);
    list.AddHead("\0xyz"s);
    list.InsertAfter(list.GetHeadPosition(), "p\0q"s);
    ExpectEntries(list, {"", "p", "ab"});
    EXPECT_EQ(list.ComputeMaxLength(), 2);
    // The sorted insertions compare the string as stored.
    list.RemoveAll();
    list.AddTail("b");
    // "B" is what remains of the argument, and it equals the stored "b" when case is ignored, so
    // nothing is inserted. If the bytes after the NUL were compared, this would return false.
    EXPECT_TRUE(list.AddSortedUnique("B\0zzz"s));
    list.AddSortedCase("a\0zzz"s);
    ExpectEntries(list, {"a", "b"});
}

TEST(SortedStringList, InsertAndRemoveKeepLinksRight)
{
    CSortedStringList list;
    // `b` and `d` are held through the insertions and removals of their neighbours and used again
    // further down: a position stays valid until its own entry is removed.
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
    // Removes from the middle, so the entries on both sides must be joined to each other;
    // ExpectEntries checks this in both directions.
    list.RemoveAt(b);
    ExpectEntries(list, {"a", "c", "d"});
    list.InsertBefore(d, "c2");
    ExpectEntries(list, {"a", "c", "c2", "d"});

    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    ExpectEntries(list, {"c", "c2"});
    // Empties the list through RemoveAt rather than RemoveAll. Removing the last entry must clear
    // head and tail together, or the AddHead calls below would link to a removed entry.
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
    // The search begins after the given position, not at it: from row 0 it finds row 2, and from
    // row 2 it finds nothing.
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
    // The returned view points to bytes the list owns. Removing an entry does not release them, so
    // the view can be read until RemoveAll.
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
        // Lengths run from the digits alone up to 2999 bytes more, and the fill letter changes
        // with i, so bytes taken from a neighbouring entry would not compare equal.
        expected.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 3000), 'a' + i % 26));
        if (i == 2500)
            expected.push_back(std::string(3u << 20, 'h'));
    }
    CSortedStringList list;
    // The second round fills the same list after RemoveAll, so anything left over from the first
    // would show up in the count, the order or the maximum length.
    for (int round = 0; round < 2; ++round) {
        for (const auto& s : expected)
            list.AddTail(s);
        ASSERT_EQ(list.GetCount(), expected.size());
        std::size_t i = 0;
        for (std::string_view s : list) {
            // The comparison is made inside ASSERT_TRUE so that a failure prints the index and
            // round, not an entry of up to 3 MB.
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
        // Each pass adds an entry at the head and takes it away again. If a reused node kept old
        // links, the walk over the 100 kept entries would break or show "temp".
        const auto pos = list.AddHead("temp");
        list.RemoveAt(pos);
    }
    for (int i = 0; i < 100; ++i)
        expected.push_back("keep" + std::to_string(i));
    ExpectEntries(list, expected);
}

// Row access agrees with a walk from the head after every kind of change,
// through both the appends that keep the row index and the changes that
// make it rebuild.
TEST(SortedStringList, RowAccessFollowsEveryChange)
{
    // The steps run in order on one list, each on what the one before left, so moving or removing
    // a step changes the rows the later ones meet. The list is not sorted at "addSorted": "bb"
    // goes before "second", the first entry greater than it.
    struct Step {
        const char* name;
        std::function<void(CSortedStringList&)> change;
    };
    const Step steps[] = {
        {"appends", [](CSortedStringList& l) { Fill(l, {"a", "b", "c", "d", "e"}); }},
        {"moreAppends", [](CSortedStringList& l) { Fill(l, {"f", "g"}); }},
        {"addHead", [](CSortedStringList& l) { l.AddHead("head"); }},
        {"insertBeforeMiddle", [](CSortedStringList& l) { l.InsertBefore(l.FindIndex(3), "mid"); }},
        {"insertAfterTail", [](CSortedStringList& l) { l.InsertAfter(l.GetTailPosition(), "tail"); }},
        {"insertAfterMiddle", [](CSortedStringList& l) { l.InsertAfter(l.FindIndex(1), "second"); }},
        {"removeMiddle", [](CSortedStringList& l) { l.RemoveAt(l.FindIndex(4)); }},
        {"removeTail", [](CSortedStringList& l) { l.RemoveTail(); }},
        {"removeHead", [](CSortedStringList& l) { l.RemoveHead(); }},
        {"addSorted", [](CSortedStringList& l) { l.AddSorted("bb"); }},
        {"appendAfterRebuild", [](CSortedStringList& l) { l.AddTail("z"); }},
        {"appendListsOneIndexed",
         [](CSortedStringList& l) {
             CSortedStringList a, b;
             Fill(a, {"a1", "a2"});
             a.BuildRowIndex();
             Fill(b, {"b1"});
             CSortedStringList* others[] = {&a, &b};
             l.AppendLists(others);
         }},
        {"appendListsAllIndexed",
         [](CSortedStringList& l) {
             l.BuildRowIndex();
             CSortedStringList a, empty, b;
             Fill(a, {"c1", "c2"});
             Fill(b, {"d1", "d2", "d3"});
             for (CSortedStringList* other : {&a, &empty, &b})
                 other->BuildRowIndex();
             CSortedStringList* others[] = {&a, &empty, &b};
             l.AppendLists(others);
         }},
        {"appendToJoinedIndex", [](CSortedStringList& l) { Fill(l, {"e1", "e2"}); }},
        {"removeTailsAcrossParts",
         [](CSortedStringList& l) {
             // Six removals take e2, e1, d3, d2, d1 and c2, so they go back through the appended
             // entries and all of list b into list a, leaving "c1" as the tail.
             for (int i = 0; i < 6; ++i)
                 l.RemoveTail();
         }},
        {"appendAfterRemovedParts", [](CSortedStringList& l) { l.AddTail("f1"); }},
        {"removeAll", [](CSortedStringList& l) { l.RemoveAll(); }},
        {"refill", [](CSortedStringList& l) { Fill(l, {"x", "y"}); }},
    };
    CSortedStringList list;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(list);
        // The reference comes from following the links, which does not depend on the row index
        // being checked.
        const Entries walked = Forward(list);
        // Read every row twice: the first read may rebuild the index.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t k = 0; k < walked.size(); ++k) {
                ASSERT_NE(list.FindIndex(k), nullptr) << k;
                EXPECT_EQ(list.GetAt(list.FindIndex(k)), walked[k]) << k;
                EXPECT_EQ(list.GetRow(k), walked[k]) << k;
            }
        }
        // The first row past the end is no error: FindIndex gives null and GetRow an empty string.
        EXPECT_EQ(list.FindIndex(walked.size()), nullptr);
        EXPECT_EQ(list.GetRow(walked.size()), "");
        // Iterating on from a row sees the rest of the list.
        if (!walked.empty()) {
            Entries rest;
            for (auto pos = list.FindIndex(walked.size() / 2); pos;)
                rest.emplace_back(list.GetNext(pos));
            EXPECT_EQ(rest, Entries(walked.begin() + static_cast<long>(walked.size() / 2), walked.end()));
        }
    }
}

// Appends index their rows as they come, across the parts the index grows
// in, so a text read line by line needs no walk at its first paint; only a
// change that moves rows drops the index, and RemoveAll gives it back.
TEST(SortedStringList, AppendsKeepTheRowIndexAcrossItsParts)
{
    CSortedStringList list;
    // An empty list counts as indexed, which is what lets plain appends keep the index without
    // ever building it.
    EXPECT_TRUE(list.HasRowIndex());
    const std::size_t count = 200000;  // several parts
    for (std::size_t i = 0; i < count; ++i)
        list.AddTail(std::to_string(i));
    EXPECT_TRUE(list.HasRowIndex());
    for (std::size_t k = 0; k < count; ++k) {
        // Stops at the first wrong row, since one misplaced part would otherwise report many
        // thousands of failures.
        if (list.GetRow(k) != std::to_string(k)) {
            ADD_FAILURE() << "row " << k << " is " << list.GetRow(k);
            break;
        }
    }
    EXPECT_EQ(list.FindIndex(count), nullptr);
    // A tail removed across a part's start, then appends again.
    for (std::size_t i = 0; i < count - 131071; ++i)
        list.RemoveTail();
    // 200000 - 131071 = 68929 tails were removed, which leaves 131071 entries in rows 0 to 131070.
    // The new entry therefore becomes row 131071 and the count 131072.
    list.AddTail("new");
    EXPECT_TRUE(list.HasRowIndex());
    EXPECT_EQ(list.GetRow(131070), "131070");
    EXPECT_EQ(list.GetRow(131071), "new");
    EXPECT_EQ(list.GetCount(), 131072u);
    // A new head moves each row up by one, so the index is dropped; "new" is now found at row
    // 131072.
    list.AddHead("head");
    EXPECT_FALSE(list.HasRowIndex());
    EXPECT_EQ(list.GetRow(131072), "new");
    EXPECT_TRUE(list.HasRowIndex());  // rebuilt by that call
    list.AddHead("again");
    list.RemoveAll();
    EXPECT_TRUE(list.HasRowIndex());
    list.AddTail("x");
    EXPECT_EQ(list.GetRow(0), "x");
    EXPECT_TRUE(list.HasRowIndex());
}

TEST(SortedStringList, AppendListsMovesEntriesAndTheirMemory)
{
    CSortedStringList list;
    Fill(list, {"one"});
    CSortedStringList a, b, none;
    Fill(a, {"two", "three-longest"});
    Fill(b, {"four"});
    // Summed before the call, because joining hands the blocks over: afterwards the target must
    // hold this total and the sources none.
    const std::size_t blocks = list.GetBlockCount() + a.GetBlockCount() + b.GetBlockCount();
    const std::uint64_t before = list.GetChangeCount();
    const std::uint64_t aBefore = a.GetChangeCount();
    // Keeps the address of the bytes of "two", which becomes row 1 behind "one". The same address
    // after the join proves that the entry was moved, not copied.
    const std::string_view moved = a.GetHead();
    CSortedStringList* others[] = {&a, &none, &b};
    list.AppendLists(others);

    ExpectEntries(list, {"one", "two", "three-longest", "four"});
    EXPECT_EQ(list.ComputeMaxLength(), 13);
    EXPECT_GT(list.GetChangeCount(), before);
    // The source was emptied, so its count has to move too, or a view of `a` would take its old
    // positions for valid.
    EXPECT_GT(a.GetChangeCount(), aBefore);
    // No copy: the entry's bytes are where they were, now held by the list.
    EXPECT_EQ(list.GetRow(1).data(), moved.data());
    EXPECT_EQ(list.GetBlockCount(), blocks);
    for (CSortedStringList* other : others) {
        ExpectEntries(*other, {});
        EXPECT_EQ(other->GetBlockCount(), 0u);
    }
    // Both sides go on as lists of their own.
    a.AddTail("again");
    list.AddTail("five");
    ExpectEntries(a, {"again"});
    ExpectEntries(list, {"one", "two", "three-longest", "four", "five"});
    list.RemoveAll();
    EXPECT_EQ(list.GetBlockCount(), 0u);

    // Nothing to append changes nothing.
    const std::uint64_t unchanged = list.GetChangeCount();
    CSortedStringList* empties[] = {&none};
    list.AppendLists(empties);
    EXPECT_EQ(list.GetChangeCount(), unchanged);
    // A list cannot be joined to itself; the call throws instead of emptying the list it is
    // appending to.
    CSortedStringList* self[] = {&list};
    EXPECT_THROW(list.AppendLists(self), std::invalid_argument);
}

TEST(SortedStringList, ReservedBytesHoldTheEntriesInOneBlock)
{
    const std::string entry(5000, 'x');  // larger than an eighth of a first chunk
    for (const bool reserve : {false, true}) {
        SCOPED_TRACE(reserve ? "reserved" : "not reserved");
        CSortedStringList list;
        // Reserves 10 * 5001 = 50010 bytes, one more per entry than its text. The ten entries then
        // share one string block, which with the block of nodes makes 2; without the reservation
        // there must be more.
        if (reserve)
            list.ReserveBytes(10 * (entry.size() + 1));
        for (int i = 0; i < 10; ++i)
            list.AddTail(entry);
        // The string block (or blocks) and one block of nodes.
        if (reserve)
            EXPECT_EQ(list.GetBlockCount(), 2u);
        else
            EXPECT_GT(list.GetBlockCount(), 2u);
        EXPECT_EQ(list.GetCount(), 10u);
        EXPECT_EQ(list.GetTail(), entry);
    }
}

TEST(SortedStringList, ChangeCountMovesOnEveryChangeAndOnlyThen)
{
    CSortedStringList list;
    std::uint64_t last = list.GetChangeCount();
    // Moves `last` up to the current count after each check, so every call tests the one change
    // just before it. The count has to grow, not merely differ.
    auto expectChanged = [&](const char* what) {
        EXPECT_GT(list.GetChangeCount(), last) << what;
        last = list.GetChangeCount();
    };
    auto expectSame = [&](const char* what) { EXPECT_EQ(list.GetChangeCount(), last) << what; };

    list.AddTail("b");
    expectChanged("AddTail");
    list.AddHead("a");
    expectChanged("AddHead");
    list.InsertAfter(list.GetHeadPosition(), "ab");
    expectChanged("InsertAfter");
    list.InsertBefore(list.GetHeadPosition(), "0");
    expectChanged("InsertBefore");
    list.AddSorted("aa");
    expectChanged("AddSorted");
    EXPECT_TRUE(list.AddSortedUnique("AA"));
    expectSame("AddSortedUnique that found its entry");
    EXPECT_FALSE(list.AddSortedUnique("c"));
    expectChanged("AddSortedUnique");
    list.AddSortedCase("C");
    expectChanged("AddSortedCase");

    // Some of these calls write inside the list: FindIndex may rebuild the row index after the
    // insertions, and the length calls fill caches. None of that changes an entry, so the count
    // must stay.
    list.FindIndex(2);
    list.GetRow(1);
    list.GetMaxLength();
    list.ComputeMinLength();
    list.Find("c");
    for (std::string_view s : list)
        static_cast<void>(s);
    expectSame("reads");

    list.RemoveAt(list.FindIndex(1));
    expectChanged("RemoveAt");
    list.RemoveHead();
    expectChanged("RemoveHead");
    list.RemoveTail();
    expectChanged("RemoveTail");
    list.RemoveAll();
    expectChanged("RemoveAll");
    // Clearing an already empty list counts as a change too, so code that watches the count cannot
    // take it as proof that entries went away.
    list.RemoveAll();
    expectChanged("RemoveAll of an empty list");
}

// What a pane keeps while a lookup pumps: after the list was emptied and
// refilled, the count tells it that its position is stale.
TEST(SortedStringList, AViewSeesThatItsPositionWentStale)
{
    CSortedStringList list;
    Fill(list, {"one", "two", "three"});
    // Taken together with `held`: the position may be used only while the list still reports this
    // count. After RemoveAll the entry behind it is gone, so `held` is not touched again.
    const std::uint64_t taken = list.GetChangeCount();
    const auto held = list.FindIndex(1);
    EXPECT_EQ(list.GetAt(held), "two");

    list.RemoveAll();
    Fill(list, {"uno", "dos", "tres", "cuatro"});
    ASSERT_NE(list.GetChangeCount(), taken);
    // The view takes its row again instead of using `held`.
    EXPECT_EQ(list.GetRow(1), "dos");
}

// Long lines used to get a block each, and each block a copy of the block
// table: 20,000 lines of 3 KB held 20,000 blocks.
TEST(SortedStringList, LongEntriesShareBlocks)
{
    // `maxBlocks` limits everything GetBlockCount reports, nodes included, so it sits above what
    // the strings alone need.
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t length;  // 0: lengths 1 to 6000
        std::size_t maxBlocks;
    };
    const Case cases[] = {
        {"3KB", 5000, 3000, 32},
        {"9KB", 2000, 9000, 32},
        {"300KB", 20, 300000, 40},  // above an eighth of the largest block: one each
        {"mixed", 5000, 0, 32},
    };
    auto entry = [](const Case& c, std::size_t i) {
        // For the mixed case this scatters the lengths over 1 to 6000 in a repeatable way: i = 0
        // gives 1, i = 1 gives 1920, i = 2 gives 3839. The entry can thus be made again for the
        // comparison instead of being stored.
        const std::size_t length = c.length != 0 ? c.length : 1 + (i * 7919) % 6000;
        return std::to_string(i) + std::string(length, static_cast<char>('a' + i % 26));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSortedStringList list;
        for (std::size_t i = 0; i < c.count; ++i)
            list.AddTail(entry(c, i));
        EXPECT_LE(list.GetBlockCount(), c.maxBlocks);
        ASSERT_EQ(list.GetCount(), c.count);
        std::size_t i = 0;
        for (std::string_view s : list) {
            ASSERT_TRUE(s == entry(c, i)) << "entry " << i;
            ++i;
        }
        list.RemoveAll();
        EXPECT_EQ(list.GetBlockCount(), 0u);
    }
}



// A list of text rows over `text`, one row per LF-ended line, the block's
// bytes being the text's.
std::shared_ptr<CSortedStringList::CTextBlock> RowsOf(CSortedStringList& list, const std::string& text)
{
    // Splits the text without its line ends: "one\ntwo\n" gives rows at offsets 0 and 4, each 3
    // bytes long. The text must end with LF, because the search result is used as the row's end
    // unchecked. The block is returned so that the caller decides how long to share it with the
    // list.
    auto block = std::make_shared<CSortedStringList::CTextBlock>(text.size());
    text.copy(block->Data(), text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        list.AppendTextRow(block, pos, lf - pos);
        pos = lf + 1;
    }
    return block;
}

// A list of text rows answers as the same entries held in nodes, and after
// any change but an append of a row it is a node list that took that change:
// every position a caller holds or gets still names the same entry.
TEST(SortedStringList, TextRowsActAsNodesAndTurnIntoThemOnAChange)
{
    const std::string text = "delta\nalpha\n\nCharlie\nbravo\nalpha\n";
    // The same six lines as `text`. The empty one gives the minimum length 0, "Charlie" the
    // maximum 7, and "alpha" stands in rows 1 and 5 so that a search from a position can be
    // checked.
    const Entries lines{"delta", "alpha", "", "Charlie", "bravo", "alpha"};
    struct Case {
        const char* name;
        std::function<void(CSortedStringList&)> change;
    };
    // Each change runs on a fresh pair of lists. As "delta" comes first and is greater, both
    // "beta" and "ALPHA" go in at the head; AddSortedUnique never reaches the "alpha" further on,
    // so that case is an insertion too. The last case takes a position while the list still has
    // rows and inserts before it, so the position must survive the turn into nodes.
    const Case cases[] = {
        {"none", [](CSortedStringList&) {}},
        {"addHead", [](CSortedStringList& l) { l.AddHead("head"); }},
        {"addTail", [](CSortedStringList& l) { l.AddTail("tail"); }},
        {"insertBeforeRow3", [](CSortedStringList& l) { l.InsertBefore(l.FindIndex(3), "x"); }},
        {"insertAfterRow1", [](CSortedStringList& l) { l.InsertAfter(l.FindIndex(1), "y"); }},
        {"insertAfterTail", [](CSortedStringList& l) { l.InsertAfter(l.GetTailPosition(), "z"); }},
        {"removeRow2", [](CSortedStringList& l) { l.RemoveAt(l.FindIndex(2)); }},
        {"removeHead", [](CSortedStringList& l) { l.RemoveHead(); }},
        {"removeTail", [](CSortedStringList& l) { l.RemoveTail(); }},
        {"addSorted", [](CSortedStringList& l) { l.AddSorted("beta"); }},
        {"addSortedUnique", [](CSortedStringList& l) { l.AddSortedUnique("ALPHA"); }},
        {"findThenInsert",
         [](CSortedStringList& l) { l.InsertBefore(l.Find("alpha", l.Find("alpha")), "second"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference: the same lines held in nodes from the start, taking the same change.
        CSortedStringList nodes;
        Fill(nodes, lines);
        c.change(nodes);
        CSortedStringList rows;
        {
            // The local share of the block ends with this scope, before the change and the reads
            // below, so from there on the list alone must keep the bytes alive.
            const auto block = RowsOf(rows, text);
            EXPECT_TRUE(rows.HasTextRows());
            EXPECT_TRUE(rows.HasRowIndex());
            EXPECT_EQ(rows.GetMaxLength(), 7);
            EXPECT_EQ(rows.GetMinLength(), 0);
            EXPECT_EQ(rows.Find("alpha", rows.FindIndex(1)), rows.FindIndex(5));
        }  // the list keeps the block alive
        const std::uint64_t rewrites = rows.GetRewriteCount();
        c.change(rows);
        ExpectEntries(rows, Forward(nodes));
        // Runs one row past the end on purpose, where both lists must answer with an empty string.
        for (std::size_t k = 0; k <= nodes.GetCount(); ++k)
            EXPECT_EQ(rows.GetRow(k), nodes.GetRow(k)) << k;
        EXPECT_EQ(rows.ComputeMaxLength(), nodes.ComputeMaxLength());
        // Names the cases that leave existing rows where they were. An entry added at the tail
        // turns the rows into nodes but does not raise the rewrite count; an insertion elsewhere
        // or a removal does. Only "none" still has text rows afterwards.
        const bool appended = std::string_view(c.name) == "none" || std::string_view(c.name) == "addTail" ||
                              std::string_view(c.name) == "insertAfterTail";
        EXPECT_EQ(rows.GetRewriteCount() == rewrites, appended);
        EXPECT_EQ(rows.HasTextRows(), std::string_view(c.name) == "none");
    }
}

// Segments read into lists of their own are joined as rows, with no node
// made; a node list among them turns them all into nodes. Either way the
// entries outlive the lists and blocks they came from.
TEST(SortedStringList, AppendListsJoinsTextRows)
{
    for (const bool withNodes : {false, true}) {
        SCOPED_TRACE(withNodes ? "into a node list" : "into an empty list");
        CSortedStringList joined;
        if (withNodes)
            joined.AddTail("first");
        {
            // The source lists, and the blocks RowsOf made for them, leave scope before the joined
            // entries are read, so the joined list must hold on to the bytes or have its own
            // copies.
            CSortedStringList a;
            CSortedStringList empty;
            CSortedStringList b;
            RowsOf(a, "one\ntwo\n");
            RowsOf(b, "three\n\nfour\n");
            std::vector<CSortedStringList*> parts{&a, &empty, &b};
            const std::uint64_t changes = joined.GetChangeCount();
            joined.AppendLists(parts);
            EXPECT_NE(joined.GetChangeCount(), changes);
            EXPECT_TRUE(a.IsEmpty());
            EXPECT_TRUE(b.IsEmpty());
        }
        Entries expected{"one", "two", "three", "", "four"};
        // The node list's own entry stays in front, and its presence decides the form of the
        // result: one node entry is enough to leave no text rows.
        if (withNodes)
            expected.insert(expected.begin(), "first");
        ExpectEntries(joined, expected);
        EXPECT_EQ(joined.HasTextRows(), !withNodes);
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(joined.GetAt(joined.FindIndex(k)), expected[k]) << k;
        EXPECT_EQ(joined.FindIndex(expected.size()), nullptr);
        EXPECT_EQ(joined.GetMaxLength(), 5);
        joined.RemoveAll();
        EXPECT_FALSE(joined.HasTextRows());
        EXPECT_EQ(joined.GetBlockCount(), 0u);
    }
}

// A row given to a list of nodes is copied: the block may go at once.
TEST(SortedStringList, ATextRowForANodeListIsCopied)
{
    CSortedStringList list;
    list.AddTail("kept");
    {
        auto block = std::make_shared<CSortedStringList::CTextBlock>(8);
        std::string("abc\ndef\n").copy(block->Data(), 8);
        // Offset 4 and length 3 pick "def" out of the block. The block's last owner here goes at
        // the end of the scope, so the check below would read freed memory if the list had kept
        // only a pointer.
        list.AppendTextRow(block, 4, 3);
    }
    EXPECT_FALSE(list.HasTextRows());
    ExpectEntries(list, {"kept", "def"});
}
}  // namespace
