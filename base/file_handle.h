#pragma once
// Owns a POSIX file descriptor; closes it on every way out.

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

class CFileHandle {
public:
    CFileHandle() = default;
    explicit CFileHandle(int fd) : m_fd(fd) {}
    CFileHandle(CFileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    ~CFileHandle() { Close(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release() { return std::exchange(m_fd, -1); }  // the caller closes it now
    void Close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

// Opens a regular file for reading. Anything else (a folder, a device, a pipe)
// is refused with errno EISDIR, and a pipe of that name cannot block the open.
CFileHandle OpenRegularFile(const std::string& path);

// pread that goes on after a signal: the number of bytes read (0 at the end).
// Throws CFileException (readError, naming `path`) when the read fails.
std::size_t ReadAt(int fd, void* dst, std::size_t size, off_t pos, const std::string& path);

// The whole of a regular file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
