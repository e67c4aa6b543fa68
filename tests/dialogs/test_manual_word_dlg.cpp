/*
 * Drives the dialog for entering a word by hand through its widgets and compares the field, the
 * result code, the stored word and the logged messages. A test sets m_strWord, shows the dialog,
 * edits the field and then presses OK or Cancel; OK writes the text back as CP932 bytes, while
 * Cancel leaves m_strWord alone. The parameterised suites cover pasted line breaks and the entries
 * OK accepts or refuses. Later tests measure the field's limit in bytes, and the last one opens
 * the dialog through the panes' own entry point, where a handler has to be waiting before the
 * modal call starts.
 */
#include "dialogs/manual_word_dlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog_test_util.h"
#include "dialogs/settings_dlg.h"
#include "support/message_recorder.h"
#include "support/temp_profile.h"
#include "views/real_pane_dialogs.h"

namespace {

// The recorder logs a message box as "box: " followed by its text, so these strings must match the
// dialog's wording exactly.
const std::string kLeadingSpace = "box: 不正な文字が入力されました!!英数字で始まってないとダメです。";
const std::string kDoubleByte = "box: ２バイトコードは使用できません!!";

// The members are built before a test body runs and destroyed after it, so the temporary profile
// and the recorder are in place for the whole life of a dialog declared in the body.
class ManualWordDlgTest : public ::testing::Test {
protected:
    // 107 is the control id of the word field.
    QLineEdit* Field(const CManualWordDlg& dlg) { return Item<QLineEdit>(dlg, 107); }
    CTempProfile m_profile;
    CMessageRecorder m_messages;
};

TEST_F(ManualWordDlgTest, ShowsThePickedWordAndOkReturnsItUnchanged)
{
    CManualWordDlg dlg;
    dlg.m_strWord = "running";
    dlg.show();
    EXPECT_EQ(Field(dlg)->text(), QStringLiteral("running"));
    // The focus in the field with the word selected; OK stays the default.
    EXPECT_EQ(dlg.focusWidget(), Field(dlg));
    EXPECT_EQ(Field(dlg)->selectedText(), QStringLiteral("running"));
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);  // Enter confirms at once
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strWord, "running");
    EXPECT_TRUE(m_messages.m_events.empty());
}

TEST_F(ManualWordDlgTest, TypingAtOnceReplacesThePickedWord)
{
    CManualWordDlg dlg;
    dlg.m_strWord = "looked";
    dlg.show();
    // The keys go to whichever widget has the focus, not to Field(dlg), so this also depends on
    // the focus and selection that show() sets up. Without the selection "looked" would remain
    // beside the typed text.
    QTest::keyClicks(dlg.focusWidget(), QStringLiteral("look up"));
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strWord, "look up");
}

