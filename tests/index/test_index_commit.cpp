// The builder's output folder: a build stopped at every step of its commit,
// the lock, the clean-up of what stopped builds left, and dictionaries that
// are files of the index.

#include "index/index_commit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_exception.h"
#include "base/save_file.h"
#include "doc/entry_lookup.h"
#include "doc/zelmora_doc.h"
#include "index/index_builder.h"
#include "index/index_paths.h"
#include "support/built_index.h"
#include "support/file_util.h"
#include "support/index_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using CLines = std::vector<std::string>;
// Word -> the lines a lookup gives.
using CResults = std::map<std::string, CLines>;

// Words of both dictionaries below, so that every lookup tells the two
// indexes apart and a mix of them shows as a wrong line.
const std::vector<std::string> kWords{"apple", "banana", "quince", "one", "cherry", "two", "zzz", "x1"};

// A pid that no process holds: a child that has been reaped.
pid_t DeadPid()
{
    // The child leaves through _exit, so nothing it inherited from the test program is torn down
    // twice. The wait matters as much: until it is reaped, an ended child still holds its pid, and
    // a check for a live process would find it.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Thrown by a step hook: the build fails there, as after an error.
struct CStopHere : std::runtime_error {
    // A type of its own, so that EXPECT_THROW on it does not pass when the build fails for some
    // other reason, such as a CFileException.
    CStopHere() : std::runtime_error("stopped by the test") {}
};

// Holds two dictionaries with what an index of each must answer and which files it must consist
// of. The tests build one over the other, stop or disturb the second build, and compare lookups
// and folder content with these two sets; anything in between is a failure.
class IndexCommitTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        // Comes first, because Dict below writes into the folder the base fixture provides.
        CTempDirTest::SetUp();
        // The old index has words (b, o, q) the new one lacks, the new one
        // words (c, t, z) the old one lacks; "apple" stands at other offsets.
        m_old = {Dict("one.txt", "apple one\nbanana one\nquince one\n")};
        // The leading "zzz" line moves "apple two" to offset 4, while "apple one" stands at offset
        // 0 of the other dictionary. An index file of one build read with the dictionary of the
        // other would thus give a wrong line.
        m_new = {Dict("two.txt", "zzz\napple two\ncherry two\n")};
        // Lookups give lines ending in CR LF although the dictionaries are written with LF. A word
        // shared by several lines, such as "one", gives them in the order of the dictionary.
        m_oldResults = {{"apple", {"apple one\r\n"}}, {"banana", {"banana one\r\n"}}, {"quince", {"quince one\r\n"}},
                        {"one", {"apple one\r\n", "banana one\r\n", "quince one\r\n"}}};
        m_newResults = {{"apple", {"apple two\r\n"}}, {"cherry", {"cherry two\r\n"}}, {"zzz", {"zzz\r\n"}},
                        {"two", {"apple two\r\n", "cherry two\r\n"}}};
    }

    std::string Dict(const std::string& name, const std::string& bytes)
    {
        WriteFile(name, bytes);
        return Path(name);
    }

    // Uses a fresh builder for each call, so nothing carries over between builds except what lies
    // in the folder. The hook receives the name of each step before it is done; an exception
    // thrown from it leaves through this method.
    void Build(const std::vector<std::string>& dicts, const std::string& out,
               std::function<void(std::string_view)> hook = {})
    {
        CIndexBuilder builder;
        builder.SetCommitHook(std::move(hook));
        builder.Build(Path(out), dicts);
    }

    // Every word of kWords looked up in `out`; words without lines left out.
    CResults LookUpAll(const std::string& out) const
    {
        CResults results;
        for (const std::string& word : kWords) {
            // A new document for each word, so that lines of an earlier lookup cannot be counted
            // again. The lines are copied into strings because the document ends with the
            // iteration while the results live on.
            CZelmoraDoc doc;
            LookupPickedWord(doc, Path(out) + "/", word);
            CLines lines;
            for (std::string_view line : doc.m_resultList)
                lines.emplace_back(line);
            // Leaving out words without lines lets a plain map comparison also check the absent
            // ones: a stray "banana" line in the new index makes the maps differ, and an empty map
            // means that no word gave a line.
            if (!lines.empty())
                results[word] = lines;
        }
        return results;
    }

    std::set<std::string> Names(const std::string& out) const
    {
        // The directory is listed in no fixed order, hence the set. Names with a leading dot are
        // listed too, so left temporary files and the lock show up in comparisons.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / out))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Runs `body` in a child process and gives its pid once it has ended,
    // however it ended.
    static pid_t InChild(const std::function<void()>& body)
    {
        // An exception must not leave the child's branch, or the child would go on running the
        // rest of the tests as a second copy of the program. Checks made inside the body would not
        // reach the parent's result; look at the folder afterwards instead.
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                body();
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The process is gone by now, but its pid is still useful: it can be compared with the one
        // a stopped build recorded.
        return child;
    }

    std::vector<std::string> m_old;
    std::vector<std::string> m_new;
    CResults m_oldResults;
    CResults m_newResults;
    // One index file for each first letter of the words, plus the descriptor: apple, banana, one
    // and quince give a, b, o and q; apple, cherry, two and zzz give a, c, t and z.
    const std::set<std::string> m_oldNames{"$$TMP$$.a", "$$TMP$$.b", "$$TMP$$.o", "$$TMP$$.q", "wdxindex.ini"};
    const std::set<std::string> m_newNames{"$$TMP$$.a", "$$TMP$$.c", "$$TMP$$.t", "$$TMP$$.z", "wdxindex.ini"};
};

