// zelmora-idxgen, the program: arguments, exit status, messages.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/file_handle.h"

#include "support/built_index.h"
#include "support/index_fixture.h"
#include "support/run_program.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

// Runs the built indexing program as a child process and judges it by its exit status, its
// captured output and the index folder it leaves. A test writes dictionaries with Dict, starts the
// program through Run, then reads the index back with Load or compares snapshots of the folder
// from before and after a run that must fail. The signal test forks by itself, because Run returns
// only when the program has ended.
class IdxgenProgramTest : public CTempDirTest {
protected:
    std::string Dict(const std::string& name, const std::string& bytes)
    {
        WriteFile(name, bytes);
        return Path(name);
    }
    CWordPostings Load(const std::string& out = "index") const { return LoadIndex(m_dir / out); }
    // The captured output lands in m_dir, beside the index folder and not in it, so it cannot show
    // up in a snapshot of the index.
    CRun Run(const std::vector<std::string>& args) { return RunProgram(ZELMORA_IDXGEN_EXE, args, m_dir); }
};

TEST_F(IdxgenProgramTest, ExitStatusAndMessages)
{
    const std::string dict = Dict("d.txt", "apple\n");
    const std::string out = Path("index");
    struct CCase {
        std::vector<std::string> args;
        int status;
        std::string outHas;
        std::string errHas;
    };
    const CCase cases[] = {
        {{"--help"}, 0, "Usage: zelmora-idxgen -o OUTDIR DICTFILE...", ""},
        {{}, 2, "", "no index directory given"},
        {{"-o", out}, 2, "", "no dictionary file given"},
        {{"-o"}, 2, "", "needs a folder"},
        {{"-x", "-o", out, dict}, 2, "", "unknown option '-x'"},
        {{"-o", out, Path("absent.txt")}, 2, "", Path("absent.txt")},
        {{"-o", out, Path("absent.txt")}, 2, "", Path("absent.txt") + ": no such file or directory\n"},
        {{"-o", dict + "/index", dict}, 2, "", dict + "/index: not a directory\n"},
    };
    for (const CCase& c : cases) {
        const CRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
        // The cases share one output path, so a case that built an index there would make this
        // check fail for the refusals after it.
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

TEST_F(IdxgenProgramTest, SucceedsSilentlyWhenStderrIsNoTerminal)
{
    const std::string dict = Dict("d.txt", "apple pie\n");
    const CRun run = Run({"-o", Path("index"), dict});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // A posting begins with the byte offset of the line, not of the word: pie starts at byte 6 but
    // has 0, like apple.
    const CWordPostings expected{{"apple", {{0, 1, 0, 0}}}, {"pie", {{0, 1, 0, 0}}}};
    EXPECT_EQ(Load(), expected);
}

// Everything in the index folder but the index itself.
std::set<std::string> Leftovers(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The prefix has 8 characters, so a size of 9 allows one more: $$TMP$$.a belongs to the
        // index, while $$TMP$$.ab, the lock file and the temporary names with a leading dot count
        // as leftovers.
        if (name != "wdxindex.ini" && !(name.size() == 9 && name.starts_with("$$TMP$$.")))
            names.insert(name);
    }
    return names;
}

// Many words in every index file, so that writing them takes a while.
std::string ManyWords(int lines, const std::string& tail)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // For i = 27 and tail x the line is "b27w x189": the number keeps the words distinct, the
        // first word goes round the alphabet, and the second stays under the tail's letter.
        const char first = static_cast<char>('a' + i % 26);
        text += std::string(1, first) + std::to_string(i) + "w " + tail + std::to_string(i * 7) + "\n";
    }
    return text;
}

TEST_F(IdxgenProgramTest, AFileSizeLimitEndsTheRunWithAMessage)
{
    const std::string old = Dict("old.txt", "apple\n");
    ASSERT_EQ(Run({"-o", Path("index"), old}).status, 0);
    const auto before = Snapshot(m_dir / "index");
    const std::string big = Dict("big.txt", ManyWords(2000, "x"));
    // ulimit -f counts blocks of 512 or 1024 bytes: some KiB either way.
    const CRun run = RunProgram("/bin/sh", {"-c", "ulimit -f 8 && exec \"$0\" \"$@\"", ZELMORA_IDXGEN_EXE, "-o",
                                            Path("index"), big},
                                m_dir);
    // exec puts the program in the shell's place, so this is its own status: 2 means that the
    // failed write was reported as an error and that SIGXFSZ, the signal sent past the limit, did
    // not end the process.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("zelmora-idxgen: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("file too large"), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(m_dir / "index"), before) << "the old index, and nothing beside it";
}

