// The panes' Open: its dialog, and what the document does with the choice.
#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "shell/shell_support.h"
#include "support/gui_wait.h"
#include "support/unprivileged.h"
#include "ui/file_dialogs.h"
#include "ui/gui_message.h"
#include "ui/status_message.h"

namespace {

// Runs the document's text Open, the save-name proposal, the title made from a path and the file
// error texts, mostly against real files in a temporary folder. A test that opens a dialog first
// queues the answer on the modal driver, then makes the call and checks the document's two lists.
// What the user would be told is read back from a captured status sink or from the driver's
// messages. The current folder and the status sink are shared by the whole process, so each is put
// back when its test ends.
class OpenTextTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        // Step out of the temporary folder before the base class tears down, so the process is not
        // left standing in a folder that may be gone.
        std::filesystem::current_path(m_oldDir);
        // Whatever the driver recorded as unexpected fails the test here, so the single tests need
        // no check of their own for it.
        EXPECT_TRUE(m_modal.Unexpected().empty());
        CTempDirTest::TearDown();
    }

    std::filesystem::path m_oldDir;
    CModalDriver m_modal;
};

struct CCountingView : IDocView {
    void OnUpdate() override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

// The names the dialog lists in its folder under the chosen filter, once
// they are `expected` or the wait is over: the model reads the folder on a
// thread of its own.
std::set<QString> ListedNames(QFileDialog& dialog, const std::set<QString>& expected)
{
    // Both are inner parts of Qt's own dialog, found by type and object name. If one is missing
    // the set is empty, which a caller expecting names sees as a mismatch.
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    auto* pList = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!pModel || !pList)
        return {};
    // Reads what the list view shows below its root, so the filter has already been applied. A set
    // makes the order of the rows irrelevant.
    const auto listed = [pList] {
        QAbstractItemModel* pShown = pList->model();
        const QModelIndex root = pList->rootIndex();
        std::set<QString> names;
        for (int row = 0; row < pShown->rowCount(root); ++row)
            names.insert(pShown->index(row, 0, root).data().toString());
        return names;
    };
    // The result of the wait is dropped on purpose: after five seconds the names are read once
    // more, and a failing comparison prints what was really listed. Pumping events lets the
    // model's results reach this thread.
    WaitFor([&] { return listed() == expected; }, std::chrono::seconds(5), PumpEvents);
    return listed();
}

TEST_F(OpenTextTest, DialogHasTheFourFiltersTheFirstSelectedInTheCurrentFolder)
{
    const auto dialog = MakeTextOpenDialog();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("開く"));
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(*.TXT)"), QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(*.DOC)"),
                           QString::fromUtf8("HTML文書(*.HTM)"), QString::fromUtf8("すべてのﾌｧｲﾙ(*.*)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(*.TXT)"));
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(std::filesystem::current_path().string()));
    // The other tests look up "listView", "fileTypeCombo" and "treeView" inside the dialogs; a
    // native dialog would not have these children.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
}

TEST_F(OpenTextTest, FiltersIgnoreLetterCaseAndAllFilesListsNamesWithoutADot)
{
    // The names mix cases on purpose: "story.txt" and "NOTES.TXT" must both pass *.TXT. README has
    // no dot, so *.* taken literally would leave it out.
    for (const char* name : {"story.txt", "NOTES.TXT", "Letter.Doc", "README", "page.htm"})
        WriteFile(name, "x\n");
    const auto dialog = MakeTextOpenDialog();
    dialog->show();
    const std::set<QString> texts{"story.txt", "NOTES.TXT"};
    EXPECT_EQ(ListedNames(*dialog, texts), texts);
    auto* pCombo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(pCombo, nullptr);
    // As the user picks them in the list.
    pCombo->setCurrentIndex(1);
    // Setting the index from code does not send activated, which Qt keeps for a choice by the
    // user, and the dialog changes its filter on that signal.
    emit pCombo->activated(1);
    const std::set<QString> docs{"Letter.Doc"};
    EXPECT_EQ(ListedNames(*dialog, docs), docs);
    pCombo->setCurrentIndex(3);
    emit pCombo->activated(3);
    const std::set<QString> all{"story.txt", "NOTES.TXT", "Letter.Doc", "README", "page.htm"};
    EXPECT_EQ(ListedNames(*dialog, all), all);
    dialog->hide();
}

