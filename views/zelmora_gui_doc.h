#pragma once
// The document as the GUI sees it: the core document model plus the views
// that show it, its title and path, the message pump that keeps the windows
// alive during long loops, the document commands (Save, Save As, Close) and
// the text load of the panes' Open.

#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dialogs/translation_aid_dlg.h"
#include "doc/inflected_lookup.h"
#include "doc/zelmora_doc.h"
#include "ui/cmd_target.h"
#include "views/lookup_history.h"

class CZelmoraGuiDoc;
class QWidget;

// A pane attached to a document; told of every change through OnUpdate.
class IDocView {
public:
    virtual ~IDocView() = default;
    virtual void OnUpdate() = 0;
};

// What a document needs from the application around it.
class IDocHost {
public:
    virtual ~IDocHost() = default;
    virtual void OnDocumentTitleChanged(CZelmoraGuiDoc* pDoc) = 0;
    // The views were updated or a command's state may have changed.
    virtual void OnDocumentStateChanged(CZelmoraGuiDoc* pDoc) = 0;
    virtual void AddToRecentFileList(const std::string& path) = 0;
    // Closes every window of the document (no save prompt).
    virtual void CloseDocument(CZelmoraGuiDoc* pDoc) = 0;
    // Texts from outside, each into a new window of its own.
    virtual void OpenTextsInNewWindows(const std::vector<std::string>& paths) { (void)paths; }
    // The document's lookup message changed; shown at once unless the host
    // knows better (it shows it while one of the document's windows is active).
    virtual void OnDocumentMessage(CZelmoraGuiDoc* pDoc);
};

class CZelmoraGuiDoc : public CZelmoraDoc, public CCommandTable<CZelmoraGuiDoc> {
public:
    CZelmoraGuiDoc();
    ~CZelmoraGuiDoc() override;

    void SetHost(IDocHost* pHost) { m_pHost = pHost; }

    void AddView(IDocView* pView);
    void RemoveView(IDocView* pView);
    const std::vector<IDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews() override;

    // Runs the event loop once it has not run for ~10 ms, so long loops stay
    // cheap and the windows stay responsive.
    void PumpOneMessage() override;
    // The same without the count of calls: a load that waits for its threads
    // calls it every few milliseconds.
    void PumpWhileWaiting() override;
    void SetPumpInterval(qint64 ms) { m_nPumpIntervalMs = ms; }

    // The phrase lookup's message for an index of another version.
    void ShowWrongVersionMessage() override;
    // The Copy command: the result lines through the clipboard dialog.
    void RunClipboardTransfer();
    // The translation aid is inert: this does nothing.
    void RunTranslationAid(QWidget* pView);

    // The title is UTF-8 text; the path is file-system bytes.
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(std::string title);
    const std::string& GetPathName() const { return m_strPathName; }
    // Takes the path, titles the document after the file and enters the path
    // in the recent-file list.
    void SetPathName(std::string path);
    // The file's name with ASCII letters in upper case, decoded for display.
    static std::string TitleFromPath(const std::string& path);
    // The text file whose lines m_textList holds (file-system bytes); empty
    // before the first load.
    const std::string& GetTextPathName() const { return m_strTextPathName; }
    // The text's file name as it is, decoded for display; empty before a load.
    QString GetTextName() const;

    // What the message pane last said of a lookup or a load in this document.
    const QString& GetLookupMessage() const { return m_strLookupMessage; }
    void SetLookupMessage(QString text);

    // The panes' Open: asks for a text file and loads it into m_textList.
    // False only when the chosen file cannot be opened; true when cancelled.
    // A read error is thrown on (the lines read so far stay); the views are
    // updated before it leaves.
    bool OpenTextFile();
    // The load of Open, also for a file named at start, handed over or
    // dropped: today's encodings converted as the profile asks, the message
    // pane told of characters that became "?". False when the file cannot be
    // opened or a text of this document is loading.
    bool LoadText(const std::string& path);
    // "UTF-8: CP932 にない 3 文字を ? にしました"
    static QString UnconvertibleMessage(const CTextLoadInfo& info);
    // LoadText for a file from outside (named at start, handed over,
    // dropped), as an event rather than a command: a file that cannot be
    // opened is named in the message pane, a read error reported as the
    // application's Open reports it; the views are updated whatever happened.
    bool OpenTextFrom(const std::string& path);
    // "/path/text.txt を開けません (ファイルが見つかりません)": the file and why
    static QString CannotOpenMessage(const std::string& path);
    // The host's OpenTextsInNewWindows.
    void OpenTextsInNewWindows(const std::vector<std::string>& paths);
    bool IsLoadingText() const { return m_nTextLoads > 0; }
    // A LoadText of any document runs: commands wait for it (the router).
    static bool IsAnyTextLoading();
    // Esc during a load: ends it (the lines read so far stay) and says so in
    // the message pane once it returned. While a load runs, an Esc pressed in
    // one of this document's windows, or outside every document window,
    // comes here.
    void CancelTextLoad();
    // "読み込みを中止しました: 12345 行"
    static QString LoadStoppedMessage(std::size_t nLines);

    // A lookup or a text load of this document runs (the core's busy count),
    // or a pane's lookup command is between its dialog and its beep: the
    // document and its windows must stay until it returns.
    bool IsInUse() const { return IsBusy() || m_nLookupCommands > 0; }
    // A pane's double-click lookup runs, from its dialog to its beep: its
    // modal dialog runs the event loop before any lookup starts.
    void BeginLookupCommand() { ++m_nLookupCommands; }
    void EndLookupCommand() { --m_nLookupCommands; }
    // Save writes straight only to the path this document's own Save As set;
    // otherwise it asks for a name. Both report their errors and return false.
    bool DoFileSave();
    bool DoSave(const std::string& path);  // empty: ask (Save As)

    // The lookup history: each lookup that ran is a step (its result lines,
    // marks and message as they then were); going back or forth shows a
    // step again and reads no index. Steps are kept while the profile asks.
    void RecordLookupStep();
    bool CanShowHistoryStep(bool bBack) const;
    void ShowHistoryStep(bool bBack);
    const CLookupHistory& GetHistory() const { return m_history; }

    // Save, Save As and Close; back and forth in the lookup history.
    static std::span<const SCommand<CZelmoraGuiDoc>> Commands();

    CTranslationAidDlg m_translationAidDlg;  // inert: never shown
    // What the result panes mark: the word, phrase or base forms the last
    // lookup looked up, in lower case.
    std::vector<std::string> m_markedWords;
    // The base form the last lookup's message named, until its lines are added.
    std::optional<CBaseFormHint> m_baseFormHint;
    // The base form lookup: its lines after those listed, marked as a
    // phrase's are, and the message says how many came.
    void LookupBaseForm();

private:
    void NotifyStateChanged();
    void SetTextPathName(const std::string& path);

    std::vector<IDocView*> m_views;
    IDocHost* m_pHost = nullptr;
    std::string m_strTitle;
    std::string m_strPathName;  // file-system bytes
    std::string m_strTextPathName;  // the text loaded last; windows and Save As are named after it
    QString m_strLookupMessage;
    // m_strLookupMessage is a load's: the next text loaded replaces it.
    bool m_bMessageOfLoad = false;
    CLookupHistory m_history;
    bool m_bSavedByOwnSaveAs = false;
    int m_nTextLoads = 0;
    bool m_bLoadCancelled = false;
    int m_nLookupCommands = 0;
    qint64 m_nPumpIntervalMs = 10;
    static constexpr int kPumpClockStride = 32;
    int m_nPumpCalls = 0;
};
