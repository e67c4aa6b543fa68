// Layout, painting and scrolling of the panes, on the real widgets.
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "pane_fixture.h"
#include "views/row_layout.h"

namespace {

class LinePaneTest : public CPaneTest {
protected:
    // Saves a picture for a person to look at when ZELMORA_GRAB_DIR is set.
    static void Keep(const QImage& image, const char* name)
    {
        if (const char* dir = std::getenv("ZELMORA_GRAB_DIR"))
            image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }
};

TEST_F(LinePaneTest, EscRunsPaintInTheHighlightColoursAtTheMeasuredX)
{
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));        // red background
    ASSERT_TRUE(WriteProfileString("Color", "HlBkColor", "16777215"));    // white text
    MakePanes();
    SetText({"abc\x1b" "def\x1bghi", "\x1bwhole", "end\x1b"});
    Settle();
    const QImage image = Grab(*m_pText);
    Keep(image, "esc-runs");

    const QFontMetrics fm = Metrics(*m_pText);
    const int h = m_pText->GetTextMetrics().tmHeight;
    const int abc = fm.horizontalAdvance(QStringLiteral("abc"));
    const int def = fm.horizontalAdvance(QStringLiteral("def"));
    const int ghi = fm.horizontalAdvance(QStringLiteral("ghi"));
    const QRgb red = qRgb(255, 0, 0);
    // Row 0 spans y = 1 .. h: abc normal, def highlighted, ghi normal, no ESC cell.
    EXPECT_EQ(ShareOf(image, QRect(0, 1, abc, h), red), 0.0);
    EXPECT_GT(ShareOf(image, QRect(abc, 1, def, h), red), 0.6);
    EXPECT_EQ(ShareOf(image, QRect(abc - 1, 1, 1, h), red), 0.0);
    EXPECT_EQ(ShareOf(image, QRect(abc + def, 1, 1, h), red), 0.0);
    EXPECT_EQ(ShareOf(image, QRect(abc + def, 1, ghi + 40, h), red), 0.0);
    // A leading ESC highlights the whole row; a trailing one gives an empty run.
    const int whole = fm.horizontalAdvance(QStringLiteral("whole"));
    EXPECT_GT(ShareOf(image, QRect(0, 1 + h, whole, h), red), 0.6);
    EXPECT_EQ(ShareOf(image, QRect(whole, 1 + h, 40, h), red), 0.0);
    EXPECT_EQ(ShareOf(image, QRect(0, 1 + 2 * h, 100, h), red), 0.0);
    // Nothing above the first row's top.
    EXPECT_EQ(ShareOf(image, QRect(0, 0, 100, 1), qRgb(255, 255, 255)), 1.0);
}

TEST_F(LinePaneTest, TheResultPaneLeavesOutEachEntrysLineEnd)
{
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));
    MakePanes();
    // The highlighted final run shows how far the row is drawn: the CR LF
    // would add two red cells.
    SetResults({"word\x1blist\r\n", "x\x1b\r\n", "\x1b" "a\r\n"});
    m_pDoc->m_textList.AddTail("word\x1blist\r\n");
    m_pDoc->UpdateAllViews();
    Settle();
    const QImage result = Grab(*m_pResult);
    const QImage text = Grab(*m_pText);
    Keep(result, "result-crlf");

    const QFontMetrics fm = Metrics(*m_pResult);
    const int h = m_pResult->GetTextMetrics().tmHeight;
    const int w = m_pResult->GetTextMetrics().tmAveCharWidth;
    const int word = fm.horizontalAdvance(QStringLiteral("word"));
    const int list = fm.horizontalAdvance(QStringLiteral("list"));
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_GT(ShareOf(result, QRect(word, 1, list, h), red), 0.6);
    EXPECT_EQ(ShareOf(result, QRect(word + list, 1, 2 * w, h), red), 0.0);
    // The text pane draws every byte: CR and LF are one blank cell each.
    EXPECT_EQ(ShareOf(text, QRect(word + list, 1, 2 * w, h), red), 1.0);
    // A final run of two bytes draws nothing; "a" stays.
    EXPECT_EQ(ShareOf(result, QRect(0, 1 + h, 100, h), red), 0.0);
    EXPECT_GT(ShareOf(result, QRect(0, 1 + 2 * h, fm.horizontalAdvance(QLatin1Char('a')), h), red), 0.5);
}

