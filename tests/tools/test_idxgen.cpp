// zelmora-idxgen, the program: arguments, exit status, messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/built_index.h"
#include "support/index_fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

class IdxgenProgramTest : public CTempDirTest {
protected:
    std::string Dict(const std::string& name, const std::string& bytes)
    {
        WriteFile(name, bytes);
        return Path(name);
    }
    CWordPostings Load(const std::string& out = "index") const { return LoadIndex(m_dir / out); }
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
    const CWordPostings expected{{"apple", {{0, 1, 0, 0}}}, {"pie", {{0, 1, 0, 0}}}};
    EXPECT_EQ(Load(), expected);
}

}  // namespace
