#pragma once
// The result pane: the dictionary lines the lookups found, each painted
// without its CR LF, the looked-up word marked. Double-clicks do nothing here.

#include "views/line_pane.h"

class CZelDispView : public CLinePane {
    Q_OBJECT

public:
    explicit CZelDispView(CZelmoraGuiDoc* pDoc, QWidget* pParent = nullptr);

protected:
    // The looked-up word, phrase or base forms, while the profile asks for it.
    std::vector<std::string> WordsToMark() const override;
};
