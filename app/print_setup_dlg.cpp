/*
 * Lets the user pick a printer and page layout for a QPrinter owned by the caller, which must
 * outlive the dialog. The constructor fills the list from the names it is given and preselects
 * one. The page button opens Qt's page dialog on that same printer, then refreshes the summary. OK
 * writes the chosen name to the printer. The enabled state of the list also records whether there
 * is a printer to choose.
 */
#include "app/print_setup_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/dialog_base.h"

namespace {

// Reads the layout from the printer at each call, so the text is only as fresh as the last call.
QString PageText(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QString orientation = layout.orientation() == QPageLayout::Landscape ? QStringLiteral("横") : QStringLiteral("縦");
    return layout.pageSize().name() + QStringLiteral("、") + orientation;
}

}  // namespace

CPrintSetupDlg::CPrintSetupDlg(QPrinter& printer, QStringList printers, QWidget* pParent)
    : QDialog(pParent), m_printer(printer)
{
    setObjectName(QStringLiteral("printSetup"));
    setWindowTitle(QStringLiteral("プリンタの設定"));
    setFont(DialogFont());
    setPalette(DialogPalette());

    m_pPrinters = new QComboBox(this);
    m_pPrinters->setObjectName(QStringLiteral("printerList"));
    m_pPrinters->setAccessibleName(QStringLiteral("プリンタ"));
    m_pPrinters->setMinimumWidth(CDialogUnits(DialogFont()).X(180));  // the note when there is no printer
    if (printers.isEmpty()) {
        // Printing still goes to a file through the print dialog.
        m_pPrinters->addItem(QStringLiteral("(プリンタがありません: 印刷はファイルへ)"));
        // Disabling the list makes SelectedPrinter return an empty string, so the note shown in it
        // is never taken for a printer name.
        m_pPrinters->setEnabled(false);
    } else {
        m_pPrinters->addItems(printers);
        // A printer set to write a file, or one without a name, does not point to a list entry, so
        // the system default is preselected instead.
        const QString current = printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()
                                    ? printer.printerName()
                                    : QPrinterInfo::defaultPrinterName();
        // indexOf gives -1 for a name not in the list, and the maximum turns that into 0, the
        // first entry.
        m_pPrinters->setCurrentIndex(std::max(0, static_cast<int>(printers.indexOf(current))));
    }

    m_pPage = new QLabel(PageText(printer), this);
    m_pPage->setObjectName(QStringLiteral("pageSummary"));
    auto* pPageButton = new QPushButton(QStringLiteral("用紙と向き(&P)..."), this);
    pPageButton->setObjectName(QStringLiteral("pageSetupButton"));
    // Keeps Enter on the OK button even while this button has the focus.
    pPageButton->setAutoDefault(false);
    connect(pPageButton, &QPushButton::clicked, this, &CPrintSetupDlg::OnPageSetup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("プリンタ(&N):"), m_pPrinters);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(m_pPage, 1);
    pageRow->addWidget(pPageButton);
    form->addRow(QStringLiteral("用紙:"), pageRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QStringList CPrintSetupDlg::AvailablePrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString CPrintSetupDlg::SelectedPrinter() const
{
    return m_pPrinters->isEnabled() ? m_pPrinters->currentText() : QString();
}

void CPrintSetupDlg::OnPageSetup()
{
    // The page set up for the printer chosen here.
    const QString chosen = SelectedPrinter();
    // The name is set before the dialog opens, so that it starts from the chosen printer. An empty
    // choice leaves the printer as it is.
    if (!chosen.isEmpty() && chosen != m_printer.printerName())
        m_printer.setPrinterName(chosen);
    QPageSetupDialog dialog(&m_printer, this);
    dialog.exec();
    // The summary is read again whatever the dialog returned, since the page layout belongs to the
    // printer and not to this dialog.
    m_pPage->setText(PageText(m_printer));
}

void CPrintSetupDlg::accept()
{
    const QString chosen = SelectedPrinter();
    if (!chosen.isEmpty() && chosen != m_printer.printerName()) {
        // Native output is selected before the name, so a printer that was writing to a file now
        // goes to the chosen device.
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(chosen);
    }
    // The base call closes the dialog with the accepted result, so the printer is already updated
    // when exec returns.
    QDialog::accept();
}
