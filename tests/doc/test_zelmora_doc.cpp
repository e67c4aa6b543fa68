/*
 * Tests a document that loads a text file into m_textList, saves m_resultList to a file and keeps
 * two phrases in fixed buffers. Loading leaves the results alone and saving does not write the
 * text, so several tests fill both lists to show it. The failure tests look at what remains
 * afterwards: the lists, the old file and the names in the folder, where a stray temporary file
 * would appear. They work on real files in a temporary folder and bring about the failures with
 * POSIX means such as pipes, modes, signals and a file size limit.
 */
#include "doc/zelmora_doc.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "base/file_exception.h"
#include "base/save_file.h"
#include "profile/profile.h"
#include "support/file_util.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Entries = std::vector<std::string>;

// Makes a copy in list order, so that a whole list can be compared with a braced one in a single
// check.
Entries EntriesOf(const CSortedStringList& list)
{
    Entries out;
    for (std::string_view s : list)
        out.emplace_back(s);
    return out;
}

// Sorted because a directory iterator promises no order. Names with a leading dot are included and
// come before those that begin with a letter.
std::vector<std::string> Listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts the pumps and records how many lines were stored at each one.
class CCountingDoc : public CZelmoraDoc {
public:
    // Runs before a line is stored, so the record for three lines is 0, 1, 2.
    void PumpOneMessage() override { m_countsAtPump.push_back(m_textList.GetCount()); }
    std::vector<std::size_t> m_countsAtPump;
};

class ZelmoraDocTest : public CTempDirTest {
protected:
    // The base goes first, as the folder is made inside m_dir. Listings of m_dir therefore contain
    // "config" too.
    void SetUp() override
    {
        CTempDirTest::SetUp();
        fs::create_directory(m_dir / "config");
    }

    std::string Text(const std::string& name, const std::string& content)
    {
        WriteBytes(m_dir / name, content);
        return (m_dir / name).string();
    }
};

TEST_F(ZelmoraDocTest, NewDocumentStartsIdleAndEmpty)
{
    CZelmoraDoc doc;
    EXPECT_FALSE(doc.m_bLookupBusy);
    EXPECT_TRUE(doc.m_bHideType2);
    EXPECT_TRUE(doc.m_textList.IsEmpty());
    EXPECT_TRUE(doc.m_resultList.IsEmpty());
    // With no entry there is no longest one, and the answer is -1, not 0.
    EXPECT_EQ(doc.m_textList.GetMaxLength(), -1);
    EXPECT_STREQ(doc.m_firstWord, "");
    EXPECT_STREQ(doc.m_phrase, "");
    EXPECT_EQ(doc.m_descriptorPath, "");  // no profile at all
}

TEST_F(ZelmoraDocTest, DescriptorPathComesFromTheProfilesIndexDir)
{
    const fs::path index = m_dir / "index";
    fs::create_directory(index);
    // The slash belongs to the stored value: the file name is put straight after it to form the
    // path.
    const std::string dir = index.string() + "/";
    ASSERT_TRUE(WriteProfileString("Index", "Dir", dir));

    // The constructor works the path out, so each check needs a new document. The path stays empty
    // until the file exists.
    EXPECT_EQ(CZelmoraDoc().m_descriptorPath, "") << "no descriptor file yet";

    WriteBytes(index / "wdxindex.ini", "[FileID]\n0=dict.txt\n");
    EXPECT_EQ(CZelmoraDoc().m_descriptorPath, dir + "wdxindex.ini");
}

struct LoadCase {
    const char* name;
    // A std::string, since two cases have a NUL inside. Their s suffix keeps the bytes after it,
    // where a conversion from a plain literal would stop.
    std::string content;
    // A piece holds at most 2047 bytes, and a line end takes one of them, CR LF counting as one.
    // So 2046 bytes and CR LF fit together, while after 2047 bytes the line end is left for a
    // piece of its own and gives an empty entry. 5000 bytes give 2047, 2047 and 906. A NUL ends
    // only its own entry and the rest of that line is dropped, but 1A ends the whole text.
    Entries expected;
};

