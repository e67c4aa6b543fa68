// The reading resumed: the texts, places, split bars and active window of
// one run reopened by the next.
#include <QLabel>
#include <QMdiArea>
#include <QSplitter>

#include <filesystem>

#include "app/session.h"
#include "profile/profile_keys.h"
#include "profile/reading_options.h"
#include "shell/shell_support.h"
#include "views/line_pane.h"

namespace {

// Runs the shell, ends it and starts it again on the same profile, then checks what came back.
// OpenThree builds a known layout from command-line files, Exit leaves it in the profile, and the
// next Start rebuilds the windows from there. Other tests write the session keys by hand before
// Start, so that reading is checked apart from writing. The last test needs no shell and takes one
// stored value through FormatSessionText and ParseSessionText.
std::string Numbered(const std::string& stem, int nLines)
{
    std::string text;
    for (int i = 0; i < nLines; ++i)
        text += stem + std::to_string(i) + "\n";
    return text;
}

// Pane 0 holds the text and pane 1 the results. The cast gives null if pane 0 is of another class.
CLinePane* TextPane(CSplitFrame* pFrame)
{
    return dynamic_cast<CLinePane*>(pFrame->GetPane(0));
}

class SessionTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        App().SetPaneFactory(CSplitFrame::DefaultPanes());
        App().SetCommandLineFiles({});
        WriteFile("a.txt", Numbered("a", 400));
        WriteFile("b.txt", Numbered("b", 400));
        WriteFile("c.txt", Numbered("c", 400));
    }
    // The file list is set on the application object, so it is emptied here lest a test that
    // stopped early hand its files to a later one.
    void TearDown() override
    {
        App().SetCommandLineFiles({});
        CShellTest::TearDown();
    }

    QString MessageText() { return Frame().GetMessagePane()->text(); }
    std::vector<std::string> TextPaths()
    {
        std::vector<std::string> paths;
        for (const CSplitFrame* pFrame : Frame().GetFrames())
            paths.push_back(pFrame->GetDocument()->GetTextPathName());
        return paths;
    }
    // Three windows on a, b and c, scrolled to rows 120, 60 and 40, the split
    // bars at 200, 260 and 320, and the window of `nActive` active.
    void OpenThree(int nActive)
    {
        // The order of this list is the order of the frames, which pairs a, b and c with the
        // entries of tops and splits below.
        App().SetCommandLineFiles({Path("a.txt"), Path("b.txt"), Path("c.txt")});
        Start();
        // Without this the next Start would open the three files again, after the resumed ones.
        App().SetCommandLineFiles({});
        const std::vector<CSplitFrame*> frames = Frame().GetFrames();
        ASSERT_EQ(frames.size(), 3u);
        const int tops[] = {120, 60, 40};
        const int splits[] = {200, 260, 320};
        for (std::size_t i = 0; i < 3; ++i) {
            QSplitter* pSplitter = frames[i]->GetSplitter();
            pSplitter->setSizes({splits[i], pSplitter->width() - splits[i]});
            // Lets the new pane sizes take effect before the scroll, so that the row is set on the
            // final layout.
            ProcessEvents();
            TextPane(frames[i])->ScrollToRow(static_cast<std::uint64_t>(tops[i]));
            // Shows that the row was reached and not cut short; 400 lines leave room below row
            // 120. A failed ASSERT here leaves only this helper, not the calling test.
            ASSERT_EQ(TextPane(frames[i])->GetTopRow(), static_cast<std::uint64_t>(tops[i]));
        }
        Frame().GetMdiArea()->setActiveSubWindow(frames[static_cast<std::size_t>(nActive)]);
        ProcessEvents();
    }
};

TEST_F(SessionTest, ExitKeepsTheTextsAndTheNextStartReopensThemSkippingOneThatIsGone)
{
    OpenThree(2);
    // As ﾌｧｲﾙ > 終了 ends the program.
    Run(ID_APP_EXIT);
    Exit();
    EXPECT_EQ(GetProfileInt(EProfileKey::sessionCount), 3);
    // The stored number counts from 1: OpenThree(2) activates frames[2], kept as 3.
    EXPECT_EQ(GetProfileInt(EProfileKey::sessionActive), 3);
    // The fields are top entry, byte within it, split bar position and path. b.txt was scrolled to
    // row 60 with its bar at 260, and its top row starts at byte 0 of the line.
    EXPECT_EQ(GetProfileString(EProfileKey::sessionText2), "60 0 260 " + Path("b.txt"));

    std::filesystem::remove(Path("b.txt"));
    Start();
    EXPECT_EQ(TextPaths(), (std::vector<std::string>{Path("a.txt"), Path("c.txt")}));
    EXPECT_EQ(MessageText(), QString::fromStdString(Path("b.txt")) + QString::fromUtf8(" を開けません (ファイルが見つかりません)"));
    const std::vector<CSplitFrame*> frames = Frame().GetFrames();
    ASSERT_EQ(frames.size(), 2u);
    ProcessEvents();
    EXPECT_EQ(TextPane(frames[0])->GetTopRow(), 120u);
    EXPECT_EQ(TextPane(frames[1])->GetTopRow(), 40u);
    EXPECT_EQ(frames[0]->GetSplitter()->sizes().value(0), 200);
    EXPECT_EQ(frames[1]->GetSplitter()->sizes().value(0), 320);
    // Slot 3 was active, but with b.txt gone its window is the second, so the active window
    // follows the text and not the slot number.
    EXPECT_EQ(Active(), frames[1]);

    // Ended without the menu (as a signal ends it, the window is closed in
    // ExitInstance's stead): the two left are what the profile keeps, and the
    // third slot is emptied.
    Exit();
    EXPECT_EQ(GetProfileInt(EProfileKey::sessionCount), 2);
    EXPECT_EQ(GetProfileInt(EProfileKey::sessionActive), 2);
    EXPECT_EQ(GetProfileString(EProfileKey::sessionText3), "");
}

