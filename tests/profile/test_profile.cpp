/*
 * Checks reading and writing of INI-style settings, both in the application's own profile and in a
 * file named by the caller. The reading tests write exact bytes, ask for a value and compare it;
 * writing tests often compare the whole file and list its folder, since a write must leave no
 * temporary file. Several readers answer the same tables, through a file, by parsing a whole
 * section or in memory, so they must agree. Environment, umask and file-size limit belong to the
 * process, so tests that change them in the parent put them back.
 */
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/file_util.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare lists. It does
    // list names starting with a dot, which is how leftover temporary files show up.
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh temporary folder per test, whose profile is the application's.
class ProfileTest : public CTempDirTest {
protected:
    void WriteProfile(const std::string& bytes)
    {
        fs::create_directories(ProfileFolder());
        WriteBytes(ProfileFile(), bytes);
    }
};

TEST_F(ProfileTest, ProfileLocationFollowsTheEnvironment)
{
    const std::string home = (m_dir / "home").string();
    // Set before the cases because a relative, empty or unset XDG_CONFIG_HOME falls back to
    // .config under HOME. A trailing slash on an absolute value adds no second separator.
    CScopedEnv homeOverride("HOME", home.c_str());
    struct Case {
        const char* xdg;  // nullptr: unset
        std::string expected;
    };
    const Case cases[] = {
        {"/xdg/conf", "/xdg/conf/zelmora"},
        {"/xdg/conf/", "/xdg/conf/zelmora"},
        {"relative/conf", home + "/.config/zelmora"},
        {"", home + "/.config/zelmora"},
        {nullptr, home + "/.config/zelmora"},
    };
    for (const Case& c : cases) {
        CScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(ProfileDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(ProfilePath(), c.expected + "/ZELMORA.INI") << (c.xdg ? c.xdg : "(unset)");
    }
}

// The home folder from a passwd file, read without the name services.
TEST_F(ProfileTest, HomeFromAPasswdFile)
{
    const std::string passwd = (m_dir / "passwd").string();
    WriteBytes(passwd,
               "# a comment:x:1000:1000::/comment:/bin/sh\n"
               "root:x:0:0:root:/root:/bin/bash\n"
               "+nis:x:1001:1001::/nis:/bin/sh\n"
               "short:x:1002:1002\n"
               "empty:x:1003:1003:Empty Home::/bin/sh\n"
               "user:x:1000:1000:A User,,,:/home/user:/bin/bash\n"
               "again:x:1000:1000::/home/again:/bin/bash\n"
               "\n"
               "nosh:x:1004:1004::/home/nosh\n"
               "big:x:4294967294:100::/home/big:/bin/sh\n"
               "sign:x:-1005:100::/home/sign:/bin/sh\n"
               "last:x:1006:1006::/home/last:/bin/sh");  // no final line end
    struct Case {
        unsigned uid;
        std::optional<std::string> home;
    };
    // Requests 1005 and 1000 guard against loose parsing: -1005 must not match 1005, and the
    // comment line carries uid 1000 ahead of the real account. 4294967294 is above INT_MAX, so the
    // field has to be read as an unsigned number.
    const Case cases[] = {
        {0, "/root"},
        {1000, "/home/user"},  // the first line of the uid, not a comment's
        {1001, std::nullopt},  // a NIS line is not an account here
        {1002, std::nullopt},  // too few fields
        {1003, std::nullopt},  // an empty field
        {1004, "/home/nosh"},  // the shell left out
        {4294967294u, "/home/big"},
        {1005, std::nullopt},
        {1006, "/home/last"},
        {1007, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswdHomeDirectory(passwd, c.uid), c.home) << c.uid;
    EXPECT_EQ(PasswdHomeDirectory((m_dir / "absent").string(), 0), std::nullopt);
}

TEST_F(ProfileTest, HomeFollowsTheEnvironmentThenThePasswdFile)
{
    {
        CScopedEnv home("HOME", "/some/home");
        EXPECT_EQ(HomeDirectory(), "/some/home");
    }
    // Works out the expected folder from the real account file, so the test holds for whichever
    // user runs it; the answer is "." when the user has no usable entry there.
    const std::string fromPasswd = PasswdHomeDirectory("/etc/passwd", ::geteuid()).value_or(".");
    // The cast gives both elements the type pointer to const char, without which the list's type
    // could not be deduced.
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        CScopedEnv home("HOME", value);
        CScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(HomeDirectory(), fromPasswd);
        EXPECT_EQ(ProfileDirectory(), fromPasswd + "/.config/zelmora");
    }
}

// The reading rules, on the same lines with either line ending.
class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProfileReadTest, ReadsValuesByThePlatformRules)
{
    // A value loses its surrounding blanks and then one matching pair of quotes, so the blanks
    // inside the quotes of Quoted survive. Text after ']' is ignored, blanks inside the brackets
    // are not part of the name, and a '[' without ']' is no header, which leaves Hidden in Index.
    const std::vector<std::string> lines = {
        "; a comment before any section",
        "Orphan=outside any section",
        "[Option]",
        "LeftAuto=0",
        "  Spaced \t=  padded value \t",
        "Quoted=\"  in quotes  \"",
        "Single='x'",
        "Mismatched=\"abc'",
        "Lone=\"",
        ";Commented=1",
        "  ; Indented=1",
        "NoEquals",
        "Empty=",
        "Equals=a=b",
        "Dup=first",
        "dup=second",
        "[option]",
        "Late=from a repeated section",
        "  [ Index ]  trailing text",
        "Dir=/dict/",
        "[Open",
        "Hidden=1",
    };
    std::string content;
    // Each line gets the line end under test, so a CR that was not stripped would show up in the
    // values.
    for (const std::string& line : lines)
        content += line + GetParam();
    WriteProfile(content);

    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    // The default "d" differs from the stored values, so an empty value found ("Empty") can be
    // told from a missing key. Dup takes the first of two lines, and Late is missing because only
    // the first section of a name is searched.
    const Case cases[] = {
        {"Option", "LeftAuto", "d", "0"},
        {"OPTION", "leftauto", "d", "0"},
        {"Option", "Spaced", "d", "padded value"},
        {"Option", "Quoted", "d", "  in quotes  "},
        {"Option", "Single", "d", "x"},
        {"Option", "Mismatched", "d", "\"abc'"},
        {"Option", "Lone", "d", "\""},
        {"Option", "Commented", "d", "d"},
        {"Option", ";Commented", "d", "d"},
        {"Option", "Indented", "d", "d"},
        {"Option", "NoEquals", "d", "d"},
        {"Option", "Empty", "d", ""},
        {"Option", "Equals", "d", "a=b"},
        {"Option", "Dup", "d", "first"},
        {"Option", "Late", "d", "d"},
        {"Option", "Absent", "fallback", "fallback"},
        {"Option", "Orphan", "d", "d"},
        {"Index", "Dir", "d", "/dict/"},
        {"Index", "Hidden", "d", "1"},  // "[Open" opens no section
        {"Open", "Hidden", "d", "d"},
        {"Absent", "LeftAuto", "d", "d"},
        {"  Option ", " LeftAuto\t", "d", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetProfileString(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, ProfileFile().string()), c.expected)
            << c.section << "/" << c.key;
        // The whole-section parse that a run of reads keeps follows the same rules.
        EXPECT_EQ(GetPrivateProfileStringKept(c.section, c.key, c.def, ProfileFile().string()), c.expected)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(GetProfileString("Option", "Absent"), "");
}

INSTANTIATE_TEST_SUITE_P(LineEndings, ProfileReadTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param[0] == '\r' ? "CrLf" : "Lf"); });

