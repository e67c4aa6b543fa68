#include "base/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

CFileHandle OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK keeps a pipe from blocking the open; it is cleared again for
    // the caller's reads.
    CFileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsOpen())
        return fd;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.Close();
        errno = EISDIR;
        return fd;
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
