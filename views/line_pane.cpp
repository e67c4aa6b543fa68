#include "views/line_pane.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <thread>

#include "base/processors.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/resource.h"
#include "ui/user_feedback.h"
#include "views/dropped_files.h"
#include "views/line_pane_accessible.h"
#include "views/printed_file.h"
#include "views/real_pane_dialogs.h"
#include "views/row_layout.h"

namespace {

// Rows painted beyond those that fit in the client height.
constexpr int kExtraRows = 2;
// y of the first row.
constexpr int kTopMargin = 1;
// Pixels added to the width of the longest line.
constexpr int kWidthMargin = 20;
// The area the initial update sets until the next update.
constexpr int kInitialArea = 100;
// How often a pane looks for lines a running lookup has added.
constexpr int kFillIntervalMs = 30;
// The tallest fill that Qt's raster engine does on the painting thread.
constexpr int kEraseBand = 64;
// Lines a wrapping thread takes at least, and the most threads.
constexpr std::size_t kEntriesPerWrapThread = 32768;
constexpr unsigned kMaxWrapThreads = 8;
// Lines of a wrapping text measured before a paint beyond the line on top;
// the rest are measured from the event loop, this many at a time, so that a
// long text shows its first screen without waiting for all of its rows.
constexpr std::size_t kEntriesMeasuredFirst = 4096;
constexpr std::size_t kEntriesPerMeasureStep = std::size_t{1} << 19;
// One pane pixel on paper.
constexpr double kPanePixelsPerInch = 96.0;

QPrinter* g_pSharedPrinter = nullptr;
// Made when first asked for: a printer loads the print plugin and asks the
// print server, which a start must not wait on.
std::unique_ptr<QPrinter> g_pOwnPrinter;

QColor ToQColor(COLORREF cr)
{
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

}  // namespace

CLinePane::CLinePane(CZelmoraGuiDoc* pDoc, EShownList list, bool bDropLineEnd, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pDoc(pDoc), m_eList(list), m_bDropLineEnd(bDropLineEnd),
      m_textIndex(List(), bDropLineEnd)
{
    InstallLinePaneAccessibility();
    RefreshColors();
    // The pane erases its own background with the colour it holds.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_fillTimer.setInterval(kFillIntervalMs);
    connect(&m_fillTimer, &QTimer::timeout, this, &CLinePane::WatchGathering);
    m_measureTimer.setInterval(0);
    connect(&m_measureTimer, &QTimer::timeout, this, &CLinePane::MeasureAhead);
    m_pDoc->AddView(this);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

CLinePane::~CLinePane()
{
    m_pDoc->RemoveView(this);
}

void CLinePane::NameForAccessibility(const QString& name)
{
    setAccessibleName(name);
    verticalScrollBar()->setAccessibleName(name + QString::fromUtf8("の縦スクロールバー"));
    horizontalScrollBar()->setAccessibleName(name + QString::fromUtf8("の横スクロールバー"));
}

CSortedStringList& CLinePane::List() const
{
    return m_eList == EShownList::text ? m_pDoc->m_textList : m_pDoc->m_resultList;
}

void CLinePane::SetSharedPrinter(QPrinter* pPrinter)
{
    g_pSharedPrinter = pPrinter;
}

QPrinter& CLinePane::SharedPrinter()
{
    if (g_pSharedPrinter)
        return *g_pSharedPrinter;
    if (!g_pOwnPrinter)
        g_pOwnPrinter = std::make_unique<QPrinter>();
    return *g_pOwnPrinter;
}

void CLinePane::ReleaseSharedPrinter()
{
    g_pOwnPrinter.reset();
}

void CLinePane::RefreshColors()
{
    m_colorSetting.ReadColor(EProfileKey::bkColor, &m_crBk);
    m_colorSetting.ReadColor(EProfileKey::txtColor, &m_crTxt);
    m_colorSetting.ReadColorFrom(EProfileKey::hlTxtColor, &m_crHlTxt, &m_crBk);
    m_colorSetting.ReadColorFrom(EProfileKey::hlBkColor, &m_crHlBk, &m_crTxt);
}

QFont CLinePane::SelectedFont() const
{
    return m_font ? *m_font : font();
}

void CLinePane::MeasureFont()
{
    m_tm = ::GetTextMetrics(QFontMetrics(SelectedFont(), viewport()));
}

QPoint CLinePane::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), ClampToInt(ScrollY()));
}

std::int64_t CLinePane::ScrollY() const
{
    return static_cast<std::int64_t>(verticalScrollBar()->value()) * m_nUnitY;
}

void CLinePane::ScrollToPosition(QPoint pt)
{
    horizontalScrollBar()->setValue(pt.x());
    verticalScrollBar()->setValue(pt.y() / m_nUnitY);
}

std::uint64_t CLinePane::GetRowCount()
{
    SyncRows();
    ExtendRows(List().GetCount());
    return RowTotal();
}

std::uint64_t CLinePane::RowTotal() const
{
    const std::size_t count = List().GetCount();
    if (!m_bWrapped)
        return count;
    return m_rowMap.Rows() + (count > m_nMapped ? count - m_nMapped : 0);
}

std::uint64_t CLinePane::GetTopRow() const
{
    return static_cast<std::uint64_t>(ScrollY() / std::max(1, m_tm.tmHeight));
}

void CLinePane::ScrollToRow(std::uint64_t row)
{
    const std::int64_t h = std::max(1, m_tm.tmHeight);
    const std::int64_t y = static_cast<std::int64_t>(row) * h;
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::int64_t>(y / m_nUnitY, INT_MAX)));
}

