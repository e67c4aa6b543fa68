// The panes' accessible text with WholeText: every line of the list, read by
// range, with line, word and character stretches, a caret that the scroll
// keys and the double-click move, and the events a load and a lookup send.
#include <QAccessible>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_fixture.h"
#include "profile/reading_options.h"
#include "views/line_pane_accessible.h"
#include "views/row_layout.h"

namespace {

// Accessibility events are copied into these records by RecordEvent as they are sent, since an
// event object need not outlive the call that delivers it. The fixture installs RecordEvent as the
// event sink before the panes are made, and its Events helper picks out the records of one pane
// and one type. The tests change the list, press keys or click, then compare the pane's accessible
// text and these records with text they decode themselves from the same lines.
struct CEventSeen {
    QAccessible::Event type;
    QObject* pObject;
    int nPosition;  // the caret or the change position
    QString text;   // inserted
};
// RecordEvent is given nothing but the event, so the list it appends to lives outside the fixture
// and has to be emptied between tests.
std::vector<CEventSeen> g_events;

void RecordEvent(QAccessibleEvent* event)
{
    // The position stays -1 and the text empty for what a type does not carry: a caret event has
    // no text.
    CEventSeen seen{event->type(), event->object(), -1, QString()};
    // The event's type tells which class it is, which is what the casts below rely on.
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        seen.nPosition = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextInserted:
        seen.nPosition = static_cast<QAccessibleTextInsertEvent*>(event)->changePosition();
        seen.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextUpdated:
        seen.nPosition = static_cast<QAccessibleTextUpdateEvent*>(event)->changePosition();
        // Only the new text of an update is kept, not the text it replaced.
        seen.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        break;
    // Focus, scrolling and other events leave here without being recorded.
    default: return;
    }
    g_events.push_back(seen);
}

class PaneWholeTextTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        g_events.clear();
        // The sink in place before is kept and put back in TearDown.
        m_previousSink = SetAccessibilityEventSink(RecordEvent);
    }
    void TearDown() override
    {
        // Put back first, so that events sent while the panes are destroyed no longer reach the
        // list.
        SetAccessibilityEventSink(m_previousSink);
        g_events.clear();
        CPaneTest::TearDown();
    }

    // Null if the pane has no accessible interface or that interface offers no text; the tests
    // assert on it before use.
    static QAccessibleTextInterface* Text(CLinePane& pane)
    {
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(&pane);
        return pInterface ? pInterface->textInterface() : nullptr;
    }
    // The events of one type the pane sent since the last call.
    static std::vector<CEventSeen> Events(CLinePane& pane, QAccessible::Event type)
    {
        std::vector<CEventSeen> events;
        for (const CEventSeen& seen : g_events) {
            if (seen.pObject == &pane && seen.type == type)
                events.push_back(seen);
        }
        // The whole list is emptied, other types and the other pane included. A call whose result
        // is not used therefore serves to drop everything sent so far.
        g_events.clear();
        return events;
    }

    // Lines of ASCII and of Japanese by turns, numbered.
    static std::vector<std::string> NumberedLines(int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(i % 3 == 1 ? "\x93\xfa\x96\x7b " + std::to_string(i) : "line " + std::to_string(i));
        return lines;
    }
    // Builds the text the pane should give, without using the pane's own code: each line decoded
    // from CP932, one LF between lines and none after the last. With bDropLineEnd the last two
    // bytes of each line are cut off unseen, so every line passed must end in CR LF.
    static QString Joined(const std::vector<std::string>& lines, bool bDropLineEnd)
    {
        QStringList decoded;
        for (const std::string& line : lines) {
            const std::string shown = bDropLineEnd ? line.substr(0, line.size() - 2) : line;
            decoded << QString::fromStdString(Cp932ToUtf8(shown));
        }
        return decoded.join(QLatin1Char('\n'));
    }

    AccessibilityEventSink m_previousSink = nullptr;
};

