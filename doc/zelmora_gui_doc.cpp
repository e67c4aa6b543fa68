#include "doc/zelmora_gui_doc.h"

#include <QCoreApplication>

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
    if (m_pumpTimer.elapsed() < m_nPumpIntervalMs)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_pumpTimer.restart();
}