void CLinePane::ScrollIntoView(std::size_t nEntry, int nBegin, int nEnd)
{
    SyncRows();
    ExtendRows(nEntry + 1);
    const std::uint64_t row = RowOfByte(nEntry, nBegin);
    const std::uint64_t shown = static_cast<std::uint64_t>(std::max(1, viewport()->height() / std::max(1, m_tm.tmHeight)));
    const std::uint64_t top = GetTopRow();
    if (row < top || row >= top + shown)
        ScrollToRow(row > shown / 3 ? row - shown / 3 : 0);
    if (m_bWrapped || !m_font)
        return;
    const std::vector<CPaneRow> rows = RowsFrom(row, 1);
    if (rows.empty())
        return;
    const auto xOf = [&](int nByte) {
        CPaneRow part = rows[0];
        part.span.nEnd = std::clamp(nByte, part.span.nBegin, part.span.nEnd);
        return qRound(LayoutOf(part, SelectedFont(), viewport()).Width());
    };
    const int left = xOf(nBegin);
    const int right = xOf(nEnd);
    QScrollBar* hBar = horizontalScrollBar();
    const int width = viewport()->width();
    if (left < hBar->value() || right > hBar->value() + width)
        hBar->setValue(std::max(0, left - width / 4));
}

CLinePane::SPlace CLinePane::GetTopPlace()
{
    SyncRows();
    const CPaneRow top = RowAt(GetTopRow());
    return {std::min(top.nEntry, List().GetCount()), top.span.nBegin};
}

void CLinePane::ScrollToPlace(SPlace place)
{
    SyncRows();
    ExtendRows(place.nEntry + 1);
    ScrollToRow(RowOfByte(std::min(place.nEntry, List().GetCount()), std::max(0, place.nByte)));
}

void CLinePane::OnInitialUpdate()
{
    OnUpdate();
    m_font.reset();
    COLORREF unused = 0;
    m_fontSetting.ReadFont(EProfileKey::displayFont, &m_logFont, &unused);
    m_font = CreateFontIndirect(m_logFont);
    setFont(*m_font);
    SetScrollSizes(QSize(kInitialArea, kInitialArea));
    m_bAreaFromFont = false;
}

void CLinePane::OnUpdate()
{
    // Measured here, so the area never waits for a paint to learn the font.
    MeasureFont();
    // The list a lookup has just emptied keeps its rows and area until its
    // lines come (a paint meanwhile brings them up to date): the bars do not
    // go to nothing and back, each time repainted, on every lookup.
    if (m_eList == EShownList::result && m_pDoc->m_bLookupBusy && List().IsEmpty()) {
        viewport()->update();
        WatchGathering();
        return;
    }
    SyncRows();
    m_ptScroll = GetScrollPosition();
    m_rcClient = viewport()->rect();
    CSortedStringList& list = List();
    m_nLineCount = list.GetCount();
    m_nLongestLine = list.GetMaxLength();
    SetAreaFromRows();
    m_bAreaFromFont = m_font.has_value();
    viewport()->update();
    WatchGathering();
    AnnounceText();
}

void CLinePane::SetAreaFromRows()
{
    const std::size_t count = List().GetCount();
    const std::uint64_t rows = RowTotal();
    // In 64 bits: the last rows of a long text stay within the scroll range.
    m_nTotalHeight = static_cast<std::int64_t>(m_tm.tmHeight) * static_cast<std::int64_t>(rows);
    // The width the widest row takes in this font, so its end can be shown;
    // an empty list is the margin less a cell wide.
    const qreal widest = count == 0 ? -m_advances.Cell() : m_widest;
    m_nTotalWidth = m_bWrapped ? viewport()->width() : static_cast<std::int64_t>(std::ceil(widest)) + kWidthMargin;
    SetScrollSizes(QSize(ClampToInt(m_nTotalWidth), ClampToInt(m_nTotalHeight)));
}

void CLinePane::SetScrollSizes(QSize total)
{
    m_sizeTotal = total;
    UpdateScrollBars();
}

void CLinePane::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    QScrollBar* hBar = horizontalScrollBar();
    QScrollBar* vBar = verticalScrollBar();
    const int h = std::max(1, m_tm.tmHeight);
    const int cell = std::max(1, qRound(m_advances.Cell()));
    // A line is a row or a half-width cell, a page what is visible less one
    // of them; the wheel moves the desktop's rows a notch.
    const int visibleRows = std::max(1, client.height() / h);
    const int pageRows = std::max(1, visibleRows - 1);
    m_sizeLine = QSize(cell, h);
    m_sizePage = QSize(std::max(cell, client.width() - cell), pageRows * h);
    hBar->setRange(0, std::max(0, m_sizeTotal.width() - client.width()));
    hBar->setPageStep(m_sizePage.width());
    hBar->setSingleStep(cell);

    // Setting the range keeps the position, brought back inside it. Where the
    // pixels of every row would pass INT_MAX the bar counts rows instead.
    const std::int64_t overflow = std::max<std::int64_t>(0, m_nTotalHeight - client.height());
    const int unit = overflow > INT_MAX ? h : 1;
    // In rows, the last row may come to the top but not past it.
    const std::int64_t maximum =
        unit == 1 ? overflow : std::min((overflow + unit - 1) / unit, std::max<std::int64_t>(0, m_nTotalHeight / h - 1));
    const std::int64_t y = ScrollY();
    const bool unitChanged = unit != m_nUnitY;
    m_nUnitY = unit;
    vBar->setRange(0, static_cast<int>(std::min<std::int64_t>(maximum, INT_MAX)));
    if (unitChanged)
        vBar->setValue(static_cast<int>(std::min<std::int64_t>(y / unit, INT_MAX)));
    vBar->setPageStep(m_sizePage.height() / unit);
    vBar->setSingleStep(h / unit);
}

