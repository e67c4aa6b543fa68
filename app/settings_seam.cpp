#include "app/settings_seam.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "res/string_table.h"

void RunSettingsDialog()
{
    // A plain modal box with OK and Cancel until the settings dialog is in.
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8(kStrAppTitle));
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    pLayout->addWidget(pButtons);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
}
