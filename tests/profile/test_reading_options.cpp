/*
 * Tests how the reading switches are read from the profile and written back to it. One
 * parameterised test stores a row's profile text, or nothing, and compares five switches with that
 * row. A second test turns one switch off and on again through the setter.
 */
#include "profile/reading_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "profile/profile.h"
#include "support/index_fixture.h"

namespace {

struct COptionsCase {
    const char* name;
    const char* profile;  // ZELMORA.INI's content; null: no profile at all
    bool inflections;
    bool detectEncoding;
    bool markWord;
    // These two default to on, so a row that does not concern them can stop after markWord.
    bool lookupMessage = true;
    bool openFiles = true;
};

class ReadingOptionsTest : public CTempDirTest, public ::testing::WithParamInterface<COptionsCase> {
protected:
    void WriteProfile(const std::string& text)
    {
        // An ofstream creates the file but not its folder, so the folder is made first. Binary
        // mode keeps each \n as written.
        std::filesystem::create_directories(std::filesystem::path(ProfilePath()).parent_path());
        std::ofstream(ProfilePath(), std::ios::binary) << text;
    }
};

TEST_P(ReadingOptionsTest, ReadsEachSwitch)
{
    const COptionsCase& c = GetParam();
    if (c.profile)
        WriteProfile(c.profile);
    EXPECT_EQ(IsReadingOptionOn(EReadingOption::inflections), c.inflections);
    EXPECT_EQ(IsReadingOptionOn(EReadingOption::detectEncoding), c.detectEncoding);
    EXPECT_EQ(IsReadingOptionOn(EReadingOption::markWord), c.markWord);
    EXPECT_EQ(IsReadingOptionOn(EReadingOption::lookupMessage), c.lookupMessage);
    EXPECT_EQ(IsReadingOptionOn(EReadingOption::openFiles), c.openFiles);
}

// Each row's name becomes part of the test name, so it must be unique and hold no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ReadingOptionsTest,
    ::testing::Values(
        COptionsCase{"NoProfile", nullptr, true, true, true},
        COptionsCase{"EmptySection", "[Option]\n", true, true, true},
        COptionsCase{"InflectionsOff", "[Option]\nInflections=0\n", false, true, true},
        COptionsCase{"AllOff",
                     "[Option]\nInflections=0\nDetectEncoding=0\nMarkWord=0\nLookupMessage=0\nOpenFiles=0\n", false,
                     false, false, false, false},
        COptionsCase{"OpenFilesOff", "[Option]\nOpenFiles=0\n", true, true, true, true, false},
        COptionsCase{"NamesIgnoreCase", "[OPTION]\ndetectencoding=0\n", true, false, true},
        COptionsCase{"AnyOtherNumberIsOn", "[Option]\nMarkWord=2\n", true, true, true},
        COptionsCase{"OtherSectionIgnored", "[Index]\nInflections=0\n", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

using ReadingOptionWriteTest = CTempDirTest;

TEST_F(ReadingOptionWriteTest, WrittenSwitchIsReadBack)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::inflections, false));
    EXPECT_FALSE(IsReadingOptionOn(EReadingOption::inflections));
    // Storing one switch must leave its neighbour at the default, which is on.
    EXPECT_TRUE(IsReadingOptionOn(EReadingOption::detectEncoding));
    // Looks at the stored text itself, by section and name; a question mark cannot be mistaken for
    // a written 0.
    EXPECT_EQ(GetProfileString("Option", "Inflections", "?"), "0");
    ASSERT_TRUE(SetReadingOption(EReadingOption::inflections, true));
    EXPECT_TRUE(IsReadingOptionOn(EReadingOption::inflections));
}

}  // namespace