void CLinePane::WrapEntry(std::string_view entry, std::vector<int>& starts) const
{
    // Most lines fit: no need to walk them.
    if (WidthBound(entry, m_advances) <= m_wrapWidth) {
        starts.assign(1, 0);
        return;
    }
    WrapLine(entry, m_advances, m_wrapWidth, starts);
}

void CLinePane::MeasureRows(std::size_t limit)
{
    CSortedStringList& list = List();
    const std::size_t count = list.GetCount();
    if (!m_bWrapped) {
        if (m_nMapped >= count)
            return;
        CSortedStringList::POSITION pos = list.FindIndex(m_nMapped);
        for (std::size_t k = m_nMapped; k < count && pos != nullptr; ++k) {
            const std::string_view entry = list.GetNext(pos);
            if (WidthBound(entry, m_advances) > m_widest)
                m_widest = std::max(m_widest, LineWidth(entry, m_advances));
        }
        m_nMapped = count;
        return;
    }
    limit = std::min(limit, count);
    if (limit <= m_nMapped)
        return;
    // Builds the row index here, so the threads below only read it.
    list.FindIndex(m_nMapped);
    if (m_nMapped == 0)
        m_rowMap.Reserve(count);
    // A long text is wrapped on several threads, each counting the rows of
    // one stretch of lines; the list is only read meanwhile.
    std::vector<std::uint32_t> rows;
    while (m_nMapped < limit) {
        const std::size_t from = m_nMapped;
        const std::size_t n = std::min(limit - from, kEntriesPerMeasureStep);
        const unsigned threads =
            n < kEntriesPerWrapThread ? 1u : std::min<unsigned>(UsableProcessors(), kMaxWrapThreads);
        rows.assign(n, 1);
        auto wrapStretch = [this, &list, &rows, from, n, threads](unsigned t) {
            const std::size_t begin = n * t / threads;
            const std::size_t end = n * (t + 1) / threads;
            std::vector<int> starts;
            CSortedStringList::POSITION at = list.FindIndex(from + begin);
            for (std::size_t i = begin; i < end && at != nullptr; ++i) {
                WrapEntry(list.GetNext(at), starts);
                rows[i] = static_cast<std::uint32_t>(starts.size());
            }
        };
        std::vector<std::thread> workers;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(wrapStretch, t);
        wrapStretch(0);
        for (std::thread& worker : workers)
            worker.join();
        m_rowMap.Append(rows);
        m_nMapped = from + n;
    }
}

void CLinePane::ExtendRows(std::size_t limit)
{
    limit = std::min(limit, List().GetCount());
    if (!m_bWrapped || limit <= m_nMapped)
        return;
    QScrollBar* vBar = verticalScrollBar();
    const bool atEnd = vBar->maximum() > 0 && vBar->value() == vBar->maximum();
    const std::uint64_t top = GetTopRow();
    const bool estimated = top >= m_rowMap.Rows();
    const CPaneRow place = estimated ? RowAt(top) : CPaneRow{};
    const bool wasMeasuring = m_measureTimer.isActive();
    MeasureRows(limit);
    if (m_nMapped >= List().GetCount()) {
        m_measureTimer.stop();
        // The steps' counts and the threads' scratch are freed by now: their
        // pages go back rather than stay with the process.
        if (wasMeasuring)
            malloc_trim(0);
    }
    SetAreaFromRows();
    if (atEnd)
        vBar->setValue(vBar->maximum());
    else if (estimated)
        ScrollToRow(RowOfByte(place.nEntry, place.span.nBegin));
}

void CLinePane::StartMeasuring()
{
    if (!m_bWrapped || m_nMapped >= List().GetCount())
        m_measureTimer.stop();
    else if (!m_measureTimer.isActive())
        m_measureTimer.start();
}

void CLinePane::MeasureAhead()
{
    SyncRows();
    ExtendRows(m_nMapped + kEntriesPerMeasureStep);
    if (!m_bWrapped || m_nMapped >= List().GetCount())
        m_measureTimer.stop();
}

void CLinePane::SyncRows()
{
    CSortedStringList& list = List();
    const QFont font = SelectedFont();
    const bool fontChanged = !m_bAdvancesKnown || !(font == m_advancesFont);
    const bool wrap = WantsWrap();
    const qreal wrapWidth = wrap ? std::max(1, viewport()->width()) : 0;
    const bool rewritten = list.GetRewriteCount() != m_nMappedRewrite;
    const bool relaid = fontChanged || wrap != m_bWrapped || wrapWidth != m_wrapWidth;
    if (!rewritten && !relaid) {
        const std::size_t before = m_nSynced;
        if (list.GetCount() == before)
            return;
        m_nSynced = list.GetCount();
        // Lines a lookup appends are measured at once, lines of a text as
        // the other rows of a text are.
        if (m_eList == EShownList::result)
            MeasureRows(m_nSynced);
        else if (m_nMapped == before)
            MeasureRows(before + kEntriesMeasuredFirst);
        StartMeasuring();
        // Lines a lookup appends below what is shown come into view.
        if (m_eList == EShownList::result && before > 0) {
            const std::uint64_t row = m_bWrapped ? m_rowMap.RowOfLine(before) : before;
            const std::int64_t h = std::max(1, m_tm.tmHeight);
            const std::int64_t top = ScrollY();
            const std::int64_t y = static_cast<std::int64_t>(row) * h;
            if (y < top || y + h > top + viewport()->height()) {
                SetAreaFromRows();
                ScrollToRow(row);
            }
        }
        return;
    }

    // The place to keep, measured as it was laid out: the top row's first
    // byte and the left cell. A list filled anew starts at the top left.
    CPaneRow top;
    qreal leftCells = 0;
    if (!rewritten && m_nMapped > 0) {
        top = RowAt(static_cast<std::uint64_t>(ScrollY() / std::max(1, m_nRowHeightMapped)));
        leftCells = m_cellMapped > 0 ? horizontalScrollBar()->value() / m_cellMapped : 0;
    }
    if (fontChanged) {
        m_advances = CCellAdvances(font, viewport());
        m_advancesFont = font;
        m_bAdvancesKnown = true;
    }
    m_nMappedRewrite = list.GetRewriteCount();
    m_bWrapped = wrap;
    m_wrapWidth = wrapWidth;
    m_nMapped = 0;
    m_nSynced = list.GetCount();
    m_rowMap.Clear();
    m_widest = 0;
    m_nRowHeightMapped = std::max(1, m_tm.tmHeight);
    m_cellMapped = m_advances.Cell();
    // The line kept on top needs its exact row; the rows below it are
    // painted as they wrap whether measured or not.
    MeasureRows((rewritten ? 0 : top.nEntry + 1) + kEntriesMeasuredFirst);
    StartMeasuring();

    // A list filled anew starts at the top before its area is set, so the
    // bar is never at its end meanwhile (which measures every row). The
    // new area comes before a place kept, so that the bars can take it.
    if (rewritten) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    SetAreaFromRows();
    if (!rewritten && top.nEntry < list.GetCount()) {
        ScrollToRow(RowOfByte(top.nEntry, top.span.nBegin));
        horizontalScrollBar()->setValue(qRound(leftCells * m_advances.Cell()));
    }
}