TEST_F(OpenTextTest, CancelChangesNothingAndIsSuccess)
{
    CZelmoraGuiDoc doc;
    doc.m_textList.AddTail("kept");
    doc.m_resultList.AddTail("kept too\r\n");
    // OpenTextFile runs its dialog to the end before it returns, so the answer has to be queued
    // before the call.
    m_modal.Expect([](QWidget* pModal) { Dismiss(pModal); });
    EXPECT_TRUE(doc.OpenTextFile());
    EXPECT_EQ(doc.m_textList.GetCount(), 1u);
    EXPECT_EQ(doc.m_resultList.GetCount(), 1u);
}

// The message pane's texts while it lives.
class CStatusRecorder {
public:
    // The setter hands back the sink it replaces, which the destructor reinstalls. The new sink
    // holds this object's address, so it must not stay installed after the object is gone.
    CStatusRecorder() : m_old(SetStatusMessageSink([this](const QString& text) { m_texts.push_back(text); })) {}
    ~CStatusRecorder() { SetStatusMessageSink(m_old); }
    // Declared before m_old, and so constructed first: the vector exists before the sink that
    // writes to it is installed.
    std::vector<QString> m_texts;

private:
    StatusMessageSink m_old;
};

TEST_F(OpenTextTest, AFileThatCannotBeOpenedChangesNothingAndIsNamedWithItsCause)
{
    // Opening a pipe that has no writer blocks in the default mode, so this test could hang
    // instead of failing if the file type were not considered.
    ASSERT_EQ(::mkfifo(Path("pipe.txt").c_str(), 0600), 0);
    CStatusRecorder status;
    CZelmoraGuiDoc doc;
    doc.m_textList.AddTail("kept");
    m_modal.Expect([this](QWidget* pModal) { ChooseFile(pModal, Path("pipe.txt")); });
    EXPECT_FALSE(doc.OpenTextFile());
    EXPECT_EQ(doc.m_textList.GetCount(), 1u);
    EXPECT_FALSE(doc.IsLoadingText());
    // The whole list is compared, so a second message would fail as well as a wrong one.
    EXPECT_EQ(status.m_texts, (std::vector<QString>{QString::fromStdString(Path("pipe.txt")) +
                                                    QString::fromUtf8(" を開けません (通常のファイルではありません)")}));
}

// Every way of opening a text names the file and why it was not read: the
// pane's Open (through its dialog) and a file from outside (the command
// line, a second start, a drop: OpenTextFrom).
class OpenTextPathTest : public OpenTextTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter picks the way in: false calls OpenTextFrom directly, true goes through the
    // dialog, with the path copied into the queued answer.
    bool Open(CZelmoraGuiDoc& doc, const std::string& path)
    {
        if (!GetParam())
            return doc.OpenTextFrom(path);
        m_modal.Expect([path](QWidget* pModal) { ChooseFile(pModal, path); });
        return doc.OpenTextFile();
    }
};

TEST_P(OpenTextPathTest, AnUnreadableFileIsNamedWithItsCause)
{
    WriteFile("locked.txt", "secret\r\n");
    // Root can read a file whatever its mode bits, hence the guard on the next line. The file is
    // written and locked before the guard is taken.
    std::filesystem::permissions(Path("locked.txt"), std::filesystem::perms::none);
    const CUnprivileged unprivileged({m_dir});
    CStatusRecorder status;
    CZelmoraGuiDoc doc;
    doc.m_textList.AddTail("kept");
    EXPECT_FALSE(Open(doc, Path("locked.txt")));
    EXPECT_EQ(doc.m_textList.GetCount(), 1u);
    EXPECT_EQ(status.m_texts, (std::vector<QString>{QString::fromStdString(Path("locked.txt")) +
                                                    QString::fromUtf8(" を開けません (読み込みが許可されていません)")}));
    // Matters for the dialog way, where it proves the dialog came up; from outside nothing was
    // queued.
    EXPECT_TRUE(m_modal.AllHandled());
}

TEST_P(OpenTextPathTest, AReadErrorIsReportedWithThePath)
{
    CZelmoraGuiDoc doc;
    CCountingView view;
    doc.AddView(&view);
    m_modal.ExpectMessage();
    // This file opens normally, but reading at offset 0 fails because nothing is mapped at that
    // address, which gives a read error after a successful open. The error may arrive once Open
    // has returned, so its result is ignored and the message is waited for.
    Open(doc, "/proc/self/mem");
    QTRY_VERIFY_WITH_TIMEOUT(m_modal.AllHandled(), 5000);
    ASSERT_EQ(m_modal.Messages().size(), 1u);
    EXPECT_EQ(m_modal.Messages()[0].text, QString::fromUtf8("/proc/self/mem から読み込み中に予期しないエラーが発生しました。"));
    EXPECT_EQ(m_modal.Messages()[0].icon, QMessageBox::Warning);
    EXPECT_GE(view.m_nUpdates, 1);
    EXPECT_FALSE(doc.IsLoadingText());
    // The view is declared after the document and destroyed before it, so it is taken off while
    // both still exist.
    doc.RemoveView(&view);
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenTextPathTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "PaneOpen" : "FromOutside"; });