// Records the steps of a full build once, then repeats that build in a fresh copy of the old index
// for each step and kills it there. After each kill it checks what a lookup sees, what the next
// build makes of the folder, and that a plain rebuild ends in the new index.
TEST_F(IndexCommitTest, AStopAtAnyStepLeavesOneIndexOrAClearErrorAndTheNextBuildCompletes)
{
    Build(m_old, "old");
    // The recording run works on a copy, as it replaces the index and "old" must remain the
    // starting point of every round.
    fs::copy(m_dir / "old", m_dir / "probe");
    std::vector<std::string> steps;
    Build(m_new, "probe", [&](std::string_view step) { steps.emplace_back(step); });
    // Besides guarding against a build that reports too few steps, this keeps begin() + 6 below
    // within the vector.
    ASSERT_GE(steps.size(), 10u);
    const std::vector<std::string> expectedOrderStart{"write $$TMP$$.a", "write $$TMP$$.c", "write $$TMP$$.t",
                                                      "write $$TMP$$.z", "write wdxindex.ini", "journal"};
    ASSERT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 6), expectedOrderStart);
    EXPECT_EQ(steps.back(), "descriptor");

    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("stopped before " + steps[k]);
        const std::string out = "index" + std::to_string(k);
        fs::copy(m_dir / "old", m_dir / out);
        ASSERT_EQ(LookUpAll(out), m_oldResults);

        // Killed at step k: no destructor runs, nothing is tidied.
        const pid_t stopped = InChild([&] {
            // The counter lives in the hook itself and goes up with each call, so the child ends
            // just before step k is done. With k = 0 not even the first index file has been
            // written.
            Build(m_new, out, [&, n = std::size_t{0}](std::string_view) mutable {
                if (n++ == k)
                    ::_exit(0);
            });
        });

        // Step 5 is "journal", and the hook runs before the step: a build killed at k = 5 has
        // written all its new files but no journal, so the old index still stands. From k = 6 on
        // the journal is in place.
        const bool committing = k > 5;
        const std::optional<std::string> interrupted = InterruptedBuild(DescriptorPath(Path(out) + "/"));
        if (committing) {
            ASSERT_TRUE(interrupted);
            // The recorded pid must be that of the killed child, so that the message names the
            // build that really stopped.
            EXPECT_NE(interrupted->find("process " + std::to_string(stopped)), std::string::npos) << *interrupted;
            EXPECT_EQ(LookUpAll(out), CResults{}) << "no line of either index";
        } else {
            EXPECT_FALSE(interrupted);
            EXPECT_EQ(LookUpAll(out), m_oldResults);
        }

        // The next build completes the stopped commit before its own; one
        // that then fails leaves the completed index.
        EXPECT_THROW(Build(m_old, out,
                           [](std::string_view step) {
                               // Failing at "journal" separates the two jobs of this build: the
                               // earlier commit has been completed by then, while its own has not
                               // begun. The folder therefore shows the new index if k > 5 and the
                               // old one otherwise, although this build was given the old
                               // dictionary.
                               if (step == "journal")
                                   throw CStopHere();
                           }),
                     CStopHere);
        EXPECT_FALSE(InterruptedBuild(DescriptorPath(Path(out) + "/")));
        EXPECT_EQ(LookUpAll(out), committing ? m_newResults : m_oldResults);
        EXPECT_EQ(Names(out), committing ? m_newNames : m_oldNames) << "no temporary file, no lock file";

        // And the same build run again gives its index, and nothing else.
        Build(m_new, out);
        EXPECT_EQ(LookUpAll(out), m_newResults);
        EXPECT_EQ(Names(out), m_newNames);
    }
}

