// Files that come from outside the program: named on the command line,
// handed over by a second start, dropped on a window; and the reading
// switches the main window offers and shows.
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/instance_channel.h"
#include "index/index_builder.h"
#include "profile/reading_options.h"
#include "shell/shell_support.h"
#include "support/gui_wait.h"
#include "views/zelmora_view.h"

namespace {

using Lines = std::vector<std::string>;

Lines TextOf(const CSplitFrame* pFrame)
{
    Lines lines;
    for (std::string_view line : pFrame->GetDocument()->m_textList)
        lines.emplace_back(line);
    return lines;
}

QStringList Titles(CMainFrame& frame)
{
    QStringList titles;
    for (const CSplitFrame* pFrame : frame.GetFrames())
        titles << pFrame->windowTitle();
    return titles;
}

// A drag from a file manager over `pTarget`, dropped at its centre; true when
// the drop was taken, as a copy.
bool DropFiles(QWidget* pTarget, const std::vector<std::string>& paths,
               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    data.setUrls(urls);
    const QPointF at(pTarget->width() / 2.0, pTarget->height() / 2.0);
    // Shift held: the file manager proposes a move.
    const auto modifiers = actions & Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(pTarget, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(pTarget, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(pTarget, &drop);
    // Never taken as a move: the file manager would delete the file.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

class OutsideFilesTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        App().SetPaneFactory(CSplitFrame::DefaultPanes());
        App().SetCommandLineFiles({});
        WriteFile("plain.txt", "alpha\nbeta\n");
        // UTF-8 with a typographic apostrophe and a letter CP932 lacks (s with circumflex).
        WriteFile("today.txt", "don\xE2\x80\x99t \xC5\x9D\n");
        WriteFile("third.txt", "gamma\n");
    }
    void TearDown() override
    {
        App().SetCommandLineFiles({});
        CShellTest::TearDown();
    }

    QString MessageText() { return Frame().GetMessagePane()->text(); }

    // Lets the program work until `done` holds (a load or a hand-over).
    template <class Done>
    static bool WaitForProgram(Done done)
    {
        return WaitFor(done, std::chrono::seconds(10), PumpEvents);
    }

    std::unique_ptr<QProcess> SecondStart(const QStringList& args)
    {
        std::filesystem::create_directories(Path("runtime"));
        ::chmod(Path("runtime").c_str(), 0700);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(Path("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(Path("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(QString::fromStdString(m_dir.string()));
        process->setProgram(QStringLiteral(ZELMORA_EXE));
        process->setArguments(args);
        process->start();
        process->waitForStarted(10000);
        return process;
    }
};

TEST_F(OutsideFilesTest, FilesOnTheCommandLineOpenEachInItsOwnWindowTheFirstInZelmor1)
{
    App().SetCommandLineFiles({Path("plain.txt"), Path("today.txt")});
    Start();
    // Each window named after its text.
    ASSERT_EQ(Titles(Frame()), (QStringList{"Zelmor1 - plain.txt", "Zelmor2 - today.txt"}));
    const std::vector<CSplitFrame*> frames = Frame().GetFrames();
    EXPECT_EQ(TextOf(frames[0]), (Lines{"alpha", "beta"}));
    // Loaded as the panes' Open loads: UTF-8 converted, the apostrophe made ASCII.
    EXPECT_EQ(TextOf(frames[1]), (Lines{"don't ?"}));
    EXPECT_EQ(MessageText(), QString::fromUtf8("UTF-8: CP932 にない 1 文字を ? にしました"));
    // As with the panes' Open, titles and the recent files stay as they were.
    EXPECT_EQ(App().GetRecentFileList().GetShownCount(), 0);
}

TEST_F(OutsideFilesTest, WhatALoadSaysIsSaidInItsOwnWindowsOnly)
{
    const QString idle = QString::fromUtf8("がんばろう!KOBE");
    const QString todaySaid = QString::fromUtf8("UTF-8: CP932 にない 1 文字を ? にしました");
    App().SetCommandLineFiles({Path("today.txt"), Path("plain.txt")});
    Start();
    const std::vector<CSplitFrame*> frames = Frame().GetFrames();
    ASSERT_EQ(frames.size(), 2u);
    // plain.txt, loaded last, had nothing to say: today.txt's count is not its.
    EXPECT_EQ(Active(), frames[1]);
    EXPECT_EQ(MessageText(), idle);
    QMdiArea* pArea = Frame().GetMdiArea();
    pArea->setActiveSubWindow(frames[0]);
    EXPECT_EQ(MessageText(), todaySaid);
    pArea->setActiveSubWindow(frames[1]);
    EXPECT_EQ(MessageText(), idle);

    // A text loaded with nothing to say takes the earlier load's message away.
    pArea->setActiveSubWindow(frames[0]);
    m_pModal->Expect([path = Path("plain.txt")](QWidget* pModal) { ChooseFile(pModal, path); });
    Run(ID_FILE_OPEN);
    ProcessEvents();
    EXPECT_TRUE(m_pModal->AllHandled());
    EXPECT_EQ(MessageText(), QString());
    EXPECT_EQ(frames[0]->GetDocument()->GetLookupMessage(), QString());
}

TEST_F(OutsideFilesTest, ThePanesOpenConvertsTodaysTextsAndCountsTheQuestionMarks)
{
    Start();
    m_pModal->Expect([path = Path("today.txt")](QWidget* pModal) { ChooseFile(pModal, path); });
    Run(ID_FILE_OPEN);
    ProcessEvents();
    EXPECT_TRUE(m_pModal->AllHandled());
    EXPECT_EQ(TextOf(Active()), (Lines{"don't ?"}));
    EXPECT_EQ(MessageText(), QString::fromUtf8("UTF-8: CP932 にない 1 文字を ? にしました"));

    // Switched off, the same file loads as its bytes and nothing is said.
    ASSERT_TRUE(SetReadingOption(EReadingOption::detectEncoding, false));
    Frame().SetMessageText(QString());
    m_pModal->Expect([path = Path("today.txt")](QWidget* pModal) { ChooseFile(pModal, path); });
    Run(ID_FILE_OPEN);
    ProcessEvents();
    EXPECT_EQ(TextOf(Active()), (Lines{"don\xE2\x80\x99t \xC5\x9D"}));
    EXPECT_EQ(MessageText(), QString());
}

TEST_F(OutsideFilesTest, AFileThatCannotBeOpenedGetsNoWindowAndIsNamed)
{
    App().SetCommandLineFiles({Path("plain.txt"), Path("missing.txt"), Path("third.txt")});
    Start();
    ASSERT_EQ(Titles(Frame()), (QStringList{"Zelmor1 - plain.txt", "Zelmor2 - third.txt"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[1]), (Lines{"gamma"}));
    EXPECT_TRUE(m_pModal->Unexpected().empty());

    // The texts of the first run are not to be resumed here.
    ASSERT_TRUE(SetReadingOption(EReadingOption::resumeReading, false));
    Exit();
    App().SetCommandLineFiles({Path("missing.txt")});
    Start();
    // The first window is there whatever happens to the first file.
    ASSERT_EQ(Titles(Frame()), (QStringList{"Zelmor1"}));
    EXPECT_TRUE(TextOf(Frame().GetFrames()[0]).empty());
    EXPECT_EQ(MessageText(), QString::fromStdString(Path("missing.txt")) + QString::fromUtf8(" を開けません (ファイルが見つかりません)"));
}

TEST_F(OutsideFilesTest, WithOpenFilesOffTheCommandLineIsIgnored)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::openFiles, false));
    App().SetCommandLineFiles({Path("plain.txt"), Path("today.txt")});
    Start();
    ASSERT_EQ(Titles(Frame()), (QStringList{"Zelmor1"}));
    EXPECT_TRUE(TextOf(Frame().GetFrames()[0]).empty());
    EXPECT_EQ(MessageText(), QString::fromUtf8("がんばろう!KOBE"));
}

TEST_F(OutsideFilesTest, WithDetectEncodingOffAUtf8TextLoadsAsItsBytes)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::detectEncoding, false));
    App().SetCommandLineFiles({Path("today.txt")});
    Start();
    EXPECT_EQ(TextOf(Frame().GetFrames()[0]), (Lines{"don\xE2\x80\x99t \xC5\x9D"}));
    EXPECT_EQ(MessageText(), QString::fromUtf8("がんばろう!KOBE"));
}

