/*
 * Turns a failed file operation into a CFileException whose text names the file. ThrowErrno picks
 * the cause from errno and keeps the number; the constructors compose the message through
 * WithFileName, with the reason taken from the system, from the cause or from the caller.
 */
#include "base/file_exception.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// An empty name gets a placeholder, so the message never starts with a bare colon.
std::string WithFileName(const std::string& fileName, const std::string& what)
{
    std::string text = fileName.empty() ? std::string("(unnamed file)") : fileName;
    text += ": ";
    text += what;
    return text;
}

const char* CauseText(CFileException::Cause cause)
{
    // With no default label, compilers can warn when a new Cause lacks a text here; the return
    // after the switch covers values outside the enum.
    switch (cause) {
    case CFileException::generic: return "file error";
    case CFileException::fileNotFound: return "file not found";
    case CFileException::badPath: return "unusable path";
    case CFileException::accessDenied: return "permission denied";
    case CFileException::endOfFile: return "unexpected end of file";
    case CFileException::readError: return "read error";
    case CFileException::writeError: return "write error";
    case CFileException::seekError: return "seek error";
    case CFileException::diskFull: return "disk full";
    case CFileException::badFormat: return "invalid data";
    case CFileException::tooLarge: return "too large";
    case CFileException::conversionError: return "character conversion failed";
    }
    return "file error";
}

// The system's own words, in English whatever the locale, lower case as they
// stand inside a sentence: "not a directory".
std::string ErrnoText(int osError)
{
    // A GNU extension that returns null for a number it does not know; the number itself is then
    // shown.
    const char* text = ::strerrordesc_np(osError);
    if (text == nullptr)
        return "system error " + std::to_string(osError);
    std::string reason(text);
    // Two capitals in a row mark an abbreviation, which keeps its case: "Is a directory" becomes
    // "is a directory", but a text starting with "RPC" stays. The size test comes first because
    // reason[1] is read.
    if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && !(reason[1] >= 'A' && reason[1] <= 'Z'))
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

}  // namespace

// The base class is initialised before the members, so Describe still sees fileName before it is
// moved from.
CFileException::CFileException(Cause cause, std::string fileName, int osError)
    : std::runtime_error(Describe(cause, fileName, osError)),
      m_cause(cause),
      m_strFileName(std::move(fileName)),
      m_lOsError(osError)
{
}

CFileException::CFileException(Cause cause, std::string fileName, const std::string& reason)
    : std::runtime_error(WithFileName(fileName, reason)),
      m_cause(cause),
      m_strFileName(std::move(fileName)),
      m_lOsError(0)
{
}

std::string CFileException::Describe(Cause cause, const std::string& fileName, int osError)
{
    // A non-zero errno wins over the cause: readError with 0 gives "FILE: read error", while with
    // ENOENT it gives "FILE: no such file or directory".
    return WithFileName(fileName, osError != 0 ? ErrnoText(osError) : std::string(CauseText(cause)));
}

// The fallback holds only for errors not listed here: after a failed read, EIO stays readError,
// but EACCES becomes accessDenied. Callers that test m_cause must expect both.
void ThrowErrno(CFileException::Cause fallback, const std::string& fileName, int osError)
{
    CFileException::Cause cause = fallback;
    switch (osError) {
    case ENOENT: cause = CFileException::fileNotFound; break;
    case EACCES:
    case EPERM: cause = CFileException::accessDenied; break;
    case ENOSPC:
    case EDQUOT: cause = CFileException::diskFull; break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: cause = CFileException::badPath; break;
    case EFBIG: cause = CFileException::tooLarge; break;
    default: break;
    }
    throw CFileException(cause, fileName, osError);
}
