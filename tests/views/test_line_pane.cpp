// Layout, painting and scrolling of the panes, on the real widgets.
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "pane_fixture.h"
#include "profile/reading_options.h"
#include "ui/resource.h"
#include "views/printed_file.h"
#include "views/row_layout.h"
#include "views/row_wrap.h"

namespace {

// Fills the document's text and result lists, lets the real pane widgets lay out and paint them,
// and compares pixels, scroll positions and printed PDFs with values worked out from the font's
// own metrics. Colours and fonts reach the panes through profile strings, and the share of one
// colour inside a rectangle tells where something was drawn. Row n has its top at 1 + n * h, with
// h the measured row height, which is known only after a first paint. That is why the tests settle
// the panes before they read metrics. The printing tests read the pages back with the poppler
// tools and are skipped where these are not installed.
class LinePaneTest : public CPaneTest {
protected:
    // Saves a picture for a person to look at when ZELMORA_GRAB_DIR is set.
    static void Keep(const QImage& image, const char* name)
    {
        // With the variable unset nothing is written, and no check depends on the picture, so a
        // failed save goes unnoticed.
        if (const char* dir = std::getenv("ZELMORA_GRAB_DIR"))
            image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }
};

TEST_F(LinePaneTest, EscRunsPaintInTheHighlightColoursAtTheMeasuredX)
{
    // Colours are stored as decimal COLORREF values with red in the lowest byte: 255 is 0x0000FF,
    // pure red, and 16777215 is 0xFFFFFF, white.
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));        // red background
    ASSERT_TRUE(WriteProfileString("Color", "HlBkColor", "16777215"));    // white text
    MakePanes();
    // The literal is split after the first ESC because a hex escape takes every hex digit that
    // follows: "\x1bdef" would be read as one number. The letters g and w are no hex digits, so
    // the other escapes end by themselves.
    SetText({"abc\x1b" "def\x1bghi", "\x1bwhole", "end\x1b"});
    Settle();
    const QImage image = Grab(*m_pText);
    Keep(image, "esc-runs");

    // Whole-pixel advances are used here because they become edges of QRect, which holds integers.
    const QFontMetrics fm = Metrics(*m_pText);
    const int h = m_pText->GetTextMetrics().tmHeight;
    const int abc = fm.horizontalAdvance(QStringLiteral("abc"));
    const int def = fm.horizontalAdvance(QStringLiteral("def"));
    const int ghi = fm.horizontalAdvance(QStringLiteral("ghi"));
    const QRgb red = qRgb(255, 0, 0);
    // Row 0 spans y = 1 .. h: abc normal, def highlighted, ghi normal, no ESC cell.
    EXPECT_EQ(ShareOf(image, QRect(0, 1, abc, h), red), 0.0);
    // The white glyphs cover part of the red cell, so a highlighted run is recognised by more than
    // 60 percent red and not by a full share.
    EXPECT_GT(ShareOf(image, QRect(abc, 1, def, h), red), 0.6);
    // The single pixel columns just left and just right of the run must hold no red. An ESC drawn
    // as a cell of its own, or a run shifted by one pixel, would show up here.
    EXPECT_EQ(ShareOf(image, QRect(abc - 1, 1, 1, h), red), 0.0);
    EXPECT_EQ(ShareOf(image, QRect(abc + def, 1, 1, h), red), 0.0);
    // The strip reaches 40 pixels past the end of the row, so it also shows that the highlight
    // stops with its run and does not fill the row to the right.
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
    // The text list gets the same entry as the first result, so the two panes can be compared on
    // identical bytes. AddTail changes the list alone; UpdateAllViews then tells the panes.
    m_pDoc->m_textList.AddTail("word\x1blist\r\n");
    m_pDoc->UpdateAllViews();
    Settle();
    const QImage result = Grab(*m_pResult);
    const QImage text = Grab(*m_pText);
    Keep(result, "result-crlf");

    // Fractional metrics matter here: with an advance of 6.5 pixels, rounding per character would
    // move the expected edges by several pixels over a word.
    const QFontMetricsF fm(*m_pResult->GetDisplayFont(), m_pResult->viewport());
    const int h = m_pResult->GetTextMetrics().tmHeight;
    const qreal cell = fm.horizontalAdvance(QLatin1Char('x'));
    const int word = qRound(fm.horizontalAdvance(QStringLiteral("word")));
    const int end = qCeil(fm.horizontalAdvance(QStringLiteral("word")) + fm.horizontalAdvance(QStringLiteral("list")));
    // Two cells less one pixel, since the strip starts one pixel after the text. At an advance of
    // 6.5 the text ends at 52, CR and LF would cover 52 to 65, and the strip of 12 pixels from 53
    // stays inside them.
    const int cells = static_cast<int>(2 * cell) - 1;
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_GT(ShareOf(result, QRect(word, 1, end - word, h), red), 0.6);
    EXPECT_EQ(ShareOf(result, QRect(end + 1, 1, cells, h), red), 0.0);
    // The text pane draws every byte: CR and LF are one blank cell each.
    EXPECT_EQ(ShareOf(text, QRect(end + 1, 1, cells - 1, h), red), 1.0);
    // A final run of two bytes draws nothing; "a" stays.
    EXPECT_EQ(ShareOf(result, QRect(0, 1 + h, 100, h), red), 0.0);
    // The leading ESC makes this whole row the final run, so "a" shows that only the two line-end
    // bytes are dropped from a run and not the run itself.
    EXPECT_GT(ShareOf(result, QRect(0, 1 + 2 * h, fm.horizontalAdvance(QLatin1Char('a')), h), red), 0.5);
}