TEST_F(LinePaneTest, ControlBytesTakeOneHalfWidthCellAndBadBytesOneReplacement)
{
    MakePanes();
    const QFontMetrics fm = Metrics(*m_pText);
    const int w = m_pText->GetTextMetrics().tmAveCharWidth;
    EXPECT_EQ(w, fm.horizontalAdvance(QLatin1Char('x')));

    const CRowLayout tab(std::string_view("a\tb"), false, *m_pText->GetDisplayFont(), m_pText->viewport(), w);
    ASSERT_EQ(tab.Runs().size(), 3u);
    EXPECT_TRUE(tab.Runs()[1].bCell);
    EXPECT_EQ(tab.Runs()[1].x, fm.horizontalAdvance(QLatin1Char('a')));
    EXPECT_EQ(tab.Runs()[2].x, fm.horizontalAdvance(QLatin1Char('a')) + w);
    EXPECT_EQ(tab.Width(), fm.horizontalAdvance(QLatin1Char('a')) + w + fm.horizontalAdvance(QLatin1Char('b')));

    // 0x82 0xA0 is a hiragana; 0x85 0x40 is unassigned; 0xFF 0x81 are lone bytes.
    const CDecodedText decoded = DecodeForDisplay(std::string_view("\x82\xa0\x85\x40z\xff\x81", 7));
    EXPECT_EQ(decoded.text, QString::fromUtf8("あ\uFFFDz\uFFFD\uFFFD"));
    EXPECT_EQ(decoded.offsets, (std::vector<int>{0, 2, 4, 5, 6}));
}

TEST_F(LinePaneTest, TheEraseUsesTheColourHeldBeforeThePaint)
{
    MakePanes();
    SetText({"abc"});
    Settle();
    const QImage before = Grab(*m_pText);
    const QRect textCell(0, 1, Metrics(*m_pText).horizontalAdvance(QStringLiteral("abc")),
                         m_pText->GetTextMetrics().tmHeight);
    const QRect rightOfText(200, 5, 50, 50);
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
    EXPECT_EQ(ShareOf(before, rightOfText, white), 1.0);

    // Another pane stores a new background: this pane's next paint erases
    // with the colour it held and paints its text cells in the new one.
    ASSERT_TRUE(WriteProfileString("Color", "BkColor", "16711680"));
    const QImage first = Grab(*m_pText);
    Keep(first, "erase-before-refresh");
    EXPECT_EQ(ShareOf(first, rightOfText, white), 1.0);
    EXPECT_GT(ShareOf(first, textCell, blue), 0.5);
    EXPECT_EQ(m_pText->GetBkColor(), 0xFF0000u);
    const QImage second = Grab(*m_pText);
    EXPECT_EQ(ShareOf(second, rightOfText, blue), 1.0);
}

TEST_F(LinePaneTest, TheAreaCoversEveryRowWithTenthsForPageAndLine)
{
    MakePanes();
    Settle();  // the first paint measures the font
    const int h = m_pText->GetTextMetrics().tmHeight;
    const int w = m_pText->GetTextMetrics().tmAveCharWidth;
    ASSERT_GT(h, 0);

    struct CCase {
        const char* name;
        int lines;
        int length;
    };
    for (const CCase& c : {CCase{"ten", 10, 70}, CCase{"threeThousand", 3000, 5}, CCase{"empty", 0, 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines(static_cast<std::size_t>(c.lines), std::string(static_cast<std::size_t>(c.length), 'm'));
        SetText(lines);
        const int height = h * c.lines;
        // An empty list's longest length is -1.
        const int width = w * (c.lines == 0 ? -1 : c.length) + 20;
        EXPECT_EQ(m_pText->GetTotalSize(), QSize(width, height));
        EXPECT_EQ(m_pText->GetPageSize(), QSize(width / 10, height / 10));
        EXPECT_EQ(m_pText->GetLineSize(), QSize(width / 100, height / 100));
        const int client = m_pText->viewport()->height();
        EXPECT_EQ(m_pText->verticalScrollBar()->maximum(), std::max(0, height - client));
    }

    // No 16-bit cap: the last of 3000 rows can be scrolled into view and painted.
    std::vector<std::string> lines(3000, "filler");
    lines.back() = "\x1blast";
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));
    SetText(lines);
    m_pText->ScrollToPosition(QPoint(0, m_pText->verticalScrollBar()->maximum()));
    const QImage bottom = Grab(*m_pText);
    Keep(bottom, "last-of-3000");
    const int yLast = 1 + 2999 * h - m_pText->GetScrollPosition().y();
    EXPECT_GT(ShareOf(bottom, QRect(0, yLast, Metrics(*m_pText).horizontalAdvance(QStringLiteral("last")), h),
                      qRgb(255, 0, 0)),
              0.5);
}

TEST_F(LinePaneTest, APaintDrawsFromTheRowAtTheScrollPosition)
{
    MakePanes();
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back("line " + std::to_string(i));
    SetText(lines);
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    const int y = 3 * h + 5;
    m_pText->ScrollToPosition(QPoint(0, y));
    ASSERT_EQ(m_pText->GetScrollPosition().y(), y);
    const QImage image = Grab(*m_pText);
    // Row 3 has its top at 1 + 3h: 4 pixels above the client area's top, so
    // its lower part shows at y = 0 .. h - 5 and row 4 starts at h - 4.
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_GT(ShareOf(image, QRect(0, 0, 60, h - 4), black), 0.0);
    EXPECT_GT(ShareOf(image, QRect(0, h - 4, 60, h), black), 0.0);
    const QImage row4 = image.copy(QRect(0, h - 4, 60, h));
    m_pText->ScrollToPosition(QPoint(0, 4 * h + 1));
    const QImage aligned = Grab(*m_pText);
    EXPECT_EQ(aligned.copy(QRect(0, 0, 60, h)), row4);
}

