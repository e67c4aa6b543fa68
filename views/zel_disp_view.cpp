#include "views/zel_disp_view.h"

CZelDispView::CZelDispView(CZelmoraGuiDoc* pDoc, QWidget* pParent) : QAbstractScrollArea(pParent), m_pDoc(pDoc)
{
    m_pDoc->AddView(this);
}

CZelDispView::~CZelDispView()
{
    m_pDoc->RemoveView(this);
}

void CZelDispView::OnInitialUpdate()
{
    OnUpdate();
}

void CZelDispView::OnUpdate()
{
    viewport()->update();
}
