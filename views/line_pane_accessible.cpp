/*
 * Presents a line pane to assistive technology as read-only, multi-line text. With the whole-text
 * option on, offsets count through the entire list by way of the pane's text index; with it off,
 * they count through the rows now on screen, which VisibleText gathers afresh for each query.
 * Screen geometry comes from that gathering in both modes, so whole-text offsets are first turned
 * into an entry and a unit and then matched to a visible row. The factory must be installed before
 * Qt can make these objects for panes, and accessibility events pass through one replaceable sink.
 */
#include "views/line_pane_accessible.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <utility>

#include "profile/reading_options.h"
#include "views/line_pane.h"

namespace {

// Offsets are 64-bit in the text index but int in Qt's interface: larger ones stop at INT_MAX, and
// -1 passes through.
int ToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, -1, INT_MAX));
}

QAccessibleInterface* LinePaneFactory(const QString&, QObject* pObject)
{
    // The cast gives null for any other object, and the null return leaves that object to Qt's
    // other factories.
    if (auto* pPane = qobject_cast<CLinePane*>(pObject))
        return new CLinePaneAccessible(pPane);
    return nullptr;
}

// Shared by the whole process; while it is null, events go to Qt.
AccessibilityEventSink g_eventSink = nullptr;

}  // namespace

AccessibilityEventSink SetAccessibilityEventSink(AccessibilityEventSink sink)
{
    // The previous sink is handed back so that a caller can restore it.
    return std::exchange(g_eventSink, sink);
}

// A set sink counts as a listener even when no assistive technology is active.
bool AccessibilityEventsWanted()
{
    return g_eventSink != nullptr || QAccessible::isActive();
}

void SendAccessibilityEvent(QAccessibleEvent* event)
{
    if (g_eventSink)
        g_eventSink(event);
    else
        QAccessible::updateAccessibility(event);
}

void InstallLinePaneAccessibility()
{
    // The initializer of a function's static runs once, so repeated calls register the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(LinePaneFactory);
        return true;
    }();
    (void)installed;
}

CLinePaneAccessible::CLinePaneAccessible(CLinePane* pPane) : QAccessibleWidget(pPane, QAccessible::EditableText) {}

CLinePane* CLinePaneAccessible::Pane() const
{
    return static_cast<CLinePane*>(widget());
}

bool CLinePaneAccessible::WholeText()
{
    return IsReadingOptionOn(EReadingOption::readWholeText);
}

void* CLinePaneAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void pointer, so it must already point at the text interface base; a
    // plain `this` could have another address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CLinePaneAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // The role given to the constructor is EditableText, so the state has to say that the text
    // can't be changed.
    s.readOnly = true;
    s.multiLine = true;
    s.editable = false;
    return s;
}

QString CLinePaneAccessible::text(QAccessible::Text type) const
{
    // The value is the visible rows in both modes, even when offsets run over the whole list.
    if (type == QAccessible::Value)
        return VisibleText().text;
    return QAccessibleWidget::text(type);
}

