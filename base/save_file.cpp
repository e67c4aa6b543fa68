/*
 * Writes new content under a temporary name in the target's folder, syncs it and renames it over
 * the target. While a save is unfinished, its temporary path also stands, room permitting, in a
 * fixed table of atomic pointers that the signal handler walks to unlink files. Commit, release
 * and destruction each take the entry out again. What a killed process still leaves is found by
 * the next save of the same target, which reads the pid out of the file name.
 */
#include "base/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/file_exception.h"
#include "base/file_handle.h"

namespace {

// The kernel's limit on links followed in one path.
constexpr int kMaxLinks = 40;
// NAME_MAX is 255; the decoration takes at most 27 bytes.
constexpr std::size_t kMaxTempStem = 200;
constexpr std::string_view kTempEnd = ".tmp";
constexpr int kCreateAttempts = 100;

// Shared by the saves of this process: the pid alone would not tell two saves of one target apart.
std::atomic<unsigned> g_nSerial{0};

// Temporary files not yet committed or removed, for a signal handler. A slot
// is set only once its string is complete and cleared before it is freed, so
// the handler never reads freed memory.
constexpr std::size_t kSlots = 256;
std::array<std::atomic<char*>, kSlots> g_tempFiles{};

// Gives the slot taken, or -1 when the copy fails or no slot is free; the save then goes on
// without an entry.
int Register(const std::string& path)
{
    char* copy = ::strdup(path.c_str());
    if (copy == nullptr)
        return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        // Reset for each slot, because a failed exchange overwrites it with the pointer found
        // there.
        char* expected = nullptr;
        if (g_tempFiles[i].compare_exchange_strong(expected, copy))
            return static_cast<int>(i);
    }
    // The table is full: the file is only left for the next clean-up.
    std::free(copy);
    return -1;
}

// Call it once per slot: a freed slot may already hold another save's path, which is why Forget()
// sets its number to -1.
void Unregister(int slot) noexcept
{
    if (slot >= 0)
        std::free(g_tempFiles[static_cast<std::size_t>(slot)].exchange(nullptr));
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Naming and clean-up both cut the name here, so a long target still matches its own leftovers.
std::string TempStem(const std::string& target)
{
    return BaseNameOf(target).substr(0, kMaxTempStem);
}

std::string TempPathFor(const std::string& target, unsigned serial)
{
    std::string folder = DirectoryOf(target);
    if (folder.back() != '/')
        folder += '/';
    // Target "/a/b.txt" with pid 42 and serial 0 gives "/a/.b.txt.42.0.tmp".
    return folder + "." + TempStem(target) + "." + std::to_string(::getpid()) + "." + std::to_string(serial) +
           std::string(kTempEnd);
}

template <class Int>
bool ParseDecimal(std::string_view digits, Int& value)
{
    // Overflow and trailing characters fail below. A signed type accepts a minus sign, so the
    // caller checks the pid's range.
    if (digits.empty() || digits.size() > 10)
        return false;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ResolveSaveTarget(const std::string& path)
{
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        // Any lstat failure ends the walk, not just a missing name.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (links == kMaxLinks)
            ThrowErrno(CFileException::generic, path, ELOOP);
        // readlink cuts a long result without an error. The extra byte tells: a link that fits
        // never fills the buffer.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            ThrowErrno(CFileException::generic, path, errno);
        if (static_cast<std::size_t>(n) == link.size())
            continue;  // the link changed under us: read it again
        link.resize(static_cast<std::size_t>(n));
        if (link.empty())
            ThrowErrno(CFileException::generic, path, ENOENT);
        // A relative link counts from the link's own folder: "../c" read at "/a/b/l" gives
        // "/a/b/../c".
        if (link.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos)
                link = current.substr(0, slash + 1) + link;
        }
        current = std::move(link);
    }
}

// Works from the right, since the target may contain dots: ".b.txt.42.0.tmp" gives serial 0, then
// pid 42, then target "b.txt".
std::optional<CTempName> ParseTempName(std::string_view fileName)
{
    if (!fileName.starts_with('.') || !fileName.ends_with(kTempEnd))
        return std::nullopt;
    std::string_view rest = fileName.substr(1, fileName.size() - 1 - kTempEnd.size());
    const std::size_t serialDot = rest.rfind('.');
    if (serialDot == std::string_view::npos)
        return std::nullopt;
    unsigned serial = 0;
    if (!ParseDecimal(rest.substr(serialDot + 1), serial))
        return std::nullopt;
    rest = rest.substr(0, serialDot);
    const std::size_t pidDot = rest.rfind('.');
    CTempName name;
    // A pid of 0 or below must not get through: kill() would take it for a process group.
    if (pidDot == std::string_view::npos || pidDot == 0 || !ParseDecimal(rest.substr(pidDot + 1), name.pid) ||
        name.pid <= 0)
        return std::nullopt;
    name.target = rest.substr(0, pidDot);
    return name;
}

