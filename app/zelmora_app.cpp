#include "app/zelmora_app.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QLibraryInfo>
#include <QPrinter>
#include <QPalette>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>

#include "app/about_dlg.h"
#include "app/doc_template.h"
#include "app/exit_signals.h"
#include "app/help_window.h"
#include "app/instance_channel.h"
#include "app/instance_lock.h"
#include "app/main_frame.h"
#include "app/print_setup_dlg.h"
#include "app/session.h"
#include "app/settings_seam.h"
#include "app/start_warm_up.h"
#include "dialogs/dialog_base.h"
#include "profile/profile.h"
#include "profile/profile_keys.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/file_dialogs.h"
#include "ui/gui_message.h"
#include "ui/resource.h"
#include "ui/status_message.h"
#include "ui/user_feedback.h"
#include "views/line_pane.h"
#include "views/lookup_report.h"
#include "views/preview_pages.h"
#include "views/split_frame.h"
#include "views/zelmora_gui_doc.h"

namespace {

// An icon made the first time it is drawn or measured: the toolbar's and
// the menu bar's extension buttons are made with the window but rarely
// shown, and their icons' pictures would make Qt load every image plugin
// before the first paint.
class CLazyIconEngine : public QIconEngine {
public:
    explicit CLazyIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    QIconEngine* clone() const override { return new CLazyIconEngine(m_make); }
    QString key() const override { return QStringLiteral("zelmora-lazy"); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(pPainter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon& Icon()
    {
        if (!m_pIcon)
            m_pIcon = std::make_unique<QIcon>(m_make());
        return *m_pIcon;
    }

    std::function<QIcon()> m_make;
    std::unique_ptr<QIcon> m_pIcon;
};

// Greyed menu items can be highlighted like the others, so their prompts
// show in the message pane too.
class CZelmoraStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* pOption, const QWidget* pWidget) const override
    {
        // Fusion draws these from the direction alone (the option's, else the
        // application's): made later, they are the same icon.
        if ((icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) &&
            baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
            QStyleOption option;
            option.direction = pOption ? pOption->direction : QGuiApplication::layoutDirection();
            return QIcon(new CLazyIconEngine(
                [this, icon, option] { return QProxyStyle::standardIcon(icon, &option, nullptr); }));
        }
        return QProxyStyle::standardIcon(icon, pOption, pWidget);
    }

    int styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturn) const override
    {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, pOption, pWidget, pReturn);
    }
};

// What is painted reaches an X server at once, not with the next request
// that waits for an answer: start-up goes on working, without the event
// loop's flush before it sleeps.
void FlushWindowSystem()
{
    // Another platform (offscreen) has no connection.
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* pConnection = pX11 ? pX11->connection() : nullptr)
        xcb_flush(pConnection);
}

// How long start-up waits for the window system to show the main window.
constexpr int kExposeWaitMs = 1000;

// The main window's first size: room for a document window whose text pane
// is 350 pixels wide with a result pane beside it.
QSize InitialMainWindowSize(const QWidget& window)
{
    const QScreen* pScreen = window.screen();
    const QSize available = pScreen ? pScreen->availableSize() : QSize(1024, 768);
    const QSize wanted(std::max(available.width() * 3 / 4, 960), std::max(available.height() * 3 / 4, 640));
    return wanted.boundedTo(available);
}

}  // namespace

CZelmoraApp::CZelmoraApp(int& argc, char** argv) : QApplication(argc, argv)
{
    m_pWarmUp = std::make_unique<CStartWarmUp>();
    setApplicationName(QStringLiteral("zelmora"));
    setStyle(new CZelmoraStyle);
    // The toolbar's pictures are for the toolbar; menus show text only.
    setAttribute(Qt::AA_DontShowIconsInMenus);
    // Qt's own dialogs (file, print, colour) in Japanese like the rest.
    m_pQtTranslator = std::make_unique<QTranslator>();
    if (m_pQtTranslator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(m_pQtTranslator.get());
    m_router.SetRouteProvider([this] { return Route(); });
    m_router.SetLoadProbe(&CZelmoraGuiDoc::IsAnyTextLoading);
    // Qt took its own options out; what is left names files, as a desktop
    // passes them (an argument after "--" may begin with a dash).
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!bOptionsEnded && arg == "--") {
            bOptionsEnded = true;
        } else if (bOptionsEnded || (!arg.empty() && arg.front() != '-')) {
            m_commandLineFiles.push_back(AbsoluteFilePath(arg));
        }
    }
}

