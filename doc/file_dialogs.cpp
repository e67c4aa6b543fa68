/*
 * Builds Qt file dialogs for opening and saving, and runs them. The three makers share one helper
 * that sets up the name filters, then add their own mode and starting folder; the caller owns the
 * dialog and passes it to the run function, which turns the choice into a file name in the
 * system's encoding.
 */
#include "doc/file_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QStringList>

#include "res/string_table.h"

namespace {

// Qt's wildcard "*.*" wants a dot in the name; the old dialogs showed every
// file for it. Qt also matches patterns without regard to letter case unless
// asked otherwise, which is what "*.TXT" needs for "story.txt".
void ApplyNameFilter(QFileDialog& dialog, const QString& filter)
{
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    if (!pModel)
        return;
    // "All Files (*.*)" becomes "*", so a name without a dot, such as "README", is listed too.
    // Other filters keep the patterns Qt took from them.
    if (filter.endsWith(QLatin1String("(*.*)")))
        pModel->setNameFilters({QStringLiteral("*")});
}

std::unique_ptr<QFileDialog> MakeDialog(const char* title, const QStringList& filters)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromUtf8(title));
    // The file model and the "fileTypeCombo" box looked up by this code are children of Qt's own
    // dialog only; a native one would not offer them.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilters(filters);
    dialog->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    QFileDialog* pDialog = dialog.get();
    // After the dialog's own handling of the choice, which sets Qt's patterns.
    if (auto* pCombo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        // The raw pointer stays valid when the unique_ptr is moved to the caller, and as the
        // connection's context it ends the connection with the dialog.
        QObject::connect(pCombo, &QComboBox::activated, pDialog,
                         [pDialog] { ApplyNameFilter(*pDialog, pDialog->selectedNameFilter()); });
    }
    dialog->selectNameFilter(filters.first());
    // Selecting a filter from code does not emit activated(), so the first filter is adjusted by
    // hand. The list must not be empty.
    ApplyNameFilter(*dialog, filters.first());
    return dialog;
}

}  // namespace

std::unique_ptr<QFileDialog> MakeTextOpenDialog()
{
    QStringList filters;
    for (const STextFilter& filter : kTextOpenFilters)
        filters << QString::fromUtf8(filter.pszDescription);
    auto dialog = MakeDialog(kStrOpenTitle, filters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QDir::currentPath());
    return dialog;
}

std::unique_ptr<QFileDialog> MakeDocumentOpenDialog()
{
    auto dialog = MakeDialog(kStrOpenTitle, {QString::fromUtf8(kStrAllFilesFilter)});
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QDir::currentPath());
    return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveAsDialog(const std::string& initialPath)
{
    auto dialog = MakeDialog(kStrSaveAsTitle, {QString::fromUtf8(kStrAllFilesFilter)});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString initial = QFile::decodeName(QByteArray::fromStdString(initialPath));
    // An absolute path such as "/texts/a.txt" takes the dialog to "/texts" by itself. A bare
    // "a.txt" names no folder, so the working directory is set first.
    if (initial.contains(QLatin1Char('/'))) {
        dialog->selectFile(initial);
    } else {
        dialog->setDirectory(QDir::currentPath());
        dialog->selectFile(initial);
    }
    return dialog;
}

std::optional<std::string> RunFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return QFile::encodeName(files.first()).toStdString();
}
