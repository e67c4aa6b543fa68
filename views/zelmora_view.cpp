#include "views/zelmora_view.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>

#include <exception>

#include "app/profile.h"
#include "base/scope_guard.h"
#include "dialogs/user_feedback.h"
#include "index/lookup.h"
#include "res/string_table.h"
#include "views/lookup_report.h"
#include "views/pane_dialogs.h"
#include "views/row_layout.h"
#include "words/word_extraction.h"

CZelmoraView::CZelmoraView(CZelmoraGuiDoc* pDoc, QWidget* pParent)
    : CLinePane(pDoc, EShownList::text, false, pParent)
{
    setObjectName(QStringLiteral("textPane"));
    setAccessibleName(QString::fromUtf8("テキスト"));
}

void CZelmoraView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(point);
    else if (event->button() == Qt::RightButton)
        OnRButtonDblClk(point);
    else
        event->ignore();
}

template <class Lookup>
void CZelmoraView::HandleDoubleClick(Lookup lookup)
{
    // A lookup runs the event loop (and the manual one a modal dialog): a
    // second double-click meanwhile is dropped.
    if (m_bInLookup)
        return;
    m_bInLookup = true;
    // The document stays while this runs: closing its windows waits.
    CZelmoraGuiDoc* pDoc = GetDocument();
    pDoc->BeginLookupCommand();
    QPointer<CZelmoraView> self(this);
    CScopeExit clear([&self, pDoc] {
        pDoc->EndLookupCommand();
        if (self)
            self->m_bInLookup = false;
    });
    // An error must not cross the event loop: it is reported as for any
    // window message, and the lines gathered before it stay.
    try {
        lookup();
    } catch (const std::exception&) {
        ShowMessageBox(QString::fromUtf8(kStrInternalFailure), EMessageIcon::stop);
    }
}

void CZelmoraView::OnLButtonDblClk(QPoint point)
{
    HandleDoubleClick([this, point] {
        if (GetProfileInt("Option", "LeftAuto", 1) == 1)
            AutoLookup(point);
        else
            ManualLookup(point);
    });
}

void CZelmoraView::OnRButtonDblClk(QPoint point)
{
    HandleDoubleClick([this, point] {
        if (GetProfileInt("Option", "RightManual", 1) == 1)
            ManualLookup(point);
        else
            AutoLookup(point);
    });
}

int CZelmoraView::ByteAt(QPoint point, std::string_view* pLine)
{
    const QPoint pt = point + GetScrollPosition();
    MeasureFont();
    CSortedStringList& list = List();
    if (list.IsEmpty() || m_tm.tmHeight <= 0 || pt.x() < 0 || pt.y() < 0)
        return -1;
    // Below the text the last row is taken.
    const std::size_t row = std::min<std::size_t>(static_cast<std::size_t>(pt.y() / m_tm.tmHeight),
                                                  list.GetCount() - 1);
    const std::string_view line = list.GetAt(list.FindIndex(row));
    if (pLine)
        *pLine = line;
    if (line.empty())
        return -1;
    return CRowLayout(line, false, SelectedFont(), viewport(), m_tm.tmAveCharWidth).ByteAt(pt.x());
}

std::optional<std::string> CZelmoraView::WordAt(QPoint point)
{
    std::string_view line;
    const int byte = ByteAt(point, &line);
    if (byte < 0)
        return std::nullopt;
    return PickWordAt(line, byte);
}

void CZelmoraView::AutoLookup(QPoint point)
{
    const std::optional<std::string> word = WordAt(point);
    if (!word || word->empty())
        return;
    const std::string indexDir = GetProfileString("Index", "Dir", "");
    CZelmoraGuiDoc* pDoc = GetDocument();
    CLookupReport report(*pDoc, *word);
    const CEntryOutcome outcome = LookupPickedWord(*pDoc, indexDir, *word, LookupInflections());
    report.Report(outcome);
    if (outcome.result == EEntryResult::lookedUp)
        MessageBeep();
}

void CZelmoraView::ManualLookup(QPoint point)
{
    // An empty word still opens the dialog, with an empty field.
    const std::optional<std::string> word = WordAt(point);
    if (!word)
        return;
    CZelmoraGuiDoc* pDoc = GetDocument();
    const std::optional<std::string> entry = PaneDialogs().EditManualWord(*word);
    if (!entry || entry->empty())
        return;
    const std::string indexDir = GetProfileString("Index", "Dir", "");
    CLookupReport report(*pDoc, *entry);
    const CEntryOutcome outcome = LookupManualEntry(*pDoc, indexDir, *entry, LookupInflections());
    report.Report(outcome);
    if (outcome.result == EEntryResult::lookedUp)
        MessageBeep();
}
