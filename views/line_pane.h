#pragma once
// The shared pane: one of the document's line lists as rows of text, one
// entry per row (or, in a text pane with wrapping on, as many rows as the
// entry needs at the pane's width), in the pane's font and the profile's
// colours. The text pane and the result pane differ in the list they show,
// in whether a row's final CR LF is drawn, and in whether lines wrap.
//
// Scrolling is by rows and pages; the reader's place is kept: a list filled
// anew starts at its first row, a font change or a re-wrap keeps the top
// line, lines a lookup appends out of sight are scrolled into view.

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cmd_target.h"
#include "ui/log_font.h"
#include "views/color_setting.h"
#include "views/font_setting.h"
#include "views/line_text_index.h"
#include "views/row_layout.h"
#include "views/row_map.h"
#include "views/row_wrap.h"
#include "views/zelmora_gui_doc.h"
#include "words/word_marks.h"

class QPaintDevice;
class QPainter;
class QPrinter;

// One row of a pane: an entry of its list, or the part of it a wrapped row shows.
struct CPaneRow {
    std::size_t nEntry = 0;
    CRowSpan span;
};

class CLinePane : public QAbstractScrollArea, public CCommandTable<CLinePane>, public IDocView {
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

    // Both panes' commands; text output is offered by the text pane alone.
    static std::span<const SCommand<CLinePane>> Commands();

    // One page as the pane shows it: the rows visible in the pane from the
    // first visible one, one pane pixel to 1/96 inch. False when the printer
    // cannot start.
    bool PrintPage(QPrinter& printer);
    // Every row of the pane from the first, as many to a page as the paper
    // holds at the same scale, each page with a footer of `title` and its
    // number; pages nFrom to nTo (1-based, nTo 0: to the last). False when
    // the printer cannot start or take another page.
    bool PrintAllPages(QPrinter& printer, const QString& title, int nFrom = 1, int nTo = 0);
    // The rows a page of PrintAllPages holds on this printer's paper, and
    // the pages it gives.
    int RowsPerPage(const QPrinter& printer) const;
    int PageCount(const QPrinter& printer);
    // The title of the pane's window, which the footers show.
    QString PrintTitle() const;

    // The layout state as the last paint, update or measurement left it.
    const TEXTMETRIC& GetTextMetrics() const { return m_tm; }
    QSize GetTotalSize() const { return m_sizeTotal; }
    QSize GetPageSize() const { return m_sizePage; }
    QSize GetLineSize() const { return m_sizeLine; }
    // The scroll position in document pixels (y clamped to int; ScrollY
    // gives it whole).
    QPoint GetScrollPosition() const;
    std::int64_t ScrollY() const;
    void ScrollToPosition(QPoint pt);
    // Rows of the pane (wrapped rows when lines wrap) and the first one shown.
    std::uint64_t GetRowCount();
    std::uint64_t GetTopRow() const;
    void ScrollToRow(std::uint64_t row);
    bool IsWrapping() const { return m_bWrapped; }
    // The rows of a wrapped text are still being measured, a stretch at a
    // time from the event loop, after the first screen was painted: until
    // then a line not measured counts one row, and the scroll range grows.
    bool IsMeasuringRows() const { return m_measureTimer.isActive(); }
    // Scrolls bytes [nBegin, nEnd) of entry nEntry into sight when they are
    // out of it: their row comes a third of the way down, and without
    // wrapping the row scrolls sideways to them.
    void ScrollIntoView(std::size_t nEntry, int nBegin, int nEnd);
    // The reader's place as the entry of the top row and the byte that row
    // starts at; unlike a row number it holds at another wrap width.
    struct SPlace {
        std::size_t nEntry = 0;
        int nByte = 0;
    };
    SPlace GetTopPlace();
    void ScrollToPlace(SPlace place);

    // The byte under a viewport point, -1 for none; the entry's row and text
    // go to *pEntry and *pLine. Below the last row the last row is taken.
    int ByteAtPoint(QPoint point, std::size_t* pEntry, std::string_view* pLine);
    // The rows [first, first + count) as far as the list has them.
    std::vector<CPaneRow> RowsFrom(std::uint64_t first, int count);
    CRowLayout LayoutOf(const CPaneRow& row, const QFont& font, QPaintDevice* pDevice) const;
    const std::optional<QFont>& GetDisplayFont() const { return m_font; }
    const LOGFONT& GetLogFont() const { return m_logFont; }
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetTxtColor() const { return m_crTxt; }

    // The list as the accessible text reads it (WholeText).
    CLineTextIndex& TextIndex() const { return m_textIndex; }
    // The accessible caret, an offset of that text: a list filled anew puts
    // it at 0; the scroll keys move it to the top row's start. Setting it
    // scrolls its line into sight.
    std::int64_t CaretOffset();
    void SetCaretOffset(std::int64_t offset);

    // The printer shared by print setup, printing and preview: the one set,
    // else one made at the first call and kept until released (before the
    // application ends).
    static void SetSharedPrinter(QPrinter* pPrinter);
    static QPrinter& SharedPrinter();
    static void ReleaseSharedPrinter();

protected:
    CLinePane(CZelmoraGuiDoc* pDoc, EShownList list, bool bDropLineEnd, QWidget* pParent);

