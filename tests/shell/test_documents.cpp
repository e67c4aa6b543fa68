// Document windows and the document commands: New, New Window and the
// titles, the application's Open, Save and Save As, the recent files, Close,
// and closing while a text still loads.
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>

#include "shell/shell_support.h"
#include "support/file_util.h"
#include "support/gui_wait.h"
#include "ui/file_dialogs.h"

namespace {

class DocumentTest : public CShellTest {
protected:
    void AddResults(CZelmoraGuiDoc* pDoc, std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            pDoc->m_resultList.AddTail(std::string(line) + "\r\n");
        pDoc->UpdateAllViews();
    }
    // The application's Open of `name` with no document window open.
    void OpenThroughFramework(const std::string& path)
    {
        m_pModal->Expect([path](QWidget* pModal) {
            EXPECT_EQ(pModal->windowTitle(), QString::fromUtf8("開く"));
            EXPECT_EQ(qobject_cast<QFileDialog*>(pModal)->nameFilters(),
                      QStringList{QString::fromUtf8("すべてのﾌｧｲﾙ (*.*)")});
            ChooseFile(pModal, path);
        });
        Run(ID_FILE_OPEN);
        ProcessEvents();
    }
    void CloseAll()
    {
        while (Active()) {
            Run(ID_FILE_CLOSE);
            ProcessEvents();
        }
    }
};

TEST_F(DocumentTest, NewWindowNumbersTheWindowsOfTheDocumentAndUpdatesThemAll)
{
    Start();
    CSplitFrame* pFirst = Active();
    CZelmoraGuiDoc* pDoc = pFirst->GetDocument();
    Run(ID_WINDOW_NEW);
    ASSERT_EQ(Frame().GetFrames().size(), 2u);
    CSplitFrame* pSecond = Active();
    EXPECT_NE(pSecond, pFirst);
    EXPECT_EQ(pSecond->GetDocument(), pDoc);
    EXPECT_EQ(pFirst->windowTitle(), QStringLiteral("Zelmor1:1"));
    EXPECT_EQ(pSecond->windowTitle(), QStringLiteral("Zelmor1:2"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - Zelmor1"));
    EXPECT_EQ(pSecond->GetActivePaneIndex(), 1);

    // One change of the document reaches every pane of both windows.
    const int before[4] = {Pane(pFirst, 0)->m_nUpdates, Pane(pFirst, 1)->m_nUpdates, Pane(pSecond, 0)->m_nUpdates,
                           Pane(pSecond, 1)->m_nUpdates};
    AddResults(pDoc, {"lamp (n)"});
    EXPECT_EQ(Pane(pFirst, 0)->m_nUpdates, before[0] + 1);
    EXPECT_EQ(Pane(pFirst, 1)->m_nUpdates, before[1] + 1);
    EXPECT_EQ(Pane(pSecond, 0)->m_nUpdates, before[2] + 1);
    EXPECT_EQ(Pane(pSecond, 1)->m_nUpdates, before[3] + 1);

    pSecond->close();
    ProcessEvents();
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_EQ(pFirst->windowTitle(), QStringLiteral("Zelmor1"));
    EXPECT_EQ(pFirst->GetDocument()->m_resultList.GetCount(), 1u);  // the document stays with its last window

    // Untitled numbers are never given twice.
    Run(ID_FILE_NEW);
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor2"));
    CloseAll();
    Run(ID_FILE_NEW);
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor3"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - Zelmor3"));
}

TEST_F(DocumentTest, SaveAsTitlesTheDocumentAndEntersTheFirstRecentFile)
{
    Start();
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    AddResults(pDoc, {"lamp (n) light", "lantern (n) a lamp"});
    m_pModal->Expect([this](QWidget* pModal) {
        EXPECT_EQ(pModal->windowTitle(), QString::fromUtf8("名前を付けて保存"));
        EXPECT_EQ(qobject_cast<QFileDialog*>(pModal)->nameFilters(),
                  QStringList{QString::fromUtf8("すべてのﾌｧｲﾙ (*.*)")});
        ChooseFile(pModal, Path("result.txt"));
    });
    Run(ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadText(Path("result.txt")), "lamp (n) light\r\n\r\nlantern (n) a lamp\r\n\r\n");
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("RESULT.TXT"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - RESULT.TXT"));

    // Save now writes straight to that file, asking nothing.
    AddResults(pDoc, {"lamplighter (n)"});
    Run(ID_FILE_SAVE);
    EXPECT_EQ(ReadText(Path("result.txt")),
              "lamp (n) light\r\n\r\nlantern (n) a lamp\r\n\r\nlamplighter (n)\r\n\r\n");

    CloseAll();
    EXPECT_FALSE(Frame().IsDocumentMenuShown());
    EXPECT_TRUE(Action(ID_FILE_MRU_FILE1)->isVisible());
    EXPECT_TRUE(Enabled(ID_FILE_MRU_FILE1));
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE2)->isVisible());
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1)->text(), QStringLiteral("&1 ") + QString::fromStdString(Path("result.txt")));
    Exit();
    EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), Path("result.txt"));
    EXPECT_EQ(GetProfileString("Recent File List", "File2", "-"), "-");
}

