#include "views/zelmora_view.h"

CZelmoraView::CZelmoraView(CZelmoraGuiDoc* pDoc, QWidget* pParent) : QAbstractScrollArea(pParent), m_pDoc(pDoc)
{
    m_pDoc->AddView(this);
}

CZelmoraView::~CZelmoraView()
{
    m_pDoc->RemoveView(this);
}

void CZelmoraView::OnInitialUpdate()
{
    OnUpdate();
}

void CZelmoraView::OnUpdate()
{
    viewport()->update();
}
