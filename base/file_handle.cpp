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
    if (!fd.IsOpen())
        return fd;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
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