TEST_F(DocumentTest, SaveAfterTheFrameworksOpenAsksForANameAndNeverOverwritesUnasked)
{
    Start();
    WriteFile("story.txt", "The lamplighter walked.\n");
    CloseAll();
    OpenThroughFramework(Path("story.txt"));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("STORY.TXT"));
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    EXPECT_EQ(pDoc->m_textList.GetCount(), 0u);  // the application's Open loads nothing
    AddResults(pDoc, {"lamp (n)"});

    // Ctrl+S: the Save As dialog comes, proposing a name of its own for the
    // results (never the text's); replacing the text is asked first, and No
    // leaves it.
    QString question;
    m_pModal->Expect([&](QWidget* pModal) {
        EXPECT_EQ(pModal->windowTitle(), QString::fromUtf8("名前を付けて保存"));
        EXPECT_EQ(qobject_cast<QFileDialog*>(pModal)->selectedFiles().value(0),
                  QString::fromStdString(DocumentsFolder() + "story-辞書.txt"));
        ChooseFile(pModal, Path("story.txt"));
    });
    m_pModal->Expect([&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        question = pBox->text();
        pBox->button(QMessageBox::No)->click();
    });
    m_pModal->Expect([](QWidget* pModal) { Dismiss(pModal); });  // back in the dialog: Cancel
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_pModal->AllHandled());
    EXPECT_FALSE(question.isEmpty());
    EXPECT_EQ(ReadText(Path("story.txt")), "The lamplighter walked.\n");
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("STORY.TXT"));
}

TEST_F(DocumentTest, OpenInAWindowLoadsTheTextAndLeavesTitleAndRecentFiles)
{
    Start();
    WriteFile("story.txt", "one\r\ntwo\r\nthree");
    CloseAll();
    OpenThroughFramework(Path("story.txt"));
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    m_pModal->Expect([this](QWidget* pModal) { ChooseFile(pModal, Path("story.txt")); });
    const int updates = Pane(Active(), 0)->m_nUpdates;
    Run(ID_FILE_OPEN);  // the pane's Open now
    EXPECT_EQ(Pane(Active(), 1)->m_commands, std::vector<int>{ID_FILE_OPEN});
    EXPECT_EQ(pDoc->m_textList.GetCount(), 3u);
    EXPECT_GT(Pane(Active(), 0)->m_nUpdates, updates);
    // The document keeps its title; the window adds the text's name.
    EXPECT_EQ(Active()->GetDocument()->GetTitle(), "STORY.TXT");
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("STORY.TXT - story.txt"));
    CloseAll();
    EXPECT_TRUE(Action(ID_FILE_MRU_FILE1)->isVisible());
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE2)->isVisible());
}

TEST_F(DocumentTest, ARecentFileThatNoLongerOpensIsReportedAndDropped)
{
    Start();
    WriteFile("gone.txt", "x\n");
    CloseAll();
    OpenThroughFramework(Path("gone.txt"));
    CloseAll();
    std::filesystem::remove(Path("gone.txt"));
    m_pModal->ExpectMessage();
    Run(ID_FILE_MRU_FILE1);
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    EXPECT_EQ(m_pModal->Messages()[0].text,
              QString::fromStdString(Path("gone.txt")) +
                  QString::fromUtf8("\nこのファイルは見つかりません。\nパスとファイル名が正しいことを確認してから設定してください。"));
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(Frame().GetFrames().size(), 0u);
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isVisible());
}

