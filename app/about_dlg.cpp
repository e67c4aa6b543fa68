#include "app/about_dlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/dialog_units.h"
#include "res/string_table.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QString::fromUtf8(kStrAboutCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(SystemDialogFont(10));
    const CDialogUnits du(font());
    setFixedSize(du.X(217), du.Y(148));

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(QIcon(QStringLiteral(":/icons/zelmora.svg")).pixmap(32, 32));
    pIcon->setGeometry(du.X(11), du.Y(17), 32, 32);
    pIcon->setAccessibleName(QStringLiteral("アイコン"));

    auto* pText = new QLabel(QString::fromUtf8(kStrAboutVersion), this);
    pText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pText->setGeometry(du.Rect(40, 10, 119, 8));

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(du.Rect(176, 6, 32, 14));
    pOk->setDefault(true);
    pOk->setAutoDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
}
