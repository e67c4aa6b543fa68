#include "base/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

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
