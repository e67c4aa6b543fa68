/*
 * Builds the main window around an MDI area and keeps its menus, toolbar, status bar and title in
 * step with the program's state. One QAction per command is shared by the menus, the toolbar and
 * the window's shortcuts, and triggering it goes to the command router. UpdateCommandUI is the
 * central refresh: it runs on focus and window changes, when a menu opens and on a timer, and
 * works from the current state each time. The constructor makes the actions before the menus that
 * look them up; OnCreate then adds the bars and starts the timer. Closing is put off while a
 * document is in use.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/doc_template.h"
#include "app/mdi_layout.h"
#include "app/message_pane_accessible.h"
#include "app/recent_file_list.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/command_router.h"
#include "ui/prerendered_icon.h"
#include "ui/resource.h"
#include "ui/user_feedback.h"
#include "ui/window_placement.h"
#include "views/dropped_files.h"
#include "views/split_frame.h"
#include "views/zelmora_gui_doc.h"

// The icons live in the library's resources.
static void InitResources() { Q_INIT_RESOURCE(zelmora); }

namespace {

// The lock keys are polled, so a change shows in the status bar within about a quarter of a
// second.
constexpr int kIdleUpdateMs = 250;
constexpr int kClosePollMs = 50;
constexpr const char* kPromptProperty = "zelmoraPrompt";
constexpr const char* kActivateWindowPrompt = "このｳｨﾝﾄﾞｳをｱｸﾃｨﾌﾞにする";

struct SIndicator {
    EKeyIndicator indicator;
    const char* pszText;
};
// The rows must stay in the order of EKeyIndicator: OnCreate makes the labels in this order, and
// GetIndicator finds them by the enum's value.
constexpr SIndicator kIndicators[] = {
    {EKeyIndicator::kana, "KANA"},
    {EKeyIndicator::caps, "CAP"},
    {EKeyIndicator::num, "NUM"},
    {EKeyIndicator::scroll, "SCRL"},
};

// The window area without its own keys: Ctrl+Tab and Ctrl+Shift+Tab would
// switch windows, and the program answers the keys of its accelerator table
// and no others. The area watches the whole application's keys for them.
class CMdiClient : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease) {
            const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
            if (nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab || nKey == Qt::Key_Control)
                return false;  // on to the widget it was meant for
        }
        return QMdiArea::eventFilter(pWatched, pEvent);
    }
};

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Gives 0 for a null action and for one without a number as its data, such as a submenu or a
// separator. The toolbar table also uses 0 for a separator, so no command may have that id.
int CommandOf(const QAction* pAction)
{
    bool bOk = false;
    const int nID = pAction ? pAction->data().toInt(&bOk) : 0;
    return bOk ? nID : 0;
}

}  // namespace

CMainFrame::CMainFrame(CCommandRouter* pRouter, CDocTemplate* pTemplate, const CRecentFileList* pRecentFiles)
    : m_pRouter(pRouter), m_pTemplate(pTemplate), m_pRecentFiles(pRecentFiles)
{
    // Has to come before the first icon path is used, or the path would not be found.
    InitResources();
    setWindowTitle(QString::fromUtf8(kStrAppTitle));
    setWindowIcon(PrerenderedIcon(QStringLiteral(":/icons/zelmora.svg")));
    m_pMdiArea = new CMdiClient(this);
    // Closing the active window brings back the one active before it.
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] {
        UpdateCommandUI();
        ShowActiveWindowMessage();
    });
    m_pMdiArea->viewport()->installEventFilter(this);
    if (m_pTemplate) {
        m_pTemplate->SetOnDocumentMessage([this](CZelmoraGuiDoc* pDoc) {
            // A lookup that ends while a window of another document is active
            // keeps its message for when its own window is active again.
            const CSplitFrame* pActive = GetActiveFrame();
            if (!pActive || pActive->GetDocument() == pDoc)
                ShowLookupMessage(pDoc->GetLookupMessage());
        });
    }

    // The menus fetch their actions with at(), which throws on a missing id, so all actions must
    // exist before a menu bar is built.
    CreateActions();
    CreateWindowKeys();
    m_menusNoDoc = BuildMenuBar(MenuBarNoDocument());
    m_menusDoc = BuildMenuBar(MenuBarDocument());
    // m_bMenuBarBuilt is still false here, so the bar is filled whatever m_bDocumentMenu holds.
    // From then on a call that asks for the bar already shown does nothing.
    ShowMenuBar(false);
    m_bMenuBarBuilt = true;

    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommandUI(); });
    m_indicatorTimer.setInterval(kIdleUpdateMs);
    connect(&m_indicatorTimer, &QTimer::timeout, this, [this] {
        UpdateIndicators();
        UpdateCommandUI();
    });
    setAcceptDrops(true);
    m_closeTimer.setInterval(kClosePollMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &CMainFrame::CloseWhenIdle);
}

CMainFrame::~CMainFrame()
{
    // The callback captures this frame, so it is taken back before the frame goes.
    if (m_pTemplate)
        m_pTemplate->SetOnDocumentMessage(nullptr);
    // Deleting the document windows below can move the focus, which must no longer start a refresh
    // through the application's signal.
    disconnect(qApp, nullptr, this, nullptr);
    m_indicatorTimer.stop();
    // The document windows go while the frame is still whole.
    for (CSplitFrame* pFrame : GetFrames())
        delete pFrame;
}

// False when a bar is missing, a toolbar command has no action or an icon does not load. The steps
// after that point are then left out, among them the start of the indicator timer.
bool CMainFrame::OnCreate()
{
    m_wndToolBar = addToolBar(QString());
    if (!m_wndToolBar)
        return false;
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAccessibleName(QStringLiteral("ツールバー"));
    // The toolbar's own button that shows the buttons a narrow window leaves out.
    if (auto* pExtension = m_wndToolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        pExtension->setAccessibleName(QStringLiteral("ツールバーの残りのボタン"));
    for (const SToolbarButton& button : ToolbarButtons()) {
        if (button.nID == 0) {
            // The index of the entry after this one, worked out from the element's address: a
            // separator at index 3 gives 4, and is bound to the command of button 4. It relies on
            // ToolbarButtons() giving the same storage on each call.
            const std::size_t next = static_cast<std::size_t>(&button - ToolbarButtons().data()) + 1;
            QAction* pSeparator = m_wndToolBar->addSeparator();
            if (next < ToolbarButtons().size())
                BindSeparator(pSeparator, ToolbarButtons()[next].nID);
            continue;
        }
        QAction* pAction = GetCommandAction(button.nID);
        const QIcon icon = PrerenderedIcon(QString::fromUtf8(button.pszIcon));
        if (!pAction || icon.isNull())
            return false;
        pAction->setIcon(icon);
        pAction->setToolTip(QString::fromUtf8(button.pszName));
        m_wndToolBar->addAction(pAction);
        if (QWidget* pButton = m_wndToolBar->widgetForAction(pAction))
            pButton->setAccessibleName(QString::fromUtf8(button.pszName));
    }

    QStatusBar* pStatus = statusBar();
    if (!pStatus)
        return false;
    // Marked before anything asks for its interface, which is then kept.
    m_pMessagePane = new QLabel;
    MakeMessagePaneAccessible(m_pMessagePane);
    m_pMessagePane->setText(QString::fromUtf8(kStrIdlePrompt));
    m_pMessagePane->setAccessibleName(QStringLiteral("メッセージ"));
    pStatus->addWidget(m_pMessagePane, 1);
    const QFontMetrics metrics(pStatus->font());
    for (int i = 0; i < 4; ++i) {
        auto* pLabel = new QLabel;
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pLabel->setAlignment(Qt::AlignCenter);
        // An indicator that is off has an empty text. The minimum width, that of "KANA" plus 8
        // pixels, keeps the panes from shrinking and shifting when a lock goes on or off.
        pLabel->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("KANA")) + 8);
        pLabel->setAccessibleName(QString::fromLatin1(kIndicators[i].pszText));
        pStatus->addPermanentWidget(pLabel);
        m_indicators[i] = pLabel;
    }
    UpdateIndicators();
    m_indicatorTimer.start();
    UpdateCommandUI();
    return true;
}

void CMainFrame::CreateActions()
{
    for (const int nID : AllCommands()) {
        auto* pAction = new QAction(this);
        pAction->setData(nID);
        QList<QKeySequence> keys;
        // A command may stand in the accelerator table more than once; its action then gets all of
        // those keys.
        for (const SAccelerator& accel : Accelerators()) {
            if (accel.nID == nID)
                keys << QKeySequence(QKeyCombination::fromCombined(accel.nKey));
        }
        pAction->setShortcuts(keys);
        pAction->setShortcutContext(Qt::WindowShortcut);
        if (nID == ID_VIEW_TOOLBAR || nID == ID_VIEW_STATUS_BAR || nID == ID_OPTION_INFLECTIONS ||
            nID == ID_OPTION_WRAP)
            pAction->setCheckable(true);
        connect(pAction, &QAction::triggered, this, [this, nID] { m_pRouter->Execute(nID); });
        // In the window itself, so the accelerators work whichever menu bar is shown.
        addAction(pAction);
        // The map is the one place where ids lead to actions. Menus, toolbar and refresh all take
        // the same object from it, so a change of text, state or visibility shows everywhere at
        // once.
        m_actions[nID] = pAction;
    }
    // Stands in the menu while there are no recent files. It carries the id of the first recent
    // file so that highlighting it shows that command's prompt, and it stays out of m_actions so
    // that UpdateCommandUI does not enable it.
    m_pRecentPlaceholder = new QAction(this);
    m_pRecentPlaceholder->setEnabled(false);
    m_pRecentPlaceholder->setData(ID_FILE_MRU_FILE1);
}

void CMainFrame::CreateWindowKeys()
{
    // Not commands of the table: keys every multi-document program has.
    // Without keys while switched off, so the keys then reach the panes as before.
    const QList<QKeySequence> keys[3] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
    };
    // The rows above must stand in the order of kCloseWindowKey, kNextWindowKey and
    // kPrevWindowKey, which pick the actions below. The keys are only remembered here;
    // UpdateCommandUI hands them out while the option is on.
    for (int i = 0; i < 3; ++i) {
        auto* pAction = new QAction(this);
        m_windowKeys[i] = keys[i];
        pAction->setShortcutContext(Qt::WindowShortcut);
        pAction->setEnabled(false);
        addAction(pAction);
        m_windowKeyActions[i] = pAction;
    }
    connect(m_windowKeyActions[kCloseWindowKey], &QAction::triggered, this, [this] {
        if (CSplitFrame* pFrame = GetActiveFrame())
            pFrame->close();
        UpdateCommandUI();
    });
    connect(m_windowKeyActions[kNextWindowKey], &QAction::triggered, this, [this] { ActivateNeighbour(1); });
    connect(m_windowKeyActions[kPrevWindowKey], &QAction::triggered, this, [this] { ActivateNeighbour(-1); });
}

void CMainFrame::ActivateNeighbour(int nStep)
{
    const std::vector<CSplitFrame*> frames = GetFrames();
    const auto it = std::find(frames.begin(), frames.end(), GetActiveFrame());
    if (frames.size() < 2 || it == frames.end())
        return;
    const int n = static_cast<int>(frames.size());
    // Adding n before the remainder keeps the index from going negative: with 3 windows, index 0
    // and step -1 give (0 - 1 + 3) % 3 = 2, the last window. From index 2, step 1 gives 6 % 3 = 0.
    const int next = (static_cast<int>(it - frames.begin()) + nStep + n) % n;
    m_pMdiArea->setActiveSubWindow(frames[next]);
    UpdateCommandUI();
}

std::vector<QMenu*> CMainFrame::BuildMenuBar(std::span<const SMenu> menus)
{
    std::vector<QMenu*> built;
    for (const SMenu& menu : menus) {
        auto* pMenu = new QMenu(Utf8(MenuText(menu)), this);
        std::size_t i = 0;
        FillMenu(pMenu, menu.items, i);
        WatchMenu(pMenu, true);
        built.push_back(pMenu);
    }
    return built;
}

// Turns the flat item list into nested menus. The index is shared by reference with the nested
// calls: popupBegin steps past itself and recurses, and the nested call returns with the index on
// its popupEnd, which the outer loop's increment then skips. With command, popupBegin, command,
// popupEnd, separator at 0 to 4, the nested call starts at 2 and returns at 3, and the outer one
// goes on at 4. Each popupBegin therefore needs its popupEnd, or the submenu swallows the rest.
void CMainFrame::FillMenu(QMenu* pMenu, std::span<const SMenuItem> items, std::size_t& i)
{
    for (; i < items.size(); ++i) {
        const SMenuItem& item = items[i];
        switch (item.kind) {
        case EMenuItemKind::command: {
            QAction* pAction = m_actions.at(item.nID);
            // The action is shared, so a command that stands in both menu bars shows the text set
            // last, that of the document bar.
            pAction->setText(Utf8(MenuItemText(item)));
            pMenu->addAction(pAction);
            break;
        }
        case EMenuItemKind::separator: {
            QAction* pSeparator = pMenu->addSeparator();
            if (i + 1 < items.size() && items[i + 1].kind == EMenuItemKind::command)
                BindSeparator(pSeparator, items[i + 1].nID);
            break;
        }
        case EMenuItemKind::popupBegin: {
            QMenu* pSub = pMenu->addMenu(Utf8(MenuItemText(item)));
            WatchMenu(pSub, false);
            ++i;
            FillMenu(pSub, items, i);
            break;
        }
        case EMenuItemKind::popupEnd: return;
        // The placeholder and all entries go in once; UpdateRecentFileMenu later only shows or
        // hides them, so their place in the menu stays fixed.
        case EMenuItemKind::recentFiles:
            m_pRecentPlaceholder->setText(Utf8(MenuItemText(item)));
            pMenu->addAction(m_pRecentPlaceholder);
            for (int n = 0; n < CRecentFileList::kSize; ++n)
                pMenu->addAction(m_actions.at(ID_FILE_MRU_FILE1 + n));
            break;
        // Only the menu is remembered. UpdateWindowList appends the entries at its end, so items
        // that followed this one in the table would come before the windows.
        case EMenuItemKind::windowList: m_pWindowMenu = pMenu; break;
        }
    }
}

void CMainFrame::WatchMenu(QMenu* pMenu, bool bTopLevel)
{
    // The message pane shows the prompt of the highlighted item; a submenu,
    // a separator or an item without a prompt leaves it empty.
    connect(pMenu, &QMenu::hovered, this, [this, pMenu](QAction* pAction) {
        // A menu also relays the hovering of its actions on the toolbar.
        if (!pMenu->isVisible())
            return;
        // The entries of the window list have no command id and carry their prompt as a property;
        // for other actions the prompt is found by id.
        const QVariant own = pAction->property(kPromptProperty);
        SetMessageText(own.isValid() ? own.toString() : QString::fromUtf8(CommandPrompt(CommandOf(pAction))));
    });
    // The refresh runs before the menu appears, so it opens with current ticks, states and window
    // titles.
    connect(pMenu, &QMenu::aboutToShow, this, [this, bTopLevel] {
        if (bTopLevel)
            SetMessageText(QString());
        UpdateCommandUI();
    });
    // When a submenu closes, its parent may still be open, so only a top-level menu brings the
    // idle prompt back.
    if (bTopLevel) {
        connect(pMenu, &QMenu::aboutToHide, this, [this] { SetMessageText(QString::fromUtf8(kStrIdlePrompt)); });
    }
    // Lets eventFilter see the pointer leave the menu.
    pMenu->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Resize && pWatched == m_pMdiArea->viewport() &&
        IsReadingOptionOn(EReadingOption::keepPlacement)) {
        // The only window, filling the work area, goes on filling it (the
        // main window may reach its size after the first window was made).
        const auto* pResize = static_cast<QResizeEvent*>(pEvent);
        // The window is taken to fill the area only if its rectangle equals the old size exactly.
        // When the area grows from 800x600 to 1000x700, a window at 0,0 of 800x600 becomes
        // 1000x700, while one that was moved or resized by a single pixel stays as it is.
        const std::vector<CSplitFrame*> frames = GetFrames();
        if (frames.size() == 1 && !frames[0]->isMinimized() && !frames[0]->isMaximized() &&
            frames[0]->geometry() == QRect(QPoint(), pResize->oldSize()))
            frames[0]->setGeometry(QRect(QPoint(), pResize->size()));
    }
    if (pEvent->type() == QEvent::Leave) {
        // The menu is the timer's context, so the delayed call is dropped if the menu is deleted
        // first. The pane is emptied only if no item is highlighted by then.
        if (auto* pMenu = qobject_cast<QMenu*>(pWatched)) {
            // The menu drops its highlight once it has seen the leave.
            QTimer::singleShot(0, pMenu, [this, pMenu] {
                if (pMenu->isVisible() && !pMenu->activeAction())
                    SetMessageText(QString());
            });
        }
    }
    // The handling above only watches; the event still goes on to the base class and the widget.
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::ShowMenuBar(bool bDocument)
{
    // UpdateCommandUI comes through here several times a second; without this test the bar would
    // be emptied and refilled each time.
    if (m_bMenuBarBuilt && bDocument == m_bDocumentMenu)
        return;
    m_bDocumentMenu = bDocument;
    QMenuBar* pBar = menuBar();
    // Only takes the menus off the bar. They belong to the frame, so the set that is not shown
    // lives on for the next switch.
    pBar->clear();
    for (QMenu* pMenu : bDocument ? m_menusDoc : m_menusNoDoc)
        pBar->addMenu(pMenu);
}

const std::vector<QMenu*>& CMainFrame::GetShownMenus() const
{
    return m_bDocumentMenu ? m_menusDoc : m_menusNoDoc;
}

CSplitFrame* CMainFrame::GetActiveFrame() const
{
    // The current window stays current while a dialog or another program is active.
    auto* pFrame = qobject_cast<CSplitFrame*>(m_pMdiArea->currentSubWindow());
    // A window on its way out can still be the current one; callers go on to use its document, so
    // it counts as none.
    if (pFrame && pFrame->IsBeingDestroyed())
        return nullptr;
    return pFrame;
}

std::vector<CSplitFrame*> CMainFrame::GetFrames() const
{
    std::vector<CSplitFrame*> frames;
    if (!m_pMdiArea)
        return frames;
    // The creation order numbers the window list and is the order in which the next and previous
    // window keys step. It does not change when another window is activated.
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* pFrame = qobject_cast<CSplitFrame*>(pWindow);
        if (pFrame && !pFrame->IsBeingDestroyed())
            frames.push_back(pFrame);
    }
    return frames;
}

QAction* CMainFrame::GetCommandAction(int nID) const
{
    // Gives null for an unknown id, where at() would throw; OnCreate uses this to report a toolbar
    // button without a command.
    const auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

QLabel* CMainFrame::GetIndicator(EKeyIndicator indicator) const
{
    return m_indicators[static_cast<int>(indicator)];
}

void CMainFrame::UpdateCommandUI()
{
    // The document menus are shown as long as at least one document window exists, even a
    // minimised one.
    ShowMenuBar(!GetFrames().empty());
    for (const auto& [nID, pAction] : m_actions)
        pAction->setEnabled(m_pRouter->IsEnabled(nID));
    const bool bWindowKeys = IsReadingOptionOn(EReadingOption::windowKeys);
    for (int i = 0; i < 3; ++i) {
        QAction* pAction = m_windowKeyActions[i];
        // True just when the keys disagree with the option: it is on and there are none, or it is
        // off and there are some. The shortcuts are thus set only on a change and not on each
        // refresh.
        if (pAction->shortcuts().isEmpty() == bWindowKeys)
            pAction->setShortcuts(bWindowKeys ? m_windowKeys[i] : QList<QKeySequence>());
        pAction->setEnabled(bWindowKeys && GetActiveFrame());
    }
    // setChecked does not emit triggered, so updating a tick does not run its command. isVisibleTo
    // tells whether the bar itself is hidden, even while the main window is not on screen, and the
    // toolbar is still null before OnCreate.
    m_actions.at(ID_VIEW_TOOLBAR)->setChecked(m_wndToolBar && m_wndToolBar->isVisibleTo(this));
    m_actions.at(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisibleTo(this));
    m_actions.at(ID_OPTION_INFLECTIONS)->setChecked(IsReadingOptionOn(EReadingOption::inflections));
    m_actions.at(ID_OPTION_WRAP)->setChecked(IsReadingOptionOn(EReadingOption::wrap));
    ShowSwitchedCommands();
    UpdateRecentFileMenu();
    // Comes before UpdateTitle because it refreshes the titles of the document windows, and the
    // main title takes over that of a maximised one.
    UpdateWindowList();
    UpdateTitle();
}

// Ties a separator to the option of the command right after it, so that both disappear together
// and no stray line is left. A separator before a command without an option is not recorded and
// stays visible.
void CMainFrame::BindSeparator(QAction* pSeparator, int nNextID)
{
    if (const SSwitchedCommand* pSwitched = FindSwitchedCommand(nNextID))
        m_switchedSeparators[pSeparator] = pSwitched->eOption;
}

void CMainFrame::ShowSwitchedCommands()
{
    // Each option read once here (a read goes to the profile file): several
    // commands and separators share one.
    std::vector<std::pair<EReadingOption, bool>> read;
    const auto isOn = [&read](EReadingOption eOption) {
        for (const auto& [eRead, bOn] : read) {
            if (eRead == eOption)
                return bOn;
        }
        // The first request for an option reads and stores it, and emplace_back returns the new
        // pair; later requests in this refresh find it in the loop above.
        return read.emplace_back(eOption, IsReadingOptionOn(eOption)).second;
    };
    // Switched off, an addition leaves no item, button or key behind: the
    // keys then reach the panes as before.
    for (const SSwitchedCommand& command : SwitchedCommands()) {
        const bool bOn = isOn(command.eOption);
        QAction* pAction = m_actions.at(command.nID);
        pAction->setVisible(bOn);
        // As with the window keys, the list is rebuilt only when the presence of keys disagrees
        // with the option. With bOn false nothing is collected, and setting the empty list takes
        // the keys away.
        if (pAction->shortcuts().isEmpty() == bOn) {
            QList<QKeySequence> keys;
            for (const SAccelerator& accel : Accelerators()) {
                if (bOn && accel.nID == command.nID)
                    keys << QKeySequence(QKeyCombination::fromCombined(accel.nKey));
            }
            pAction->setShortcuts(keys);
        }
    }
    for (const auto& [pSeparator, eOption] : m_switchedSeparators)
        pSeparator->setVisible(isOn(eOption));
}

void CMainFrame::UpdateRecentFileMenu()
{
    const int nShown = m_pRecentFiles ? m_pRecentFiles->GetShownCount() : 0;
    m_pRecentPlaceholder->setVisible(nShown == 0);
    for (int n = 0; n < CRecentFileList::kSize; ++n) {
        QAction* pAction = m_actions.at(ID_FILE_MRU_FILE1 + n);
        const bool bShown = n < nShown;
        pAction->setVisible(bShown);
        if (bShown) {
            QString path = QFile::decodeName(QByteArray::fromStdString((*m_pRecentFiles)[n]));
            // A single ampersand would mark a shortcut letter, so those in the path are doubled.
            // The second entry /a/b&c.txt becomes "&2 /a/b&&c.txt" and shows as "2 /a/b&c.txt",
            // with 2 as its key. The path is filled in after the number, so a percent sign in it
            // is not taken for a place marker.
            path.replace(QLatin1Char('&'), QLatin1String("&&"));
            pAction->setText(QStringLiteral("&%1 %2").arg(n + 1).arg(path));
        }
    }
}

void CMainFrame::UpdateWindowList()
{
    if (!m_pWindowMenu)
        return;
    const std::vector<CSplitFrame*> frames = GetFrames();
    CSplitFrame* pActive = GetActiveFrame();
    // The list holds a separator and one action per window, so 3 windows need 4 actions and no
    // windows need 0. Only a different count makes the actions anew.
    const bool bSame = m_windowListActions.size() == (frames.empty() ? 0 : frames.size() + 1);
    if (!bSame) {
        for (QAction* pAction : m_windowListActions)
            delete pAction;
        m_windowListActions.clear();
        if (!frames.empty())
            m_windowListActions.push_back(m_pWindowMenu->addSeparator());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            QAction* pAction = m_pWindowMenu->addAction(QString());
            pAction->setCheckable(true);
            pAction->setProperty(kPromptProperty, QString::fromUtf8(kActivateWindowPrompt));
            m_windowListActions.push_back(pAction);
        }
    }
    // Also runs when the actions were kept: with the same count they may now stand for other
    // windows, so text, tick and target are all set again. Index 0 is the separator, hence i + 1.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QAction* pAction = m_windowListActions[i + 1];
        CSplitFrame* pFrame = frames[i];
        pFrame->UpdateFrameTitle();
        QString title = pFrame->windowTitle();
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        pAction->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        pAction->setChecked(pFrame == pActive);
        // Drops the connection of the previous refresh. Otherwise they would pile up, and one
        // click would activate the windows of earlier refreshes too.
        pAction->disconnect(this);
        connect(pAction, &QAction::triggered, this, [this, pFrame] {
            // The window may have gone since the connection was made, so the captured pointer is
            // only compared with the living windows and not used until it is found among them.
            const std::vector<CSplitFrame*> now = GetFrames();
            if (std::find(now.begin(), now.end(), pFrame) != now.end()) {
                // Chosen to be read: a minimised window comes back.
                if (pFrame->isMinimized())
                    pFrame->showNormal();
                m_pMdiArea->setActiveSubWindow(pFrame);
            }
            UpdateCommandUI();
        });
    }
}

void CMainFrame::UpdateTitle()
{
    CSplitFrame* pFrame = GetActiveFrame();
    QString title = QString::fromUtf8(kStrAppTitle);
    if (pFrame && pFrame->isMaximized()) {
        // A maximised window shows in the main title in brackets. The MDI area
        // appends that itself to whatever title it finds, so it is given the
        // finished one.
        title += QStringLiteral(" - [") + pFrame->windowTitle() + QStringLiteral("]");
    } else if (pFrame) {
        title += QStringLiteral(" - ") + CSplitFrame::Caption(*pFrame->GetDocument(), 0);
    }
    // Compared first because this runs on each timer tick, mostly with nothing changed.
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CMainFrame::UpdateIndicators()
{
    for (int i = 0; i < 4; ++i) {
        if (!m_indicators[i])
            continue;
        const bool bOn = m_keyState.IsOn(kIndicators[i].indicator);
        const QString text = bOn ? QString::fromLatin1(kIndicators[i].pszText) : QString();
        if (m_indicators[i]->text() != text)
            m_indicators[i]->setText(text);
    }
}

void CMainFrame::SetMessageText(const QString& text)
{
    // Any other text ends the display of a lookup message. ShowLookupMessage sets the flag again
    // after its call.
    m_bShowsLookupMessage = false;
    if (m_pMessagePane && m_pMessagePane->text() != text) {
        // The old text is kept because the accessibility notice needs it after the label has
        // changed.
        const QString before = m_pMessagePane->text();
        m_pMessagePane->setText(text);
        NotifyMessageChanged(m_pMessagePane, before);
    }
}

void CMainFrame::ShowLookupMessage(const QString& text)
{
    // Must come before the flag is set, since SetMessageText clears it. An empty message leaves
    // the flag off, so a later change of window does not replace it by the idle prompt.
    SetMessageText(text);
    m_bShowsLookupMessage = !text.isEmpty();
    m_pMessageFrame = GetActiveFrame();
}

void CMainFrame::ShowActiveWindowMessage()
{
    CSplitFrame* pFrame = GetActiveFrame();
    // Activating the window the pane already speaks for changes nothing, so a prompt or message on
    // show is kept.
    if (!pFrame || pFrame == m_pMessageFrame)
        return;
    // Read before m_pMessageFrame is moved on. If no earlier window is known this is null, which
    // counts as another document, so a leftover lookup message gives way to the idle prompt. Two
    // windows on the same document keep it.
    const CZelmoraGuiDoc* pPrevious = m_pMessageFrame ? m_pMessageFrame->GetDocument() : nullptr;
    m_pMessageFrame = pFrame;
    const QString& own = pFrame->GetDocument()->GetLookupMessage();
    if (!own.isEmpty())
        ShowLookupMessage(own);
    else if (m_bShowsLookupMessage && pPrevious != pFrame->GetDocument())
        SetMessageText(QString::fromUtf8(kStrIdlePrompt));  // not this window's
}

// False, with the window untouched, when the option is off. Otherwise the stored placement is
// first fitted to the present screens by StartPlacement.
bool CMainFrame::PlaceAtStart()
{
    if (!IsReadingOptionOn(EReadingOption::keepPlacement))
        return false;
    const SWindowPlacement placement = StartPlacement(ReadMainWindowPlacement(), ScreenAreas());
    // The normal rectangle is set before the maximised state, so that leaving that state later
    // returns to it.
    setGeometry(placement.rect);
    if (placement.bMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void CMainFrame::KeepPlacement() const
{
    if (!IsReadingOptionOn(EReadingOption::keepPlacement))
        return;
    // For a maximised window this is the rectangle it would return to, not the one it fills.
    // Together with the flag that is what PlaceAtStart needs; an invalid rectangle is not written,
    // so the stored one stays.
    const QRect rect = normalGeometry();
    if (rect.isValid())
        WriteMainWindowPlacement(SWindowPlacement{rect, isMaximized()});
}

bool CMainFrame::event(QEvent* pEvent)
{
    // The message pane is driven by the menus alone.
    if (pEvent->type() == QEvent::StatusTip)
        return true;
    if (pEvent->type() == QEvent::WindowActivate)
        UpdateCommandUI();
    return QMainWindow::event(pEvent);
}

std::span<const SCommand<CMainFrame>> CMainFrame::Commands()
{
    using M = CMainFrame;
    // The window commands need a window to work on; the two bars and the two options carry no such
    // condition.
    constexpr SCommand<M>::Enabled kWithWindow = [](const M& m) { return m.GetActiveFrame() != nullptr; };
    // Static because the returned span points into the table after the function has ended.
    static constexpr SCommand<M> kCommands[] = {
        {ID_VIEW_TOOLBAR, [](M& m) { m.ToggleBar(m.m_wndToolBar); }},
        {ID_VIEW_STATUS_BAR, [](M& m) { m.ToggleBar(m.statusBar()); }},
        {ID_OPTION_INFLECTIONS, [](M& m) { m.OnOptionInflections(); }},
        {ID_OPTION_WRAP, [](M& m) { m.OnOptionWrap(); }},
        {ID_WINDOW_NEW, [](M& m) { m.OnWindowNew(); }, kWithWindow},
        {ID_WINDOW_CASCADE, [](M& m) { m.OnWindowCascade(); }, kWithWindow},
        {ID_WINDOW_TILE_HORZ, [](M& m) { m.OnWindowTileHorz(); }, kWithWindow},
        {ID_WINDOW_ARRANGE, [](M& m) { m.OnWindowArrange(); }, kWithWindow},
    };
    return kCommands;
}

void CMainFrame::ToggleBar(QWidget* pBar)
{
    // Asks for the bar's own state relative to this window; isVisible would report false for a bar
    // that is merely in a hidden main window, and the toggle would then not hide it.
    pBar->setVisible(!pBar->isVisibleTo(this));
}

// The click has already flipped the tick of the checkable action. If the write fails, the next
// UpdateCommandUI sets the tick from the option again.
void CMainFrame::OnOptionInflections()
{
    // Stored at once: the next lookup reads it.
    if (!SetReadingOption(EReadingOption::inflections, !IsReadingOptionOn(EReadingOption::inflections)))
        ShowProfileWriteError();
}

void CMainFrame::OnOptionWrap()
{
    if (!SetReadingOption(EReadingOption::wrap, !IsReadingOptionOn(EReadingOption::wrap))) {
        // After a failed write the panes are not laid out again.
        ShowProfileWriteError();
        return;
    }
    // Every text pane lays its rows out again, keeping its top line.
    for (CZelmoraGuiDoc* pDoc : m_pTemplate->GetDocuments())
        pDoc->UpdateAllViews();
}

void CMainFrame::OnWindowNew()
{
    if (CSplitFrame* pFrame = GetActiveFrame())
        m_pTemplate->CreateNewFrame(pFrame->GetDocument());
}

namespace {

// Open (not minimised) windows, the active one last so it ends on top; and
// the minimised ones in the order they were made.
void SplitWindows(const std::vector<CSplitFrame*>& frames, CSplitFrame* pActive, std::vector<CSplitFrame*>& open,
                  std::vector<CSplitFrame*>& minimised)
{
    // With A, B, C and D in creation order, A active and B minimised, open becomes C, D, A and
    // minimised becomes B. A minimised active window goes with the minimised ones only.
    for (CSplitFrame* pFrame : frames) {
        if (pFrame->isMinimized())
            minimised.push_back(pFrame);
        else if (pFrame != pActive)
            open.push_back(pFrame);
    }
    if (pActive && !pActive->isMinimized())
        open.push_back(pActive);
}

std::vector<QSize> IconSizes(const std::vector<CSplitFrame*>& minimised)
{
    std::vector<QSize> sizes;
    // In the order of the windows, so that the positions worked out from these sizes can be
    // matched to them by index.
    for (CSplitFrame* pFrame : minimised)
        sizes.push_back(pFrame->size());
    return sizes;
}

}  // namespace

void CMainFrame::OnWindowCascade()
{
    std::vector<CSplitFrame*> open, minimised;
    SplitWindows(GetFrames(), GetActiveFrame(), open, minimised);
    const QSize area = m_pMdiArea->viewport()->size();
    const int iconRows = IconRows(area, IconSizes(minimised));
    // The first minimised window stands for the height of all of them. The rows they take are kept
    // free at the bottom: in an area 600 high, one row of 30 leaves 570 for the cascade.
    const int iconHeight = minimised.empty() ? 0 : minimised.front()->height();
    // Each window is offset by a title bar and 4 pixels, so the titles of the windows beneath stay
    // in view; a title bar of 20 gives a step of 24.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const std::vector<QRect> rects =
        CascadeLayout(QSize(area.width(), area.height() - iconRows * iconHeight), static_cast<int>(open.size()), step);
    for (std::size_t i = 0; i < open.size(); ++i) {
        // Back to the normal state first, so that the rectangle is not given to a maximised
        // window. Raising in list order leaves the active window, the last one, on top.
        open[i]->showNormal();
        open[i]->setGeometry(rects[i]);
        open[i]->raise();
    }
}

void CMainFrame::OnWindowTileHorz()
{
    std::vector<CSplitFrame*> open, minimised;
    SplitWindows(GetFrames(), GetActiveFrame(), open, minimised);
    // The active window goes to the top.
    std::reverse(open.begin(), open.end());
    const QSize area = m_pMdiArea->viewport()->size();
    const int iconRows = IconRows(area, IconSizes(minimised));
    const int iconHeight = minimised.empty() ? 0 : minimised.front()->height();
    // The whole area goes in and the icon rows are passed beside it, unlike the cascade, where
    // their height is taken off beforehand.
    const std::vector<QRect> rects = TileHorizontalLayout(area, static_cast<int>(open.size()), iconRows, iconHeight);
    for (std::size_t i = 0; i < open.size(); ++i) {
        open[i]->showNormal();
        open[i]->setGeometry(rects[i]);
    }
}

void CMainFrame::OnWindowArrange()
{
    std::vector<CSplitFrame*> open, minimised;
    SplitWindows(GetFrames(), GetActiveFrame(), open, minimised);
    // One point per minimised window, in the same order. The open windows are not moved.
    const std::vector<QPoint> points = ArrangeIconsLayout(m_pMdiArea->viewport()->size(), IconSizes(minimised));
    for (std::size_t i = 0; i < minimised.size(); ++i)
        minimised[i]->move(points[i]);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // A lookup or a text load still runs below us: end once it returned.
    if (m_pTemplate->AnyDocumentInUse()) {
        pEvent->ignore();
        // Loads are asked to stop, and the timer then calls CloseWhenIdle every 50 ms. Once no
        // document is in use it calls close(), which comes back to this method.
        m_pTemplate->StopTextLoads();
        m_closeTimer.start();
        return;
    }
    // The close may have come from the user and not from the timer, which would otherwise go on
    // polling.
    m_closeTimer.stop();
    // The callback runs while the document windows still exist; after the next step they are
    // closed.
    if (m_onClosing)
        m_onClosing();
    m_pTemplate->CloseAllDocuments();
    QMainWindow::closeEvent(pEvent);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    AcceptFileDrop(pEvent);
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* pEvent)
{
    AcceptFileDrop(pEvent);
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    if (!AcceptFileDrop(pEvent))
        return;
    // The paths are copied out now, because the event and its data are gone by the time the
    // delayed call runs.
    const std::vector<std::string> paths = DroppedFiles(pEvent->mimeData());
    // After the drop has ended: a load runs the event loop.
    QTimer::singleShot(0, this, [this, paths] { m_pTemplate->OpenTextsInNewWindows(paths); });
}

void CMainFrame::CloseWhenIdle()
{
    if (!m_pTemplate->AnyDocumentInUse()) {
        // Stopped before closing; should closeEvent find a document in use after all, it starts
        // the timer again.
        m_closeTimer.stop();
        close();
    }
}
