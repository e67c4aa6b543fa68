// The panes' menu commands: enabling, colours, font, settings, printing and
// the preview frame.
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "dialogs/settings_dlg.h"
#include "pane_fixture.h"
#include "res/string_table.h"
#include "support/file_util.h"
#include "ui/resource.h"
#include "views/font_dlg.h"
#include "views/preview_pages.h"
#include "views/print_preview_frame.h"
#include "views/printed_file.h"

namespace {

// The tests call OnCommand and OnUpdateCommand on the two panes directly, with no window frame or
// menu between. The outcome is read from four places: m_dialogs, which answers in place of the
// real dialogs and records what it was asked; m_feedback, which collects the messages shown; the
// profile strings; and m_counter, which sits among the document's views and counts updates. A test
// that counts updates notes the number just before its commands, so that text loading and setup do
// not enter into it.
class PaneCommandTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        MakePanes();
        m_pDoc->AddView(&m_counter);
    }
    void TearDown() override
    {
        // The document holds the address of a member of this fixture, so the counter is taken off
        // its view list while both still exist, before the base class tears anything down.
        m_pDoc->RemoveView(&m_counter);
        CPaneTest::TearDown();
    }

    CUpdateCounter m_counter;
};

TEST_F(PaneCommandTest, EnableRulesFollowTheListsAndThePane)
{
    // What one command id must answer in each of the two panes, true for enabled and false for
    // greyed.
    struct CRule {
        int id;
        bool textPane;
        bool resultPane;
    };
    // The answers are compared as optionals, so a pane that does not know the command (nullopt)
    // fails the check just as a wrong state does: greyed and not handled are different results.
    // The trace adds the command id to a failure.
    auto check = [&](std::initializer_list<CRule> rules) {
        for (const CRule& rule : rules) {
            SCOPED_TRACE(rule.id);
            EXPECT_EQ(m_pText->OnUpdateCommand(rule.id), std::optional<bool>(rule.textPane));
            EXPECT_EQ(m_pResult->OnUpdateCommand(rule.id), std::optional<bool>(rule.resultPane));
        }
    };
    // A fresh window.
    check({{ID_TEXT_OUTPUT, false, false}, {ID_TRANSLATION_AID, false, false}, {ID_EDIT_COPY, false, false},
           {ID_FILE_OPEN, true, true}, {ID_FONT, true, true}, {ID_TEXT_COLOR, true, true},
           {ID_BK_COLOR, true, true}, {ID_SETTINGS, true, true}, {ID_FILE_PRINT, true, true},
           {ID_FILE_PRINT_PREVIEW, true, true}});
    // A text: text output in the text pane only; Copy still greyed.
    SetText({"one line"});
    check({{ID_TEXT_OUTPUT, true, false}, {ID_EDIT_COPY, false, false}, {ID_TRANSLATION_AID, false, false}});
    // Results: Copy in both panes.
    SetResults({"found\r\n"});
    check({{ID_EDIT_COPY, true, true}});
    // Commands the panes do not handle go on along the route.
    EXPECT_EQ(m_pText->OnUpdateCommand(ID_FILE_SAVE), std::nullopt);
    // OnCommand returns false for a command the pane does not handle, the counterpart of the
    // nullopt above.
    EXPECT_FALSE(m_pText->OnCommand(ID_FILE_SAVE));
    EXPECT_FALSE(m_pResult->OnCommand(ID_NEXT_PANE));
}

TEST_F(PaneCommandTest, InertCommandsAndSettingsChangeNothing)
{
    SetText({"one line"});
    // Taken after SetText, so that an update sent by one of the commands below would be the only
    // thing to change it.
    const int updates = m_counter.m_nUpdates;
    // True means only that the command was handled here; the unchanged counter and the single text
    // line below show that nothing else came of it.
    EXPECT_TRUE(m_pText->OnCommand(ID_TEXT_OUTPUT));
    EXPECT_TRUE(m_pResult->OnCommand(ID_TRANSLATION_AID));
    EXPECT_TRUE(m_pText->OnCommand(ID_SETTINGS));
    EXPECT_TRUE(m_pResult->OnCommand(ID_SETTINGS));
    EXPECT_EQ(m_dialogs.m_nSettingsRuns, 2);
    EXPECT_EQ(m_counter.m_nUpdates, updates);
    EXPECT_EQ(m_pDoc->m_textList.GetCount(), 1u);
}

