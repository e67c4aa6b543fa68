/*
 * Sets up the pane for the document's result list and passes on the document's marked words, or
 * none while the option is off.
 */
#include "views/zel_disp_view.h"

#include "profile/reading_options.h"

CZelDispView::CZelDispView(CZelmoraGuiDoc* pDoc, QWidget* pParent)
    : CLinePane(pDoc, EShownList::result, true, pParent)
{
    setObjectName(QStringLiteral("resultPane"));
    NameForAccessibility(QString::fromUtf8("辞書引きの結果"));
}

std::vector<std::string> CZelDispView::WordsToMark() const
{
    if (!IsReadingOptionOn(EReadingOption::markWord))
        return {};
    return GetDocument()->m_markedWords;
}
