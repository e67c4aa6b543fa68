// Start-up and shutdown of the program.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSplitter>
#include <QWindow>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dialogs/settings_dlg.h"
#include "profile/reading_options.h"
#include "shell/shell_support.h"
#include "support/wait_for.h"
#include "views/preview_pages.h"

namespace {

class StartupTest : public CShellTest, public ::testing::WithParamInterface<bool> {};

// The settings dialog comes up over the painted main window, before any
// document window; OK and Cancel go on alike to one window "Zelmor1".
TEST_P(StartupTest, EmptyProfileAsksForTheSettingsOverTheMainWindow)
{
    const bool bOk = GetParam();
    bool bMainShown = false;
    std::size_t nFramesMeanwhile = 99;
    m_pModal->Expect([&](QWidget* pModal) {
        CMainFrame* pFrame = App().GetMainFrame();
        bMainShown = pFrame && pFrame->isVisible() && pFrame->windowHandle() && pFrame->windowHandle()->isExposed();
        nFramesMeanwhile = pFrame ? pFrame->GetFrames().size() : 99;
        auto* pDialog = qobject_cast<CSettingsDlg*>(pModal);
        ASSERT_NE(pDialog, nullptr);
        if (bOk) {
            auto* pIndexDir = qobject_cast<QLineEdit*>(pDialog->GetDlgItem(117));
            ASSERT_NE(pIndexDir, nullptr);
            pIndexDir->setText(QString::fromStdString(Prefix()));
            pDialog->accept();
        } else {
            pDialog->reject();
        }
    });
    WriteDescriptor({"dict.txt"});
    ASSERT_TRUE(App().InitInstance());
    m_bStarted = true;
    EXPECT_TRUE(m_pModal->AllHandled());
    EXPECT_TRUE(bMainShown);
    EXPECT_EQ(nFramesMeanwhile, 0u);
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_EQ(Frame().GetFrames()[0]->windowTitle(), QStringLiteral("Zelmor1"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Zelmora - Zelmor1"));
    EXPECT_TRUE(Frame().IsDocumentMenuShown());
    // The first document reads the index directory after the dialog closed.
    const std::string expectedDescriptor = bOk ? Prefix() + "wdxindex.ini" : "";
    EXPECT_EQ(Frame().GetFrames()[0]->GetDocument()->m_descriptorPath, expectedDescriptor);
    EXPECT_EQ(GetProfileString("Index", "Dir", ""), bOk ? Prefix() : "");
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, StartupTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ok" : "Cancel"; });

class StartupWithDirTest : public CShellTest {};

TEST_F(StartupWithDirTest, IndexDirectorySetOpensTheFirstWindowDirectly)
{
    Start();  // an unexpected dialog would fail the test
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    CSplitFrame* pFrame = Active();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->windowTitle(), QStringLiteral("Zelmor1"));
    EXPECT_EQ(pFrame->GetActivePaneIndex(), 1);
    EXPECT_EQ(pFrame->GetDocument()->m_textList.GetCount(), 0u);
}

// Where the split bar starts: 350 pixels from the left, or at half the
// window when windows fit the screen and lines wrap.
struct SSplitRow {
    const char* name;
    bool bKeepPlacement;
    bool bWrap;
    bool bHalf;
};

void PrintTo(const SSplitRow& row, std::ostream* pOut) { *pOut << row.name; }

class SplitBarStartTest : public CShellTest, public ::testing::WithParamInterface<SSplitRow> {};

TEST_P(SplitBarStartTest, TheTextPaneStartsAt350PixelsOrHalfTheWindow)
{
    const SSplitRow& row = GetParam();
    ASSERT_TRUE(SetReadingOption(EReadingOption::keepPlacement, row.bKeepPlacement));
    ASSERT_TRUE(SetReadingOption(EReadingOption::wrap, row.bWrap));
    const CFakeScreens screens({QRect(0, 0, 1280, 1024)});
    Start();
    for (CSplitFrame* pFrame : {Active(), App().GetDocTemplate()->CreateNewFrame(Active()->GetDocument())}) {
        ASSERT_NE(pFrame, nullptr);
        // The result pane is the active one.
        EXPECT_EQ(pFrame->GetActivePaneIndex(), 1);
        QSplitter* pSplitter = pFrame->GetSplitter();
        const int half = (pSplitter->width() - pSplitter->handleWidth()) / 2;
        ASSERT_GT(half, 350 / 2);
        ASSERT_NE(half, 350);
        EXPECT_EQ(pSplitter->sizes().value(0), row.bHalf ? half : 350) << pSplitter->width();
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, SplitBarStartTest,
                         ::testing::Values(SSplitRow{"BothOff", false, false, false},
                                           SSplitRow{"WrapOnly", false, true, false},
                                           SSplitRow{"PlacementOnly", true, false, false},
                                           SSplitRow{"PlacementAndWrap", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the program itself on a profile; returns the process, started.
std::unique_ptr<QProcess> StartProgram(const std::string& configHome, const std::string& runtimeDir,
                                       const QStringList& args = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configHome));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeDir));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setProgram(QStringLiteral(ZELMORA_EXE));
    process->setArguments(args);
    process->start();
    process->waitForStarted(10000);
    return process;
}

TEST_F(StartupWithDirTest, SecondInstanceOnTheSameProfileEndsSilently)
{
    Start();
    std::filesystem::create_directories(Path("runtime"));
    ::chmod(Path("runtime").c_str(), 0700);
    auto second = StartProgram((m_dir / "config").string(), Path("runtime"));
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput(), QByteArray());
    // The running instance is untouched.
    EXPECT_EQ(Frame().GetFrames().size(), 1u);
}

TEST_F(StartupWithDirTest, InstanceOnAnotherProfileStarts)
{
    Start();
    std::filesystem::create_directories(Path("runtime"));
    ::chmod(Path("runtime").c_str(), 0700);
    const std::string otherConfig = Path("other");
    std::filesystem::create_directories(otherConfig + "/zelmora");
    WriteFile("other/zelmora/ZELMORA.INI", "[Index]\nDir=" + Prefix() + "\n");
    auto other = StartProgram(otherConfig, Path("runtime"));
    // It runs: it holds its own profile's lock and stays up.
    const std::string lock = otherConfig + "/zelmora/zelmora.lock";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(lock); }, std::chrono::seconds(20),
                        [&] { other->waitForFinished(50); }));
    EXPECT_EQ(other->state(), QProcess::Running);
    other->terminate();
    if (!other->waitForFinished(10000))
        other->kill();
    other->waitForFinished(10000);
}