// Where each piece of a row starts, in cells of the half-width advance
// (fractional in the test font), so columns stay where a text put them.
TEST_F(LinePaneTest, TabsKeepTheirColumnsAndEachBadByteTakesOneCell)
{
    MakePanes();
    const QFont font = *m_pText->GetDisplayFont();
    const QFontMetricsF fm(font, m_pText->viewport());
    const qreal cell = fm.horizontalAdvance(QLatin1Char('x'));
    struct CCase {
        const char* name;
        std::string line;
        std::vector<qreal> runX;  // x of each run, in cells
        std::vector<CRowRun::EKind> kinds;
    };
    using K = CRowRun::EKind;
    // Tab stops lie eight cells apart: a tab after one character ends at cell 8, one after nine
    // characters at 16, and one that starts on stop 8 goes on to 16. Neighbouring bad bytes share
    // one run, so in "loneBytes" the run at cell 1 is two cells wide and z starts at 3.
    const CCase cases[] = {
        {"tabAfterOne", "a\tb", {0, 1, 8}, {K::text, K::blank, K::text}},
        {"tabAfterNine", "abcdefghi\tz", {0, 9, 16}, {K::text, K::blank, K::text}},
        {"tabOnAStop", "abcdefgh\tz", {0, 8, 16}, {K::text, K::blank, K::text}},
        // 0x85 0x40 is unassigned: two bytes, two cells; 0xFF and 0xFD stand alone.
        {"unassignedPair", "\x85\x40z", {0, 2}, {K::bad, K::text}},
        {"loneBytes", "a\xff\xfdz", {0, 1, 3}, {K::text, K::bad, K::text}},
        {"otherControl", "a\x01z", {0, 1, 2}, {K::text, K::blank, K::text}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRowLayout layout(c.line, false, font, m_pText->viewport(), cell);
        // This must be an ASSERT: the loop below indexes the runs by the expected count and would
        // read past the end if there were fewer.
        ASSERT_EQ(layout.Runs().size(), c.runX.size());
        for (std::size_t i = 0; i < c.runX.size(); ++i) {
            EXPECT_NEAR(layout.Runs()[i].x, c.runX[i] * cell, 0.01) << i;
            EXPECT_EQ(layout.Runs()[i].eKind, c.kinds[i]) << i;
        }
        // The model the pane wraps and sizes its area with agrees.
        EXPECT_NEAR(LineWidth(c.line, CCellAdvances(font, m_pText->viewport())), layout.Width(), 0.01);
    }

    // 0x82 0xA0 is a hiragana; 0x85 0x40 is unassigned; 0xFF 0x81 are lone bytes.
    const CDecodedText decoded = DecodeForDisplay(std::string_view("\x82\xa0\x85\x40z\xff\x81", 7));
    EXPECT_EQ(decoded.text, QString::fromUtf8("あ\uFFFDz\uFFFD\uFFFD"));
    // One entry for each UTF-16 unit, giving the byte it starts at. The two pairs take bytes 0-1
    // and 2-3 and become one unit each, so z is unit 2 at byte 4, and the lone bytes follow at 5
    // and 6.
    EXPECT_EQ(decoded.offsets, (std::vector<int>{0, 2, 4, 5, 6}));
}

TEST_F(LinePaneTest, AFaceWithKerningAndLigaturesIsLaidOutAsTheRowsAreMeasured)
{
    MakePanes();
    // DejaVu Sans kerns "AV" and "To" and joins "fi" and "ffl" when shaped.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    // Qt silently substitutes another family when the requested one is missing. QFontInfo reports
    // the face really used, and without this check a face with no kerning would pass and prove
    // nothing.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    const CCellAdvances advances(font, m_pText->viewport());
    for (const std::string line : {"AVATAR WAVE", "Tokyo To", "a fine ffl waffle", "AV \x8e\xc8\x94\x6e To"}) {
        SCOPED_TRACE(line);
        const CRowLayout layout(line, false, font, m_pText->viewport(), advances.Cell());
        // Without an ESC, tab or bad byte the line stays one run, which lets the loop below
        // compare every character against that run's own positions.
        ASSERT_EQ(layout.Runs().size(), 1u);
        EXPECT_NEAR(layout.Width(), LineWidth(line, advances), 0.01);
        // Each character where the sum of the advances before it puts it.
        const CRowRun& run = layout.Runs()[0];
        qreal x = 0;
        // The two counters move at different speeds: unit by one, byte by the length AdvanceAt
        // reports. In "AV" followed by a blank and two kanji, units 3 and 4 start at bytes 3 and
        // 5, and the blank after them is unit 5 at byte 7.
        for (std::size_t unit = 0, byte = 0; byte < line.size(); ++unit) {
            EXPECT_NEAR(run.XOfUnit(static_cast<int>(unit)), x, 0.01) << unit;
            int length = 1;
            x += advances.AdvanceAt(line, byte, x, &length);
            byte += static_cast<std::size_t>(length);
        }
    }
}

TEST_F(LinePaneTest, AMarkDrawsItsOwnGlyphsExactlyAsTheWholeRunClippedToIt)
{
    MakePanes();
    const QFont font = *m_pText->GetDisplayFont();
    const qreal cell = QFontMetricsF(font, m_pText->viewport()).horizontalAdvance(QLatin1Char('x'));
    struct CCase {
        const char* name;
        std::string line;
        // The mark is a half-open range of bytes, not of characters. In the "after kana" line the
        // two kanji take bytes 0 to 3 and the four kana 6 to 13, which puts "zebra" at 21 up to,
        // but not including, 26.
        int nBegin;  // the marked bytes
        int nEnd;
    };
    const CCase cases[] = {
        {"middle", "AVATAR WAVE: the lamp of a harbour", 7, 11},
        {"start", "zebra crossing", 0, 5},
        {"end", "a striped zebra", 10, 15},
        {"whole", "zebra", 0, 5},
        {"kana and kanji", "\x8e\xc8\x94\x6e [\x82\xb5\x82\xdc\x82\xa4\x82\xdc] /(n) zebra/", 2, 4},
        {"between kanji", "\x8e\xc8\x94\x6e\x82\xb5\x82\xdc", 2, 6},
        {"after kana", "\x8e\xc8\x94\x6e [\x82\xb5\x82\xdc\x82\xa4\x82\xdc] /(n) zebra/", 21, 26},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRowLayout layout(c.line, false, font, m_pText->viewport(), cell);
        ASSERT_EQ(layout.Runs().size(), 1u);
        const CRowRun& run = layout.Runs()[0];
        // The offsets are ascending, so a binary search turns bytes into units. For "after kana"
        // six double-byte characters come before the mark, so byte 21 is unit 15 and byte 26 is
        // unit 20.
        const auto first = std::lower_bound(run.offsets.begin(), run.offsets.end(), c.nBegin);
        const auto last = std::lower_bound(first, run.offsets.end(), c.nEnd);
        const int firstUnit = static_cast<int>(first - run.offsets.begin());
        const int endUnit = static_cast<int>(last - run.offsets.begin());
        // A mark that reaches the end of the line has no unit after it: for "whole" no offset is 5
        // or more and the search gives the end. The right edge of the run then takes the place of
        // the next unit's x.
        const qreal x1 = last == run.offsets.end() ? run.x + run.width : run.XOfUnit(endUnit);
        const QRectF cells(run.XOfUnit(firstUnit), 0, x1 - run.XOfUnit(firstUnit), 24);
        // Both pictures use the same clip, pen and drawing arguments, so the only difference left
        // between them is whether the whole run or just the marked units are drawn.
        const auto paint = [&](bool bUnits) {
            QImage image(static_cast<int>(run.width) + 8, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setClipRect(cells);
            painter.setPen(Qt::red);
            if (bUnits)
                run.DrawUnits(painter, 2, 16, 20, firstUnit, endUnit);
            else
                run.Draw(painter, 2, 16, 20);
            return image;
        };
        const QImage whole = paint(false);
        const QImage units = paint(true);
        Keep(whole, "mark-whole");
        // The names are the same for every case, so after a run with pictures kept the files show
        // the last case.
        Keep(units, "mark-units");
        // The images must agree in every pixel, antialiased edges included; a shift by a fraction
        // of a pixel would already fail. Two empty images would be equal as well, which is why ink
        // is counted afterwards.
        EXPECT_EQ(units, whole);
        // Something was drawn: the mark holds ink.
        int ink = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                ink += whole.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_GT(ink, 0);
    }
}

TEST_F(LinePaneTest, TheEraseUsesTheColourHeldBeforeThePaint)
{
    MakePanes();
    SetText({"abc"});
    Settle();
    const QImage before = Grab(*m_pText);
    const QRect textCell(0, 1, Metrics(*m_pText).horizontalAdvance(QStringLiteral("abc")),
                         m_pText->GetTextMetrics().tmHeight);
    // This area lies well to the right of "abc", where no text cell is painted, so its colour can
    // come only from the erase.
    const QRect rightOfText(200, 5, 50, 50);
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
    EXPECT_EQ(ShareOf(before, rightOfText, white), 1.0);

    // Another pane stores a new background: this pane's next paint erases
    // with the colour it held and paints its text cells in the new one.
    ASSERT_TRUE(WriteProfileString("Color", "BkColor", "16711680"));
    // The stored value 16711680 is 0xFF0000, which is blue because a COLORREF keeps blue in its
    // third byte. Grabbing makes the pane paint, and that single paint shows both colours: the old
    // one in the erased area and the new one behind the text.
    const QImage first = Grab(*m_pText);
    Keep(first, "erase-before-refresh");
    EXPECT_EQ(ShareOf(first, rightOfText, white), 1.0);
    EXPECT_GT(ShareOf(first, textCell, blue), 0.5);
    EXPECT_EQ(m_pText->GetBkColor(), 0xFF0000u);
    // By now the pane holds the new colour from the paint before, so the erase uses it too.
    const QImage second = Grab(*m_pText);
    EXPECT_EQ(ShareOf(second, rightOfText, blue), 1.0);
}

TEST_F(LinePaneTest, TheAreaFitsTheMeasuredRowsAndStepsByRowsAndCells)
{
    MakePanes();
    Settle();  // the first paint measures the font
    const int h = m_pText->GetTextMetrics().tmHeight;
    const QFontMetricsF fm(*m_pText->GetDisplayFont(), m_pText->viewport());
    const qreal cell = fm.horizontalAdvance(QLatin1Char('x'));
    ASSERT_GT(h, 0);
    const QSize client = m_pText->viewport()->size();

    struct CCase {
        const char* name;
        int lines;
        std::string line;
    };
    for (const CCase& c : {CCase{"ten", 10, std::string(70, 'm')}, CCase{"threeThousand", 3000, "mmmmm"},
                           CCase{"tabbed", 5, "a\tb\tc"}, CCase{"empty", 0, ""}}) {
        SCOPED_TRACE(c.name);
        SetText(std::vector<std::string>(static_cast<std::size_t>(c.lines), c.line));
        const int height = h * c.lines;
        // The measured row, so its end can always be shown; an empty list
        // is the 20-pixel margin less a cell wide.
        const qreal row = c.lines == 0 ? -cell : LineWidth(c.line, CCellAdvances(*m_pText->GetDisplayFont(),
                                                                                 m_pText->viewport()));
        // The advance is summed first and rounded up once. At 6.5 pixels, 70 characters give 455 +
        // 20 = 475, and "a\tb\tc" ends after 17 cells, 110.5 pixels, giving 131. For the empty
        // list -6.5 rounds up to -6, which leaves 14.
        const int width = qCeil(row) + 20;
        EXPECT_EQ(m_pText->GetTotalSize(), QSize(width, height));
        // A line is a row or a cell, a page what is visible less one of them.
        EXPECT_EQ(m_pText->GetLineSize(), QSize(qRound(cell), h));
        // The integer division drops a partly visible row before one more is taken off, so a page
        // step keeps one full row of the old view. With a client height of 100 and rows of 13, 7
        // rows fit and a page is 6 rows, 78 pixels.
        EXPECT_EQ(m_pText->GetPageSize(), QSize(client.width() - qRound(cell), (client.height() / h - 1) * h));
        EXPECT_EQ(m_pText->verticalScrollBar()->singleStep(), h);
        // An area smaller than the client has nothing to scroll, as with the empty list, and the
        // range must then be 0 and not negative.
        EXPECT_EQ(m_pText->verticalScrollBar()->maximum(), std::max(0, height - client.height()));
    }

    // A fractional advance (6.5 pixels in the test font) summed over 2,047
    // bytes: the last cell of the row is inside the area.
    ASSERT_NE(cell, std::floor(cell)) << "the test font's advance is whole";
    // The row is 2,047 * 6.5 = 13,305.5 pixels wide. Counting 6 whole pixels for each cell would
    // give 12,282 and put the last thousand pixels out of reach of the scroll bar.
    SetText({std::string(2047, 'w'), "x"});
    EXPECT_GE(m_pText->GetTotalSize().width(), 2047 * cell);
    m_pText->horizontalScrollBar()->setValue(m_pText->horizontalScrollBar()->maximum());
    EXPECT_GE(m_pText->horizontalScrollBar()->value() + client.width(), qCeil(2047 * cell));

    // Past 32767 pixels: the last of 3000 rows can be scrolled into view and painted.
    std::vector<std::string> lines(3000, "filler");
    // The highlight makes the last row the only red one, so finding red proves that this row was
    // painted and not one of the fillers.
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
    // The position must be taken to the pixel. If it were moved to a row boundary, the partly
    // hidden row expected below would not exist.
    ASSERT_EQ(m_pText->GetScrollPosition().y(), y);
    const QImage image = Grab(*m_pText);
    // Row 3 has its top at 1 + 3h: 4 pixels above the client area's top, so
    // its lower part shows at y = 0 .. h - 5 and row 4 starts at h - 4.
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_GT(ShareOf(image, QRect(0, 0, 60, h - 4), black), 0.0);
    EXPECT_GT(ShareOf(image, QRect(0, h - 4, 60, h), black), 0.0);
    // Row 4 is kept as drawn at a position between rows and compared with the same row drawn at
    // the very top. Its top is at 1 + 4h, so scrolling to 4h + 1 puts it at y = 0, and the pixels
    // must be the same.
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
    // The document is filled before the pane exists and the pane is not shown yet, so no paint has
    // measured the font.
    m_pText = MakePane<CZelmoraView>(false);
    // Until a row height is known the area has a fixed size of 100 by 100, whatever the document
    // holds.
    EXPECT_EQ(m_pText->GetTotalSize(), QSize(100, 100));
    m_pText->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pText.get()));
    const int h = m_pText->GetTextMetrics().tmHeight;
    ASSERT_GT(h, 0);
    // The area is sized some time after the first paint, so the check is repeated while events run
    // and not made just once.
    QTRY_COMPARE(m_pText->GetTotalSize().height(), 500 * h);
}

