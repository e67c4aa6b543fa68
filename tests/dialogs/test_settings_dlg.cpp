/*
 * Drives the settings dialog through its real widgets and checks the profile, the fields and the
 * recorded messages afterwards. A typical test stores values, builds and shows a dialog, edits
 * fields or clicks boxes, presses OK or Cancel, and reads the profile back. Values are stored
 * before the dialog is built, because the tests expect them in it as soon as it is shown. Two
 * parameterised fixtures extend the common one, for the check box pairs and for pasted line
 * breaks. The browse tests register a handler for the directory chooser before they click, since
 * the chooser runs within that click.
 */
#include "dialogs/settings_dlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialog_test_util.h"
#include "dialogs/select_dir_dlg.h"
#include "profile/profile.h"
#include "support/file_util.h"
#include "support/message_recorder.h"
#include "support/temp_profile.h"

namespace fs = std::filesystem;

namespace {

const QString kNoIndexDir = QStringLiteral("インデックスファイルのあるディレクトリが指定されていません!!");

// Each test gets its own profile and message recorder. The profile is declared first, so it is
// built before the recorder and destroyed after it.
class SettingsDlgTest : public ::testing::Test {
protected:
    // Returns the boxes as left auto, left manual, right auto, right manual, so partners stand
    // side by side. The profile is written in another order (both autos, then both manuals), so
    // don't reuse one order for the other. The lookups are dereferenced unchecked: all four ids
    // must exist as check boxes.
    std::array<bool, 4> Checks(const CSettingsDlg& dlg) const
    {
        return {Item<QCheckBox>(dlg, 108)->isChecked(), Item<QCheckBox>(dlg, 109)->isChecked(),
                Item<QCheckBox>(dlg, 110)->isChecked(), Item<QCheckBox>(dlg, 111)->isChecked()};
    }
    // Control 112 is stored under Option/TextDir, control 117 under Index/Dir.
    QLineEdit* TextDir(const CSettingsDlg& dlg) const { return Item<QLineEdit>(dlg, 112); }
    QLineEdit* IndexDir(const CSettingsDlg& dlg) const { return Item<QLineEdit>(dlg, 117); }

    CTempProfile m_profile;
    CMessageRecorder m_messages;
};

TEST_F(SettingsDlgTest, FreshProfileShowsDefaultsAndRefusesAnEmptyIndexDirectory)
{
    CSettingsDlg dlg;
    dlg.show();
    EXPECT_EQ(Checks(dlg), (std::array<bool, 4>{true, false, false, true}));
    EXPECT_TRUE(TextDir(dlg)->text().isEmpty());
    EXPECT_TRUE(IndexDir(dlg)->text().isEmpty());
    // Focus on OK is what lets Enter confirm a freshly opened dialog; a later test depends on it.
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDOK));

    Click(dlg, IDOK);
    ASSERT_EQ(m_messages.m_events.size(), 1u);  // no beep before it
    EXPECT_EQ(m_messages.m_events[0].strText, kNoIndexDir);
    EXPECT_EQ(m_messages.m_events[0].icon, EMessageIcon::none);
    EXPECT_TRUE(dlg.isVisible());
    // The refusal comes before any write: not even the check box values may have created the file.
    EXPECT_FALSE(fs::exists(m_profile.ProfileFile()));
}

TEST_F(SettingsDlgTest, EachBrowseButtonIsNamedAfterItsField)
{
    // Both read 参照; a screen reader tells them apart by their names.
    CSettingsDlg dlg;
    // Pairs each button with the field it fills: 113 with 112, and 118 with 117.
    const struct {
        int nButton;
        int nField;
    } rows[] = {{113, 112}, {118, 117}};
    for (const auto& row : rows) {
        auto* pButton = Item<QPushButton>(dlg, row.nButton);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->text(), QStringLiteral("参照"));
        // The expected name is built from the field's own accessible name, so renaming a field
        // without its button fails here.
        EXPECT_EQ(pButton->accessibleName(),
                  Item<QLineEdit>(dlg, row.nField)->accessibleName() + QStringLiteral("を参照"));
    }
}