// An index file kept elsewhere through a link: the file it names is
// replaced, and a stopped commit is completed there too.
TEST_F(IndexCommitTest, AnIndexFileBehindALinkIsReplacedWhereItLies)
{
    Build(m_old, "index");
    fs::create_directory(m_dir / "store");
    fs::rename(m_dir / "index" / "$$TMP$$.a", m_dir / "store" / "a.idx");
    // The target is relative, so it is resolved from the link's own folder, "index", and leads to
    // "store/a.idx".
    fs::create_symlink("../store/a.idx", m_dir / "index" / "$$TMP$$.a");
    ASSERT_EQ(LookUpAll("index"), m_oldResults);

    InChild([&] {
        Build(m_new, "index", [](std::string_view step) {
            // Killed just before this rename, so the new file for "a" still carries its temporary
            // name.
            if (step == "rename $$TMP$$.a")
                ::_exit(0);
        });
    });
    ASSERT_TRUE(InterruptedBuild(DescriptorPath(Path("index") + "/")));
    // A rename cannot cross file systems, so the new file has to be written next to the link's
    // target and not next to the link. Its name is derived from the target: ".a.idx." and not
    // ".$$TMP$$.a.".
    std::size_t inStore = 0;
    for (const auto& entry : fs::directory_iterator(m_dir / "store"))
        inStore += entry.path().filename().string().starts_with(".a.idx.") ? 1 : 0;
    EXPECT_EQ(inStore, 1u) << "the new file waits beside the one it replaces";

    EXPECT_THROW(Build(m_old, "index",
                       [](std::string_view step) {
                           if (step == "journal")
                               throw CStopHere();
                       }),
                 CStopHere);
    EXPECT_EQ(LookUpAll("index"), m_newResults);
    // Renaming onto the link's own path would have replaced the link with a regular file and left
    // the old "a.idx" in the store.
    EXPECT_TRUE(fs::is_symlink(m_dir / "index" / "$$TMP$$.a"));
    std::set<std::string> store;
    for (const auto& entry : fs::directory_iterator(m_dir / "store"))
        store.insert(entry.path().filename().string());
    EXPECT_EQ(store, std::set<std::string>{"a.idx"});
}

TEST_F(IndexCommitTest, TheJournalIsADescriptorThatMapsNoFile)
{
    Build(m_old, "index");
    InChild([&] {
        Build(m_new, "index", [](std::string_view step) {
            if (step == "rename $$TMP$$.c")
                ::_exit(0);
        });
    });
    // The lookup reads the descriptor it finds there (not the profile's
    // FileID section) and finds no dictionary for any posting.
    fs::create_directories(m_dir / "config" / "zelmora");
    // The profile maps file 0 to the old dictionary. If the lookup fell back to it, postings would
    // find their lines there and the result below would not be empty.
    WriteFile("config/zelmora/ZELMORA.INI", "[FileID]\n0=" + m_old[0] + "\n");
    const std::string descriptor = DescriptorPath(Path("index") + "/");
    ASSERT_EQ(descriptor, Path("index") + "/wdxindex.ini");
    EXPECT_EQ(ReadDescriptor(descriptor, "FileID", "0"), "");
    EXPECT_EQ(LookUpAll("index"), CResults{});
}

