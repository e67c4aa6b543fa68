// Runs the real zelmora-lookup on small indexes made by the test.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "index/index_builder.h"
#include "profile/profile.h"
#include "support/index_fixture.h"
#include "support/run_program.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs the lookup tool as a child process and checks what it prints, on which stream, and with
// which status it ends. The fixture lays down a dictionary, a descriptor and index files put
// together node by node, so a test can damage or replace one of them and see which error results.
// Two tests use an index from CIndexBuilder instead and fork a second build, which a commit hook
// stops or holds halfway. Profile changes are made in the test process and reach the tool through
// the folder named by XDG_CONFIG_HOME.
class LookupToolTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        WriteFile("dict.txt", m_dict);
        WriteDescriptor({"dict.txt"});
        // A posting starts with the line's byte offset, its line number counted from 1 and the
        // number of its dictionary. The five lines start at bytes 0, 23, 37, 45 and 59, so look
        // has postings at 0 and 23, and lookup, the greater node in the same file, has one at 37.
        auto look = MakeNode("look", {{Offset("look up the"), 1, 0, 0}, {Offset("look upon"), 2, 0, 0}});
        look->m_pGreater = MakeNode("lookup", {{Offset("lookup"), 3, 0, 0}});
        WriteFile("$$TMP$$.l", StoreTree(std::move(look)));
        // The entry that begins with the half-width katakana byte 0xB1, and not with a Latin
        // letter, lives in the file named #.
        WriteFile("$$TMP$$.#", StoreTree(MakeNode("\xB1", {{Offset("\xB1"), 4, 0, 0}})));
        WriteFile("$$TMP$$.a", StoreTree(MakeNode("apple", {{Offset("apple"), 5, 0, 0}})));
    }

    std::int32_t Offset(const std::string& line) const { return static_cast<std::int32_t>(m_dict.find(line)); }

    CRun Run(const std::vector<std::string>& args) const { return RunProgram(ZELMORA_LOOKUP_EXE, args, m_dir); }

    // CP932 text with CRLF line ends. The last line has none, so apple also tests a line that ends
    // with the file.
    const std::string m_dict =
        "look up the word \x82\xE6\x82\xAD\r\n"  // ... よく
        "look upon it\r\n"
        "lookup\r\n"
        "\xB1 half-width\r\n"
        "apple";
};

TEST_F(LookupToolTest, PrintsEntriesAsUtf8OrRaw)
{
    CRun text = Run({"--dir", Prefix(), "look"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "look up the word よく\nlook upon it\n");

    CRun raw = Run({"--raw", "--dir=" + Prefix(), "LOOK"});
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.out, "look up the word \x82\xE6\x82\xAD\r\nlook upon it\r\n");

    // Arguments are joined into one phrase.
    CRun phrase = Run({"--dir", Prefix(), "look", "up"});
    // The line with upon is left out: up has to match as a whole word.
    EXPECT_EQ(phrase.status, 0);
    EXPECT_EQ(phrase.out, "look up the word よく\n");
}

TEST_F(LookupToolTest, EntryBytesFromUtf8OrAsGiven)
{
    EXPECT_EQ(Run({"--dir", Prefix(), "ｱ"}).out, "ｱ half-width\n");      // UTF-8, converted
    EXPECT_EQ(Run({"--dir", Prefix(), "\xB1"}).out, "ｱ half-width\n");   // not UTF-8: CP932 as is
    CRun unmappable = Run({"--dir", Prefix(), "caf\xC3\xA9"});              // é has no CP932 form
    EXPECT_EQ(unmappable.status, 2);
    EXPECT_NE(unmappable.err.find("CP932"), std::string::npos);
}

TEST_F(LookupToolTest, ExitStatusTellsWhatHappened)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::string dir = Prefix();
    // Status 1 means that the entry is not there, 2 that no answer could be given. zebra has no
    // index file, but the folder has others, so it is merely absent. The length boundary lies
    // between 199 characters, still looked up, and 200, refused.
    const Case cases[] = {
        {{"--dir", dir, "absent"}, 1},
        {{"--dir", dir, "zebra"}, 1},                    // no index file
        {{"--dir", dir, "..."}, 1},                      // nothing to look up
        {{"--dir", dir, "りんご"}, 2},                   // double-byte start
        {{"--dir", dir, "\x82\xE8\x82\xF1"}, 2},
        {{"--dir", dir}, 2},                             // no entry
        {{"--dir"}, 2},
        {{"--bogus", "look"}, 2},
        {{"--dir", dir, std::string(200, 'l')}, 2},      // longer than the dialog allows
        {{"--dir", dir, std::string(199, 'l')}, 1},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        CRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        if (c.status == 2) {
            EXPECT_FALSE(run.err.empty()) << c.args.back();
        }
    }
}

