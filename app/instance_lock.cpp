#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Another instance may remove the file between our open and our lock.
constexpr int kLockAttempts = 100;

int OpenLockFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd >= 0 || (errno != EROFS && errno != EACCES && errno != EPERM))
        return fd;
    // A read-only folder that has the file still serves: flock needs no write.
    const int saved = errno;
    const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (readOnly < 0)
        errno = saved;
    return readOnly;
}

bool NamesTheOpenFile(const std::string& path, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

void WriteOwner(int fd)
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    const std::string text = std::to_string(::getpid()) + "\nzelmora\n" + host + "\n";
    // Only for a reader's information: a full disk changes nothing.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
    }
}

}  // namespace

CInstanceLock::~CInstanceLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: a process that opened it meanwhile sees that
    // the name is gone and makes a new file.
    if (NamesTheOpenFile(m_path, m_fd))
        ::unlink(m_path.c_str());
    ::close(m_fd);
}

CInstanceLock::EResult CInstanceLock::TryLock()
{
    if (m_fd >= 0)
        return EResult::acquired;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = OpenLockFile(m_path);
        if (fd < 0) {
            m_nError = errno;
            return EResult::failed;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_nError = st.st_mode != 0 && !S_ISREG(st.st_mode) ? EINVAL : errno;
            ::close(fd);
            return EResult::failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return EResult::heldByAnother;
            m_nError = error;
            return EResult::failed;
        }
        if (NamesTheOpenFile(m_path, fd)) {
            m_fd = fd;
            WriteOwner(fd);
            return EResult::acquired;
        }
        ::close(fd);
    }
    m_nError = EAGAIN;
    return EResult::failed;
}