TEST_F(ProfileTest, NamesCompareCaseBlindOnAsciiOnly)
{
    // 0x83 0x41 and 0x83 0x61 are different characters although their second
    // bytes differ only as 'A' and 'a' would.
    WriteProfile("[Color]\nbkCOLOR=123\n[\x83\x41]\nk=wide\n");
    EXPECT_EQ(GetProfileInt("COLOR", "BkColor", 7), 123);
    EXPECT_EQ(GetProfileInt("color", "bkcolor", 7), 123);
    // K finds k although the case differs; the section name is matched as whole characters, so
    // 0x83 0x61 on the next line finds nothing.
    EXPECT_EQ(GetProfileString("\x83\x41", "K", "d"), "wide");
    EXPECT_EQ(GetProfileString("\x83\x61", "k", "d"), "d");
}

TEST_F(ProfileTest, LongValuesAreCutTo259Bytes)
{
    std::string value;
    // A repeating alphabet makes a shifted value visible, which a run of one letter would hide.
    for (int i = 0; i < 300; ++i)
        value.push_back(static_cast<char>('a' + i % 26));
    WriteProfile("[Index]\nDir=" + value + "\nQuoted=\"" + value + "\"\nExact=" + value.substr(0, 259) + "\n");
    EXPECT_EQ(GetProfileString("Index", "Dir", ""), value.substr(0, kMaxProfileValue));
    EXPECT_EQ(GetProfileString("Index", "Dir", "").size(), 259u);
    // The quotes go before the cut, so they use up none of the 259 bytes.
    EXPECT_EQ(GetProfileString("Index", "Quoted", ""), value.substr(0, 259));
    EXPECT_EQ(GetProfileString("Index", "Exact", ""), value.substr(0, 259));
    // The caller's default obeys the same limit as a stored value.
    EXPECT_EQ(GetProfileString("Index", "Absent", value), value.substr(0, 259));
}

// Lines far longer than a read block cost no more than what is returned, and
// their names and values read as on a short line.
TEST_F(ProfileTest, LongLinesReadLikeShortOnes)
{
    const std::string blanks(200000, ' ');
    const std::string letters(300000, 'v');
    struct Case {
        const char* name;
        std::string line;
        std::string expected;  // value of [S] k; "-" when absent
    };
    // A quote counts towards the limit only when it stays. 259 letters in a matching pair come
    // back whole, while the mismatched pair keeps its opening quote, leaving room for 258 letters:
    // 1 + 258 = 259.
    const Case cases[] = {
        {"BlanksBeforeTheEquals", "k" + blanks + "=1", "1"},
        {"BlanksAroundTheValue", "k=" + blanks + "1" + blanks, "1"},
        {"LongQuotedValue", "k=\"" + letters + "\"" + blanks, letters.substr(0, 259)},
        {"QuotedValueOf258", "k=\"" + letters.substr(0, 258) + "\"", letters.substr(0, 258)},
        {"QuotedValueOf259", "k='" + letters.substr(0, 259) + "'", letters.substr(0, 259)},
        {"QuotedValueOf260", "k=\"" + letters.substr(0, 260) + "\"", letters.substr(0, 259)},
        {"UnquotedValueOf260", "k=\"" + letters.substr(0, 259) + "'", "\"" + letters.substr(0, 258)},
        {"LongKeyStartingWithTheName", "k" + letters + "=1", "-"},
        {"BlanksInsideTheName", "k" + blanks + "x=1", "-"},
        {"LongComment", ";" + letters + "=1", "-"},
    };
    for (const Case& c : cases) {
        // The header is stretched as well: the blanks before ']' are trimmed and the letters
        // behind it ignored, so the section is still S.
        WriteProfile("[S" + blanks + "]" + letters + "\n" + c.line + "\n");
        EXPECT_EQ(GetProfileString("S", "k", "-"), c.expected) << c.name;
    }
    // A long section name only matches when it is the same name.
    WriteProfile("[" + letters + "]\nk=1\n[S]\nk=2\n");
    EXPECT_EQ(GetProfileString("S", "k", "-"), "2");
    EXPECT_EQ(GetProfileString(letters, "k", "-"), "1");
    // One letter shorter than the stored name; a comparison that stopped at the shorter length
    // would wrongly match.
    EXPECT_EQ(GetProfileString(letters.substr(1), "k", "-"), "-");
}