TEST_F(LinePaneTest, AListFilledAnewStartsAtItsFirstRowFullyLeft)
{
    MakePanes();
    SetText(std::vector<std::string>(400, std::string(300, 'r')));
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    m_pText->ScrollToPosition(QPoint(50, 100 * h));
    // The new list has as many lines of the same length as the old one, so the return to the
    // origin cannot be a side effect of a smaller scroll range.
    SetText(std::vector<std::string>(400, std::string(300, 'o')));
    EXPECT_EQ(m_pText->GetScrollPosition(), QPoint(0, 0));
    // Lines added at the end keep the place.
    m_pText->ScrollToPosition(QPoint(50, 100 * h));
    m_pDoc->m_textList.AddTail("more");
    m_pDoc->UpdateAllViews();
    EXPECT_EQ(m_pText->GetScrollPosition(), QPoint(50, 100 * h));
}

TEST_F(LinePaneTest, AFontChangeKeepsTheTopRowAndTheLeftCharacter)
{
    MakePanes();
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i)
        lines.push_back("row " + std::to_string(i) + " " + std::string(200, 'x'));
    SetText(lines);
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    m_pText->ScrollToRow(3210);
    const qreal oldCell = QFontMetricsF(*m_pText->GetDisplayFont(), m_pText->viewport()).horizontalAdvance('x');
    // The bar takes whole pixels while the cell is fractional, so the product is rounded: 40 cells
    // of 6.5 pixels are 260.
    m_pText->horizontalScrollBar()->setValue(qRound(40 * oldCell));
    ASSERT_EQ(m_pText->GetScrollPosition().y(), 3210 * h);

    // Takes the place of the user in the font dialog: it changes the height and returns true to
    // accept. A negative lfHeight asks for a character height, as in any LOGFONT.
    m_dialogs.m_font = [](LOGFONT& lf, COLORREF&) {
        lf.lfHeight = -25;
        return true;
    };
    EXPECT_TRUE(m_pText->OnCommand(ID_FONT));
    Settle();
    const int newH = m_pText->GetTextMetrics().tmHeight;
    // The row height must really differ, or keeping the old pixel position would pass for keeping
    // the row.
    ASSERT_NE(newH, h);
    EXPECT_EQ(m_pText->GetTopRow(), 3210u);
    EXPECT_EQ(m_pText->GetScrollPosition().y(), 3210 * newH);
    const qreal newCell = QFontMetricsF(*m_pText->GetDisplayFont(), m_pText->viewport()).horizontalAdvance('x');
    // The position was rounded to a pixel at the old size and again at the new one, so it may be
    // off by up to one pixel.
    EXPECT_NEAR(m_pText->GetScrollPosition().x(), 40 * newCell, 1.0);
}