TEST_F(LookupToolTest, WrongVersionAndTruncatedIndex)
{
    Bytes stored = StoreTree(MakeNode("apple", {{Offset("apple"), 5, 0, 0}}));
    // The first byte is the format version; a wrong one ends the lookup before any line is
    // printed.
    stored[0] = 3;
    WriteFile("$$TMP$$.a", stored);
    CRun version = Run({"--dir", Prefix(), "apple"});
    EXPECT_EQ(version.status, 2);
    EXPECT_EQ(version.out, "");
    EXPECT_NE(version.err.find("version 3"), std::string::npos) << version.err;
    EXPECT_NE(version.err.find(Path("$$TMP$$.a")), std::string::npos) << version.err;

    stored = StoreTree(MakeNode("apple", {{Offset("apple"), 5, 0, 0}, {Offset("lookup"), 3, 0, 0}}));
    // The first posting stays whole, so its line is printed before the read of the second meets
    // the end.
    stored.resize(stored.size() - 8);  // inside the second posting
    WriteFile("$$TMP$$.a", stored);
    CRun truncated = Run({"--dir", Prefix(), "apple"});
    EXPECT_EQ(truncated.status, 2);
    EXPECT_EQ(truncated.out, "apple\n");
    EXPECT_NE(truncated.err.find("end of file"), std::string::npos) << truncated.err;
}

TEST_F(LookupToolTest, ProfileGivesDirectoryAndFileTable)
{
    ASSERT_TRUE(WriteProfileString("Index", "Dir", Prefix()));
    EXPECT_EQ(Run({"apple"}).out, "apple\n");

    std::filesystem::remove(Path("wdxindex.ini"));
    const CRun noTable = Run({"apple"});
    EXPECT_EQ(noTable.status, 2);  // no table of dictionary files
    EXPECT_NE(noTable.err.find(Path("wdxindex.ini") + ": missing"), std::string::npos) << noTable.err;
    // The profile's own FileID section stands in for the descriptor that was removed.
    ASSERT_TRUE(WriteProfileString("FileID", "0", Path("dict.txt")));
    EXPECT_EQ(Run({"apple"}).out, "apple\n");
    EXPECT_EQ(Run({"zebra"}).status, 1);
}