// Wherever the read blocks split a line (between CR and LF, inside a name or
// a mark, at the '=' or ']'), it reads the same.
TEST(IniBytesTest, BlockSizeChangesNoAnswer)
{
    // A CR counts as part of a line end only before an LF or at the very end of the text: Last
    // keeps its inner CR, while e in the last line is empty. [End has no ']', so e still belongs
    // to Next.
    const std::string text = "\xEF\xBB\xBF[Index]\r\n\r\n\n\r\n  Dir = \"/d/\" \r\nLast=x\ry\r\n; c=1\r\n"
                             "  [ Next ]tail\r\n\tk\t=\t'1' \r\nlong = " + std::string(300, 'v') + "\r\n[End\r\ne=\r";
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Index", "Dir", "/d/"},   {"Index", "Last", "x\ry"}, {"Index", "c", std::nullopt},
        {"next", "K", "1"},        {"Next", "long", std::string(259, 'v')},
        {"Next", "e", ""},         {"End", "e", std::nullopt},
    };
    // Blocks of one byte put a split at every position, the byte-order mark included; the larger
    // sizes move the splits across the text.
    for (std::size_t block = 1; block <= 90; ++block) {
        for (const Case& c : cases)
            ASSERT_EQ(FindIniValue(text, c.section, c.key, block), c.expected) << c.section << "/" << c.key << " in blocks of " << block;
    }
    // This parser takes no block size, and must give the same answers.
    for (const Case& c : cases)
        EXPECT_EQ(FindIniSectionValue(text, c.section, c.key), c.expected) << c.section << "/" << c.key;
}

// The same through files, whose blocks are kIniReadBlock bytes: the lines
// walk across the end of the first block and of a later one.
TEST_F(ProfileTest, FileBlocksChangeNothing)
{
    const fs::path path = m_dir / "blocks.ini";
    const std::string tail = "[Index]\r\n\r\n\n\r\n  Dir = \"/d/\" \r\nLast=x\ry\r\n[Next]\r\nk=1\r";
    int checked = 0;
    for (const std::size_t boundary : {kIniReadBlock, 3 * kIniReadBlock}) {
        // pad is where tail begins. tail has 52 bytes, so pad runs from 54 bytes before the block
        // end, with tail wholly in front of it, to the block end itself: 55 positions per
        // boundary, 110 in all.
        for (std::size_t pad = boundary - tail.size() - 2; pad <= boundary; ++pad) {
            // One ';', pad - 3 dashes and CR LF make exactly pad bytes, a comment that no lookup
            // matches.
            const std::string head = ";" + std::string(pad - 3, '-') + "\r\n";
            WriteBytes(path, head + tail);
            const std::string p = path.string();
            ASSERT_EQ(GetPrivateProfileString("Index", "Dir", "-", p), "/d/") << pad;
            ASSERT_EQ(GetPrivateProfileString("Index", "Last", "-", p), "x\ry") << pad;
            ASSERT_EQ(GetPrivateProfileString("Next", "k", "-", p), "1") << pad;
            ++checked;
            if (pad != boundary - tail.size() / 2)
                continue;  // a write syncs the disk: one per boundary
            // Last's value has an inner CR, and the replacement takes the whole line. The file
            // ends in a bare CR, which needs just an LF before n=2 can follow.
            ASSERT_TRUE(WritePrivateProfileString("Index", "Last", "z", p));
            ASSERT_TRUE(WritePrivateProfileString("Next", "n", "2", p));
            ASSERT_EQ(ReadText(path), head + "[Index]\r\n\r\n\n\r\n  Dir = \"/d/\" \r\nLast=z\r\n[Next]\r\nk=1\r\nn=2\r\n") << pad;
        }
    }
    EXPECT_GT(checked, 90);
}

// A UTF-8 byte-order mark before the first line is not part of it; anywhere
// else, or cut short, its bytes are text.
TEST_F(ProfileTest, ByteOrderMarkIsSkippedAtTheStartOnly)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string content;
        const char* expected;  // value of [Index] Dir
    };
    // Only the first three bytes can be a mark. Bytes other than blanks that remain in front of
    // '[' make the line no header, so Dir has no section and the default comes back.
    const Case cases[] = {
        {"MarkThenSection", bom + "[Index]\nDir=/d/\n", "/d/"},
        {"MarkThenCrLf", bom + "[Index]\r\nDir=/d/\r\n", "/d/"},
        {"MarkThenBlanks", bom + "  [Index]\nDir=/d/\n", "/d/"},
        {"MarkOnly", bom, "-"},
        {"TwoMarks", bom + bom + "[Index]\nDir=/d/\n", "-"},
        {"CutMark", "\xEF\xBB[Index]\nDir=/d/\n", "-"},
        {"MarkOnALaterLine", "\n" + bom + "[Index]\nDir=/d/\n", "-"},
    };
    for (const Case& c : cases) {
        WriteProfile(c.content);
        EXPECT_EQ(GetProfileString("Index", "Dir", "-"), c.expected) << c.name;
        EXPECT_EQ(GetPrivateProfileString("Index", "Dir", "-", ProfileFile().string()), c.expected) << c.name;
        EXPECT_EQ(FindIniSectionValue(c.content, "Index", "Dir").value_or("-"), c.expected) << c.name;
    }
    // The key of a marked file's first line is found too.
    WriteProfile(bom + "Dir=/no/\n[Option]\nLeftAuto=0\n");
    // Dir stands before any section here; reading it must not keep [Option] from being found.
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 0);
}