TEST_F(LinePaneTest, LinesALookupAppendsOutOfSightAreScrolledIntoView)
{
    MakePanes();
    std::vector<std::string> found;
    for (int i = 0; i < 2000; ++i)
        found.push_back("the line " + std::to_string(i) + "\r\n");
    SetResults(found);
    Settle();
    const int h = m_pResult->GetTextMetrics().tmHeight;
    ASSERT_EQ(m_pResult->GetScrollPosition().y(), 0);
    // A phrase lookup adds its lines after those listed.
    for (int i = 0; i < 30; ++i)
        m_pDoc->m_resultList.AddTail("look up " + std::to_string(i) + "\r\n");
    m_pDoc->UpdateAllViews();
    Settle();
    const std::int64_t top = m_pResult->ScrollY();
    // The 2,000 old lines are rows 0 to 1999, so row 2000 is the first new one. It is fully
    // visible when the view starts at or above its top and ends at or below its bottom; these two
    // checks say just that and leave the exact position open.
    EXPECT_LE(top, 2000 * h);
    EXPECT_GE(top + m_pResult->viewport()->height(), 2001 * h);
    // Appended where they can be seen, they leave the place alone.
    m_pResult->ScrollToPosition(QPoint(0, 0));
    m_pDoc->m_resultList.RemoveAll();
    m_pDoc->m_resultList.AddTail("a\r\n");
    m_pDoc->UpdateAllViews();
    m_pDoc->m_resultList.AddTail("b\r\n");
    m_pDoc->UpdateAllViews();
    // Both rows fit into the pane, so the second line was in sight when it was added and no
    // scrolling was due.
    EXPECT_EQ(m_pResult->GetScrollPosition().y(), 0);
}