CPaneRow CLinePane::RowAt(std::uint64_t row)
{
    CPaneRow at;
    if (!m_bWrapped) {
        at.nEntry = static_cast<std::size_t>(row);
        return at;
    }
    if (row >= m_rowMap.Rows()) {
        // Beyond the measured lines each line counts one row until measured.
        const std::size_t count = List().GetCount();
        const std::uint64_t beyond = row - m_rowMap.Rows();
        at.nEntry = m_nMapped < count && beyond < count - m_nMapped ? m_nMapped + static_cast<std::size_t>(beyond)
                                                                    : std::max(count, m_nMapped);
        return at;
    }
    at.nEntry = m_rowMap.LineOfRow(row);
    const std::size_t sub = static_cast<std::size_t>(row - m_rowMap.RowOfLine(at.nEntry));
    const std::string_view entry = List().GetRow(at.nEntry);
    WrapEntry(entry, m_wrapScratch);
    at.span.nBegin = m_wrapScratch[std::min(sub, m_wrapScratch.size() - 1)];
    return at;
}

std::uint64_t CLinePane::RowOfByte(std::size_t nEntry, int nByte)
{
    if (!m_bWrapped)
        return nEntry;
    if (nEntry >= m_nMapped) {
        const std::size_t count = std::max(List().GetCount(), m_nMapped);
        return m_rowMap.Rows() + (std::min(nEntry, count) - m_nMapped);
    }
    WrapEntry(List().GetRow(nEntry), m_wrapScratch);
    const auto it = std::upper_bound(m_wrapScratch.begin(), m_wrapScratch.end(), nByte);
    const std::size_t sub = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - m_wrapScratch.begin() - 1));
    return m_rowMap.RowOfLine(nEntry) + sub;
}

std::vector<CPaneRow> CLinePane::RowsFrom(std::uint64_t first, int count)
{
    std::vector<CPaneRow> rows;
    SyncRows();
    CSortedStringList& list = List();
    if (count <= 0 || list.IsEmpty())
        return rows;
    const CPaneRow start = RowAt(first);
    CSortedStringList::POSITION pos = list.FindIndex(start.nEntry);
    for (std::size_t k = start.nEntry; pos != nullptr && static_cast<int>(rows.size()) < count; ++k) {
        const std::string_view entry = list.GetNext(pos);
        std::vector<int> starts{0};
        if (m_bWrapped)
            WrapEntry(entry, starts);
        bool highlight = false;
        int counted = 0;  // ESC bytes before `counted` have flipped `highlight`
        for (std::size_t r = 0; r < starts.size() && static_cast<int>(rows.size()) < count; ++r) {
            const int begin = starts[r];
            const int end = r + 1 < starts.size() ? starts[r + 1] : static_cast<int>(entry.size());
            for (; counted < begin; ++counted) {
                if (entry[static_cast<std::size_t>(counted)] == 0x1B)
                    highlight = !highlight;
            }
            if (k == start.nEntry && begin < start.span.nBegin)
                continue;
            rows.push_back({k, CRowSpan{begin, end, highlight}});
        }
    }
    return rows;
}

CRowLayout CLinePane::LayoutOf(const CPaneRow& row, const QFont& font, QPaintDevice* pDevice) const
{
    return CRowLayout(List().GetRow(row.nEntry), row.span, m_bDropLineEnd, font, pDevice, m_advances.Cell());
}

int CLinePane::ByteAtPoint(QPoint point, std::size_t* pEntry, std::string_view* pLine)
{
    MeasureFont();
    SyncRows();
    const std::int64_t y = static_cast<std::int64_t>(point.y()) + ScrollY();
    const int x = point.x() + horizontalScrollBar()->value();
    const std::uint64_t rowCount = RowTotal();
    if (rowCount == 0 || m_tm.tmHeight <= 0 || x < 0 || y < 0)
        return -1;
    // Below the text the last row is taken; the row of a y is y / h, without
    // allowing for the first row's offset.
    const std::uint64_t row = std::min<std::uint64_t>(static_cast<std::uint64_t>(y / m_tm.tmHeight), rowCount - 1);
    const std::vector<CPaneRow> rows = RowsFrom(row, 1);
    if (rows.empty())
        return -1;
    const std::string_view line = List().GetRow(rows.front().nEntry);
    if (pEntry)
        *pEntry = rows.front().nEntry;
    if (pLine)
        *pLine = line;
    if (line.empty())
        return -1;
    return LayoutOf(rows.front(), SelectedFont(), viewport()).ByteAt(x);
}

