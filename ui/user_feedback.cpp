#include "ui/user_feedback.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QMessageBox>
#include <QStyle>

#include <unistd.h>

#include <algorithm>

#include "profile/profile.h"
#include "res/string_table.h"
#include "ui/dialog_look.h"

namespace {

IUserFeedback* g_pFeedback = nullptr;

QMessageBox::Icon ToQtIcon(EMessageIcon icon)
{
    switch (icon) {
    case EMessageIcon::none: return QMessageBox::NoIcon;
    case EMessageIcon::information: return QMessageBox::Information;
    case EMessageIcon::exclamation:
    case EMessageIcon::warning: return QMessageBox::Warning;
    case EMessageIcon::stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// True when the file, or the folder it would be created in, refuses writing.
bool IsWriteProtected(const std::string& path)
{
    if (::access(path.c_str(), F_OK) == 0)
        return ::access(path.c_str(), W_OK) != 0;
    const std::string folder = ProfileDirectory();
    return ::access(folder.c_str(), F_OK) == 0 && ::access(folder.c_str(), W_OK) != 0;
}

}  // namespace

void MessageBeep()
{
    if (g_pFeedback)
        g_pFeedback->Beep();
    else
        QApplication::beep();
}

void ShowMessageBox(const QString& text, EMessageIcon icon)
{
    if (g_pFeedback) {
        g_pFeedback->ShowMessage(text, icon);
        return;
    }
    // Owned by the dialog that asks, else by the main window, and centred on it.
    QWidget* pOwner = QApplication::activeModalWidget();
    if (pOwner == nullptr)
        pOwner = GetMainWindow();
    const std::unique_ptr<QMessageBox> pBox = MakeMessageBox(text, icon, pOwner);
    pBox->exec();
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, EMessageIcon icon, QWidget* pOwner)
{
    auto pBox = std::make_unique<QMessageBox>(ToQtIcon(icon), QStringLiteral("Zelmora"), text, QMessageBox::Ok, pOwner);
    pBox->setFont(DialogFont());
    pBox->setPalette(DialogPalette());
    pBox->setTextFormat(Qt::PlainText);
    pBox->setWindowModality(Qt::ApplicationModal);
    // The style's margins on every side, the text's right one included,
    // and room for the caption with the title bar's buttons beside it.
    const QStyle* pStyle = pBox->style();
    const int margin = std::max({pStyle->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                 pStyle->pixelMetric(QStyle::PM_LayoutRightMargin), kMessageBoxMinMargin});
    if (auto* pGrid = qobject_cast<QGridLayout*>(pBox->layout())) {
        pGrid->setContentsMargins(margin, margin, margin, margin);
        // The box sizes itself from its layout's minimum: a row of that width
        // under everything makes it take the caption's room.
        pGrid->addItem(new QSpacerItem(MessageBoxMinimumWidth(*pBox) - 2 * margin, 0, QSizePolicy::Fixed,
                                       QSizePolicy::Minimum),
                       pGrid->rowCount(), 0, 1, pGrid->columnCount());
    }
    return pBox;
}

int MessageBoxMinimumWidth(const QMessageBox& box)
{
    const QFontMetrics metrics(box.font());
    const int titleBar = std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 8);
    // The caption, its icon and three buttons (minimise, maximise, close).
    return metrics.horizontalAdvance(box.windowTitle()) + 4 * titleBar + 2 * kMessageBoxMinMargin;
}

IUserFeedback* SetUserFeedback(IUserFeedback* pFeedback)
{
    IUserFeedback* previous = g_pFeedback;
    g_pFeedback = pFeedback;
    return previous;
}

QString ProfileWriteErrorText()
{
    const std::string path = ProfilePath();
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    const QString text = QString::fromUtf8(IsWriteProtected(path) ? kStrFailedAccessWrite : kStrFailedIoErrorWrite);
    return text.arg(name);
}

void ShowProfileWriteError()
{
    ShowMessageBox(ProfileWriteErrorText(), EMessageIcon::warning);
}
