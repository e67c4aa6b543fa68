#include "app/doc_template.h"

#include <QMdiArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "profile/reading_options.h"
#include "res/string_table.h"
#include "ui/gui_message.h"
#include "ui/status_message.h"
#include "ui/user_feedback.h"

namespace {

// Where a new window goes: cascaded from the top left, one title bar apart
// and starting over after six, three quarters of the area, but wide enough for the text pane and a
// result pane beside it.
QRect NewFrameGeometry(const QMdiArea& area, int nExisting)
{
    // The only window takes the whole work area when windows fit the screen.
    if (nExisting == 0 && IsReadingOptionOn(EReadingOption::keepPlacement))
        return QRect(QPoint(), area.viewport()->size());
    const int step = area.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const QSize size = area.viewport()->size();
    const int width = std::max(size.width() * 3 / 4, CSplitFrame::kTextPaneWidth * 2);
    const int height = std::max(size.height() * 3 / 4, CSplitFrame::kTextPaneHeight + 2 * step);
    const int slot = nExisting % 6;
    return QRect(slot * step, slot * step, width, height);
}

}  // namespace

CDocTemplate::CDocTemplate() = default;

CDocTemplate::~CDocTemplate()
{
    // Windows still open at the end go before their documents.
    for (SDocEntry& entry : m_docs) {
        for (CSplitFrame* pFrame : entry.frames)
            pFrame->SetOnDestroyed(nullptr);
        const std::vector<CSplitFrame*> frames = entry.frames;
        for (CSplitFrame* pFrame : frames)
            delete pFrame;
    }
    m_docs.clear();
}

CZelmoraGuiDoc* CDocTemplate::OpenDocumentFile(const std::string* pPath)
{
    if (pPath) {
        // The file must open; its bytes are not read (the document loads nothing).
        CFileHandle file = OpenRegularFile(*pPath);
        if (!file.IsOpen()) {
            const int err = errno;
            try {
                ThrowErrno(CFileException::generic, *pPath, err);
            } catch (const CFileException& e) {
                ReportFileError(e, EFileOperation::open, *pPath);
            }
            return nullptr;
        }
    }

    CZelmoraGuiDoc* pDoc = nullptr;
    try {
        auto doc = std::make_unique<CZelmoraGuiDoc>();
        pDoc = doc.get();
        m_docs.push_back(SDocEntry{std::move(doc), {}});
        pDoc->SetHost(this);
        if (pPath)
            pDoc->SetPathName(*pPath);
        else
            pDoc->SetTitle(std::string(kStrDocBaseName) + std::to_string(m_nUntitledCount + 1));
        CreateNewFrame(pDoc);
        // A document that never got its window takes no number.
        if (!pPath)
            ++m_nUntitledCount;
    } catch (const std::exception&) {
        if (pDoc && Find(pDoc) && Find(pDoc)->frames.empty())
            m_docs.erase(std::find_if(m_docs.begin(), m_docs.end(),
                                      [pDoc](const SDocEntry& e) { return e.pDoc.get() == pDoc; }));
        ShowMessageBox(QString::fromUtf8(kStrFailedToCreateDoc), EMessageIcon::warning);
        return nullptr;
    }
    return pDoc;
}

CSplitFrame* CDocTemplate::CreateNewFrame(CZelmoraGuiDoc* pDoc)
{
    SDocEntry* pEntry = Find(pDoc);
    if (!pEntry || !m_pMdiArea)
        return nullptr;
    auto* pFrame = new CSplitFrame(pDoc, m_panes);
    pEntry->frames.push_back(pFrame);
    pFrame->SetOnDestroyed([this](CSplitFrame* p) { OnFrameDestroyed(p); });
    QObject::connect(pFrame, &CSplitFrame::activePaneChanged, [this] { Changed(); });
    QObject::connect(pFrame, &CSplitFrame::windowStateChanged, [this] { Changed(); });
    QObject::connect(pFrame, &CSplitFrame::closeDeferred, [this, pDoc] { OnCloseDeferred(pDoc); });
    const int nExisting = static_cast<int>(m_pMdiArea->subWindowList().size());
    m_pMdiArea->addSubWindow(pFrame);
    pFrame->setGeometry(NewFrameGeometry(*m_pMdiArea, nExisting));
    UpdateFrameCounts(*pEntry);
    pFrame->show();
    pFrame->PlaceSplitBar();
    m_pMdiArea->setActiveSubWindow(pFrame);
    pFrame->SetActivePane(1);
    Changed();
    return pFrame;
}

std::vector<CZelmoraGuiDoc*> CDocTemplate::GetDocuments() const
{
    std::vector<CZelmoraGuiDoc*> docs;
    for (const SDocEntry& entry : m_docs)
        docs.push_back(entry.pDoc.get());
    return docs;
}

