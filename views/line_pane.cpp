#include "views/line_pane.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

#include "app/resource.h"
#include "dialogs/user_feedback.h"
#include "res/string_table.h"
#include "views/dropped_files.h"
#include "views/line_pane_accessible.h"
#include "views/pane_dialogs.h"
#include "views/printed_file.h"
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
// One pane pixel on paper.
constexpr double kPanePixelsPerInch = 96.0;

QPrinter* g_pSharedPrinter = nullptr;

QColor ToQColor(COLORREF cr)
{
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

// The entry at `index`, through the list's row access.
CSortedStringList::POSITION RowPosition(const CSortedStringList& list, std::size_t index)
{
    return list.FindIndex(index);
}

}  // namespace

CLinePane::CLinePane(CZelmoraGuiDoc* pDoc, EShownList list, bool bDropLineEnd, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pDoc(pDoc), m_eList(list), m_bDropLineEnd(bDropLineEnd)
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
    m_pDoc->AddView(this);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

CLinePane::~CLinePane()
{
    m_pDoc->RemoveView(this);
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
    static QPrinter own;
    return own;
}

void CLinePane::RefreshColors()
{
    m_colorSetting.ReadColor("Color", "BkColor", &m_crBk, 255, 255, 255);
    m_colorSetting.ReadColor("Color", "TxtColor", &m_crTxt, 0, 0, 0);
    m_colorSetting.ReadColorFrom("Color", "HlTxtColor", &m_crHlTxt, &m_crBk);
    m_colorSetting.ReadColorFrom("Color", "HlBkColor", &m_crHlBk, &m_crTxt);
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
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CLinePane::ScrollToPosition(QPoint pt)
{
    horizontalScrollBar()->setValue(pt.x());
    verticalScrollBar()->setValue(pt.y());
}

void CLinePane::OnInitialUpdate()
{
    OnUpdate();
    m_font.reset();
    COLORREF unused = 0;
    m_fontSetting.ReadFont("Font", "Display", &m_logFont, &unused);
    m_font = CreateFontIndirect(m_logFont);
    setFont(*m_font);
    SetScrollSizes(QSize(kInitialArea, kInitialArea));
    m_bAreaFromFont = false;
}

void CLinePane::OnUpdate()
{
    m_ptScroll = GetScrollPosition();
    m_rcClient = viewport()->rect();
    CSortedStringList& list = List();
    m_nLineCount = list.GetCount();
    m_nLongestLine = list.GetMaxLength();
    // No 16-bit cap: every row can be scrolled into view.
    m_nTotalHeight = static_cast<std::int64_t>(m_tm.tmHeight) * static_cast<std::int64_t>(m_nLineCount);
    m_nTotalWidth = static_cast<std::int64_t>(m_tm.tmAveCharWidth) * m_nLongestLine + kWidthMargin;
    m_nAreaHeight = m_tm.tmHeight;
    m_nAreaWidth = m_tm.tmAveCharWidth;
    m_bAreaFromFont = m_font.has_value() && m_tm.tmHeight > 0;
    SetScrollSizes(QSize(ClampToInt(m_nTotalWidth), ClampToInt(m_nTotalHeight)));
    viewport()->update();
    WatchGathering();
}

void CLinePane::SetScrollSizes(QSize total)
{
    // The old scroll view's defaults: a page is a tenth of the area, a line a
    // tenth of a page.
    m_sizeTotal = total;
    m_sizePage = QSize(total.width() / 10, total.height() / 10);
    m_sizeLine = QSize(m_sizePage.width() / 10, m_sizePage.height() / 10);
    UpdateScrollBars();
}

void CLinePane::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Setting the range keeps the position, brought back inside it.
    h->setRange(0, std::max(0, m_sizeTotal.width() - client.width()));
    h->setPageStep(m_sizePage.width());
    h->setSingleStep(m_sizeLine.width());
    v->setRange(0, std::max(0, m_sizeTotal.height() - client.height()));
    v->setPageStep(m_sizePage.height());
    v->setSingleStep(m_sizeLine.height());
}

void CLinePane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CLinePane::scrollContentsBy(int, int)
{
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

// The panes take no keys: they reach the frame (F6, the accelerators).
void CLinePane::keyPressEvent(QKeyEvent* event)
{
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
    // the colours read afresh.
    painter.fillRect(event->rect(), ToQColor(m_crBk));
    RefreshColors();

    const QFont selected = SelectedFont();
    painter.setFont(selected);
    const QFontMetrics fm(selected, viewport());
    m_tm = ::GetTextMetrics(fm);
    const int h = std::max(1, m_tm.tmHeight);

    m_ptScroll = GetScrollPosition();
    m_nTopLine = static_cast<std::size_t>(m_ptScroll.y() / h);
    m_rcClient = viewport()->rect();
    m_nRows = m_rcClient.height() / h + kExtraRows;
    CSortedStringList& list = List();
    m_nLongestLine = list.GetMaxLength();
    m_nPaintedCount = list.GetCount();

    painter.translate(-m_ptScroll);
    const std::int64_t yTop = static_cast<std::int64_t>(h) * static_cast<std::int64_t>(m_nTopLine) + kTopMargin;
    DrawRows(painter, selected, viewport(), m_nTopLine, m_nRows, ClampToInt(yTop));

    // The area of an update made before this font was measured (the initial
    // update, a font change) would not reach every row: measure it again.
    if (m_font && (!m_bAreaFromFont || m_nAreaHeight != m_tm.tmHeight || m_nAreaWidth != m_tm.tmAveCharWidth)) {
        m_bAreaFromFont = true;
        QMetaObject::invokeMethod(this, &CLinePane::OnUpdate, Qt::QueuedConnection);
    }
}

void CLinePane::DrawRows(QPainter& painter, const QFont& font, QPaintDevice* pDevice, std::size_t first, int count,
                         int yFirst)
{
    CSortedStringList& list = List();
    if (list.IsEmpty())
        return;
    m_wordsToMark = WordsToMark();
    CSortedStringList::POSITION pos = RowPosition(list, first);
    m_yPos = yFirst;
    for (int row = 0; row < count && pos != nullptr; ++row) {
        const std::string_view entry = list.GetNext(pos);
        FindWordMarks(entry, m_wordsToMark, m_marks);
        DrawRow(painter, CRowLayout(entry, m_bDropLineEnd, font, pDevice, m_tm.tmAveCharWidth), m_yPos);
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
        m_xPos = run.x;
        painter.fillRect(QRect(run.x, y, run.width, h), background);
        if (!run.bCell) {
            painter.setPen(text);
            run.Draw(painter, y, m_tm.tmAscent);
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
            QRect cells(run.x, y, run.width, h);
            if (!run.bCell) {
                // The units whose source bytes lie inside the mark.
                const auto first = std::lower_bound(run.offsets.begin(), run.offsets.end(), mark.nBegin);
                const auto last = std::lower_bound(first, run.offsets.end(), mark.nEnd);
                const int x0 = run.XOfUnit(static_cast<int>(first - run.offsets.begin()));
                const int x1 = last == run.offsets.end() ? run.x + run.width
                                                         : run.XOfUnit(static_cast<int>(last - run.offsets.begin()));
                cells = QRect(x0, y, x1 - x0, h);
            }
            painter.fillRect(cells, background);
            if (run.bCell)
                continue;
            // The run drawn again inside the mark only, so the glyphs stay
            // exactly where the unmarked drawing put them.
            painter.save();
            painter.setClipRect(cells, Qt::IntersectClip);
            painter.setPen(text);
            run.Draw(painter, y, m_tm.tmAscent);
            painter.restore();
        }
    }
}

void CLinePane::WatchGathering()
{
    // A lookup refreshes the views only when it changes dictionary files; the
    // rows it adds meanwhile are painted as they come.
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

bool CLinePane::PrintPage(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    RefreshColors();
    // The layout is the screen's: the screen font and metrics, scaled so that
    // one pane pixel is 1/96 inch on the page.
    const QFont screenFont = SelectedFont();
    const QFontMetrics fm(screenFont, viewport());
    m_tm = ::GetTextMetrics(fm);
    const int h = std::max(1, m_tm.tmHeight);
    QFont pageFont(screenFont);
    pageFont.setPixelSize(QFontInfo(screenFont).pixelSize());
    painter.setFont(pageFont);
    // A row longer than the page ends at the printable area, as on a printer;
    // the preview would otherwise draw it on past the paper's edge.
    painter.setClipRect(QRect(0, 0, printer.width(), printer.height()));
    const double scale = printer.resolution() / kPanePixelsPerInch;
    painter.scale(scale, scale);

    m_ptScroll = GetScrollPosition();
    m_nTopLine = static_cast<std::size_t>(m_ptScroll.y() / h);
    m_rcClient = viewport()->rect();
    // Rows whose top lies above the bottom of the client area.
    const std::int64_t bottom = static_cast<std::int64_t>(m_ptScroll.y()) + m_rcClient.height();
    const std::int64_t firstTop = static_cast<std::int64_t>(m_nTopLine) * h + kTopMargin;
    m_nRows = bottom > firstTop ? static_cast<int>((bottom - firstTop + h - 1) / h) : 0;
    painter.translate(-m_ptScroll.x(), 0);
    DrawRows(painter, pageFont, viewport(), m_nTopLine, m_nRows, kTopMargin);
    painter.end();
    return true;
}

bool CLinePane::OnCommand(int nID)
{
    switch (nID) {
    case ID_FILE_OPEN: OnFileOpen(); return true;
    case ID_TEXT_OUTPUT: return true;  // inert
    case ID_TRANSLATION_AID: OnTranslationAid(); return true;
    case ID_TEXT_COLOR: OnTextColor(); return true;
    case ID_BK_COLOR: OnBkColor(); return true;
    case ID_FONT: OnFont(); return true;
    case ID_SETTINGS: OnSettings(); return true;
    case ID_EDIT_COPY: OnEditCopy(); return true;
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); return true;
    default: return false;
    }
}

std::optional<bool> CLinePane::OnUpdateCommand(int nID) const
{
    switch (nID) {
    case ID_TEXT_OUTPUT: return !m_pDoc->m_textList.IsEmpty();
    case ID_TRANSLATION_AID: return false;
    case ID_EDIT_COPY: return !m_pDoc->m_resultList.IsEmpty();
    case ID_FILE_OPEN:
    case ID_TEXT_COLOR:
    case ID_BK_COLOR:
    case ID_FONT:
    case ID_SETTINGS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW: return true;
    default: return std::nullopt;
    }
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
    OnColor(m_crTxt, "TxtColor");
}

void CLinePane::OnBkColor()
{
    OnColor(m_crBk, "BkColor");
}

void CLinePane::OnColor(COLORREF& member, const char* key)
{
    if (const std::optional<COLORREF> chosen = PaneDialogs().ChooseColor()) {
        member = *chosen;
        // Unreported, the choice would silently revert at the next paint.
        if (!m_colorSetting.WriteColor("Color", key, &member))
            ShowProfileWriteError();
    }
    m_pDoc->UpdateAllViews();
}

void CLinePane::OnFont()
{
    COLORREF unused = 0;
    m_fontSetting.ReadFont("Font", "Disp", &m_logFont, &unused);
    COLORREF color = RGB(0, 0, 0);
    if (!PaneDialogs().ChooseFont(m_logFont, color))
        return;
    bool written = m_fontSetting.WriteFont("Font", "Disp", &m_logFont, &color);
    written = m_colorSetting.WriteColor("Color", "TxtColor", &color) && written;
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
    if (!PaneDialogs().PreparePrinting(printer))
        return;
    if (!PrintPage(printer))
        ShowMessageBox(QString::fromUtf8(kStrFailedToStartPrint), EMessageIcon::warning);
    else
        ReportIncompletePrintFile(printer);
}

void CLinePane::OnFilePrintPreview()
{
    QPrinter& printer = SharedPrinter();
    if (PaneDialogs().RunPrintPreview(printer, [this](QPrinter& page) { PrintPage(page); }))
        OnFilePrint();
}
