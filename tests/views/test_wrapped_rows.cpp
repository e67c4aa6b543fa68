// Long lines of the text pane wrapped at its width: where rows break, how
// the pane scrolls, picks and keeps its place on them.
#include <QScrollBar>

#include <gtest/gtest.h>

#include "pane_fixture.h"
#include "ui/resource.h"
#include "views/row_wrap.h"

namespace {

class WrappedRowsTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        ASSERT_TRUE(WriteProfileString("Option", "Wrap", "1"));
    }

    // A paragraph of `words` words on one line, each `tag` and its number.
    static std::string Paragraph(int words, const std::string& tag)
    {
        std::string line;
        for (int i = 0; i < words; ++i) {
            if (i > 0)
                line += ' ';
            line += tag;
            line += std::to_string(i);
        }
        return line;
    }
    // Lines enough that the pane measures some of their rows after the
    // first paint: each of 1, 2 or several rows.
    static std::vector<std::string> LongText(int count, char tag)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(Paragraph(i % 3 == 0 ? 1 : i % 3 == 1 ? 12 : 40, Tag(tag, i, 'z')));
        return lines;
    }
    // The first row of each line as they wrap at the pane's width, then
    // the row count.
    std::vector<std::uint64_t> FirstRows(const std::vector<std::string>& lines) const
    {
        const CCellAdvances advances(*m_pText->GetDisplayFont(), m_pText->viewport());
        std::vector<std::uint64_t> first{0};
        std::vector<int> starts;
        for (const std::string& line : lines) {
            WrapLine(line, advances, m_pText->viewport()->width(), starts);
            first.push_back(first.back() + starts.size());
        }
        return first;
    }
    static std::string Tag(char first, int n, char last)
    {
        std::string tag(1, first);
        tag += std::to_string(n);
        tag += last;
        return tag;
    }
};

