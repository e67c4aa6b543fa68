/*
 * Builds Qt file dialogs for opening and saving, proposes a save path, and runs a dialog to get
 * one path as file-system bytes. The three public Make functions share MakeDialog, which sets the
 * filters and the size, and then add their own mode and start folder; RunFileDialog runs the
 * result. SaveAsProposal reads the folder that RememberSaveFolder stores, so a save counts for the
 * next proposal only once it has been passed to RememberSaveFolder.
 */
#include "ui/file_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>

#include <sys/stat.h>

#include <algorithm>

#include "res/string_table.h"

namespace {

// Qt's wildcard "*.*" wants a dot in the name, but "すべてのﾌｧｲﾙ(*.*)"
// means every file, README too. Qt also matches patterns without regard to letter case unless
// asked otherwise, which is what "*.TXT" needs for "story.txt".
void ApplyNameFilter(QFileDialog& dialog, const QString& filter)
{
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    if (!pModel)
        return;
    if (filter.endsWith(QLatin1String("(*.*)")))
        pModel->setNameFilters({QStringLiteral("*")});
}

// Empty until a save is remembered; after that it ends in "/", so a file name can be appended
// directly.
std::string g_lastSaveFolder;  // of this run

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Wide enough that the detail view's name, size, type and date all show.
void SizeForColumns(QFileDialog& dialog)
{
    QSize size(960, 540);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        size = size.boundedTo(pScreen->availableSize());
    // The minimum hint comes last and wins over the screen: 800x600 available gives 800x540,
    // unless the hint is larger.
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    auto* pTree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    if (!pTree || !pModel)
        return;
    // Size, type and date as wide as what they show, once a folder is read;
    // the name takes the rest.
    QObject::connect(pModel, &QFileSystemModel::directoryLoaded, pTree, [pTree] {
        for (int column = 1; column < pTree->header()->count(); ++column)
            pTree->resizeColumnToContents(column);
        // With a 700 pixel viewport and other columns of 80, 100 and 150, the name gets 370, or
        // more if its own contents need more.
        int rest = pTree->viewport()->width();
        for (int column = 1; column < pTree->header()->count(); ++column)
            rest -= pTree->header()->sectionSize(column);
        // The cast is needed because QTreeView declares sizeHintForColumn protected, while the
        // base class has it public.
        pTree->header()->resizeSection(0, std::max(rest, static_cast<QAbstractItemView*>(pTree)->sizeHintForColumn(0)));
    });
}

std::unique_ptr<QFileDialog> MakeDialog(const char* title, const QStringList& filters)
{
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromUtf8(title));
    // Must come before the child lookups below: the combo box, tree and model they search for
    // belong to Qt's own dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilters(filters);
    // AllDirs keeps folders listed whatever the name patterns are, so the user can still walk into
    // them.
    dialog->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    QFileDialog* pDialog = dialog.get();
    // After the dialog's own handling of the choice, which sets Qt's patterns.
    if (auto* pCombo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        QObject::connect(pCombo, &QComboBox::activated, pDialog,
                         [pDialog] { ApplyNameFilter(*pDialog, pDialog->selectedNameFilter()); });
    }
    dialog->selectNameFilter(filters.first());
    // Selecting from code does not emit activated, so the first filter needs this direct call.
    ApplyNameFilter(*dialog, filters.first());
    SizeForColumns(*dialog);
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
    // A full path brings its own folder, which selectFile switches to; a bare name needs the
    // current folder set first.
    if (initial.contains(QLatin1Char('/'))) {
        dialog->selectFile(initial);
    } else {
        dialog->setDirectory(QDir::currentPath());
        dialog->selectFile(initial);
    }
    return dialog;
}

std::string DocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    std::string path = QFile::encodeName(folder).toStdString();
    // The documents folder may be configured but missing; home then takes its place, and an empty
    // result still becomes "/".
    if (path.empty() || !IsFolder(path))
        path = QFile::encodeName(QDir::homePath()).toStdString();
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string SaveAsProposal(const std::string& savedPath, const std::string& textPath, const std::string& title)
{
    if (!savedPath.empty())
        return savedPath;
    std::string name;
    if (!textPath.empty()) {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the
        // name.
        name = textPath.substr(textPath.rfind('/') + 1);
        const std::size_t dot = name.rfind('.');
        // A leading dot starts no extension: "story.txt" becomes "story-辞書.txt", but ".notes"
        // becomes ".notes-辞書.txt".
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
        name += "-辞書.txt";
    } else {
        name = (title.empty() ? std::string("Zelmora") : title) + ".txt";
    }
    // The remembered folder may have been removed since that save, so it is checked again.
    const std::string folder = !g_lastSaveFolder.empty() && IsFolder(g_lastSaveFolder) ? g_lastSaveFolder : DocumentsFolder();
    return folder + name;
}

void RememberSaveFolder(const std::string& savedPath)
{
    const std::size_t slash = savedPath.rfind('/');
    if (slash != std::string::npos)
        g_lastSaveFolder = savedPath.substr(0, slash + 1);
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
