#include "app/instance_channel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
constexpr int kListenWaitMs = 3000;
constexpr int kRetryMs = 50;
constexpr int kBacklog = 16;
// More than any list of files a desktop hands over; a larger message is dropped.
constexpr std::size_t kMaxMessageBytes = 4 * 1024 * 1024;

// False when `path` does not fit a socket address.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Waits for `events` on `fd` up to `ms`; false on a timeout or an error.
bool WaitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n > 0)
            return (p.revents & (POLLERR | POLLNVAL)) == 0 || (p.revents & events) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

CInstanceChannel::CInstanceChannel(QObject* pParent) : QObject(pParent) {}

CInstanceChannel::~CInstanceChannel()
{
    Close();
}

QString CInstanceChannel::SocketPath(const QString& profileDir)
{
    return profileDir + QStringLiteral("/zelmora.socket");
}

bool CInstanceChannel::Listen(const QString& path, FilesReceived onFiles)
{
    Close();
    m_onFiles = std::move(onFiles);
    const std::string finalPath = QFile::encodeName(path).toStdString();
    // Made in a folder of its own, given to the user alone and then moved
    // into place: nobody else can connect in between, and the move replaces
    // a socket that a run ending without closing left behind (the caller
    // holds the instance lock, so nobody uses that one).
    const std::size_t slash = finalPath.rfind('/');
    std::string tempDir = (slash == std::string::npos ? std::string(".") : finalPath.substr(0, slash)) + "/zXXXXXX";
    if (::mkdtemp(tempDir.data()) == nullptr)
        return false;
    const std::string tempPath = tempDir + "/s";
    sockaddr_un address{};
    sockaddr_un finalAddress{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool bOk = fd >= 0 && MakeAddress(tempPath, address) && MakeAddress(finalPath, finalAddress) &&
               ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::chmod(tempPath.c_str(), S_IRWXU) == 0 && ::listen(fd, kBacklog) == 0 &&
               ::rename(tempPath.c_str(), finalPath.c_str()) == 0;
    ::unlink(tempPath.c_str());
    ::rmdir(tempDir.c_str());
    if (!bOk) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_path = finalPath;
    m_pListenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_pListenNotifier.get(), &QSocketNotifier::activated, this, &CInstanceChannel::OnNewConnection);
    return true;
}

void CInstanceChannel::Close()
{
    for (auto& [fd, connection] : m_connections) {
        connection.pNotifier.reset();
        ::close(fd);
    }
    m_connections.clear();
    if (m_listenFd >= 0) {
        m_pListenNotifier.reset();
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

bool CInstanceChannel::IsListening() const
{
    return m_listenFd >= 0;
}

void CInstanceChannel::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        SConnection& connection = m_connections[fd];
        connection.pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(connection.pNotifier.get(), &QSocketNotifier::activated, this, [this, fd] { OnReadable(fd); });
    }
}

void CInstanceChannel::OnReadable(int fd)
{
    const auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    std::string& received = it->second.received;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            if (received.size() > kMaxMessageBytes) {
                Drop(fd);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;  // more to come
        break;       // the sender closed, or broke off
    }
    const std::string message = std::move(received);
    Drop(fd);
    // Only whole paths: a sender that broke off leaves its last one unended.
    std::vector<std::string> paths;
    std::size_t start = 0;
    for (std::size_t end = message.find('\0'); end != std::string::npos; end = message.find('\0', start)) {
        if (end > start)
            paths.emplace_back(message, start, end - start);
        start = end + 1;
    }
    if (!paths.empty() && m_onFiles)
        m_onFiles(paths);
}

void CInstanceChannel::Drop(int fd)
{
    const auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    // Not inside its own signal: the notifier goes once the loop is back,
    // watching nothing from now on.
    QSocketNotifier* pNotifier = it->second.pNotifier.release();
    pNotifier->setEnabled(false);
    pNotifier->deleteLater();
    m_connections.erase(it);
    ::close(fd);
}

bool CInstanceChannel::HandOver(const QString& path, const std::vector<std::string>& paths)
{
    sockaddr_un address{};
    if (!MakeAddress(QFile::encodeName(path).toStdString(), address))
        return false;
    // The running program takes the lock a moment before it listens: a
    // start in between tries again for a while.
    QElapsedTimer waited;
    waited.start();
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        if (error == EINPROGRESS && WaitFor(fd, POLLOUT, kConnectTimeoutMs)) {
            int soError = 0;
            socklen_t len = sizeof soError;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0)
                break;
        }
        ::close(fd);
        // Nobody listens yet, or too many start at once.
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) || waited.elapsed() >= kListenWaitMs)
            return false;
        QThread::msleep(kRetryMs);
    }
    std::string message;
    for (const std::string& file : paths) {
        message += file;
        message += '\0';
    }
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, kWriteTimeoutMs)) {
            continue;
        } else {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::string AbsoluteFilePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr)
        return path;
    std::string absolute(cwd);
    if (absolute.back() != '/')
        absolute += '/';
    return absolute + path;
}