TEST_F(WrappedRowsTest, RowsBreakAfterASpaceAndNeverInsideADoubleByteCharacter)
{
    MakePanes(false);
    const CCellAdvances advances(*m_pText->GetDisplayFont(), m_pText->viewport());
    const qreal cell = advances.Cell();
    struct CCase {
        const char* name;
        std::string line;
        qreal cells;  // the width
        std::vector<int> starts;
    };
    const std::string kana = "\x82\xa0\x82\xa2\x82\xa4";  // three full-width characters
    const CCase cases[] = {
        {"fits", "short line", 20, {0}},
        {"afterSpaces", "aaa bbb ccc", 6, {0, 4, 8}},
        {"noSpaceCutsAtTheWidth", "abcdefghij", 4, {0, 4, 8}},
        {"spacesHangAtTheEnd", "aaaa    bbbb", 4, {0, 8}},
        {"doubleBytePairsStayWhole", kana, 3, {0, 2, 4}},
        {"twoPairsARow", kana, 5, {0, 4}},
        {"aCharacterWiderThanTheRow", kana.substr(0, 2), 1, {0}},
        {"aTabToItsStop", "ab\tcd", 8.5, {0, 3}},
        {"empty", "", 5, {0}},
    };
    std::vector<int> starts;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        WrapLine(c.line, advances, c.cells * cell, starts);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(WrappedRowsTest, TheTextPaneShowsEveryLineWholeAndScrollsItsRows)
{
    MakePanes();
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(Paragraph(30, Tag('w', i, 'x')));
    SetText(lines);
    Settle();
    ASSERT_TRUE(m_pText->IsWrapping());
    EXPECT_FALSE(m_pResult->IsWrapping());
    const int h = m_pText->GetTextMetrics().tmHeight;
    const std::uint64_t rows = m_pText->GetRowCount();
    EXPECT_GT(rows, 400u);
    // Every row is whole in the pane: no sideways scrolling.
    EXPECT_EQ(m_pText->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(m_pText->GetTotalSize().height(), static_cast<int>(rows) * h);
    const CCellAdvances advances(*m_pText->GetDisplayFont(), m_pText->viewport());
    const std::vector<CPaneRow> shown = m_pText->RowsFrom(0, static_cast<int>(rows));
    ASSERT_EQ(shown.size(), rows);
    for (const CPaneRow& row : shown) {
        const std::string_view line = m_pDoc->m_textList.GetRow(row.nEntry);
        const std::string_view bytes = line.substr(row.span.nBegin, row.span.nEnd - row.span.nBegin);
        // The trailing space may hang past the edge.
        const std::string_view drawn = bytes.substr(0, bytes.find_last_not_of(' ') + 1);
        EXPECT_LE(LineWidth(drawn, advances), m_pText->viewport()->width() + 0.01) << bytes;
    }
    // The last row can be reached with the keys.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(m_pText.get(), &end);
    const std::vector<CPaneRow> last = m_pText->RowsFrom(m_pText->GetTopRow(), m_pText->viewport()->height() / h + 2);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().nEntry, 199u);
    EXPECT_EQ(last.back().span.nEnd, static_cast<int>(lines.back().size()));
}

TEST_F(WrappedRowsTest, ADoubleClickOnASecondRowPicksTheWordDrawnThere)
{
    MakePanes();
    SetText({Paragraph(40, "alpha"), "next"});
    Settle();
    const std::vector<CPaneRow> rows = m_pText->RowsFrom(0, 3);
    ASSERT_GE(rows.size(), 2u);
    ASSERT_EQ(rows[1].nEntry, 0u);
    const std::string line(m_pDoc->m_textList.GetRow(0));
    // The first word of the second row, a few pixels in.
    const std::size_t begin = static_cast<std::size_t>(rows[1].span.nBegin);
    const std::string expected = line.substr(begin, line.find(' ', begin) - begin);
    const int h = m_pText->GetTextMetrics().tmHeight;
    EXPECT_EQ(m_pText->WordAt(QPoint(3, 1 + h + h / 2)).value_or("(none)"), expected);
    // The third text row is the next line only once the paragraph's rows end.
    const int nextRow = static_cast<int>(m_pText->GetRowCount()) - 1;
    EXPECT_EQ(m_pText->WordAt(QPoint(3, 1 + nextRow * h + h / 2)).value_or("(none)"), "next");
}

TEST_F(WrappedRowsTest, AResizeAndAFontChangeRewrapAndKeepTheTopLine)
{
    MakePanes();
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(Paragraph(25, Tag('p', i, 'q')));
    SetText(lines);
    Settle();
    const std::uint64_t wide = m_pText->GetRowCount();
    m_pText->ScrollToRow(m_pText->RowsFrom(0, static_cast<int>(wide)).size() / 2);
    const std::size_t topEntry = m_pText->RowsFrom(m_pText->GetTopRow(), 1).front().nEntry;
    // Start the view at the line's first row, as a reader who scrolled there.
    for (std::uint64_t row = m_pText->GetTopRow(); row > 0; --row) {
        if (m_pText->RowsFrom(row - 1, 1).front().nEntry != topEntry)
            break;
        m_pText->ScrollToRow(row - 1);
    }

    m_pText->resize(m_pText->width() - 120, m_pText->height());
    Settle();
    EXPECT_GT(m_pText->GetRowCount(), wide);
    const CPaneRow afterResize = m_pText->RowsFrom(m_pText->GetTopRow(), 1).front();
    EXPECT_EQ(afterResize.nEntry, topEntry);
    EXPECT_EQ(afterResize.span.nBegin, 0);

    m_dialogs.m_font = [](LOGFONT& lf, COLORREF&) {
        lf.lfHeight = -22;
        return true;
    };
    EXPECT_TRUE(m_pText->OnCommand(ID_FONT));
    Settle();
    const CPaneRow afterFont = m_pText->RowsFrom(m_pText->GetTopRow(), 1).front();
    EXPECT_EQ(afterFont.nEntry, topEntry);
    EXPECT_EQ(afterFont.span.nBegin, 0);

    // Wrapping off: one row per line again, the same line on top.
    ASSERT_TRUE(WriteProfileString("Option", "Wrap", "0"));
    m_pDoc->UpdateAllViews();
    Settle();
    EXPECT_FALSE(m_pText->IsWrapping());
    EXPECT_EQ(m_pText->GetRowCount(), 300u);
    EXPECT_EQ(m_pText->GetTopRow(), topEntry);
}

TEST_F(WrappedRowsTest, TheColourStateOfARowCarriesOverFromTheRowsBefore)
{
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));
    MakePanes();
    // Highlighted from the ESC on, over the break.
    SetText({"plain words and then \x1b" + Paragraph(30, "marked")});
    Settle();
    const std::vector<CPaneRow> rows = m_pText->RowsFrom(0, 3);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_FALSE(rows[0].span.bHighlight);
    EXPECT_TRUE(rows[1].span.bHighlight);
    const QImage image = Grab(*m_pText);
    const int h = m_pText->GetTextMetrics().tmHeight;
    EXPECT_GT(ShareOf(image, QRect(0, 1 + h, 30, h), qRgb(255, 0, 0)), 0.3);
}

