#pragma once
// The file messages of the document commands (Open, Save, Save As), chosen
// from the cause of a file error.

#include <QString>

#include <string>

#include "base/file_exception.h"

enum class EFileOperation {
    open,  // opening a document or its text
    save,  // Save and Save As
};

// The message for a file error of `operation` on `path` (file-system bytes),
// with the path in place of %1.
QString FileErrorMessage(const CFileException& error, EFileOperation operation, const std::string& path);
// The message when no file error tells more (an error of another kind).
QString FileOperationFailedMessage(EFileOperation operation);

// Why `path` cannot be opened for reading as a text, as far as can be
// told afterwards: "ファイルが見つかりません", "読み込みが許可されていません", ...
QString OpenFailureCause(const std::string& path);

// Shows the message of FileErrorMessage with the warning icon.
void ReportFileError(const CFileException& error, EFileOperation operation, const std::string& path);