// The two readers share one signature, so a function pointer picks the one under test.
struct CKeptReader {
    const char* name;
    std::string (*read)(std::string_view, std::string_view, std::string_view, const std::string&);
    std::size_t padding;  // bytes of another section before [FileID]
};

class KeptReadTest : public ProfileTest, public ::testing::WithParamInterface<CKeptReader> {};

// Reads keep what they read only while the file's device, inode, size and
// modification time stay as they were, and never for a file changed so
// recently that a second change could carry the same time; at any size, so
// that a read of a large profile costs no more than of a small one.
TEST_P(KeptReadTest, ReadsSeeEveryChangeOfTheFile)
{
    const CKeptReader& reader = GetParam();
    std::string pad;
    if (reader.padding > 0) {
        pad = "[Pad]\n";
        const std::string line = "key=" + std::string(250, 'v') + "\n";
        // Lines of 255 bytes until the size is reached, some 70,000 of them for the large case, so
        // that [FileID] lies at the far end of the file.
        while (pad.size() < reader.padding)
            pad += line;
    }
    const std::string path = Path("wdxindex.ini");
    // Sets access and modification time alike. An ASSERT inside a lambda leaves only the lambda,
    // not the test.
    const auto setMtimeExactly = [&](const timespec& when) {
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const auto setMtime = [&](std::time_t seconds) { setMtimeExactly({seconds, 0}); };
    // Now to the nanosecond: a whole second would let a read just after the
    // next tick see the file as settled.
    const auto setMtimeNow = [&] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        setMtimeExactly(now);
    };
    const auto read = [&](const char* key) { return reader.read("FileID", key, "-", path); };
    // An hour back is long enough for the file to count as settled, so its contents may be kept.
    const std::time_t old = std::time(nullptr) - 3600;
    const auto rewrite = [&](const std::string& bytes) {  // same inode
        WriteBytes(path, pad + bytes);
    };
    // Renaming a second file over the first gives the path a new inode, while rewrite changes the
    // bytes under the old one.
    const auto replace = [&](const std::string& bytes) {  // new inode
        WriteBytes(path + ".new", pad + bytes);
        fs::rename(path + ".new", path);
    };

    rewrite("[FileID]\n0=/d/aa.txt\n1=/d/bb.txt\n");
    setMtime(old);
    EXPECT_EQ(read("0"), "/d/aa.txt");
    EXPECT_EQ(read("1"), "/d/bb.txt");

    // Same size, inode and time: the parse is kept (this is what makes a run
    // of reads cheap).
    rewrite("[FileID]\n0=/d/cc.txt\n1=/d/dd.txt\n");
    setMtime(old);
    // The old answer is the expected one: the bytes changed, but everything that is compared is
    // the same.
    EXPECT_EQ(read("1"), "/d/bb.txt");

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* key;
        const char* expected;
    };
    // The steps run in order and each builds on the file the last one left. OtherInode keeps size
    // and time and changes only the inode; OtherSize keeps inode and time and is one byte shorter
    // ("i.txt" for "gg.txt").
    const Step steps[] = {
        {"OtherTime", [&] { rewrite("[FileID]\n0=/d/ee.txt\n1=/d/ff.txt\n"); setMtime(old - 60); }, "1", "/d/ff.txt"},
        {"OtherInode", [&] { replace("[FileID]\n0=/d/gg.txt\n1=/d/hh.txt\n"); setMtime(old - 60); }, "1", "/d/hh.txt"},
        {"OtherSize", [&] { rewrite("[FileID]\n0=/d/i.txt\n1=/d/jj.txt\n"); setMtime(old - 60); }, "1", "/d/jj.txt"},
        {"RecentSameTime", [&] { rewrite("[FileID]\n0=/d/kk.txt\n1=/d/ll.txt\n"); setMtimeNow(); }, "0", "/d/kk.txt"},
        {"RecentAgain", [&] {
             // The time is taken before the rewrite, which would change it, and put back to the
             // nanosecond. Inode, size and time then all match, and only the file's recent time
             // makes the reader look again.
             struct stat st {};
             ::stat(path.c_str(), &st);
             rewrite("[FileID]\n0=/d/mm.txt\n1=/d/nn.txt\n");
             setMtimeExactly(st.st_mtim);
         }, "0", "/d/mm.txt"},
        {"Removed", [&] { fs::remove(path); }, "0", "-"},
        {"Back", [&] { rewrite("[FileID]\n0=/d/oo.txt\n"); setMtime(old); }, "0", "/d/oo.txt"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(read(step.key), step.expected) << step.name;
    }
    // What is kept is of one section only.
    EXPECT_EQ(reader.read("Other", "0", "-", path), "-");
}

