#pragma once
// The text pane: the lines of the text being read. A double-click looks up
// the word under the mouse, automatically or through the manual word dialog
// as the profile sets each button.

#include <cstdint>
#include <optional>
#include <string>

#include "doc/text_find.h"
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
    int ByteAt(QPoint point, std::string_view* pLine = nullptr) { return ByteAtPoint(point, nullptr, pLine); }

    bool IsInLookup() const { return m_bInLookup; }

    // A match of the find bar: marked as a looked-up occurrence is, and
    // scrolled into sight.
    void ShowFoundMatch(const CTextMatch& match);
    // Where the next find starts: after (or, backwards, before) the marked
    // occurrence while its text stands, else at the first row shown.
    CTextPlace FindStart(bool bBackward);
    // The marked occurrence, while its text stands.
    std::optional<CTextMatch> MarkedMatch() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void AddEntryMarks(std::size_t nEntry, std::vector<CByteRange>& marks) const override;
    bool WantsWrap() const override;

private:
    template <class Lookup>
    void HandleDoubleClick(Lookup lookup);
    // The word picked last (WordAt), or, with JoinHyphens, the whole word when
    // it is a half of one hyphenated at a line end and the whole finds lines.
    std::string WholeWordOfHalf(const std::string& word);

    bool m_bInLookup = false;
    // The occurrence the last lookup picked, while the text is the one it was
    // picked from.
    struct CPickedMark {
        std::size_t nEntry;
        int nBegin;
        int nEnd;
        std::uint64_t nRewrite;
        bool bFound = false;  // by the find bar: marked whatever the profile says
    };
    std::optional<CPickedMark> m_pickedMark;
};