CZelmoraApp::~CZelmoraApp()
{
    m_pWarmUp.reset();
    m_pMainFrame.reset();
    m_pDocTemplate.reset();
    CLinePane::ReleaseSharedPrinter();
}

bool CZelmoraApp::InitInstance()
{
    // One instance per profile; a second one ends without a word.
    const QString profileDir = QFile::decodeName(QByteArray::fromStdString(ProfileDirectory()));
    QDir().mkpath(profileDir);
    m_pInstanceLock = std::make_unique<CInstanceLock>(ProfileDirectory() + "/zelmora.lock");
    const QString socketPath = CInstanceChannel::SocketPath(profileDir);
    const bool bOpenFiles = IsReadingOptionOn(EReadingOption::openFiles);
    const CInstanceLock::EResult lock = m_pInstanceLock->TryLock();
    if (lock == CInstanceLock::EResult::heldByAnother) {
        m_pInstanceLock.reset();
        // Files named: the running program opens them. Either way this one
        // ends without a word.
        if (bOpenFiles && !m_commandLineFiles.empty())
            CInstanceChannel::HandOver(socketPath, m_commandLineFiles);
        return false;
    }
    m_bPastTheGuard = true;
    // No lock to be had (a read-only or full profile folder): no instance is
    // known to run, so this one starts, unguarded, and says so at the end.
    QString unguarded;
    if (lock == CInstanceLock::EResult::failed) {
        unguarded = QString::fromUtf8("%1 を作れないため、二重起動を確かめずに起動しました (%2)")
                        .arg(QFile::decodeName(QByteArray::fromStdString(m_pInstanceLock->Path())),
                             QString::fromLocal8Bit(std::strerror(m_pInstanceLock->Error())));
        m_pInstanceLock.reset();
    }
    // Dialogs and message boxes: light grey with black text.
    setPalette(DialogPalette(), "QDialog");

    // The recent files and the preview's page count.
    m_recentFiles.ReadList();
    SetPreviewPages(GetProfileInt(EProfileKey::previewPages));

    // The one kind of document.
    m_pDocTemplate = std::make_unique<CDocTemplate>();
    m_pDocTemplate->SetPaneFactory(m_panes);

    // The main window.
    m_pMainFrame = std::make_unique<CMainFrame>(&m_router, m_pDocTemplate.get(), &m_recentFiles);
    if (!m_pMainFrame->OnCreate()) {
        m_pMainFrame.reset();
        return false;
    }
    m_pDocTemplate->SetMdiArea(m_pMainFrame->GetMdiArea());
    m_pDocTemplate->SetOnChanged([this] {
        if (m_pMainFrame)
            m_pMainFrame->UpdateCommandUI();
    });
    m_pDocTemplate->SetRecentFileSink([this](const std::string& path) { AddToRecentFileList(path); });
    m_pMainFrame->SetOnClosing([this] { KeepSession(); });
    m_router.SetAfterCommand([this] {
        if (m_pMainFrame)
            m_pMainFrame->UpdateCommandUI();
    });
    SetStatusMessageSink([this](const QString& text) {
        if (m_pMainFrame)
            m_pMainFrame->SetMessageText(text);
    });

    // Shown and painted before anything else asks for the user.
    if (!m_pMainFrame->PlaceAtStart())
        m_pMainFrame->resize(InitialMainWindowSize(*m_pMainFrame));
    m_pMainFrame->show();
    QElapsedTimer waited;
    waited.start();
    while (!(m_pMainFrame->windowHandle() && m_pMainFrame->windowHandle()->isExposed()) &&
           waited.elapsed() < kExposeWaitMs)
        processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    FlushWindowSystem();
    m_pMainFrame->repaint();
    FlushWindowSystem();

    // Listening from here on (a second start before it waits for it): one
    // made while this one still starts (or asks for the settings) hands its
    // files over all the same; they wait until the first window is there.
    // Unguarded, the socket may be another instance's.
    if (bOpenFiles && m_pInstanceLock) {
        m_pChannel = std::make_unique<CInstanceChannel>();
        m_pChannel->Listen(socketPath, [this](const std::vector<std::string>& paths) {
            m_handedOver.insert(m_handedOver.end(), paths.begin(), paths.end());
            // Not inside the socket's signal: a load runs the event loop.
            if (m_bOpenedAtStart)
                QTimer::singleShot(0, this, [this] { OpenHandedOverFiles(); });
        });
    }
    PreloadBaseFormData();

    // No index directory yet: the settings dialog; OK and Cancel go on alike.
    if (GetProfileString(EProfileKey::indexDir).empty())
        RunSettingsDialog();

    // The texts of the last session, else the first window, as New makes it.
    int nResumed = 0;
    if (IsReadingOptionOn(EReadingOption::resumeReading))
        nResumed = ResumeSession(ReadSession(), *m_pDocTemplate, *m_pMainFrame);
    if (nResumed == 0)
        OnFileNew();
    // Files named on the command line: the first into that window, each
    // other into one of its own; and from now on those a second start hands over.
    if (bOpenFiles) {
        OpenCommandLineFiles(nResumed == 0);
        m_bOpenedAtStart = true;
        if (!m_handedOver.empty())
            QTimer::singleShot(0, this, [this] { OpenHandedOverFiles(); });
    }
    if (!unguarded.isEmpty())
        ShowStatusMessage(unguarded);
    return true;
}

