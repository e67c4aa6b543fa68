// zelmora-lookup --inflect on a small index built by the test, with
// WordNet-style exception lists from the test's own folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "index/index_builder.h"
#include "profile/reading_options.h"
#include "support/index_fixture.h"
#include "support/run_program.h"
#include "support/scoped_env.h"

namespace {

// Builds small indexes in the test process and runs the lookup tool on them as a child, which
// finds its exception list through WNSEARCHDIR in the environment it inherits. Dictionary lines
// are expected on standard output and notes about base forms on standard error, so the two are
// compared separately. The variable is set after the temporary folder exists and dropped before
// the folder goes. The first fixture feeds a table of cases; the second also switches the hint
// option.
class LookupInflectTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        // grants has a line of its own, applies and went have none, and stopped lacks even its
        // base form: the table of cases below rests on this.
        WriteFile("dict.txt", std::string("apply v. to use\r\ngo v. to move\r\ngrants n. money\r\nwork n. labour\r\n"));
        CIndexBuilder().Build(Path("index"), {Path("dict.txt")});
        std::filesystem::create_directory(Path("wordnet"));
        WriteFile("wordnet/verb.exc", "went go\n");
        m_wordnet.emplace("WNSEARCHDIR", Path("wordnet").c_str());
    }
    void TearDown() override
    {
        m_wordnet.reset();
        CTempDirTest::TearDown();
    }

    CRun Run(std::vector<std::string> args) const
    {
        // The slash is part of the folder argument; the tool treats an index folder given without
        // it as an error.
        args.insert(args.begin(), {"--dir", Path("index") + "/"});
        return RunProgram(ZELMORA_LOOKUP_EXE, args, m_dir);
    }

    std::optional<CScopedEnv> m_wordnet;
};

struct CToolCase {
    // Becomes part of the test's name, so only letters and digits fit.
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

class LookupInflectTableTest : public LookupInflectTest, public ::testing::WithParamInterface<CToolCase> {};

TEST_P(LookupInflectTableTest, PrintsBaseFormLinesAndNamesTheForms)
{
    const CToolCase& c = GetParam();
    const CRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// Went is folded to lower case in the note; --raw changes the line ending on standard output but
// not the UTF-8 arrow on standard error.
INSTANTIATE_TEST_SUITE_P(
    Entries, LookupInflectTableTest,
    ::testing::Values(
        CToolCase{"OffByDefault", {"applies"}, 1, "", ""},
        CToolCase{"Rule", {"--inflect", "applies"}, 0, "apply v. to use\n", "applies \xE2\x86\x92 apply\n"},
        CToolCase{"Irregular", {"--inflect", "Went"}, 0, "go v. to move\n", "went \xE2\x86\x92 go\n"},
        CToolCase{"Possessive", {"--inflect", "work's"}, 0, "work n. labour\n", "work's \xE2\x86\x92 work\n"},
        CToolCase{"RawKeepsTheNoteInUtf8", {"--raw", "--inflect", "applies"}, 0, "apply v. to use\r\n",
                  "applies \xE2\x86\x92 apply\n"},
        CToolCase{"OwnLinesOnly", {"--inflect", "grants"}, 0, "grants n. money\n", ""},
        CToolCase{"NoBaseFormHeld", {"--inflect", "stopped"}, 1, "", ""},
        CToolCase{"PhraseNotInflected", {"--inflect", "went", "home"}, 1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A word with lines of its own whose base form has more: the base form is
// named on standard error, the lines are the word's alone.
class LookupHintTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        // This line holds go as a word too, so a lookup of go gives 1,234 + 1 = 1,235 lines and
        // one of went gives 1.
        std::string dict = "went v. past of go\r\n";
        for (int i = 0; i < 1234; ++i)
            dict += "go v. sense " + std::to_string(i) + "\r\n";
        WriteFile("dict.txt", dict);
        CIndexBuilder().Build(Path("index"), {Path("dict.txt")});
        std::filesystem::create_directory(Path("wordnet"));
        WriteFile("wordnet/verb.exc", "went go\n");
        m_wordnet.emplace("WNSEARCHDIR", Path("wordnet").c_str());
    }
    void TearDown() override
    {
        m_wordnet.reset();
        CTempDirTest::TearDown();
    }
    std::optional<CScopedEnv> m_wordnet;
};

TEST_F(LookupHintTest, NamesTheBaseFormWithMoreLinesOnlyWhenAskedAndSwitchedOn)
{
    const struct {
        std::vector<std::string> args;
        bool bHint;
        std::string err;
    } cases[] = {
        // The count is what a lookup of "go" gives: its 1,234 lines and "went"'s.
        {{"--inflect", "went"}, true, "went: 1 lines \xE2\x80\x94 base form go: 1,235 lines\n"},
        {{"--inflect", "went"}, false, ""},
        {{"went"}, true, ""},
        {{"--inflect", "go"}, true, ""},  // a base form itself
    };
    for (const auto& c : cases) {
        // The tool is a process of its own, so the option has to reach it through the stored
        // profile; it is set anew each time because the last case's value stays there.
        ASSERT_TRUE(SetReadingOption(EReadingOption::baseFormHint, c.bHint));
        std::vector<std::string> args = {"--dir", Path("index") + "/"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CRun run = RunProgram(ZELMORA_LOOKUP_EXE, args, m_dir);
        EXPECT_EQ(run.status, 0) << c.args.back();
        EXPECT_EQ(run.err, c.err) << c.args.back() << " hint " << c.bHint;
        if (c.args.back() == "went")
            EXPECT_EQ(run.out, "went v. past of go\n");
        // Each printed line ends in one newline, so counting newlines counts the lines.
        if (c.args.back() == "go")
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1235);
    }
}

}  // namespace
