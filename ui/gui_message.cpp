/*
 * Turns file errors into the text the user sees. FileErrorMessage picks a string by cause and
 * operation and puts the path in; ReportFileError shows the result in a message box.
 * OpenFailureCause needs no exception: it examines the path again after the failure, so it tells
 * the state at that moment.
 */
#include "ui/user_feedback.h"
#include "ui/gui_message.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "res/string_table.h"

QString FileErrorMessage(const CFileException& error, EFileOperation operation, const std::string& path)
{
    const bool bSaving = operation == EFileOperation::save;
    // What the file error's cause tells; the operation's own message otherwise.
    const char* text = bSaving ? kStrInvalidFileName : kStrFailedToOpenDoc;
    // There is no default: a generic error other than EROFS, or a value not listed, keeps the text
    // chosen above.
    switch (error.m_cause) {
    case CFileException::fileNotFound:
    case CFileException::badPath: text = kStrFailedInvalidPath; break;
    case CFileException::accessDenied: text = bSaving ? kStrFailedAccessWrite : kStrFailedAccessRead; break;
    case CFileException::diskFull: text = kStrFailedDiskFull; break;
    case CFileException::badFormat: text = kStrFailedInvalidFormat; break;
    case CFileException::endOfFile:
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
    // Inserted text is not scanned again, so a "%1" within the path itself stays as it is.
    return message.replace(QLatin1String("%1"), QFile::decodeName(QByteArray::fromStdString(path)));
}

namespace {

QString ErrnoText(int nError)
{
    switch (nError) {
    case ENOENT: return QString::fromUtf8("ファイルが見つかりません");
    case EACCES:
    case EPERM: return QString::fromUtf8("読み込みが許可されていません");
    case ENOTDIR: return QString::fromUtf8("パスの途中がディレクトリではありません");
    case ENAMETOOLONG: return QString::fromUtf8("パスが長すぎます");
    case ELOOP: return QString::fromUtf8("シンボリックリンクが循環しています");
    // strerror answers in the locale's encoding, unlike the UTF-8 literals above.
    default: return QString::fromLocal8Bit(std::strerror(nError));
    }
}

}  // namespace

QString OpenFailureCause(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return ErrnoText(errno);
    // Checked before opening, since opening a folder read-only can succeed and would hide the
    // cause.
    if (S_ISDIR(st.st_mode))
        return QString::fromUtf8("ディレクトリです");
    if (!S_ISREG(st.st_mode))
        return QString::fromUtf8("通常のファイルではありません");
    // O_NONBLOCK keeps the open from waiting, should the path have become a pipe since the stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ErrnoText(errno);
    ::close(fd);
    // The file opens now, so the earlier cause has passed or is not one these steps can show.
    return QString::fromUtf8("開けませんでした");
}

QString FileOperationFailedMessage(EFileOperation operation)
{
    return QString::fromUtf8(operation == EFileOperation::save ? kStrFailedToSaveDoc : kStrFailedToOpenDoc);
}

void ReportFileError(const CFileException& error, EFileOperation operation, const std::string& path)
{
    ShowMessageBox(FileErrorMessage(error, operation, path), EMessageIcon::warning);
}