void CZelmoraApp::OpenHandedOverFiles()
{
    std::vector<std::string> paths;
    paths.swap(m_handedOver);
    if (!paths.empty())
        OnFilesHandedOver(paths);
}

void CZelmoraApp::OpenCommandLineFiles(bool bIntoFirstWindow)
{
    if (m_commandLineFiles.empty() || !m_pMainFrame || !m_pDocTemplate)
        return;
    std::vector<std::string> rest(m_commandLineFiles.begin() + 1, m_commandLineFiles.end());
    CSplitFrame* pFirst = bIntoFirstWindow ? m_pMainFrame->GetActiveFrame() : nullptr;
    if (pFirst)
        pFirst->GetDocument()->OpenTextFrom(m_commandLineFiles.front());
    else
        rest = m_commandLineFiles;
    m_pDocTemplate->OpenTextsInNewWindows(rest);
}

void CZelmoraApp::OnFilesHandedOver(const std::vector<std::string>& paths)
{
    if (!m_pMainFrame || !m_pDocTemplate)
        return;
    m_pMainFrame->setWindowState((m_pMainFrame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_pMainFrame->show();
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    m_pDocTemplate->OpenTextsInNewWindows(paths);
}

int CZelmoraApp::ExitInstance()
{
    m_pChannel.reset();
    m_handedOver.clear();
    m_bOpenedAtStart = false;
    KeepSession();
    SetStatusMessageSink(nullptr);
    if (m_pMainFrame && m_pInstanceLock)
        m_pMainFrame->KeepPlacement();
    m_pMainFrame.reset();
    m_pDocTemplate.reset();
    CLinePane::ReleaseSharedPrinter();
    if (m_bPastTheGuard) {
        m_recentFiles.WriteList();
        if (GetPreviewPages() != 0)
            WriteProfileInt(EProfileKey::previewPages, GetPreviewPages());
    }
    m_recentFiles = CRecentFileList();
    SetPreviewPages(0);
    m_pInstanceLock.reset();
    m_bPastTheGuard = false;
    m_bEndRequested = false;
    m_bSessionKept = false;
    return 0;
}

void CZelmoraApp::KeepSession()
{
    if (m_bSessionKept || !m_pMainFrame || !m_pInstanceLock || !IsReadingOptionOn(EReadingOption::resumeReading))
        return;
    m_bSessionKept = true;
    WriteSession(CaptureSession(*m_pMainFrame));
}

int CZelmoraApp::Run()
{
    // From before the lock on: a signal to end is never the end of the process.
    const CExitSignals exitSignals([this] { EndOnSignal(); });
    if (!InitInstance())
        return ExitInstance();
    if (!m_bEndRequested)
        exec();
    // As Exit closes it; every loop, a modal dialog's too, has returned.
    if (m_bEndRequested && m_pMainFrame)
        m_pMainFrame->close();
    return ExitInstance();
}

void CZelmoraApp::EndOnSignal()
{
    m_bEndRequested = true;
    // Ends the event loop and every loop inside it, and makes a loop begun
    // before it returns end at once: what runs (a lookup, a load) completes,
    // a dialog is dismissed, and the window closes after exec().
    exit(0);
}

bool CZelmoraApp::notify(QObject* pReceiver, QEvent* pEvent)
{
    // Nothing crosses the event loop: an error that escaped the handling of
    // an event ends here, is reported, and the program goes on. A failed
    // paint is only dropped.
    const QEvent::Type type = pEvent->type();
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const std::exception&) {
    } catch (...) {
    }
    if (type != QEvent::Paint)
        ShowMessageBox(QString::fromUtf8(kStrInternalFailure), EMessageIcon::stop);
    return true;
}

SCommandRoute CZelmoraApp::Route() const
{
    SCommandRoute route;
    if (m_pMainFrame) {
        if (CSplitFrame* pFrame = m_pMainFrame->GetActiveFrame()) {
            if (CCmdTarget* pPane = pFrame->GetActivePane())
                route.targets.push_back(pPane);
            route.targets.push_back(pFrame->GetDocument());
            route.targets.push_back(pFrame);
        }
        route.targets.push_back(m_pMainFrame.get());
    }
    route.targets.push_back(const_cast<CZelmoraApp*>(this));
    return route;
}

std::span<const SCommand<CZelmoraApp>> CZelmoraApp::Commands()
{
    using A = CZelmoraApp;
    static constexpr SCommand<A> kCommands[] = {
        {ID_FILE_NEW, [](A& a) { a.OnFileNew(); }},
        {ID_FILE_OPEN, [](A& a) { a.OnFileOpen(); }},
        {ID_FILE_PRINT_SETUP, [](A& a) { a.OnFilePrintSetup(); }},
        // A slot of the recent files is enabled while it holds a path.
        {ID_FILE_MRU_FILE1, [](A& a) { a.OnOpenRecentFile(0); }, [](const A& a) { return a.IsRecentFileShown(0); }},
        {ID_FILE_MRU_FILE2, [](A& a) { a.OnOpenRecentFile(1); }, [](const A& a) { return a.IsRecentFileShown(1); }},
        {ID_FILE_MRU_FILE3, [](A& a) { a.OnOpenRecentFile(2); }, [](const A& a) { return a.IsRecentFileShown(2); }},
        {ID_FILE_MRU_FILE4, [](A& a) { a.OnOpenRecentFile(3); }, [](const A& a) { return a.IsRecentFileShown(3); }},
        {ID_APP_EXIT, [](A& a) { a.OnAppExit(); }},
        {ID_APP_ABOUT, [](A& a) { a.OnAppAbout(); }},
        {ID_HELP_INDEX, [](A& a) { a.OnHelpIndex(); }},
        {ID_HELP, [](A& a) { a.OnHelpIndex(); }},
    };
    return kCommands;
}

bool CZelmoraApp::IsRecentFileShown(int nIndex) const
{
    return nIndex < m_recentFiles.GetShownCount();
}

void CZelmoraApp::OnAppExit()
{
    if (m_pMainFrame)
        m_pMainFrame->close();
}

void CZelmoraApp::OnFileNew()
{
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CZelmoraApp::OnFileOpen()
{
    const auto dialog = MakeDocumentOpenDialog();
    if (const std::optional<std::string> path = RunFileDialog(*dialog))
        m_pDocTemplate->OpenDocumentFile(&*path);
}

void CZelmoraApp::OnOpenRecentFile(int nIndex)
{
    const std::string path = m_recentFiles[nIndex];
    if (path.empty())
        return;
    // An entry that no longer opens leaves the list.
    if (!m_pDocTemplate->OpenDocumentFile(&path)) {
        for (int i = 0; i < CRecentFileList::kSize; ++i) {
            if (m_recentFiles[i] == path) {
                m_recentFiles.Remove(i);
                break;
            }
        }
    }
    if (m_pMainFrame)
        m_pMainFrame->UpdateRecentFileMenu();
}

void CZelmoraApp::OnFilePrintSetup()
{
    CPrintSetupDlg dialog(CLinePane::SharedPrinter(), CPrintSetupDlg::AvailablePrinters(), m_pMainFrame.get());
    dialog.exec();
}

void CZelmoraApp::OnAppAbout()
{
    CAboutDlg dialog;
    dialog.DoModal();
}

void CZelmoraApp::OnHelpIndex()
{
    if (!ShowManual(m_pMainFrame.get()))
        ShowMessageBox(QString::fromUtf8(kStrFailedToLaunchHelp), EMessageIcon::warning);
}

void CZelmoraApp::AddToRecentFileList(const std::string& path)
{
    m_recentFiles.Add(path);
    if (m_pMainFrame)
        m_pMainFrame->UpdateRecentFileMenu();
}
