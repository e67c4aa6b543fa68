/*
 * Builds a document window from two panes and a find bar, and keeps track of which pane is active.
 * An event filter on the panes and on the splitter's handle feeds this: focus and clicks choose
 * the active pane, and a mouse release stores a dragged split bar. Searches run from the bar or
 * from commands into the text pane, and their outcome is shown in the bar. Closing is put off by a
 * polling timer while the document is in use.
 */
#include "views/split_frame.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "doc/text_find.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/prerendered_icon.h"
#include "ui/resource.h"
#include "ui/user_feedback.h"
#include "ui/window_placement.h"
#include "views/find_bar.h"
#include "views/zel_disp_view.h"
#include "views/zelmora_gui_doc.h"
#include "views/zelmora_view.h"
#include "words/cp932_converter.h"

// The icons live in the library's resources.
static void InitResources() { Q_INIT_RESOURCE(zelmora); }

namespace {
// How often a deferred close looks whether the document is free again.
constexpr int kClosePollMs = 50;
}

CSplitFrame::SPaneFactory CSplitFrame::DefaultPanes()
{
    SPaneFactory panes;
    panes.createText = [](CZelmoraGuiDoc* pDoc, QWidget* pParent) -> QWidget* {
        return new CZelmoraView(pDoc, pParent);
    };
    panes.createResult = [](CZelmoraGuiDoc* pDoc, QWidget* pParent) -> QWidget* {
        return new CZelDispView(pDoc, pParent);
    };
    // Called for either pane, so it goes by the widget's type; a widget of neither type is left
    // alone.
    panes.initialUpdate = [](QWidget* pPane) {
        if (auto* pText = qobject_cast<CZelmoraView*>(pPane))
            pText->OnInitialUpdate();
        else if (auto* pResult = qobject_cast<CZelDispView*>(pPane))
            pResult->OnInitialUpdate();
    };
    return panes;
}

// The splitter is a child from the start, so a pane that cannot be made
// leaves nothing behind.
CSplitFrame::CSplitFrame(CZelmoraGuiDoc* pDoc, const SPaneFactory& panes, QWidget* pParent)
    : QMdiSubWindow(pParent), m_pDoc(pDoc), m_wndSplitter(new QSplitter(Qt::Horizontal, this)),
      m_pFindBar(new CFindBar(this))
{
    // Resources linked in from a static library are not registered by themselves, so this must
    // come before the icon below is loaded.
    InitResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(PrerenderedIcon(QStringLiteral(":/icons/document.svg")));
    // The window menu's Close would answer Ctrl+F4 and Ctrl+W; the program
    // answers the keys of its accelerator table and no others.
    if (QMenu* pSystemMenu = systemMenu()) {
        for (QAction* pAction : pSystemMenu->actions())
            pAction->setShortcuts({});
    }
    // A drag cannot shrink a pane to nothing.
    m_wndSplitter->setChildrenCollapsible(false);
    m_wndSplitter->setAccessibleName(QString::fromUtf8("テキストと辞書引きの結果の境界"));
    m_panes[0] = panes.createText(pDoc, m_wndSplitter);
    m_panes[1] = panes.createResult(pDoc, m_wndSplitter);
    // The order fixes the indexes used everywhere else: 0 is the text pane on the left, 1 the
    // result pane, and handle(1) the bar between them.
    m_wndSplitter->addWidget(m_panes[0]);
    m_wndSplitter->addWidget(m_panes[1]);
    // The left column keeps its width; the right one takes what is left.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({kTextPaneWidth, 0});
    // The find bar sits under the panes, shown only while it is used.
    auto* pBody = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pBody);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_wndSplitter, 1);
    pLayout->addWidget(m_pFindBar);
    m_pFindBar->hide();
    connect(m_pFindBar, &CFindBar::findRequested, this, &CSplitFrame::FindInText);
    // Closing the bar gives the keyboard back to the pane that was active before.
    connect(m_pFindBar, &CFindBar::closed, this, [this] { SetActivePane(m_nActivePane); });
    setWidget(pBody);
    for (int nColumn = 0; nColumn < 2; ++nColumn)
        WatchPane(nColumn);
    // The bar is kept once the user lets go of it, not at every step of a drag.
    connect(m_wndSplitter, &QSplitter::splitterMoved, this, [this] { m_bSplitBarMoved = true; });
    if (QWidget* pHandle = m_wndSplitter->handle(1)) {
        pHandle->setAccessibleName(QString::fromUtf8("テキストと辞書引きの結果の境界"));
        // The release of the mouse goes to the handle, not to this window; eventFilter needs it to
        // know that a drag has ended.
        pHandle->installEventFilter(this);
    }
    // A factory may leave this function empty, and calling an empty std::function would throw.
    if (panes.initialUpdate) {
        panes.initialUpdate(m_panes[0]);
        panes.initialUpdate(m_panes[1]);
    }
    // Matches the initial m_nActivePane of 1; the proxy and the index change together from here
    // on.
    setFocusProxy(m_panes[1]);
    m_closeTimer.setInterval(kClosePollMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &CSplitFrame::CloseWhenIdle);
    UpdateFrameTitle();
}