TEST_F(SessionTest, FilesOnTheCommandLineOpenAfterTheResumedTexts)
{
    OpenThree(0);
    Exit();
    App().SetCommandLineFiles({Path("c.txt")});
    Start();
    // c.txt is there twice: a file already resumed still gets a window of its own when named on
    // the command line.
    EXPECT_EQ(TextPaths(), (std::vector<std::string>{Path("a.txt"), Path("b.txt"), Path("c.txt"), Path("c.txt")}));
}

TEST_F(SessionTest, AWrappedPlaceIsKeptByItsEntryAndByteAtAnotherWidth)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::wrap, true));
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line" + std::to_string(i) + std::string(" and a good deal of words after it") + std::string(300, 'x') + "\n";
    // Entry 30 is 340 bytes long: 6 for "line30", 34 for the words and 300 for the x's. Byte 200
    // thus falls inside the unbroken run of x's, well past the first row.
    WriteFile("long.txt", text);
    // Entry 30 from byte 200, in a text pane far narrower than the one it was kept at.
    ASSERT_TRUE(WriteProfileInt(EProfileKey::sessionCount, 1));
    ASSERT_TRUE(WriteProfileString(EProfileKey::sessionText1, "30 200 150 " + Path("long.txt")));
    Start();
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    CLinePane* pPane = TextPane(Active());
    ProcessEvents();
    const CLinePane::SPlace place = pPane->GetTopPlace();
    ASSERT_TRUE(pPane->IsWrapping());
    EXPECT_EQ(place.nEntry, 30u);
    // The row that holds byte 200 is the top one.
    EXPECT_LE(place.nByte, 200);
    // Zero would mean that only the entry was restored and its byte dropped.
    EXPECT_GT(place.nByte, 0);
    const std::vector<CPaneRow> rows = pPane->RowsFrom(pPane->GetTopRow(), 2);
    ASSERT_EQ(rows.size(), 2u);
    // The top row begins at or before byte 200; the next one must begin after it or belong to
    // another entry, so byte 200 lies in the top row.
    EXPECT_TRUE(rows[1].nEntry != 30u || rows[1].span.nBegin > 200);
}

TEST_F(SessionTest, WithResumeOffNothingIsWrittenOrRead)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::resumeReading, false));
    OpenThree(1);
    Run(ID_APP_EXIT);
    Exit();
    // The default "absent" tells a key never written from one written with some value.
    EXPECT_EQ(GetProfileString("Session", "Count", "absent"), "absent");

    // A session another run kept: the first window, empty, as before.
    ASSERT_TRUE(WriteProfileInt(EProfileKey::sessionCount, 1));
    ASSERT_TRUE(WriteProfileString(EProfileKey::sessionText1, "5 0 200 " + Path("a.txt")));
    Start();
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_TRUE(Active()->GetDocument()->GetTextPathName().empty());
    Exit();
    // Exit with the option off must also leave an earlier session as it was, neither clearing nor
    // replacing it.
    EXPECT_EQ(GetProfileString(EProfileKey::sessionText1), "5 0 200 " + Path("a.txt"));
}

TEST(SessionTextTest, AValueReadsBackAsItWasWrittenAndOthersAreRefused)
{
    // The space in the path matters: the path is the last field, and must come back whole though
    // spaces part the fields.
    const SSessionText text{"/texts/a b.txt", 12345, 67, 300};
    const std::optional<SSessionText> back = ParseSessionText(FormatSessionText(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, text.path);
    EXPECT_EQ(back->nTopEntry, text.nTopEntry);
    EXPECT_EQ(back->nTopByte, text.nTopByte);
    EXPECT_EQ(back->nSplit, text.nSplit);
    // In turn: nothing at all, no path, an empty path, an entry that is no number, a negative
    // byte, and a missing number that puts "/a" where the split position belongs.
    for (const char* bad : {"", "12 0 300", "12 0 300 ", "x 0 300 /a", "12 -1 300 /a", "12 0 /a"})
        EXPECT_FALSE(ParseSessionText(bad)) << bad;
}

}  // namespace
