/*
 * Fills a document's result list with CP932 lines, opens the clipboard transfer dialog on it and
 * checks what reaches the text field, the dialog's own string, the system clipboard and the
 * recorded messages. A transfer test adds its results and sets m_pDoc before show(), since the
 * dialog has no document until then. Boxes and beeps are read back from CMessageRecorder, in the
 * order in which they were raised. The test of the document's own entry point queues its clicks
 * first, because that call runs a modal dialog.
 */
#include "dialogs/clipboard_dlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_test_util.h"
#include "support/message_recorder.h"
#include "support/temp_profile.h"
#include "views/zelmora_gui_doc.h"

namespace {

const std::string kDone = "box: 転送完了(^_^)";
const QString kTooLong = QStringLiteral(
    "32KBを越えました。クリップボード経由ではすべてのデータの転送は不可能です。ファイル経由をご利用ください。");

// A result line of `bytes` bytes, CR LF included.
std::string Line(std::size_t bytes, char fill = 'a')
{
    // `bytes` must be at least 2, or the unsigned subtraction wraps round. Line(3) is one letter
    // plus CR LF.
    return std::string(bytes - 2, fill) + "\r\n";
}

class ClipboardDlgTest : public ::testing::Test {
protected:
    // The clipboard outlives each test, so a known text goes in first; finding "before" later
    // shows that nothing was copied.
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
    void AddResults(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            m_doc.m_resultList.AddTail(line);
    }
    QPlainTextEdit* Field(const CClipboardDlg& dlg) { return Item<QPlainTextEdit>(dlg, 104); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

    // Stands before the document so that it is built first and destroyed last.
    CTempProfile m_profile;  // the document reads the profile
    CZelmoraGuiDoc m_doc;
    CMessageRecorder m_messages;
};

struct CCutCase {
    const char* name;
    std::vector<std::string> lines;
    std::size_t shown;  // leading lines in the field
};

// gtest finds this overload through the argument's type and prints the case name rather than the
// raw bytes of the struct.
void PrintTo(const CCutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipboardCutTest : public ClipboardDlgTest, public ::testing::WithParamInterface<CCutCase> {};

TEST_P(ClipboardCutTest, FieldTakesTheWholeLinesThatFitIn32766Bytes)
{
    const CCutCase& c = GetParam();
    AddResults(c.lines);
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    std::string expected;
    for (std::size_t i = 0; i < c.shown; ++i)
        expected += c.lines[i];
    EXPECT_EQ(dlg.m_strText, expected);
    // Latin-1 turns each byte into one character, which suits the ASCII rows only. The field ends
    // its lines with LF alone, so CR LF is reduced before comparing.
    QString field = QString::fromLatin1(expected);
    field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (c.lines[0][0] != '\x82') {  // the double-byte rows are checked by their bytes
        EXPECT_EQ(Field(dlg)->toPlainText(), field);
    }
    // The note appears only when at least one line was left out; otherwise its static is empty.
    EXPECT_EQ(Item<QLabel>(dlg, 116)->text(), c.shown < c.lines.size() ? kTooLong : QString());
}

std::string DoubleByteLine(std::size_t bytes)
{
    std::string line;
    // Works for even sizes: with 32766 the loop stops at 32764 bytes and CR LF completes it. An
    // odd size comes out one byte longer, as 7 gives 8.
    while (line.size() + 2 < bytes)
        line += "\x82\xA0";  // あ
    return line + "\r\n";
}

// The sums sit on both sides of the limit: 30000 + 2766 = 32766 fits, 30000 + 2767 does not. In
// OneByteMore and LaterShortLineNotTaken the last line alone would still fit, but filling ends at
// the first line that does not, so the field never skips a line.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ClipboardCutTest,
    ::testing::Values(CCutCase{"Short", {Line(10), Line(20, 'b')}, 2},
                      CCutCase{"Exactly32766", {Line(30000), Line(2766, 'b')}, 2},
                      CCutCase{"OneByteMore", {Line(30000), Line(2767, 'b'), Line(3, 'c')}, 1},
                      CCutCase{"LaterShortLineNotTaken", {Line(32000), Line(800, 'b'), Line(4, 'c')}, 1},
                      CCutCase{"FirstLineTooLong", {Line(32767)}, 0},
                      CCutCase{"DoubleByteExactly32766", {DoubleByteLine(32766)}, 1},
                      CCutCase{"DoubleByteOneMore", {DoubleByteLine(32764), Line(3)}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardDlgTest, TheNoteWrapsWithinItsStatic)
{
    // Each line is 52 bytes, so 700 of them make 36400 and the note must appear. 630 whole lines,
    // 32760 bytes, fit.
    for (int i = 0; i < 700; ++i)
        AddResults({"lamplighter\t\x93\x5F\x93\x94\x95\x76 (a man who lights street lamps)\r\n"});  // 点灯夫
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    QLabel* pNote = Item<QLabel>(dlg, 116);
    ASSERT_EQ(pNote->text(), kTooLong);
    EXPECT_TRUE(pNote->wordWrap());
    EXPECT_LE(pNote->heightForWidth(pNote->width()), pNote->height());
    EXPECT_LT(dlg.m_strText.size(), 32767u);
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
        dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/ClipboardNote.png"));
}

TEST_F(ClipboardDlgTest, DoubleByteTextIsShownDecoded)
{
    AddResults({"\x8E\xAB\x8F\x91 dictionary\r\n", "second\r\n"});  // 辞書
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    EXPECT_EQ(Field(dlg)->toPlainText(), QStringLiteral("辞書 dictionary\nsecond\n"));
    EXPECT_EQ(Field(dlg)->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(ClipboardDlgTest, CopyAllPutsTheEditedFieldOnTheClipboardThenReports)
{
    AddResults({"one\r\n", "two\r\n"});
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    QPlainTextEdit* pField = Field(dlg);
    // The text ends in a line break, so the typing starts on the empty last line and adds to no
    // existing one.
    pField->moveCursor(QTextCursor::End);
    TypeText(pField, QStringLiteral("three 辞書"));
    QString atReport;
    // Runs at the moment the box is raised, which catches a report made before the clipboard was
    // filled.
    m_messages.m_onBox = [&] { atReport = Clipboard(); };
    Click(dlg, IDOK);
    EXPECT_EQ(m_messages.Log(), std::vector<std::string>{kDone});
    EXPECT_EQ(m_messages.m_events[0].icon, EMessageIcon::none);
    EXPECT_EQ(atReport, QStringLiteral("one\ntwo\nthree 辞書"));  // handed over before the report
    EXPECT_EQ(Clipboard(), atReport);
    EXPECT_EQ(dlg.result(), IDOK);
    // The dialog's string goes back to CP932 with CR LF, while the clipboard keeps Unicode with
    // LF.
    EXPECT_EQ(dlg.m_strText, "one\r\ntwo\r\nthree \x8E\xAB\x8F\x91");
}

TEST_F(ClipboardDlgTest, CopyAllOfAnEmptiedFieldLeavesTheClipboardAndStillReports)
{
    AddResults({"one\r\n"});
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    Field(dlg)->clear();
    Click(dlg, IDOK);
    EXPECT_EQ(m_messages.Log(), std::vector<std::string>{kDone});
    // Empty text is not handed over, so the earlier clipboard content survives although the report
    // is the same.
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST_F(ClipboardDlgTest, CopyPartWithoutASelectionBeepsAndStaysOpen)
{
    AddResults({"one\r\n", "two\r\n"});
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    Click(dlg, 114);
    EXPECT_EQ(m_messages.Log(),
              (std::vector<std::string>{"beep", "box: 転送するテキストが選択されていません(-_-ﾒ)ﾅﾒﾀﾗｲｶﾝｾﾞﾖ"}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
}

TEST_F(ClipboardDlgTest, CopyPartCopiesOnlyTheSelectionAndCloses)
{
    AddResults({"one\r\n", "two words\r\n", "three\r\n"});
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    // Position 2 is before the "e" of "one" and 7 is after "two", so the selection crosses a line
    // break. Qt's selectedText() gives U+2029 there, yet the clipboard must hold LF.
    QTextCursor cursor = Field(dlg)->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(7, QTextCursor::KeepAnchor);  // "e\ntwo"
    Field(dlg)->setTextCursor(cursor);
    Click(dlg, 114);
    EXPECT_EQ(m_messages.Log(), std::vector<std::string>{kDone});
    EXPECT_EQ(Clipboard(), QStringLiteral("e\ntwo"));
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ClipboardDlgTest, TabRunsCopyAllCancelCopyPartField)
{
    AddResults({"one\r\n"});
    CClipboardDlg dlg;
    dlg.m_pDoc = &m_doc;
    dlg.show();
    // Five stops: the initial focus and four Tabs, the last pressed inside the text field, where
    // it must move on to OK and not insert a tab.
    std::vector<QWidget*> seen{dlg.focusWidget()};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        seen.push_back(dlg.focusWidget());
    }
    EXPECT_EQ(seen, (std::vector<QWidget*>{dlg.GetDlgItem(IDOK), dlg.GetDlgItem(IDCANCEL), dlg.GetDlgItem(114),
                                           dlg.GetDlgItem(104), dlg.GetDlgItem(IDOK)}));
}

TEST_F(ClipboardDlgTest, TheDocumentRunsTheTransferOnItsResults)
{
    AddResults({"alpha\r\n", "beta\r\n"});
    QString shown;
    CZelmoraDoc* pSeenDoc = nullptr;
    // Queued before the call below, which returns only after the dialog closes; the click on OK in
    // here is what ends it.
    WhenModal<CClipboardDlg>([&](CClipboardDlg& dlg) {
        pSeenDoc = dlg.m_pDoc;
        shown = Item<QPlainTextEdit>(dlg, 104)->toPlainText();
        EXPECT_EQ(dlg.windowModality(), Qt::ApplicationModal);
        Click(dlg, IDOK);
    });
    m_doc.RunClipboardTransfer();
    EXPECT_EQ(pSeenDoc, &m_doc);
    EXPECT_EQ(shown, QStringLiteral("alpha\nbeta\n"));
    EXPECT_EQ(Clipboard(), QStringLiteral("alpha\nbeta\n"));
    EXPECT_EQ(m_messages.Log(), std::vector<std::string>{kDone});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ClipboardDlgTest, TheTranslationAidStaysInert)
{
    m_doc.RunTranslationAid(nullptr);
    EXPECT_FALSE(m_doc.m_translationAidDlg.isVisible());
    // Qt sets this attribute when a widget's window is created, so it also rules out a dialog that
    // was shown and hidden again.
    EXPECT_FALSE(m_doc.m_translationAidDlg.testAttribute(Qt::WA_WState_Created));  // never had a window
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

TEST_F(ClipboardDlgTest, TabsStopEvery32DialogUnits)
{
    CClipboardDlg dlg;
    // A horizontal dialog unit is a quarter of the base width, so 32 units are 8 base widths.
    EXPECT_EQ(Field(dlg)->tabStopDistance(), dlg.Units().X(32));
    EXPECT_EQ(dlg.Units().X(32), dlg.Units().BaseX() * 8);
}

}  // namespace
