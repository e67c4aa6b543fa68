#pragma once
// The text pane: the lines of the text being read; double-clicks look words up.
// (Placeholder until the shared pane lands: it attaches to the document and
// answers no command.)

#include <QAbstractScrollArea>

#include "app/cmd_target.h"
#include "doc/zelmora_gui_doc.h"

class CZelmoraView : public QAbstractScrollArea, public CCmdTarget, public IDocView {
    Q_OBJECT

public:
    explicit CZelmoraView(CZelmoraGuiDoc* pDoc, QWidget* pParent = nullptr);
    ~CZelmoraView() override;

    CZelmoraGuiDoc* GetDocument() const { return m_pDoc; }

    // Called once by the frame after the pane was created and attached.
    virtual void OnInitialUpdate();
    void OnUpdate() override;

private:
    CZelmoraGuiDoc* m_pDoc;
};
