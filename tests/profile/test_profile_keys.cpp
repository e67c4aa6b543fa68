/*
 * Checks the table of profile keys against profiles stored on disk. A fixed profile text is read
 * back through the key enum, so a changed section or name in the table shows up as a value that is
 * no longer found. Each table entry is also read before anything is stored, then written with a
 * value of its own and read again, which brings out wrong defaults and entries that share one
 * stored key. The last two tests touch no profile and compare slot numbers with the numbered key
 * names.
 */
#include "profile/profile_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "profile/profile.h"
#include "support/file_util.h"
#include "support/temp_folder.h"

namespace {

using ProfileKeysTest = CTempDirTest;

// A profile as the program has always written it, each key with a value of
// its own. A name or section changed in the table no longer finds its line.
constexpr std::string_view kKeptProfile =
    "[Index]\nDir=/dict/\n"
    "[Option]\nLeftAuto=2\nRightAuto=3\nLeftManual=4\nRightManual=5\nTextDir=/texts/\n"
    "Inflections=6\nDetectEncoding=7\nMarkWord=8\nLookupMessage=9\nOpenFiles=10\nWrap=11\n"
    "KeepPlacement=12\nNameWindows=13\nWindowKeys=14\nWordNetForms=15\nBaseFormHint=16\nFind=17\n"
    "History=18\nResume=19\nPrintAllPages=20\nWholeText=21\nJoinHyphens=22\n"
    "[Color]\nBkColor=101\nTxtColor=102\nHlTxtColor=103\nHlBkColor=104\n"
    "[Font]\nDisplayFont=-16 0\nDisplayFontFace=Pane\nDispFont=-17 0\nDispFontFace=Chosen\n"
    "[Recent File List]\nFile1=/a.txt\nFile2=/b.txt\nFile3=/c.txt\nFile4=/d.txt\n"
    "[Settings]\nPreviewPages=2\n"
    "[Window]\nLeft=-5\nTop=6\nWidth=700\nHeight=500\nMaximized=1\nTextPaneWidth=300\n"
    "[Session]\nCount=2\nActive=1\n"
    "Text1=1 0 300 /t1.txt\n"
    "Text2=2 0 300 /t2.txt\n"
    "Text3=3 0 300 /t3.txt\n"
    "Text4=4 0 300 /t4.txt\n"
    "Text5=5 0 300 /t5.txt\n"
    "Text6=6 0 300 /t6.txt\n"
    "Text7=7 0 300 /t7.txt\n"
    "Text8=8 0 300 /t8.txt\n"
    "Text9=9 0 300 /t9.txt\n"
    "Text10=10 0 300 /t10.txt\n"
    "Text11=11 0 300 /t11.txt\n"
    "Text12=12 0 300 /t12.txt\n"
    "Text13=13 0 300 /t13.txt\n"
    "Text14=14 0 300 /t14.txt\n"
    "Text15=15 0 300 /t15.txt\n"
    "Text16=16 0 300 /t16.txt\n"
    "Text17=17 0 300 /t17.txt\n"
    "Text18=18 0 300 /t18.txt\n"
    "Text19=19 0 300 /t19.txt\n"
    "Text20=20 0 300 /t20.txt\n"
    "Text21=21 0 300 /t21.txt\n"
    "Text22=22 0 300 /t22.txt\n"
    "Text23=23 0 300 /t23.txt\n"
    "Text24=24 0 300 /t24.txt\n"
    "Text25=25 0 300 /t25.txt\n"
    "Text26=26 0 300 /t26.txt\n"
    "Text27=27 0 300 /t27.txt\n"
    "Text28=28 0 300 /t28.txt\n"
    "Text29=29 0 300 /t29.txt\n"
    "Text30=30 0 300 /t30.txt\n"
    "Text31=31 0 300 /t31.txt\n"
    "Text32=32 0 300 /t32.txt\n";

// Pairs each key with the text its line in kKeptProfile holds, so the two must be edited together.
// No two values within a section are equal, so swapped names there give a mismatch: LeftAuto holds
// 2 and RightAuto 3. An enumerator may differ from its stored name, as findInText does, which
// reads the line Find=17.
constexpr std::pair<EProfileKey, std::string_view> kKeptValues[] = {
    {EProfileKey::indexDir, "/dict/"},
    {EProfileKey::leftAuto, "2"},
    {EProfileKey::rightAuto, "3"},
    {EProfileKey::leftManual, "4"},
    {EProfileKey::rightManual, "5"},
    {EProfileKey::textDir, "/texts/"},
    {EProfileKey::bkColor, "101"},
    {EProfileKey::txtColor, "102"},
    {EProfileKey::hlTxtColor, "103"},
    {EProfileKey::hlBkColor, "104"},
    {EProfileKey::displayFont, "-16 0"},
    {EProfileKey::displayFontFace, "Pane"},
    {EProfileKey::dispFont, "-17 0"},
    {EProfileKey::dispFontFace, "Chosen"},
    {EProfileKey::recentFile1, "/a.txt"},
    {EProfileKey::recentFile2, "/b.txt"},
    {EProfileKey::recentFile3, "/c.txt"},
    {EProfileKey::recentFile4, "/d.txt"},
    {EProfileKey::previewPages, "2"},
    {EProfileKey::inflections, "6"},
    {EProfileKey::detectEncoding, "7"},
    {EProfileKey::markWord, "8"},
    {EProfileKey::lookupMessage, "9"},
    {EProfileKey::openFiles, "10"},
    {EProfileKey::wrap, "11"},
    {EProfileKey::keepPlacement, "12"},
    {EProfileKey::nameWindows, "13"},
    {EProfileKey::windowKeys, "14"},
    {EProfileKey::wordNetForms, "15"},
    {EProfileKey::baseFormHint, "16"},
    {EProfileKey::findInText, "17"},
    {EProfileKey::lookupHistory, "18"},
    {EProfileKey::resumeReading, "19"},
    {EProfileKey::printAllPages, "20"},
    {EProfileKey::wholeText, "21"},
    {EProfileKey::joinHyphens, "22"},
    {EProfileKey::windowLeft, "-5"},
    {EProfileKey::windowTop, "6"},
    {EProfileKey::windowWidth, "700"},
    {EProfileKey::windowHeight, "500"},
    {EProfileKey::windowMaximized, "1"},
    {EProfileKey::textPaneWidth, "300"},
    {EProfileKey::sessionCount, "2"},
    {EProfileKey::sessionActive, "1"},
    {EProfileKey::sessionText1, "1 0 300 /t1.txt"},
    {EProfileKey::sessionText2, "2 0 300 /t2.txt"},
    {EProfileKey::sessionText3, "3 0 300 /t3.txt"},
    {EProfileKey::sessionText4, "4 0 300 /t4.txt"},
    {EProfileKey::sessionText5, "5 0 300 /t5.txt"},
    {EProfileKey::sessionText6, "6 0 300 /t6.txt"},
    {EProfileKey::sessionText7, "7 0 300 /t7.txt"},
    {EProfileKey::sessionText8, "8 0 300 /t8.txt"},
    {EProfileKey::sessionText9, "9 0 300 /t9.txt"},
    {EProfileKey::sessionText10, "10 0 300 /t10.txt"},
    {EProfileKey::sessionText11, "11 0 300 /t11.txt"},
    {EProfileKey::sessionText12, "12 0 300 /t12.txt"},
    {EProfileKey::sessionText13, "13 0 300 /t13.txt"},
    {EProfileKey::sessionText14, "14 0 300 /t14.txt"},
    {EProfileKey::sessionText15, "15 0 300 /t15.txt"},
    {EProfileKey::sessionText16, "16 0 300 /t16.txt"},
    {EProfileKey::sessionText17, "17 0 300 /t17.txt"},
    {EProfileKey::sessionText18, "18 0 300 /t18.txt"},
    {EProfileKey::sessionText19, "19 0 300 /t19.txt"},
    {EProfileKey::sessionText20, "20 0 300 /t20.txt"},
    {EProfileKey::sessionText21, "21 0 300 /t21.txt"},
    {EProfileKey::sessionText22, "22 0 300 /t22.txt"},
    {EProfileKey::sessionText23, "23 0 300 /t23.txt"},
    {EProfileKey::sessionText24, "24 0 300 /t24.txt"},
    {EProfileKey::sessionText25, "25 0 300 /t25.txt"},
    {EProfileKey::sessionText26, "26 0 300 /t26.txt"},
    {EProfileKey::sessionText27, "27 0 300 /t27.txt"},
    {EProfileKey::sessionText28, "28 0 300 /t28.txt"},
    {EProfileKey::sessionText29, "29 0 300 /t29.txt"},
    {EProfileKey::sessionText30, "30 0 300 /t30.txt"},
    {EProfileKey::sessionText31, "31 0 300 /t31.txt"},
    {EProfileKey::sessionText32, "32 0 300 /t32.txt"},
};

TEST_F(ProfileKeysTest, AnExistingProfileReadsAsBefore)
{
    // The folder comes first so that the file has a place to go; create_directories does not fail
    // if the folder is already there.
    std::filesystem::create_directories(ProfileFolder());
    WriteBytes(ProfileFile(), std::string(kKeptProfile));
    // A set counts a repeated key once, so a row entered twice in kKeptValues cannot make up for
    // one left out.
    std::set<EProfileKey> covered;
    for (const auto& [key, value] : kKeptValues) {
        covered.insert(key);
        // EXPECT rather than ASSERT lets the loop go on, so one run names every key that differs.
        EXPECT_EQ(GetProfileString(key), value) << ProfileKey(key).name;
    }
    // A key added to the table without a row in kKeptValues leaves the set one short, and the test
    // fails until the new key is covered.
    EXPECT_EQ(covered.size(), std::size(kProfileKeys)) << "a key of the table is missing from the kept profile";
}

TEST_F(ProfileKeysTest, EveryKeyIsItsOwnAndStartsAtItsDefault)
{
    // This pass has to come before the writes below, since a default shows only while the key has
    // no stored value.
    for (const CProfileKey& k : kProfileKeys) {
        EXPECT_EQ(GetProfileString(k.key), k.def) << k.name;
        if (k.kind == EProfileValue::integer) {
            // GetProfileInt must give what the default says.
            const bool bDigits = k.def.find_first_not_of("0123456789") == std::string_view::npos;
            // The digit test admits no minus sign, so an integer key's default must be empty or
            // made of digits alone. Empty text passes because find_first_not_of finds nothing in
            // it.
            EXPECT_TRUE(bDigits) << k.name;
            if (bDigits) {
                // The guard keeps std::stoi from throwing on text that is not a number. An empty
                // default would make it throw too, so that case is expected to read as 0.
                EXPECT_EQ(GetProfileInt(k.key), k.def.empty() ? 0 : std::stoi(std::string(k.def))) << k.name;
            }
        }
    }
    // Two entries that name one stored key (in any letter case) would
    // overwrite each other here.
    for (std::size_t i = 0; i < std::size(kProfileKeys); ++i) {
        // The value is built from the entry's index, so no two entries of one kind get the same:
        // entry 5 is given 1005 if it is an integer and v5 if it is text.
        const CProfileKey& k = kProfileKeys[i];
        const bool written = k.kind == EProfileValue::integer ? WriteProfileInt(k.key, 1000 + static_cast<int>(i))
                                                              : WriteProfileString(k.key, "v" + std::to_string(i));
        // A failed write ends the test here, as the comparisons below would then report keys that
        // were never stored.
        ASSERT_TRUE(written) << k.name;
    }
    // Reading waits until all the writes are done. If entries 3 and 7 were text under one stored
    // key, entry 3 would now give v7; read straight after its own write, it would still give v3
    // and hide the clash.
    for (std::size_t i = 0; i < std::size(kProfileKeys); ++i) {
        const CProfileKey& k = kProfileKeys[i];
        if (k.kind == EProfileValue::integer) {
            // The expected value is worked out again from the index, so this formula and the one
            // in the write loop must stay the same.
            EXPECT_EQ(GetProfileInt(k.key), 1000 + static_cast<int>(i)) << k.name;
        } else {
            EXPECT_EQ(GetProfileString(k.key), "v" + std::to_string(i)) << k.name;
        }
    }
}

TEST(ProfileKeyTableTest, RecentFileSlotsAreTheFileKeysInOrder)
{
    // Slots count from 0 and stored names from 1, so slot 0 is File1 and slot 3 is File4. The
    // bound is a plain number and has to be raised by hand if more slots are added.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ProfileKey(RecentFileKey(i)).name, "File" + std::to_string(i + 1));
}

TEST(ProfileKeyTableTest, SessionSlotsAreTheTextKeysInOrder)
{
    for (int i = 0; i < kSessionTexts; ++i) {
        // The section is compared as well, because the name alone would not show a slot that had
        // moved to another section.
        EXPECT_EQ(ProfileKey(SessionTextKey(i)).section, "Session");
        EXPECT_EQ(ProfileKey(SessionTextKey(i)).name, "Text" + std::to_string(i + 1));
    }
}

}  // namespace
