#pragma once
// The application object: start-up and shutdown, the application's part of
// the command table (New, Open, the recent files, print setup, Exit, About,
// help), and the last catch for errors that escape an event.

#include <QApplication>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/recent_file_list.h"
#include "ui/cmd_target.h"
#include "ui/command_router.h"
#include "views/split_frame.h"

class CDocTemplate;
class CInstanceChannel;
class CMainFrame;
class CInstanceLock;
class CStartWarmUp;
class QTranslator;

class CZelmoraApp : public QApplication, public CCommandTable<CZelmoraApp> {
    Q_OBJECT

public:
    CZelmoraApp(int& argc, char** argv);
    ~CZelmoraApp() override;

    // The start-up steps; false when the program must end at once (another
    // instance runs on this profile, or the main window cannot be made). A
    // lock that cannot be made is no other instance: the program starts
    // without the guard and says why in the message pane.
    bool InitInstance();
    // Closes what is left, writes the recent files and PreviewPages, and
    // gives the exit code.
    int ExitInstance();
    // InitInstance, the event loop, ExitInstance. SIGINT, SIGTERM and SIGHUP
    // end it as Exit does: the window closed, the profile written.
    int Run();

    bool notify(QObject* pReceiver, QEvent* pEvent) override;

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    CCommandRouter& GetRouter() { return m_router; }
    // The files named on the command line (file-system bytes, absolute);
    // taken from the arguments when the object is made.
    void SetCommandLineFiles(std::vector<std::string> paths) { m_commandLineFiles = std::move(paths); }
    const std::vector<std::string>& GetCommandLineFiles() const { return m_commandLineFiles; }
    // Texts handed over by a second start: each in a new window, and the
    // main window to the front.
    void OnFilesHandedOver(const std::vector<std::string>& paths);

    // The panes of the document windows made from now on.
    void SetPaneFactory(CSplitFrame::SPaneFactory panes) { m_panes = std::move(panes); }

    // New, Open, the recent files, print setup, Exit, About and help.
    static std::span<const SCommand<CZelmoraApp>> Commands();

    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int nIndex);
    void OnFilePrintSetup();
    void OnAppAbout();
    void OnHelpIndex();

private:
    bool IsRecentFileShown(int nIndex) const;
    void OnAppExit();
    SCommandRoute Route() const;
    void AddToRecentFileList(const std::string& path);
    // Into the first window, unless texts of the last session were reopened.
    void OpenCommandLineFiles(bool bIntoFirstWindow);
    // The session for the next start, once (with Resume, by the guarded instance).
    void KeepSession();
    void OpenHandedOverFiles();
    void EndOnSignal();

    CCommandRouter m_router;
    CRecentFileList m_recentFiles;
    std::unique_ptr<CInstanceLock> m_pInstanceLock;
    bool m_bPastTheGuard = false;
    bool m_bEndRequested = false;  // a signal asked the program to end  // InitInstance went past the single-instance check
    std::unique_ptr<CInstanceChannel> m_pChannel;
    std::vector<std::string> m_commandLineFiles;
    // Handed over and not yet opened; opened once start-up has opened its own.
    std::vector<std::string> m_handedOver;
    bool m_bOpenedAtStart = false;
    bool m_bSessionKept = false;
    std::unique_ptr<CDocTemplate> m_pDocTemplate;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<QTranslator> m_pQtTranslator;
    std::unique_ptr<CStartWarmUp> m_pWarmUp;
    CSplitFrame::SPaneFactory m_panes = CSplitFrame::DefaultPanes();
};