TEST(InterruptedBuild, IsOnlyTheJournal)
{
    const CTempFolder folder;
    const fs::path dir = folder.Root();
    // The opening comment line decides: with it the file counts as a journal even without a
    // [Commit] section, and a shortened form of it does not count even if the section follows.
    const struct {
        const char* content;
        bool interrupted;
    } cases[] = {
        {"[FileID]\n0=/d/one.txt\n", false},
        {"", false},
        {"; An index build stopped here while it put a new index in place.\n[Commit]\nBuild=process 7\n", true},
        {"; An index build stopped here while it put a new index in place.\n", true},
        {"; An index build stopped\n[Commit]\nBuild=process 7\n", false},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / "wdxindex.ini", c.content);
        const std::optional<std::string> build = InterruptedBuild((dir / "wdxindex.ini").string());
        EXPECT_EQ(build.has_value(), c.interrupted) << c.content;
        // The journal without a Build entry must be recognised as well, but there is no fixed text
        // to compare it with.
        if (build && std::string_view(c.content).find("Build=") != std::string_view::npos) {
            EXPECT_EQ(*build, "process 7");
        }
    }
    EXPECT_FALSE(InterruptedBuild(""));
    EXPECT_FALSE(InterruptedBuild((dir / "absent.ini").string()));
}

// Starts the second build from within the hook of the first, so both belong to one process. The
// lock must therefore also hold between two builds of the same process, and the pid in the message
// is the test's own.
TEST_F(IndexCommitTest, ASecondBuildIntoTheFolderFailsWhileTheFirstRuns)
{
    Build(m_old, "index");
    std::string second;
    std::set<std::string> namesDuringTheBuild;
    Build(m_new, "index", [&](std::string_view step) {
        // At this step the new files are written and none has been put in place, so a second build
        // that got in could disturb the first one most.
        if (step != "journal")
            return;
        namesDuringTheBuild = Names("index");
        try {
            // The exception is caught inside the hook; if it escaped, it would end the first build
            // too.
            Build(m_old, "index");
        } catch (const CFileException& e) {
            second = e.what();
        }
    });
    EXPECT_NE(second.find(Path("index") + ": another build (process " + std::to_string(::getpid())),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("is writing an index into this folder"), std::string::npos) << second;
    EXPECT_TRUE(namesDuringTheBuild.contains(std::string(CIndexCommit::kLockName)));
    EXPECT_EQ(LookUpAll("index"), m_newResults);
    EXPECT_EQ(Names("index"), m_newNames) << "the lock file goes with the build";
}

TEST_F(IndexCommitTest, ALockFileLeftByAKilledBuildDoesNotBlock)
{
    Build(m_old, "index");
    InChild([&] {
        Build(m_new, "index", [](std::string_view step) {
            if (step == "write $$TMP$$.c")
                ::_exit(0);
        });
    });
    // Makes sure the killed build really left its lock file; otherwise the build below would prove
    // nothing.
    ASSERT_TRUE(Names("index").contains(std::string(CIndexCommit::kLockName)));
    Build(m_new, "index");
    EXPECT_EQ(LookUpAll("index"), m_newResults);
    EXPECT_EQ(Names("index"), m_newNames);
}