// The reading keys on a long text; every other key reaches the frame.
TEST_F(LinePaneTest, TheReadingKeysAndTheWheelScrollByRowsAndPages)
{
    MakePanes();
    std::vector<std::string> lines(1000000, "a row of the text, long enough to scroll it sideways as well: " +
                                                std::string(100, 'z'));
    SetText(lines);
    Settle();
    CLinePane& pane = *m_pText;
    const int h = pane.GetTextMetrics().tmHeight;
    const int cell = qRound(QFontMetricsF(*pane.GetDisplayFont(), pane.viewport()).horizontalAdvance('x'));
    const int visible = pane.viewport()->height() / h;
    QScrollBar* v = pane.verticalScrollBar();
    QScrollBar* hBar = pane.horizontalScrollBar();
    // With only two visible rows a page step would be a single row, and the page keys could not be
    // told from the arrow keys.
    ASSERT_GT(visible, 2);
    ASSERT_EQ(v->maximum(), 1000000 * h - pane.viewport()->height());

    struct CKey {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        // Gives the position expected after the key from the one before it, so a case does not
        // depend on where the earlier ones left the pane.
        std::function<QPoint(QPoint)> expected;
    };
    const CKey keys[] = {
        {"down", Qt::Key_Down, Qt::NoModifier, [&](QPoint p) { return p + QPoint(0, h); }},
        {"pageDown", Qt::Key_PageDown, Qt::NoModifier, [&](QPoint p) { return p + QPoint(0, (visible - 1) * h); }},
        {"up", Qt::Key_Up, Qt::NoModifier, [&](QPoint p) { return p - QPoint(0, h); }},
        {"pageUp", Qt::Key_PageUp, Qt::NoModifier, [&](QPoint p) { return p - QPoint(0, (visible - 1) * h); }},
        {"right", Qt::Key_Right, Qt::NoModifier, [&](QPoint p) { return p + QPoint(cell, 0); }},
        {"left", Qt::Key_Left, Qt::NoModifier, [&](QPoint p) { return p - QPoint(cell, 0); }},
        {"end", Qt::Key_End, Qt::NoModifier, [&](QPoint p) { return QPoint(hBar->maximum(), p.y()); }},
        {"home", Qt::Key_Home, Qt::NoModifier, [&](QPoint p) { return QPoint(0, p.y()); }},
        {"ctrlEnd", Qt::Key_End, Qt::ControlModifier, [&](QPoint p) { return QPoint(p.x(), v->maximum()); }},
        {"ctrlHome", Qt::Key_Home, Qt::ControlModifier, [&](QPoint p) { return QPoint(p.x(), 0); }},
    };
    // The start is away from all edges, so no step is cut short by the range. The keys run one
    // after another without a reset: the first six cancel out in pairs, and Home and Ctrl+Home
    // have a way to go because End and Ctrl+End come before them.
    pane.ScrollToPosition(QPoint(10 * cell, 500 * h));
    for (const CKey& k : keys) {
        SCOPED_TRACE(k.name);
        const QPoint before = pane.GetScrollPosition();
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
        QApplication::sendEvent(&pane, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(pane.GetScrollPosition(), k.expected(before));
    }
    // F6, the accelerators and the mnemonics are the frame's.
    for (const auto& [key, mods] : {std::pair{Qt::Key_F6, Qt::NoModifier}, std::pair{Qt::Key_O, Qt::ControlModifier},
                                    std::pair{Qt::Key_F, Qt::AltModifier}, std::pair{Qt::Key_Down, Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&pane, &press);
        // Qt hands a key event that a widget ignores on to its parent, so leaving the event
        // unaccepted is how the key gets to the frame. Shift+Down shows that a reading key with
        // another modifier is passed on too.
        EXPECT_FALSE(press.isAccepted()) << key;
    }

    // One wheel notch: the desktop's rows.
    pane.ScrollToPosition(QPoint(0, 0));
    // Qt counts wheel turns in eighths of a degree, and a usual notch is 15 degrees, so 120; the
    // minus sign turns it towards the user, which scrolls down.
    QWheelEvent wheel(QPointF(10, 10), pane.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &wheel);
    EXPECT_EQ(pane.GetScrollPosition().y(), QApplication::wheelScrollLines() * h);

    // Dragging the thumb to its end shows the last row.
    v->setSliderPosition(v->maximum());
    // More rows are asked for than fit, because a partly hidden row can add to the full ones. The
    // list ends with the text, so its last element is the last row in view.
    const std::vector<CPaneRow> shown = pane.RowsFrom(pane.GetTopRow(), visible + 2);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().nEntry, 999999u);
}

// Where rows would pass INT_MAX pixels the bar counts rows: the last row of
// a text can be shown at any font size.
TEST_F(LinePaneTest, RowsBeyondTwoToTheThirtyFirstPixelsCanBeScrolledTo)
{
    // The largest font the pane draws.
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", "-512 0 0 0 400 0 0 0 128 0 0 0 0"));
    MakePanes();
    SetText({"x"});
    Settle();
    const std::int64_t rowHeight = m_pText->GetTextMetrics().tmHeight;
    ASSERT_GT(rowHeight, 500);
    // Enough rows to pass INT_MAX by 1,000 rows or nearly so. With rows of 600 pixels, for
    // example, that is 3,579,139 + 1,000 rows, or 2,148,083,400 pixels against a limit of
    // 2,147,483,647.
    const std::size_t count = static_cast<std::size_t>(INT_MAX / rowHeight) + 1000;
    m_pDoc->m_textList.RemoveAll();
    for (std::size_t i = 0; i + 1 < count; ++i)
        m_pDoc->m_textList.AddTail("r");
    m_pDoc->m_textList.AddTail("last");
    m_pDoc->UpdateAllViews();
    Settle();
    QScrollBar* v = m_pText->verticalScrollBar();
    v->setValue(v->maximum());
    const std::vector<CPaneRow> shown = m_pText->RowsFrom(m_pText->GetTopRow(), 3);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().nEntry, count - 1);
    // ScrollY gives the position in 64 bits, since at the bottom of this text it no longer fits an
    // int even though the bar's own value does.
    EXPECT_GT(m_pText->ScrollY(), std::int64_t{INT_MAX});
    // The double-click there takes the last row's word.
    const int y = static_cast<int>(static_cast<std::int64_t>(count - 1) * rowHeight + rowHeight / 2 - m_pText->ScrollY());
    EXPECT_EQ(m_pText->WordAt(QPoint(5, y)).value_or("(none)"), "last");
}

