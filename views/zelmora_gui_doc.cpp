#include "views/zelmora_gui_doc.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include <algorithm>
#include <exception>
#include <utility>

#include "base/file_exception.h"
#include "base/scope_guard.h"
#include "dialogs/clipboard_dlg.h"
#include "profile/profile_keys.h"
#include "profile/reading_options.h"
#include "ui/file_dialogs.h"
#include "ui/gui_message.h"
#include "ui/resource.h"
#include "ui/status_message.h"
#include "ui/user_feedback.h"
#include "views/lookup_report.h"
#include "words/cp932_converter.h"

namespace {

int g_nTextLoadsRunning = 0;  // LoadText calls under way, in every document

// Since the event loop last took a turn, in any document's pump or outside
// them all: a lookup that a click started runs it first once it has worked
// for a pump interval, not at its first record, so a short lookup never
// runs it (and so never paints mid-way).
QElapsedTimer& LastTurn()
{
    static QElapsedTimer clock;
    return clock;
}

void WatchTurns()
{
    static bool bWatching = false;
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    if (bWatching || !pDispatcher || !qApp)
        return;
    bWatching = true;
    LastTurn().start();
    QObject::connect(pDispatcher, &QAbstractEventDispatcher::awake, qApp, [] { LastTurn().restart(); });
}

QMdiSubWindow* DocumentWindowOf(QWidget* pWidget)
{
    for (; pWidget; pWidget = pWidget->parentWidget()) {
        if (auto* pWindow = qobject_cast<QMdiSubWindow*>(pWidget))
            return pWindow;
    }
    return nullptr;
}

// Watches the keys of the whole application while a load runs: the load
// pumps the event loop, and an Esc that no menu or dialog takes is meant for it.
class CLoadEscapeFilter : public QObject {
public:
    explicit CLoadEscapeFilter(CZelmoraGuiDoc& doc) : m_doc(doc) { qApp->installEventFilter(this); }
    ~CLoadEscapeFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress)
            return false;
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() != Qt::Key_Escape || pKey->modifiers() != Qt::NoModifier ||
            QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return false;
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        if (!pWidget || !IsForThisDocument(pWidget))
            return false;
        m_doc.CancelTextLoad();
        return true;
    }

private:
    bool IsForThisDocument(QWidget* pWidget) const
    {
        QMdiSubWindow* pWindow = DocumentWindowOf(pWidget);
        if (!pWindow)
            return true;
        for (IDocView* pView : m_doc.GetViews()) {
            if (DocumentWindowOf(dynamic_cast<QWidget*>(pView)) == pWindow)
                return true;
        }
        return false;
    }

    CZelmoraGuiDoc& m_doc;
};

}  // namespace

void IDocHost::OnDocumentMessage(CZelmoraGuiDoc* pDoc)
{
    ShowStatusMessage(pDoc->GetLookupMessage());
}

CZelmoraGuiDoc::CZelmoraGuiDoc()
{
    WatchTurns();
    if (!LastTurn().isValid())
        LastTurn().start();
}

CZelmoraGuiDoc::~CZelmoraGuiDoc() = default;

void CZelmoraGuiDoc::AddView(IDocView* pView)
{
    m_views.push_back(pView);
}