// `shown` is expected twice: in the field after the paste and in m_strWord after OK. `name`
// becomes the suffix of the test's name, so it must be unique and made of letters and digits.
struct CPasteCase {
    const char* name;
    QString pasted;
    QString shown;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one inherited from the fixture.
class ManualWordPasteTest : public ManualWordDlgTest, public ::testing::WithParamInterface<CPasteCase> {};

// The field is one line: a pasted line break would be hidden in it and
// split the phrase, so it becomes the space between the words.
TEST_P(ManualWordPasteTest, APastedLineBreakBecomesOneSpace)
{
    const CPasteCase& c = GetParam();
    CManualWordDlg dlg;
    dlg.m_strWord = "picked";
    dlg.show();
    QGuiApplication::clipboard()->setText(c.pasted);
    Field(dlg)->paste();  // over the selected word
    EXPECT_EQ(Field(dlg)->text(), c.shown);
    // The cursor is counted in the converted text: "look\r\nup" is 8 characters on the clipboard
    // but leaves the cursor at 7.
    EXPECT_EQ(Field(dlg)->cursorPosition(), c.shown.size());
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    // fromStdString reads UTF-8 while m_strWord holds CP932; the two agree here because the cases
    // are plain ASCII.
    EXPECT_EQ(QString::fromStdString(dlg.m_strWord), c.shown);
}

// A CR LF pair counts as one break, so "\r\n\n" is two breaks and gives two spaces. A trailing
// break stays as a trailing space, which OK accepts.
INSTANTIATE_TEST_SUITE_P(Pastes, ManualWordPasteTest,
                         ::testing::Values(CPasteCase{"Lf", QStringLiteral("look\nup"), QStringLiteral("look up")},
                                           CPasteCase{"CrLf", QStringLiteral("look\r\nup"), QStringLiteral("look up")},
                                           CPasteCase{"Cr", QStringLiteral("look\rup"), QStringLiteral("look up")},
                                           CPasteCase{"TwoBreaks", QStringLiteral("a\r\n\nb"), QStringLiteral("a  b")},
                                           CPasteCase{"TrailingBreak", QStringLiteral("up\n"), QStringLiteral("up ")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualWordDlgTest, ThePickedWordIsDecodedFromCp932)
{
    CManualWordDlg dlg;
    // Each byte is one whole character in CP932: 0xB1 is U+FF71 and 0xB2 is U+FF72. Read as UTF-8
    // they would be invalid.
    dlg.m_strWord = "\xB1\xB2";  // half-width katakana
    dlg.show();
    EXPECT_EQ(Field(dlg)->text(), QStringLiteral("ｱｲ"));
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.m_strWord, "\xB1\xB2");
}

struct CEntryCase {
    const char* name;
    QString typed;
    std::vector<std::string> messages;  // empty: accepted
    std::string stored;                 // m_strWord after OK
    QString shown = {};                 // the field after a refusal, when not as typed
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of a dump of the struct's bytes.
void PrintTo(const CEntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManualWordEntryTest : public ManualWordDlgTest, public ::testing::WithParamInterface<CEntryCase> {};

TEST_P(ManualWordEntryTest, OkAcceptsOrRefusesWithBeepMessageAndFocus)
{
    const CEntryCase& c = GetParam();
    CManualWordDlg dlg;
    dlg.m_strWord = "picked";
    dlg.show();
    Field(dlg)->setText(c.typed);
    Click(dlg, IDOK);
    // Compared before the branch, so an accepted entry must also have logged nothing at all.
    EXPECT_EQ(m_messages.Log(), c.messages);
    if (c.messages.empty()) {
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.m_strWord, c.stored);
    } else {
        EXPECT_TRUE(dlg.isVisible());
        // An empty `shown` means "same as typed", so a case cannot use it to expect an emptied
        // field.
        EXPECT_EQ(Field(dlg)->text(), c.shown.isEmpty() ? c.typed : c.shown);  // stays as typed
        EXPECT_EQ(dlg.focusWidget(), Field(dlg));
        // The size is asserted because the next line indexes the second event; the first is the
        // beep, the second the box.
        ASSERT_EQ(m_messages.m_events.size(), 2u);
        EXPECT_EQ(m_messages.m_events[1].icon, EMessageIcon::none);
    }
}

// These copy the strings at the top during start-up, so they must stay below them in the file. The
// beep comes before the box.
const std::vector<std::string> kRefusedSpace{"beep", kLeadingSpace};
const std::vector<std::string> kRefusedDouble{"beep", kDoubleByte};

// The kind of refusal depends on the first failing test. U+3000 is not treated as leading white
// space but as a double-byte character, and characters with no CP932 code, such as the euro sign,
// get that same message. An empty entry is accepted and stored as "".
INSTANTIATE_TEST_SUITE_P(
    Entries, ManualWordEntryTest,
    ::testing::Values(
        CEntryCase{"Word", QStringLiteral("run"), {}, "run"},
        CEntryCase{"Phrase", QStringLiteral("look up"), {}, "look up"},
        CEntryCase{"LeadingSpace", QStringLiteral(" run"), kRefusedSpace, ""},
        CEntryCase{"LeadingTab", QStringLiteral("\trun"), kRefusedSpace, ""},
        // A line break in the one-line field is a space already.
        CEntryCase{"LeadingCarriageReturn", QStringLiteral("\rrun"), kRefusedSpace, "", QStringLiteral(" run")},
        CEntryCase{"LeadingVerticalTab", QStringLiteral("\x0Brun"), kRefusedSpace, ""},
        CEntryCase{"Apostrophe", QStringLiteral("'tis"), {}, "'tis"},
        CEntryCase{"Digit", QStringLiteral("1st"), {}, "1st"},
        CEntryCase{"HalfWidthKatakana", QStringLiteral("ｱ"), {}, "\xB1"},
        CEntryCase{"Empty", QString(), {}, ""},
        CEntryCase{"KanjiAfterLetters", QStringLiteral("abc単語"), kRefusedDouble, ""},
        CEntryCase{"KanjiFirst", QStringLiteral("単語"), kRefusedDouble, ""},
        CEntryCase{"IdeographicSpaceFirst", QStringLiteral("\u3000run"), kRefusedDouble, ""},
        CEntryCase{"NotInCp932", QStringLiteral("run\u20AC"), kRefusedDouble, ""},
        CEntryCase{"EmojiNotInCp932", QStringLiteral("run\U0001F600"), kRefusedDouble, ""},
        // The white-space test comes first.
        CEntryCase{"SpaceThenKanji", QStringLiteral(" 単語"), kRefusedSpace, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualWordDlgTest, RefusedEntryCanBeCorrectedAndConfirmed)
{
    CManualWordDlg dlg;
    dlg.show();
    Field(dlg)->setText(QStringLiteral(" word"));
    Click(dlg, IDOK);
    EXPECT_TRUE(dlg.isVisible());
    // Home and Delete remove just the leading space. The log must then still hold a single
    // refusal, which shows that the second OK passed quietly.
    QTest::keyClick(Field(dlg), Qt::Key_Home);
    QTest::keyClick(Field(dlg), Qt::Key_Delete);
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strWord, "word");
    EXPECT_EQ(m_messages.Log(), kRefusedSpace);
}

TEST_F(ManualWordDlgTest, CancelReturnsCancelWithoutAnyTest)
{
    CManualWordDlg dlg;
    dlg.m_strWord = "picked";
    dlg.show();
    // This text would fail both the white-space and the double-byte test, so any check made on
    // Cancel would show up in the recorder.
    Field(dlg)->setText(QStringLiteral(" 単語"));
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.m_strWord, "picked");
    EXPECT_TRUE(m_messages.m_events.empty());
}

TEST_F(ManualWordDlgTest, FieldHoldsAtMost199Cp932Bytes)
{
    CManualWordDlg dlg;
    dlg.show();
    QLineEdit* pField = Field(dlg);
    QTest::keyClicks(pField, QString(250, QLatin1Char('a')));
    EXPECT_EQ(pField->text().size(), 199);

    // Double-byte characters count two bytes: 99 of them and one letter fill it.
    pField->clear();
    TypeText(pField, QString(120, QChar(0x3042)));
    EXPECT_EQ(pField->text(), QString(99, QChar(0x3042)));
    // 99 characters use 198 bytes, so "b" takes the last one and "c" is dropped.
    QTest::keyClicks(pField, QStringLiteral("bc"));
    EXPECT_EQ(pField->text(), QString(99, QChar(0x3042)) + QLatin1Char('b'));

    // Half-width katakana take one byte each.
    pField->setText(QString(250, QChar(0xFF71)));
    EXPECT_EQ(pField->text(), QString(199, QChar(0xFF71)));
}

TEST_F(ManualWordDlgTest, APasteIsCutAtACharacterBoundary)
{
    CManualWordDlg dlg;
    dlg.show();
    QLineEdit* pField = Field(dlg);
    pField->setText(QStringLiteral("xy"));
    pField->setCursorPosition(1);
    // x and y leave 197 bytes: "a" and 98 kanji of two bytes; the 99th would split.
    QGuiApplication::clipboard()->setText(QStringLiteral("a") + QString(120, QChar(0x5358)));
    pField->paste();
    EXPECT_EQ(pField->text(), QStringLiteral("xa") + QString(98, QChar(0x5358)) + QStringLiteral("y"));
    // The cursor stands after the pasted part and before "y": 1 for "x", 1 for "a" and 98 kanji
    // make 100.
    EXPECT_EQ(pField->cursorPosition(), 100);
    Click(dlg, IDOK);  // refused for the kanji, but the bytes are what counted
    EXPECT_EQ(m_messages.Log(), kRefusedDouble);

    pField->setText(QString());
    QGuiApplication::clipboard()->setText(QString(300, QLatin1Char('w')));
    pField->paste();
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strWord, std::string(199, 'w'));
}

}  // namespace

namespace {

// The panes' default dialogs are these dialogs.
TEST_F(ManualWordDlgTest, ThePanesRunThisDialogAndTheSettings)
{
    // The handler is set up first because EditManualWord does not return until the dialog is
    // closed, and it is the handler that closes it.
    WhenModal<CManualWordDlg>([](CManualWordDlg& dlg) {
        EXPECT_EQ(Item<QLineEdit>(dlg, 107)->text(), QStringLiteral("running"));
        Item<QLineEdit>(dlg, 107)->setText(QStringLiteral("run"));
        Click(dlg, IDOK);
    });
    EXPECT_EQ(PaneDialogs().EditManualWord("running"), std::optional<std::string>("run"));
    WhenModal<CManualWordDlg>([](CManualWordDlg& dlg) { Click(dlg, IDCANCEL); });
    // Cancel comes back as no value, not as the word that was passed in.
    EXPECT_EQ(PaneDialogs().EditManualWord("running"), std::nullopt);

    // RunSettings gives nothing to compare here; without this flag the test would pass even if no
    // dialog had opened.
    bool bShown = false;
    WhenModal<CSettingsDlg>([&](CSettingsDlg& dlg) {
        bShown = true;
        Click(dlg, IDCANCEL);
    });
    PaneDialogs().RunSettings();
    EXPECT_TRUE(bShown);
}

}  // namespace
