/*
 * Checks that CSaveFile replaces a file as a whole or leaves it alone. Content goes to a temporary
 * file in the target's folder and reaches the target only at Commit; a save that is dropped, fails
 * or is cut short by a handled signal must leave the old content and no temporary file. The
 * fixture runs whole saves and lists the folder, so a test can compare the exact set of names.
 * Further tests cover symbolic links, refused targets and the temporary name, whose process number
 * decides which leftovers may be removed.
 */
#include "base/save_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/file_exception.h"
#include "support/file_util.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class SaveFileTest : public CTempDirTest {
protected:
    // Every name in a folder and below, links as "name -> target".
    std::set<std::string> Listing() const
    {
        std::set<std::string> names;
        // The iterator also returns names that begin with a dot, so a forgotten temporary file
        // shows up, and by default it does not descend into linked folders.
        for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
            std::string name = entry.path().lexically_relative(m_dir).string();
            if (entry.is_symlink())
                name += " -> " + fs::read_symlink(entry.path()).string();
            names.insert(name);
        }
        return names;
    }

    static void Save(const std::string& path, const std::string& content)
    {
        // If Write or Commit throws, the destructor of this object still runs, and the tests of
        // failed saves rely on it to clear the temporary file away.
        CSaveFile file(path);
        file.Write(content);
        file.Commit();
    }
};

TEST_F(SaveFileTest, CommitPutsTheWholeContentInPlace)
{
    Save(Path("new.txt"), "first");
    EXPECT_EQ(ReadText(m_dir / "new.txt"), "first");
    Save(Path("new.txt"), "second, longer");
    EXPECT_EQ(ReadText(m_dir / "new.txt"), "second, longer");
    // An empty save must still replace the file: if it were skipped, the 14 bytes of the save
    // before would remain.
    Save(Path("new.txt"), "");
    EXPECT_EQ(ReadText(m_dir / "new.txt"), "");
    EXPECT_EQ(Listing(), std::set<std::string>{"new.txt"});
}

