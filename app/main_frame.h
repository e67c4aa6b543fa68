#pragma once
// The main window: the document windows in an MDI area, the toolbar, the
// status bar with its message pane and lock indicators, and the two menu
// bars (one while no document window is open, one while there is), all built
// from the command table. Every menu item, button and accelerator sends its
// command through the command route.

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/key_state.h"
#include "ui/cmd_target.h"

class CCommandRouter;
class CDocTemplate;
class CRecentFileList;
class CSplitFrame;
class CZelmoraGuiDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public CCommandTable<CMainFrame> {
    Q_OBJECT

public:
    CMainFrame(CCommandRouter* pRouter, CDocTemplate* pTemplate, const CRecentFileList* pRecentFiles);
    ~CMainFrame() override;

    // Builds the toolbar and the status bar; false when one of them failed.
    bool OnCreate();

    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    // The current document window (also while a dialog has the focus); null when none.
    CSplitFrame* GetActiveFrame() const;
    std::vector<CSplitFrame*> GetFrames() const;

    // The action of a command, shared by menus, toolbar and accelerators.
    QAction* GetCommandAction(int nID) const;
    QToolBar* GetToolBar() const { return m_wndToolBar; }
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    QLabel* GetIndicator(EKeyIndicator indicator) const;
    // The menus of the menu bar now shown.
    const std::vector<QMenu*>& GetShownMenus() const;
    bool IsDocumentMenuShown() const { return m_bDocumentMenu; }

    // Enabled and checked states of every command, the menu bar for the
    // number of open windows, the window list and the title.
    void UpdateCommandUI();
    void UpdateRecentFileMenu();
    void SetMessageText(const QString& text);

    // When windows fit the screen: the place, size and maximised state kept
    // from the last run when it lies on a screen, else four fifths of the
    // screen, centred. False, and nothing done, otherwise. Before show().
    bool PlaceAtStart();
    // Keeps them in the profile for the next start (when windows fit the screen).
    void KeepPlacement() const;

    // The window keys: close the active document window, go to the next
    // one or the one before it (in the order of the window list).
    QAction* GetWindowKeyAction(int nIndex) const { return m_windowKeyActions[nIndex]; }
    enum { kCloseWindowKey, kNextWindowKey, kPrevWindowKey };

    // The bars, the inflections option and the window commands.
    static std::span<const SCommand<CMainFrame>> Commands();

    // Told when the window closes, before the document windows go.
    void SetOnClosing(std::function<void()> onClosing) { m_onClosing = std::move(onClosing); }

protected:
    bool event(QEvent* pEvent) override;
    // The menus: leaving one with the mouse takes the highlight away.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    // Files dropped outside the panes open each in a new window.
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void CreateActions();
    void CreateWindowKeys();
    void ActivateNeighbour(int nStep);
    // The active window's lookup message, once another window became active.
    void ShowActiveWindowMessage();
    void ShowLookupMessage(const QString& text);
    std::vector<QMenu*> BuildMenuBar(std::span<const SMenu> menus);
    void FillMenu(QMenu* pMenu, std::span<const SMenuItem> items, std::size_t& i);
    void WatchMenu(QMenu* pMenu, bool bTopLevel);
    void ShowMenuBar(bool bDocument);
    void UpdateWindowList();
    void UpdateTitle();
    void UpdateIndicators();
    void CloseWhenIdle();

    void ToggleBar(QWidget* pBar);
    void OnOptionInflections();
    void OnOptionWrap();
    void OnWindowNew();
    void OnWindowCascade();
    void OnWindowTileHorz();
    void OnWindowArrange();

    CCommandRouter* m_pRouter;
    CDocTemplate* m_pTemplate;
    const CRecentFileList* m_pRecentFiles;

    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_indicators[4] = {};
    CKeyState m_keyState;
    QTimer m_indicatorTimer;
    QTimer m_closeTimer;

    std::map<int, QAction*> m_actions;
    // Separators that open a group of switched commands, shown with them.
    std::map<QAction*, EReadingOption> m_switchedSeparators;
    void BindSeparator(QAction* pSeparator, int nNextID);
    void ShowSwitchedCommands();
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QMenu*> m_menusNoDoc;
    std::vector<QMenu*> m_menusDoc;
    QMenu* m_pWindowMenu = nullptr;
    std::vector<QAction*> m_windowListActions;
    bool m_bDocumentMenu = false;
    bool m_bMenuBarBuilt = false;
    QAction* m_windowKeyActions[3] = {};
    QList<QKeySequence> m_windowKeys[3];
    // The window whose document's message the message pane answers for.
    QPointer<CSplitFrame> m_pMessageFrame;
    bool m_bShowsLookupMessage = false;
    std::function<void()> m_onClosing;
};