TEST_F(DocumentTest, SaveThatCannotCreateTheFileSaysWhyAndChangesNothing)
{
    Start();
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    AddResults(pDoc, {"lamp (n)"});
    const std::string target = Path("no-such-folder") + "/out.txt";
    m_pModal->Expect([&](QWidget* pModal) { ChooseFile(pModal, target); });
    m_pModal->ExpectMessage();
    Run(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    EXPECT_TRUE(m_pModal->Messages()[0].text.startsWith(QString::fromStdString(target) + QStringLiteral("\n")))
        << m_pModal->Messages()[0].text.toStdString();
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor1"));
    CloseAll();
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isVisible());
}

TEST_F(DocumentTest, AReadErrorInThePanesOpenNamesTheFileAndTheProgramGoesOn)
{
    Start();
    CZelmoraGuiDoc* pDoc = Active()->GetDocument();
    pDoc->m_textList.AddTail("an earlier text");
    const int updates = Pane(Active(), 0)->m_nUpdates;
    m_pModal->Expect([](QWidget* pModal) { ChooseFile(pModal, "/proc/self/mem"); });
    m_pModal->ExpectMessage();
    Run(ID_FILE_OPEN);
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    // As a file from the command line gets it: the file and the cause.
    EXPECT_EQ(m_pModal->Messages()[0].text, QString::fromUtf8("/proc/self/mem から読み込み中に予期しないエラーが発生しました。"));
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Warning);
    EXPECT_GT(Pane(Active(), 0)->m_nUpdates, updates);  // both panes updated all the same
    EXPECT_FALSE(pDoc->IsLoadingText());
    EXPECT_TRUE(Enabled(ID_FILE_OPEN));
}

// A text of many lines, loaded with the event loop run after every line.
class LongLoadTest : public DocumentTest {
protected:
    // The load runs in the last of `nWindows` windows on the document.
    void StartLoad(std::function<void()> duringLoad, int nWindows = 1)
    {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "line " + std::to_string(i) + "\n";
        WriteFile("long.txt", text);
        Start();
        for (int i = 1; i < nWindows; ++i)
            Run(ID_WINDOW_NEW);
        m_pDoc = Active()->GetDocument();
        m_pDoc->SetPumpInterval(0);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, [this, duringLoad] {
            if (m_pDoc->IsLoadingText() && m_pDoc->m_textList.GetCount() > 100 && !m_bActed) {
                m_bActed = true;
                duringLoad();
            }
        });
        m_probe.start();
        m_pModal->Expect([this](QWidget* pModal) { ChooseFile(pModal, Path("long.txt")); });
        Run(ID_FILE_OPEN);
        m_probe.stop();
        m_nLinesAfterLoad = m_pDoc->m_textList.GetCount();
    }
    // Lets the program work until `done` holds (a window closed, the end).
    template <class Done>
    static bool WaitForProgram(Done done)
    {
        return WaitFor(done, std::chrono::seconds(10), PumpEvents);
    }

    CZelmoraGuiDoc* m_pDoc = nullptr;
    QTimer m_probe;
    bool m_bActed = false;
    std::size_t m_nLinesAfterLoad = 0;
};

TEST_F(LongLoadTest, ClosingTheWindowStopsTheLoadAndClosesItOnceItReturned)
{
    QPointer<CSplitFrame> pFrame;
    bool bStillOpenAfterClose = false;
    StartLoad([&] {
        pFrame = Active();
        Run(ID_FILE_CLOSE);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bStillOpenAfterClose = !pFrame.isNull() && pFrame->IsClosePending();
    });
    ASSERT_TRUE(m_bActed);
    EXPECT_TRUE(bStillOpenAfterClose);
    // The load ended early, into a document that was still alive.
    EXPECT_GT(m_nLinesAfterLoad, 100u);
    EXPECT_LT(m_nLinesAfterLoad, 20000u);
    EXPECT_TRUE(WaitForProgram([&] { return pFrame.isNull(); }));
    EXPECT_EQ(Frame().GetFrames().size(), 0u);
    EXPECT_FALSE(Frame().IsDocumentMenuShown());
}

TEST_F(LongLoadTest, ClosingOneOfTwoWindowsLetsTheLoadFinish)
{
    QPointer<CSplitFrame> pFirst;
    QPointer<CSplitFrame> pSecond;
    StartLoad(
        [&] {
            pFirst = Frame().GetFrames()[0];
            pSecond = Active();
            pFirst->close();
        },
        2);
    ASSERT_TRUE(m_bActed);
    EXPECT_EQ(m_nLinesAfterLoad, 20000u);  // the other window still shows the text
    EXPECT_TRUE(WaitForProgram([&] { return pFirst.isNull(); }));
    ASSERT_FALSE(pSecond.isNull());
    EXPECT_EQ(Frame().GetFrames(), std::vector<CSplitFrame*>{pSecond.data()});
}