TEST_F(IndexCommitTest, TemporaryFilesOfGoneBuildsAreRemovedAndNoOthers)
{
    Build(m_old, "index");
    // A temporary name carries the pid of the build that made it. With a pid no process holds, the
    // file counts as left over and not as belonging to a running build.
    const std::string dead = std::to_string(DeadPid());
    const std::vector<std::string> left{".$$TMP$$.a." + dead + ".0.tmp", ".$$TMP$$.Q." + dead + ".3.tmp",
                                        ".wdxindex.ini." + dead + ".28.tmp", ".zelmora-idxgen.123.4.new",
                                        ".zelmora-idxgen.123.5.old"};
    // Each of these misses one part of the pattern: "notes.txt" is no file of an index, "x" is no
    // number, and the last name has neither pid nor counter.
    const std::vector<std::string> kept{".notes.txt." + dead + ".0.tmp", ".zelmora-idxgen.x.5.old", "notes.txt",
                                        ".$$TMP$$.a.tmp"};
    for (const std::string& name : left)
        WriteFile("index/" + name, "left by a killed build");
    for (const std::string& name : kept)
        WriteFile("index/" + name, "mine");
    Build(m_new, "index");
    std::set<std::string> expected = m_newNames;
    expected.insert(kept.begin(), kept.end());
    EXPECT_EQ(Names("index"), expected);
}

