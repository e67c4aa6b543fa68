/*
 * Exercises the folder chooser against a real temporary tree, then the two path helpers
 * GetParentDir and GetDriveDir. A test puts a start path in m_strDir and shows the dialog, which
 * fills the drive, folder and file lists, the path field and the status line; double-clicks then
 * walk the tree and OK hands the path back in m_strDir. Paths are compared as raw bytes, so names
 * that are not UTF-8 have to survive the trip through the widgets. Some tests change the process's
 * current folder or take away permissions, so the order in which their guards are declared
 * matters.
 */
#include "dialogs/select_dir_dlg.h"

#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_test_util.h"
#include "support/file_util.h"
#include "support/message_recorder.h"
#include "support/temp_profile.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Keeps the rows in list order, so comparing the result checks the sorting as well as the
// contents. The strings are UTF-8.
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
    // Create this before changing the current folder, since it remembers the folder at that
    // moment. As a local of the test it is destroyed before the fixture, so the process has left
    // the temporary tree by the time m_tmp goes.
    CCurrentDirGuard() : m_saved(fs::current_path()) {}
    ~CCurrentDirGuard() { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};

// The tree:  Docs/ { Sub/, b]x/, 日本語/, .hidden/, file.txt, noext, .dotfile }
//            Docsplus/, Other/, top.txt
class SelectDirDlgTest : public ::testing::Test {
protected:
    // The folders come first because the files are written into Docs. The escaped bytes are the
    // UTF-8 form of 日本語.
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
    // The control ids are 119 for the path field, 120 for the drive list, 121 for folders and 122
    // for files. Folder entries are shown in square brackets, file names without them.
    Names Dirs(const CSelectDirDlg& dlg) { return Entries(Item<QListWidget>(dlg, 121)); }
    Names Files(const CSelectDirDlg& dlg) { return Entries(Item<QListWidget>(dlg, 122)); }
    std::string Field(const CSelectDirDlg& dlg) { return Item<QLineEdit>(dlg, 119)->text().toStdString(); }
    // The status line's whole text; what it shows fits it.
    QString Status(const CSelectDirDlg& dlg)
    {
        // The label's own text must fit its width, so the full message is taken from the tool tip,
        // where length does not matter.
        const QLabel* pStatus = Item<QLabel>(dlg, CSelectDirDlg::kStatusLineId);
        EXPECT_LE(pStatus->fontMetrics().horizontalAdvance(pStatus->text()), pStatus->width());
        return pStatus->toolTip();
    }

    // Double-clicks the entry shown as `text`, as the user would.
    void DoubleClick(const CSelectDirDlg& dlg, int nList, const std::string& text)
    {
        // The assertion needs a void function and, on failure, leaves only this helper; the
        // calling test runs on. The item is scrolled into view before its rectangle is read,
        // because that rectangle is in viewport coordinates and the clicks are sent to the
        // viewport. A single click goes first, as in a real double-click.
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
    // The order ignores letter case: by byte value "S" (0x53) would come before "b" (0x62).
    // ".hidden" and ".dotfile" are left out.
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
    // A folder without contents still offers the way up, so the list is not empty.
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
    // Only the outer brackets may be taken off. Cutting at the first "]" would give "b" and lead
    // to a folder that does not exist.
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
    // Makes the two zero counts below mean something, as an empty list would satisfy them too. The
    // last check relies on the machine having a /tmp folder.
    EXPECT_FALSE(dirs.empty());
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "[..]"), 0);
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "[.]"), 0);
    EXPECT_NE(std::count(dirs.begin(), dirs.end(), "[tmp]"), 0);
}

TEST_F(SelectDirDlgTest, WithoutATrailingSlashTheParentsMatchingEntriesAreListed)
{
    CSelectDirDlg dlg;
    // The part after the last slash works as a prefix: "Docs" matches Docs and Docsplus, but
    // neither Other nor top.txt. No parent entry is added in this case.
    Open(dlg, m_root + "Docs");
    EXPECT_EQ(Dirs(dlg), (Names{"[Docs]", "[Docsplus]"}));
    EXPECT_TRUE(Files(dlg).empty());
    EXPECT_EQ(Field(dlg), m_root + "Docs");
}

