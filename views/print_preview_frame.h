#pragma once
// Print preview of a pane: the page as printing draws it, under a bar of the
// old preview's buttons. The pages shown side by side (one or two) start from
// the application's preview page count (views/preview_pages.h), which the
// frame's toggle sets.

#include <QDialog>

#include <functional>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

class CPrintPreviewFrame : public QDialog {
    Q_OBJECT

public:
    using PagePainter = std::function<void(QPrinter&)>;

    CPrintPreviewFrame(QPrinter* pPrinter, PagePainter paintPage, QWidget* pParent = nullptr);

    // True when the frame was closed by its print button.
    bool PrintRequested() const { return m_bPrintRequested; }
    int PagesShown() const { return m_nPages; }
    QPrintPreviewWidget* PreviewWidget() const { return m_pPreview; }

private:
    void ShowPages(int nPages);
    void Zoom(int nStep);
    void UpdateBar();

    QPrintPreviewWidget* m_pPreview;
    QPushButton* m_pPrint;
    QPushButton* m_pNext;
    QPushButton* m_pPrev;
    QPushButton* m_pPages;
    QPushButton* m_pZoomIn;
    QPushButton* m_pZoomOut;
    QPushButton* m_pClose;
    QLabel* m_pPageLabel;
    int m_nPages = 1;
    int m_nZoom = 0;  // 0: whole page, then larger
    bool m_bPrintRequested = false;
};
