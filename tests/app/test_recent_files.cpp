// The four recent files and how they reach the profile.
#include <algorithm>

#include "app/recent_file_list.h"
#include "profile/profile.h"
#include "support/index_fixture.h"

namespace {

class RecentFileListTest : public CTempDirTest {};

// Empty slots are copied too, so a comparison checks the position of each path and not just which
// paths are there.
std::vector<std::string> Slots(const CRecentFileList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < CRecentFileList::kSize; ++i)
        out.push_back(list[i]);
    return out;
}

TEST_F(RecentFileListTest, AddPutsThePathFirstAndMovesAKnownOneUp)
{
    CRecentFileList list;
    for (const char* path : {"/a", "/b", "/c", "/d", "/e"})
        list.Add(path);
    // Five paths went into four slots, so the oldest, /a, has dropped off the end.
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"/e", "/d", "/c", "/b"}));
    list.Add("/c");
    // A known path moves without using up a slot: /b, the last one, stays.
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"/c", "/e", "/d", "/b"}));
    // Letter case tells paths apart.
    list.Add("/C");
    // As /C counts as a new path, it pushes /b out, while /c is kept beside it.
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"/C", "/c", "/e", "/d"}));
    list.Remove(1);
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"/C", "/e", "/d", ""}));
    EXPECT_EQ(list.GetShownCount(), 3);
}

TEST_F(RecentFileListTest, WriteStopsAtTheFirstEmptySlotAndReadTakesEverySlot)
{
    CRecentFileList list;
    list.Add("/texts/earlier.txt");
    list.Add("/texts/Later.txt");
    list.WriteList();
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "-"), "/texts/Later.txt");
    EXPECT_EQ(GetProfileString("Recent File List", "File2", "-"), "/texts/earlier.txt");
    // The "-" is the default passed in, so getting it back means the profile gave no value for
    // that key.
    EXPECT_EQ(GetProfileString("Recent File List", "File3", "-"), "-");
    EXPECT_EQ(GetProfileString("Recent File List", "File4", "-"), "-");

    // With File4 filled and File3 absent the list has a gap. Reading keeps each path in its
    // numbered slot, but the shown count stops at the gap: 2, though three slots are filled.
    ASSERT_TRUE(WriteProfileString("Recent File List", "File4", "/texts/fourth.txt"));
    CRecentFileList read;
    read.ReadList();
    EXPECT_EQ(Slots(read), (std::vector<std::string>{"/texts/Later.txt", "/texts/earlier.txt", "", "/texts/fourth.txt"}));
    EXPECT_EQ(read.GetShownCount(), 2);
}

struct CDropCase {
    const char* name;
    int nDropped;  // slot removed after a run that wrote all four
};

// Runs the same check with the dropped entry in each of the four positions, since the entries that
// move up differ with the slot.
class RecentFileDropTest : public RecentFileListTest, public ::testing::WithParamInterface<CDropCase> {};

// A dropped entry (a file that no longer opens) must not come back from the
// keys an earlier run wrote.
TEST_P(RecentFileDropTest, WhatIsReadBackIsWhatWasShown)
{
    CRecentFileList list;
    for (const char* path : {"/d", "/c", "/b", "/a"})
        list.Add(path);
    // This first write fills File1 to File4. The second has one entry fewer, so the old File4 is
    // the value that could come back, as a repeat of the last path or as the dropped one.
    list.WriteList();
    list.Remove(GetParam().nDropped);
    list.WriteList();

    CRecentFileList read;
    read.ReadList();
    EXPECT_EQ(Slots(read), Slots(list));
    EXPECT_EQ(read.GetShownCount(), 3);
    std::vector<std::string> shown = Slots(read);
    shown.resize(3);
    // The empty fourth slot is cut off first; sorting then puts equal paths side by side, which
    // adjacent_find needs to see a repeat.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "an entry listed twice";
}

INSTANTIATE_TEST_SUITE_P(Slots, RecentFileDropTest,
                         ::testing::Values(CDropCase{"First", 0}, CDropCase{"Second", 1}, CDropCase{"Third", 2},
                                           CDropCase{"Last", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecentFileListTest, AFreshProfileGetsNoKeysForEmptySlots)
{
    CRecentFileList list;
    list.Add("/only.txt");
    list.WriteList();
    for (const char* key : {"File2", "File3", "File4"})
        EXPECT_EQ(GetProfileString("Recent File List", key, "-"), "-") << key;
}

}  // namespace