TEST_F(SelectDirDlgTest, EmptyOrUnlistableStartFallsBackToTheCurrentFolder)
{
    CCurrentDirGuard cwd;
    fs::current_path(m_root + "Docs");
    // In turn: no path, a missing folder, a file used as a folder, and a prefix that matches
    // nothing. "Docsx" falls back where "Docs" would not, because "Docs" has matches.
    for (const std::string& start : {std::string(), m_root + "missing/", m_root + "top.txt/", m_root + "Docsx"}) {
        CSelectDirDlg dlg;
        Open(dlg, start);
        EXPECT_EQ(Field(dlg), m_root + "Docs/") << start;
        EXPECT_EQ(Files(dlg), (Names{"file.txt", "noext"})) << start;
    }
}

TEST_F(SelectDirDlgTest, StartAndCurrentFolderBothUnlistableLeaveTheFieldEmpty)
{
    CCurrentDirGuard cwd;
    fs::create_directory(m_root + "locked");
    // The process must enter the folder while it still may; with all permissions gone it could
    // not.
    fs::current_path(m_root + "locked");
    fs::permissions(m_root + "locked", fs::perms::none);
    // Permission bits do not stop root, so the test has to run without those rights for the folder
    // to be unreadable. Declared after cwd, this object ends first, and only then does the guard
    // change the folder back.
    const CUnprivileged unprivileged({m_root});
    CSelectDirDlg dlg;
    Open(dlg, m_root + "missing/");
    EXPECT_EQ(Field(dlg), "");
    EXPECT_TRUE(Dirs(dlg).empty());
    EXPECT_EQ(Entries(Item<QListWidget>(dlg, 120)), Names{"[-/-]"});
    // The line says why: the current folder could not be read either.
    EXPECT_EQ(Status(dlg), QStringLiteral("読み込みが許可されていません: ") + QString::fromStdString(m_root + "locked/") + QStringLiteral(" は一覧できません"));
}

TEST_F(SelectDirDlgTest, AFolderThatCannotBeListedListsNothingAndTheDialogGoesOn)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    // fs::remove deletes a folder only when it is empty, which Sub is. The list on screen still
    // shows the old entry.
    fs::remove(m_root + "Docs/Sub");  // gone between listing and double-click
    DoubleClick(dlg, 121, "[Sub]");
    // The path moves on to the folder even though it could not be listed, and no fallback to the
    // current folder takes place as it does for a bad start path.
    EXPECT_EQ(Field(dlg), m_root + "Docs/Sub/");
    EXPECT_TRUE(Dirs(dlg).empty());
    EXPECT_TRUE(Files(dlg).empty());
    Item<QLineEdit>(dlg, 119)->setText(QString::fromStdString(m_root + "Other"));
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strDir, m_root + "Other");  // typed text, taken as it stands
}