// A lock that cannot be made is no other instance: the program starts, says
// why, and keeps the profile as it does with the guard.
TEST_F(StartupWithDirTest, ALockThatCannotBeMadeStartsUnguardedAndSaysWhy)
{
    // Root can write into a read-only folder; a folder in the lock's place
    // stops anyone.
    const std::string lock = (m_dir / "config" / "zelmora" / "zelmora.lock").string();
    std::filesystem::create_directories(lock);
    Start();
    ASSERT_EQ(Frame().GetFrames().size(), 1u);
    const QString text = Frame().GetMessagePane()->text();
    EXPECT_TRUE(text.startsWith(QString::fromStdString(lock) + QString::fromUtf8(" を作れないため"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << text.toStdString();
    WriteFile("read.txt", "one\n");
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    m_pModal->Expect([path = Path("read.txt")](QWidget* pModal) { ChooseFile(pModal, path); });
    Run(ID_FILE_OPEN);
    ProcessEvents();
    Exit();
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "-"), Path("read.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(lock));
}

// The lock file names a running Zelmora, one on another profile, which holds
// no lock on it: the lock is taken over.
TEST_F(StartupWithDirTest, ALockFileNamingAnInstanceOnAnotherProfileIsTakenOver)
{
    std::filesystem::create_directories(Path("runtime"));
    ::chmod(Path("runtime").c_str(), 0700);
    const std::string otherConfig = Path("other");
    std::filesystem::create_directories(otherConfig + "/zelmora");
    WriteFile("other/zelmora/ZELMORA.INI", "[Index]\nDir=" + Prefix() + "\n");
    auto other = StartProgram(otherConfig, Path("runtime"));
    const std::string otherLock = otherConfig + "/zelmora/zelmora.lock";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(otherLock); }, std::chrono::seconds(20),
                        [&] { other->waitForFinished(50); }));
    ASSERT_EQ(other->state(), QProcess::Running);
    std::filesystem::create_directories(m_dir / "config" / "zelmora");
    WriteFile("config/zelmora/zelmora.lock", std::to_string(other->processId()) + "\nzelmora\n\n");
    Start();
    EXPECT_EQ(Frame().GetFrames().size(), 1u);
    EXPECT_EQ(Frame().GetMessagePane()->text(), QString::fromUtf8("がんばろう!KOBE"));
    other->terminate();
    if (!other->waitForFinished(10000))
        other->kill();
    other->waitForFinished(10000);
}