// However large the stored font, the pane paints and then rests: a paint
// never queues an update that queues another paint.
TEST_F(LinePaneTest, AHugeFontPaintsAndThenRests)
{
    // Both signs are covered: a negative stored height means the character height and a positive
    // one the cell height.
    for (const char* font : {"-20000 0 0 0 400 0 0 0 128 0 0 0 0", "30000 0 0 0 400 0 0 0 128 0 0 0 0"}) {
        SCOPED_TRACE(font);
        ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", font));
        // The old panes are destroyed first, so the new ones start from the font just stored and
        // not from one already measured.
        m_pText.reset();
        m_pResult.reset();
        MakePanes();
        SetText({"word", "another word"});
        struct CPaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++paints;
                // Returning false lets the paint go on to the viewport; the filter counts and
                // changes nothing.
                return false;
            }
        } counter;
        m_pText->viewport()->installEventFilter(&counter);
        m_pText->viewport()->update();
        // At least one paint must have happened, or the two counts compared below could both be
        // zero.
        QTRY_VERIFY(counter.paints > 0);
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
        // The first twenty rounds of about 5 ms let updates caused by the first paint run out. In
        // the second twenty the count must stand still; a paint that queues another would keep
        // raising it.
        const int settled = counter.paints;
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
        EXPECT_EQ(counter.paints, settled);
        EXPECT_GT(m_pText->GetTextMetrics().tmHeight, 0);
        // The counter lives for one turn of the loop only, while the pane goes on to the next, so
        // the filter is taken off before it is destroyed.
        m_pText->viewport()->removeEventFilter(&counter);
    }
}