// Gathers the rows that touch the viewport, partly shown ones included. With h = 16, scrollY = 40
// and a height of 100, first is 39 / 16 = 2 and end is 154 / 16 = 9: rows 2 to 8, row 2 starting
// at y = 33 - 40 = -7.
CLinePaneAccessible::SVisibleText CLinePaneAccessible::VisibleText() const
{
    SVisibleText visible;
    CLinePane* pPane = Pane();
    const QFont font = pPane->SelectedFont();
    const TEXTMETRIC tm = ::GetTextMetrics(QFontMetrics(font, pPane->viewport()));
    visible.h = std::max(1, tm.tmHeight);
    const int h = visible.h;
    const std::int64_t scrollY = pPane->ScrollY();
    const int height = pPane->viewport()->height();
    // Row k spans [1 + k h, 1 + (k + 1) h) in document pixels; wrapped rows
    // are rows of their own, as the pane paints them.
    const std::int64_t first = std::max<std::int64_t>(0, (scrollY - 1) / h);
    const std::int64_t end = (scrollY + height - 1 + h - 1) / h;
    if (first >= end)
        return visible;
    const std::vector<CPaneRow> rows =
        pPane->RowsFrom(static_cast<std::uint64_t>(first), static_cast<int>(end - first));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int64_t k = first + static_cast<std::int64_t>(i);
        CRowLayout layout = pPane->LayoutOf(rows[i], font, pPane->viewport());
        SRow row{0, rows[i].nEntry, 0, static_cast<int>(1 + k * h - scrollY), std::move(layout), QString(), {}};
        // A continuation row of a wrapped entry starts at a byte, while offsets count units of
        // decoded text. Decoding the entry up to that byte gives the unit the row starts at.
        if (rows[i].span.nBegin > 0) {
            const std::string_view entry = pPane->List().GetRow(rows[i].nEntry);
            row.nEntryUnit =
                static_cast<int>(RowText(entry, CRowSpan{0, rows[i].span.nBegin, false}, false).text.size());
        }
        const std::vector<CRowRun>& runs = row.layout.Runs();
        for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
            const CRowRun& run = runs[r];
            row.text.append(run.text);
            // Maps each unit of the row to its run and its place there: with runs of 3 and 2
            // units, unit 3 becomes (1, 0).
            for (int u = 0; u < run.text.size(); ++u)
                row.units.emplace_back(r, u);
        }
        // The test is on the rows, not the text, as an empty first row needs its break too. Rows
        // "abc" and "de" give "abc\nde" with starts 0 and 4; offset 3, the break, lies in neither
        // row.
        if (!visible.rows.empty())
            visible.text.append(QLatin1Char('\n'));
        row.nStart = static_cast<int>(visible.text.size());
        visible.text.append(row.text);
        visible.rows.push_back(std::move(row));
    }
    return visible;
}

// Null for a break between rows and for offsets outside the text.
const CLinePaneAccessible::SRow* CLinePaneAccessible::RowAt(const SVisibleText& visible, int offset)
{
    for (const SRow& row : visible.rows) {
        if (offset >= row.nStart && offset < row.nStart + row.text.size())
            return &row;
    }
    return nullptr;
}

void CLinePaneAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int CLinePaneAccessible::selectionCount() const
{
    return 0;
}

// The pane reports no selection, so requests to change one do nothing.
void CLinePaneAccessible::addSelection(int, int) {}

void CLinePaneAccessible::removeSelection(int) {}

void CLinePaneAccessible::setSelection(int, int, int) {}

int CLinePaneAccessible::cursorPosition() const
{
    // There is a caret in whole-text mode alone; otherwise it is reported at 0 and can't be moved.
    return WholeText() ? ToInt(Pane()->CaretOffset()) : 0;
}

void CLinePaneAccessible::setCursorPosition(int position)
{
    if (WholeText())
        Pane()->SetCaretOffset(position);
}

