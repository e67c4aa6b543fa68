#pragma once
// The result pane: the dictionary lines the lookups found.
// (Placeholder until the shared pane lands: it attaches to the document and
// answers no command.)

#include <QAbstractScrollArea>

#include "app/cmd_target.h"
#include "doc/zelmora_gui_doc.h"

class CZelDispView : public QAbstractScrollArea, public CCmdTarget, public IDocView {
    Q_OBJECT

public:
    explicit CZelDispView(CZelmoraGuiDoc* pDoc, QWidget* pParent = nullptr);
    ~CZelDispView() override;

    CZelmoraGuiDoc* GetDocument() const { return m_pDoc; }

    // Called once by the frame after the pane was created and attached.
    virtual void OnInitialUpdate();
    void OnUpdate() override;

private:
    CZelmoraGuiDoc* m_pDoc;
};
