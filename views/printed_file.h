#pragma once
// After a print to a file. Qt's PDF output reports success when the file
// system took only part of the file (a full disk, a size limit): the check
// here reads the file's end, which a complete PDF gives as its trailer.

#include <optional>
#include <string>

#include "base/file_exception.h"

class QPrinter;

// Nothing when the PDF at `path` is complete; otherwise the file error that
// the write-error message tells (a full disk when its file system is full).
std::optional<CFileException> CheckPrintedPdf(const std::string& path);

// For a printer that printed to a PDF file: shows the save's message for a
// file that is not complete. True when nothing was wrong.
bool ReportIncompletePrintFile(const QPrinter& printer);