TEST_F(OutsideFilesTest, FilesHandedOverOpenEachInANewWindow)
{
    Start();
    // Minimised meanwhile: the hand-over brings the main window back.
    Frame().setWindowState(Frame().windowState() | Qt::WindowMinimized);
    ProcessEvents();
    ASSERT_TRUE(Frame().windowState() & Qt::WindowMinimized);
    const QString socket = CInstanceChannel::SocketPath(QString::fromStdString(ProfileDirectory()));
    ASSERT_TRUE(CInstanceChannel::HandOver(socket, {Path("plain.txt"), Path("third.txt")}));
    ASSERT_TRUE(WaitForProgram([this] { return Frame().GetFrames().size() == 3; }));
    EXPECT_EQ(Titles(Frame()), (QStringList{"Zelmor1", "Zelmor2 - plain.txt", "Zelmor3 - third.txt"}));
    EXPECT_TRUE(TextOf(Frame().GetFrames()[0]).empty());
    EXPECT_EQ(TextOf(Frame().GetFrames()[1]), (Lines{"alpha", "beta"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[2]), (Lines{"gamma"}));
    EXPECT_FALSE(Frame().windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(OutsideFilesTest, AHandOverWaitsForTheProgramToListen)
{
    const QString socket = QString::fromStdString(Path("late.socket"));
    std::atomic<bool> bDone{false};
    bool bHanded = false;
    std::thread second([&] {
        bHanded = CInstanceChannel::HandOver(socket, {Path("plain.txt")});
        bDone = true;
    });
    QTest::qWait(200);
    std::vector<std::string> received;
    CInstanceChannel channel;
    ASSERT_TRUE(channel.Listen(socket, [&](const std::vector<std::string>& paths) { received = paths; }));
    const bool bReceived = WaitForProgram([&] { return bDone && !received.empty(); });
    second.join();
    ASSERT_TRUE(bReceived);
    EXPECT_TRUE(bHanded);
    EXPECT_EQ(received, (Lines{Path("plain.txt")}));
}

// A second start while the first still asks for the settings: its files wait
// for the first window and the command line's files, then open after them.
TEST_F(OutsideFilesTest, FilesHandedOverDuringStartUpOpenAfterTheFirstWindow)
{
    std::size_t nFramesMeanwhile = 99;
    m_pModal->Expect([&](QWidget* pModal) {
        std::atomic<bool> bDone{false};
        std::thread second([&] {
            CInstanceChannel::HandOver(CInstanceChannel::SocketPath(QString::fromStdString(ProfileDirectory())),
                                       {Path("plain.txt")});
            bDone = true;
        });
        WaitForProgram([&] { return bDone.load(); });
        second.join();
        nFramesMeanwhile = App().GetMainFrame()->GetFrames().size();
        Dismiss(pModal);
    });
    App().SetCommandLineFiles({Path("third.txt")});
    ASSERT_TRUE(App().InitInstance());
    m_bStarted = true;
    EXPECT_TRUE(m_pModal->AllHandled());
    EXPECT_EQ(nFramesMeanwhile, 0u);
    ASSERT_TRUE(WaitForProgram([this] { return Frame().GetFrames().size() == 2; }));
    EXPECT_EQ(Titles(Frame()), (QStringList{"Zelmor1 - third.txt", "Zelmor2 - plain.txt"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[0]), (Lines{"gamma"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[1]), (Lines{"alpha", "beta"}));
}

TEST_F(OutsideFilesTest, ASecondStartHandsItsFilesToTheRunningProgramAndEnds)
{
    Start();
    // Named relative to the second start's own folder.
    auto second = SecondStart({QStringLiteral("plain.txt"), QStringLiteral("--"), QStringLiteral("today.txt")});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(WaitForProgram([this] { return Frame().GetFrames().size() == 3; }));
    EXPECT_EQ(TextOf(Frame().GetFrames()[1]), (Lines{"alpha", "beta"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[2]), (Lines{"don't ?"}));

    // With no file it still ends silently, and nothing opens.
    auto empty = SecondStart({});
    ASSERT_TRUE(empty->waitForFinished(20000));
    EXPECT_EQ(empty->exitCode(), 0);
    ProcessEvents();
    EXPECT_EQ(Frame().GetFrames().size(), 3u);
}

TEST_F(OutsideFilesTest, WithOpenFilesOffASecondStartHandsNothingOver)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::openFiles, false));
    Start();
    auto second = SecondStart({QStringLiteral("plain.txt")});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    QTest::qWait(50);
    ProcessEvents();
    EXPECT_EQ(Frame().GetFrames().size(), 1u);
}

TEST_F(OutsideFilesTest, FilesDroppedOnAPaneLoadIntoItsWindowTheRestIntoNewOnes)
{
    Start();
    CSplitFrame* pFrame = Active();
    ASSERT_NE(pFrame, nullptr);
    auto* pText = static_cast<CZelmoraView*>(pFrame->GetPane(0));
    ASSERT_TRUE(DropFiles(pText->viewport(), {Path("plain.txt"), Path("third.txt")}));
    ASSERT_TRUE(WaitForProgram([this] { return Frame().GetFrames().size() == 2; }));
    EXPECT_EQ(TextOf(pFrame), (Lines{"alpha", "beta"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[1]), (Lines{"gamma"}));
    // The pane painted the text it now holds.
    EXPECT_EQ(pText->GetTotalSize().height(), 2 * pText->GetTextMetrics().tmHeight);

    // A second drop on the result pane replaces the text, as Open does.
    auto* pResult = static_cast<QAbstractScrollArea*>(pFrame->GetPane(1));
    ASSERT_TRUE(DropFiles(pResult->viewport(), {Path("today.txt")}));
    WaitForProgram([pFrame] { return TextOf(pFrame) == Lines{"don't ?"}; });
    EXPECT_EQ(TextOf(pFrame), (Lines{"don't ?"}));
    EXPECT_EQ(Frame().GetFrames().size(), 2u);
}

TEST_F(OutsideFilesTest, FilesDroppedElsewhereOpenEachInANewWindow)
{
    Start();
    // On the empty part of the window area, which passes it to the main window.
    ASSERT_TRUE(DropFiles(Frame().GetMdiArea()->viewport(), {Path("plain.txt"), Path("third.txt")}));
    ASSERT_TRUE(WaitForProgram([this] { return Frame().GetFrames().size() == 3; }));
    EXPECT_TRUE(TextOf(Frame().GetFrames()[0]).empty());
    EXPECT_EQ(TextOf(Frame().GetFrames()[1]), (Lines{"alpha", "beta"}));
    EXPECT_EQ(TextOf(Frame().GetFrames()[2]), (Lines{"gamma"}));
}

TEST_F(OutsideFilesTest, DropsAreRefusedWithOpenFilesOffOrAsAMoveOnly)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::openFiles, false));
    Start();
    CSplitFrame* pFrame = Active();
    EXPECT_FALSE(DropFiles(static_cast<QAbstractScrollArea*>(pFrame->GetPane(0))->viewport(), {Path("plain.txt")}));
    EXPECT_FALSE(DropFiles(&Frame(), {Path("plain.txt")}));
    SetReadingOption(EReadingOption::openFiles, true);
    // A drag that can only move is refused too.
    EXPECT_FALSE(DropFiles(&Frame(), {Path("plain.txt")}, Qt::MoveAction));
    ProcessEvents();
    EXPECT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_TRUE(TextOf(pFrame).empty());
}

// --- the reading switches in the main window -----------------------------------

class ReadingSwitchTest : public OutsideFilesTest {};

TEST_F(ReadingSwitchTest, TheInflectionsItemIsCheckedAsTheProfileSaysAndTogglesIt)
{
    Start();
    QAction* pItem = Action(ID_OPTION_INFLECTIONS);
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->isCheckable());
    EXPECT_TRUE(pItem->isChecked());
    EXPECT_TRUE(pItem->isEnabled());
    Run(ID_OPTION_INFLECTIONS);
    EXPECT_EQ(GetProfileInt("Option", "Inflections", -1), 0);
    EXPECT_FALSE(pItem->isChecked());
    Run(ID_OPTION_INFLECTIONS);
    EXPECT_EQ(GetProfileInt("Option", "Inflections", -1), 1);
    EXPECT_TRUE(pItem->isChecked());
    // A value written elsewhere shows when the menu opens.
    ASSERT_TRUE(SetReadingOption(EReadingOption::inflections, false));
    QMenu* pOption = Frame().GetShownMenus()[2];
    pOption->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pOption));
    EXPECT_FALSE(pItem->isChecked());
    pOption->setActiveAction(pItem);
    EXPECT_EQ(MessageText(), QString::fromUtf8("見つからない変化形を原形で引きます"));
    pOption->hide();
}

