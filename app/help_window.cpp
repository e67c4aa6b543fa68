/*
 * Finds the manual on disk and shows it in a single window that callers share. ShowManual looks
 * the path up through FindManual on each call, makes the window only while the guarded pointer is
 * null, and then brings it to the front. The window deletes itself on close, which turns the
 * QPointer null, so the next call builds a fresh one.
 */
#include "app/help_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>
#include <sys/stat.h>

#include "dialogs/dialog_base.h"

namespace {

bool IsReadableFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

QPointer<CHelpWindow> g_pHelpWindow;

}  // namespace

std::string FindManual()
{
    // A variable that is set decides alone: when it names no regular file, the result is empty and
    // the paths beside the program are not tried.
    if (const char* named = std::getenv("ZELMORA_MANUAL"))
        return IsReadableFile(named) ? std::string(named) : std::string();
    const std::string dir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    for (const char* relative : {ZELMORA_INSTALLED_MANUAL, ZELMORA_BUILD_MANUAL}) {
        const std::string path = dir + "/" + relative;
        if (IsReadableFile(path))
            return path;
    }
    return {};
}

CHelpWindow::CHelpWindow(const std::string& manualPath, QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Zelmora ヘルプ"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("helpBrowser"));
    m_pBrowser->setAccessibleName(QStringLiteral("ヘルプ"));
    m_pBrowser->setOpenExternalLinks(true);  // web addresses go to the desktop's browser
    m_pBrowser->setSource(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(manualPath))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBrowser);
    // The size is given in dialog units, 320 by 240, so it grows with the dialog font.
    const QSize units(CDialogUnits(DialogFont()).X(320), CDialogUnits(DialogFont()).Y(240));
    resize(units);
}

bool ShowManual(QWidget* pOwner)
{
    const std::string manual = FindManual();
    if (manual.empty())
        return false;
    if (!g_pHelpWindow)
        g_pHelpWindow = new CHelpWindow(manual, pOwner);
    g_pHelpWindow->show();
    g_pHelpWindow->raise();
    g_pHelpWindow->activateWindow();
    return true;
}