CSplitFrame::~CSplitFrame()
{
    // The panes detach from the document before anyone may delete it.
    m_bDestroying = true;
    setFocusProxy(nullptr);
    // Deleting the splitter can still send events through eventFilter, which skips null panes and
    // so does not touch one that is half destroyed.
    m_panes[0] = m_panes[1] = nullptr;
    delete m_wndSplitter;
    if (m_onDestroyed)
        m_onDestroyed(this);
}

// Makes a pane able to take focus and filters its events and those of its descendants. Only
// children that exist at the time of the call are covered, so the pane must be complete by then.
void CSplitFrame::WatchPane(int nColumn)
{
    QWidget* pPane = m_panes[nColumn];
    if (pPane->focusPolicy() == Qt::NoFocus)
        pPane->setFocusPolicy(Qt::StrongFocus);
    pPane->installEventFilter(this);
    for (QWidget* pChild : pPane->findChildren<QWidget*>())
        pChild->installEventFilter(this);
}

bool CSplitFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonRelease && pWatched == m_wndSplitter->handle(1))
        KeepSplitBar();
    // A press moves the focus to the pane itself. A FocusIn means the focus has already arrived,
    // perhaps in a child of the pane, so only the record is brought up to date; setting the focus
    // again could take it from that child.
    if (pEvent->type() == QEvent::FocusIn || pEvent->type() == QEvent::MouseButtonPress) {
        for (int nColumn = 0; nColumn < 2; ++nColumn) {
            QWidget* pPane = m_panes[nColumn];
            if (pPane && (pWatched == pPane || pPane->isAncestorOf(qobject_cast<QWidget*>(pWatched)))) {
                if (pEvent->type() == QEvent::MouseButtonPress)
                    SetActivePane(nColumn);
                else if (m_nActivePane != nColumn) {
                    m_nActivePane = nColumn;
                    setFocusProxy(pPane);
                    emit activePaneChanged();
                }
            }
        }
    }
    return QMdiSubWindow::eventFilter(pWatched, pEvent);
}

CCmdTarget* CSplitFrame::GetActivePane() const
{
    return dynamic_cast<CCmdTarget*>(m_panes[m_nActivePane]);
}

void CSplitFrame::SetActivePane(int nColumn)
{
    const bool bChanged = m_nActivePane != nColumn;
    // Recorded before setFocus: the FocusIn that follows then finds the index already set in
    // eventFilter, and activePaneChanged is emitted once, not twice. nColumn must be 0 or 1, as it
    // is not checked.
    m_nActivePane = nColumn;
    setFocusProxy(m_panes[nColumn]);
    m_panes[nColumn]->setFocus(Qt::OtherFocusReason);
    if (bChanged)
        emit activePaneChanged();
}

void CSplitFrame::SetWindowNumber(int nWindow)
{
    m_nWindow = nWindow;
    UpdateFrameTitle();
}

void CSplitFrame::UpdateFrameTitle()
{
    const QString title = Caption(*m_pDoc, m_nWindow);
    if (windowTitle() != title)
        setWindowTitle(title);
}

QString CSplitFrame::Caption(const CZelmoraGuiDoc& doc, int nWindow)
{
    QString title = QString::fromStdString(doc.GetTitle());
    if (nWindow > 0)
        title += QLatin1Char(':') + QString::number(nWindow);
    if (!doc.GetTextPathName().empty() && IsReadingOptionOn(EReadingOption::nameWindows))
        title += QStringLiteral(" - ") + doc.GetTextName();
    return title;
}

void CSplitFrame::PlaceSplitBar()
{
    if (!IsReadingOptionOn(EReadingOption::keepPlacement))
        return;
    // The panes share the width less the handle, and setSizes counts only the panes.
    const int nWidth = m_wndSplitter->width() - m_wndSplitter->handleWidth();
    int nLeft = kTextPaneWidth;
    if (const std::optional<int> kept = ReadTextPaneWidth())
        nLeft = *kept;
    else if (IsReadingOptionOn(EReadingOption::wrap))
        nLeft = nWidth / 2;
    // Both panes stay in sight whatever the window's width.
    nLeft = std::clamp(nLeft, std::min(nWidth / 4, kTextPaneWidth / 2), std::max(nWidth * 3 / 4, 1));
    // With 1000 pixels to share, the clamp keeps nLeft within 175 to 750. With 400 the range is
    // 100 to 300, so the default 350 becomes 300 and the result pane gets 100. The lower bound
    // cannot pass the upper one, which std::clamp requires.
    m_wndSplitter->setSizes({nLeft, std::max(nWidth - nLeft, 1)});
}