const LoadCase kLoadCases[] = {
    {"CrLfLines", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
    {"NoFinalLineEnd", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
    {"LfLines", "one\ntwo\nthree\n", {"one", "two", "three"}},
    {"EmptyFile", "", {}},
    {"OnlyALineEnd", "\r\n", {""}},
    {"BlankLinesGiveEmptyEntries", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
    {"LongLineSplitsIntoPieces", std::string(5000, 'x'),
     {std::string(2047, 'x'), std::string(2047, 'x'), std::string(906, 'x')}},
    {"LongLineWithLineEnd", std::string(5000, 'y') + "\r\nz",
     {std::string(2047, 'y'), std::string(2047, 'y'), std::string(906, 'y'), "z"}},
    {"FullPieceThenLfGivesAnEmptyEntry", std::string(2047, 'p') + "\nq", {std::string(2047, 'p'), "", "q"}},
    {"CrLfFitsAfter2046Bytes", std::string(2046, 'p') + "\r\nq", {std::string(2046, 'p'), "q"}},
    {"CtrlZEndsTheText", "one\r\ntw\x1a" "o\r\nthree\r\n", {"one", "tw"}},
    {"NulAtTheStart", "\0abc\r\nx\r\n"s, {"", "x"}},
    {"NulInTheMiddle", "ab\0cd\r\nx"s, {"ab", "x"}},
    {"LoneCrStays", "a\rb\r\n", {"a\rb"}},
    {"DoubleByteText", "\x82\xa0\x82\xa2\r\n", {"\x82\xa0\x82\xa2"}},
};

class LoadTextTest : public ZelmoraDocTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTextTest, GivesOneEntryPerPieceAndPumpsBeforeEach)
{
    const LoadCase& c = GetParam();
    CCountingDoc doc;
    ASSERT_TRUE(doc.LoadTextFile(Text("text.txt", c.content)));
    EXPECT_EQ(EntriesOf(doc.m_textList), c.expected);
    // The record must be exactly 0 to n - 1: no pump follows the last line, and an empty file
    // brings none.
    std::vector<std::size_t> expectedCounts;
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        expectedCounts.push_back(i);
    EXPECT_EQ(doc.m_countsAtPump, expectedCounts);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadTextTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZelmoraDocTest, SecondLoadReplacesTheTextAndKeepsTheResults)
{
    CZelmoraDoc doc;
    doc.m_resultList.AddTail("apple n. fruit\r\n");
    ASSERT_TRUE(doc.LoadTextFile(Text("a.txt", "a long first line\r\nsecond\r\n")));
    // Asking also fills the cached maximum. If the second load kept that cache, the answer would
    // still be 17 though the longest line is then 3 bytes.
    EXPECT_EQ(doc.m_textList.GetMaxLength(), 17);
    ASSERT_TRUE(doc.LoadTextFile(Text("b.txt", "new\r\n")));
    EXPECT_EQ(EntriesOf(doc.m_textList), Entries{"new"});
    EXPECT_EQ(doc.m_textList.GetMaxLength(), 3) << "emptying resets the cache";
    EXPECT_EQ(EntriesOf(doc.m_resultList), Entries{"apple n. fruit\r\n"});
}

TEST_F(ZelmoraDocTest, FileThatCannotBeOpenedChangesNothing)
{
    fs::create_directory(m_dir / "folder");
    // A pipe with no writer would block an ordinary open for ever.
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    // A plain open for reading succeeds on a folder, so a load that tested only the open would go
    // on and empty the list.
    for (const fs::path& path : {m_dir / "missing.txt", m_dir / "folder", m_dir / "pipe"}) {
        SCOPED_TRACE(path.string());
        CCountingDoc doc;
        doc.m_textList.AddTail("kept");
        // Called for its side effect: it caches the length 4, and the later look at the field
        // itself shows that a failed load does not reset it.
        doc.m_textList.GetMaxLength();
        doc.m_resultList.AddTail("result\r\n");
        EXPECT_FALSE(doc.LoadTextFile(path.string()));
        EXPECT_EQ(EntriesOf(doc.m_textList), Entries{"kept"});
        EXPECT_EQ(doc.m_textList.m_nMaxLength, 4);
        EXPECT_EQ(EntriesOf(doc.m_resultList), Entries{"result\r\n"});
        EXPECT_TRUE(doc.m_countsAtPump.empty());
    }
}

// /proc/self/mem opens but fails at its first read (offset 0 is never mapped).
// A failure after some lines is covered by the text reader's own test.
TEST_F(ZelmoraDocTest, ReadErrorThrowsAndKeepsWhatWasRead)
{
    const std::string path = "/proc/self/mem";
    CZelmoraDoc doc;
    doc.m_textList.AddTail("old");
    doc.m_resultList.AddTail("result\r\n");
    try {
        doc.LoadTextFile(path);
        // Reached only if the load returned without throwing. That is accepted where the file may
        // not be read, since the load then fails at the open and returns false.
        if (::access(path.c_str(), R_OK) != 0)
            GTEST_SKIP() << path << " is not readable here";
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::readError);
        EXPECT_EQ(e.m_strFileName, path);
    }
    EXPECT_TRUE(doc.m_textList.IsEmpty()) << "the old text was emptied before reading";
    EXPECT_EQ(EntriesOf(doc.m_resultList), Entries{"result\r\n"});
}

TEST_F(ZelmoraDocTest, SerializeWritesEachResultFollowedByCrLf)
{
    CZelmoraDoc doc;
    doc.m_textList.AddTail("text is not written");
    doc.m_resultList.AddTail("apple\r\n");
    doc.m_resultList.AddTail("\x82\xa0\r\n");
    CByteWriter writer;
    doc.Serialize(writer);
    writer.Flush();
    // The entries end in CR LF already and another is added to each, so an empty line follows
    // every result.
    const std::string expected = "apple\r\n\r\n\x82\xa0\r\n\r\n";
    EXPECT_EQ(std::string(writer.Bytes().begin(), writer.Bytes().end()), expected);
}

TEST_F(ZelmoraDocTest, SaveWritesTheResults)
{
    struct SaveCase {
        Entries results;
        std::string expected;
    };
    const SaveCase cases[] = {
        {{"apple n. ringo\r\n", "banana\r\n"}, "apple n. ringo\r\n\r\nbanana\r\n\r\n"},
        {{"\r\n"}, "\r\n\r\n"},
        {{}, ""},
    };
    for (const SaveCase& c : cases) {
        CZelmoraDoc doc;
        for (const auto& r : c.results)
            doc.m_resultList.AddTail(r);
        const fs::path path = m_dir / "out.txt";
        doc.SaveResults(path.string());
        // An empty result list must still make a file, of length zero, so existence is checked
        // apart from the content.
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(ReadText(path), c.expected);
        EXPECT_EQ(Listing(m_dir), (std::vector<std::string>{"config", "out.txt"})) << "no temporary file left";
        // Removed so that the next case again creates a file instead of replacing one.
        fs::remove(path);
    }
}

// A save killed half way leaves its temporary file; the next save of that
// name removes it, and leaves the temporary files of other names and of
// saves still running alone.
TEST_F(ZelmoraDocTest, ASaveRemovesTheTemporaryFileOfAKilledSave)
{
    const fs::path path = m_dir / "out.txt";
    // The save runs in a child process because SIGKILL lets no destructor run, so CSaveFile gets
    // no chance to remove its temporary file.
    const pid_t killed = ::fork();
    if (killed == 0) {
        CSaveFile save(path.string());
        save.Write(std::string(4096, 'k'));
        ::raise(SIGKILL);
    }
    int status = 0;
    // Waiting also releases the process id. A dead child that nobody has waited for still counts
    // as an existing process.
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = Listing(m_dir);
    // The two names are "config" and the temporary file, which sorts first because of its leading
    // dot.
    ASSERT_EQ(left.size(), 2u);
    ASSERT_TRUE(left[0].starts_with(".out.txt." + std::to_string(killed) + ".")) << left[0];
    // The parent of the test stands for a process that is still alive. Its file has the same
    // target name, so only the process id can protect it.
    const std::string running = ".out.txt." + std::to_string(::getppid()) + ".0.tmp";
    // Here the process id is that of the killed child, so only the different target name can
    // protect the file.
    const std::string other = ".notes.txt." + std::to_string(killed) + ".0.tmp";
    WriteBytes(m_dir / running, "r");
    WriteBytes(m_dir / other, "o");

    CZelmoraDoc doc;
    doc.m_resultList.AddTail("kept\r\n");
    doc.SaveResults(path.string());
    EXPECT_EQ(ReadText(path), "kept\r\n\r\n");
    EXPECT_EQ(Listing(m_dir), (std::vector<std::string>{other, running, "config", "out.txt"}));
}

TEST_F(ZelmoraDocTest, SaveReplacesAnOldFileAndKeepsItsMode)
{
    const fs::path path = m_dir / "out.txt";
    // Much longer than the 7 bytes that replace it, so a leftover tail of the old content would
    // show.
    WriteBytes(path, std::string(1000, 'o'));
    // Not the mode a new file gets under the common umask of 022, so it has to be carried over
    // from the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    CZelmoraDoc doc;
    doc.m_resultList.AddTail("new\r\n");
    doc.SaveResults(path.string());
    EXPECT_EQ(ReadText(path), "new\r\n\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ZelmoraDocTest, SaveThroughASymlinkReplacesItsTarget)
{
    const fs::path target = m_dir / "target.txt";
    const fs::path link = m_dir / "link.txt";
    WriteBytes(target, "old");
    fs::create_symlink(target, link);
    CZelmoraDoc doc;
    doc.m_resultList.AddTail("x\r\n");
    doc.SaveResults(link.string());
    // Renaming a finished file onto the link's own path would turn the link into a plain file, so
    // the save has to go to the path behind it.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(target), "x\r\n\r\n");
}

TEST_F(ZelmoraDocTest, SaveThroughADanglingLinkCreatesItsTarget)
{
    const fs::path link = m_dir / "link.txt";
    // A relative link text counts from the folder of the link, not from the working directory. As
    // the target does not exist yet, following the link must not depend on finding it.
    fs::create_symlink("made.txt", link);
    CZelmoraDoc doc;
    doc.m_resultList.AddTail("x\r\n");
    doc.SaveResults(link.string());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(m_dir / "made.txt"), "x\r\n\r\n");
}

TEST_F(ZelmoraDocTest, SaveIntoAFileAsFolderThrowsNamingThePath)
{
    WriteBytes(m_dir / "plain", "I am a file");
    const std::string path = (m_dir / "plain" / "out.txt").string();
    CZelmoraDoc doc;
    doc.m_resultList.AddTail("x\r\n");
    try {
        doc.SaveResults(path);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        // The path the caller gave, not the name of a temporary file.
        EXPECT_EQ(e.m_strFileName, path);
        // "plain" is an ordinary file used as a folder in the path, and the system's own error
        // code must reach the caller.
        EXPECT_EQ(e.m_lOsError, ENOTDIR);
    }
    EXPECT_EQ(ReadText(m_dir / "plain"), "I am a file");
}

// A write that fails half way (here: the file size limit) leaves the old file
// as it was and no temporary file behind.
TEST_F(ZelmoraDocTest, FailedWriteLeavesTheOldFileIntact)
{
    const fs::path path = m_dir / "out.txt";
    const std::string old = "old results\r\n\r\n";
    WriteBytes(path, old);
    CZelmoraDoc doc;
    // Each entry is 102 bytes and gets 2 more when saved, so the output is 20800 bytes, well past
    // the limit of 4096 set below.
    for (int i = 0; i < 200; ++i)
        doc.m_resultList.AddTail(std::string(100, 'r') + "\r\n");

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 4096;
    // By default this signal ends the process. When it is ignored, a write past the limit fails
    // with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only noted inside the try block and checked after the limit and the signal handler are back
    // in place, since both hold for the whole process.
    bool thrown = false;
    try {
        doc.SaveResults(path.string());
    } catch (const CFileException& e) {
        thrown = true;
        EXPECT_EQ(e.m_strFileName, path.string());
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(thrown);
    EXPECT_EQ(ReadText(path), old);
    EXPECT_EQ(Listing(m_dir), (std::vector<std::string>{"config", "out.txt"}));
}

TEST_F(ZelmoraDocTest, SaveIntoAReadOnlyFolderLeavesTheOldFileIntact)
{
    const fs::path folder = m_dir / "ro";
    fs::create_directory(folder);
    WriteBytes(folder / "out.txt", "old");
    // Without write permission the folder takes no new entry, and so no temporary file. Root is
    // not bound by these bits, which is why the save runs inside an unprivileged scope.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    CZelmoraDoc doc;
    doc.m_resultList.AddTail("x\r\n");
    {
        // The old file stays writable to its owner: only the folder's bits stop the save.
        const CUnprivileged unprivileged({m_dir}, {folder, folder / "out.txt"});
        EXPECT_THROW(doc.SaveResults((folder / "out.txt").string()), CFileException);
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadText(folder / "out.txt"), "old");
    // The listing shows that the failed save left nothing beside the old file.
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"out.txt"});
}

// Longer input is cut without an error, and the kept 199 bytes are followed by the terminating
// NUL.
TEST_F(ZelmoraDocTest, PhraseBuffersHoldAtMost199Bytes)
{
    struct BufferCase {
        std::string input;
        std::string expected;
    };
    const BufferCase cases[] = {
        {"look", "look"},
        {"", ""},
        {std::string(199, 'a'), std::string(199, 'a')},
        {std::string(200, 'b'), std::string(199, 'b')},
        {std::string(500, 'c'), std::string(199, 'c')},
        {"up", "up"},  // after a long one: terminated at its own end
    };
    // One document serves the cases in order, so each input overwrites what the one before it
    // left.
    CZelmoraDoc doc;
    for (const BufferCase& c : cases) {
        doc.SetFirstWord(c.input);
        // The added mark makes the two phrases differ, so a mix-up of the buffers shows. With 199
        // letters the mark is byte 200 and is cut off, which leaves both equal.
        doc.SetPhrase(c.input + "!");
        EXPECT_EQ(std::string(doc.m_firstWord), c.expected);
        const std::string phrase = (c.input + "!").substr(0, 199);
        EXPECT_EQ(std::string(doc.m_phrase), phrase);
    }
}

}  // namespace