TEST_F(PaneCommandTest, SettingsRunsTheSettingsDialogAndLooksAtNothingAfter)
{
    IPaneDialogs* fake = SetPaneDialogs(nullptr);
    bool shown = false;
    // The dialog is modal and holds OnCommand until it is closed. The timer is therefore queued
    // first: it fires inside the dialog's own event loop, notes that the active modal widget is
    // the settings dialog, and rejects it so that the command can return.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
        shown = dlg != nullptr;
        if (dlg)
            dlg->reject();
    });
    const int updates = m_counter.m_nUpdates;
    EXPECT_TRUE(m_pResult->OnCommand(ID_SETTINGS));
    SetPaneDialogs(fake);
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_counter.m_nUpdates, updates);
}

TEST_F(PaneCommandTest, TheTextColourReachesThisPaneAtOnceAndOthersAtTheirNextPaint)
{
    Settle();
    m_dialogs.m_color = RGB(255, 0, 0);
    const int updates = m_counter.m_nUpdates;
    EXPECT_TRUE(m_pResult->OnCommand(ID_TEXT_COLOR));
    // A COLORREF keeps red in its lowest byte, so RGB(255, 0, 0) is the number 255, and it is
    // stored as that decimal text.
    EXPECT_EQ(m_pResult->GetTxtColor(), 255u);
    EXPECT_EQ(GetProfileString("Color", "TxtColor"), "255");
    EXPECT_EQ(m_counter.m_nUpdates, updates + 1);
    EXPECT_EQ(m_pText->GetTxtColor(), 0u);  // until its next paint
    // Painting is what makes the other pane take up the stored colour; the update alone left it at
    // 0.
    Grab(*m_pText);
    EXPECT_EQ(m_pText->GetTxtColor(), 255u);

    // Cancel still updates the views and stores nothing.
    m_dialogs.m_color.reset();
    EXPECT_TRUE(m_pText->OnCommand(ID_BK_COLOR));
    EXPECT_EQ(m_counter.m_nUpdates, updates + 2);
    EXPECT_EQ(GetProfileString("Color", "BkColor", "(none)"), "(none)");
}

TEST_F(PaneCommandTest, TheBackgroundColourIsHeldForTheEraseByThePaneThatChoseIt)
{
    SetText({"abc"});
    Settle();
    m_dialogs.m_color = RGB(0, 0, 255);
    EXPECT_TRUE(m_pText->OnCommand(ID_BK_COLOR));
    // Blue is the third byte of a COLORREF: 255 * 65536 = 16711680, which is 0xFF0000. Image
    // pixels compare with qRgb instead, where blue is the lowest byte.
    EXPECT_EQ(GetProfileString("Color", "BkColor"), "16711680");
    EXPECT_EQ(m_pText->GetBkColor(), 0xFF0000u);
    // Each Grab is a paint and moves the pane's state on, so their number and order matter: one
    // for the text pane, then a first one for the result pane, whose second one comes in the last
    // check.
    const QImage text = Grab(*m_pText);
    const QImage result = Grab(*m_pResult);
    // The choosing pane erases blue at once; the other erases with the white
    // it held and picks the blue up for its next paint.
    EXPECT_EQ(ShareOf(text, QRect(200, 50, 50, 50), qRgb(0, 0, 255)), 1.0);
    // The sampled square begins at x 200, y 50, clear of the short text in the first row, so the
    // share of one colour can be asked to be exactly 1.0.
    EXPECT_EQ(ShareOf(result, QRect(200, 50, 50, 50), qRgb(255, 255, 255)), 1.0);
    EXPECT_EQ(ShareOf(Grab(*m_pResult), QRect(200, 50, 50, 50), qRgb(0, 0, 255)), 1.0);
}