// The large cases put 17 MiB (17 << 20 bytes) in front of the section and must pass the same steps
// as the small ones.
INSTANTIATE_TEST_SUITE_P(Readers, KeptReadTest,
                         ::testing::Values(CKeptReader{"Section", GetPrivateProfileStringKept, 0},
                                           CKeptReader{"SectionOfALargeFile", GetPrivateProfileStringKept, 17 << 20},
                                           CKeptReader{"Key", GetPrivateProfileString, 0},
                                           CKeptReader{"KeyOfALargeFile", GetPrivateProfileString, 17 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, IntegersAreTheLeadingDigits)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Reading takes digits until the first other byte, so "12abc" gives 12 and "0x10" gives 0. A
    // sign is not a digit, which makes "-5" 0, and a number beyond INT_MAX stops there. A key that
    // exists without digits gives 0, not the default.
    const Case cases[] = {
        {"abc", 0},
        {"42", 42},
        {"  17\t", 17},
        {"12abc", 12},
        {"007", 7},
        {"-5", 0},
        {"+5", 0},
        {"0x10", 0},
        {"\"8\"", 8},
        {"", 0},
        {"16777215", 16777215},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
    };
    std::string content = "[Option]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        content += "K" + std::to_string(i) + "=" + cases[i].value + "\n";
    WriteProfile(content);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "K" + std::to_string(i);
        // The default of -1 is no expected result, so a key that was not found would show.
        EXPECT_EQ(GetProfileInt("Option", key, -1), cases[i].expected) << "value \"" << cases[i].value << "\"";
        EXPECT_EQ(GetPrivateProfileInt("Option", key, -1, ProfileFile().string()), cases[i].expected);
    }
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 1);
    EXPECT_EQ(GetProfileInt("Option", "RightAuto", 0), 0);
    EXPECT_EQ(GetProfileInt("Absent", "LeftAuto", 1), 1);
}

TEST_F(ProfileTest, WrittenValuesAreReadBackAtOnce)
{
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 1);
    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 0));
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 0);
    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 5));
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 5);
    ASSERT_TRUE(WriteProfileInt("Color", "BkColor", 16777215));
    EXPECT_EQ(GetProfileInt("Color", "BkColor", 0), 16777215);
    ASSERT_TRUE(WriteProfileInt("Color", "TxtColor", -3));
    // Read as text, because the integer reader would give 0 for a value that starts with a minus
    // sign.
    EXPECT_EQ(GetProfileString("Color", "TxtColor", ""), "-3");
    ASSERT_TRUE(WriteProfileString("Index", "Dir", "/home/u/dict/"));
    EXPECT_EQ(GetProfileString("Index", "Dir", ""), "/home/u/dict/");
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 5);

    // Nothing is cached: a change made behind the profile's back is seen next.
    WriteBytes(ProfileFile(), "[Option]\nLeftAuto=9\n");
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 9);
    EXPECT_EQ(GetProfileString("Index", "Dir", "gone"), "gone");
}

TEST_F(ProfileTest, Cp932BytesPassThroughUnchanged)
{
    // Second bytes 0x5C and 0x7C look like '\' and '|'; NEC and IBM extensions
    // (0x87, 0xED, 0xFA) and half-width katakana are included.
    const std::string value = "\x82\xa0\x83\x5c\x95\x5c\x94\x7c\x87\x40\xed\x40\xfa\x40\xb1\xdf\x80\xa0\xfd\xff";
    const std::string section = "\x8e\xab\x8f\x91";  // a section name in Japanese
    ASSERT_TRUE(WriteProfileString(section, "Path", value));
    EXPECT_EQ(GetProfileString(section, "Path", ""), value);
    // Compares the raw file too; a conversion on writing that reading undid would otherwise go
    // unnoticed.
    EXPECT_EQ(ReadText(ProfileFile()), "[" + section + "]\nPath=" + value + "\n");

    WriteBytes(ProfileFile(), "[FileID]\n0=C:\\\x8e\xab\x8f\x91\\edict.txt\n");
    EXPECT_EQ(GetProfileString("FileID", "0", ""), "C:\\\x8e\xab\x8f\x91\\edict.txt");
}

TEST_F(ProfileTest, FirstWriteCreatesFileAndFolder)
{
    const fs::path nested = m_dir / "deep" / "er";
    // Neither deep nor er exists yet, so the first write has to create three folder levels.
    CScopedEnv xdg("XDG_CONFIG_HOME", nested.c_str());
    EXPECT_EQ(GetProfileString("Index", "Dir", "none"), "none");
    EXPECT_FALSE(fs::exists(nested)) << "reading must not create anything";

    ASSERT_TRUE(WriteProfileString("Index", "Dir", "/d/"));
    EXPECT_TRUE(fs::is_directory(nested / "zelmora"));
    EXPECT_EQ(ReadText(nested / "zelmora" / "ZELMORA.INI"), "[Index]\nDir=/d/\n");
    EXPECT_EQ(FolderEntries(nested / "zelmora"), std::vector<std::string>{"ZELMORA.INI"});
}

TEST_F(ProfileTest, PrivateWritesDoNotCreateFolders)
{
    const fs::path path = m_dir / "missing" / "wdxindex.ini";
    // Unlike the application profile, a file named by the caller gets no folder made for it; the
    // write fails.
    EXPECT_FALSE(WritePrivateProfileString("FileID", "0", "/a.txt", path.string()));
    EXPECT_FALSE(fs::exists(path.parent_path()));

    const fs::path present = m_dir / "wdxindex.ini";
    ASSERT_TRUE(WritePrivateProfileString("FileID", "0", "/a.txt", present.string()));
    EXPECT_EQ(GetPrivateProfileString("FileID", "0", "", present.string()), "/a.txt");
    EXPECT_FALSE(fs::exists(ProfileFolder())) << "a private write must leave the application profile alone";
}

