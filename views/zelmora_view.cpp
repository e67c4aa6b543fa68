/*
 * Turns double-clicks on the text pane into dictionary lookups and keeps the one marked occurrence
 * that lookups and the find bar share. A click goes through a guard that admits one lookup at a
 * time, then to the automatic or the manual path as the profile says. Both paths pick the word
 * under the mouse first, which sets the mark, and then may widen a hyphenated half to the whole
 * word, which reads that mark. The mark carries the list's rewrite count, so it lapses once the
 * text changes.
 */
#include "views/zelmora_view.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "base/scope_guard.h"
#include "doc/entry_lookup.h"
#include "profile/profile_keys.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/user_feedback.h"
#include "views/lookup_report.h"
#include "views/real_pane_dialogs.h"
#include "views/row_layout.h"
#include "words/hyphen_join.h"
#include "words/word_extraction.h"

CZelmoraView::CZelmoraView(CZelmoraGuiDoc* pDoc, QWidget* pParent)
    : CLinePane(pDoc, EShownList::text, false, pParent)
{
    setObjectName(QStringLiteral("textPane"));
    NameForAccessibility(QString::fromUtf8("テキスト"));
}

// Buttons other than left and right are ignored, which lets Qt offer the event to the parent
// widget.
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

// Begin and end must stay paired on the document, whatever way the lookup ends. The guard object
// sits outside the try block, so the pane still counts as busy while the error box is open.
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
    // The pane may be gone when the lookup returns, so the flag is cleared only through this
    // pointer.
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

// Any profile value but 1 gives the manual lookup here; for the right button any value but 1 gives
// the automatic one.
void CZelmoraView::OnLButtonDblClk(QPoint point)
{
    HandleDoubleClick([this, point] {
        if (GetProfileInt(EProfileKey::leftAuto) == 1)
            AutoLookup(point);
        else
            ManualLookup(point);
    });
}

void CZelmoraView::OnRButtonDblClk(QPoint point)
{
    HandleDoubleClick([this, point] {
        if (GetProfileInt(EProfileKey::rightManual) == 1)
            ManualLookup(point);
        else
            AutoLookup(point);
    });
}

std::optional<std::string> CZelmoraView::WordAt(QPoint point)
{
    std::string_view line;
    std::size_t entry = 0;
    const int byte = ByteAtPoint(point, &entry, &line);
    if (byte < 0)
        return std::nullopt;
    // The occurrence looked up stays marked until the next lookup here.
    const auto [begin, end] = PickWordSpanAt(line, byte);
    // Byte offsets are half-open: begin 4 and end 7 give a word of three bytes. An empty span is
    // stored too, but is never drawn.
    m_pickedMark = CPickedMark{entry, begin, end, List().GetRewriteCount()};
    MoveCaretTo(entry, begin);
    viewport()->update();
    return std::string(line.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

// Call it right after WordAt, since the position comes from the mark and not from the argument.
// The joined word is returned only if the index finds lines for it; otherwise the half is looked
// up as picked.
std::string CZelmoraView::WholeWordOfHalf(const std::string& word)
{
    // Only the picked half stays marked.
    if (!m_pickedMark || word.empty() || !IsReadingOptionOn(EReadingOption::joinHyphens))
        return word;
    const CSortedStringList& list = List();
    const std::size_t n = m_pickedMark->nEntry;
    const std::optional<CHyphenJoin> join =
        JoinHyphenatedWord(list.GetRow(n), {m_pickedMark->nBegin, m_pickedMark->nEnd},
                           n > 0 ? list.GetRow(n - 1) : std::string_view(), list.GetRow(n + 1));
    if (!join || !PickedWordFindsLines(*GetDocument(), GetProfileString(EProfileKey::indexDir), join->word,
                                       LookupInflections()))
        return word;
    return join->word;
}

void CZelmoraView::AddEntryMarks(std::size_t nEntry, std::vector<CByteRange>& marks) const
{
    // A mark from an earlier state of the text is skipped, as its offsets may no longer fit the
    // line. A find bar match passes even with word marking switched off.
    if (!m_pickedMark || m_pickedMark->nEntry != nEntry || m_pickedMark->nBegin >= m_pickedMark->nEnd ||
        m_pickedMark->nRewrite != List().GetRewriteCount() ||
        (!m_pickedMark->bFound && !IsReadingOptionOn(EReadingOption::markWord)))
        return;
    const CByteRange picked{m_pickedMark->nBegin, m_pickedMark->nEnd};
    // Kept sorted and apart, as the word marks are.
    auto at = std::lower_bound(marks.begin(), marks.end(), picked,
                               [](const CByteRange& a, const CByteRange& b) { return a.nBegin < b.nBegin; });
    marks.insert(at, picked);
}

void CZelmoraView::ShowFoundMatch(const CTextMatch& match)
{
    m_pickedMark = CPickedMark{match.nEntry, match.nBegin, match.nEnd, List().GetRewriteCount(), true};
    ScrollIntoView(match.nEntry, match.nBegin, match.nEnd);
    MoveCaretTo(match.nEntry, match.nBegin);
    viewport()->update();
}

std::optional<CTextMatch> CZelmoraView::MarkedMatch() const
{
    if (!m_pickedMark || m_pickedMark->nRewrite != List().GetRewriteCount() ||
        m_pickedMark->nEntry >= List().GetCount())
        return std::nullopt;
    return CTextMatch{m_pickedMark->nEntry, m_pickedMark->nBegin, m_pickedMark->nEnd};
}

CTextPlace CZelmoraView::FindStart(bool bBackward)
{
    // A forward search begins one byte past the mark's start, so the same match is not found
    // again: a mark at 5 to 8 gives 6 forward and 5 backward.
    if (const std::optional<CTextMatch> marked = MarkedMatch())
        return {marked->nEntry, bBackward ? marked->nBegin : marked->nBegin + 1};
    // Without a valid mark the search starts at byte 0 of the top row's line, or at entry 0 when
    // no row exists.
    const std::vector<CPaneRow> top = RowsFrom(GetTopRow(), 1);
    return {top.empty() ? 0 : top[0].nEntry, 0};
}

bool CZelmoraView::WantsWrap() const
{
    return IsReadingOptionOn(EReadingOption::wrap);
}

void CZelmoraView::AutoLookup(QPoint point)
{
    std::optional<std::string> word = WordAt(point);
    if (!word || word->empty())
        return;
    *word = WholeWordOfHalf(*word);
    const std::string indexDir = GetProfileString(EProfileKey::indexDir);
    CZelmoraGuiDoc* pDoc = GetDocument();
    CLookupReport report(*pDoc, *word);
    // If this throws, neither the report's outcome nor the beep follows; the double-click handler
    // shows the error.
    const CEntryOutcome outcome = LookupPickedWord(*pDoc, indexDir, *word, LookupInflections(), BaseFormHints());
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
    // The dialog gets the joined word when there is one, but what the user enters is looked up as
    // typed. Cancelling or clearing the field ends the command without a lookup, though the mark
    // has already moved.
    const std::optional<std::string> entry = PaneDialogs().EditManualWord(WholeWordOfHalf(*word));
    if (!entry || entry->empty())
        return;
    const std::string indexDir = GetProfileString(EProfileKey::indexDir);
    CLookupReport report(*pDoc, *entry);
    const CEntryOutcome outcome = LookupManualEntry(*pDoc, indexDir, *entry, LookupInflections(), BaseFormHints());
    report.Report(outcome);
    if (outcome.result == EEntryResult::lookedUp)
        MessageBeep();
}
