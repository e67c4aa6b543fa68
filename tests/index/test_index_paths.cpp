/*
 * Checks how a word and a folder become the path of an index file, which names count as index
 * files, and how the descriptor and the index files are found on disk. The path tests are plain
 * tables that touch no files. The rest use a fixture with a temporary folder, in which they create
 * files, folders, pipes or unreadable files and then look them up. Two of them change the working
 * directory of the whole process and put it back before checking.
 */
#include "index/index_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "support/file_util.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Everything left to read on the descriptor; closes it.
std::string ReadAndClose(int fd)
{
    std::string content;
    char buffer[256];
    ssize_t n = 0;
    // n is signed so that the -1 of a failed read ends the loop just as the 0 at end of file does.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return content;
}

struct IndexPathCase {
    const char* dir;
    std::string word;
    std::optional<std::string> expected;
};

TEST(IndexFilePath, SuffixFollowsTheFirstByte)
{
    // Letters keep their case, digits share '_' and other single bytes share '#'. 0x80 and 0xa0
    // lie just outside the lead bytes 0x81 to 0x9f, 0xdf and 0xfd just outside 0xe0 to 0xfc. No
    // separator is added, so "/dict" and "zebra" give "/dict$$TMP$$.z".
    const IndexPathCase cases[] = {
        {"/dict/", "apple", "/dict/$$TMP$$.a"},
        {"/dict/", "Apple", "/dict/$$TMP$$.A"},
        {"/dict/", "zebra", "/dict/$$TMP$$.z"},
        {"/dict/", "Zulu", "/dict/$$TMP$$.Z"},
        {"/dict/", "3rd", "/dict/$$TMP$$._"},
        {"/dict/", "0", "/dict/$$TMP$$._"},
        {"/dict/", "9lives", "/dict/$$TMP$$._"},
        {"/dict/", "'tis", "/dict/$$TMP$$.#"},
        {"/dict/", "-ism", "/dict/$$TMP$$.#"},
        // Neighbours of the letter and digit ranges.
        {"/dict/", "/", "/dict/$$TMP$$.#"},
        {"/dict/", ":", "/dict/$$TMP$$.#"},
        {"/dict/", "@", "/dict/$$TMP$$.#"},
        {"/dict/", "[", "/dict/$$TMP$$.#"},
        {"/dict/", "`", "/dict/$$TMP$$.#"},
        {"/dict/", "{", "/dict/$$TMP$$.#"},
        {"/dict/", "\t", "/dict/$$TMP$$.#"},
        {"/dict/", "", "/dict/$$TMP$$.#"},
        // Single bytes from 0x80 up that do not start a double-byte character.
        {"/dict/", "\xb1\xb2", "/dict/$$TMP$$.#"},
        {"/dict/", "\x80", "/dict/$$TMP$$.#"},
        {"/dict/", "\xa0", "/dict/$$TMP$$.#"},
        {"/dict/", "\xdf", "/dict/$$TMP$$.#"},
        {"/dict/", "\xfd", "/dict/$$TMP$$.#"},
        {"/dict/", "\xff", "/dict/$$TMP$$.#"},
        // Lead bytes: not looked up, at both ends of both ranges.
        {"/dict/", "\x82\xa0", std::nullopt},
        {"/dict/", "\x81\x40", std::nullopt},
        {"/dict/", "\x9f\xfc", std::nullopt},
        {"/dict/", "\xe0\x40", std::nullopt},
        {"/dict/", "\xfc\x40", std::nullopt},
        {"/dict/", "\x88", std::nullopt},
        // The directory is a plain prefix.
        {"C:\\DICT\\", "zebra", "C:\\DICT\\$$TMP$$.z"},
        {"C:\\DICT", "zebra", "C:\\DICT$$TMP$$.z"},
        {"/dict", "zebra", "/dict$$TMP$$.z"},
        {"", "zebra", "$$TMP$$.z"},
    };
    for (const IndexPathCase& c : cases)
        EXPECT_EQ(IndexFilePath(c.dir, c.word), c.expected) << "dir \"" << c.dir << "\" word \"" << c.word << "\"";
}