TEST_F(SaveFileTest, TheTargetIsUntouchedUntilCommit)
{
    WriteBytes(m_dir / "out.txt", "old");
    {
        // The block ends without a Commit, so the destructor has to drop the new content.
        CSaveFile file(Path("out.txt"));
        file.Write("new content");
        // After Sync the content must be readable through the temporary file's own path, while the
        // target still shows the old text.
        file.Sync();
        EXPECT_EQ(ReadText(m_dir / "out.txt"), "old");
        EXPECT_EQ(ReadText(file.TempPath()), "new content");
        // In the target's own folder the temporary file is on the same file system, which a rename
        // over the target requires.
        EXPECT_EQ(DirectoryOf(file.TempPath()), m_dir.string());
    }
    EXPECT_EQ(ReadText(m_dir / "out.txt"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{"out.txt"}) << "the temporary file is gone";
}

TEST_F(SaveFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    WriteBytes(m_dir / "out.txt", "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process can raise it again afterwards. The 4096 bytes
    // saved below exceed the 1024 allowed.
    small.rlim_cur = 1024;
    // By default SIGXFSZ would end the test process at the limit; when it is ignored, the write
    // fails with EFBIG instead. It must be ignored before the limit is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    try {
        Save(Path("out.txt"), std::string(4096, 'x'));
    } catch (const CFileException& e) {
        error = e.m_lOsError;
        // The exception names the file the caller asked for, not the temporary one.
        EXPECT_EQ(e.m_strFileName, Path("out.txt"));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // This also catches a save that did not throw at all, as error would still be 0.
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadText(m_dir / "out.txt"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{"out.txt"});
}

TEST_F(SaveFileTest, NewFileTakesTheUmaskAndAReplacedFileKeepsItsMode)
{
    // The mask belongs to the whole process, so it is put back before the first ASSERT that could
    // leave the test early. A new file gets 0666 without 027, which is 0640. The replaced file has
    // 0604, which the mask would cut to 0600, so the check tells a kept mode from a masked one.
    const mode_t oldMask = ::umask(027);
    Save(Path("fresh.txt"), "x");
    WriteBytes(m_dir / "kept.txt", "old");
    ::chmod(Path("kept.txt").c_str(), 0604);
    Save(Path("kept.txt"), "new");
    ::umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat(Path("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(Path("kept.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// One layout of links: setUp builds it in the empty folder, and the listing must show each link
// with its target text unchanged after the save.
struct CLinkCase {
    const char* name;
    std::function<void(const fs::path& dir)> setUp;
    std::string saveAs;                   // relative to the folder
    std::string written;                  // the file that gets the content
    std::set<std::string> listing;        // the folder afterwards
};

void PrintTo(const CLinkCase& c, std::ostream* os) { *os << c.name; }

class SymbolicLinkTarget : public SaveFileTest, public ::testing::WithParamInterface<CLinkCase> {};

// One rule everywhere: links are followed and the file they name is replaced;
// the links themselves stay.
TEST_P(SymbolicLinkTarget, ReplacesTheFileTheLinkNames)
{
    const CLinkCase& c = GetParam();
    c.setUp(m_dir);
    Save(Path(c.saveAs), "saved");
    EXPECT_EQ(ReadText(m_dir / c.written), "saved");
    EXPECT_EQ(Listing(), c.listing);
}

const CLinkCase kLinkCases[] = {
    {"LinkToAFile",
     [](const fs::path& d) {
         WriteBytes(d / "file.txt", "old");
         fs::create_symlink("file.txt", d / "link.txt");
     },
     "link.txt", "file.txt", {"file.txt", "link.txt -> file.txt"}},
    {"RelativeLinkFromItsOwnFolder",
     [](const fs::path& d) {
         // The link's text counts from the folder the link is in: links/../real/file.txt. Taken
         // from the working directory or from the top folder it would name another place.
         fs::create_directories(d / "real");
         fs::create_directories(d / "links");
         WriteBytes(d / "real" / "file.txt", "old");
         fs::create_symlink("../real/file.txt", d / "links" / "link.txt");
     },
     "links/link.txt", "real/file.txt",
     {"real", "real/file.txt", "links", "links/link.txt -> ../real/file.txt"}},
    {"ChainOfLinks",
     [](const fs::path& d) {
         // Two steps are needed here, from two to one to file.txt; stopping after the first would
         // replace the link one with a plain file.
         WriteBytes(d / "file.txt", "old");
         fs::create_symlink("file.txt", d / "one");
         fs::create_symlink("one", d / "two");
     },
     "two", "file.txt", {"file.txt", "one -> file.txt", "two -> one"}},
    {"DanglingLinkCreatesItsTarget",
     [](const fs::path& d) { fs::create_symlink("made.txt", d / "link.txt"); },
     "link.txt", "made.txt", {"made.txt", "link.txt -> made.txt"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SymbolicLinkTarget, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, AbsoluteLinkStaysALink)
{
    // This case is not in the table because the link's text holds the path of the temporary
    // folder, which is not known when the table is built.
    WriteBytes(m_dir / "file.txt", "old");
    fs::create_symlink(m_dir / "file.txt", m_dir / "link.txt");
    Save(Path("link.txt"), "saved");
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.txt"));
    EXPECT_EQ(ReadText(m_dir / "file.txt"), "saved");
}

struct CRefusedCase {
    const char* name;
    std::function<void(const fs::path& dir)> setUp;
    std::string saveAs;
    int osError;
};

void PrintTo(const CRefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTarget : public SaveFileTest, public ::testing::WithParamInterface<CRefusedCase> {};

TEST_P(RefusedTarget, ThrowsNamingThePathAndChangesNothing)
{
    const CRefusedCase& c = GetParam();
    c.setUp(m_dir);
    // Taken after setUp, so the comparison at the end covers just what the refused save did.
    const std::set<std::string> before = Listing();
    try {
        // The constructor itself must refuse the target, before the caller has written anything.
        CSaveFile file(Path(c.saveAs));
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, Path(c.saveAs));
        EXPECT_EQ(e.m_lOsError, c.osError);
    }
    EXPECT_EQ(Listing(), before);
}

// The error is that of the place the path leads to: a link to a folder gives EISDIR like the
// folder itself, and a and b, which name each other, give ELOOP.
const CRefusedCase kRefusedCases[] = {
    {"Folder", [](const fs::path& d) { fs::create_directory(d / "folder"); }, "folder", EISDIR},
    {"LinkToAFolder",
     [](const fs::path& d) {
         fs::create_directory(d / "folder");
         fs::create_symlink("folder", d / "link");
     },
     "link", EISDIR},
    {"LinkLoop",
     [](const fs::path& d) {
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
     },
     "a", ELOOP},
    {"FileAsFolder", [](const fs::path& d) { WriteBytes(d / "plain", "x"); }, "plain/out.txt", ENOTDIR},
    {"MissingFolder", [](const fs::path&) {}, "absent/out.txt", ENOENT},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTarget, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TempName, ParsesOnlyTheOneNaming)
{
    struct CCase {
        const char* fileName;
        bool parsed;
        std::string target;
        pid_t pid;
    };
    // The form is a dot, the target, the pid, a serial and tmp, joined by dots. The target may
    // hold dots itself, so the numbers are the last two parts before tmp: .a.b.c.1.2.tmp gives
    // target a.b.c, pid 1 and serial 2.
    const CCase cases[] = {
        {".ZELMORA.INI.1234.0.tmp", true, "ZELMORA.INI", 1234},
        {".$$TMP$$.a.77.12.tmp", true, "$$TMP$$.a", 77},
        {".a.b.c.1.2.tmp", true, "a.b.c", 1},
        {"ZELMORA.INI.1234.0.tmp", false, "", 0},    // not hidden
        {".ZELMORA.INI.1234.tmp", false, "", 0},     // no serial
        {".ZELMORA.INI.x1.0.tmp", false, "", 0},     // pid not a number
        {".ZELMORA.INI.0.0.tmp", false, "", 0},      // no such pid
        {".ZELMORA.INI.1.0.tmp~", false, "", 0},
        {"..1.0.tmp", false, "", 0},                 // no target name
        {".x.99999999999.0.tmp", false, "", 0},      // pid out of range
        {"ZELMORA.INI.Ab12Cd", false, "", 0},
    };
    for (const CCase& c : cases) {
        const std::optional<CTempName> name = ParseTempName(c.fileName);
        ASSERT_EQ(name.has_value(), c.parsed) << c.fileName;
        if (name) {
            EXPECT_EQ(name->target, c.target) << c.fileName;
            EXPECT_EQ(name->pid, c.pid) << c.fileName;
        }
    }
}

TEST_F(SaveFileTest, TemporaryNameNamesTheTargetAndTheProcess)
{
    // With 250 letters, the dots, pid, serial and ending would bring the name to at least 259
    // bytes, over the usual limit of 255 for one file name.
    const std::string longName(250, 'n');
    for (const std::string& name : {std::string("out.txt"), longName}) {
        CSaveFile file(Path(name));
        const std::optional<CTempName> parsed = ParseTempName(fs::path(file.TempPath()).filename().string());
        ASSERT_TRUE(parsed) << file.TempPath();
        EXPECT_EQ(parsed->pid, ::getpid());
        // The target is cut to 200 characters in the temporary name; out.txt is shorter and stays
        // whole.
        EXPECT_EQ(parsed->target, name.substr(0, 200));
    }
}

// A pid that no process holds: a child that has been reaped.
pid_t DeadPid()
{
    // The child has to be waited for: until then it remains as a zombie and its pid still counts
    // as in use.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(SaveFileTest, StaleTemporariesOfDeadWritersAreRemoved)
{
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    // Only the two names with this target and the dead pid may go. The parent and this process are
    // both running, .other.ini belongs to another target, and p.ini.Ab12Cd does not have the form
    // of a temporary name.
    for (const std::string& name : {".p.ini." + dead + ".0.tmp", ".p.ini." + dead + ".7.tmp", ".p.ini." + alive + ".0.tmp",
                                    ".p.ini." + self + ".3.tmp", ".other.ini." + dead + ".0.tmp", std::string("p.ini.Ab12Cd"),
                                    std::string("p.ini")})
        WriteBytes(m_dir / name, "x");
    CSaveFile::RemoveStaleTemporaries(Path("p.ini"));
    EXPECT_EQ(Listing(), (std::set<std::string>{".p.ini." + alive + ".0.tmp", ".p.ini." + self + ".3.tmp",
                                                ".other.ini." + dead + ".0.tmp", "p.ini.Ab12Cd", "p.ini"}));
}

TEST_F(SaveFileTest, StaleTemporariesAreLookedForBesideTheLinkTarget)
{
    fs::create_directory(m_dir / "real");
    WriteBytes(m_dir / "real" / "p.ini", "x");
    fs::create_symlink("real/p.ini", m_dir / "p.ini");
    // The save's path is a link in the top folder, but a save through it puts its temporary file
    // in real, next to the file that gets replaced.
    const std::string stale = "real/.p.ini." + std::to_string(DeadPid()) + ".0.tmp";
    WriteBytes(m_dir / stale, "x");
    CSaveFile::RemoveStaleTemporaries(Path("p.ini"));
    EXPECT_FALSE(fs::exists(m_dir / stale));
}

// A signal handler that removes the open saves' files before the process
// ends leaves the folder as it was.
TEST_F(SaveFileTest, SignalHandlerRemovesTheOpenTemporaryFiles)
{
    WriteBytes(m_dir / "kept.txt", "old");
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction action {};
        action.sa_handler = [](int signo) {
            // The files go first, because the signal raised again under its default action ends
            // the process. That signal is blocked while its handler runs, so it takes effect when
            // the handler returns.
            RemoveTempFilesAtSignal();
            ::signal(signo, SIG_DFL);
            ::raise(signo);
        };
        ::sigaction(SIGTERM, &action, nullptr);
        // Once committed, a save has no temporary file left to remove, and done.txt must survive
        // the handler.
        CSaveFile committed(Path("done.txt"));
        committed.Commit();
        // Two saves are open together, one over an existing file and one for a new name, so the
        // handler has to deal with more than the latest.
        CSaveFile one(Path("kept.txt"));
        CSaveFile two(Path("new.txt"));
        one.Write("partial");
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the signal did not end the child, it would go on to _exit(0) and fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Listing(), (std::set<std::string>{"done.txt", "kept.txt"}));
    EXPECT_EQ(ReadText(m_dir / "kept.txt"), "old");
}

TEST(DirectoryOf, IsTheFolderPart)
{
    // A bare name gives "." and a file in the root gives "/", so the result is never empty; with a
    // slash at the end, all before that slash is the folder.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b/c.txt", "a/b"}, {"/c.txt", "/"}, {"c.txt", "."}, {"/a/b/", "/a/b"}, {"./c", "."},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(DirectoryOf(path), folder) << path;
}

}  // namespace