TEST_F(SettingsDlgTest, OkWritesEveryValueInOrderAsTyped)
{
    CSettingsDlg dlg;
    dlg.show();
    // This holds because "/idx" is not an existing folder; an index folder that exists does get
    // its slash on OK.
    QTest::keyClicks(IndexDir(dlg), QStringLiteral("/idx"));  // no trailing "/" is added
    Click(dlg, IDOK);
    EXPECT_TRUE(m_messages.m_events.empty());
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_FALSE(dlg.isVisible());

    // The default "?" tells a missing key from one stored empty, just as -1 below tells a missing
    // number from a stored 0 or 1.
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), "/idx");
    EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), "");  // written although empty
    EXPECT_EQ(GetProfileInt("Option", "LeftAuto", -1), 1);
    EXPECT_EQ(GetProfileInt("Option", "RightAuto", -1), 0);
    EXPECT_EQ(GetProfileInt("Option", "LeftManual", -1), 0);
    EXPECT_EQ(GetProfileInt("Option", "RightManual", -1), 1);

    // A new file takes the keys in the order they were written.
    const std::string text = ReadText(m_profile.ProfileFile());
    // Each search starts where the last one hit, so a key out of order is not found. It also keeps
    // "Dir=" from matching inside "TextDir=", because by then the search starts at "[Index]".
    std::size_t last = 0;
    for (const char* key : {"LeftAuto=", "RightAuto=", "LeftManual=", "RightManual=", "TextDir=", "[Index]", "Dir="}) {
        const std::size_t at = text.find(key, last);
        ASSERT_NE(at, std::string::npos) << key << " in\n" << text;
        last = at;
    }
}

TEST_F(SettingsDlgTest, ValuesAreShownAsStoredAndComeBackNextTime)
{
    WriteProfileInt("Option", "LeftAuto", 1);
    WriteProfileInt("Option", "LeftManual", 1);
    WriteProfileInt("Option", "RightAuto", 2);  // only 1 shows checked
    WriteProfileInt("Option", "RightManual", 0);
    WriteProfileString("Option", "TextDir", "/texts");
    WriteProfileString("Index", "Dir", "/index/");
    {
        CSettingsDlg dlg;
        dlg.show();
        // Both left boxes are stored as 1 and both show checked: loading does not force a pair
        // into agreement, only a click does.
        EXPECT_EQ(Checks(dlg), (std::array<bool, 4>{true, true, false, false}));
        EXPECT_EQ(TextDir(dlg)->text(), QStringLiteral("/texts"));
        EXPECT_EQ(IndexDir(dlg)->text(), QStringLiteral("/index/"));
        TextDir(dlg)->setText(QStringLiteral("/other texts"));
        Click(dlg, IDOK);
        EXPECT_EQ(dlg.result(), IDOK);
    }
    // A second dialog, built after the first is gone, can know the new text only from the profile.
    CSettingsDlg again;
    again.show();
    EXPECT_EQ(TextDir(again)->text(), QStringLiteral("/other texts"));
    EXPECT_EQ(Checks(again), (std::array<bool, 4>{true, true, false, false}));
    // A picture of the dialog is saved only when this variable is set, and the test's result does
    // not depend on it.
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
        again.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/SettingsStored.png"));
}

