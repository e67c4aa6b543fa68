// Runs the real zelmora-lookup on small indexes made by the test.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/profile.h"
#include "index/index_builder.h"
#include "support/index_fixture.h"
#include "support/run_program.h"

namespace {

using Bytes = std::vector<unsigned char>;

class LookupToolTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        WriteFile("dict.txt", m_dict);
        WriteDescriptor({"dict.txt"});
        auto look = MakeNode("look", {{Offset("look up the"), 1, 0, 0}, {Offset("look upon"), 2, 0, 0}});
        look->m_pGreater = MakeNode("lookup", {{Offset("lookup"), 3, 0, 0}});
        WriteFile("$$TMP$$.l", StoreTree(std::move(look)));
        WriteFile("$$TMP$$.#", StoreTree(MakeNode("\xB1", {{Offset("\xB1"), 4, 0, 0}})));
        WriteFile("$$TMP$$.a", StoreTree(MakeNode("apple", {{Offset("apple"), 5, 0, 0}})));
    }

    std::int32_t Offset(const std::string& line) const { return static_cast<std::int32_t>(m_dict.find(line)); }

    CRun Run(const std::vector<std::string>& args) const { return RunProgram(ZELMORA_LOOKUP_EXE, args, m_dir); }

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
    stored[0] = 3;
    WriteFile("$$TMP$$.a", stored);
    CRun version = Run({"--dir", Prefix(), "apple"});
    EXPECT_EQ(version.status, 2);
    EXPECT_EQ(version.out, "");
    EXPECT_NE(version.err.find("version 3"), std::string::npos) << version.err;
    EXPECT_NE(version.err.find(Path("$$TMP$$.a")), std::string::npos) << version.err;

    stored = StoreTree(MakeNode("apple", {{Offset("apple"), 5, 0, 0}, {Offset("lookup"), 3, 0, 0}}));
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
    EXPECT_EQ(Run({"apple"}).status, 1);  // no table of dictionary files
    ASSERT_TRUE(WriteProfileString("FileID", "0", Path("dict.txt")));
    EXPECT_EQ(Run({"apple"}).out, "apple\n");
}

TEST_F(LookupToolTest, EmptyArgumentsAreDropped)
{
    const std::string dir = Prefix();
    EXPECT_EQ(Run({"--dir", dir, "look", ""}).out, "look up the word よく\nlook upon it\n");
    EXPECT_EQ(Run({"--dir", dir, "", "look", "", "up", ""}).out, "look up the word よく\n");
    EXPECT_EQ(Run({"--dir", dir, "--", "", "apple"}).out, "apple\n");
    const CRun nothing = Run({"--dir", dir, "", ""});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_NE(nothing.err.find("no entry given"), std::string::npos) << nothing.err;
}

// Both tools: output that cannot be written is an error, --help included.
TEST_F(LookupToolTest, FailedWriteOfTheOutputIsStatus2)
{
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
        builder.SetCommitHook([](std::string_view step) {
            if (step.starts_with("rename"))
                ::_exit(0);
        });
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

}  // namespace
