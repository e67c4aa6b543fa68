#pragma once
// Print setup: the printer to print on, beside the page setup (paper,
// orientation, margins) of Qt's own dialog, both on the one shared printer.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPrinter;

class CPrintSetupDlg : public QDialog {
    Q_OBJECT

public:
    // `printers`: the names offered, the system's by default.
    CPrintSetupDlg(QPrinter& printer, QStringList printers, QWidget* pParent = nullptr);
    static QStringList AvailablePrinters();

    // The printer chosen; empty when none can be chosen.
    QString SelectedPrinter() const;
    // OK: the chosen printer becomes the shared printer's.
    void accept() override;

private:
    void OnPageSetup();

    QPrinter& m_printer;
    QComboBox* m_pPrinters;
    QLabel* m_pPage;
};