TEST_F(PaneWholeTextTest, RowTextIsWhatTheLayoutShows)
{
    // The units the accessible text gives a line are those of the runs the
    // pane paints, with their bytes.
    const char* const lines[] = {
        "plain",
        "\x93\xfa\x96\x7b and ESC\x1bmarked\x1b",
        "tab\there\x01",
        "bad \x81 lead \xff and \x82",  // undecodable bytes: one mark each
        "\xb1\xb2\xb3 half-width",
        "lead \x93\tbefore a tab, \x82\x1b before ESC \x82",
        "word /\x8d\x60/\r\n",
        "ESC at the end\r\n\x1b",
        "x\x1b\r\n",
        "\r\n",
        "",
    };
    // Only a device for the layout to measure the font on; nothing is painted on it.
    QImage device(10, 10, QImage::Format_RGB32);
    const QFont font;
    // Each line is tried both ways, also those without a CR LF to drop and those where an ESC
    // stands next to it.
    for (const bool drop : {false, true}) {
        for (const char* line : lines) {
            const std::string_view bytes(line);
            const CRowLayout layout(bytes, drop, font, &device, 8);
            QString shown;
            std::vector<int> offsets;
            // A line may be split into several runs. Joined in order they give the whole row, and
            // offsets gives for each unit of text the byte it came from.
            for (const CRowRun& run : layout.Runs()) {
                shown.append(run.text);
                offsets.insert(offsets.end(), run.offsets.begin(), run.offsets.end());
            }
            // The span covers the line from its first byte to its last, so the result can be
            // compared with all runs of the layout.
            const CDecodedText text = RowText(bytes, CRowSpan{0, static_cast<int>(bytes.size()), false}, drop);
            EXPECT_EQ(text.text, shown) << line << " drop " << drop;
            EXPECT_EQ(text.offsets, offsets) << line << " drop " << drop;
            // The length is asked for separately and has to agree with the decoded text in every
            // case, as offsets of later lines are built from such lengths.
            EXPECT_EQ(RowTextLength(bytes, drop), shown.size()) << line << " drop " << drop;
        }
    }
}

TEST_F(PaneWholeTextTest, OffsetsCoverTheWholeListReadByRange)
{
    MakePanes();
    const std::vector<std::string> lines = NumberedLines(3000);
    SetText(lines);
    Settle();
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    // A load reads no further than the lines its event tells of.
    EXPECT_LE(m_pText->TextIndex().CountedLines(), 2 * CLineTextIndex::kBlockLines);
    const QString all = Joined(lines, false);
    // Line 900 is read without the lines after it being counted.
    const int at900 = static_cast<int>(all.indexOf(QStringLiteral("line 900")));
    EXPECT_EQ(pText->text(at900, at900 + 8), QStringLiteral("line 900"));
    // Counting goes only somewhat beyond the line asked for: fewer than 1200 of the 3000 lines are
    // counted at this point.
    EXPECT_LT(m_pText->TextIndex().CountedLines(), 1200u);

    // The length needs every line to be counted, so it is asked for only after the check on how
    // few lines were.
    EXPECT_EQ(pText->characterCount(), all.size());
    const int n = static_cast<int>(all.size());
    // Ranges within a line, across many lines, and past either end. Those past an end are clipped:
    // from n - 3 to n + 50 gives the last three units, from -5 to 4 the first four.
    const int ranges[][2] = {{0, 0},     {0, 5},          {3, 40}, {250, 2600}, {2590, 2610},
                             {n - 7, n}, {n - 3, n + 50}, {0, n},  {-5, 4}};
    for (const auto& range : ranges) {
        const int from = std::max(0, range[0]);
        const int to = std::min(n, range[1]);
        EXPECT_EQ(pText->text(range[0], range[1]), all.mid(from, to - from)) << range[0] << ".." << range[1];
    }
    // An end of -1 is not clipped to 0 but means up to the end of the text.
    EXPECT_EQ(pText->text(0, -1), all);

    // The result pane leaves out each CR LF; an append extends the text.
    std::vector<std::string> results = {"harbour /\x8d\x60/\r\n", "look up /\x92\xb2\x82\xd7\x82\xe9/\r\n"};
    SetResults(results);
    QAccessibleTextInterface* pResult = Text(*m_pResult);
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(pResult->text(0, pResult->characterCount()), Joined(results, true));
    results.push_back("of /\x82\xcc/\r\n");
    // The list and the local copy grow by the same line. The pane learns of it through
    // UpdateAllViews, and the text must then include it.
    m_pDoc->m_resultList.AddTail(results.back());
    m_pDoc->UpdateAllViews();
    EXPECT_EQ(pResult->text(0, pResult->characterCount()), Joined(results, true));
    // A list filled anew is counted anew.
    SetText({"new", "text"});
    // Three units, one LF and four units make 8; anything left from the 3000 lines counted before
    // would show here.
    EXPECT_EQ(pText->characterCount(), 8);
    EXPECT_EQ(pText->text(0, 8), QStringLiteral("new\ntext"));
}