TEST_F(StartupWithDirTest, ExitWritesTheRecentFilesInOrderAndNoPreviewPagesOfZero)
{
    Start();
    WriteFile("earlier.txt", "one\n");
    WriteFile("later.txt", "two\n");
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    for (const char* name : {"earlier.txt", "later.txt"}) {
        m_pModal->Expect([path = Path(name)](QWidget* pModal) {
            ChooseFile(pModal, path);
        });
        Run(ID_FILE_OPEN);
        ProcessEvents();
        Run(ID_FILE_CLOSE);
        ProcessEvents();
    }
    Exit();
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "-"), Path("later.txt"));
    EXPECT_EQ(GetProfileString("Recent File List", "File2", "-"), Path("earlier.txt"));
    EXPECT_EQ(GetProfileString("Recent File List", "File3", "-"), "-");
    EXPECT_EQ(GetProfileString("Recent File List", "File4", "-"), "-");
    EXPECT_EQ(GetProfileString("Settings", "PreviewPages", "-"), "-");

    // The next start shows them in menu bar 2; a preview count set meanwhile is written.
    Start();
    SetPreviewPages(3);
    Run(ID_FILE_CLOSE);
    ProcessEvents();
    EXPECT_TRUE(Action(ID_FILE_MRU_FILE1)->isVisible());
    EXPECT_TRUE(Enabled(ID_FILE_MRU_FILE2));
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE3)->isVisible());
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1)->text(), QStringLiteral("&1 ") + QString::fromStdString(Path("later.txt")));
    Exit();
    EXPECT_EQ(GetProfileInt("Settings", "PreviewPages", -1), 3);
}

struct CSignalCase {
    const char* name;
    int signo;
    bool bIndexDir;  // false: the settings dialog is up at start
};

class EndOnSignalTest : public CShellTest, public ::testing::WithParamInterface<CSignalCase> {};

// A signal ends the program as Exit does, a modal dialog up or not: the
// session's recent files are written, the lock and no temporary file left.
TEST_P(EndOnSignalTest, EndsAsExitDoes)
{
    const CSignalCase& c = GetParam();
    const std::string profile = (m_dir / "config" / "zelmora").string();
    std::filesystem::create_directories(profile);
    std::filesystem::create_directories(Path("runtime"));
    ::chmod(Path("runtime").c_str(), 0700);
    // A recent file of an earlier session: written again at the end, as
    // every end by Exit writes the list.
    WriteFile("config/zelmora/ZELMORA.INI", (c.bIndexDir ? "[Index]\nDir=" + Prefix() + "\n" : std::string()) +
                                                "[Recent File List]\nFile1=" + Path("read.txt") + "\n");
    WriteFile("read.txt", "one two\n");
    // A write replaces the file: a new modification time (an inode number
    // alone can come back when two writes follow each other).
    const auto written = [&] {
        struct stat st {};
        ::stat((profile + "/ZELMORA.INI").c_str(), &st);
        return std::pair(st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec);
    };
    auto program = StartProgram((m_dir / "config").string(), Path("runtime"),
                                {QString::fromStdString(Path("read.txt"))});
    const std::string lock = profile + "/zelmora.lock";
    WaitFor([&] { return std::filesystem::exists(lock) || program->state() != QProcess::Running; },
            std::chrono::seconds(10), [&] { program->waitForFinished(25); });
    ASSERT_EQ(program->state(), QProcess::Running);
    const auto before = written();
    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), c.signo), 0);
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_NE(written(), before) << "the profile was not written";
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "-"), Path("read.txt"));
    for (const auto& entry : std::filesystem::directory_iterator(profile))
        EXPECT_EQ(entry.path().filename(), "ZELMORA.INI");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignalTest,
                         ::testing::Values(CSignalCase{"Term", SIGTERM, true}, CSignalCase{"Hup", SIGHUP, true},
                                           CSignalCase{"Int", SIGINT, true},
                                           CSignalCase{"TermInTheSettingsDialog", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
