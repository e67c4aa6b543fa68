#pragma once
// What screen readers and AT-SPI tools see of a pane: a read-only, multi-line
// text whose content is the rows visible in the pane, laid out as the pane
// paints them (rows joined by LF, a result line without its CR LF, ESC bytes
// left out), with the place of every character on the screen.

#include <QAccessibleWidget>

#include <vector>

#include "views/row_layout.h"

class CLinePane;

// Registers the interface for every pane; called by the pane's constructor,
// does its work once.
void InstallLinePaneAccessibility();

class CLinePaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CLinePaneAccessible(CLinePane* pPane);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface: the visible rows; no selection, no caret.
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

    // One visible row as the pane lays it out.
    struct SRow {
        int nStart = 0;  // offset of the row's first unit in the whole text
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
    // The row holding `offset`, or nullptr (the LF between rows included).
    static const SRow* RowAt(const SVisibleText& visible, int offset);
};