void CLinePane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Wrapped rows depend on the width: lay them out again, keeping the top line.
    if (m_bWrapped || WantsWrap())
        OnUpdate();
    else
        UpdateScrollBars();
}

void CLinePane::scrollContentsBy(int, int)
{
    // The end of the bar is the end of the text, where every row is known:
    // the rows not measured yet are measured now rather than show an end
    // that moves on as they are.
    const QScrollBar* vBar = verticalScrollBar();
    if (m_measureTimer.isActive() && vBar->maximum() > 0 && vBar->value() == vBar->maximum())
        ExtendRows(List().GetCount());
    viewport()->update();
}

void CLinePane::dragEnterEvent(QDragEnterEvent* event)
{
    // While a text of the document loads, Open is greyed; a drop waits too.
    if (m_pDoc->IsLoadingText())
        event->ignore();
    else
        AcceptFileDrop(event);
}

void CLinePane::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_pDoc->IsLoadingText())
        event->ignore();
    else
        AcceptFileDrop(event);
}

void CLinePane::dropEvent(QDropEvent* event)
{
    if (m_pDoc->IsLoadingText() || !AcceptFileDrop(event)) {
        event->ignore();
        return;
    }
    const std::vector<std::string> paths = DroppedFiles(event->mimeData());
    // The first into this window, any others each into one of its own; after
    // the drop has ended, since a load runs the event loop.
    CZelmoraGuiDoc* pDoc = m_pDoc;
    QTimer::singleShot(0, this, [pDoc, paths] {
        pDoc->OpenTextFrom(paths.front());
        pDoc->OpenTextsInNewWindows(std::vector<std::string>(paths.begin() + 1, paths.end()));
    });
}

// The reading keys scroll the pane; every other key reaches the frame (F6,
// the accelerators, the mnemonics).
void CLinePane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QScrollBar* vBar = verticalScrollBar();
    QScrollBar* hBar = horizontalScrollBar();
    struct CKeyAction {
        int key;
        Qt::KeyboardModifiers mods;
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
    };
    const CKeyAction actions[] = {
        {Qt::Key_Up, Qt::NoModifier, vBar, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, Qt::NoModifier, vBar, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, Qt::NoModifier, vBar, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, Qt::NoModifier, vBar, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, Qt::ControlModifier, vBar, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, Qt::ControlModifier, vBar, QAbstractSlider::SliderToMaximum},
        {Qt::Key_Home, Qt::NoModifier, hBar, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, Qt::NoModifier, hBar, QAbstractSlider::SliderToMaximum},
        {Qt::Key_Left, Qt::NoModifier, hBar, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Right, Qt::NoModifier, hBar, QAbstractSlider::SliderSingleStepAdd},
    };
    for (const CKeyAction& a : actions) {
        if (event->key() == a.key && mods == a.mods) {
            a.bar->triggerAction(a.action);
            // The caret reads on from the line the reader now sees first.
            if (a.bar == vBar) {
                const SPlace top = GetTopPlace();
                MoveCaretTo(top.nEntry, top.nByte);
            }
            event->accept();
            return;
        }
    }
    event->ignore();
}

void CLinePane::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void CLinePane::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Erase with the colour held before this paint; the text cells then take
    // the colours read afresh. In bands: Qt hands a fill of more than about
    // a hundred scan lines to its thread pool in pieces, and the hand-offs
    // cost more than the fill.
    const QRect erase = event->rect();
    const QColor background = ToQColor(m_crBk);
    for (int y = erase.top(); y <= erase.bottom(); y += kEraseBand)
        painter.fillRect(QRect(erase.left(), y, erase.width(), std::min(kEraseBand, erase.bottom() + 1 - y)), background);
    RefreshColors();

    const QFont selected = SelectedFont();
    painter.setFont(selected);
    const QFontMetrics fm(selected, viewport());
    m_tm = ::GetTextMetrics(fm);
    const int h = std::max(1, m_tm.tmHeight);
    SyncRows();

    const std::int64_t scrollY = ScrollY();
    m_ptScroll = GetScrollPosition();
    m_nTopLine = static_cast<std::size_t>(scrollY / h);
    m_rcClient = viewport()->rect();
    m_nRows = m_rcClient.height() / h + kExtraRows;
    CSortedStringList& list = List();
    m_nLongestLine = list.GetMaxLength();
    m_nPaintedCount = list.GetCount();

    // Rows are placed relative to the view, so a y beyond INT_MAX pixels in
    // the document never reaches the painter.
    painter.translate(-m_ptScroll.x(), 0);
    const std::int64_t yTop = static_cast<std::int64_t>(h) * static_cast<std::int64_t>(m_nTopLine) + kTopMargin;
    DrawRows(painter, selected, viewport(), RowsFrom(m_nTopLine, m_nRows), static_cast<int>(yTop - scrollY));

    // The area of an update made before this font was set (the initial
    // update) would not reach every row: measure it once more. The update
    // measures the font itself, so this cannot come round again.
    if (m_font && !m_bAreaFromFont) {
        m_bAreaFromFont = true;
        QMetaObject::invokeMethod(this, &CLinePane::OnUpdate, Qt::QueuedConnection);
    }
}