TEST_F(IdxgenProgramTest, ABuildIntoALockedFolderFailsAtOnce)
{
    const std::string dict = Dict("d.txt", "apple\n");
    ASSERT_EQ(Run({"-o", Path("index"), dict}).status, 0);
    const auto before = Snapshot(m_dir / "index");
    // The lock of a build that runs: an open file description lock.
    CFileHandle lock(::open(Path("index/.zelmora-idxgen.lock").c_str(), O_RDWR | O_CREAT, 0666));
    ASSERT_TRUE(lock.IsOpen());
    // The refusal quotes this text in its parentheses, so it must match the message expected
    // below.
    ASSERT_EQ(::write(lock.Get(), "process 4242", 12), 12);
    // The zeroed fields make the range start at byte 0 and run to the end of the file; open file
    // description locks also require l_pid to be 0.
    struct flock range {};
    range.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(lock.Get(), F_OFD_SETLK, &range), 0);

    const CRun run = Run({"-o", Path("index"), Dict("two.txt", "banana\n")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zelmora-idxgen: " + Path("index") +
                           ": another build (process 4242) is writing an index into this folder; run again when it "
                           "has ended\n");
    EXPECT_EQ(Snapshot(m_dir / "index"), before);
    EXPECT_NE(Run({"--help"}).out.find("does not wait: it fails at once"), std::string::npos);
}

// Whenever the signal comes, the folder holds one whole index and nothing
// else once the build has ended.
TEST_F(IdxgenProgramTest, ASignalLeavesOneIndexAndNoOtherFile)
{
    const std::string old = Dict("old.txt", "apple\n");
    const std::string big = Dict("big.txt", ManyWords(60000, "y"));
    // SIGINT while the dictionary is read, the others while the new files
    // are written.
    const struct {
        int signo;
        const char* sign;  // the signal goes when a name with this start appears
    } cases[] = {{SIGINT, ".zelmora-idxgen.lock"}, {SIGTERM, ".$$TMP$$."}, {SIGHUP, ".$$TMP$$."}};
    for (const auto& [signo, sign] : cases) {
        SCOPED_TRACE(signo);
        ASSERT_EQ(Run({"-o", Path("index"), old}).status, 0);
        const pid_t child = ::fork();
        // The _exit below keeps a child whose exec failed from running on as a second copy of the
        // tests.
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDERR_FILENO);
            ::execl(ZELMORA_IDXGEN_EXE, ZELMORA_IDXGEN_EXE, "-o", Path("index").c_str(), big.c_str(), nullptr);
            ::_exit(127);
        }
        const auto signShows = [&, sign = std::string(sign)] {
            for (const auto& entry : fs::directory_iterator(m_dir / "index")) {
                if (entry.path().filename().string().starts_with(sign))
                    return true;
            }
            return false;
        };
        // A build that ends before the sign shows ends the wait too (waited on,
        // not reaped).
        const auto ended = [child] {
            // waitid also returns 0 when the child has not ended yet; si_pid, zeroed beforehand,
            // tells the two apart. WNOWAIT leaves the child for waitpid to reap, so its pid cannot
            // pass to another process before the kill.
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == child;
        };
        // Short naps: the lock shows only while the dictionary is read.
        WaitFor([&] { return signShows() || ended(); }, std::chrono::seconds(10), [] { ::usleep(100); });
        ::kill(child, signo);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A signal that comes too late leaves a normal exit with 0, which is as good as long as
        // the folder is whole.
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        EXPECT_EQ(Leftovers(m_dir / "index"), std::set<std::string>{});
        const CWordPostings words = Load();
        // One word is the old index, apple alone; the new one is made from 60,000 lines of two
        // words each. A size between the two belongs to neither.
        EXPECT_TRUE(words.size() == 1 || words.size() > 60000) << words.size() << " words";
    }
}

TEST_F(IdxgenProgramTest, ADictionaryThatIsAFileOfTheIndexIsRefused)
{
    ASSERT_EQ(Run({"-o", Path("index"), Dict("d.txt", "apple\n")}).status, 0);
    // The name has the form of an index file, so a build into this folder could replace the
    // dictionary it is reading.
    WriteFile("index/$$TMP$$.Q", "quince\n");
    const auto before = Snapshot(m_dir / "index");
    const CRun run = Run({"-o", Path("index"), Path("d.txt"), Path("index/$$TMP$$.Q")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(Path("index/$$TMP$$.Q") + ": the same file as " + Path("index/$$TMP$$.Q")),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Snapshot(m_dir / "index"), before);
    EXPECT_EQ(ReadText(m_dir / "d.txt"), "apple\n");
}

}  // namespace