TEST_F(PaneCommandTest, AColourThatCannotBeStoredIsReported)
{
    // A directory under the profile's own name makes the write fail whatever rights the user
    // running the test has, which taking away write permission would not do for root.
    std::filesystem::remove(ProfilePath());
    std::filesystem::create_directories(ProfilePath());
    m_dialogs.m_color = RGB(0, 255, 0);
    EXPECT_TRUE(m_pText->OnCommand(ID_TEXT_COLOR));
    // An assertion, because the lines below index the first message.
    ASSERT_EQ(m_feedback.m_messages.size(), 1u);
    EXPECT_TRUE(m_feedback.m_messages[0].text.contains(QString::fromStdString(ProfilePath())));
    // The stem of the Japanese word for writing: the message has to speak of a failed write and
    // not just name the file.
    EXPECT_TRUE(m_feedback.m_messages[0].text.contains(QString::fromUtf8("書き込")));
}

TEST_F(PaneCommandTest, TheFontCommandChangesOnlyItsPaneAndStoresUnderDisp)
{
    Settle();
    // Of the fourteen numbers the first is the height, the fifth the weight and the last the
    // colour. Here they are -15, 400 and 0.
    ASSERT_TRUE(WriteProfileString("Font", "DispFont", "-15 0 0 0 400 0 0 0 128 1 2 1 1 0"));
    m_dialogs.m_font = [](LOGFONT& lf, COLORREF& color) {
        lf.lfHeight = -20;
        lf.lfWeight = 700;
        color = RGB(0, 0, 128);
        return true;
    };
    const int updates = m_counter.m_nUpdates;
    EXPECT_TRUE(m_pText->OnCommand(ID_FONT));
    // The dialog started from DispFont, its colour at black.
    EXPECT_EQ(m_dialogs.m_fontShown.lfHeight, -15);
    EXPECT_EQ(m_dialogs.m_colorShown, 0u);
    // Height, weight and colour have changed and the other numbers are carried over. The colour is
    // RGB(0, 0, 128), that is 128 * 65536 = 8388608, and it is written to TxtColor as well.
    EXPECT_EQ(GetProfileString("Font", "DispFont"), "-20 0 0 0 700 0 0 0 128 1 2 1 1 8388608");
    EXPECT_EQ(GetProfileString("Font", "DispFontFace"), "FixedSys");
    // DisplayFont is the key a new pane starts from. It has to stay unwritten here, or the fresh
    // pane at the end of this test would come up with the changed font.
    EXPECT_EQ(GetProfileString("Font", "DisplayFont", "(none)"), "(none)");
    EXPECT_EQ(GetProfileString("Color", "TxtColor"), "8388608");
    EXPECT_EQ(m_pText->GetTxtColor(), 8388608u);
    // A negative lfHeight gives the character height in pixels, so -20 becomes a pixel size of 20.
    EXPECT_EQ(m_pText->GetDisplayFont()->pixelSize(), 20);
    EXPECT_TRUE(m_pText->GetDisplayFont()->bold());
    EXPECT_EQ(m_pResult->GetDisplayFont()->pixelSize(), 13);
    EXPECT_EQ(m_counter.m_nUpdates, updates + 1);

    // The new font's row height reaches the area after its first paint.
    SetText(std::vector<std::string>(50, "row"));
    Settle();
    // The paint has to come between the two Settle calls: it brings in the new row height, and the
    // second Settle lets the scrolled area be worked out from it.
    Grab(*m_pText);
    Settle();
    // One row for each of the 50 lines, each as high as the new font's metrics say.
    EXPECT_EQ(m_pText->GetTotalSize().height(), 50 * QFontMetrics(*m_pText->GetDisplayFont()).height());

    // A new pane starts from DisplayFont again.
    auto fresh = MakePane<CZelmoraView>(false);
    EXPECT_EQ(fresh->GetDisplayFont()->pixelSize(), 13);
}