TEST_F(SelectDirDlgTest, AnUnreadableFolderKeepsItsWayBackAndSaysWhy)
{
    fs::create_directory(m_root + "Docs/Sub/closed");
    fs::permissions(m_root + "Docs/Sub/closed", fs::perms::none);
    const CUnprivileged unprivileged({m_root});
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/Sub/");
    EXPECT_EQ(Status(dlg), QString());
    DoubleClick(dlg, 121, "[closed]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/Sub/closed/");
    // The folder exists but cannot be read, so the parent entry stays. For a folder that is gone
    // the list is empty instead.
    EXPECT_EQ(Dirs(dlg), Names{"[..]"});
    EXPECT_TRUE(Files(dlg).empty());
    EXPECT_EQ(Status(dlg), QStringLiteral("読み込みが許可されていません: ") + QString::fromStdString(m_root + "Docs/Sub/closed/") +
                               QStringLiteral(" は一覧できません"));
    // Saves a picture of this state only when the variable names a folder; the checks do not
    // depend on it.
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
        dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/ChooserUnreadable.png"));
    // The drive entry only lists it again; the parent entry leads back out.
    DoubleClick(dlg, 120, "[-/-]");
    EXPECT_EQ(Dirs(dlg), Names{"[..]"});
    DoubleClick(dlg, 121, "[..]");
    EXPECT_EQ(Field(dlg), m_root + "Docs/Sub/");
    EXPECT_EQ(Dirs(dlg), (Names{"[..]", "[closed]"}));
    EXPECT_EQ(Status(dlg), QString());
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(SelectDirDlgTest, AMissingFolderSaysSoInTheStatusLine)
{
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    fs::remove(m_root + "Docs/Sub");
    DoubleClick(dlg, 121, "[Sub]");
    // A missing folder and a forbidden one share the end of the message but begin with different
    // reasons.
    EXPECT_EQ(Status(dlg), QStringLiteral("見つかりません: ") + QString::fromStdString(m_root + "Docs/Sub/") + QStringLiteral(" は一覧できません"));
}

// "辞書" in Shift-JIS: not UTF-8, as folders unpacked from old archives are.
const std::string kShiftJisName = "\x8E\xAB\x8F\x91";

TEST_F(SelectDirDlgTest, AFolderNamedInShiftJisComesBackAsItsBytes)
{
    fs::create_directory(m_root + "Docs/" + kShiftJisName);
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    // Builds the entry's text the way a file name is decoded for display. In a UTF-8 locale these
    // bytes are not valid, so the text alone cannot be turned back into the name; the bytes
    // expected below have to come from somewhere other than the visible text.
    const QString shown = QLatin1Char('[') + QFile::decodeName(QByteArray::fromStdString(kShiftJisName)) + QLatin1Char(']');
    DoubleClick(dlg, 121, shown.toStdString());
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strDir, m_root + "Docs/" + kShiftJisName + "/");

    // Started on it, an untouched field gives the bytes back as well.
    CSelectDirDlg again;
    // No list entry is clicked this time, so the bytes have to survive from m_strDir through the
    // field and back.
    Open(again, m_root + "Docs/" + kShiftJisName + "/");
    EXPECT_EQ(Dirs(again), Names{"[..]"});
    Click(again, IDOK);
    EXPECT_EQ(again.m_strDir, m_root + "Docs/" + kShiftJisName + "/");
}

// `nDepthBytes` counts the whole path including its final slash, before any pasted text is added.
struct CRefusalCase {
    const char* name;
    int nDepthBytes;   // length of the chosen path
    bool bLineBreak;   // a line break pasted after it
    bool bRefused;
};

void PrintTo(const CRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectDirRefusalTest : public SelectDirDlgTest, public ::testing::WithParamInterface<CRefusalCase> {};

// The profile keeps 259 bytes: a longer path would come back cut, naming a
// folder that does not exist. A pasted line break would be hidden in the field.
TEST_P(SelectDirRefusalTest, OkRefusesWhatTheProfileCannotKeep)
{
    const CRefusalCase& c = GetParam();
    CMessageRecorder messages;
    // Folders of 50 bytes each, then one that makes the length exact.
    std::string dir = m_root;
    // Each turn adds 51 bytes and the last folder takes up the rest, with a name of at most 50
    // letters. With a root of 20 bytes and a target of 259, four turns reach 224, then 34 letters
    // and a slash make 259. The root must be shorter than the target, or the count for the last
    // name would turn negative and wrap to a huge size.
    while (static_cast<int>(dir.size()) + 51 < c.nDepthBytes)
        dir += std::string(50, 'd') + "/";
    dir += std::string(static_cast<std::size_t>(c.nDepthBytes - static_cast<int>(dir.size()) - 1), 'e') + "/";
    ASSERT_EQ(static_cast<int>(dir.size()), c.nDepthBytes);
    fs::create_directories(dir);

    CSelectDirDlg dlg;
    Open(dlg, dir);
    EXPECT_EQ(Field(dlg), dir);
    if (c.bLineBreak) {
        QLineEdit* pEdit = Item<QLineEdit>(dlg, 119);
        pEdit->setCursorPosition(static_cast<int>(pEdit->text().size()));
        // This adds 4 bytes to a path of 100, far below the limit, so only the line break can
        // cause the refusal.
        pEdit->insert(QStringLiteral("x\ny/"));
    }
    Click(dlg, IDOK);
    if (!c.bRefused) {
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(dlg.m_strDir, dir);
        EXPECT_TRUE(messages.m_events.empty());
        // An accepted path has closed the dialog, so the checks for a refusal do not apply.
        return;
    }
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.m_events.size(), 1u);
    EXPECT_EQ(messages.m_events[0].icon, EMessageIcon::exclamation);
    // The message must name the right reason: the line break, or the limit of 259 bytes.
    EXPECT_TRUE(messages.m_events[0].strText.contains(c.bLineBreak ? QStringLiteral("改行") : QStringLiteral("259 バイトまで")))
        << messages.m_events[0].strText.toStdString();
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(119));
    Click(dlg, IDCANCEL);
}

