#include "dialogs/select_dir_dlg.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog_test_util.h"
#include "support/file_util.h"
#include "support/temp_profile.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const QListWidget* pList)
{
    std::vector<std::string> entries;
    for (int i = 0; i < pList->count(); ++i)
        entries.push_back(pList->item(i)->text().toStdString());
    return entries;
}

using Names = std::vector<std::string>;

// Puts the process's current folder back when the test ends.
class CCurrentDirGuard {
public:
    CCurrentDirGuard() : m_saved(fs::current_path()) {}
    ~CCurrentDirGuard() { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};

// The tree:  Docs/ { Sub/, b]x/, 日本語/, .hidden/, file.txt, noext, .dotfile }
//            Docsplus/, Other/, top.txt
class SelectDirDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_tmp.Root().string() + "/";
        for (const char* dir : {"Docs/Sub", "Docs/b]x", "Docs/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "Docs/.hidden",
                                "Docsplus", "Other"})
            fs::create_directories(m_root + dir);
        for (const char* file : {"Docs/file.txt", "Docs/noext", "Docs/.dotfile", "top.txt"})
            WriteBytes(m_root + file, "x");
    }

    // Opens a chooser on `start` (shown, so it has initialised itself).
    void Open(CSelectDirDlg& dlg, const std::string& start)
    {
        dlg.m_strDir = start;
        dlg.show();
    }
    Names Dirs(const CSelectDirDlg& dlg) { return Entries(Item<QListWidget>(dlg, 121)); }
    Names Files(const CSelectDirDlg& dlg) { return Entries(Item<QListWidget>(dlg, 122)); }
    std::string Field(const CSelectDirDlg& dlg) { return Item<QLineEdit>(dlg, 119)->text().toStdString(); }

    // Double-clicks the entry shown as `text`, as the user would.
    void DoubleClick(const CSelectDirDlg& dlg, int nList, const std::string& text)
    {
        QListWidget* pList = Item<QListWidget>(dlg, nList);
        const QList<QListWidgetItem*> found = pList->findItems(QString::fromStdString(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        pList->scrollToItem(found[0]);
        const QPoint at = pList->visualItemRect(found[0]).center();
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    CTempProfile m_tmp;
    std::string m_root;  // ends with "/"
};

TEST_F(SelectDirDlgTest, ListsSubfoldersAndFilesButNoHiddenOnes)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    EXPECT_EQ(Entries(Item<QListWidget>(dlg, 120)), Names{"[-/-]"});
    EXPECT_EQ(Dirs(dlg), (Names{"[..]", "[b]x]", "[Sub]", "[日本語]"}));
    EXPECT_EQ(Files(dlg), (Names{"file.txt", "noext"}));
    EXPECT_EQ(Field(dlg), m_root + "Docs/");
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDOK));
}

TEST_F(SelectDirDlgTest, WalksIntoSubfoldersAndBackUpKeepingLetterCase)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    DoubleClick(dlg, 121, "[Sub]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/Sub/");
    EXPECT_EQ(Dirs(dlg), Names{"[..]"});
    EXPECT_TRUE(Files(dlg).empty());
    DoubleClick(dlg, 121, "[..]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/");
    DoubleClick(dlg, 121, "[..]");
    EXPECT_EQ(Field(dlg), m_root);
    EXPECT_EQ(Dirs(dlg), (Names{"[..]", "[Docs]", "[Docsplus]", "[Other]"}));
    EXPECT_EQ(Files(dlg), Names{"top.txt"});
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strDir, m_root);
}

TEST_F(SelectDirDlgTest, NamesWithABracketOrUtf8AreWalkedWhole)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    DoubleClick(dlg, 121, "[b]x]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/b]x/");
    DoubleClick(dlg, 121, "[..]");
    DoubleClick(dlg, 121, "[日本語]");
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.m_strDir, m_root + "Docs/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/");  // UTF-8 bytes
}

TEST_F(SelectDirDlgTest, TheRootHasNoParentEntry)
{
    CSelectDirDlg dlg;
    Open(dlg, "/");
    const Names dirs = Dirs(dlg);
    EXPECT_FALSE(dirs.empty());
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "[..]"), 0);
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "[.]"), 0);
    EXPECT_NE(std::count(dirs.begin(), dirs.end(), "[tmp]"), 0);
}

TEST_F(SelectDirDlgTest, WithoutATrailingSlashTheParentsMatchingEntriesAreListed)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs");
    EXPECT_EQ(Dirs(dlg), (Names{"[Docs]", "[Docsplus]"}));
    EXPECT_TRUE(Files(dlg).empty());
    EXPECT_EQ(Field(dlg), m_root + "Docs");
}