// One click on one box. The stored values and the expected states use the order of Checks(), so a
// row can be compared position by position.
struct CPartnerCase {
    const char* name;
    int leftAuto, leftManual, rightAuto, rightManual;  // stored
    int clicked;
    std::array<bool, 4> after;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const CPartnerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds a parameter to the common fixture, so the cases keep the same profile, recorder and
// helpers.
class SettingsPartnerTest : public SettingsDlgTest, public ::testing::WithParamInterface<CPartnerCase> {};

TEST_P(SettingsPartnerTest, ClickSetsThePartnerOfThePairOnly)
{
    const CPartnerCase& c = GetParam();
    // All four values are stored explicitly, so that no default of the dialog can decide a case.
    WriteProfileInt("Option", "LeftAuto", c.leftAuto);
    WriteProfileInt("Option", "LeftManual", c.leftManual);
    WriteProfileInt("Option", "RightAuto", c.rightAuto);
    WriteProfileInt("Option", "RightManual", c.rightManual);
    CSettingsDlg dlg;
    dlg.show();
    Click(dlg, c.clicked);
    EXPECT_EQ(Checks(dlg), c.after);
}

// After a click the partner takes the opposite of the clicked box's new state, and the other pair
// stays as it was. In the first row 108 goes from checked to unchecked, so 109 becomes checked.
// With both stored checked, clicking 108 clears it and 109 is simply left checked. With none
// checked, clicking 110 checks it and 111 stays clear. The names become test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SettingsPartnerTest,
    ::testing::Values(CPartnerCase{"LeftAutoOffChecksLeftManual", 1, 0, 0, 1, 108, {false, true, false, true}},
                      CPartnerCase{"LeftManualOnClearsLeftAuto", 1, 0, 0, 1, 109, {false, true, false, true}},
                      CPartnerCase{"LeftManualOffChecksLeftAuto", 0, 1, 0, 1, 109, {true, false, false, true}},
                      CPartnerCase{"RightAutoOnClearsRightManual", 1, 0, 0, 1, 110, {true, false, true, false}},
                      CPartnerCase{"RightManualOffChecksRightAuto", 1, 0, 0, 1, 111, {true, false, true, false}},
                      CPartnerCase{"RightAutoOffChecksRightManual", 1, 0, 1, 0, 110, {true, false, false, true}},
                      // Both of a pair stored checked: the click leaves one.
                      CPartnerCase{"BothCheckedAutoClicked", 1, 1, 1, 1, 108, {false, true, true, true}},
                      CPartnerCase{"BothCheckedManualClicked", 1, 1, 1, 1, 111, {true, true, true, false}},
                      CPartnerCase{"NoneCheckedAutoClicked", 0, 0, 0, 0, 110, {false, false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDlgTest, CancelAndEscapeWriteNothing)
{
    WriteProfileString("Index", "Dir", "/kept/");
    // Read after the seed value is stored. As neither pass may write, the same text serves for
    // both.
    const std::string before = ReadText(m_profile.ProfileFile());
    for (const bool bEscape : {false, true}) {
        CSettingsDlg dlg;
        dlg.show();
        // A box in each pair and one path are changed, so a partial write would show up in the
        // file comparison too.
        Click(dlg, 108);
        Click(dlg, 110);
        IndexDir(dlg)->setText(QStringLiteral("/changed/"));
        if (bEscape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            Click(dlg, IDCANCEL);
        EXPECT_EQ(dlg.result(), IDCANCEL);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(ReadText(m_profile.ProfileFile()), before);
    }
    EXPECT_TRUE(m_messages.m_events.empty());
}

TEST_F(SettingsDlgTest, EnterOnAFreshDialogConfirmsIt)
{
    // OK refuses an empty index directory, so Enter needs one stored in order to succeed.
    WriteProfileString("Index", "Dir", "/idx/");
    CSettingsDlg dlg;
    dlg.show();
    // The key goes to whichever widget has the focus, which is the OK button right after show().
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    // This value was not stored beforehand: confirming writes the default that was shown.
    EXPECT_EQ(GetProfileInt("Option", "RightManual", -1), 1);
}

TEST_F(SettingsDlgTest, BrowseStartsFromTheFieldAndOkCopiesTheChoiceBack)
{
    const std::string root = m_profile.Root().string() + "/";
    for (const char* dir : {"before", "typed", "chosen"})
        fs::create_directories(root + dir + "/x");
    WriteProfileString("Index", "Dir", root + "before/");
    CSettingsDlg dlg;
    dlg.show();
    // Typed into the field but not stored, so a chooser that starts here must have read the field
    // and not the profile.
    TextDir(dlg)->setText(QString::fromStdString(root + "typed/"));
    std::string seenStart;
    // Has to be registered before the click: the click returns after the chooser has closed, which
    // is why seenStart can be checked on the line after it.
    WhenModal<CSelectDirDlg>([&](CSelectDirDlg& chooser) {
        seenStart = chooser.m_strDir;
        Item<QLineEdit>(chooser, 119)->setText(QString::fromStdString(root + "chosen/"));
        Click(chooser, IDOK);
    });
    Click(dlg, 118);
    EXPECT_EQ(seenStart, root + "before/");
    EXPECT_EQ(IndexDir(dlg)->text().toStdString(), root + "chosen/");
    EXPECT_EQ(TextDir(dlg)->text().toStdString(), root + "typed/");  // read before, shown again

    // Cancel in the chooser changes nothing.
    WhenModal<CSelectDirDlg>([&](CSelectDirDlg& chooser) {
        seenStart = chooser.m_strDir;
        // A path that would be noticed in the field if Cancel copied the choice back.
        Item<QLineEdit>(chooser, 119)->setText(QStringLiteral("/elsewhere/"));
        Click(chooser, IDCANCEL);
    });
    Click(dlg, 113);
    EXPECT_EQ(seenStart, root + "typed/");
    EXPECT_EQ(TextDir(dlg)->text().toStdString(), root + "typed/");

    // Nothing reaches the profile before OK.
    Click(dlg, IDCANCEL);
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), root + "before/");
    // The "?" shows that the key is still absent, although the field held a path all along.
    EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), "?");
}