// A broken set-up is an error that names the file at fault and the likely
// fix, after any lines found before it; "not there" (1) is kept for an index
// that was read.
TEST_F(LookupToolTest, BrokenSetUpsAreErrorsThatNameTheFile)
{
    // "harbour": a line of dictionary 0, then one of dictionary 1.
    WriteFile("$$TMP$$.h", StoreTree(MakeNode("harbour", {{Offset("lookup"), 3, 0, 0}, {0, 1, 1, 0}})));
    // The posting for dictionary 0 points at the line lookup, which has no harbour in it: the tool
    // prints the line a posting points at, and this one is easy to recognise as the output before
    // an error.
    WriteFile("dict1.txt", std::string("harbour master\r\n"));
    WriteDescriptor({"dict.txt", "dict1.txt"});
    std::filesystem::create_directory(Path("empty"));
    const std::string dir = Prefix();
    struct Case {
        const char* name;
        // Breaks one thing in a set-up that is otherwise whole; whatever it touches must be put
        // back at the end of the loop.
        std::function<void()> setUp;
        std::vector<std::string> args;
        std::string out;    // lines printed before the error
        std::string file;   // the file the message names
        std::string hint;   // a part of the message
    };
    const Case cases[] = {
        {"DirWithoutSlash", [] {}, {"--dir", m_dir.string(), "look"}, "", m_dir.string(),
         "use --dir " + dir},
        {"MistypedDir", [] {}, {"--dir", dir + "nope/", "look"}, "", dir + "nope/$$TMP$$.l", "no folder " + dir + "nope/"},
        {"NotAnIndexFolder", [] {}, {"--dir", dir + "empty/", "look"}, "", dir + "empty/$$TMP$$.l",
         "made by zelmora-idxgen"},
        {"NoProfile", [] {}, {"look"}, "", ProfileFile().string(), "give --dir"},
        {"ProfileWithoutDir", [&] { ASSERT_TRUE(WriteProfileString("Option", "LeftAuto", "1")); }, {"look"}, "",
         ProfileFile().string(), "set Dir="},
        {"ProfileDirWithoutSlash", [&] { ASSERT_TRUE(WriteProfileString("Index", "Dir", m_dir.string())); }, {"look"},
         "", m_dir.string(), "Dir=" + dir + " in section [Index]"},
        {"IndexFileNotAFile", [&] {
             std::filesystem::remove(Path("$$TMP$$.a"));
             std::filesystem::create_directory(Path("$$TMP$$.a"));
         }, {"--dir", dir, "apple"}, "", Path("$$TMP$$.a"), "cannot open the index file"},
        {"MissingDescriptor", [&] { std::filesystem::remove(Path("wdxindex.ini")); }, {"--dir", dir, "look"}, "",
         Path("wdxindex.ini"), "missing"},
        {"UnlistedFileID", [&] { WriteDescriptor({"dict.txt"}); }, {"--dir", dir, "harbour"}, "lookup\n",
         Path("wdxindex.ini"), "names no dictionary 1"},
        {"DeletedDictionary", [&] { std::filesystem::remove(Path("dict1.txt")); }, {"--dir", dir, "harbour"},
         "lookup\n", Path("dict1.txt"), "is missing"},
        {"DictionaryNotAFile", [&] {
             std::filesystem::remove(Path("dict1.txt"));
             std::filesystem::create_directory(Path("dict1.txt"));
         }, {"--dir", dir, "harbour"}, "lookup\n", Path("dict1.txt"), "no longer a regular file"},
    };
    for (const Case& c : cases) {
        c.setUp();
        const CRun run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_NE(run.err.find("zelmora-lookup: " + c.file + ": "), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.hint), std::string::npos) << c.name << ": " << run.err;
        // Put the set-up back for the next case.
        std::filesystem::remove_all(ProfileFolder());
        // remove_all, because a case may have left a folder under a file's name, which WriteFile
        // could not open. The profile goes as well, since NoProfile has to begin without one.
        std::filesystem::remove_all(Path("$$TMP$$.a"));
        std::filesystem::remove_all(Path("dict1.txt"));
        WriteFile("$$TMP$$.a", StoreTree(MakeNode("apple", {{Offset("apple"), 5, 0, 0}})));
        WriteFile("dict1.txt", std::string("harbour master\r\n"));
        WriteDescriptor({"dict.txt", "dict1.txt"});
    }
    // Set right again, the same lookups give their lines.
    const CRun whole = Run({"--dir", dir, "harbour"});
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.out, "lookup\nharbour master\n");
}

TEST_F(LookupToolTest, EmptyArgumentsAreDropped)
{
    const std::string dir = Prefix();
    EXPECT_EQ(Run({"--dir", dir, "look", ""}).out, "look up the word よく\nlook upon it\n");
    EXPECT_EQ(Run({"--dir", dir, "", "look", "", "up", ""}).out, "look up the word よく\n");
    EXPECT_EQ(Run({"--dir", dir, "--", "", "apple"}).out, "apple\n");
    const CRun nothing = Run({"--dir", dir, "", ""});
    // With no word left this counts as no entry and gives 2; the "..." of the status table is an
    // entry, though with nothing to look up, and gives 1.
    EXPECT_EQ(nothing.status, 2);
    EXPECT_NE(nothing.err.find("no entry given"), std::string::npos) << nothing.err;
}

// One version everywhere: the tools say the project's, and so do the man
// pages and the metainfo configured from it.
TEST_F(LookupToolTest, EveryVersionStringIsTheProjectVersion)
{
    const std::string version = ZELMORA_PROJECT_VERSION;
    for (const auto& [program, name] : {std::pair{ZELMORA_LOOKUP_EXE, "zelmora-lookup"},
                                        std::pair{ZELMORA_IDXGEN_EXE, "zelmora-idxgen"}}) {
        const CRun run = RunProgram(program, {"--version"}, m_dir);
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.out, std::string(name) + " (Zelmora) " + version + "\n");
        EXPECT_EQ(run.err, "");
    }
    const std::string res = ZELMORA_RES_BUILD_DIR;
    for (const char* page : {"zelmora", "zelmora-lookup", "zelmora-idxgen"}) {
        std::ifstream in(res + "/man/" + page + ".1");
        std::string header;
        // A page that cannot be opened leaves header empty, so the search below fails for it too.
        std::getline(in, header);
        EXPECT_NE(header.find("\"Zelmora " + version + "\""), std::string::npos) << page << ": " << header;
    }
    std::ifstream metainfo(res + "/desktop/org.zelmora.Zelmora.metainfo.xml");
    const std::string xml((std::istreambuf_iterator<char>(metainfo)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<release version=\"" + version + "\""), std::string::npos);
    EXPECT_EQ(xml.find("@PROJECT_VERSION@"), std::string::npos);
}