TEST_F(SelectDirDlgTest, EmptyOrUnlistableStartFallsBackToTheCurrentFolder)
{
    CCurrentDirGuard cwd;
    fs::current_path(m_root + "Docs");
    for (const std::string& start : {std::string(), m_root + "missing/", m_root + "top.txt/", m_root + "Docsx"}) {
        CSelectDirDlg dlg;
        Open(dlg, start);
        EXPECT_EQ(Field(dlg), m_root + "Docs/") << start;
        EXPECT_EQ(Files(dlg), (Names{"file.txt", "noext"})) << start;
    }
}

TEST_F(SelectDirDlgTest, StartAndCurrentFolderBothUnlistableLeaveTheFieldEmpty)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    CCurrentDirGuard cwd;
    fs::create_directory(m_root + "locked");
    fs::current_path(m_root + "locked");
    fs::permissions(m_root + "locked", fs::perms::none);
    CSelectDirDlg dlg;
    Open(dlg, m_root + "missing/");
    EXPECT_EQ(Field(dlg), "");
    EXPECT_TRUE(Dirs(dlg).empty());
    EXPECT_EQ(Entries(Item<QListWidget>(dlg, 120)), Names{"[-/-]"});
}

TEST_F(SelectDirDlgTest, AFolderThatCannotBeListedListsNothingAndTheDialogGoesOn)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    fs::remove(m_root + "Docs/Sub");  // gone between listing and double-click
    DoubleClick(dlg, 121, "[Sub]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/Sub/");
    EXPECT_TRUE(Dirs(dlg).empty());
    EXPECT_TRUE(Files(dlg).empty());
    Item<QLineEdit>(dlg, 119)->setText(QString::fromStdString(m_root + "Other"));
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strDir, m_root + "Other");  // typed text, taken as it stands
}

TEST_F(SelectDirDlgTest, AnUnreadableFolderListsNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    fs::create_directory(m_root + "Docs/Sub/closed");
    fs::permissions(m_root + "Docs/Sub/closed", fs::perms::none);
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/Sub/");
    DoubleClick(dlg, 121, "[closed]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/Sub/closed/");
    EXPECT_TRUE(Dirs(dlg).empty());
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(SelectDirDlgTest, TheDriveEntryRefreshesOrGoesToTheCurrentFolder)
{
    CCurrentDirGuard cwd;
    fs::current_path(m_root + "Other");
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    fs::create_directory(m_root + "Docs/New");
    DoubleClick(dlg, 120, "[-/-]");  // same "drive" as the folder: the lists are read again
    EXPECT_EQ(Field(dlg), m_root + "Docs/");
    EXPECT_EQ(Dirs(dlg), (Names{"[..]", "[b]x]", "[New]", "[Sub]", "[日本語]"}));

    CSelectDirDlg relative;
    Open(relative, "../Docs/");  // begins with another byte than "/"
    EXPECT_EQ(Files(relative), (Names{"file.txt", "noext"}));
    DoubleClick(relative, 120, "[-/-]");
    EXPECT_EQ(Field(relative), m_root + "Other/");
    EXPECT_EQ(fs::current_path(), fs::path(m_root + "Other"));  // not changed
}

TEST_F(SelectDirDlgTest, CentresItselfOnTheScreenNotOnItsParent)
{
    QMainWindow corner;
    corner.setGeometry(0, 0, 300, 200);
    corner.show();
    CSelectDirDlg dlg(&corner);
    Open(dlg, m_root);
    const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
    // Within the frame's width: the frame is not known before the window is shown.
    EXPECT_LE((dlg.frameGeometry().center() - screen).manhattanLength(), 4);
}

struct CParentCase {
    const char* name;
    const char* path;
    const char* parent;
};

void PrintTo(const CParentCase& c, std::ostream* os)
{
    *os << c.name;
}

class GetParentDirTest : public ::testing::TestWithParam<CParentCase> {};

TEST_P(GetParentDirTest, CutsAfterTheLastSlash)
{
    EXPECT_EQ(GetParentDir(GetParam().path), GetParam().parent);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GetParentDirTest,
    ::testing::Values(CParentCase{"Folder", "/home/Docs", "/home/"}, CParentCase{"TrailingSlash", "/home/", "/home/"},
                      CParentCase{"Root", "/", "/"}, CParentCase{"NoSlash", "Docs", ""},
                      CParentCase{"Empty", "", ""},
                      // 0xC4 0x81 (a-macron) ends with a byte that is a CP932 lead byte.
                      CParentCase{"Utf8BeforeSlash", "/a\xC4\x81/b", "/a\xC4\x81/"},
                      CParentCase{"LetterCaseKept", "/Mixed/Case", "/Mixed/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetDriveDirTest, GivesTheCurrentFolderWithASlashForAnyDrive)
{
    const std::string cwd = fs::current_path().string();
    for (const int drive : {1, 3, '/' - 0x40}) {
        std::string dir = "old";
        EXPECT_EQ(GetDriveDir(drive, dir), 0);
        EXPECT_EQ(dir, cwd == "/" ? cwd : cwd + "/");
    }
}

}  // namespace
