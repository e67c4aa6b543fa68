#pragma once
// The file dialogs of the document commands: Qt's own dialog (not the
// desktop's), so the filters behave the same everywhere and tests can drive it.

#include <QFileDialog>

#include <memory>
#include <optional>
#include <string>

// The pane's Open: the four text filters, the first selected, in the current folder.
std::unique_ptr<QFileDialog> MakeTextOpenDialog();
// The application's Open (a document from a file): "開く", all files, an
// existing file only.
std::unique_ptr<QFileDialog> MakeDocumentOpenDialog();
// Save As: "名前を付けて保存", all files, asks before replacing a file.
std::unique_ptr<QFileDialog> MakeSaveAsDialog(const std::string& initialPath);

// The path Save As proposes (file-system bytes): the file the results were
// saved to before; else, in the folder last saved to (or the user's
// documents folder), the text's name with "-辞書.txt" in place of its
// extension, or the document's title with ".txt".
std::string SaveAsProposal(const std::string& savedPath, const std::string& textPath, const std::string& title);
// The folder of a successful save, proposed by the next Save As.
void RememberSaveFolder(const std::string& savedPath);
// The user's documents folder (XDG), else the home folder; with its "/".
std::string DocumentsFolder();

// Runs the dialog; the chosen path as file-system bytes, or nothing when cancelled.
std::optional<std::string> RunFileDialog(QFileDialog& dialog);