// before and after are whole file contents; an empty before means that the file does not exist.
struct EditCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class ProfileEditTest : public ProfileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ProfileEditTest, ChangesOnlyTheOneLine)
{
    const EditCase& c = GetParam();
    const fs::path path = m_dir / "edit.ini";
    if (!c.before.empty())
        WriteBytes(path, c.before);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path.string()));
    EXPECT_EQ(ReadText(path), c.after);
    // The file writer and the in-memory edit must agree byte for byte, with a missing file
    // counting as empty text.
    EXPECT_EQ(EditIni(c.before, c.section, c.key, c.value), c.after) << "the same edit in memory";
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "unset", path.string()), c.value);
    EXPECT_EQ(FolderEntries(m_dir), std::vector<std::string>{"edit.ini"}) << "no temporary file may stay";
}

// A replaced line is written anew as key=value with the caller's spelling and no blanks. A new key
// goes after the last key of the first section of that name, or after its header when it has none.
// A new section goes at the end, after an empty line unless one is already there or the file has
// no text. New lines take the line end of the first line, and LF in a file without any.
const EditCase kEditCases[] = {
    {"NoFile", "", "Index", "Dir", "/d/", "[Index]\nDir=/d/\n"},
    {"ReplaceKeepsNeighbours", "; keep  me \n[A]\n  k = old \nother =  1 \n\n[B]\nk=2\n", "A", "k", "new",
     "; keep  me \n[A]\nk=new\nother =  1 \n\n[B]\nk=2\n"},
    {"ReplaceCaseBlind", "[Option]\nleftauto=1\n", "OPTION", "LeftAuto", "0", "[Option]\nLeftAuto=0\n"},
    {"ReplaceFirstOfRepeatedKeys", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
    {"InsertAfterLastKey", "[A]\nx=1\n; trailing comment\n\n[B]\ny=2\n", "A", "k", "v",
     "[A]\nx=1\nk=v\n; trailing comment\n\n[B]\ny=2\n"},
    {"InsertIntoEmptySection", "[A]\n[B]\nk=1\n", "A", "k", "v", "[A]\nk=v\n[B]\nk=1\n"},
    {"InsertIntoFirstOfRepeatedSections", "[A]\nx=1\n[B]\n[A]\nk=old\n", "A", "k", "new",
     "[A]\nx=1\nk=new\n[B]\n[A]\nk=old\n"},
    {"AppendSection", "[A]\nx=1\n", "N", "k", "v", "[A]\nx=1\n\n[N]\nk=v\n"},
    {"AppendAfterBlankLine", "[A]\nx=1\n\n", "N", "k", "v", "[A]\nx=1\n\n[N]\nk=v\n"},
    {"NoFinalLineEndInsert", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
    {"NoFinalLineEndAppend", "[A]\nx=1", "N", "k", "v", "[A]\nx=1\n\n[N]\nk=v\n"},
    {"NoFinalLineEndReplace", "[A]\nk=1", "A", "k", "2", "[A]\nk=2"},
    {"CrLfReplace", "[A]\r\nx=1\r\nk=1\r\n", "A", "x", "9", "[A]\r\nx=9\r\nk=1\r\n"},
    {"CrLfInsert", "[A]\r\nx=1\r\n[B]\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n[B]\r\n"},
    {"CrLfAppend", "[A]\r\nx=1\r\n", "N", "k", "v", "[A]\r\nx=1\r\n\r\n[N]\r\nk=v\r\n"},
    // The first line's end is the file's, an empty first line too.
    {"CrLfEmptyFirstLine", "\r\n\n[A]\n", "N", "k", "v", "\r\n\n[A]\n\r\n[N]\r\nk=v\r\n"},
    {"LfEmptyFirstLine", "\n\r\n[A]\r\n", "N", "k", "v", "\n\r\n[A]\r\n\n[N]\nk=v\n"},
    {"EmptyLinesLast", "[A]\nx=1\n\n\n", "N", "k", "v", "[A]\nx=1\n\n\n[N]\nk=v\n"},
    {"EmptyLinesInSection", "[A]\n\n\nx=1\n\n\n[B]\n", "A", "k", "v", "[A]\n\n\nx=1\nk=v\n\n\n[B]\n"},
    // A last line that ends in a CR without its LF: the CR already reads as
    // its line end, so only the LF is added and x keeps the value 1.
    {"CrLfLastLineEndsInCrInsert", "[A]\r\nx=1\r", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
    {"CrLfLastLineEndsInCrAppend", "[A]\r\nx=1\r", "N", "k", "v", "[A]\r\nx=1\r\n\r\n[N]\r\nk=v\r\n"},
    {"LastLineIsALoneCr", "[A]\r\n\r", "A", "k", "v", "[A]\r\nk=v\r\n\r"},
    {"OtherBytesKept", "[A]\n; \x82\xa0\x83\x5c \t\n\tk\t=\t1\n[\x8e\xab]\nz=\x95\x5c\n", "A", "k", "2",
     "[A]\n; \x82\xa0\x83\x5c \t\nk=2\n[\x8e\xab]\nz=\x95\x5c\n"},
    {"ValueWithEqualsAndBracket", "[A]\n", "A", "k", "a=b]c", "[A]\nk=a=b]c\n"},
    {"TrimmedNames", "[A]\nk=1\n", " A ", "\tk ", "2", "[A]\nk=2\n"},
    // A byte-order mark stays first, and the section after it is found.
    {"MarkReplace", "\xEF\xBB\xBF[Index]\nDir=/old/\n", "Index", "Dir", "/d/", "\xEF\xBB\xBF[Index]\nDir=/d/\n"},
    {"MarkInsert", "\xEF\xBB\xBF[Index]\r\nX=1\r\n", "Index", "Dir", "/d/",
     "\xEF\xBB\xBF[Index]\r\nX=1\r\nDir=/d/\r\n"},
    {"MarkAppend", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "N", "k", "v", "\xEF\xBB\xBF[A]\r\nx=1\r\n\r\n[N]\r\nk=v\r\n"},
    {"MarkOnly", "\xEF\xBB\xBF", "N", "k", "v", "\xEF\xBB\xBF[N]\nk=v\n"},
    {"MarkKeyInFirstLine", "\xEF\xBB\xBFk=1\n[A]\n", "A", "k", "v", "\xEF\xBB\xBFk=1\n[A]\nk=v\n"},
};

INSTANTIATE_TEST_SUITE_P(Edits, ProfileEditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, WritesThatWouldInjectLinesAreRefused)
{
    struct Case {
        std::string section;
        std::string key;
        std::string value;
    };
    // The first value would add a section of its own and set LeftAuto. The other cases would break
    // the line, close the header early, move the '=' or make the key read as a header, a comment
    // or nothing. The strings with a zero byte are given a length, as they would otherwise end
    // there.
    const Case cases[] = {
        {"Index", "Dir", "/a\n[Option]\nLeftAuto=0"},
        {"Index", "Dir", "a\rb"},
        {"Index", "Dir", std::string("a\0b", 3)},
        {"Index", "Dir\nLeftAuto", "0"},
        {"Index", "Dir\r", "0"},
        {"Index", std::string("D\0ir", 4), "0"},
        {"Index]\n[Option", "Dir", "0"},
        {"Index]", "Dir", "0"},
        {"In\rdex", "Dir", "0"},
        {"Index", "Dir=x", "0"},
        {"Index", "[Option]", "0"},
        {"Index", ";Dir", "0"},
        {"Index", "", "0"},
        {"Index", " \t ", "0"},
    };
    // Into a folder that does not exist yet: a refusal creates nothing.
    for (const Case& c : cases)
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_FALSE(fs::exists(ProfileFolder()));

    const std::string original = "[Index]\nDir=/d/\n";
    WriteProfile(original);
    const fs::path other = m_dir / "other.ini";
    WriteBytes(other, original);
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value)) << c.section << "/" << c.key;
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, other.string())) << c.section << "/" << c.key;
    }
    EXPECT_EQ(ReadText(ProfileFile()), original);
    EXPECT_EQ(ReadText(other), original);
    // Still the default: no [Option] section got in through a value or a name.
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 1);
    for (const Case& c : cases)
        EXPECT_EQ(EditIni(original, c.section, c.key, c.value), std::nullopt) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, FolderInPlaceOfTheFileReadsAsDefaults)
{
    // Puts a folder where the profile file belongs, so it can be neither read nor replaced by a
    // file.
    fs::create_directories(ProfileFile());
    EXPECT_EQ(GetProfileString("Index", "Dir", "none"), "none");
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 1);
    EXPECT_FALSE(WriteProfileString("Index", "Dir", "/d/"));
    EXPECT_FALSE(WriteProfileInt("Option", "LeftAuto", 0));
    EXPECT_TRUE(fs::is_directory(ProfileFile()));
    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"ZELMORA.INI"});
}

