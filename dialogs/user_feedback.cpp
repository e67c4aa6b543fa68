/*
 * Sends beeps and message boxes to a replaceable feedback object or, when none is set, to Qt
 * itself. The choice rests on one shared pointer, read at each call. The profile write error takes
 * the same path: its text is built from the profile's path and access rights, then shown as a
 * warning.
 */
#include "dialogs/user_feedback.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <unistd.h>

#include "app/profile.h"
#include "dialogs/dialog_base.h"
#include "res/string_table.h"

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
    // A file that does not exist yet is judged by the profile folder. If that is missing too, the
    // answer is false and the I/O error text is chosen.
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
    QMessageBox box(ToQtIcon(icon), QStringLiteral("Zelmora"), text, QMessageBox::Ok, pOwner);
    box.setFont(DialogFont());
    box.setPalette(DialogPalette());
    // Keeps a file name such as "<b>.ini" from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// The pointer is borrowed, so the object must outlive its use here. The previous one is returned
// for the caller to put back; null restores Qt's own box and beep.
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
