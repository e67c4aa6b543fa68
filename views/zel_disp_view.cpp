#include "views/zel_disp_view.h"

#include "app/resource.h"

CZelDispView::CZelDispView(CZelmoraGuiDoc* pDoc, QWidget* pParent)
    : CLinePane(pDoc, EShownList::result, true, pParent)
{
    setObjectName(QStringLiteral("resultPane"));
    setAccessibleName(QString::fromUtf8("検索結果"));
}

std::optional<bool> CZelDispView::OnUpdateCommand(int nID) const
{
    if (nID == ID_TEXT_OUTPUT)
        return false;
    return CLinePane::OnUpdateCommand(nID);
}