    CSortedStringList& List() const;
    // The pane's accessible name, its scroll bars named after it.
    void NameForAccessibility(const QString& name);
    // The font painting selects: the display font, or the window's own.
    QFont SelectedFont() const;
    // Reads the selected font's metrics on the pane's window into m_tm.
    void MeasureFont();

    // The words whose whole-word occurrences the rows mark; none here.
    virtual std::vector<std::string> WordsToMark() const { return {}; }
    // Marks of entry `nEntry` beyond those of the words; none here.
    virtual void AddEntryMarks(std::size_t nEntry, std::vector<CByteRange>& marks) const
    {
        (void)nEntry;
        (void)marks;
    }
    // Whether this pane wraps its lines now.
    virtual bool WantsWrap() const { return false; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Files dropped on the pane load into its window as Open loads.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Puts the caret on the unit of byte nByte of entry nEntry and tells
    // assistive technology (with WholeText).
    void MoveCaretTo(std::size_t nEntry, int nByte);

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
    void OnColor(COLORREF& member, EProfileKey key);
    void SetScrollSizes(QSize total);
    // The area of the rows as SyncRows knows them, in the pane's metrics.
    void SetAreaFromRows();
    void UpdateScrollBars();
    // Brings what the pane knows of its rows up to the list, the font and
    // the width: extends it over appended entries, or measures it anew and
    // keeps the reader's place.
    void SyncRows();
    // Measures the entries from the last one measured up to `limit`.
    void MeasureRows(std::size_t limit);
    // MeasureRows with the area brought up to the rows: the reader's line
    // on top, or the end where the reader is at the end, as the rows
    // estimated become exact.
    void ExtendRows(std::size_t limit);
    void StartMeasuring();
    void MeasureAhead();
    // Rows as far as they are known: an entry not measured counts one.
    std::uint64_t RowTotal() const;
    // The first entry of the rows and where row `row` starts within it.
    CPaneRow RowAt(std::uint64_t row);
    std::uint64_t RowOfByte(std::size_t nEntry, int nByte);
    void WrapEntry(std::string_view entry, std::vector<int>& starts) const;
    // Rows at y = yFirst, yFirst + h, ...
    void DrawRows(QPainter& painter, const QFont& font, QPaintDevice* pDevice, const std::vector<CPaneRow>& rows,
                  int yFirst);
    void DrawRow(QPainter& painter, const CRowLayout& layout, int y);
    // The row's marked parts over what DrawRow drew.
    void DrawMarks(QPainter& painter, const CRowLayout& layout, int y);
    void WatchGathering();
    // Tells assistive technology of lines loaded or appended since the last
    // call (with WholeText).
    void AnnounceText();
    void NotifyCaret();
    // Starts the painter on the printer in the screen's layout, scaled to
    // paper; the font to draw with, nothing when the printer cannot start.
    std::optional<QFont> BeginPrint(QPainter& painter, QPrinter& printer);
    void SetUpPage(QPainter& painter, const QPrinter& printer, const QFont& pageFont);

    CZelmoraGuiDoc* m_pDoc;
    EShownList m_eList;
    bool m_bDropLineEnd;
    QSize m_sizeTotal;
    QSize m_sizePage;
    QSize m_sizeLine;
    // The metrics the area was last computed with; a paint that measures
    // others updates the area once more.
    bool m_bAreaFromFont = false;
    std::size_t m_nPaintedCount = 0;
    // y scroll units: 1 pixel, or one row where pixels would pass INT_MAX.
    int m_nUnitY = 1;
    // What the pane knows of its rows (SyncRows): the list's entries
    // [0, m_nMapped) measured with these advances, at this wrap width, of
    // m_nSynced entries the list had.
    CCellAdvances m_advances;
    QFont m_advancesFont;
    bool m_bAdvancesKnown = false;
    bool m_bWrapped = false;
    qreal m_wrapWidth = 0;
    std::uint64_t m_nMappedRewrite = ~std::uint64_t{0};
    std::size_t m_nMapped = 0;
    std::size_t m_nSynced = 0;
    CRowMap m_rowMap;  // the rows of the mapped entries when wrapped
    qreal m_widest = 0;                      // the widest mapped entry
    int m_nRowHeightMapped = 1;              // the row height and cell the rows were mapped with
    qreal m_cellMapped = 0;
    mutable std::vector<int> m_wrapScratch;
    QTimer m_fillTimer;
    QTimer m_measureTimer;
    std::vector<std::string> m_wordsToMark;  // for this paint
    std::vector<CByteRange> m_marks;         // of the row being painted
    mutable CLineTextIndex m_textIndex;
    // The caret as an entry and a unit of its text, for the list as it was
    // at rewrite m_nCaretRewrite.
    std::size_t m_nCaretEntry = 0;
    int m_nCaretUnit = 0;
    std::uint64_t m_nCaretRewrite = 0;
    // What AnnounceText last told of.
    std::uint64_t m_nAnnouncedRewrite = ~std::uint64_t{0};
    std::size_t m_nAnnouncedCount = 0;
};