TEST_F(WrappedRowsTest, ALongTextIsPaintedBeforeEveryRowIsMeasuredAndItsRowsComeOutTheSame)
{
    MakePanes();
    const std::vector<std::string> lines = LongText(20000, 'a');
    SetText(lines);
    const std::vector<std::uint64_t> first = FirstRows(lines);
    ASSERT_GT(first.back(), 30000u);
    // The first screen is there, and right, before the rest is measured.
    ASSERT_TRUE(m_pText->IsMeasuringRows());
    const std::vector<CPaneRow> top = m_pText->RowsFrom(0, 40);
    ASSERT_EQ(top.size(), 40u);
    std::size_t entry = 0;
    for (std::uint64_t row = 0; row < top.size(); ++row) {
        while (first[entry + 1] <= row)
            ++entry;
        EXPECT_EQ(top[row].nEntry, entry) << row;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_pText->IsMeasuringRows(), 10000);
    // The scroll range took every row without being asked for the count,
    // at the width the pane has now (its scroll bar came meanwhile).
    const std::vector<std::uint64_t> final = FirstRows(lines);
    const int h = m_pText->GetTextMetrics().tmHeight;
    EXPECT_EQ(m_pText->GetTotalSize().height(), static_cast<int>(final.back()) * h);
    EXPECT_EQ(m_pText->GetRowCount(), final.back());
    for (const std::size_t line : {std::size_t{4096}, std::size_t{4097}, std::size_t{12345}, std::size_t{15000}}) {
        m_pText->ScrollToPlace({line, 0});
        EXPECT_EQ(m_pText->GetTopRow(), final[line]) << line;
    }
}

TEST_F(WrappedRowsTest, WhileRowsAreMeasuredTheLineOnTopStaysAndTheEndStaysTheEnd)
{
    MakePanes();
    const std::vector<std::string> lines = LongText(20000, 'b');
    // Once, so that the pane has its scroll bar and keeps its width.
    SetText(lines);
    QTRY_VERIFY_WITH_TIMEOUT(!m_pText->IsMeasuringRows(), 10000);
    const std::vector<std::uint64_t> first = FirstRows(lines);
    const int h = m_pText->GetTextMetrics().tmHeight;
    const auto topRow = [&] { return m_pText->RowsFrom(m_pText->GetTopRow(), 1).front(); };
    QScrollBar* bar = m_pText->verticalScrollBar();
    // The last line's last row is in view, and the bar at its end.
    const auto atTheEnd = [&] {
        const int inView = m_pText->viewport()->height() / h;
        const std::vector<CPaneRow> shown = m_pText->RowsFrom(m_pText->GetTopRow(), inView + 2);
        return bar->value() == bar->maximum() && !shown.empty() && shown.back().nEntry == lines.size() - 1 &&
               shown.back().span.nEnd == static_cast<int>(lines.back().size()) &&
               m_pText->GetTopRow() + static_cast<std::uint64_t>(inView) >= first.back() - 1;
    };

    // A row far below those measured: the line shown there stays on top.
    SetText(lines);
    ASSERT_TRUE(m_pText->IsMeasuringRows());
    // Among the rows estimated: past the lines measured first, before the end.
    const std::uint64_t row = 25000;
    ASSERT_GT(row, first[4097]);
    ASSERT_LT(static_cast<int>(row * static_cast<std::uint64_t>(h)), bar->maximum());
    m_pText->ScrollToRow(row);
    const CPaneRow far = topRow();
    EXPECT_EQ(far.span.nBegin, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_pText->IsMeasuringRows(), 10000);
    EXPECT_EQ(topRow().nEntry, far.nEntry);
    EXPECT_EQ(topRow().span.nBegin, 0);
    EXPECT_EQ(m_pText->GetTopRow(), first[far.nEntry]);

    // The bar dragged to its end, or Ctrl+End: the rest is measured first,
    // the last line's last row comes in view at once and stays there.
    SetText(lines);
    ASSERT_TRUE(m_pText->IsMeasuringRows());
    bar->setValue(bar->maximum());
    EXPECT_FALSE(m_pText->IsMeasuringRows());
    EXPECT_TRUE(atTheEnd());
    Settle();
    EXPECT_TRUE(atTheEnd());

    SetText(lines);
    ASSERT_TRUE(m_pText->IsMeasuringRows());
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(m_pText.get(), &end);
    EXPECT_FALSE(m_pText->IsMeasuringRows());
    EXPECT_TRUE(atTheEnd());
    const std::uint64_t endTop = m_pText->GetTopRow();
    Settle();
    EXPECT_EQ(m_pText->GetTopRow(), endTop);
}

TEST_F(WrappedRowsTest, ATextReplacedWhileItsRowsAreMeasuredIsMeasuredAnew)
{
    MakePanes();
    SetText(LongText(20000, 'c'));
    ASSERT_TRUE(m_pText->IsMeasuringRows());
    m_pText->ScrollToRow(60000);
    // Another text, then none, then a short one, each before a step ran.
    SetText(LongText(9000, 'd'));
    SetText({});
    EXPECT_FALSE(m_pText->IsMeasuringRows());
    const std::vector<std::string> lines = LongText(30, 'e');
    SetText(lines);
    Settle();
    QTRY_VERIFY_WITH_TIMEOUT(!m_pText->IsMeasuringRows(), 10000);
    EXPECT_EQ(m_pText->GetTopRow(), 0u);
    EXPECT_EQ(m_pText->GetRowCount(), FirstRows(lines).back());
}

}  // namespace