TEST_F(PaneCommandTest, CancellingTheFontDialogChangesNothing)
{
    // The height is changed before false is returned, so the test would notice if the edited font
    // were used after a cancel.
    m_dialogs.m_font = [](LOGFONT& lf, COLORREF&) {
        lf.lfHeight = -30;
        return false;
    };
    const int updates = m_counter.m_nUpdates;
    EXPECT_TRUE(m_pResult->OnCommand(ID_FONT));
    EXPECT_EQ(m_counter.m_nUpdates, updates);
    EXPECT_EQ(m_pResult->GetDisplayFont()->pixelSize(), 13);
    EXPECT_EQ(GetProfileString("Font", "DispFont", "(none)"), "(none)");
    EXPECT_EQ(GetProfileString("Color", "TxtColor", "(none)"), "(none)");
}

TEST_F(PaneCommandTest, AnEmptyDisplayFontGivesTheDefaultFont)
{
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", ""));
    auto pane = MakePane<CZelDispView>(false);
    EXPECT_EQ(pane->GetLogFont().lfHeight, 0);
    EXPECT_EQ(pane->GetDisplayFont()->family(), QFont().family());

    // Two numbers more than the font command writes. Those read here are found from the front:
    // height -16, weight 700 as the fifth, and the italic flag 1 as the sixth.
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", "-16 0 0 0 700 1 0 0 128 1 2 1 1 0 0 0"));
    pane = MakePane<CZelDispView>(false);
    EXPECT_EQ(pane->GetDisplayFont()->pixelSize(), 16);
    EXPECT_TRUE(pane->GetDisplayFont()->bold());
    EXPECT_TRUE(pane->GetDisplayFont()->italic());
}

