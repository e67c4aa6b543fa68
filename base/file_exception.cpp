#include "base/file_exception.h"

#include <cerrno>
#include <cstring>

CFileException::CFileException(Cause cause, std::string fileName, int osError)
    : std::runtime_error(Describe(cause, fileName, osError)),
      m_cause(cause),
      m_strFileName(std::move(fileName)),
      m_lOsError(osError)
{
}

std::string CFileException::Describe(Cause cause, const std::string& fileName, int osError)
{
    const char* what = "file error";
    switch (cause) {
    case generic: what = "file error"; break;
    case fileNotFound: what = "file not found"; break;
    case accessDenied: what = "permission denied"; break;
    case endOfFile: what = "unexpected end of file"; break;
    case readError: what = "read error"; break;
    case writeError: what = "write error"; break;
    case seekError: what = "seek error"; break;
    case diskFull: what = "disk full"; break;
    case badFormat: what = "invalid data"; break;
    }
    std::string text = fileName.empty() ? std::string("(unnamed file)") : fileName;
    text += ": ";
    text += what;
    if (osError != 0) {
        text += " (";
        text += std::strerror(osError);
        text += ")";
    }
    return text;
}

void ThrowErrno(CFileException::Cause fallback, const std::string& fileName, int osError)
{
    CFileException::Cause cause = fallback;
    switch (osError) {
    case ENOENT: cause = CFileException::fileNotFound; break;
    case EACCES:
    case EPERM: cause = CFileException::accessDenied; break;
    case ENOSPC:
    case EDQUOT: cause = CFileException::diskFull; break;
    default: break;
    }
    throw CFileException(cause, fileName, osError);
}
