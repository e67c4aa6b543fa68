/*
 * Checks a PDF after printing and shows a file error when its end is not as expected.
 * ReportIncompletePrintFile lets other outputs pass, CheckPrintedPdf reads the tail of the file,
 * and WriteFailure chooses the error. The check judges the file as it is on disk, so the printer
 * must have finished writing.
 */
#include "views/printed_file.h"

#include <QFile>
#include <QPrinter>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <string_view>

#include "base/file_handle.h"
#include "base/save_file.h"
#include "ui/gui_message.h"

namespace {

// The trailer: "startxref", the offset, then "%%EOF" and a line end or two.
constexpr std::size_t kTailBytes = 1024;
constexpr std::string_view kEndOfFile = "%%EOF";

CFileException WriteFailure(const std::string& path, int error)
{
    struct statvfs fs {};
    // An error of 0 means that no system call failed, so the free space decides: no available
    // blocks gives a full disk, anything else ends as EIO below.
    if (error == 0 && ::statvfs(DirectoryOf(path).c_str(), &fs) == 0 && fs.f_bavail == 0)
        error = ENOSPC;
    if (error == ENOSPC)
        return CFileException(CFileException::diskFull, path, error);
    return CFileException(CFileException::writeError, path, error != 0 ? error : EIO);
}

}  // namespace

std::optional<CFileException> CheckPrintedPdf(const std::string& path)
{
    const CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return WriteFailure(path, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return WriteFailure(path, errno);
    const auto size = static_cast<std::size_t>(st.st_size);
    // A file of 5000 bytes is read from 3976 on, one of 300 bytes from 0.
    const std::size_t from = size > kTailBytes ? size - kTailBytes : 0;
    std::string tail(size - from, '\0');
    try {
        // Cut to the count ReadAt returns, so that unread filler zeros are not searched.
        tail.resize(ReadAt(fd.Get(), tail.data(), tail.size(), static_cast<off_t>(from), path));
    } catch (const CFileException& e) {
        return e;
    }
    const std::size_t end = tail.rfind(kEndOfFile);
    // The test for npos must come before the offset is used. After the last marker only CR and LF
    // may follow.
    if (size == 0 || end == std::string::npos || tail.find_first_not_of("\r\n", end + kEndOfFile.size()) != std::string::npos ||
        tail.find("startxref") == std::string::npos)
        return WriteFailure(path, 0);
    return std::nullopt;
}

bool ReportIncompletePrintFile(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return true;
    const std::string path = QFile::encodeName(printer.outputFileName()).toStdString();
    const std::optional<CFileException> error = CheckPrintedPdf(path);
    if (!error)
        return true;
    ReportFileError(*error, EFileOperation::save, path);
    return false;
}