void CLinePane::DrawRows(QPainter& painter, const QFont& font, QPaintDevice* pDevice,
                         const std::vector<CPaneRow>& rows, int yFirst)
{
    CSortedStringList& list = List();
    if (list.IsEmpty())
        return;
    m_wordsToMark = WordsToMark();
    m_yPos = yFirst;
    std::size_t marked = ~std::size_t{0};
    for (const CPaneRow& row : rows) {
        if (row.nEntry != marked) {
            FindWordMarks(list.GetRow(row.nEntry), m_wordsToMark, m_marks);
            AddEntryMarks(row.nEntry, m_marks);
            marked = row.nEntry;
        }
        DrawRow(painter, LayoutOf(row, font, pDevice), m_yPos);
        m_yPos += m_tm.tmHeight;
    }
    m_marks.clear();
}

void CLinePane::DrawRow(QPainter& painter, const CRowLayout& layout, int y)
{
    const int h = m_tm.tmHeight;
    for (const CRowRun& run : layout.Runs()) {
        m_bHighlight = run.bHighlight;
        // A highlighted run: background from HlTxtColor, text from HlBkColor.
        const QColor background = ToQColor(run.bHighlight ? m_crHlTxt : m_crBk);
        const QColor text = ToQColor(run.bHighlight ? m_crHlBk : m_crTxt);
        m_xPos = qRound(run.x);
        painter.fillRect(QRectF(run.x, y, run.width, h), background);
        if (run.eKind != CRowRun::EKind::blank) {
            painter.setPen(text);
            run.Draw(painter, y, m_tm.tmAscent, h);
        }
    }
    if (!m_marks.empty())
        DrawMarks(painter, layout, y);
}

void CLinePane::DrawMarks(QPainter& painter, const CRowLayout& layout, int y)
{
    // The highlight colours; where they are the normal ones (as they are by
    // default) a mark could not be seen, and it is drawn reversed instead.
    const bool bPlain = m_crHlTxt == m_crBk && m_crHlBk == m_crTxt;
    const QColor background = ToQColor(bPlain ? m_crTxt : m_crHlTxt);
    const QColor text = ToQColor(bPlain ? m_crBk : m_crHlBk);
    const int h = m_tm.tmHeight;
    for (const CRowRun& run : layout.Runs()) {
        for (const CByteRange& mark : m_marks) {
            if (mark.nEnd <= run.nBegin || mark.nBegin >= run.nEnd)
                continue;
            // The units whose source bytes lie inside the mark.
            const auto first = std::lower_bound(run.offsets.begin(), run.offsets.end(), mark.nBegin);
            const auto last = std::lower_bound(first, run.offsets.end(), mark.nEnd);
            const qreal x0 = run.XOfUnit(static_cast<int>(first - run.offsets.begin()));
            const qreal x1 = last == run.offsets.end() ? run.x + run.width
                                                       : run.XOfUnit(static_cast<int>(last - run.offsets.begin()));
            const QRectF cells(x0, y, x1 - x0, h);
            painter.fillRect(cells, background);
            if (run.eKind == CRowRun::EKind::blank)
                continue;
            // The run drawn again inside the mark only, so the glyphs stay
            // exactly where the unmarked drawing put them.
            painter.save();
            painter.setClipRect(cells, Qt::IntersectClip);
            painter.setPen(text);
            run.DrawUnits(painter, y, m_tm.tmAscent, h, static_cast<int>(first - run.offsets.begin()),
                          static_cast<int>(last - run.offsets.begin()));
            painter.restore();
        }
    }
}

void CLinePane::WatchGathering()
{
    // A lookup refreshes the views only when it changes dictionary files; the
    // rows it adds meanwhile are painted as they come.
    AnnounceText();
    if (!m_pDoc->m_bLookupBusy) {
        m_fillTimer.stop();
        if (List().GetCount() != m_nPaintedCount)
            viewport()->update();
        return;
    }
    if (!m_fillTimer.isActive())
        m_fillTimer.start();
    else if (List().GetCount() != m_nPaintedCount)
        viewport()->update();
}

// Events carry at most this many units of the lines they tell of: a load of
// a long text is told without building its whole text.
constexpr std::int64_t kAnnouncedUnits = 4096;

void CLinePane::AnnounceText()
{
    CSortedStringList& list = List();
    const std::uint64_t rewrite = list.GetRewriteCount();
    const std::size_t count = list.GetCount();
    if (rewrite == m_nAnnouncedRewrite && count == m_nAnnouncedCount)
        return;
    const bool refilled = rewrite != m_nAnnouncedRewrite || count < m_nAnnouncedCount;
    const std::size_t before = refilled ? 0 : m_nAnnouncedCount;
    m_nAnnouncedRewrite = rewrite;
    m_nAnnouncedCount = count;
    if (count == before || !AccessibilityEventsWanted() || !IsReadingOptionOn(EReadingOption::readWholeText))
        return;
    // An append starts at the LF that now ends the line before.
    const std::int64_t start = before == 0 ? 0 : m_textIndex.LineStart(before) - 1;
    const QString inserted = m_textIndex.Text(start, start + kAnnouncedUnits);
    if (refilled) {
        QAccessibleTextUpdateEvent event(this, 0, QString(), inserted);
        SendAccessibilityEvent(&event);
    } else {
        QAccessibleTextInsertEvent event(this, static_cast<int>(std::min<std::int64_t>(start, INT_MAX)), inserted);
        SendAccessibilityEvent(&event);
    }
}

std::int64_t CLinePane::CaretOffset()
{
    const CSortedStringList& list = List();
    if (m_nCaretRewrite != list.GetRewriteCount() || m_nCaretEntry >= list.GetCount())
        return 0;
    return m_textIndex.LineStart(m_nCaretEntry) + m_nCaretUnit;
}