// An empty path or one containing NOTFOUND counts as a missing program, so the caller can skip its
// test and not fail on a process that cannot start.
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
    // Rounded up, because a row cut off at the bottom is printed as well: a height of 300 with
    // rows of 13 gives (300 + 12) / 13 = 24.
    const std::size_t visible = static_cast<std::size_t>((m_pText->viewport()->height() + h - 1) / h);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Path("page.pdf")));
    ASSERT_TRUE(m_pText->PrintPage(printer));

    QProcess pdftotext;
    pdftotext.start(QString::fromUtf8(ZELMORA_PDFTOTEXT),
                    {QStringLiteral("-layout"), QString::fromStdString(Path("page.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // The rows hold no blanks, so each is one word and the number of words is the number of
    // printed rows.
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
        // Only the top and the width are compared later, so the height is left at 0.
        placed[m.captured(4)] = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(), 0));
    }
    // Both words must be present before they are looked up, since operator[] on the map would add
    // an empty rectangle for a missing one.
    ASSERT_EQ(placed.size(), 2u) << html.toStdString();
    const double pointsPerPixel = 72.0 / 96.0;
    // Rows 13 pixels apart, for example, must be 9.75 points apart on paper.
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
    // At 72 dpi one pixel of the picture is one point of the page. With -singlefile the name gets
    // no page number, so the result is long.png.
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
    // The strip ends 10 pixels inside the printable edge. Enough ink there shows that the long row
    // is cut at the margin and not dropped or ended early.
    EXPECT_LT(ShareOf(page, QRect(page.width() - margin - 40, rowTop, 30, h), white), 0.95);
    // The margin is 56.69 pixels, cut to 56, so the check starts 3 pixels further out to allow for
    // rounding and soft edges. It covers the full height of the page up to the paper's edge.
    EXPECT_EQ(ShareOf(page, QRect(page.width() - margin + 3, 0, margin - 3, page.height()), white), 1.0);
}

}  // namespace

