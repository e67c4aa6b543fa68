#include "doc/zelmora_gui_doc.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

#include "dialogs/clipboard_dlg.h"
#include "dialogs/user_feedback.h"

#include <algorithm>

CZelmoraGuiDoc::CZelmoraGuiDoc()
{
    m_pumpTimer.start();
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
}

void CZelmoraGuiDoc::PumpOneMessage()
{
    // A text load pumps once per line: reading the clock each time would cost
    // a good part of the load, so it is read every kPumpClockStride calls.
    if (m_nPumpIntervalMs > 0 && ++m_nPumpCalls < kPumpClockStride)
        return;
    m_nPumpCalls = 0;
    if (m_pumpTimer.elapsed() < m_nPumpIntervalMs)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_pumpTimer.restart();
}

void CZelmoraGuiDoc::ShowWrongVersionMessage()
{
    ShowMessageBox(QString::fromUtf8("このバージョンのインデックスファイルには対応しておりません。m(__)m\n"
                                     "対応したIDXGEN.EXEを入手の上、インデックスを作り直してください。"),
                   EMessageIcon::exclamation);
}

bool CZelmoraGuiDoc::OpenTextFile()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, QString::fromUtf8("開く"));
    if (path.isEmpty())
        return true;
    return LoadTextFile(QFile::encodeName(path).toStdString());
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