TEST_F(OpenTextTest, ANewTextReplacesTheLinesAndKeepsTheResults)
{
    WriteFile("story.txt", "one\r\ntwo\r\nthree\r\n");
    CZelmoraGuiDoc doc;
    CCountingView view;
    doc.AddView(&view);
    doc.m_textList.AddTail("an earlier text");
    doc.m_resultList.AddTail("lamp (n)\r\n");
    m_modal.Expect([this](QWidget* pModal) { ChooseFile(pModal, Path("story.txt")); });
    EXPECT_TRUE(doc.OpenTextFile());
    // Read straight after the call, without a wait: a file this small has to be loaded when
    // OpenTextFile returns. The final line end must not add an empty fourth line.
    std::vector<std::string> lines;
    for (std::string_view line : doc.m_textList)
        lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(doc.m_resultList.GetCount(), 1u);
    EXPECT_EQ(doc.GetTitle(), "");  // the title and path stay as they were
    EXPECT_EQ(doc.GetPathName(), "");
    doc.RemoveView(&view);
}

// Save As proposes a name for the results where the user keeps documents.
class SaveAsProposalTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        // The closing slash belongs to the value: expected paths are built by appending a bare
        // file name.
        m_docs = Path("Documents") + "/";
        std::filesystem::create_directories(m_docs);
        std::filesystem::create_directories(m_dir / "config");  // XDG_CONFIG_HOME
        // The desktop's standard file for user folders, written here so that the proposal does not
        // depend on the folders of whoever runs the tests.
        WriteFile("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + m_docs + "\"\n");
        RememberSaveFolder("");  // nothing saved yet in this run
    }
    std::string m_docs;
};

