// Lookups while the index they read is built again: every line shown comes
// from the build whose index file the lookup read, and a lookup that cannot
// read one build whole says so instead of showing fewer lines.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/file_exception.h"
#include "doc/entry_lookup.h"
#include "doc/zelmora_doc.h"
#include "index/index_builder.h"
#include "index/index_commit.h"
#include "index/index_paths.h"
#include "support/index_fixture.h"

namespace {

class CHookDoc : public CZelmoraDoc {
public:
    void PumpOneMessage() override
    {
        if (m_onPump)
            m_onPump();
    }
    std::function<void()> m_onPump;
};

struct CStopAtStep {};

class LookupRebuildTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        // The word's lines stand at other offsets in each file, so a line
        // read from the wrong file lacks it.
        std::string a, b;
        for (int i = 0; i < 40; ++i) {
            a += "alpha filler line number " + std::to_string(i) + "\n";
            if (i % 3 == 0)
                a += "shared word in A " + std::to_string(i) + "\n";
            b += "beta " + std::to_string(i) + "\n";
            if (i % 5 == 0)
                b += "the shared word of B, line " + std::to_string(i) + "\n";
        }
        WriteFile("A.txt", a);
        WriteFile("B.txt", b);
        m_nLines = 14 + 8;
    }

    std::string Out() const { return Path("idx") + "/"; }

    // Builds the index, with the two dictionaries in the order of `round`.
    void Rebuild(int round, std::function<void(std::string_view)> hook = {})
    {
        CIndexBuilder builder;
        if (hook)
            builder.SetCommitHook(std::move(hook));
        const std::vector<std::string> order = round % 2 == 0 ? std::vector{Path("B.txt"), Path("A.txt")}
                                                              : std::vector{Path("A.txt"), Path("B.txt")};
        builder.Build(Path("idx"), order);
    }

    CEntryOutcome Lookup(CHookDoc& doc) { return LookupPickedWord(doc, Out(), "shared"); }

    // Every line holds the word, and all of them are there unless the
    // lookup said why not.
    static void ExpectOneBuild(const CHookDoc& doc, const CEntryOutcome& outcome, std::size_t nAll,
                               const std::string& what)
    {
        for (std::string_view line : doc.m_resultList)
            ASSERT_NE(line.find("shared"), std::string_view::npos) << what << ": a line of another build: " << line;
        if (doc.m_gatherStop.reason == EGatherStop::indexChanging)
            return;
        EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::none) << what;
        EXPECT_EQ(outcome.nLines, nAll) << what;
    }

    std::size_t m_nLines = 0;
};

// A whole build commits while the lookup walks the index file it opened.
TEST_F(LookupRebuildTest, ABuildCommittedDuringTheWalkGivesTheLinesOfTheFirst)
{
    Rebuild(0);
    int round = 1;
    CHookDoc doc;
    bool bRebuilt = false;
    doc.m_onPump = [&] {
        if (!bRebuilt) {
            bRebuilt = true;
            Rebuild(round++);
        }
    };
    for (int i = 0; i < 4; ++i) {
        bRebuilt = false;
        const CEntryOutcome outcome = Lookup(doc);
        ASSERT_TRUE(bRebuilt);
        ExpectOneBuild(doc, outcome, m_nLines, "lookup " + std::to_string(i));
        EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::none);
    }
}

// The lookup meets a commit under way: it waits for it and reads the new
// build whole.
TEST_F(LookupRebuildTest, ALookupThatMeetsACommitWaitsAndReadsTheNewBuild)
{
    Rebuild(0);
    std::mutex mutex;
    std::condition_variable changed;
    bool bInCommit = false;
    bool bGoOn = false;
    std::thread build([&] {
        Rebuild(1, [&](std::string_view step) {
            if (!step.starts_with("rename "))
                return;
            std::unique_lock lock(mutex);
            if (bInCommit)
                return;
            bInCommit = true;
            changed.notify_all();
            changed.wait(lock, [&] { return bGoOn; });
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return bInCommit; });
    }
    CHookDoc doc;
    doc.m_onPump = [&] {
        const std::lock_guard lock(mutex);
        bGoOn = true;
        changed.notify_all();
    };
    const CEntryOutcome outcome = Lookup(doc);
    build.join();
    EXPECT_TRUE(bGoOn);
    ExpectOneBuild(doc, outcome, m_nLines, "during the commit");
    EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::none);
}

// A build that stopped in its commit left the journal for good: the lookup
// says so at once.
TEST_F(LookupRebuildTest, AJournalNoBuildCompletesIsReported)
{
    Rebuild(0);
    EXPECT_THROW(Rebuild(1, [](std::string_view step) {
                     if (step.starts_with("rename "))
                         throw CStopAtStep{};
                 }),
                 CStopAtStep);
    ASSERT_TRUE(InterruptedBuild(Out() + std::string(kDescriptorName)));
    CHookDoc doc;
    const CEntryOutcome outcome = Lookup(doc);
    EXPECT_EQ(outcome.nLines, 0u);
    EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::interruptedBuild);
    EXPECT_EQ(outcome.stop, EGatherStop::interruptedBuild);
}

// An index built before builds named themselves in the descriptor is read
// as before.
TEST_F(LookupRebuildTest, ADescriptorWithoutItsBuildStillServes)
{
    Rebuild(0);
    WriteFile("idx/wdxindex.ini", "[FileID]\n0=" + Path("B.txt") + "\n1=" + Path("A.txt") + "\n");
    CHookDoc doc;
    const CEntryOutcome outcome = Lookup(doc);
    ExpectOneBuild(doc, outcome, m_nLines, "old descriptor");
    EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::none);
}

// A copied index folder: no file keeps its identity, and the copy serves.
TEST_F(LookupRebuildTest, ACopiedIndexFolderServes)
{
    Rebuild(0);
    std::filesystem::copy(Path("idx"), Path("copy"));
    CHookDoc doc;
    const CEntryOutcome outcome = LookupPickedWord(doc, Path("copy") + "/", "shared");
    ExpectOneBuild(doc, outcome, m_nLines, "copy");
    EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::none);
}

// Builds in a loop on one thread, lookups on another: no line of another
// build, and never fewer lines without a word why.
TEST_F(LookupRebuildTest, LookupsRacingALoopOfBuildsShowOneBuildEach)
{
    Rebuild(0);
    constexpr int kRounds = 60;
    std::atomic<bool> bDone{false};
    std::thread builds([&] {
        for (int round = 1; round <= kRounds; ++round)
            Rebuild(round);
        bDone = true;
    });
    CHookDoc doc;
    doc.m_onPump = [] { std::this_thread::yield(); };
    int nLookups = 0;
    while (!bDone || nLookups < 20) {
        const CEntryOutcome outcome = Lookup(doc);
        ExpectOneBuild(doc, outcome, m_nLines, "lookup " + std::to_string(nLookups));
        if (HasFatalFailure())
            break;
        ++nLookups;
    }
    builds.join();
}

}  // namespace
