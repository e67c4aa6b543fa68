#pragma once
// The shared pane: one of the document's line lists as rows of text, one
// entry per row, never wrapped, in the pane's font and the profile's colours.
// The text pane and the result pane differ only in the list they show and in
// whether a row's final CR LF is drawn.

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cmd_target.h"
#include "doc/zelmora_gui_doc.h"
#include "views/color_setting.h"
#include "views/font_setting.h"
#include "views/log_font.h"
#include "words/word_marks.h"

class QPaintDevice;
class QPainter;
class QPrinter;
class CRowLayout;

class CLinePane : public QAbstractScrollArea, public CCmdTarget, public IDocView {
    Q_OBJECT
    friend class CLinePaneAccessible;

public:
    enum class EShownList { text, result };

    ~CLinePane() override;

    CZelmoraGuiDoc* GetDocument() const { return m_pDoc; }

    // Called once by the frame after the pane was created and attached:
    // the area of the first update, then the display font and a 100 x 100 area.
    virtual void OnInitialUpdate();
    // The scrolling area from the list and the metrics of the last paint,
    // then a full repaint.
    void OnUpdate() override;

    bool OnCommand(int nID) override;
    std::optional<bool> OnUpdateCommand(int nID) const override;

    // One page as the pane shows it: the rows visible in the pane from the
    // first visible one, one pane pixel to 1/96 inch. False when the printer
    // cannot start.
    bool PrintPage(QPrinter& printer);

    // The layout state as the last paint, update or measurement left it.
    const TEXTMETRIC& GetTextMetrics() const { return m_tm; }
    QSize GetTotalSize() const { return m_sizeTotal; }
    QSize GetPageSize() const { return m_sizePage; }
    QSize GetLineSize() const { return m_sizeLine; }
    QPoint GetScrollPosition() const;
    void ScrollToPosition(QPoint pt);
    const std::optional<QFont>& GetDisplayFont() const { return m_font; }
    const LOGFONT& GetLogFont() const { return m_logFont; }
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetTxtColor() const { return m_crTxt; }

    // The printer shared by print setup, printing and preview (the
    // application's); the pane's own when none was set.
    static void SetSharedPrinter(QPrinter* pPrinter);
    static QPrinter& SharedPrinter();

protected:
    CLinePane(CZelmoraGuiDoc* pDoc, EShownList list, bool bDropLineEnd, QWidget* pParent);

    CSortedStringList& List() const;
    // The font painting selects: the display font, or the window's own.
    QFont SelectedFont() const;
    // Reads the selected font's metrics on the pane's window into m_tm.
    void MeasureFont();

    // The words whose whole-word occurrences the rows mark; none here.
    virtual std::vector<std::string> WordsToMark() const { return {}; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Files dropped on the pane load into its window as Open loads.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    void OnFileOpen();
    void OnTextColor();
    void OnBkColor();
    void OnFont();
    void OnSettings();
    void OnEditCopy();
    void OnTranslationAid();
    void OnFilePrint();
    void OnFilePrintPreview();

    CColorSetting m_colorSetting;
    std::optional<QFont> m_font;  // none until the initial update
    LOGFONT m_logFont;
    CFontSetting m_fontSetting;
    QPoint m_ptScroll;
    TEXTMETRIC m_tm;
    int m_xPos = 0;
    int m_yPos = 0;
    QRect m_rcClient;
    std::size_t m_nLineCount = 0;
    std::size_t m_nTopLine = 0;
    int m_nRows = 0;
    bool m_bHighlight = false;
    int m_nLongestLine = -1;
    std::int64_t m_nTotalWidth = 0;
    std::int64_t m_nTotalHeight = 0;
    COLORREF m_crBk = 0;
    COLORREF m_crTxt = 0;
    COLORREF m_crHlTxt = 0;
    COLORREF m_crHlBk = 0;

private:
    void RefreshColors();
    void OnColor(COLORREF& member, const char* key);
    void SetScrollSizes(QSize total);
    void UpdateScrollBars();
    // Rows [first, first + count) at y = yFirst, yFirst + h, ...
    void DrawRows(QPainter& painter, const QFont& font, QPaintDevice* pDevice, std::size_t first, int count,
                  int yFirst);
    void DrawRow(QPainter& painter, const CRowLayout& layout, int y);
    // The row's marked parts over what DrawRow drew.
    void DrawMarks(QPainter& painter, const CRowLayout& layout, int y);
    void WatchGathering();

    CZelmoraGuiDoc* m_pDoc;
    EShownList m_eList;
    bool m_bDropLineEnd;
    QSize m_sizeTotal;
    QSize m_sizePage;
    QSize m_sizeLine;
    // The metrics the area was last computed with; a paint that measures
    // others updates the area once more.
    int m_nAreaHeight = 0;
    int m_nAreaWidth = 0;
    bool m_bAreaFromFont = false;
    std::size_t m_nPaintedCount = 0;
    QTimer m_fillTimer;
    std::vector<std::string> m_wordsToMark;  // for this paint
    std::vector<CByteRange> m_marks;         // of the row being painted
};