TEST(IsIndexFileName, TakesExactlyTheNamesAnIndexFileCanHave)
{
    // Every name IndexFilePath gives for some first byte, in either letter
    // case (the lookup opens the other case too), and nothing else.
    std::set<std::string> reachable;
    for (int b = 0; b < 256; ++b) {
        // The trailing x gives a lead byte a second byte to pair with; lead bytes still yield no
        // name and are skipped.
        const std::optional<std::string> name = IndexFilePath("", std::string(1, static_cast<char>(b)) + "x");
        if (!name)
            continue;
        std::string upper = *name;
        std::string lower = *name;
        char& u = upper.back();
        char& l = lower.back();
        // ASCII letters differ by 32 between the cases, so 'b' (98) gives 'B' (66). '_' and '#'
        // fall outside both ranges and stay as they are.
        u = (u >= 'a' && u <= 'z') ? static_cast<char>(u - 32) : u;
        l = (l >= 'A' && l <= 'Z') ? static_cast<char>(l + 32) : l;
        reachable.insert({*name, upper, lower});
    }
    // Asserted, because the loop below takes this set as its reference: an empty set would let a
    // function that refuses every name pass.
    ASSERT_EQ(reachable.size(), 54u);  // a-z and A-Z, '_', '#'
    for (int b = 0; b < 256; ++b) {
        // Built with a count rather than from a C string, so byte 0 also makes a nine-character
        // name.
        const std::string name = "$$TMP$$." + std::string(1, static_cast<char>(b));
        EXPECT_EQ(IsIndexFileName(name), reachable.contains(name)) << "byte " << b;
    }
    for (const char* other : {"$$TMP$$.", "$$TMP$$.ab", "$$tmp$$.a", "$$TMP$$a", "x$$TMP$$.a", "wdxindex.ini"})
        EXPECT_FALSE(IsIndexFileName(other)) << other;
}

class IndexPathsTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        m_root = CTempDirTest::m_dir;
        m_prefix = Prefix();
    }

    fs::path m_root;
    std::string m_prefix;  // m_root with a trailing separator
};

TEST_F(IndexPathsTest, DescriptorPathNeedsAReadableFile)
{
    EXPECT_EQ(DescriptorPath(m_prefix), "");

    WriteBytes(m_root / "wdxindex.ini", "[FileID]\n0=/a.txt\n");
    EXPECT_EQ(DescriptorPath(m_prefix), m_prefix + "wdxindex.ini");
    // Without the trailing separator the name is glued to the folder's name.
    EXPECT_EQ(DescriptorPath(m_root.string()), "");
    // This file lands beside the test folder, not inside it, so the test removes it itself.
    WriteBytes(m_root.string() + "wdxindex.ini", "");
    EXPECT_EQ(DescriptorPath(m_root.string()), m_root.string() + "wdxindex.ini");
    fs::remove(m_root.string() + "wdxindex.ini");

    fs::create_directories(m_root / "sub" / "wdxindex.ini");
    EXPECT_EQ(DescriptorPath(m_prefix + "sub/"), "");

    fs::permissions(m_root / "wdxindex.ini", fs::perms::none);
    // Root can read a file whatever its mode bits, so the check has to run without that privilege.
    const CUnprivileged unprivileged({m_root}, {m_root / "wdxindex.ini"});
    EXPECT_EQ(DescriptorPath(m_prefix), "");
}

TEST_F(IndexPathsTest, DescriptorPathInTheCurrentFolderWhenDirIsEmpty)
{
    const fs::path oldCwd = fs::current_path();
    // The working directory belongs to the whole process, so both answers are stored and compared
    // only after the old one is back.
    fs::current_path(m_root);
    const std::string absent = DescriptorPath("");
    WriteBytes(m_root / "wdxindex.ini", "");
    const std::string present = DescriptorPath("");
    fs::current_path(oldCwd);
    EXPECT_EQ(absent, "");
    EXPECT_EQ(present, "wdxindex.ini");
}