TEST_F(PaneWholeTextTest, LinesWordsAndCharactersAroundAnOffset)
{
    MakePanes(false);
    SetText({"first line", "the second, line", "", "last"});
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    // "first line\n" 0..11, "the second, line\n" 11..28, "\n" 28..29, "last" 29..33.
    struct {
        int offset;
        QAccessible::TextBoundaryType boundary;
        const char* before;
        const char* at;
        const char* after;
        // Where the stretch around the offset begins. Only that stretch has its bounds checked;
        // the ones before and after are compared by text.
        int atStart;
    } const cases[] = {
        {0, QAccessible::LineBoundary, "", "first line\n", "the second, line\n", 0},
        {10, QAccessible::LineBoundary, "", "first line\n", "the second, line\n", 0},  // the LF
        {15, QAccessible::LineBoundary, "first line\n", "the second, line\n", "\n", 11},
        {28, QAccessible::LineBoundary, "the second, line\n", "\n", "last", 28},
        {31, QAccessible::LineBoundary, "\n", "last", "", 29},
        {33, QAccessible::LineBoundary, "last", "last", "", 29},  // the end
        {15, QAccessible::WordBoundary, " ", "second", ",", 15},
        {6, QAccessible::WordBoundary, " ", "line", "\n", 6},
        {12, QAccessible::CharBoundary, "t", "h", "e", 12},
        {33, QAccessible::CharBoundary, "t", "", "", 33},
    };
    // For offset 15 the line stretch starts at 11 and ends at 28, the 17 units of "the second,
    // line" with its LF. By word, spaces, commas and line ends are stretches of their own, so " "
    // comes before "second" and "," after it. At 33, past the last unit, the last line still
    // counts as the line there, while the character is empty.
    for (const auto& c : cases) {
        // Start values no stretch can have, so bounds left unset would fail.
        int start = -1, end = -1;
        EXPECT_EQ(pText->textAtOffset(c.offset, c.boundary, &start, &end), QString::fromUtf8(c.at))
            << c.offset << " " << c.boundary;
        EXPECT_EQ(start, c.atStart) << c.offset << " " << c.boundary;
        EXPECT_EQ(end - start, QString::fromUtf8(c.at).size()) << c.offset << " " << c.boundary;
        EXPECT_EQ(pText->textBeforeOffset(c.offset, c.boundary, &start, &end), QString::fromUtf8(c.before))
            << c.offset << " " << c.boundary;
        EXPECT_EQ(pText->textAfterOffset(c.offset, c.boundary, &start, &end), QString::fromUtf8(c.after))
            << c.offset << " " << c.boundary;
    }
}

TEST_F(PaneWholeTextTest, PlacesAreThoseOfTheRowsOnScreen)
{
    MakePanes();
    const std::vector<std::string> lines = NumberedLines(300);
    SetText(lines);
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    ASSERT_GT(h, 0);
    // The first row begins one pixel below the top of the scrolled area, so 1 + 50 * h brings row
    // 50 exactly to the upper edge, as the check against the viewport's origin requires.
    m_pText->verticalScrollBar()->setValue(1 + 50 * h);
    Settle();
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    const QString all = Joined(lines, false);
    const int line50 = static_cast<int>(all.indexOf(QStringLiteral("line 50")));
    // Character rectangles are in screen coordinates, so the viewport's corner is converted to
    // compare with them.
    const QPoint origin = m_pText->viewport()->mapToGlobal(QPoint(0, 0));
    // Line 50 is the top row; line 0 and line 299 are off screen.
    EXPECT_EQ(pText->characterRect(line50).topLeft(), origin);
    EXPECT_TRUE(pText->characterRect(0).isEmpty());
    EXPECT_TRUE(pText->characterRect(static_cast<int>(all.size()) - 1).isEmpty());
    // Each character of the top two lines is found again at its place.
    const int end = static_cast<int>(all.indexOf(QLatin1Char('\n'), all.indexOf(QLatin1Char('\n'), line50) + 1));
    // Line ends are passed over, having no character drawn. For all others the way from offset to
    // rectangle and back must end at the same offset, over a line of ASCII and the one after it.
    for (int i = line50; i < end; ++i) {
        if (all.at(i) == QLatin1Char('\n'))
            continue;
        const QRect rect = pText->characterRect(i);
        ASSERT_FALSE(rect.isEmpty()) << i;
        // The centre is used because a point on the edge could belong to either of two neighbours.
        EXPECT_EQ(pText->offsetAtPoint(rect.center()), i) << i;
    }
}