TEST_F(SaveAsProposalTest, TheTextsNameOrTheTitleInTheDocumentsFolderThenInTheLastOneSavedTo)
{
    EXPECT_EQ(DocumentsFolder(), m_docs);
    struct SRow {
        const char* saved;
        const char* text;
        const char* title;
        std::string expected;
    };
    // Only the last extension goes: "notes.v2.TXT" gives "notes.v2-辞書.txt". The leading dot of
    // ".hidden" does not start an extension. Without a text the title is used, and a path already
    // saved to comes back unchanged, whatever the text and title are.
    const SRow rows[] = {
        {"", "/texts/story.txt", "Zelmor1", m_docs + "story-辞書.txt"},
        {"", "/texts/notes.v2.TXT", "Zelmor1", m_docs + "notes.v2-辞書.txt"},
        {"", "/texts/README", "Zelmor1", m_docs + "README-辞書.txt"},
        {"", "/texts/.hidden", "Zelmor1", m_docs + ".hidden-辞書.txt"},
        {"", "", "Zelmor1", m_docs + "Zelmor1.txt"},
        {"/saved/before.txt", "/texts/story.txt", "BEFORE.TXT", "/saved/before.txt"},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(SaveAsProposal(row.saved, row.text, row.title), row.expected) << row.text;

    // After a save, the folder saved to; one that went away is not proposed.
    const std::string elsewhere = Path("elsewhere") + "/";
    std::filesystem::create_directories(elsewhere);
    // Takes the path of a saved file and keeps its folder; results.txt itself is never created.
    // That also leaves the folder empty, which the plain remove below needs.
    RememberSaveFolder(elsewhere + "results.txt");
    EXPECT_EQ(SaveAsProposal("", "/texts/story.txt", "Zelmor1"), elsewhere + "story-辞書.txt");
    std::filesystem::remove(elsewhere);
    EXPECT_EQ(SaveAsProposal("", "", "Zelmor2"), m_docs + "Zelmor2.txt");
}

TEST_F(SaveAsProposalTest, TheDialogStartsThereAndShowsItsColumnsWhole)
{
    // The long name makes the name column wide, so that fitting all columns is a real test.
    WriteFile("Documents/an earlier result with a long name-辞書.txt", "x");
    const auto dialog = MakeSaveAsDialog(SaveAsProposal("", Path("story.txt"), "Zelmor1"));
    EXPECT_EQ(dialog->selectedFiles().value(0), QString::fromStdString(m_docs + "story-辞書.txt"));
    EXPECT_EQ(dialog->directory().absolutePath() + QLatin1Char('/'), QString::fromStdString(m_docs));
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    auto* pTree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(pTree, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(pTree->model()->rowCount(pTree->rootIndex()) > 0, 5000);
    // Columns are sized some time after the rows arrive, so the last of the model's four is waited
    // for before all are checked. The cast is needed because QTreeView makes sizeHintForColumn
    // protected while its base class has it public; the tree's version still runs.
    QTRY_VERIFY_WITH_TIMEOUT(pTree->header()->sectionSize(3) >= static_cast<QAbstractItemView*>(pTree)->sizeHintForColumn(3), 5000);
    int columns = 0;
    for (int i = 0; i < pTree->header()->count(); ++i) {
        // Each column shows what it holds whole.
        EXPECT_GE(pTree->header()->sectionSize(i), static_cast<QAbstractItemView*>(pTree)->sizeHintForColumn(i)) << "column " << i;
        columns += pTree->header()->sectionSize(i);
    }
    // One pixel over is tolerated: with a viewport of 600, a sum of 601 passes and 602 fails.
    EXPECT_LE(columns, pTree->viewport()->width() + 1) << "the columns need a horizontal scroll";
    dialog->reject();
}

TEST(DocumentTitleTest, TheFileNameWithAsciiLettersInUpperCase)
{
    struct SRow {
        const char* path;
        const char* title;
    };
    // The title is what follows the last slash, or the whole path when there is none. Digits,
    // hyphens and underscores pass through unchanged.
    const SRow rows[] = {
        {"/home/user/result.txt", "RESULT.TXT"},
        {"/home/user/Mixed-Case_1.log", "MIXED-CASE_1.LOG"},
        {"relative", "RELATIVE"},
        {"/texts/ä-über.txt", "ä-üBER.TXT"},  // only ASCII letters change
    };
    for (const SRow& row : rows)
        EXPECT_EQ(CZelmoraGuiDoc::TitleFromPath(row.path), row.title) << row.path;
}

TEST(FileErrorMessageTest, TheMessageFollowsTheCause)
{
    using C = CFileException;
    struct SRow {
        C::Cause cause;
        int osError;
        EFileOperation operation;
        const char* expected;
    };
    // The cause alone does not settle the text. accessDenied reads differently for save and open,
    // and generic is decided by the system error: EROFS on save gives the same text as
    // accessDenied, EINVAL an invalid name, EISDIR on open the general failure. The disk-full and
    // bad-format texts leave the path out.
    const SRow rows[] = {
        {C::fileNotFound, ENOENT, EFileOperation::save,
         "/d/out.txt\nこのファイルは見つかりません。\nパスとファイル名が正しいことを確認してから設定してください。"},
        {C::badPath, ENOTDIR, EFileOperation::open,
         "/d/out.txt\nこのファイルは見つかりません。\nパスとファイル名が正しいことを確認してから設定してください。"},
        {C::accessDenied, EACCES, EFileOperation::save,
         "他のマシンがオープンしたか又は書き込み禁止のため、/d/out.txt へ書き込むことができません。"},
        {C::accessDenied, EACCES, EFileOperation::open, "他のマシンがオープンしたため、/d/out.txt から読み込むことができません。"},
        {C::generic, EROFS, EFileOperation::save,
         "他のマシンがオープンしたか又は書き込み禁止のため、/d/out.txt へ書き込むことができません。"},
        {C::diskFull, ENOSPC, EFileOperation::save, "デスティネーション ディスクはいっぱいです。"},
        {C::writeError, EIO, EFileOperation::save, "/d/out.txt へ書き込み中に予期しないエラーが発生しました。"},
        {C::readError, EIO, EFileOperation::open, "/d/out.txt から読み込み中に予期しないエラーが発生しました。"},
        {C::badFormat, 0, EFileOperation::open, "予期しないファイル フォーマットです。"},
        {C::generic, EINVAL, EFileOperation::save, "無効なファイル名です。"},
        {C::generic, EISDIR, EFileOperation::open, "ドキュメントのオープンに失敗しました。"},
        {C::seekError, ESPIPE, EFileOperation::save, "ドキュメントの保存に失敗しました。"},
    };
    for (const SRow& row : rows) {
        const CFileException error(row.cause, "/d/out.txt", row.osError);
        // All rows use the same path, so the cause and system error are printed to tell which row
        // failed.
        EXPECT_EQ(FileErrorMessage(error, row.operation, "/d/out.txt"), QString::fromUtf8(row.expected))
            << row.cause << " " << row.osError;
    }
}

}  // namespace
