/*
 * Turns a file error into the text shown to the user. The cause and the direction, open or save,
 * select a string resource, the path is filled in, and the result goes to the shared message box
 * as a warning.
 */
#include "dialogs/user_feedback.h"
#include "doc/gui_message.h"

#include <QFile>

#include <cerrno>

#include "res/string_table.h"

QString FileErrorMessage(const CFileException& error, EFileOperation operation, const std::string& path)
{
    const bool bSaving = operation == EFileOperation::save;
    // What the file error's cause tells; the operation's own message otherwise.
    const char* text = bSaving ? kStrInvalidFileName : kStrFailedToOpenDoc;
    // There is no default: a cause not listed, or a generic one other than EROFS, keeps the text
    // set above. That is the invalid file name text for a save and the failed-to-open text for an
    // open.
    switch (error.m_cause) {
    case CFileException::fileNotFound:
    case CFileException::badPath: text = kStrFailedInvalidPath; break;
    case CFileException::accessDenied: text = bSaving ? kStrFailedAccessWrite : kStrFailedAccessRead; break;
    case CFileException::diskFull: text = kStrFailedDiskFull; break;
    case CFileException::badFormat: text = kStrFailedInvalidFormat; break;
    case CFileException::endOfFile:
    // The direction decides here, not the cause: a read error met while saving is reported as a
    // write error.
    case CFileException::readError: text = bSaving ? kStrFailedIoErrorWrite : kStrFailedIoErrorRead; break;
    case CFileException::writeError: text = kStrFailedIoErrorWrite; break;
    case CFileException::seekError:
    case CFileException::tooLarge:
    case CFileException::conversionError: text = bSaving ? kStrFailedToSaveDoc : kStrFailedToOpenDoc; break;
    case CFileException::generic:
        // A read-only file system refuses like a write-protected file.
        if (error.m_lOsError == EROFS)
            text = bSaving ? kStrFailedAccessWrite : kStrFailedAccessRead;
        break;
    }
    QString message = QString::fromUtf8(text);
    // replace() leaves a text without the marker as it is and does not scan the inserted path
    // again, so a file named "a%1.txt" appears unchanged.
    return message.replace(QLatin1String("%1"), QFile::decodeName(QByteArray::fromStdString(path)));
}

QString FileOperationFailedMessage(EFileOperation operation)
{
    return QString::fromUtf8(operation == EFileOperation::save ? kStrFailedToSaveDoc : kStrFailedToOpenDoc);
}

void ReportFileError(const CFileException& error, EFileOperation operation, const std::string& path)
{
    ShowMessageBox(FileErrorMessage(error, operation, path), EMessageIcon::warning);
}
