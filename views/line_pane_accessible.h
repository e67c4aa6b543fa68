#pragma once
// What screen readers and AT-SPI tools see of a pane: a read-only, multi-line
// text, with the place of every character on the screen. With WholeText it
// is the whole list (entries joined by LF, fetched by range) with a caret;
// else the rows visible in the pane (rows joined by LF). Either way a result
// line is without its CR LF and ESC bytes are left out, as painted.

#include <QAccessibleWidget>

#include <cstdint>
#include <vector>

#include "views/row_layout.h"

class CLinePane;

// Registers the interface for every pane; called by the pane's constructor,
// does its work once.
void InstallLinePaneAccessibility();

// Where the panes' events for assistive technology go: to Qt, which passes
// them on while a client listens, or to the sink a test sets (null: Qt).
using AccessibilityEventSink = void (*)(QAccessibleEvent* event);
AccessibilityEventSink SetAccessibilityEventSink(AccessibilityEventSink sink);
// Whether an event would reach anyone: the panes skip building it if not.
bool AccessibilityEventsWanted();
void SendAccessibilityEvent(QAccessibleEvent* event);

class CLinePaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CLinePaneAccessible(CLinePane* pPane);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface; no selection.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    // Over the lines they need only (the defaults read the whole text).
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;

    // One visible row as the pane lays it out.
    struct SRow {
        int nStart = 0;  // offset of the row's first unit in the visible text
        std::size_t nEntry = 0;
        int nEntryUnit = 0;  // index of the row's first unit in its entry's text
        int y = 0;       // top, in viewport pixels
        CRowLayout layout;
        QString text;
        // Per unit of `text`: its run and its index within the run's text.
        std::vector<std::pair<int, int>> units;
    };
    struct SVisibleText {
        QString text;
        std::vector<SRow> rows;
        int h = 1;
    };
    SVisibleText VisibleText() const;

private:
    CLinePane* Pane() const;
    static bool WholeText();
    // The row holding `offset`, or nullptr (the LF between rows included).
    static const SRow* RowAt(const SVisibleText& visible, int offset);
    // The visible row that shows unit `unit` of entry `entry`, or nullptr.
    static const SRow* RowOfUnit(const SVisibleText& visible, std::size_t entry, int unit);
    QRect RectOf(const SVisibleText& visible, const SRow& row, int unit) const;
    // The visible row and its unit under a global point, or nullptr.
    const SRow* RowAtPoint(const SVisibleText& visible, const QPoint& point, int* pUnit) const;
    // The stretch of `boundary` around `offset` of the whole text: a
    // character, a word or a gap between words (in its line), or a line
    // with its LF; false when the offset lies outside the text.
    bool Segment(std::int64_t offset, QAccessible::TextBoundaryType boundary, std::int64_t* pStart,
                 std::int64_t* pEnd) const;
};