void CLinePane::SetCaretOffset(std::int64_t offset)
{
    const CSortedStringList& list = List();
    if (list.IsEmpty())
        return;
    const std::size_t line = m_textIndex.LineAt(std::max<std::int64_t>(0, offset));
    const CDecodedText text = m_textIndex.LineText(line);
    const int unit = static_cast<int>(
        std::clamp<std::int64_t>(offset - m_textIndex.LineStart(line), 0, static_cast<std::int64_t>(text.text.size())));
    m_nCaretEntry = line;
    m_nCaretUnit = unit;
    m_nCaretRewrite = list.GetRewriteCount();
    const int byte = unit < static_cast<int>(text.offsets.size()) ? text.offsets[static_cast<std::size_t>(unit)]
                                                                  : static_cast<int>(list.GetRow(line).size());
    ScrollIntoView(line, byte, byte + 1);
    NotifyCaret();
}

void CLinePane::MoveCaretTo(std::size_t nEntry, int nByte)
{
    if (!IsReadingOptionOn(EReadingOption::readWholeText))
        return;
    const CSortedStringList& list = List();
    m_nCaretRewrite = list.GetRewriteCount();
    m_nCaretEntry = std::min(nEntry, list.GetCount());
    const std::vector<int> offsets = m_textIndex.LineText(m_nCaretEntry).offsets;
    m_nCaretUnit = static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), nByte) - offsets.begin());
    NotifyCaret();
}

void CLinePane::NotifyCaret()
{
    if (!AccessibilityEventsWanted())
        return;
    QAccessibleTextCursorEvent event(this, static_cast<int>(std::min<std::int64_t>(CaretOffset(), INT_MAX)));
    SendAccessibilityEvent(&event);
}

std::optional<QFont> CLinePane::BeginPrint(QPainter& painter, QPrinter& printer)
{
    if (!painter.begin(&printer))
        return std::nullopt;
    RefreshColors();
    // The layout is the screen's: the screen font and metrics, scaled so that
    // one pane pixel is 1/96 inch on the page.
    const QFont screenFont = SelectedFont();
    const QFontMetrics fm(screenFont, viewport());
    m_tm = ::GetTextMetrics(fm);
    QFont pageFont(screenFont);
    pageFont.setPixelSize(QFontInfo(screenFont).pixelSize());
    SetUpPage(painter, printer, pageFont);
    SyncRows();
    return pageFont;
}

void CLinePane::SetUpPage(QPainter& painter, const QPrinter& printer, const QFont& pageFont)
{
    // The preview starts each page with a painter state of its own.
    painter.resetTransform();
    painter.setFont(pageFont);
    // A row longer than the page ends at the printable area, as on a printer;
    // the preview would otherwise draw it on past the paper's edge.
    painter.setClipRect(QRect(0, 0, printer.width(), printer.height()));
    const double scale = printer.resolution() / kPanePixelsPerInch;
    painter.scale(scale, scale);
}

bool CLinePane::PrintPage(QPrinter& printer)
{
    QPainter painter;
    const std::optional<QFont> pageFont = BeginPrint(painter, printer);
    if (!pageFont)
        return false;
    const int h = std::max(1, m_tm.tmHeight);
    const std::int64_t scrollY = ScrollY();
    m_ptScroll = GetScrollPosition();
    m_nTopLine = static_cast<std::size_t>(scrollY / h);
    m_rcClient = viewport()->rect();
    // Rows whose top lies above the bottom of the client area.
    const std::int64_t bottom = scrollY + m_rcClient.height();
    const std::int64_t firstTop = static_cast<std::int64_t>(m_nTopLine) * h + kTopMargin;
    m_nRows = bottom > firstTop ? static_cast<int>((bottom - firstTop + h - 1) / h) : 0;
    painter.translate(-m_ptScroll.x(), 0);
    DrawRows(painter, *pageFont, viewport(), RowsFrom(m_nTopLine, m_nRows), kTopMargin);
    painter.end();
    return true;
}

int CLinePane::RowsPerPage(const QPrinter& printer) const
{
    // The page in pane pixels, less the top margin and the footer (a gap of
    // half a row, then one row).
    const int h = std::max(1, ::GetTextMetrics(QFontMetrics(SelectedFont(), viewport())).tmHeight);
    const double pageHeight = printer.height() * kPanePixelsPerInch / std::max(1, printer.resolution());
    const int footer = h + h / 2;
    return std::max(1, static_cast<int>((pageHeight - kTopMargin - footer) / h));
}

int CLinePane::PageCount(const QPrinter& printer)
{
    const std::uint64_t perPage = static_cast<std::uint64_t>(RowsPerPage(printer));
    const std::uint64_t pages = std::max<std::uint64_t>(1, (GetRowCount() + perPage - 1) / perPage);
    return static_cast<int>(std::min<std::uint64_t>(pages, INT_MAX));
}

QString CLinePane::PrintTitle() const
{
    for (const QWidget* pWidget = parentWidget(); pWidget; pWidget = pWidget->parentWidget()) {
        if (pWidget->inherits("QMdiSubWindow"))
            return pWidget->windowTitle();
    }
    return QString::fromUtf8(m_pDoc->GetTitle());
}

