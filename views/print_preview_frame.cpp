/*
 * Builds a preview dialog around QPrintPreviewWidget, with a bar for printing, paging, page view
 * and zoom. The widget asks for its pages through paintRequested, which is passed on to the
 * caller's painter. The paging, view and zoom handlers change the widget and the frame's own
 * counters, then end in UpdateBar, which works out the buttons and the label afresh. Nothing is
 * printed here: the print button sets a flag and accepts, and the caller reads the flag after
 * exec.
 */
#include "views/print_preview_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/preview_pages.h"

namespace {

constexpr int kMaxZoom = 2;

QPushButton* AddButton(QHBoxLayout* bar, QWidget* parent, const char* text, const char* name)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then trigger one of
    // them, such as print.
    button->setAutoDefault(false);
    bar->addWidget(button);
    return button;
}

}  // namespace

CPrintPreviewFrame::CPrintPreviewFrame(QPrinter* pPrinter, PagePainter paintPage, QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(QString::fromUtf8("印刷プレビュー"));
    auto* bar = new QHBoxLayout;
    m_pPrint = AddButton(bar, this, "印刷(&P)...", "previewPrint");
    m_pNext = AddButton(bar, this, "次ﾍﾟｰｼﾞ(&N)", "previewNext");
    m_pPrev = AddButton(bar, this, "前ﾍﾟｰｼﾞ(&V)", "previewPrev");
    m_pPages = AddButton(bar, this, "2 ﾍﾟｰｼﾞ", "previewPages");
    m_pZoomIn = AddButton(bar, this, "拡大(&B)", "previewZoomIn");
    m_pZoomOut = AddButton(bar, this, "縮小(&S)", "previewZoomOut");
    m_pClose = AddButton(bar, this, "閉じる(&C)", "previewClose");
    bar->addStretch();
    m_pPageLabel = new QLabel(this);
    m_pPageLabel->setObjectName(QStringLiteral("previewPage"));
    bar->addWidget(m_pPageLabel);

    m_pPreview = new QPrintPreviewWidget(pPrinter, this);
    m_pPreview->setObjectName(QStringLiteral("previewPages"));
    // The lambda keeps its own copy of the painter, so the constructor's argument may go; the
    // printer is only pointed to and must outlive the frame.
    connect(m_pPreview, &QPrintPreviewWidget::paintRequested, this,
            [paintPage](QPrinter* printer) { paintPage(*printer); });
    connect(m_pPreview, &QPrintPreviewWidget::previewChanged, this, &CPrintPreviewFrame::UpdateBar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_pPreview, 1);

    connect(m_pPrint, &QPushButton::clicked, this, [this] {
        m_bPrintRequested = true;
        accept();
    });
    // The widget tells no change of page: the bar follows the buttons.
    connect(m_pNext, &QPushButton::clicked, this, [this] {
        m_pPreview->setCurrentPage(m_pPreview->currentPage() + m_nPages);
        UpdateBar();
    });
    connect(m_pPrev, &QPushButton::clicked, this, [this] {
        m_pPreview->setCurrentPage(m_pPreview->currentPage() - m_nPages);
        UpdateBar();
    });
    connect(m_pPages, &QPushButton::clicked, this, [this] {
        ShowPages(m_nPages == 1 ? 2 : 1);
        // Comes after ShowPages, which sets m_nPages to the new choice; the count is stored only
        // here, not when the frame opens.
        SetPreviewPages(m_nPages);
    });
    connect(m_pZoomIn, &QPushButton::clicked, this, [this] { Zoom(+1); });
    connect(m_pZoomOut, &QPushButton::clicked, this, [this] { Zoom(-1); });
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(800, 700);
    // A stored count other than 2, 0 included, opens with one page. This runs last because
    // ShowPages and UpdateBar use the widgets made above.
    ShowPages(GetPreviewPages() == 2 ? 2 : 1);
}

void CPrintPreviewFrame::ShowPages(int nPages)
{
    m_nPages = nPages;
    m_pPreview->setViewMode(nPages == 2 ? QPrintPreviewWidget::FacingPagesView
                                        : QPrintPreviewWidget::SinglePageView);
    // Level 0 goes with fitInView; resetting both together keeps the zoom buttons true to what is
    // shown.
    m_nZoom = 0;
    m_pPreview->fitInView();
    // The button offers the other choice.
    m_pPages->setText(QString::fromUtf8(nPages == 2 ? "1 ﾍﾟｰｼﾞ" : "2 ﾍﾟｰｼﾞ"));
    UpdateBar();
}

void CPrintPreviewFrame::Zoom(int nStep)
{
    // Level 0 fits the page, 1 is factor 1.0 and 2 is factor 2.0; a step past either end stays
    // there.
    m_nZoom = std::clamp(m_nZoom + nStep, 0, kMaxZoom);
    if (m_nZoom == 0) {
        m_pPreview->fitInView();
    } else {
        m_pPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_pPreview->setZoomFactor(m_nZoom == 1 ? 1.0 : 2.0);
    }
    UpdateBar();
}

void CPrintPreviewFrame::UpdateBar()
{
    // The lower bound of 1 keeps an empty preview at page 1 of 1, with both paging buttons
    // disabled.
    const int page = std::max(1, m_pPreview->currentPage());
    const int count = std::max(1, m_pPreview->pageCount());
    // Compares the last page shown with the count: with two pages from page 3, 3 + 2 - 1 = 4, so
    // Next is off for 4 pages and on for 5.
    m_pNext->setEnabled(page + m_nPages - 1 < count);
    m_pPrev->setEnabled(page > 1);
    m_pZoomIn->setEnabled(m_nZoom < kMaxZoom);
    m_pZoomOut->setEnabled(m_nZoom > 0);
    const int last = std::min(count, page + m_nPages - 1);
    m_pPageLabel->setText(last > page ? QString::fromUtf8("ﾍﾟｰｼﾞ %1-%2").arg(page).arg(last)
                                      : QString::fromUtf8("ﾍﾟｰｼﾞ %1").arg(page));
}