TEST_F(LongLoadTest, QuittingStopsTheLoadAndEndsOnceItReturned)
{
    bool bStillShown = false;
    StartLoad([&] {
        Run(ID_APP_EXIT);
        bStillShown = Frame().isVisible() && Frame().GetFrames().size() == 1;
    });
    ASSERT_TRUE(m_bActed);
    EXPECT_TRUE(bStillShown);
    EXPECT_GT(m_nLinesAfterLoad, 100u);
    EXPECT_LT(m_nLinesAfterLoad, 20000u);
    EXPECT_TRUE(WaitForProgram([&] { return !Frame().isVisible(); }));
    EXPECT_TRUE(WaitForProgram([&] { return Frame().GetFrames().empty(); }));
}

// A text large enough to be read on several threads (a segment of at least
// 4 MiB each), opened as a file named at start is; the input is given in the
// first turn of the event loop inside the load, as real events.
class LargeLoadInputTest : public DocumentTest {
protected:
    static constexpr std::size_t kLines = 1500000;

    void SetUp() override
    {
        DocumentTest::SetUp();
        std::string text;
        text.reserve(kLines * 32);
        for (std::size_t i = 0; i < kLines; ++i)
            text += "line " + std::to_string(i) + " of a large text\n";
        WriteFile("large.txt", text);
        Start();
        m_pDoc = Active()->GetDocument();
    }
    // Loads the text with `input` given inside the load; the lines it left.
    std::size_t LoadWith(const std::function<void()>& input)
    {
        QTimer::singleShot(0, [this, input] {
            m_bInputDuringLoad = m_pDoc->IsLoadingText();
            input();
        });
        m_pDoc->OpenTextFrom(Path("large.txt"));
        // The document is still there: windows that wait close later.
        const std::size_t nLines = m_pDoc->m_textList.GetCount();
        std::size_t k = 0;
        for (std::string_view line : m_pDoc->m_textList) {
            if (k + 1 < nLines && line != "line " + std::to_string(k) + " of a large text") {
                ADD_FAILURE() << "row " << k << " is " << line;
                break;
            }
            ++k;
        }
        return nLines;
    }

    CZelmoraGuiDoc* m_pDoc = nullptr;
    bool m_bInputDuringLoad = false;
};