TEST_F(ReadingSwitchTest, TheWrapItemTogglesWrappingInTheOpenWindows)
{
    std::string paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    WriteFile("long.txt", paragraph + "\nshort\n");
    App().SetCommandLineFiles({Path("long.txt")});
    Start();
    auto* pText = static_cast<CZelmoraView*>(Active()->GetPane(0));
    QAction* pItem = Action(ID_OPTION_WRAP);
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->isCheckable());
    EXPECT_TRUE(pItem->isChecked());
    ASSERT_TRUE(pText->IsWrapping());
    EXPECT_GT(pText->GetRowCount(), 2u);
    Run(ID_OPTION_WRAP);
    EXPECT_EQ(GetProfileInt("Option", "Wrap", -1), 0);
    EXPECT_FALSE(pItem->isChecked());
    EXPECT_FALSE(pText->IsWrapping());
    EXPECT_EQ(pText->GetRowCount(), 2u);
    Run(ID_OPTION_WRAP);
    EXPECT_EQ(GetProfileInt("Option", "Wrap", -1), 1);
    EXPECT_TRUE(pText->IsWrapping());
}

TEST_F(ReadingSwitchTest, ALookupIsToldInTheMessagePaneUntilAMenuIsUsed)
{
    WriteFile("dict.txt", "harbour n. a port\r\n");
    WriteDescriptor({"dict.txt"});
    WriteFile("$$TMP$$.h", StoreTree(MakeNode("harbour", {{0, 1, 0, 0}})));
    App().SetCommandLineFiles({Path("words.txt")});
    WriteFile("words.txt", "harbours\n");
    Start();
    auto* pText = static_cast<CZelmoraView*>(Active()->GetPane(0));
    const int h = pText->GetTextMetrics().tmHeight;
    QTest::mouseDClick(pText->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 1 + h / 2));
    EXPECT_EQ(MessageText(), QString::fromUtf8("harbours \u2192 harbour: 1 行"));
    // Opening a menu and closing it brings the idle prompt back.
    QMenu* pFile = Frame().GetShownMenus()[0];
    pFile->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    pFile->hide();
    EXPECT_EQ(MessageText(), QString::fromUtf8("がんばろう!KOBE"));
}