QString CLinePaneAccessible::text(int startOffset, int endOffset) const
{
    if (WholeText()) {
        CLineTextIndex& index = Pane()->TextIndex();
        // -1 reads to the end.
        return index.Text(startOffset, endOffset < 0 ? index.CharacterCount() : endOffset);
    }
    const QString all = VisibleText().text;
    if (endOffset < 0 || endOffset > all.size())
        endOffset = static_cast<int>(all.size());
    // endOffset is no longer negative here, which clamp needs. A reversed range comes out empty:
    // (4, 2) becomes (2, 2).
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int CLinePaneAccessible::characterCount() const
{
    if (WholeText())
        return ToInt(Pane()->TextIndex().CharacterCount());
    return static_cast<int>(VisibleText().text.size());
}

// Finds the visible row showing a unit of an entry. If an entry wraps into rows of 80 and 30
// units, their nEntryUnit values are 0 and 80, and unit 85 is in the second. Null when that part
// of the entry is off screen or the unit is past its text.
const CLinePaneAccessible::SRow* CLinePaneAccessible::RowOfUnit(const SVisibleText& visible, std::size_t entry,
                                                                int unit)
{
    for (const SRow& row : visible.rows) {
        if (row.nEntry == entry && unit >= row.nEntryUnit && unit < row.nEntryUnit + row.text.size())
            return &row;
    }
    return nullptr;
}

// `unit` counts from the row's start and must be below the size of row.units.
QRect CLinePaneAccessible::RectOf(const SVisibleText& visible, const SRow& row, int unit) const
{
    CLinePane* pPane = Pane();
    const auto [r, u] = row.units[static_cast<std::size_t>(unit)];
    const CRowRun& run = row.layout.Runs()[r];
    const int x = qRound(run.XOfUnit(u));
    // Both edges are rounded, rather than the width, so neighbours meet: edges at 7.4 and 14.8
    // give x = 7 and width 8, and the next unit starts at 15.
    const int width = qRound(run.XOfUnit(u + 1)) - x;
    // Only x still needs the scroll position taken off; row.y is relative to the viewport already.
    const QRect inViewport(x - pPane->GetScrollPosition().x(), row.y, width, visible.h);
    return QRect(pPane->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

QRect CLinePaneAccessible::characterRect(int offset) const
{
    const SVisibleText visible = VisibleText();
    if (WholeText()) {
        // Only a character on screen has a place.
        CLineTextIndex& index = Pane()->TextIndex();
        if (offset < 0 || index.LineCount() == 0)
            return QRect();
        const std::size_t line = index.LineAt(offset);
        const int unit = ToInt(offset - index.LineStart(line));
        const SRow* pRow = RowOfUnit(visible, line, unit);
        return pRow ? RectOf(visible, *pRow, unit - pRow->nEntryUnit) : QRect();
    }
    const SRow* pRow = RowAt(visible, offset);
    return pRow ? RectOf(visible, *pRow, offset - pRow->nStart) : QRect();
}

// Takes a point in screen coordinates. Sets *pUnit only when a unit is hit; beside the text the
// result is null.
const CLinePaneAccessible::SRow* CLinePaneAccessible::RowAtPoint(const SVisibleText& visible, const QPoint& point,
                                                                 int* pUnit) const
{
    CLinePane* pPane = Pane();
    const QPoint local = pPane->viewport()->mapFromGlobal(point);
    if (!pPane->viewport()->rect().contains(local))
        return nullptr;
    for (const SRow& row : visible.rows) {
        if (local.y() < row.y || local.y() >= row.y + visible.h)
            continue;
        const int x = local.x() + pPane->GetScrollPosition().x();
        // The unit drawn under x, through the layout the pane paints with.
        const std::vector<CRowRun>& runs = row.layout.Runs();
        for (int i = 0; i < static_cast<int>(row.units.size()); ++i) {
            const auto [r, u] = row.units[static_cast<std::size_t>(i)];
            const CRowRun& run = runs[r];
            // The right edge is excluded, so a shared edge belongs to the unit on its right.
            if (x >= run.XOfUnit(u) && x < run.XOfUnit(u + 1)) {
                *pUnit = i;
                return &row;
            }
        }
        // Rows don't overlap, so no later one can contain this y.
        return nullptr;
    }
    return nullptr;
}

int CLinePaneAccessible::offsetAtPoint(const QPoint& point) const
{
    const SVisibleText visible = VisibleText();
    int unit = 0;
    const SRow* pRow = RowAtPoint(visible, point, &unit);
    if (!pRow)
        return -1;
    // With the entry's line starting at 1000, its row at unit 80 and a hit on unit 5, the offset
    // is 1085.
    if (WholeText())
        return ToInt(Pane()->TextIndex().LineStart(pRow->nEntry) + pRow->nEntryUnit + unit);
    return pRow->nStart + unit;
}

void CLinePaneAccessible::scrollToSubstring(int startIndex, int)
{
    // Without whole text, offsets refer only to rows already on screen.
    if (!WholeText())
        return;
    CLineTextIndex& index = Pane()->TextIndex();
    if (index.LineCount() == 0 || startIndex < 0)
        return;
    const std::size_t line = index.LineAt(startIndex);
    const CDecodedText text = index.LineText(line);
    const std::int64_t unit = startIndex - index.LineStart(line);
    // An offset past the line's decoded units, such as its line break, scrolls to the line's first
    // byte.
    const int byte =
        unit < static_cast<std::int64_t>(text.offsets.size()) ? text.offsets[static_cast<std::size_t>(unit)] : 0;
    Pane()->ScrollIntoView(line, byte, byte + 1);
}

QString CLinePaneAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}

// Finds the stretch [*pStart, *pEnd) of the whole text that holds `offset`. On false the outputs
// are left untouched, which the callers rely on for their fallbacks.
bool CLinePaneAccessible::Segment(std::int64_t offset, QAccessible::TextBoundaryType boundary, std::int64_t* pStart,
                                  std::int64_t* pEnd) const
{
    CLineTextIndex& index = Pane()->TextIndex();
    const std::size_t count = index.LineCount();
    if (offset < 0 || count == 0)
        return false;
    const std::size_t line = index.LineAt(offset);
    const std::int64_t start = index.LineStart(line);
    const bool hasLf = line + 1 < count;
    const int length = index.LineLength(line);
    // Each line but the last owns the break after it: a line starting at 10 with 5 units covers
    // [10, 16), and unit 15 is the break.
    const std::int64_t end = start + length + (hasLf ? 1 : 0);
    if (offset >= end)
        return false;
    switch (boundary) {
    case QAccessible::CharBoundary:
        *pStart = offset;
        *pEnd = offset + 1;
        return true;
    case QAccessible::WordBoundary: {
        QString text = index.LineText(line).text;
        if (hasLf)
            text.append(QLatin1Char('\n'));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        const int at = static_cast<int>(offset - start);
        finder.setPosition(at);
        const int from = finder.isAtBoundary() ? at : static_cast<int>(finder.toPreviousBoundary());
        // toPreviousBoundary may have moved the finder, so it is set back before looking ahead. In
        // "ab cd", position 4 gives [3, 5); position 2 gives [2, 3), as the space is a stretch of
        // its own.
        finder.setPosition(at);
        const qsizetype to = finder.toNextBoundary();
        *pStart = start + std::max(0, from);
        *pEnd = start + (to < 0 ? text.size() : to);
        return true;
    }
    // Line requests land here too, so a wrapped entry is read as one line, whatever rows it takes
    // on screen.
    default:
        // A line is its paragraph and its sentence.
        *pStart = start;
        *pEnd = end;
        return true;
    }
}

QString CLinePaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    // Qt's own implementation works on text() and characterCount(), which in this mode cover the
    // visible rows.
    if (!WholeText() || boundaryType == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    std::int64_t start = offset;
    std::int64_t end = offset;
    // At the end of the text a line or a word is the last one.
    if (!Segment(offset, boundaryType, &start, &end) &&
        (boundaryType == QAccessible::CharBoundary || !Segment(offset - 1, boundaryType, &start, &end))) {
        start = end = offset;
    }
    *startOffset = ToInt(start);
    *endOffset = ToInt(end);
    return Pane()->TextIndex().Text(start, end);
}

// Finds the stretch at `offset`, then the one holding the unit just before it. With lines [0, 16)
// and [16, 30), offset 20 leads to unit 15 and so to [0, 16). From the first stretch the unit is
// -1, which Segment refuses, and the result is empty.
QString CLinePaneAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                              int* endOffset) const
{
    if (!WholeText() || boundaryType == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    std::int64_t start = offset;
    std::int64_t end = offset;
    std::int64_t before = offset - 1;  // past the end: the last stretch
    if (Segment(offset, boundaryType, &start, &end))
        before = start - 1;
    if (!Segment(before, boundaryType, &start, &end))
        start = end = offset;
    *startOffset = ToInt(start);
    *endOffset = ToInt(end);
    return Pane()->TextIndex().Text(start, end);
}

QString CLinePaneAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    if (!WholeText() || boundaryType == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    std::int64_t start = offset;
    std::int64_t end = offset;
    // A stretch's end is the next one's first offset: with lines [0, 16) and [16, 30), offset 5
    // gives 16 and then [16, 30). After the last stretch the second call fails and the range is
    // reset to empty.
    if (!Segment(offset, boundaryType, &start, &end) || !Segment(end, boundaryType, &start, &end))
        start = end = offset;
    *startOffset = ToInt(start);
    *endOffset = ToInt(end);
    return Pane()->TextIndex().Text(start, end);
}