std::vector<CSplitFrame*> CDocTemplate::GetFrames(const CZelmoraGuiDoc* pDoc) const
{
    const SDocEntry* pEntry = Find(pDoc);
    return pEntry ? pEntry->frames : std::vector<CSplitFrame*>{};
}

bool CDocTemplate::AnyDocumentInUse() const
{
    return std::any_of(m_docs.begin(), m_docs.end(), [](const SDocEntry& e) { return e.pDoc->IsInUse(); });
}

void CDocTemplate::CloseAllDocuments()
{
    for (CZelmoraGuiDoc* pDoc : GetDocuments())
        CloseDocument(pDoc);
}

void CDocTemplate::StopTextLoads()
{
    for (const SDocEntry& entry : m_docs)
        entry.pDoc->StopTextLoad();
}

void CDocTemplate::OnCloseDeferred(CZelmoraGuiDoc* pDoc)
{
    // The last window of a document that loads a text is closing: nobody
    // will read the rest. With another window left the load goes on.
    const std::vector<CSplitFrame*> frames = GetFrames(pDoc);
    if (std::all_of(frames.begin(), frames.end(), [](const CSplitFrame* p) { return p->IsClosePending(); }))
        pDoc->StopTextLoad();
}

void CDocTemplate::OnDocumentTitleChanged(CZelmoraGuiDoc* pDoc)
{
    if (SDocEntry* pEntry = Find(pDoc)) {
        for (CSplitFrame* pFrame : pEntry->frames)
            pFrame->UpdateFrameTitle();
    }
    Changed();
}

void CDocTemplate::OnDocumentMessage(CZelmoraGuiDoc* pDoc)
{
    if (m_onMessage)
        m_onMessage(pDoc);
    else
        ShowStatusMessage(pDoc->GetLookupMessage());
}

void CDocTemplate::OnDocumentStateChanged(CZelmoraGuiDoc* pDoc)
{
    // Windows that waited for the document close as soon as the stack of
    // what used it has unwound, not at their next look.
    if (pDoc && !pDoc->IsInUse()) {
        for (CSplitFrame* pFrame : GetFrames(pDoc)) {
            if (pFrame->IsClosePending())
                QTimer::singleShot(0, pFrame, [pFrame] { pFrame->close(); });
        }
    }
    Changed();
}

void CDocTemplate::AddToRecentFileList(const std::string& path)
{
    if (m_addToRecent)
        m_addToRecent(path);
}

void CDocTemplate::OpenTextsInNewWindows(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (!OpenRegularFile(path).IsOpen()) {
            ShowStatusMessage(CZelmoraGuiDoc::CannotOpenMessage(path));
            continue;
        }
        if (CZelmoraGuiDoc* pDoc = OpenDocumentFile(nullptr))
            pDoc->OpenTextFrom(path);
    }
}

void CDocTemplate::CloseDocument(CZelmoraGuiDoc* pDoc)
{
    for (CSplitFrame* pFrame : GetFrames(pDoc))
        pFrame->close();
}

CDocTemplate::SDocEntry* CDocTemplate::Find(const CZelmoraGuiDoc* pDoc)
{
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [pDoc](const SDocEntry& e) { return e.pDoc.get() == pDoc; });
    return it == m_docs.end() ? nullptr : &*it;
}

const CDocTemplate::SDocEntry* CDocTemplate::Find(const CZelmoraGuiDoc* pDoc) const
{
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [pDoc](const SDocEntry& e) { return e.pDoc.get() == pDoc; });
    return it == m_docs.end() ? nullptr : &*it;
}

void CDocTemplate::OnFrameDestroyed(CSplitFrame* pFrame)
{
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        auto& frames = it->frames;
        auto found = std::find(frames.begin(), frames.end(), pFrame);
        if (found == frames.end())
            continue;
        frames.erase(found);
        if (frames.empty())
            m_docs.erase(it);  // the document goes with its last window
        else
            UpdateFrameCounts(*it);
        break;
    }
    // The frame is half gone and its document may be too: look again later.
    if (m_pMdiArea)
        QTimer::singleShot(0, m_pMdiArea, [this] { Changed(); });
}

void CDocTemplate::UpdateFrameCounts(SDocEntry& entry)
{
    const bool bSeveral = entry.frames.size() > 1;
    int nWindow = 1;
    for (CSplitFrame* pFrame : entry.frames)
        pFrame->SetWindowNumber(bSeveral ? nWindow++ : 0);
}

void CDocTemplate::Changed()
{
    if (m_onChanged)
        m_onChanged();
}