TEST_F(PaneWholeTextTest, AWrappedLineKeepsItsOffsetsOnEveryRow)
{
    // Offsets count lines, not rows: the rows of a wrapped line go on
    // counting where the row above ended.
    ASSERT_TRUE(WriteProfileString("Option", "Wrap", "1"));
    // The Wrap option is stored before the panes are made, so that they start with it.
    MakePanes();
    std::string longLine;
    for (int i = 0; i < 12; ++i)
        longLine += "word" + std::to_string(i) + " \x93\xfa\x96\x7b ";
    SetText({"short", longLine, "end"});
    Settle();
    ASSERT_TRUE(m_pText->IsWrapping());
    // Three lines without wrapping are three rows. More than four means that the long line takes
    // at least three, so there is a row with a wrapped one both above and below it.
    ASSERT_GT(m_pText->GetRowCount(), 4u);
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    const QString all = Joined({"short", longLine, "end"}, false);
    // Wrapping adds nothing to the text: no LF stands where a row breaks.
    ASSERT_EQ(pText->text(0, pText->characterCount()), all);
    int lastTop = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i) == QLatin1Char('\n'))
            continue;
        const QRect rect = pText->characterRect(i);
        ASSERT_FALSE(rect.isEmpty()) << i;
        EXPECT_EQ(pText->offsetAtPoint(rect.center()), i) << i;
        // Going through the offsets, the rows may stay level or go down but not back up, so
        // offsets follow the order of the rows on screen.
        EXPECT_GE(rect.top(), lastTop) << i;
        lastTop = rect.top();
    }
}

TEST_F(PaneWholeTextTest, TheCaretFollowsTheTopLineAndScrollsItsLineIntoSight)
{
    MakePanes();
    const std::vector<std::string> lines = NumberedLines(400);
    SetText(lines);
    Settle();
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->cursorPosition(), 0);
    m_pText->setFocus();
    CLineTextIndex& index = m_pText->TextIndex();
    // Drops what the load and the focus change may have sent, so that the first key starts from an
    // empty list.
    Events(*m_pText, QAccessible::TextCaretMoved);
    // Each key: the caret at the start of the top row's line, and one event.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier},
                {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Up, Qt::NoModifier},   {Qt::Key_PageUp, Qt::NoModifier},
                {Qt::Key_Home, Qt::ControlModifier}};
    std::size_t previousTop = 0;
    for (const auto& k : keys) {
        QTest::keyClick(m_pText.get(), static_cast<Qt::Key>(k.key), k.mods);
        // The list entry the top row belongs to, read after the key has scrolled the pane.
        const std::size_t top = m_pText->GetTopPlace().nEntry;
        // The index turns the line into its offset in the whole text, also for lines that were not
        // counted at the load.
        const int start = static_cast<int>(index.LineStart(top));
        EXPECT_EQ(pText->cursorPosition(), start) << "key " << k.key;
        // The text at that offset must look like the start of a line from NumberedLines, which
        // shows that the index and the text agree.
        EXPECT_TRUE(pText->text(start, start + 5) == QStringLiteral("line ") ||
                    pText->text(start, start + 3) == QString::fromUtf8("日本 "))
            << "key " << k.key;
        const std::vector<CEventSeen> moved = Events(*m_pText, QAccessible::TextCaretMoved);
        ASSERT_EQ(moved.size(), 1u) << "key " << k.key;
        EXPECT_EQ(moved.front().nPosition, start) << "key " << k.key;
        if (k.key == Qt::Key_End) {
            // Ctrl+End has to leap far ahead of the page-down before it, with 400 lines in the
            // list.
            EXPECT_GT(top, previousTop + 100);
        }
        previousTop = top;
    }
    // The last key was Ctrl+Home, so the list is back at its first line.
    EXPECT_EQ(previousTop, 0u);

    // Set from outside, the caret's line comes into sight.
    const int at = static_cast<int>(index.LineStart(250)) + 3;
    pText->setCursorPosition(at);
    EXPECT_EQ(pText->cursorPosition(), at);
    const std::size_t top = m_pText->GetTopPlace().nEntry;
    const int shown = m_pText->viewport()->height() / m_pText->GetTextMetrics().tmHeight;
    EXPECT_LE(top, 250u);
    EXPECT_GT(top + static_cast<std::size_t>(shown), 250u);
    EXPECT_FALSE(pText->characterRect(at).isEmpty());
    // Bringing the line into sight scrolls the pane, and scrolling by key moves the caret too;
    // still only one event may be sent for the call.
    EXPECT_EQ(Events(*m_pText, QAccessible::TextCaretMoved).size(), 1u);
    // A list filled anew puts it back at the start.
    SetText({"other"});
    EXPECT_EQ(pText->cursorPosition(), 0);
}