// 259 and 260 sit on either side of the limit, so a check that is off by one fails one of them.
INSTANTIATE_TEST_SUITE_P(Paths, SelectDirRefusalTest,
                         ::testing::Values(CRefusalCase{"Exactly259Bytes", 259, false, false},
                                           CRefusalCase{"Bytes260", 260, false, true},
                                           CRefusalCase{"Bytes400", 400, false, true},
                                           CRefusalCase{"LineBreak", 100, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectDirDlgTest, TheDriveEntryRefreshesOrGoesToTheCurrentFolder)
{
    CCurrentDirGuard cwd;
    fs::current_path(m_root + "Other");
    CSelectDirDlg dlg;
    Open(dlg, m_root + "Docs/");
    fs::create_directory(m_root + "Docs/New");
    // The path and the drive entry both begin with "/", so the folder stays and is read again;
    // "[New]" was created after the first listing and shows that it was.
    DoubleClick(dlg, 120, "[-/-]");  // same "drive" as the folder: the lists are read again
    EXPECT_EQ(Field(dlg), m_root + "Docs/");
    EXPECT_EQ(Dirs(dlg), (Names{"[..]", "[b]x]", "[New]", "[Sub]", "[日本語]"}));

    CSelectDirDlg relative;
    // Resolved from Other, this start path lists Docs. Its first byte is ".", so the drive entry
    // counts as another drive and leads to the current folder.
    Open(relative, "../Docs/");  // begins with another byte than "/"
    EXPECT_EQ(Files(relative), (Names{"file.txt", "noext"}));
    DoubleClick(relative, 120, "[-/-]");
    EXPECT_EQ(Field(relative), m_root + "Other/");
    EXPECT_EQ(fs::current_path(), fs::path(m_root + "Other"));  // not changed
}

TEST_F(SelectDirDlgTest, CentresItselfOnTheScreenNotOnItsParent)
{
    QMainWindow corner;
    // The parent's centre is near (150, 100), well away from the middle of an ordinary screen, so
    // a dialog centred on its parent would miss the tolerance below.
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

// The result keeps its final slash, so a path that already ends in one comes back unchanged:
// "/home/" gives "/home/", not "/". To go up a level, that slash has to be removed first.
TEST_P(GetParentDirTest, CutsAfterTheLastSlash)
{
    EXPECT_EQ(GetParentDir(GetParam().path), GetParam().parent);
}

// In the UTF-8 case, a scan that skipped the byte after a CP932 lead byte would pass over the
// second slash and return just "/". Without a slash the result is empty.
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
    // The last value is 47 - 64 = -17, what "/" gives by the subtraction that turns "A" into 1 and
    // "C" into 3. The number makes no difference to the result.
    for (const int drive : {1, 3, '/' - 0x40}) {
        std::string dir = "old";
        EXPECT_EQ(GetDriveDir(drive, dir), 0);
        // "old" must have been replaced completely. At the root no second slash may be added,
        // which would give "//".
        EXPECT_EQ(dir, cwd == "/" ? cwd : cwd + "/");
    }
}

}  // namespace