TEST_F(LinePaneTest, AWindowOnALoadedDocumentMeasuresItsAreaAfterTheFirstPaint)
{
    std::vector<std::string> lines(500, "some text");
    for (const std::string& line : lines)
        m_pDoc->m_textList.AddTail(line);
    m_pText = MakePane<CZelmoraView>(false);
    EXPECT_EQ(m_pText->GetTotalSize(), QSize(100, 100));
    m_pText->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pText.get()));
    const int h = m_pText->GetTextMetrics().tmHeight;
    ASSERT_GT(h, 0);
    QTRY_COMPARE(m_pText->GetTotalSize().height(), 500 * h);
}

TEST_F(LinePaneTest, AnUpdateKeepsTheScrollPositionInsideTheNewArea)
{
    MakePanes();
    SetText(std::vector<std::string>(400, "row"));
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    m_pText->ScrollToPosition(QPoint(0, 100 * h));
    SetText(std::vector<std::string>(400, "other"));
    EXPECT_EQ(m_pText->GetScrollPosition().y(), 100 * h);
    SetText(std::vector<std::string>(20, "short"));
    EXPECT_EQ(m_pText->GetScrollPosition().y(), std::max(0, 20 * h - m_pText->viewport()->height()));
}

TEST_F(LinePaneTest, ThePanesTakeNoKeys)
{
    MakePanes();
    SetText(std::vector<std::string>(400, "row"));
    Settle();
    for (const int key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End, Qt::Key_F6}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_pText.get(), &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
    EXPECT_EQ(m_pText->GetScrollPosition(), QPoint(0, 0));
}

bool Found(const char* program)
{
    return !std::string(program).empty() && std::string(program).find("NOTFOUND") == std::string::npos;
}

TEST_F(LinePaneTest, PrintingShowsTheVisibleRowsFromTheFirstVisibleRow)
{
    if (!Found(ZELMORA_PDFTOTEXT))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    MakePanes();
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back("row" + std::to_string(i));
    SetText(lines);
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    m_pText->ScrollToPosition(QPoint(0, 50 * h + 1));
    const std::size_t visible = static_cast<std::size_t>((m_pText->viewport()->height() + h - 1) / h);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Path("page.pdf")));
    ASSERT_TRUE(m_pText->PrintPage(printer));

    QProcess pdftotext;
    pdftotext.start(QString::fromUtf8(ZELMORA_PDFTOTEXT),
                    {QStringLiteral("-layout"), QString::fromStdString(Path("page.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QStringList words = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.first(), QStringLiteral("row50"));
    EXPECT_EQ(static_cast<std::size_t>(words.size()), visible);
    EXPECT_EQ(words.last(), QStringLiteral("row%1").arg(49 + visible));

    // One pane pixel is 1/96 inch on the page: rows h pixels apart on the
    // screen are h * 72 / 96 points apart in the PDF, and a word is as wide
    // as on the screen at that scale.
    QProcess boxes;
    boxes.start(QString::fromUtf8(ZELMORA_PDFTOTEXT),
                {QStringLiteral("-bbox"), QString::fromStdString(Path("page.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(boxes.waitForFinished(30000));
    const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
    const QRegularExpression wordBox(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">(row5[01])</word>"));
    std::map<QString, QRectF> placed;
    for (auto it = wordBox.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        placed[m.captured(4)] = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(), 0));
    }
    ASSERT_EQ(placed.size(), 2u) << html.toStdString();
    const double pointsPerPixel = 72.0 / 96.0;
    EXPECT_NEAR(placed["row51"].top() - placed["row50"].top(), h * pointsPerPixel, 0.5);
    const int screenWidth = Metrics(*m_pText).horizontalAdvance(QStringLiteral("row50"));
    EXPECT_NEAR(placed["row50"].width(), screenWidth * pointsPerPixel, screenWidth * pointsPerPixel * 0.15);
}

TEST_F(LinePaneTest, ARowLongerThanThePageEndsAtThePrintableArea)
{
    if (!Found(ZELMORA_PDFTOPPM))
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    MakePanes();
    SetText({std::string(600, 'M'), "short"});
    Settle();

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Path("long.pdf")));
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    ASSERT_TRUE(m_pText->PrintPage(printer));

    QProcess render;
    render.start(QString::fromUtf8(ZELMORA_PDFTOPPM),
                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  QString::fromStdString(Path("long.pdf")), QString::fromStdString(Path("long"))});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(QString::fromStdString(Path("long.png")));
    ASSERT_FALSE(page.isNull());
    Keep(page, "long-row-page");
    // At 72 dpi 20 mm is about 57 pixels: the row fills the printable width
    // and leaves the right margin blank.
    const int margin = static_cast<int>(20 / 25.4 * 72);
    const int rowTop = margin + 1;
    const int h = std::max(1, static_cast<int>(m_pText->GetTextMetrics().tmHeight * 72 / 96));
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_LT(ShareOf(page, QRect(page.width() - margin - 40, rowTop, 30, h), white), 0.95);
    EXPECT_EQ(ShareOf(page, QRect(page.width() - margin + 3, 0, margin - 3, page.height()), white), 1.0);
}

}  // namespace
