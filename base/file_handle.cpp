/*
 * Opens files read-only and reads them by position. OpenRegularFile reports failure by a closed
 * handle and errno, ReadAt by throwing; ReadWholeFile uses both and turns either failure into an
 * empty optional.
 */
#include "base/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/file_exception.h"

CFileHandle OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK keeps a pipe from blocking the open. It can stay: reads of a
    // regular file never take notice of it.
    CFileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // errno is still the one open() set, for the caller to read.
    if (!fd.IsOpen())
        return fd;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Closed before errno is set, since close() may change errno; the destructor then finds
        // nothing to close.
        fd.Close();
        errno = EISDIR;
        return fd;
    }
    return fd;
}

std::size_t ReadAt(int fd, void* dst, std::size_t size, off_t pos, const std::string& path)
{
    for (;;) {
        const ssize_t got = ::pread(fd, dst, size, pos);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            ThrowErrno(CFileException::readError, path, errno);
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    CFileHandle file = OpenRegularFile(path);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0)
        return std::nullopt;
    // The size at this moment is the upper limit: bytes appended later are not read. An empty file
    // gives an empty string, not nullopt.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    try {
        std::size_t done = 0;
        while (done < text.size()) {
            const std::size_t n = ReadAt(file.Get(), text.data() + done, text.size() - done,
                                         static_cast<off_t>(done), path);
            // The file became shorter after fstat; the resize below cuts off the unfilled zeros.
            if (n == 0)
                break;
            done += n;
        }
        text.resize(done);
    } catch (const CFileException&) {
        return std::nullopt;
    }
    return text;
}