// An index whose build stopped in its commit gives no line; the message pane
// says why, with the lookup message switched off too.
TEST_F(ReadingSwitchTest, ALookupOnAHalfCommittedIndexSaysWhy)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::lookupMessage, false));
    WriteFile("dict.txt", "harbour n. a port\r\n");
    CIndexBuilder().Build(Prefix(), {Path("dict.txt")});
    struct CStop {};
    CIndexBuilder stopped;
    stopped.SetCommitHook([](std::string_view step) {
        if (step.starts_with("rename "))
            throw CStop{};
    });
    EXPECT_THROW(stopped.Build(Prefix(), {Path("dict.txt")}), CStop);
    App().SetCommandLineFiles({Path("words.txt")});
    WriteFile("words.txt", "harbour\n");
    Start();
    auto* pText = static_cast<CZelmoraView*>(Active()->GetPane(0));
    const int h = pText->GetTextMetrics().tmHeight;
    QTest::mouseDClick(pText->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 1 + h / 2));
    EXPECT_EQ(Active()->GetDocument()->m_resultList.GetCount(), 0u);
    EXPECT_EQ(MessageText(), QString::fromUtf8("harbour: インデックスの作り直しが途中で止まっています。"
                                               "zelmora-idxgen をもう一度実行してください"));
}