TEST_F(ProfileTest, UnreadableFileReadsAsDefaultsAndIsNotReplaced)
{
    const std::string original = "[Option]\nLeftAuto=0\n";
    WriteProfile(original);
    // The folder stays writable, so a rename could still replace the file. The write has to be
    // refused because the old lines cannot be read and would be lost.
    fs::permissions(ProfileFile(), fs::perms::none);
    {
        // The folder stays writable to its owner: only the file's bits stop the read.
        const CUnprivileged unprivileged({m_dir, ProfileFolder().parent_path()}, {ProfileFolder(), ProfileFile()});
        EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 1);
        EXPECT_EQ(GetProfileString("Option", "LeftAuto", "d"), "d");
        EXPECT_FALSE(WriteProfileInt("Option", "LeftAuto", 7));
    }
    fs::permissions(ProfileFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadText(ProfileFile()), original);
    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"ZELMORA.INI"});
}

TEST_F(ProfileTest, WriteIntoReadOnlyFolderFailsAndKeepsTheFile)
{
    const std::string original = "[Option]\nLeftAuto=0\n";
    WriteProfile(original);
    // Without write permission no new file can be made in the folder, while reading the existing
    // one goes on.
    fs::permissions(ProfileFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        // The file stays writable to its owner: only the folder's bits stop the write.
        const CUnprivileged unprivileged({m_dir, ProfileFolder().parent_path()}, {ProfileFolder(), ProfileFile()});
        EXPECT_FALSE(WriteProfileInt("Option", "LeftAuto", 7));
        EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 1), 0);
    }
    // Entries can be removed from a folder only while it is writable, so the bits go back before
    // the test ends.
    fs::permissions(ProfileFolder(), fs::perms::owner_all);
    EXPECT_EQ(ReadText(ProfileFile()), original);
    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"ZELMORA.INI"});
}