TEST_F(LargeLoadInputTest, EscStopsTheLoadKeepingTheLinesReadAndSaysSo)
{
    const std::size_t nLines = LoadWith([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_TRUE(m_bInputDuringLoad);
    EXPECT_GT(nLines, 0u);
    EXPECT_LT(nLines, kLines);  // stopped before its end
    EXPECT_EQ(Frame().GetMessagePane()->text(), CZelmoraGuiDoc::LoadStoppedMessage(nLines));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetDocument(), m_pDoc);
    EXPECT_FALSE(m_pDoc->IsLoadingText());
}

TEST_F(LargeLoadInputTest, TheCloseBoxStopsTheLoadAndTheWindowGoesWithItsText)
{
    QPointer<CSplitFrame> pFrame = Active();
    const std::size_t nLines =
        LoadWith([&] { QCoreApplication::postEvent(pFrame.data(), new QCloseEvent); });
    EXPECT_TRUE(m_bInputDuringLoad);
    EXPECT_LT(nLines, kLines);  // stopped before its end
    QTRY_VERIFY(pFrame.isNull());
    EXPECT_TRUE(App().GetDocTemplate()->GetDocuments().empty());
}

TEST_F(LargeLoadInputTest, QuittingStopsTheLoadAndTheProgramEnds)
{
    // As the window system asks when Alt+F4 is pressed.
    const std::size_t nLines = LoadWith([this] { QCoreApplication::postEvent(&Frame(), new QCloseEvent); });
    EXPECT_TRUE(m_bInputDuringLoad);
    EXPECT_LT(nLines, kLines);  // stopped before its end
    QTRY_VERIFY(!Frame().isVisible());
    QTRY_VERIFY(Frame().GetFrames().empty());
}

TEST_F(LargeLoadInputTest, OtherCommandsRunAfterTheLoad)
{
    std::size_t nFramesDuringLoad = 0;
    const std::size_t nLines = LoadWith([&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        nFramesDuringLoad = Frame().GetFrames().size();
    });
    EXPECT_TRUE(m_bInputDuringLoad);
    EXPECT_EQ(nLines, kLines);  // the whole text
    EXPECT_EQ(nFramesDuringLoad, 1u);
    QTRY_COMPARE(Frame().GetFrames().size(), 2u);
    EXPECT_NE(Active()->GetDocument(), m_pDoc);  // New made it after the load
}

TEST_F(DocumentTest, TileStacksTheWindowsAndArrangeLinesUpTheMinimisedOnes)
{
    Start();
    Run(ID_FILE_NEW);
    Run(ID_FILE_NEW);
    Run(ID_WINDOW_TILE_HORZ);
    const QSize area = Frame().GetMdiArea()->viewport()->size();
    std::vector<QRect> rects;
    for (CSplitFrame* pFrame : Frame().GetFrames())
        rects.push_back(pFrame->geometry());
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].top(), 0);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].width(), area.width());
        if (i > 0) {
            EXPECT_EQ(rects[i].top(), rects[i - 1].bottom() + 1);
        }
    }
    EXPECT_EQ(rects.back().bottom(), area.height() - 1);
    // The active window is the top one.
    EXPECT_EQ(Active()->geometry().top(), 0);

    CSplitFrame* pFirst = Frame().GetFrames()[0];
    pFirst->showMinimized();
    pFirst->move(200, 100);
    Run(ID_WINDOW_ARRANGE);
    EXPECT_EQ(pFirst->geometry().left(), 0);
    EXPECT_EQ(pFirst->geometry().bottom(), area.height() - 1);

    // Cascade puts the active window last, on top.
    CSplitFrame* pLast = Frame().GetFrames()[2];
    Frame().GetMdiArea()->setActiveSubWindow(pLast);
    Run(ID_WINDOW_CASCADE);
    std::vector<QPoint> corners;
    for (CSplitFrame* pFrame : Frame().GetFrames()) {
        if (!pFrame->isMinimized())
            corners.push_back(pFrame->geometry().topLeft());
    }
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_NE(corners[0], corners[1]);
    EXPECT_EQ(pLast->geometry().topLeft().x(), std::max(corners[0].x(), corners[1].x()));
    EXPECT_TRUE(pFirst->isMinimized());
}

}  // namespace

namespace {

// The file messages of Save As and of the application's Open, word for word,
// with the path in place of %1, the warning icon and the program's caption;
// nothing changes after them. A path the open dialog itself refuses never
// reaches the open path, a recent file does.
enum class EChange {
    none,
    fileToFolder,    // the file is now a folder of the same name
    folderToFile,    // the file's folder is now a file of the same name
};

struct SFileMessageRow {
    const char* name;
    int nID;              // ID_FILE_SAVE_AS in a window, or ID_FILE_MRU_FILE1 with none open
    const char* pszPath;  // relative to the test's folder
    EChange change;       // done to a recent file before it is opened again
    const char* pszText;  // %1: the full path
};

void PrintTo(const SFileMessageRow& row, std::ostream* pOut) { *pOut << row.name; }

class FileMessageTest : public DocumentTest, public ::testing::WithParamInterface<SFileMessageRow> {};

TEST_P(FileMessageTest, TheMessageNamesTheCauseAndNothingChanges)
{
    const SFileMessageRow& row = GetParam();
    Start();
    WriteFile("plain.txt", "x\n");
    const std::string path = Path(row.pszPath);
    if (row.nID == ID_FILE_MRU_FILE1) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(row.pszPath, "x\n");
        CloseAll();
        OpenThroughFramework(path);
        CloseAll();
        const std::filesystem::path file(path);
        if (row.change == EChange::fileToFolder) {
            std::filesystem::remove(file);
            std::filesystem::create_directory(file);
        } else if (row.change == EChange::folderToFile) {
            std::filesystem::remove_all(file.parent_path());
            WriteFile(file.parent_path().filename().string(), "x\n");
        }
    } else {
        m_pModal->Expect([path](QWidget* pModal) { ChooseFile(pModal, path); });
    }
    m_pModal->ExpectMessage();
    Run(row.nID);
    ProcessEvents();
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    const SMessage& message = m_pModal->Messages()[0];
    EXPECT_EQ(message.text, QString::fromUtf8(row.pszText).replace(QStringLiteral("%1"), QString::fromStdString(path)));
    EXPECT_EQ(message.icon, QMessageBox::Warning);
    EXPECT_EQ(message.title, QStringLiteral("Zelmora"));
    if (row.nID == ID_FILE_MRU_FILE1) {
        EXPECT_EQ(Frame().GetFrames().size(), 0u);
    } else {
        ASSERT_EQ(Frame().GetFrames().size(), 1u);
        EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Zelmor1"));
    }
    CloseAll();
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isVisible());
}

