#pragma once
// The one error type that file operations throw across layers.

#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    enum Cause {
        generic,
        fileNotFound,
        badPath,  // a path the operation cannot use as it stands
        accessDenied,
        endOfFile,  // a read needed more bytes than the file still had
        readError,
        writeError,
        seekError,
        diskFull,
        badFormat,  // the bytes do not form a valid record
        tooLarge,   // more than the file format can address
        conversionError,  // a character converter failed or could not be set up
    };

    CFileException(Cause cause, std::string fileName, int osError = 0);
    // For a failure that no errno names: `reason` says what is wrong.
    CFileException(Cause cause, std::string fileName, const std::string& reason);

    Cause m_cause;
    std::string m_strFileName;
    int m_lOsError;  // errno, or 0

    // Plain English, naming the file: "FILE: not a directory". The system's
    // reason when there is one, otherwise the cause's.
    static std::string Describe(Cause cause, const std::string& fileName, int osError);
};

// Throws the exception that matches errno after a failed system call.
[[noreturn]] void ThrowErrno(CFileException::Cause fallback, const std::string& fileName, int osError);