// The handler a program installs removes what the build wrote, the folder it
// made included; a signal in the commit waits until the new index is complete.
TEST_F(IndexCommitTest, ASignalRemovesWhatTheBuildWroteOrWaitsForTheCommit)
{
    // "journal" counts as committed here, unlike in the test that kills the build at that step:
    // the signal is already held back when the hook runs, so the build goes on to the end of the
    // commit.
    const struct {
        const char* step;
        bool intoNewFolder;
        bool committed;
    } cases[] = {{"write $$TMP$$.t", false, false}, {"write wdxindex.ini", false, false},
                 {"write $$TMP$$.a", true, false},  {"journal", false, true},
                 {"rename $$TMP$$.c", false, true}, {"remove $$TMP$$.b", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // The position in the table, taken from the element's address, gives each case its own
        // folder; c must stay a reference for this to work. The third case, for example, builds
        // into "made-2/index", where neither folder exists yet.
        const std::string n = std::to_string(&c - cases);
        const std::string out = c.intoNewFolder ? "made-" + n + "/index" : "index-" + n;
        if (!c.intoNewFolder)
            Build(m_old, out);
        // Forks by hand and not through InChild, because the wait status is needed below. The
        // handlers are installed in the child alone, so the test program keeps its own.
        const pid_t child = ::fork();
        if (child == 0) {
            RemoveTempFilesOnSignals();
            try {
                Build(m_new, out, [&](std::string_view step) {
                    if (step == c.step)
                        ::kill(::getpid(), SIGTERM);
                });
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die of the signal in every case, also when the commit was finished first.
        // A build that swallowed the signal would reach _exit(0) and fail here.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        if (c.intoNewFolder) {
            EXPECT_FALSE(fs::exists(m_dir / ("made-" + n))) << "the folders the build made go too";
            continue;
        }
        EXPECT_EQ(LookUpAll(out), c.committed ? m_newResults : m_oldResults);
        EXPECT_EQ(Names(out), c.committed ? m_newNames : m_oldNames);
    }
}

TEST_F(IndexCommitTest, AFailedStepBeforeTheJournalLeavesTheOldIndexAndNoFile)
{
    Build(m_old, "index");
    // Taken once before the loop: each failed build must leave the folder as it was, so the same
    // snapshot serves all three. The steps end in an exception here, not a kill, so the build has
    // the chance to remove its own files.
    const auto before = Snapshot(m_dir / "index");
    for (const char* where : {"write $$TMP$$.c", "write wdxindex.ini", "journal"}) {
        EXPECT_THROW(Build(m_new, "index",
                           [&](std::string_view step) {
                               if (step == where)
                                   throw CStopHere();
                           }),
                     CStopHere)
            << where;
        EXPECT_EQ(Snapshot(m_dir / "index"), before) << where;
    }
}

// Declared ahead because the case type names it in a function signature, while the fixture itself
// needs the complete case type as its parameter.
class DictionaryInTheIndex;

struct CSameFileCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Makes the dictionary in or beside the index folder; gives its path and
    // the file of the index it is.
    std::function<void(DictionaryInTheIndex&, std::string& dict, std::string& same)> setUp;
};

// Found by GoogleTest when it prints the parameter; without it a failure would show the raw bytes
// of the struct.
void PrintTo(const CSameFileCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make protected members of the base public, as the setUp functions of the
// cases are lambdas outside the class.
class DictionaryInTheIndex : public IndexCommitTest, public ::testing::WithParamInterface<CSameFileCase> {
public:
    using IndexCommitTest::Build;
    using IndexCommitTest::Path;
    using IndexCommitTest::WriteFile;
    using IndexCommitTest::m_dir;
    using IndexCommitTest::m_old;
};

TEST_P(DictionaryInTheIndex, IsRefusedBeforeAnythingIsWritten)
{
    Build(m_old, "index");
    std::string dict;
    std::string same;
    GetParam().setUp(*this, dict, same);
    // Covers the whole temporary folder and not just the index, since several cases keep the
    // dictionary beside it. It is taken after setUp, so the files of the case belong to the
    // expected state.
    const auto before = Snapshot(m_dir);
    try {
        Build({dict}, "index");
        ADD_FAILURE() << "the build ran";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, dict);
        EXPECT_NE(std::string(e.what()).find("the same file as " + Path("index/" + same)), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Snapshot(m_dir), before);
}

const CSameFileCase kSameFileCases[] = {
    {"UnderAnIndexFileNameOfTheOtherCase",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         // The old index has "$$TMP$$.q"; the same name with a capital letter is a different file
         // where case matters, yet it is refused as a file of the index too.
         t.WriteFile("index/$$TMP$$.Q", "quince two\n");
         dict = t.Path("index/$$TMP$$.Q");
         same = "$$TMP$$.Q";
     }},
    {"TheDescriptor",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         dict = t.Path("index/wdxindex.ini");
         same = "wdxindex.ini";
     }},
    {"AHardLinkToAnIndexFile",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         // The two paths have nothing in common, so comparing names cannot find this one; the
         // files themselves have to be compared.
         fs::create_hard_link(t.m_dir / "index" / "$$TMP$$.a", t.m_dir / "linked.txt");
         dict = t.Path("linked.txt");
         same = "$$TMP$$.a";
     }},
    {"ALinkToAnIndexFile",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         fs::create_symlink(t.m_dir / "index" / "$$TMP$$.b", t.m_dir / "link.txt");
         dict = t.Path("link.txt");
         same = "$$TMP$$.b";
     }},
    {"TheTargetOfAnIndexFileLink",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         // The reverse of the case above: the dictionary is a regular file and the index holds the
         // link. As a build replaces the file behind such a link, it would overwrite its own
         // input.
         t.WriteFile("words.txt", "kiwi\n");
         fs::create_symlink(t.m_dir / "words.txt", t.m_dir / "index" / "$$TMP$$.k");
         dict = t.Path("words.txt");
         same = "$$TMP$$.k";
     }},
    {"ATemporaryFileTheBuildWouldRemove",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         // The dead pid makes the file look like the remains of a killed build, which the clean-up
         // would delete before it could be read.
         same = ".$$TMP$$.a." + std::to_string(DeadPid()) + ".0.tmp";
         t.WriteFile("index/" + same, "apple\n");
         dict = t.Path("index/" + same);
     }},
    {"ALeftLockFile",
     [](DictionaryInTheIndex& t, std::string& dict, std::string& same) {
         same = std::string(CIndexCommit::kLockName);
         t.WriteFile("index/" + same, "apple\n");
         dict = t.Path("index/" + same);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DictionaryInTheIndex, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusals above: lying in the output folder is no reason to refuse a
// dictionary as long as its name is not one the index uses.
TEST_F(IndexCommitTest, OtherFilesOfTheIndexFolderAreFineDictionaries)
{
    fs::create_directory(m_dir / "index");
    WriteFile("index/notes.txt", "apple notes\n");
    Build({Path("index/notes.txt")}, "index");
    EXPECT_EQ(LookUpAll("index"), (CResults{{"apple", {"apple notes\r\n"}}}));
}

}  // namespace