// Every addition switched off: the program as it was, the ｵﾌﾟｼｮﾝ menu's
// item aside.
TEST_F(ReadingSwitchTest, WithEverySwitchOffTheProgramBehavesAsBefore)
{
    for (EReadingOption option : {EReadingOption::inflections, EReadingOption::detectEncoding,
                                  EReadingOption::markWord, EReadingOption::lookupMessage,
                                  EReadingOption::openFiles, EReadingOption::keepPlacement,
                                  EReadingOption::nameWindows, EReadingOption::windowKeys})
        ASSERT_TRUE(SetReadingOption(option, false));
    // Marks, were any drawn, in red.
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));
    ASSERT_TRUE(WriteProfileString("Color", "HlBkColor", "16777215"));
    const std::string dict = "harbour n. a port\r\nharbours of the harbour\r\n";
    WriteFile("dict.txt", dict);
    WriteDescriptor({"dict.txt"});
    WriteFile("$$TMP$$.h", StoreTree(MakeNode("harbour", {{0, 1, 0, 0}, {19, 2, 0, 0}})));
    const std::string utf8 = "harbours\nharbour \xE2\x80\x9Cquoted\xE2\x80\x9D\n";
    WriteFile("words.txt", utf8);
    const QString idle = QString::fromUtf8("がんばろう!KOBE");

    App().SetCommandLineFiles({Path("words.txt")});
    Start();
    ASSERT_EQ(Titles(Frame()), (QStringList{"Zelmor1"}));
    EXPECT_TRUE(TextOf(Active()).empty());

    // Open reads the bytes as they are, and says nothing.
    m_pModal->Expect([path = Path("words.txt")](QWidget* pModal) { ChooseFile(pModal, path); });
    Run(ID_FILE_OPEN);
    ProcessEvents();
    ASSERT_EQ(TextOf(Active()), (Lines{"harbours", "harbour \xE2\x80\x9Cquoted\xE2\x80\x9D"}));
    EXPECT_EQ(MessageText(), idle);
    // The window keeps its name whatever it holds.
    EXPECT_EQ(Titles(Frame()), (QStringList{"Zelmor1"}));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - Zelmor1"));

    auto* pText = static_cast<CZelmoraView*>(Active()->GetPane(0));
    auto* pResult = static_cast<QAbstractScrollArea*>(Active()->GetPane(1));
    const int h = pText->GetTextMetrics().tmHeight;
    const auto lookUpRow = [&](int row) {
        QTest::mouseDClick(pText->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 1 + row * h + h / 2));
        ProcessEvents();
    };
    // No base forms stand in; nothing is said.
    lookUpRow(0);
    EXPECT_TRUE(Active()->GetDocument()->m_resultList.IsEmpty());
    EXPECT_EQ(MessageText(), idle);
    // A word found: its lines, unmarked, and nothing said.
    lookUpRow(1);
    EXPECT_EQ(Active()->GetDocument()->m_resultList.GetCount(), 2u);
    EXPECT_EQ(MessageText(), idle);
    const QImage image = pResult->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int nRed = 0, nDark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y) & 0xFFFFFF;
            nRed += px == (qRgb(255, 0, 0) & 0xFFFFFF);
            nDark += qGray(px) < 128;
        }
    }
    EXPECT_EQ(nRed, 0);
    EXPECT_GT(nDark, 0) << "the result lines were painted";

    // Drops are refused; no second start is listened to.
    EXPECT_FALSE(DropFiles(pText->viewport(), {Path("plain.txt")}));
    EXPECT_FALSE(DropFiles(&Frame(), {Path("plain.txt")}));
    EXPECT_FALSE(QFileInfo::exists(CInstanceChannel::SocketPath(QString::fromStdString(ProfileDirectory()))));
    ProcessEvents();
    EXPECT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_EQ(TextOf(Active()).size(), 2u);
}

}  // namespace
