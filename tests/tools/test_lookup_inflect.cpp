// zelmora-lookup --inflect on a small index built by the test, with
// WordNet-style exception lists from the test's own folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "index/index_builder.h"
#include "support/index_fixture.h"
#include "support/run_program.h"
#include "support/scoped_env.h"

namespace {

class LookupInflectTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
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
        args.insert(args.begin(), {"--dir", Path("index") + "/"});
        return RunProgram(ZELMORA_LOOKUP_EXE, args, m_dir);
    }

    std::optional<CScopedEnv> m_wordnet;
};

struct CToolCase {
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

}  // namespace
