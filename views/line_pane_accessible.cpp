#include "views/line_pane_accessible.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

#include "views/line_pane.h"

namespace {

QAccessibleInterface* LinePaneFactory(const QString&, QObject* pObject)
{
    if (auto* pPane = qobject_cast<CLinePane*>(pObject))
        return new CLinePaneAccessible(pPane);
    return nullptr;
}

}  // namespace

void InstallLinePaneAccessibility()
{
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

void* CLinePaneAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CLinePaneAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.editable = false;
    return s;
}

QString CLinePaneAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return VisibleText().text;
    return QAccessibleWidget::text(type);
}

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
        SRow row{0, static_cast<int>(1 + k * h - scrollY), pPane->LayoutOf(rows[i], font, pPane->viewport()),
                 QString(), {}};
        const std::vector<CRowRun>& runs = row.layout.Runs();
        for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
            const CRowRun& run = runs[r];
            row.text.append(run.text);
            for (int u = 0; u < run.text.size(); ++u)
                row.units.emplace_back(r, u);
        }
        if (!visible.rows.empty())
            visible.text.append(QLatin1Char('\n'));
        row.nStart = static_cast<int>(visible.text.size());
        visible.text.append(row.text);
        visible.rows.push_back(std::move(row));
    }
    return visible;
}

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

void CLinePaneAccessible::addSelection(int, int) {}

void CLinePaneAccessible::removeSelection(int) {}

void CLinePaneAccessible::setSelection(int, int, int) {}

int CLinePaneAccessible::cursorPosition() const
{
    return 0;
}

void CLinePaneAccessible::setCursorPosition(int) {}

QString CLinePaneAccessible::text(int startOffset, int endOffset) const
{
    const QString all = VisibleText().text;
    if (endOffset < 0 || endOffset > all.size())
        endOffset = static_cast<int>(all.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int CLinePaneAccessible::characterCount() const
{
    return static_cast<int>(VisibleText().text.size());
}

QRect CLinePaneAccessible::characterRect(int offset) const
{
    const SVisibleText visible = VisibleText();
    const SRow* pRow = RowAt(visible, offset);
    if (!pRow)
        return QRect();
    CLinePane* pPane = Pane();
    const auto [r, u] = pRow->units[offset - pRow->nStart];
    const CRowRun& run = pRow->layout.Runs()[r];
    const int x = qRound(run.XOfUnit(u));
    const int width = qRound(run.XOfUnit(u + 1)) - x;
    const QRect inViewport(x - pPane->GetScrollPosition().x(), pRow->y, width, visible.h);
    return QRect(pPane->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

int CLinePaneAccessible::offsetAtPoint(const QPoint& point) const
{
    const SVisibleText visible = VisibleText();
    CLinePane* pPane = Pane();
    const QPoint local = pPane->viewport()->mapFromGlobal(point);
    if (!pPane->viewport()->rect().contains(local))
        return -1;
    for (const SRow& row : visible.rows) {
        if (local.y() < row.y || local.y() >= row.y + visible.h)
            continue;
        const int x = local.x() + pPane->GetScrollPosition().x();
        // The unit drawn under x, through the layout the pane paints with.
        const std::vector<CRowRun>& runs = row.layout.Runs();
        for (int i = 0; i < static_cast<int>(row.units.size()); ++i) {
            const auto [r, u] = row.units[i];
            const CRowRun& run = runs[r];
            const qreal left = run.XOfUnit(u);
            const qreal right = run.XOfUnit(u + 1);
            if (x >= left && x < right)
                return row.nStart + i;
        }
        return -1;
    }
    return -1;
}

void CLinePaneAccessible::scrollToSubstring(int, int) {}

QString CLinePaneAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