void CSplitFrame::KeepSplitBar()
{
    if (!m_bSplitBarMoved)
        return;
    // Cleared even when the option is off, so that a drag made then is not stored by a later click
    // after the option is turned on. A click that moves nothing does not get this far.
    m_bSplitBarMoved = false;
    if (IsReadingOptionOn(EReadingOption::keepPlacement))
        WriteTextPaneWidth(m_wndSplitter->sizes().value(0));
}

void CSplitFrame::OnEditFind()
{
    if (IsReadingOptionOn(EReadingOption::findInText))
        m_pFindBar->Open();
}

void CSplitFrame::FindInText(bool bBackward)
{
    auto* pText = qobject_cast<CZelmoraView*>(m_panes[0]);
    // Checked here as well as in the command table, because the bar's findRequested signal arrives
    // without passing through the table.
    if (!pText || !IsReadingOptionOn(EReadingOption::findInText))
        return;
    if (m_pFindBar->Text().isEmpty()) {
        m_pFindBar->Open();
        return;
    }
    // A repeated search can come while the bar is hidden but still has its text; the bar must be
    // visible for its messages to be seen.
    m_pFindBar->show();
    // The text is bytes: a character CP932 lacks occurs nowhere in it.
    const CCp932Text needle = Utf16ToCp932(m_pFindBar->Text().toStdU16String());
    if (!needle.complete) {
        m_pFindBar->SetState(QString::fromUtf8(kStrFindNoCp932));
        MessageBeep();
        return;
    }
    const CTextPlace from = pText->FindStart(bBackward);
    const std::optional<CTextMatch> match =
        CTextFinder(needle.bytes, m_pFindBar->IsWholeWord()).Find(m_pDoc->m_textList, from, bBackward);
    if (!match) {
        m_pFindBar->SetState(QString::fromUtf8(kStrFindNotFound));
        MessageBeep();
        return;
    }
    // Tells whether the search went round the end of the text. From entry 5, byte 10, a forward
    // match in entry 2 lies before the start, so it wrapped to the top; a backward match at entry
    // 5, byte 10 or later wrapped to the end. A forward match exactly at the start has not
    // wrapped.
    const bool bBefore = match->nEntry < from.nEntry || (match->nEntry == from.nEntry && match->nBegin < from.nByte);
    const bool bRound = bBackward ? !bBefore : bBefore;
    // Set on every match, so that a plain success clears the message of an earlier search.
    m_pFindBar->SetState(!bRound    ? QString()
                         : bBackward ? QString::fromUtf8(kStrFindWrappedToEnd)
                                     : QString::fromUtf8(kStrFindWrappedToTop));
    pText->ShowFoundMatch(*match);
}

std::span<const SCommand<CSplitFrame>> CSplitFrame::Commands()
{
    using F = CSplitFrame;
    // Two panes: the next one and the previous one are the same.
    constexpr SCommand<F>::Run kOtherPane = [](F& f) { f.SetActivePane(1 - f.m_nActivePane); };
    constexpr SCommand<F>::Enabled kFindOn = [](const F&) { return IsReadingOptionOn(EReadingOption::findInText); };
    // Static, because the returned span only points at the table and must stay valid after the
    // call.
    static constexpr SCommand<F> kCommands[] = {
        {ID_NEXT_PANE, kOtherPane},
        {ID_PREV_PANE, kOtherPane},
        {ID_EDIT_FIND, [](F& f) { f.OnEditFind(); }, kFindOn},
        {ID_EDIT_FIND_NEXT, [](F& f) { f.FindInText(false); }, kFindOn},
        {ID_EDIT_FIND_PREV, [](F& f) { f.FindInText(true); }, kFindOn},
    };
    return kCommands;
}

void CSplitFrame::changeEvent(QEvent* pEvent)
{
    // The base class deals with the change first; listeners to the signal run after it.
    QMdiSubWindow::changeEvent(pEvent);
    if (pEvent->type() == QEvent::WindowStateChange)
        emit windowStateChanged();
}

void CSplitFrame::closeEvent(QCloseEvent* pEvent)
{
    // A lookup or a text load of the document is still on the stack below
    // us: the window and the document must outlive it.
    if (m_pDoc->IsInUse()) {
        pEvent->ignore();
        m_bClosePending = true;
        // A further close request while one is pending restarts the wait and emits closeDeferred
        // again.
        m_closeTimer.start();
        emit closeDeferred();
        return;
    }
    // Reached by the timer's close() and by a direct close once the document is free; either ends
    // the pending state. WA_DeleteOnClose then has the accepted close delete the window.
    m_bClosePending = false;
    m_closeTimer.stop();
    QMdiSubWindow::closeEvent(pEvent);
}

void CSplitFrame::CloseWhenIdle()
{
    // The timer can fire inside the event loop that a running load pumps, so the document may
    // still be in use; the timer then just keeps running. close() goes through closeEvent, which
    // checks once more.
    if (!m_pDoc->IsInUse()) {
        m_closeTimer.stop();
        close();
    }
}