TEST_F(SettingsDlgTest, PathsAreFileSystemBytesNotCp932)
{
    const std::string utf8Dir = "/\xE8\xBE\x9E\xE6\x9B\xB8/";  // "/辞書/" in UTF-8
    WriteProfileString("Option", "TextDir", utf8Dir);
    CSettingsDlg dlg;
    dlg.show();
    EXPECT_EQ(TextDir(dlg)->text(), QStringLiteral("/辞書/"));
    IndexDir(dlg)->setText(QStringLiteral("/索引/"));
    Click(dlg, IDOK);
    // The two characters take three bytes each in UTF-8, so with both slashes 8 bytes are stored;
    // CP932 would have given 6.
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), "/\xE7\xB4\xA2\xE5\xBC\x95/");
    EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), utf8Dir);
}

// "辞書" in Shift-JIS: not UTF-8, as folders unpacked from old archives are.
const std::string kShiftJisName = "\x8E\xAB\x8F\x91";

TEST_F(SettingsDlgTest, ANonUtf8PathKeepsItsBytesThroughOkAndTheChooser)
{
    const std::string root = m_profile.Root().string() + "/";
    const std::string textDir = root + kShiftJisName + "/";
    // The byte FF occurs in no valid UTF-8 text, so this name survives only if undecodable bytes
    // are carried through the field's text and back.
    const std::string indexDir = root + "idx\xFF/";
    fs::create_directories(textDir + "sub");
    fs::create_directories(indexDir);
    WriteProfileString("Option", "TextDir", textDir);
    WriteProfileString("Index", "Dir", indexDir);
    {
        CSettingsDlg dlg;
        dlg.show();
        // The field shows what Qt makes of the file name, which is the form that can be turned
        // back into the same bytes.
        EXPECT_EQ(IndexDir(dlg)->text(), QFile::decodeName(QByteArray::fromStdString(indexDir)));
        Click(dlg, IDOK);  // nothing touched
        ASSERT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(GetProfileString("Index", "Dir", "?"), indexDir);
        EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), textDir);
    }
    // A folder walked to in the chooser is the bytes the file system gave;
    // typed after the shown path, a name keeps the bytes before it.
    CSettingsDlg dlg;
    dlg.show();
    WhenModal<CSelectDirDlg>([&](CSelectDirDlg& chooser) {
        const QList<QListWidgetItem*> found =
            Item<QListWidget>(chooser, 121)->findItems(QStringLiteral("[sub]"), Qt::MatchExactly);
        // If the folder is not listed exactly once, the chooser is confirmed where it started, and
        // the check for "sub/" below fails instead of the handler crashing.
        if (found.size() == 1)
            emit Item<QListWidget>(chooser, 121)->itemDoubleClicked(found[0]);
        Click(chooser, IDOK);
    });
    Click(dlg, 113);
    // Moves the cursor behind the shown path, so that the typed name is appended and the
    // undecodable part before it is left alone.
    QTest::keyClick(IndexDir(dlg), Qt::Key_End);
    QTest::keyClicks(IndexDir(dlg), QStringLiteral("more"));
    Click(dlg, IDOK);
    ASSERT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), textDir + "sub/");
    // No slash follows "more", because no such folder exists.
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), indexDir + "more");
}

// The parameter is the control id of the path field that receives the paste.
class SettingsLineBreakTest : public SettingsDlgTest, public ::testing::WithParamInterface<int> {};