namespace {

// The text of each page of a PDF, as pdftotext gives it (pages end in a form feed).
QStringList PdfPages(const std::string& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QString::fromUtf8(ZELMORA_PDFTOTEXT),
                    {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    // A timeout gives an empty list, which then fails the callers' checks of the page count.
    if (!pdftotext.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece behind it: two pages split into
    // three parts. Only that one piece is removed, so a blank page in the middle still counts.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList Words(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Prepares a text whose printed pages can be told apart by their first row. Scrolling to the
// second page makes a full print, which starts at row0, differ from a print of the visible rows,
// which starts at row m_nPerPage. A skip in SetUp also keeps the test body from running.
class PrintAllPagesTest : public LinePaneTest {
protected:
    // Rows "row0" ... enough for two and a half pages of A4 paper, the
    // second page's first row scrolled to the pane's top.
    void SetUp() override
    {
        LinePaneTest::SetUp();
        if (!Found(ZELMORA_PDFTOTEXT))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        MakePanes();
        m_pDoc->SetTitle("STORY");
        QPrinter printer;
        m_nPerPage = m_pText->RowsPerPage(printer);
        ASSERT_GT(m_nPerPage, 10);
        std::vector<std::string> lines;
        // Multiplying before dividing keeps the half page: with 60 rows to a page this gives 150
        // rows, printed as 60, 60 and 30.
        for (int i = 0; i < m_nPerPage * 5 / 2; ++i)
            lines.push_back("row" + std::to_string(i));
        SetText(lines);
        Settle();
        m_pText->ScrollToRow(static_cast<std::uint64_t>(m_nPerPage));
        Settle();
    }
    // The print dialog sends the pages to `pdf`, with the range `range`.
    void PrintTo(const std::string& pdf, QPrinter::PrintRange range, int from = 0, int to = 0)
    {
        // The values are captured by copy because the hook runs later, from the print command,
        // when the parameters of PrintTo are gone.
        m_dialogs.m_print = [pdf, range, from, to](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            printer.setPrintRange(range);
            printer.setFromTo(from, to);
            return true;
        };
    }
    QString Row(int n) const { return QStringLiteral("row%1").arg(n); }

    int m_nPerPage = 0;
};

TEST_F(PrintAllPagesTest, EveryRowIsPrintedOverThreePagesEachWithTheTitleAndItsNumber)
{
    const std::string pdf = Path("all.pdf");
    PrintTo(pdf, QPrinter::AllPages);
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(m_dialogs.m_nPagesOffered, 3);
    EXPECT_TRUE(m_feedback.m_messages.empty());
    EXPECT_EQ(CheckPrintedPdf(pdf), std::nullopt);
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    const int total = m_nPerPage * 5 / 2;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QStringList words = Words(pages[page]);
        const int first = page * m_nPerPage;
        // The last page is shorter, so its end is limited by the total: with 60 rows to a page,
        // page index 2 runs from row 120 to row 149.
        const int last = std::min(total, first + m_nPerPage) - 1;
        ASSERT_GE(words.size(), 4);
        // The rows of the page in order, then the footer.
        EXPECT_EQ(words.first(), Row(first));
        // The footer adds four words, the title, the page number, the slash and the page count, so
        // a last page of 30 rows has 34 words. An extra or repeated row would change the count.
        EXPECT_EQ(words.size(), last - first + 1 + 4);
        EXPECT_EQ(words[last - first], Row(last));
        EXPECT_EQ(words.mid(words.size() - 4), (QStringList{"STORY", QString::number(page + 1), "/", "3"}));
    }
}

TEST_F(PrintAllPagesTest, TheRowsShownAndARangeStayChoicesOfThePrintDialog)
{
    const std::size_t visible = static_cast<std::size_t>(
        (m_pText->viewport()->height() + m_pText->GetTextMetrics().tmHeight - 1) / m_pText->GetTextMetrics().tmHeight);
    const std::string shown = Path("shown.pdf");
    PrintTo(shown, QPrinter::CurrentPage);
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    QStringList pages = PdfPages(shown);
    ASSERT_EQ(pages.size(), 1);
    // The visible rows from the top one, no footer.
    QStringList words = Words(pages[0]);
    EXPECT_EQ(words.first(), Row(m_nPerPage));
    EXPECT_EQ(static_cast<std::size_t>(words.size()), visible);
    EXPECT_FALSE(words.contains(QStringLiteral("STORY")));

    const std::string range = Path("range.pdf");
    PrintTo(range, QPrinter::PageRange, 2, 3);
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    pages = PdfPages(range);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(Words(pages[0]).first(), Row(m_nPerPage));
    EXPECT_EQ(Words(pages[1]).first(), Row(2 * m_nPerPage));
    // A page keeps its number and the total of the whole text: the second sheet of this range
    // still says 3 / 3.
    EXPECT_EQ(Words(pages[1]).mid(Words(pages[1]).size() - 3), (QStringList{"3", "/", "3"}));
}

TEST_F(PrintAllPagesTest, ThePreviewPaintsEveryPage)
{
    const std::string pdf = Path("preview.pdf");
    // The hook ignores the printer it is given and has the paint callback draw on one of its own
    // that writes a PDF, so the preview's pages can be read like printed ones.
    m_dialogs.m_preview = [pdf](QPrinter&, const std::function<void(QPrinter&)>& paint) {
        QPrinter file;
        file.setOutputFormat(QPrinter::PdfFormat);
        file.setOutputFileName(QString::fromStdString(pdf));
        paint(file);
        return false;
    };
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT_PREVIEW));
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(Words(pages[2]).first(), Row(2 * m_nPerPage));
}

TEST_F(PrintAllPagesTest, WithPrintAllPagesOffPrintAndPreviewGiveTheRowsShown)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::printAllPages, false));
    const std::string pdf = Path("off.pdf");
    // The dialog asks for all pages here, which shows that the option decides: still only the
    // visible rows are printed, and no page count is offered.
    PrintTo(pdf, QPrinter::AllPages);
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(m_dialogs.m_nPagesOffered, 0);
    QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(Words(pages[0]).first(), Row(m_nPerPage));
    EXPECT_FALSE(Words(pages[0]).contains(QStringLiteral("STORY")));

    const std::string preview = Path("off-preview.pdf");
    m_dialogs.m_preview = [preview](QPrinter&, const std::function<void(QPrinter&)>& paint) {
        QPrinter file;
        file.setOutputFormat(QPrinter::PdfFormat);
        file.setOutputFileName(QString::fromStdString(preview));
        paint(file);
        return false;
    };
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(PdfPages(preview).size(), 1);
}

TEST_F(PrintAllPagesTest, WrappedLinesArePrintedAsTheirWrappedRows)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::wrap, true));
    // Each entry a few rows at the pane's width; the last one's end must be on paper.
    std::vector<std::string> lines;
    // The number at the end of an entry marks its last words. An entry printed as a single cut row
    // would lose that mark, so finding it shows that the wrapped rows were printed.
    for (int i = 0; i < m_nPerPage; ++i)
        lines.push_back("entry" + std::to_string(i) + " alpha beta gamma delta epsilon zeta eta theta iota kappa end" +
                        std::to_string(i));
    SetText(lines);
    Settle();
    const std::uint64_t rows = m_pText->GetRowCount();
    ASSERT_TRUE(m_pText->IsWrapping());
    ASSERT_GE(rows, static_cast<std::uint64_t>(2 * m_nPerPage));
    const std::string pdf = Path("wrapped.pdf");
    PrintTo(pdf, QPrinter::AllPages);
    ASSERT_TRUE(m_pText->OnCommand(ID_FILE_PRINT));
    const QStringList pages = PdfPages(pdf);
    // Rounded up, so a page that is only partly filled counts: 150 rows at 60 to a page give (150
    // + 59) / 60 = 3.
    const int expected = static_cast<int>((rows + m_nPerPage - 1) / m_nPerPage);
    ASSERT_EQ(pages.size(), expected);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("end%1").arg(m_nPerPage - 1)));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("end0")));
}

}  // namespace
