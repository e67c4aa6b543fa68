#include "app/about_dlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "res/string_table.h"
#include "ui/prerendered_icon.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialogBase(QString::fromUtf8(kStrAboutCaption), 217, 148, pParent)
{
    // The icon keeps its own 32 x 32 pixels at its place in dialog units.
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(PrerenderedIcon(QStringLiteral(":/icons/zelmora.svg")).pixmap(32, 32));
    pIcon->setGeometry(Units().X(11), Units().Y(17), 32, 32);
    pIcon->setAccessibleName(QStringLiteral("アイコン"));

    QLabel* pText = AddStatic(kVersionId, AboutVersionText(), 40, 10, 119, 8);
    pText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    AddButton(IDOK, QStringLiteral("OK"), 176, 6, 32, 14, true);
    // The copyright, the licence and the demo dictionary's credit, below.
    AddStatic(kCopyrightId, QString::fromUtf8(kStrAboutCopyright), 40, 26, 170, 8);
    AddStatic(kLicenceId, QString::fromUtf8(kStrAboutLicence), 40, 36, 170, 8);
    AddStatic(kCreditId, QString::fromUtf8(kStrAboutDemoCredit), 11, 56, 198, 84, true);
}

QString CAboutDlg::AboutVersionText()
{
    return QString::fromUtf8(kStrAboutVersionPrefix) + QStringLiteral(ZELMORA_VERSION);
}