// A line break pasted into a path field is refused by name before anything
// is written: the profile could not store it.
TEST_P(SettingsLineBreakTest, APastedLineBreakIsRefusedAndNothingIsWritten)
{
    const int nField = GetParam();
    // A valid index directory keeps OK from stopping at the empty field when the text field is the
    // one under test.
    WriteProfileString("Index", "Dir", "/idx/");
    WriteProfileInt("Option", "LeftAuto", 1);
    const std::string before = ReadText(m_profile.ProfileFile());
    CSettingsDlg dlg;
    dlg.show();
    Click(dlg, 108);  // a change that would be written first
    auto* pField = Item<QLineEdit>(dlg, nField);
    QGuiApplication::clipboard()->setText(QStringLiteral("/pasted\nfolder/"));
    // Selecting everything first makes the paste replace the old path instead of being inserted
    // into it.
    pField->selectAll();
    pField->paste();
    Click(dlg, IDOK);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(m_messages.m_events.size(), 1u);
    EXPECT_EQ(m_messages.m_events[0].strText, QStringLiteral("「%1」に改行が含まれています。\n改行を取り除いてから OK を押してください。")
                                                  .arg(pField->accessibleName()));
    // The refusal also moves the focus to the offending field, so the user can correct it at once.
    EXPECT_EQ(dlg.focusWidget(), pField);
    EXPECT_EQ(ReadText(m_profile.ProfileFile()), before);
    Click(dlg, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Fields, SettingsLineBreakTest, ::testing::Values(112, 117),
                         [](const auto& info) { return info.param == 112 ? "TextDir" : "IndexDir"; });

TEST_F(SettingsDlgTest, AnIndexFolderWithoutItsSlashIsStartedInsideAndGetsTheSlashOnOk)
{
    const std::string root = m_profile.Root().string() + "/";
    fs::create_directories(root + "dict/index");
    fs::create_directories(root + "dictindex");  // what the bare prefix would list
    CSettingsDlg dlg;
    dlg.show();
    IndexDir(dlg)->setText(QString::fromStdString(root + "dict"));
    std::string seenStart;
    WhenModal<CSelectDirDlg>([&](CSelectDirDlg& chooser) {
        seenStart = chooser.m_strDir;
        auto* pList = Item<QListWidget>(chooser, 121);
        const QList<QListWidgetItem*> found = pList->findItems(QStringLiteral("[index]"), Qt::MatchExactly);
        if (found.size() == 1)
            emit pList->itemDoubleClicked(found[0]);
        Click(chooser, IDOK);
    });
    Click(dlg, 118);
    // The chooser starts inside the folder: the slash is added for the chooser although the field
    // had none.
    EXPECT_EQ(seenStart, root + "dict/");
    EXPECT_EQ(IndexDir(dlg)->text().toStdString(), root + "dict/index/");

    // Typed without its "/", an existing folder gets it; a prefix that names
    // no folder is stored as typed.
    IndexDir(dlg)->setText(QString::fromStdString(root + "dict"));
    // The same existing folder goes into both fields, so the difference in what is stored comes
    // from the field and not from the path.
    TextDir(dlg)->setText(QString::fromStdString(root + "dict"));
    Click(dlg, IDOK);
    ASSERT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), root + "dict/");
    EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), root + "dict");  // the text folder is no prefix
    CSettingsDlg prefix;
    prefix.show();
    IndexDir(prefix)->setText(QString::fromStdString(root + "dict/idx-"));
    Click(prefix, IDOK);
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), root + "dict/idx-");
}

TEST_F(SettingsDlgTest, FieldsHoldAtMost259BytesTypedOrPasted)
{
    CSettingsDlg dlg;
    dlg.show();
    QTest::keyClicks(TextDir(dlg), QString(300, QLatin1Char('a')));
    // The limit counts bytes; one byte a letter leaves 259 of the 300 typed.
    EXPECT_EQ(TextDir(dlg)->text(), QString(259, QLatin1Char('a')));

    // Three bytes a character: a paste of 100 keeps 86 (258 bytes), whole.
    QGuiApplication::clipboard()->setText(QString(100, QChar(0x3042)));
    IndexDir(dlg)->setFocus();
    IndexDir(dlg)->paste();
    // An 87th character would need 261 bytes, two more than fit, so it is dropped as a whole and
    // not cut in the middle.
    EXPECT_EQ(IndexDir(dlg)->text(), QString(86, QChar(0x3042)));
    Click(dlg, IDOK);
    ASSERT_EQ(dlg.result(), IDOK);
    const std::string stored = GetProfileString("Index", "Dir", "?");
    EXPECT_EQ(stored.size(), 258u);
    EXPECT_EQ(QString::fromStdString(stored), QString(86, QChar(0x3042)));
    EXPECT_EQ(GetProfileString("Option", "TextDir", "?"), std::string(259, 'a'));
}

TEST_F(SettingsDlgTest, FailedProfileWriteIsReportedAndTheDialogStaysOpen)
{
    // A folder of that name makes the write fail without relying on file permissions.
    fs::create_directories(m_profile.ProfileFile());  // a folder where the file belongs
    CSettingsDlg dlg;
    dlg.show();
    IndexDir(dlg)->setText(QStringLiteral("/idx/"));
    Click(dlg, IDOK);
    ASSERT_EQ(m_messages.m_events.size(), 1u);
    EXPECT_FALSE(m_messages.m_events[0].bBeep);
    EXPECT_EQ(m_messages.m_events[0].strText,
              QString::fromStdString(m_profile.ProfileFile().string()) +
                  QStringLiteral(" へ書き込み中に予期しないエラーが発生しました。"));
    EXPECT_EQ(m_messages.m_events[0].icon, EMessageIcon::warning);
    EXPECT_TRUE(dlg.isVisible());

    // Removes the obstacle while the same dialog is still open: the second OK must succeed with
    // the values still in its fields. This call removes a folder only when it is empty.
    fs::remove(m_profile.ProfileFile());
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(GetProfileString("Index", "Dir", "?"), "/idx/");
}

}  // namespace
