#pragma once
// The main window: the document windows in an MDI area, the toolbar, the
// status bar with its message pane and lock indicators, and the two menu
// bars (one while no document window is open, one while there is), all built
// from the command table. Every menu item, button and accelerator sends its
// command through the command route.

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/cmd_target.h"
#include "app/command_table.h"
#include "app/key_state.h"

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

class CMainFrame : public QMainWindow, public CCmdTarget {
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

    bool OnCommand(int nID) override;
    std::optional<bool> OnUpdateCommand(int nID) const override;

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
    std::vector<QMenu*> BuildMenuBar(std::span<const SMenu> menus);
    void FillMenu(QMenu* pMenu, std::span<const SMenuItem> items, std::size_t& i);
    void WatchMenu(QMenu* pMenu, bool bTopLevel);
    void ShowMenuBar(bool bDocument);
    void UpdateWindowList();
    void UpdateTitle();
    void UpdateIndicators();
    void CloseWhenIdle();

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
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QMenu*> m_menusNoDoc;
    std::vector<QMenu*> m_menusDoc;
    QMenu* m_pWindowMenu = nullptr;
    std::vector<QAction*> m_windowListActions;
    bool m_bDocumentMenu = false;
    bool m_bMenuBarBuilt = false;
};