TEST_F(PaneWholeTextTest, TheDoubleClickedWordTakesTheCaret)
{
    UseDictionary("harbour /x/\r\n");
    MakePanes();
    SetText({"first line", "the harbour of"});
    Settle();
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    // "first line\n" is 11 units; "harbour" starts 4 units into line 1.
    const int harbour = 11 + 4;
    // The "b" in the middle of "harbour". The click lands inside the word, so a caret set to the
    // clicked character instead of the word's start would be noticed.
    const QRect of = pText->characterRect(harbour + 3);
    ASSERT_FALSE(of.isEmpty());
    Events(*m_pText, QAccessible::TextCaretMoved);
    // The rectangle is in screen coordinates and the click is given in those of the viewport,
    // hence the conversion back.
    QTest::mouseDClick(m_pText->viewport(), Qt::LeftButton, Qt::NoModifier,
                       m_pText->viewport()->mapFromGlobal(of.center()));
    Settle();
    EXPECT_EQ(pText->cursorPosition(), harbour);
    const std::vector<CEventSeen> moved = Events(*m_pText, QAccessible::TextCaretMoved);
    // More caret events may follow the lookup; the first one has to be that of the word.
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.front().nPosition, harbour);
}

TEST_F(PaneWholeTextTest, ALoadAndAnAppendAreTold)
{
    MakePanes();
    // Drops the events sent while the panes were made, so that the load's can be counted.
    Events(*m_pText, QAccessible::TextUpdated);
    // A load: the text from 0, at most a few thousand units of it.
    const std::vector<std::string> lines = NumberedLines(5000);
    SetText(lines);
    const std::vector<CEventSeen> loaded = Events(*m_pText, QAccessible::TextUpdated);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.front().nPosition, 0);
    const QString all = Joined(lines, false);
    EXPECT_GT(loaded.front().text.size(), 1000);
    // The event holds only the beginning of the text, which keeps a large load quick to announce;
    // the rest is read by range when asked for.
    EXPECT_LT(loaded.front().text.size(), all.size());
    EXPECT_TRUE(all.startsWith(loaded.front().text));

    // Lines appended to the results: inserted from the LF after the last line.
    SetResults({"harbour /\x8d\x60/\r\n"});
    // Calling Events here also empties the list, so what is found next comes from the append
    // alone.
    ASSERT_EQ(Events(*m_pResult, QAccessible::TextUpdated).size(), 1u);
    m_pDoc->m_resultList.AddTail("of /\x82\xcc/\r\n");
    m_pDoc->UpdateAllViews();
    const std::vector<CEventSeen> inserted = Events(*m_pResult, QAccessible::TextInserted);
    ASSERT_EQ(inserted.size(), 1u);
    // The insertion point is the length of the old text without its CR LF: seven letters, a space
    // and three units make 11.
    EXPECT_EQ(inserted.front().nPosition, QString::fromUtf8("harbour /港/").size());
    // The LF that now parts the two lines belongs to the insertion, since the last line has none
    // after it. The new line's own CR LF is left out.
    EXPECT_EQ(inserted.front().text, QString::fromUtf8("\nof /の/"));
    // Nothing new, nothing told.
    m_pDoc->UpdateAllViews();
    EXPECT_TRUE(Events(*m_pResult, QAccessible::TextInserted).empty());
}

TEST_F(PaneWholeTextTest, OffItIsTheVisibleRowsWithoutACaret)
{
    // Switched off before the panes are made, so that they start without the whole text.
    ASSERT_TRUE(SetReadingOption(EReadingOption::readWholeText, false));
    MakePanes();
    SetText(NumberedLines(400));
    Settle();
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    const int h = m_pText->GetTextMetrics().tmHeight;
    // Rows joined by LF are one more than the LFs. The first pixel above the rows is taken off the
    // height and the rest rounded up, so a row cut off at the bottom counts: with a height of 100
    // and rows of 13, (100 + 13 - 2) / 13 = 8.
    EXPECT_EQ(pText->text(0, pText->characterCount()).count(QLatin1Char('\n')) + 1,
              (m_pText->viewport()->height() + h - 2) / h);
    m_pText->setFocus();
    QTest::keyClick(m_pText.get(), Qt::Key_PageDown);
    // The page-down scrolls the rows, but the caret position stays at 0 and no caret event is
    // sent, unlike with the whole text on.
    EXPECT_EQ(pText->cursorPosition(), 0);
    EXPECT_TRUE(Events(*m_pText, QAccessible::TextCaretMoved).empty());
    EXPECT_TRUE(Events(*m_pText, QAccessible::TextUpdated).empty());
}

}  // namespace
