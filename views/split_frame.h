#pragma once
// The frame of a document window: a splitter with the text pane on the left
// (350 pixels wide at first) and the result pane on the right, which is the
// active pane when the window opens. The active pane is the first target of
// the command route.

#include <QMdiSubWindow>
#include <QTimer>

#include <functional>
#include <optional>
#include <span>

#include "ui/cmd_target.h"

class CFindBar;
class CZelmoraGuiDoc;
class QSplitter;

class CSplitFrame : public QMdiSubWindow, public CCommandTable<CSplitFrame> {
    Q_OBJECT

public:
    // How the two panes are made; the panes attach to the document themselves.
    struct SPaneFactory {
        std::function<QWidget*(CZelmoraGuiDoc* pDoc, QWidget* pParent)> createText;
        std::function<QWidget*(CZelmoraGuiDoc* pDoc, QWidget* pParent)> createResult;
        std::function<void(QWidget* pPane)> initialUpdate;
    };
    static SPaneFactory DefaultPanes();  // CZelmoraView and CZelDispView

    static constexpr int kTextPaneWidth = 350;
    static constexpr int kTextPaneHeight = 200;

    explicit CSplitFrame(CZelmoraGuiDoc* pDoc, const SPaneFactory& panes = DefaultPanes(),
                         QWidget* pParent = nullptr);
    ~CSplitFrame() override;

    CZelmoraGuiDoc* GetDocument() const { return m_pDoc; }
    QSplitter* GetSplitter() const { return m_wndSplitter; }
    QWidget* GetPane(int nColumn) const { return m_panes[nColumn]; }
    int GetActivePaneIndex() const { return m_nActivePane; }
    // The active pane as a command target; null when it is not one.
    CCmdTarget* GetActivePane() const;
    void SetActivePane(int nColumn);

    // Window number among the document's windows; 0 when it is the only one.
    void SetWindowNumber(int nWindow);
    void UpdateFrameTitle();
    // The document's title, ":2" after it for its second window (nWindow 2),
    // and, when windows are named after their texts and a text is loaded,
    // " - story.txt".
    static QString Caption(const CZelmoraGuiDoc& doc, int nWindow);

    // Where the split bar starts once the window has its size, when windows
    // fit the screen: where the user last dragged one, else at half the
    // window when lines wrap; otherwise it stays 350 pixels from the left.
    void PlaceSplitBar();

    // Called from the destructor, after the panes are gone.
    void SetOnDestroyed(std::function<void(CSplitFrame*)> onDestroyed) { m_onDestroyed = std::move(onDestroyed); }
    bool IsClosePending() const { return m_bClosePending; }
    // True from the start of the destructor: no longer a target of commands.
    bool IsBeingDestroyed() const { return m_bDestroying; }

    // Find in the text pane: the bar under the panes (hidden until asked
    // for) and its steps.
    CFindBar* GetFindBar() const { return m_pFindBar; }
    void OnEditFind();
    // The next match of the bar's text after the marked one, or the
    // previous one; the bar opens when it has no text.
    void FindInText(bool bBackward);

    // The next pane and the previous one; find, find next, find previous.
    static std::span<const SCommand<CSplitFrame>> Commands();

signals:
    void activePaneChanged();
    void windowStateChanged();
    // A close came while the document was in use: the window closes once it
    // is free (IsClosePending).
    void closeDeferred();

protected:
    void changeEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void WatchPane(int nColumn);
    void CloseWhenIdle();
    void KeepSplitBar();

    CZelmoraGuiDoc* m_pDoc;
    QSplitter* m_wndSplitter;
    CFindBar* m_pFindBar;
    QWidget* m_panes[2] = {};
    int m_nActivePane = 1;
    int m_nWindow = 0;
    bool m_bClosePending = false;
    bool m_bDestroying = false;
    bool m_bSplitBarMoved = false;  // by the user, since the last press on it
    QTimer m_closeTimer;
    std::function<void(CSplitFrame*)> m_onDestroyed;
};