constexpr const char* kNotFound =
    "%1\nこのファイルは見つかりません。\nパスとファイル名が正しいことを確認してから設定してください。";

INSTANTIATE_TEST_SUITE_P(
    SaveAsAndOpen, FileMessageTest,
    ::testing::Values(
        SFileMessageRow{"SaveAsIntoAMissingFolder", ID_FILE_SAVE_AS, "missing/out.txt", EChange::none, kNotFound},
        SFileMessageRow{"SaveAsUnderAFile", ID_FILE_SAVE_AS, "plain.txt/out.txt", EChange::none, kNotFound},
        SFileMessageRow{"RecentFileNowAFolder", ID_FILE_MRU_FILE1, "story.txt", EChange::fileToFolder,
                        "ドキュメントのオープンに失敗しました。"},
        SFileMessageRow{"RecentFilesFolderNowAFile", ID_FILE_MRU_FILE1, "texts/story.txt", EChange::folderToFile,
                        kNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// Save straight to a path that is now a folder: the file cannot be created,
// and no more telling message applies.
TEST_F(DocumentTest, SaveOntoAFileThatBecameAFolderSaysTheNameIsInvalid)
{
    Start();
    AddResults(Active()->GetDocument(), {"lamp (n)"});
    m_pModal->Expect([this](QWidget* pModal) { ChooseFile(pModal, Path("out.txt")); });
    Run(ID_FILE_SAVE_AS);
    ASSERT_EQ(Active()->windowTitle(), QStringLiteral("OUT.TXT"));
    std::filesystem::remove(Path("out.txt"));
    std::filesystem::create_directory(Path("out.txt"));
    m_pModal->ExpectMessage();
    Run(ID_FILE_SAVE);
    ASSERT_EQ(m_pModal->Messages().size(), 1u);
    EXPECT_EQ(m_pModal->Messages()[0].text, QString::fromUtf8("無効なファイル名です。"));
    EXPECT_EQ(m_pModal->Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_pModal->Messages()[0].title, QStringLiteral("Zelmora"));
    EXPECT_TRUE(std::filesystem::is_directory(Path("out.txt")));
}

}  // namespace

namespace {

// The window menu's list: one entry per open window in the order they were
// made, the active one checked; choosing an entry activates its window.
QStringList WindowList(CMainFrame& frame)
{
    QStringList entries;
    for (QAction* pAction : frame.GetShownMenus()[5]->actions()) {
        if (pAction->isVisible() && !pAction->isSeparator() && !pAction->data().isValid())
            entries << pAction->text() + (pAction->isChecked() ? QStringLiteral(" *") : QString());
    }
    return entries;
}

TEST_F(DocumentTest, TheWindowListNamesTheWindowsAndActivatesTheOneChosen)
{
    Start();
    CSplitFrame* pFirst = Active();
    Run(ID_FILE_NEW);
    Run(ID_WINDOW_NEW);
    EXPECT_EQ(WindowList(Frame()), (QStringList{"&1 Zelmor1", "&2 Zelmor2:1", "&3 Zelmor2:2 *"}));
    QAction* pEntry = nullptr;
    for (QAction* pAction : Frame().GetShownMenus()[5]->actions()) {
        if (pAction->text() == QStringLiteral("&1 Zelmor1"))
            pEntry = pAction;
    }
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    EXPECT_EQ(Active(), pFirst);
    EXPECT_EQ(WindowList(Frame()), (QStringList{"&1 Zelmor1 *", "&2 Zelmor2:1", "&3 Zelmor2:2"}));
    // Closing it brings back the window that was active before it.
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    EXPECT_EQ(WindowList(Frame()), (QStringList{"&1 Zelmor2:1", "&2 Zelmor2:2 *"}));
}

}  // namespace