TEST_F(IndexPathsTest, ReadDescriptorUsesTheDescriptorOrElseTheProfile)
{
    // Key 0 also stands in [Other], first in the file, so a lookup that ignored the section would
    // return /wrong.txt. The descriptor lacks key 1 and the profile has only key 1, so each answer
    // shows which file it came from.
    WriteBytes(m_root / "wdxindex.ini", "[Other]\n0=/wrong.txt\n[FileID]\n0=/dicts/a.txt\n2=/dicts/\x8e\xab.txt\n");
    fs::create_directories(m_root / "config" / "zelmora");
    WriteBytes(m_root / "config" / "zelmora" / "ZELMORA.INI", "[FileID]\n1=/dicts/b.txt\n");

    const std::string descriptor = DescriptorPath(m_prefix);
    // An empty path selects the profile, so going on without a descriptor would make the table
    // test the wrong file.
    ASSERT_FALSE(descriptor.empty());
    struct Case {
        std::string descriptorPath;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {descriptor, "0", "/dicts/a.txt"},
        {descriptor, "2", "/dicts/\x8e\xab.txt"},
        {descriptor, "1", ""},  // a descriptor, once found, is the only table
        {descriptor, "3", ""},
        {"", "1", "/dicts/b.txt"},
        {"", "0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDescriptor(c.descriptorPath, "FileID", c.key), c.expected)
            << "descriptor \"" << c.descriptorPath << "\" key " << c.key;
    EXPECT_EQ(ReadDescriptor(descriptor, "fileid", "0"), "/dicts/a.txt");
}

TEST_F(IndexPathsTest, OpenIndexFileFindsTheNameInAnyLetterCase)
{
    WriteBytes(m_root / "$$TMP$$.a", "lower a");
    WriteBytes(m_root / "$$TMP$$.B", "upper B");
    WriteBytes(m_root / "$$TMP$$.C", "upper C");
    WriteBytes(m_root / "$$tmp$$.C", "lower tmp C");
    // For d only a folder matches; for e a folder has the exact name while a file differs in case.
    // The folder ends the search there, so "upper E" is not opened.
    fs::create_directories(m_root / "$$TMP$$.d");
    fs::create_directories(m_root / "$$TMP$$.e");
    WriteBytes(m_root / "$$TMP$$.E", "upper E");

    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: nothing opens
    };
    const Case cases[] = {
        {"$$TMP$$.a", "lower a"},
        {"$$TMP$$.A", "lower a"},
        {"$$TMP$$.b", "upper B"},
        {"$$TMP$$.B", "upper B"},
        {"$$TMP$$.C", "upper C"},      // the exact name comes first
        {"$$TMP$$.c", "lower tmp C"},  // otherwise the same choice every time
        {"$$TMP$$.d", std::nullopt},   // a folder is not an index file
        {"$$TMP$$.D", std::nullopt},
        {"$$TMP$$.e", std::nullopt},  // the exact name is a folder
        {"$$TMP$$.z", std::nullopt},
        {"$$TMP$$._", std::nullopt},
    };
    for (const Case& c : cases) {
        const int fd = OpenIndexFile(m_prefix + c.name);
        if (!c.content) {
            EXPECT_EQ(fd, -1) << c.name;
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        ASSERT_GE(fd, 0) << c.name;
        EXPECT_EQ(ReadAndClose(fd), *c.content) << c.name;
    }
    // Nothing follows the last separator, so there is no file name to look for.
    EXPECT_EQ(OpenIndexFile(m_prefix), -1);
    EXPECT_EQ(OpenIndexFile(m_prefix + "missing/$$TMP$$.a"), -1);
}

TEST_F(IndexPathsTest, OpenIndexFileWithoutAFolderLooksInTheCurrentOne)
{
    WriteBytes(m_root / "$$TMP$$.Q", "upper Q");
    const fs::path oldCwd = fs::current_path();
    fs::current_path(m_root);
    // The open descriptors stay usable after the folder changes back. The asserts wait until then,
    // since a failing one returns from the test at once.
    const int exact = OpenIndexFile("$$TMP$$.Q");
    const int otherCase = OpenIndexFile("$$TMP$$.q");
    fs::current_path(oldCwd);
    ASSERT_GE(exact, 0);
    EXPECT_EQ(ReadAndClose(exact), "upper Q");
    ASSERT_GE(otherCase, 0);
    EXPECT_EQ(ReadAndClose(otherCase), "upper Q");
}

TEST_F(IndexPathsTest, OpenIndexFileDoesNotBlockOnAPipe)
{
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a blocking
    // open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((m_root / "$$TMP$$.p").c_str(), 0600), 0);
    EXPECT_EQ(OpenIndexFile(m_prefix + "$$TMP$$.p"), -1);
    ASSERT_EQ(::mkfifo((m_root / "wdxindex.ini").c_str(), 0600), 0);
    EXPECT_EQ(DescriptorPath(m_prefix), "");
}

}  // namespace