// Caps the size of files this process may write, for the scope of the object,
// so that a write fails halfway; works for root too.
class CFileSizeCap {
public:
    explicit CFileSizeCap(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error, so it has to be ignored before the limit is set.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit capped = m_old;
        // Only the soft limit is lowered; the hard one stays, so the destructor can raise it again
        // without privileges.
        capped.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    // Undoes the steps in reverse order: while the limit is still low, the default signal action
    // must not be back.
    ~CFileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore limit and handler a second time, perhaps in the middle of another cap.
    CFileSizeCap(const CFileSizeCap&) = delete;
    CFileSizeCap& operator=(const CFileSizeCap&) = delete;
    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string original = "[Option]\nLeftAuto=0\n[Index]\nDir=/old/\n";
    WriteProfile(original);
    const std::string longValue(4096, 'x');
    bool written = true;
    {
        // The old file has 38 bytes and fits under the cap of 64, the new value of 4096 does not,
        // so the write stops partway.
        CFileSizeCap cap(64);
        ASSERT_TRUE(cap.Active());
        written = WriteProfileString("Index", "Dir", longValue);
    }
    // Checked after the cap is gone, since the limit holds for every file the process writes, a
    // test log included.
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText(ProfileFile()), original);
    EXPECT_EQ(FolderEntries(ProfileFolder()), std::vector<std::string>{"ZELMORA.INI"});
    EXPECT_EQ(GetProfileString("Index", "Dir", ""), "/old/");

    // The same write succeeds once the cap is gone.
    ASSERT_TRUE(WriteProfileString("Index", "Dir", longValue));
    EXPECT_EQ(GetProfileString("Index", "Dir", ""), longValue.substr(0, 259));
}

TEST_F(ProfileTest, WriteKeepsPermissionBits)
{
    WriteProfile("[Option]\nLeftAuto=0\n");
    // Mode 0640, unlike the 0644 of a new file below, so a write that replaces the file has to
    // carry the mode over.
    fs::permissions(ProfileFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 1));
    EXPECT_EQ(fs::status(ProfileFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The umask is fixed for the test and put back before the ASSERT, which may leave early. 0666
    // without 022 gives 0644.
    const mode_t oldMask = ::umask(022);
    const fs::path fresh = m_dir / "fresh.ini";
    const bool freshWritten = WritePrivateProfileString("A", "k", "v", fresh.string());
    ::umask(oldMask);
    ASSERT_TRUE(freshWritten);
    EXPECT_EQ(fs::status(fresh).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(ProfileTest, WriteThroughSymbolicLinkUpdatesItsTarget)
{
    const fs::path target = m_dir / "dotfiles" / "zelmora.ini";
    fs::create_directories(target.parent_path());
    WriteBytes(target, "[Option]\nLeftAuto=0\n");
    fs::create_directories(ProfileFolder());
    fs::create_symlink(target, ProfileFile());

    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 1));
    // Renaming a new file onto the link would turn it into a plain file, so the write has to
    // follow it first.
    EXPECT_TRUE(fs::is_symlink(ProfileFile()));
    EXPECT_EQ(ReadText(target), "[Option]\nLeftAuto=1\n");
    EXPECT_EQ(FolderEntries(target.parent_path()), std::vector<std::string>{"zelmora.ini"});
}

TEST_F(ProfileTest, WriteThroughDanglingLinkCreatesItsTarget)
{
    fs::create_directories(ProfileFolder());
    fs::create_directories(m_dir / "dotfiles");
    // A relative target counts from the folder that holds the link, not from the working
    // directory: two levels up from the profile folder is m_dir.
    fs::create_symlink("../../dotfiles/zelmora.ini", ProfileFile());

    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 1));
    EXPECT_TRUE(fs::is_symlink(ProfileFile()));
    EXPECT_EQ(ReadText(m_dir / "dotfiles" / "zelmora.ini"), "[Option]\nLeftAuto=1\n");
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", 0), 1);
}

// Writes that were killed leave their temporary files; the next write takes
// away those whose writer is gone, and nothing else.
TEST_F(ProfileTest, WriteRemovesTemporaryFilesOfKilledWrites)
{
    WriteProfile("[Option]\nLeftAuto=0\n");
    const pid_t child = ::fork();
    if (child == 0) {
        // Killed inside the write: after the temporary file was made, before
        // the rename.
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit cap {};
        // The old file has 20 bytes, so a copy with a longer text crosses this limit and the
        // signal ends the child. Nothing is restored, as the child does not outlive the write.
        cap.rlim_cur = cap.rlim_max = 20;
        ::setrlimit(RLIMIT_FSIZE, &cap);
        // The _exit after it is reached only if the write was not killed. It skips the test
        // program's own cleanup, and its normal exit fails the WIFSIGNALED check.
        WriteProfileString("Index", "Dir", std::string(100, 'd'));
        ::_exit(0);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its pid would still name a process and its file
    // could look like that of a running write.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not killed";
    const std::vector<std::string> left = FolderEntries(ProfileFolder());
    // The profile and one leftover; '.' sorts before 'Z', so the leftover is left[0].
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0].starts_with(".ZELMORA.INI." + std::to_string(child) + ".")) << left[0];

    // A write that still runs keeps its file; so do the user's own files.
    const std::string running = ".ZELMORA.INI." + std::to_string(::getppid()) + ".0.tmp";
    WriteBytes(ProfileFolder() / running, "in progress");
    WriteBytes(ProfileFolder() / "ZELMORA.INI.bak", "mine");

    ASSERT_TRUE(WriteProfileInt("Option", "LeftAuto", 1));
    EXPECT_EQ(FolderEntries(ProfileFolder()), (std::vector<std::string>{running, "ZELMORA.INI", "ZELMORA.INI.bak"}));
    EXPECT_EQ(ReadText(ProfileFile()), "[Option]\nLeftAuto=1\n");
}

}  // namespace