CSaveFile::CSaveFile(std::string path) : m_strPath(std::move(path))
{
    m_strTarget = ResolveSaveTarget(m_strPath);
    struct stat old {};
    const bool exists = ::stat(m_strTarget.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        ThrowErrno(CFileException::generic, m_strPath, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);

    // What saves killed before left: a later save is the only one to clean up.
    RemoveStaleTemporariesOf(m_strTarget);

    // A signal between the open and the entry in the table would leave the file.
    const CCleanupSignalsDeferred deferred;
    // O_EXCL refuses a name in use, and the next serial is tried. That can happen when a dead
    // process had this same pid, as the clean-up skips our own.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        m_strTemp = TempPathFor(m_strTarget, g_nSerial++);
        // 0666: the kernel applies the umask, as for any new file.
        m_fd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            ThrowErrno(CFileException::generic, m_strPath, errno);
    }
    if (m_fd < 0)
        ThrowErrno(CFileException::generic, m_strPath, EEXIST);
    // Nothing after the successful open may throw: the destructor does not run for a half-built
    // object, and the file would stay.
    m_nSlot = Register(m_strTemp);
    // A replaced file keeps its permissions.
    if (exists)
        static_cast<void>(::fchmod(m_fd, old.st_mode & 07777));
}

CSaveFile::~CSaveFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Unlinked before Forget(), so a signal in between still finds the entry.
    if (!m_bDone)
        ::unlink(m_strTemp.c_str());
    Forget();
}

void CSaveFile::Forget() noexcept
{
    Unregister(m_nSlot);
    m_nSlot = -1;
}

void CSaveFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // write() may take only part: of 10000 bytes, 4096 taken leave 5904 for the next round.
    while (size > 0) {
        const ssize_t put = ::write(m_fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(CFileException::writeError, m_strPath, errno);
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

void CSaveFile::Sync()
{
    if (m_fd < 0)
        return;
    // Write-back errors surface here; after it the close cannot lose data.
    if (::fsync(m_fd) != 0)
        ThrowErrno(CFileException::writeError, m_strPath, errno);
    // Cleared before the close, so that the destructor cannot close the number again after a
    // failure, when another file may have it.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        ThrowErrno(CFileException::writeError, m_strPath, errno);
}

void CSaveFile::Commit(bool syncFolder)
{
    // The content must be on disk before the rename, or a crash could leave the target's name on
    // incomplete data. If either step throws, m_bDone stays false and the destructor removes the
    // temporary file.
    Sync();
    if (::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        ThrowErrno(CFileException::writeError, m_strPath, errno);
    m_bDone = true;
    Forget();
    if (syncFolder)
        SyncDirectory(DirectoryOf(m_strTarget));
}

// An open descriptor is still closed by the destructor.
void CSaveFile::Release()
{
    m_bDone = true;
    Forget();
}

void CSaveFile::RemoveStaleTemporaries(const std::string& path) { RemoveStaleTemporariesOf(ResolveSaveTarget(path)); }

void CSaveFile::RemoveStaleTemporariesOf(const std::string& target)
{
    const std::string folder = DirectoryOf(target);
    const std::string stem = TempStem(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<CTempName> name = ParseTempName(entry->d_name);
        // Our own pid is skipped because another save in this process may still be writing that
        // file.
        if (!name || name->target != stem || name->pid == self)
            continue;
        // EPERM: the process runs under another user; its file stays.
        if (::kill(name->pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void RemoveTempFilesAtSignal() noexcept
{
    // Entries are only read here, as free() is not async-signal-safe. unlink() fails on folders,
    // which leaves them to the rounds below.
    for (std::atomic<char*>& slot : g_tempFiles) {
        if (const char* path = slot.load())
            ::unlink(path);
    }
    // Folders: each round empties the next level up.
    for (int round = 0; round < 8; ++round) {
        // With "a" in an earlier slot than "a/b", the first round removes only "a/b" and the
        // second removes "a".
        for (std::atomic<char*>& slot : g_tempFiles) {
            if (const char* path = slot.load())
                ::rmdir(path);
        }
    }
}

int RemoveAtSignal(const std::string& path) { return Register(path); }

namespace {

// The signal is blocked while its handler runs, so the raised one takes effect on return and the
// parent sees a death by that signal.
void RemoveTempFilesAndEnd(int signo)
{
    RemoveTempFilesAtSignal();
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

}  // namespace

// Blocks the signals for the calling thread only; one that arrives stays pending until they are
// unblocked.
CCleanupSignalsDeferred::CCleanupSignalsDeferred()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signo : {SIGINT, SIGTERM, SIGHUP})
        ::sigaddset(&set, signo);
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

// Restores the earlier mask instead of unblocking, so an inner guard leaves the signals held for
// the outer one.
CCleanupSignalsDeferred::~CCleanupSignalsDeferred() { ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }

void RemoveTempFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemoveTempFilesAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signo, &action, nullptr);
    }
}

void KeepAtSignal(int slot) noexcept { Unregister(slot); }

void SyncDirectory(const std::string& folder) noexcept
{
    // A folder cannot be opened for writing, but fsync() accepts a read-only descriptor.
    CFileHandle fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        static_cast<void>(::fsync(fd.Get()));
}
