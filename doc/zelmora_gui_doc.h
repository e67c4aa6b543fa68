#pragma once
// The document as the GUI sees it: the core document model plus the views
// that show it, its title and path, the message pump that keeps the windows
// alive during long loops, and the dialogs it runs.

#include <QElapsedTimer>

#include <string>
#include <vector>

#include "app/cmd_target.h"
#include "dialogs/translation_aid_dlg.h"
#include "doc/zelmora_doc.h"

class QWidget;

// A pane attached to a document; told of every change through OnUpdate.
class IDocView {
public:
    virtual ~IDocView() = default;
    virtual void OnUpdate() = 0;
};

class CZelmoraGuiDoc : public CZelmoraDoc, public CCmdTarget {
public:
    CZelmoraGuiDoc();
    ~CZelmoraGuiDoc() override;

    void AddView(IDocView* pView);
    void RemoveView(IDocView* pView);
    const std::vector<IDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews() override;

    // Runs the event loop at most every ~10 ms, so long loops stay cheap and
    // the windows stay responsive.
    void PumpOneMessage() override;
    void SetPumpInterval(qint64 ms) { m_nPumpIntervalMs = ms; }

    // The phrase lookup's message for an index of another version.
    void ShowWrongVersionMessage() override;

    // The Open command's file dialog and load; false when nothing was loaded.
    bool OpenTextFile();
    // The Copy command: the result lines through the clipboard dialog.
    void RunClipboardTransfer();
    // The translation aid is inert: this does nothing.
    void RunTranslationAid(QWidget* pView);

    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(std::string title) { m_strTitle = std::move(title); }
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(std::string path) { m_strPathName = std::move(path); }

    CTranslationAidDlg m_translationAidDlg;  // inert: never shown

private:
    std::vector<IDocView*> m_views;
    std::string m_strTitle;
    std::string m_strPathName;  // file-system bytes
    QElapsedTimer m_pumpTimer;
    qint64 m_nPumpIntervalMs = 10;
    static constexpr int kPumpClockStride = 32;
    int m_nPumpCalls = 0;
};