bool CLinePane::PrintAllPages(QPrinter& printer, const QString& title, int nFrom, int nTo)
{
    const int perPage = RowsPerPage(printer);
    const int nPages = PageCount(printer);
    QPainter painter;
    const std::optional<QFont> pageFont = BeginPrint(painter, printer);
    if (!pageFont)
        return false;
    const int h = std::max(1, m_tm.tmHeight);
    const double scale = printer.resolution() / kPanePixelsPerInch;
    const int pageWidth = static_cast<int>(printer.width() / scale);
    const int pageHeight = static_cast<int>(printer.height() / scale);
    const QRect footer(0, pageHeight - h, pageWidth, h);
    // Measured as the rows are, in pane pixels.
    const QFontMetrics fm(*pageFont, viewport());
    const int first = std::max(1, nFrom);
    const int last = nTo > 0 ? std::min(nTo, nPages) : nPages;
    m_ptScroll = QPoint();
    m_nRows = perPage;
    bool bOk = true;
    for (int page = first; page <= last; ++page) {
        if (page > first) {
            if (!printer.newPage()) {
                bOk = false;
                break;
            }
            SetUpPage(painter, printer, *pageFont);
        }
        m_nTopLine = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(perPage);
        DrawRows(painter, *pageFont, viewport(), RowsFrom(m_nTopLine, perPage), kTopMargin);
        // The footer: the title on the left, "page / pages" on the right.
        const QString number = QStringLiteral("%1 / %2").arg(page).arg(nPages);
        const int numberWidth = fm.horizontalAdvance(number);
        painter.setPen(Qt::black);
        painter.drawText(footer.adjusted(0, 0, -numberWidth - h, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(title, Qt::ElideRight, std::max(0, pageWidth - numberWidth - h)));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, number);
    }
    painter.end();
    return bOk;
}

std::span<const SCommand<CLinePane>> CLinePane::Commands()
{
    using P = CLinePane;
    static constexpr SCommand<P> kCommands[] = {
        {ID_FILE_OPEN, [](P& p) { p.OnFileOpen(); }},
        {ID_TEXT_OUTPUT, [](P&) { /* inert */ },
         [](const P& p) { return p.m_eList == EShownList::text && !p.m_pDoc->m_textList.IsEmpty(); }},
        {ID_TRANSLATION_AID, [](P& p) { p.OnTranslationAid(); }, [](const P&) { return false; }},
        {ID_TEXT_COLOR, [](P& p) { p.OnTextColor(); }},
        {ID_BK_COLOR, [](P& p) { p.OnBkColor(); }},
        {ID_FONT, [](P& p) { p.OnFont(); }},
        {ID_SETTINGS, [](P& p) { p.OnSettings(); }},
        {ID_EDIT_COPY, [](P& p) { p.OnEditCopy(); }, [](const P& p) { return !p.m_pDoc->m_resultList.IsEmpty(); }},
        {ID_FILE_PRINT, [](P& p) { p.OnFilePrint(); }},
        {ID_FILE_PRINT_PREVIEW, [](P& p) { p.OnFilePrintPreview(); }},
    };
    return kCommands;
}

void CLinePane::OnFileOpen()
{
    m_pDoc->OpenTextFile();
    m_pDoc->UpdateAllViews();
}

void CLinePane::OnTranslationAid()
{
    m_pDoc->RunTranslationAid(this);
}

void CLinePane::OnSettings()
{
    PaneDialogs().RunSettings();
}

void CLinePane::OnEditCopy()
{
    m_pDoc->RunClipboardTransfer();
}

void CLinePane::OnTextColor()
{
    OnColor(m_crTxt, EProfileKey::txtColor);
}

void CLinePane::OnBkColor()
{
    OnColor(m_crBk, EProfileKey::bkColor);
}

void CLinePane::OnColor(COLORREF& member, EProfileKey key)
{
    if (const std::optional<COLORREF> chosen = PaneDialogs().ChooseColor()) {
        member = *chosen;
        // Unreported, the choice would silently revert at the next paint.
        if (!m_colorSetting.WriteColor(key, &member))
            ShowProfileWriteError();
    }
    m_pDoc->UpdateAllViews();
}

void CLinePane::OnFont()
{
    COLORREF unused = 0;
    m_fontSetting.ReadFont(EProfileKey::dispFont, &m_logFont, &unused);
    COLORREF color = RGB(0, 0, 0);
    if (!PaneDialogs().ChooseFont(m_logFont, color))
        return;
    bool written = m_fontSetting.WriteFont(EProfileKey::dispFont, &m_logFont, &color);
    written = m_colorSetting.WriteColor(EProfileKey::txtColor, &color) && written;
    m_crTxt = color;
    m_font = CreateFontIndirect(m_logFont);
    setFont(*m_font);
    if (!written)
        ShowProfileWriteError();
    m_pDoc->UpdateAllViews();
}

void CLinePane::OnFilePrint()
{
    QPrinter& printer = SharedPrinter();
    const bool bAllPages = IsReadingOptionOn(EReadingOption::printAllPages);
    if (!PaneDialogs().PreparePrinting(printer, bAllPages ? PageCount(printer) : 0))
        return;
    bool bPrinted = false;
    if (!bAllPages || printer.printRange() == QPrinter::CurrentPage)
        bPrinted = PrintPage(printer);
    else if (printer.printRange() == QPrinter::PageRange)
        bPrinted = PrintAllPages(printer, PrintTitle(), printer.fromPage(), printer.toPage());
    else
        bPrinted = PrintAllPages(printer, PrintTitle());
    if (!bPrinted)
        ShowMessageBox(QString::fromUtf8(kStrFailedToStartPrint), EMessageIcon::warning);
    else
        ReportIncompletePrintFile(printer);
}

void CLinePane::OnFilePrintPreview()
{
    QPrinter& printer = SharedPrinter();
    const bool bAllPages = IsReadingOptionOn(EReadingOption::printAllPages);
    const auto paint = [this, bAllPages](QPrinter& page) {
        if (bAllPages)
            PrintAllPages(page, PrintTitle());
        else
            PrintPage(page);
    };
    if (PaneDialogs().RunPrintPreview(printer, paint))
        OnFilePrint();
}