// Both tools: output that cannot be written is an error, --help included.
TEST_F(LookupToolTest, FailedWriteOfTheOutputIsStatus2)
{
    // Writes to this device fail with ENOSPC, as on a full disk; not every system has it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string dir = Prefix();
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {ZELMORA_LOOKUP_EXE, {"--help"}},
        {ZELMORA_LOOKUP_EXE, {"--dir", dir, "look"}},
        {ZELMORA_LOOKUP_EXE, {"--raw", "--dir", dir, "look", "up"}},
        {ZELMORA_IDXGEN_EXE, {"--help"}},
    };
    for (const auto& [program, args] : cases) {
        const CRun run = RunProgram(program, args, m_dir, "/dev/full");
        EXPECT_EQ(run.status, 2) << program << " " << args.back();
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;  // said once
        // In the name of the tool that failed.
        const std::string name = std::filesystem::path(program).filename().string();
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(run.err.rfind(name + ": ", 0), 0u) << run.err;
    }
}

// A build stopped while it put its index in place: the lookup says so and
// prints no line of either index.
TEST_F(LookupToolTest, AnInterruptedBuildIsAnErrorThatNamesIt)
{
    const std::string out = Path("built") + "/";
    const std::vector<std::string> dicts{Path("dict.txt")};
    {
        CIndexBuilder builder;
        builder.Build(out, dicts);
    }
    ASSERT_EQ(Run({"--dir", out, "apple"}).out, "apple\n");
    const pid_t stopped = ::fork();
    if (stopped == 0) {
        CIndexBuilder builder;
        // _exit at the first rename runs no destructors, so the half-done commit stays in the
        // folder as a killed build would leave it.
        builder.SetCommitHook([](std::string_view step) {
            if (step.starts_with("rename"))
                ::_exit(0);
        });
        // The dictionary is listed twice, so the new index would give apple two lines and the old
        // one gives it one; no output at all shows that neither was used.
        builder.Build(out, {Path("dict.txt"), Path("dict.txt")});
        ::_exit(1);
    }
    ASSERT_EQ(::waitpid(stopped, nullptr, 0), stopped);

    const CRun run = Run({"--dir", out, "apple"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(out + "wdxindex.ini: the index is incomplete: the build by process " +
                           std::to_string(stopped)),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Run zelmora-idxgen into this folder again"), std::string::npos) << run.err;

    CIndexBuilder again;
    again.Build(out, dicts);
    EXPECT_EQ(Run({"--dir", out, "apple"}).out, "apple\n");
}

// A build in its commit while the tool looks up: the tool waits for it and
// prints the lines of the new index, all of them.
TEST_F(LookupToolTest, ALookupDuringACommitWaitsForIt)
{
    const std::string out = Path("built") + "/";
    WriteFile("other.txt", "filler line without it\napple of the other file\n");
    {
        CIndexBuilder builder;
        builder.Build(out, {Path("dict.txt"), Path("other.txt")});
    }
    ASSERT_EQ(Run({"--dir", out, "apple"}).out, "apple\napple of the other file\n");
    // The order changes every number; the build waits in its journal until
    // the tool has started.
    int ready[2];
    // ready tells the test that the build is in its commit; go tells the build to carry on.
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t building = ::fork();
    if (building == 0) {
        CIndexBuilder builder;
        builder.SetCommitHook([&](std::string_view step) {
            // Holds the build at this one rename, with the commit begun and not finished; the
            // other steps pass straight through.
            if (step == "rename $$TMP$$.a") {
                char byte = 0;
                static_cast<void>(::write(ready[1], "r", 1));
                static_cast<void>(::read(go[0], &byte, 1));
            }
        });
        builder.Build(out, {Path("other.txt"), Path("dict.txt")});
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the build is held, so the lookup cannot start before the commit.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // A thread has to release the build, since Run blocks until the tool ends. It starts after the
    // fork, so the child is copied from the process before this thread exists.
    std::thread release([&] {
        // Long enough for the tool to meet the journal; it waits two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        static_cast<void>(::write(go[1], "g", 1));
    });
    const CRun run = Run({"--dir", out, "apple"});
    release.join();
    int status = -1;
    ASSERT_EQ(::waitpid(building, &status, 0), building);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    EXPECT_EQ(run.status, 0) << run.err;
    // The lines follow the dictionary order of the new build; the old index would give them the
    // other way round.
    EXPECT_EQ(run.out, "apple of the other file\napple\n");
}

}  // namespace
