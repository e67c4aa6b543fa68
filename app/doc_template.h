#pragma once
// The one kind of document: makes documents ("Zelmor1", "Zelmor2", … or named
// after the file opened), their windows, and numbers the windows of a
// document. Owns the open documents; a document goes with its last window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/split_frame.h"
#include "views/zelmora_gui_doc.h"

class QMdiArea;

class CDocTemplate : public IDocHost {
public:
    CDocTemplate();
    ~CDocTemplate() override;

    void SetMdiArea(QMdiArea* pArea) { m_pMdiArea = pArea; }
    void SetPaneFactory(CSplitFrame::SPaneFactory panes) { m_panes = std::move(panes); }
    // Told when a document's state, title or set of windows changed.
    void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Told when a document's lookup message changed (default: shown at once).
    void SetOnDocumentMessage(std::function<void(CZelmoraGuiDoc*)> onMessage) { m_onMessage = std::move(onMessage); }
    void SetRecentFileSink(std::function<void(const std::string&)> sink) { m_addToRecent = std::move(sink); }

    // New (no path) or a document opened from a file (Open, a recent file: a
    // path that must open; its errors are reported and give null). The new window is shown and active.
    CZelmoraGuiDoc* OpenDocumentFile(const std::string* pPath);
    // Another window on the document.
    CSplitFrame* CreateNewFrame(CZelmoraGuiDoc* pDoc);

    std::vector<CZelmoraGuiDoc*> GetDocuments() const;
    std::vector<CSplitFrame*> GetFrames(const CZelmoraGuiDoc* pDoc) const;
    bool AnyDocumentInUse() const;
    // Closes every window now (no save prompt); windows of a document in use
    // close when it is free.
    void CloseAllDocuments();
    // Ends the text loads of every document (the program is ending).
    void StopTextLoads();

    // IDocHost
    void OnDocumentTitleChanged(CZelmoraGuiDoc* pDoc) override;
    void OnDocumentStateChanged(CZelmoraGuiDoc* pDoc) override;
    void OnDocumentMessage(CZelmoraGuiDoc* pDoc) override;
    void AddToRecentFileList(const std::string& path) override;
    void CloseDocument(CZelmoraGuiDoc* pDoc) override;
    // Each text loaded as the panes' Open loads it, in a new window of its
    // own; a file that cannot be opened gets none, and the message pane
    // names it.
    void OpenTextsInNewWindows(const std::vector<std::string>& paths) override;

private:
    struct SDocEntry {
        std::unique_ptr<CZelmoraGuiDoc> pDoc;
        std::vector<CSplitFrame*> frames;  // in the order they were made
    };

    SDocEntry* Find(const CZelmoraGuiDoc* pDoc);
    const SDocEntry* Find(const CZelmoraGuiDoc* pDoc) const;
    void OnFrameDestroyed(CSplitFrame* pFrame);
    void OnCloseDeferred(CZelmoraGuiDoc* pDoc);
    void UpdateFrameCounts(SDocEntry& entry);
    void Changed();

    QMdiArea* m_pMdiArea = nullptr;
    CSplitFrame::SPaneFactory m_panes = CSplitFrame::DefaultPanes();
    std::vector<SDocEntry> m_docs;
    int m_nUntitledCount = 0;
    std::function<void()> m_onChanged;
    std::function<void(CZelmoraGuiDoc*)> m_onMessage;
    std::function<void(const std::string&)> m_addToRecent;
};