void CZelmoraGuiDoc::RemoveView(IDocView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CZelmoraGuiDoc::UpdateAllViews()
{
    // A view may close (and detach) while another one updates.
    const std::vector<IDocView*> views = m_views;
    for (IDocView* pView : views) {
        if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
            pView->OnUpdate();
    }
    NotifyStateChanged();
}

void CZelmoraGuiDoc::PumpOneMessage()
{
    // A text load pumps once per line: reading the clock each time would cost
    // a good part of the load, so it is read every kPumpClockStride calls.
    if (m_nPumpIntervalMs > 0 && ++m_nPumpCalls < kPumpClockStride)
        return;
    m_nPumpCalls = 0;
    PumpWhileWaiting();
}

void CZelmoraGuiDoc::PumpWhileWaiting()
{
    if (LastTurn().elapsed() < m_nPumpIntervalMs)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Time spent in the handlers it ran is not the caller's work.
    LastTurn().restart();
}

bool CZelmoraGuiDoc::IsAnyTextLoading()
{
    return g_nTextLoadsRunning > 0;
}

void CZelmoraGuiDoc::CancelTextLoad()
{
    if (m_nTextLoads == 0)
        return;
    m_bLoadCancelled = true;
    StopTextLoad();
}

QString CZelmoraGuiDoc::LoadStoppedMessage(std::size_t nLines)
{
    return QString::fromUtf8("読み込みを中止しました: %1 行").arg(static_cast<qulonglong>(nLines));
}

void CZelmoraGuiDoc::ShowWrongVersionMessage()
{
    ShowMessageBox(QString::fromUtf8("このバージョンのインデックスファイルには対応しておりません。m(__)m\n"
                                     "対応したIDXGEN.EXEを入手の上、インデックスを作り直してください。"),
                   EMessageIcon::exclamation);
}

void CZelmoraGuiDoc::RunClipboardTransfer()
{
    CClipboardDlg dlg;
    dlg.m_pDoc = this;
    dlg.DoModal();
}

void CZelmoraGuiDoc::RunTranslationAid(QWidget* pView)
{
    (void)pView;
}

void CZelmoraGuiDoc::SetTitle(std::string title)
{
    m_strTitle = std::move(title);
    if (m_pHost)
        m_pHost->OnDocumentTitleChanged(this);
}

void CZelmoraGuiDoc::SetTextPathName(const std::string& path)
{
    if (m_strTextPathName == path)
        return;
    m_strTextPathName = path;
    // The windows may be named after the text.
    if (m_pHost)
        m_pHost->OnDocumentTitleChanged(this);
}

void CZelmoraGuiDoc::SetPathName(std::string path)
{
    m_strPathName = std::move(path);
    SetTitle(TitleFromPath(m_strPathName));
    if (m_pHost)
        m_pHost->AddToRecentFileList(m_strPathName);
}

std::string CZelmoraGuiDoc::TitleFromPath(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    // Only ASCII letters: the bytes of other characters stay as they are.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return QFile::decodeName(QByteArray::fromStdString(name)).toStdString();
}

QString CZelmoraGuiDoc::GetTextName() const
{
    const std::string name = m_strTextPathName.substr(m_strTextPathName.rfind('/') + 1);
    return QFile::decodeName(QByteArray::fromStdString(name));
}

void CZelmoraGuiDoc::SetLookupMessage(QString text)
{
    m_strLookupMessage = std::move(text);
    m_bMessageOfLoad = false;
    if (m_pHost)
        m_pHost->OnDocumentMessage(this);
    else
        ShowStatusMessage(m_strLookupMessage);
}

bool CZelmoraGuiDoc::OpenTextFile()
{
    if (m_nTextLoads > 0)
        return true;
    const auto dialog = MakeTextOpenDialog();
    const std::optional<std::string> path = RunFileDialog(*dialog);
    if (!path)
        return true;
    // Named with its cause, as a file from outside is: the router's bare
    // "command failed" would say neither.
    try {
        if (LoadText(*path))
            return true;
        if (!IsLoadingText())
            ShowStatusMessage(CannotOpenMessage(*path));
        return false;
    } catch (const CFileException& e) {
        // The lines read before the error stay.
        ReportFileError(e, EFileOperation::open, e.m_strFileName.empty() ? *path : e.m_strFileName);
        return true;
    }
}

bool CZelmoraGuiDoc::LoadText(const std::string& path)
{
    if (m_nTextLoads > 0)
        return false;
    // While the load runs, the event loop runs too: a second Open of this
    // document would mix two texts in one list, and closing it must wait.
    ++m_nTextLoads;
    ++g_nTextLoadsRunning;
    m_bLoadCancelled = false;
    NotifyStateChanged();
    CScopeExit loaded([this] {
        --m_nTextLoads;
        --g_nTextLoadsRunning;
        NotifyStateChanged();
    });
    CTextLoadInfo info;
    bool bOpened = false;
    try {
        const CLoadEscapeFilter escape(*this);
        bOpened = LoadTextFile(path, IsReadingOptionOn(EReadingOption::detectEncoding), &info);
    } catch (...) {
        // Opened, then a read failed: the lines read so far are this text's.
        SetTextPathName(path);
        UpdateAllViews();
        throw;
    }
    if (bOpened)
        SetTextPathName(path);
    // What a load has to say is about this document's text: its windows say
    // it, as they say its lookups', and another document's window does not.
    QString said;
    if (info.bStopped && m_bLoadCancelled)
        said = LoadStoppedMessage(m_textList.GetCount());
    else if (info.nUnconvertible > 0)
        said = UnconvertibleMessage(info);
    if (!said.isEmpty() || (bOpened && m_bMessageOfLoad)) {
        SetLookupMessage(said);
        m_bMessageOfLoad = !said.isEmpty();
    }
    return bOpened;
}

QString CZelmoraGuiDoc::UnconvertibleMessage(const CTextLoadInfo& info)
{
    const bool bUtf16 = info.encoding == ETextEncoding::utf16le || info.encoding == ETextEncoding::utf16be;
    return QString::fromUtf8("%1: CP932 にない %2 文字を ? にしました")
        .arg(bUtf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8"))
        .arg(info.nUnconvertible);
}

bool CZelmoraGuiDoc::DoFileSave()
{
    // A path that came from the application's Open names the text being read,
    // not a file of results: Save must not overwrite it unasked.
    if (m_bSavedByOwnSaveAs && !m_strPathName.empty())
        return DoSave(m_strPathName);
    return DoSave(std::string());
}

bool CZelmoraGuiDoc::DoSave(const std::string& path)
{
    std::string target = path;
    const bool bAsk = target.empty();
    if (bAsk) {
        // A path the application's Open gave names the text, not a file of results.
        const std::string& saved = m_bSavedByOwnSaveAs ? m_strPathName : std::string();
        const std::string& text =
            m_strTextPathName.empty() && !m_bSavedByOwnSaveAs ? m_strPathName : m_strTextPathName;
        const auto dialog = MakeSaveAsDialog(SaveAsProposal(saved, text, m_strTitle));
        const std::optional<std::string> chosen = RunFileDialog(*dialog);
        if (!chosen)
            return false;
        target = *chosen;
    }
    try {
        SaveResults(target);
    } catch (const CFileException& e) {
        ReportFileError(e, EFileOperation::save, target);
        return false;
    } catch (const std::exception&) {
        ShowMessageBox(FileOperationFailedMessage(EFileOperation::save), EMessageIcon::warning);
        return false;
    }
    if (bAsk)
        m_bSavedByOwnSaveAs = true;
    RememberSaveFolder(target);
    SetPathName(target);
    return true;
}

std::span<const SCommand<CZelmoraGuiDoc>> CZelmoraGuiDoc::Commands()
{
    using D = CZelmoraGuiDoc;
    static constexpr SCommand<D> kCommands[] = {
        {ID_FILE_SAVE, [](D& d) { d.DoFileSave(); }},
        {ID_FILE_SAVE_AS, [](D& d) { d.DoSave(std::string()); }},
        {ID_FILE_CLOSE, [](D& d) { if (d.m_pHost) d.m_pHost->CloseDocument(&d); }},
        {ID_BASE_FORM_LOOKUP, [](D& d) { d.LookupBaseForm(); },
         [](const D& d) { return d.m_baseFormHint.has_value() && !d.IsInUse(); }},
        {ID_HISTORY_BACK, [](D& d) { d.ShowHistoryStep(true); },
         [](const D& d) { return d.CanShowHistoryStep(true); }},
        {ID_HISTORY_FORWARD, [](D& d) { d.ShowHistoryStep(false); },
         [](const D& d) { return d.CanShowHistoryStep(false); }},
    };
    return kCommands;
}

void CZelmoraGuiDoc::LookupBaseForm()
{
    if (!m_baseFormHint || IsInUse())
        return;
    const CBaseFormHint hint = *std::exchange(m_baseFormHint, std::nullopt);
    BeginLookupCommand();
    CScopeExit end([this] { EndLookupCommand(); });
    // As a phrase: the lines listed keep their marks, the new ones are marked too.
    if (m_resultList.IsEmpty())
        m_markedWords.clear();
    if (std::find(m_markedWords.begin(), m_markedWords.end(), hint.form) == m_markedWords.end())
        m_markedWords.push_back(hint.form);
    const std::size_t n = AppendFormLines(*this, GetProfileString(EProfileKey::indexDir), hint.form);
    if (IsReadingOptionOn(EReadingOption::lookupMessage)) {
        SetLookupMessage(QString::fromUtf8("基本形 %1: %2 行を加えました")
                             .arg(QString::fromStdU16String(Cp932ToUtf16(hint.form).text), WithThousands(n)));
    }
    RecordLookupStep();
}

void CZelmoraGuiDoc::RecordLookupStep()
{
    if (!IsReadingOptionOn(EReadingOption::lookupHistory))
        return;
    CLookupHistory::SStep step;
    step.lines.reserve(m_resultList.GetCount());
    for (const std::string_view line : m_resultList)
        step.lines.emplace_back(line);
    step.markedWords = m_markedWords;
    step.message = m_strLookupMessage;
    m_history.Add(std::move(step));
}

bool CZelmoraGuiDoc::CanShowHistoryStep(bool bBack) const
{
    // A lookup under way owns the result list until it returns.
    return IsReadingOptionOn(EReadingOption::lookupHistory) && !IsInUse() &&
           (bBack ? m_history.CanGoBack() : m_history.CanGoForward());
}

void CZelmoraGuiDoc::ShowHistoryStep(bool bBack)
{
    if (!CanShowHistoryStep(bBack))
        return;
    const CLookupHistory::SStep* pStep = bBack ? m_history.Back() : m_history.Forward();
    m_resultList.RemoveAll();
    for (const std::string& line : pStep->lines)
        m_resultList.AddTail(line);
    m_resultList.ComputeMaxLength();
    m_markedWords = pStep->markedWords;
    UpdateAllViews();
    SetLookupMessage(pStep->message);
}

bool CZelmoraGuiDoc::OpenTextFrom(const std::string& path)
{
    bool bOpened = false;
    try {
        bOpened = LoadText(path);
        if (!bOpened && !IsLoadingText())
            ShowStatusMessage(CannotOpenMessage(path));
    } catch (const CFileException& e) {
        ReportFileError(e, EFileOperation::open, e.m_strFileName.empty() ? path : e.m_strFileName);
    }
    UpdateAllViews();
    return bOpened;
}

QString CZelmoraGuiDoc::CannotOpenMessage(const std::string& path)
{
    return QString::fromUtf8("%1 を開けません (%2)")
        .arg(QFile::decodeName(QByteArray::fromStdString(path)), OpenFailureCause(path));
}

void CZelmoraGuiDoc::OpenTextsInNewWindows(const std::vector<std::string>& paths)
{
    if (m_pHost && !paths.empty())
        m_pHost->OpenTextsInNewWindows(paths);
}

void CZelmoraGuiDoc::NotifyStateChanged()
{
    if (m_pHost)
        m_pHost->OnDocumentStateChanged(this);
}
