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
    "History=18\nResume=19\nPrintAllPages=20\n"
    "[Color]\nBkColor=101\nTxtColor=102\nHlTxtColor=103\nHlBkColor=104\n"
    "[Font]\nDisplayFont=-16 0\nDisplayFontFace=Pane\nDispFont=-17 0\nDispFontFace=Chosen\n"
    "[Recent File List]\nFile1=/a.txt\nFile2=/b.txt\nFile3=/c.txt\nFile4=/d.txt\n"
    "[Settings]\nPreviewPages=2\n"
    "[Window]\nLeft=-5\nTop=6\nWidth=700\nHeight=500\nMaximized=1\nTextPaneWidth=300\n";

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
    {EProfileKey::windowLeft, "-5"},
    {EProfileKey::windowTop, "6"},
    {EProfileKey::windowWidth, "700"},
    {EProfileKey::windowHeight, "500"},
    {EProfileKey::windowMaximized, "1"},
    {EProfileKey::textPaneWidth, "300"},
};

TEST_F(ProfileKeysTest, AnExistingProfileReadsAsBefore)
{
    std::filesystem::create_directories(ProfileFolder());
    WriteBytes(ProfileFile(), std::string(kKeptProfile));
    std::set<EProfileKey> covered;
    for (const auto& [key, value] : kKeptValues) {
        covered.insert(key);
        EXPECT_EQ(GetProfileString(key), value) << ProfileKey(key).name;
    }
    EXPECT_EQ(covered.size(), std::size(kProfileKeys)) << "a key of the table is missing from the kept profile";
}

TEST_F(ProfileKeysTest, EveryKeyIsItsOwnAndStartsAtItsDefault)
{
    for (const CProfileKey& k : kProfileKeys) {
        EXPECT_EQ(GetProfileString(k.key), k.def) << k.name;
        if (k.kind == EProfileValue::integer) {
            // GetProfileInt must give what the default says.
            const bool bDigits = k.def.find_first_not_of("0123456789") == std::string_view::npos;
            EXPECT_TRUE(bDigits) << k.name;
            if (bDigits) {
                EXPECT_EQ(GetProfileInt(k.key), k.def.empty() ? 0 : std::stoi(std::string(k.def))) << k.name;
            }
        }
    }
    // Two entries that name one stored key (in any letter case) would
    // overwrite each other here.
    for (std::size_t i = 0; i < std::size(kProfileKeys); ++i) {
        const CProfileKey& k = kProfileKeys[i];
        const bool written = k.kind == EProfileValue::integer ? WriteProfileInt(k.key, 1000 + static_cast<int>(i))
                                                              : WriteProfileString(k.key, "v" + std::to_string(i));
        ASSERT_TRUE(written) << k.name;
    }
    for (std::size_t i = 0; i < std::size(kProfileKeys); ++i) {
        const CProfileKey& k = kProfileKeys[i];
        if (k.kind == EProfileValue::integer) {
            EXPECT_EQ(GetProfileInt(k.key), 1000 + static_cast<int>(i)) << k.name;
        } else {
            EXPECT_EQ(GetProfileString(k.key), "v" + std::to_string(i)) << k.name;
        }
    }
}

TEST(ProfileKeyTableTest, RecentFileSlotsAreTheFileKeysInOrder)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ProfileKey(RecentFileKey(i)).name, "File" + std::to_string(i + 1));
}

}  // namespace
