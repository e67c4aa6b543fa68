#pragma once
// The text pane: the lines of the text being read. A double-click looks up
// the word under the mouse, automatically or through the manual word dialog
// as the profile sets each button.

#include <optional>
#include <string>

#include "views/line_pane.h"

class CZelmoraView : public CLinePane {
    Q_OBJECT

public:
    explicit CZelmoraView(CZelmoraGuiDoc* pDoc, QWidget* pParent = nullptr);

    void OnLButtonDblClk(QPoint point);
    void OnRButtonDblClk(QPoint point);
    void AutoLookup(QPoint point);
    void ManualLookup(QPoint point);

    // The word under a client point; nothing when the text is empty, the row
    // empty or the point right of its end.
    std::optional<std::string> WordAt(QPoint point);
    // The byte of the line under a client point with the pane's layout, or -1.
    int ByteAt(QPoint point, std::string_view* pLine = nullptr);

    bool IsInLookup() const { return m_bInLookup; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    template <class Lookup>
    void HandleDoubleClick(Lookup lookup);

    bool m_bInLookup = false;
};