TEST_F(PaneCommandTest, TheFontDialogOffersAColourStartingAtBlack)
{
    QFont start = CreateFontIndirect(m_pText->GetLogFont());
    CFontDlg dlg(start);
    auto* color = dlg.findChild<QComboBox*>(QStringLiteral("fontColor"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(dlg.GetColor(), 0u);
    EXPECT_EQ(color->count(), 16);
    // QFontInfo gives the family really in use, which may differ from the one asked for when that
    // font is not installed.
    EXPECT_EQ(dlg.GetFont().family(), QFontInfo(start).family());
    // Queued before exec, which does not return until the dialog is closed; the choice is made and
    // accepted from inside its event loop.
    QTimer::singleShot(0, &dlg, [&] {
        // The tenth entry of the list, which the check below expects to be pure red.
        color->setCurrentIndex(9);
        dlg.accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetColor(), RGB(255, 0, 0));
    dlg.SetColor(RGB(0, 0, 128));
    EXPECT_EQ(dlg.GetColor(), RGB(0, 0, 128));
}

TEST_F(PaneCommandTest, PrintGoesThroughThePrintDialogToThePrinter)
{
    SetText({"first row", "second row"});
    Settle();
    const std::string pdf = Path("print.pdf");
    // False stands for Cancel in the print dialog. The command still counts as handled, but no
    // file may appear.
    m_dialogs.m_print = [](QPrinter&) { return false; };
    EXPECT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The PDF settings are made on the printer the pane passes in, so the pane prints to the file
    // with whatever the dialog left there.
    m_dialogs.m_print = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    EXPECT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_TRUE(m_feedback.m_messages.empty());
    EXPECT_TRUE(m_pResult->OnCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(m_dialogs.m_nPreviews, 1);
}

// Qt's PDF output reports success when the file was cut short: the check
// of the file's end tells a complete PDF from what a full disk leaves.
TEST_F(PaneCommandTest, APrintedPdfIsCompleteOnlyWithItsTrailer)
{
    SetText({"first row", "second row"});
    Settle();
    const std::string pdf = Path("whole.pdf");
    m_dialogs.m_print = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(CheckPrintedPdf(pdf), std::nullopt);
    const std::string whole = ReadText(pdf);
    // The cuts below count back from the end; on a text shorter than four bytes size() - 4 would
    // wrap round to a huge number.
    ASSERT_GT(whole.size(), 100u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each case breaks the end of a PDF in its own way: no bytes at all, the second half gone, the
    // closing mark cut by its last four bytes, the mark present but no startxref before it, and an
    // object following a complete file. The mark alone is thus not enough, and it must stand at
    // the end.
    const Case cases[] = {
        {"Empty", ""},
        {"FirstHalf", whole.substr(0, whole.size() / 2)},
        {"HalfTheTrailer", whole.substr(0, whole.size() - 4)},
        {"NoStartXref", "%PDF-1.4\n%%EOF\n"},
        {"MoreAfterTheEnd", whole + "1 0 obj\n"},
    };
    for (const Case& c : cases) {
        WriteFile("cut.pdf", c.bytes);
        const std::optional<CFileException> error = CheckPrintedPdf(Path("cut.pdf"));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->m_cause, CFileException::writeError) << c.name;
    }
    // A file that is not there also gives an error; its cause is left open.
    EXPECT_TRUE(CheckPrintedPdf(Path("absent.pdf")));
}

// The file system takes only half the file: the write-error message names
// the file, as a failed save does; for one page and for many.
TEST_F(PaneCommandTest, APrintToAFileCutShortShowsTheWriteError)
{
    std::vector<std::string> many;
    for (int i = 0; i < 400; ++i)
        many.push_back("row " + std::to_string(i));
    const std::vector<std::string> texts[] = {{"first row", "second row"}, many};
    for (const std::vector<std::string>& text : texts) {
        SCOPED_TRACE(text.size());
        // The second round must not count the message of the first.
        m_feedback.m_messages.clear();
        SetText(text);
        Settle();
        std::string pdf = Path("whole.pdf");
        m_dialogs.m_print = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
        ASSERT_TRUE(m_feedback.m_messages.empty());
        // A complete print of the same text sets the limit, so the second print is sure to need
        // more room than it gets.
        const auto half = std::filesystem::file_size(pdf) / 2;
        pdf = Path("cut.pdf");
        // Clears away the file of the round before; that it exists afterwards then shows that this
        // print created it.
        std::filesystem::remove(pdf);
        rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, as on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the
        // soft one again afterwards.
        small.rlim_cur = half;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after the limit and the signal handler are put back:
        // a failing ASSERT returns at once and would leave both changed for the tests that follow.
        const bool bRan = m_pText->OnCommand(ID_FILE_PRINT);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        ASSERT_TRUE(bRan);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        EXPECT_LE(std::filesystem::file_size(pdf), half);
        ASSERT_EQ(m_feedback.m_messages.size(), 1u);
        EXPECT_EQ(m_feedback.m_messages[0].text,
                  QString::fromUtf8(kStrFailedIoErrorWrite).arg(QString::fromStdString(pdf)));
        EXPECT_EQ(m_feedback.m_messages[0].icon, EMessageIcon::warning);
    }
}

// Pixels darker than mid grey: the text of a page shown.
int DarkPixels(const QImage& image)
{
    // qGray runs from 0 for black to 255 for white, so 128 divides the range in the middle.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return dark;
}

TEST_F(PaneCommandTest, ThePreviewWalksEveryPageAndEachPageShowsItsRows)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back("row number " + std::to_string(i) + " of the text");
    SetText(lines);
    Settle();
    QPrinter printer;
    // Counted with the same printer the preview gets, since the paper and its resolution decide
    // how many rows fit on a page.
    const int pages = m_pText->PageCount(printer);
    ASSERT_GE(pages, 3);
    // Set before the frame is made, as the frame opens at the stored number. With one page shown,
    // each grab below holds a single page.
    SetPreviewPages(1);
    CPrintPreviewFrame frame(&printer, [&](QPrinter& p) { m_pText->PrintAllPages(p, QStringLiteral("STORY")); });
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.PreviewWidget()->pageCount(), pages);
    auto* label = frame.findChild<QLabel*>(QStringLiteral("previewPage"));
    auto* next = frame.findChild<QPushButton*>(QStringLiteral("previewNext"));
    auto* prev = frame.findChild<QPushButton*>(QStringLiteral("previewPrev"));
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(prev->isEnabled());
    const int firstDark = DarkPixels(frame.PreviewWidget()->grab().toImage());
    next->click();
    // Lets the preview move to the new page and repaint before it is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(label->text(), QString::fromUtf8("ﾍﾟｰｼﾞ 2"));
    EXPECT_TRUE(prev->isEnabled());
    // A page after the first is drawn as the first is, not left blank.
    const int secondDark = DarkPixels(frame.PreviewWidget()->grab().toImage());
    // Rows differ a little in their digits, so the second page is asked for more than three
    // quarters of the first page's dark pixels: with 4000 on the first, over 3000.
    EXPECT_GT(secondDark, firstDark * 3 / 4);
    // Page 2 is already shown, so pages - 2 clicks lead to the last one: with 5 pages, three
    // clicks.
    for (int page = 2; page < pages; ++page)
        next->click();
    EXPECT_EQ(label->text(), QString::fromUtf8("ﾍﾟｰｼﾞ %1").arg(pages));
    EXPECT_FALSE(next->isEnabled());
    SetPreviewPages(0);
}

TEST_F(PaneCommandTest, ThePreviewFrameOpensAtTheStoredPagesAndItsToggleSetsThem)
{
    SetText({"first row"});
    Settle();
    QPrinter printer;
    int pagesPainted = 0;
    for (const int stored : {0, 1, 2}) {
        SCOPED_TRACE(stored);
        SetPreviewPages(stored);
        // The frame calls this back to paint; the count shows at the end that it was really used.
        CPrintPreviewFrame frame(&printer, [&](QPrinter& p) {
            ++pagesPainted;
            m_pText->PrintPage(p);
        });
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        auto* toggle = frame.findChild<QPushButton*>(QStringLiteral("previewPages"));
        auto* label = frame.findChild<QLabel*>(QStringLiteral("previewPage"));
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(label, nullptr);
        // A stored 0 opens with one page, as 1 does. The toggle is labelled with the number it
        // would change to, so it reads 1 while two pages are shown.
        EXPECT_EQ(frame.PagesShown(), stored == 2 ? 2 : 1);
        EXPECT_EQ(toggle->text(), QString::fromUtf8(stored == 2 ? "1 ﾍﾟｰｼﾞ" : "2 ﾍﾟｰｼﾞ"));
        EXPECT_EQ(label->text(), QString::fromUtf8("ﾍﾟｰｼﾞ 1"));
        EXPECT_FALSE(frame.findChild<QPushButton*>(QStringLiteral("previewNext"))->isEnabled());
        EXPECT_FALSE(frame.findChild<QPushButton*>(QStringLiteral("previewPrev"))->isEnabled());
        toggle->click();
        // The toggle stores its choice at once, before the frame is closed: 0 and 1 become 2, and
        // 2 becomes 1.
        EXPECT_EQ(GetPreviewPages(), stored == 2 ? 1 : 2);
        EXPECT_EQ(frame.PagesShown(), stored == 2 ? 1 : 2);
        frame.findChild<QPushButton*>(QStringLiteral("previewClose"))->click();
        EXPECT_FALSE(frame.PrintRequested());
    }
    EXPECT_GT(pagesPainted, 0);
    SetPreviewPages(0);

    CPrintPreviewFrame frame(&printer, [&](QPrinter& p) { m_pText->PrintPage(p); });
    // exec holds the test until the frame closes, so the click on the print button is queued
    // beforehand and comes from inside its loop.
    QTimer::singleShot(0, &frame, [&] { frame.findChild<QPushButton*>(QStringLiteral("previewPrint"))->click(); });
    frame.exec();
    EXPECT_TRUE(frame.PrintRequested());
    EXPECT_EQ(frame.PreviewWidget()->pageCount(), 1);
}

}  // namespace
