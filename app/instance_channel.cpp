#include "app/instance_channel.h"

#include <QLocalServer>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <QVariant>

#include <unistd.h>

#include <climits>

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
constexpr int kListenWaitMs = 3000;
constexpr int kRetryMs = 50;
// More than any list of files a desktop hands over; a larger message is dropped.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
constexpr const char* kBufferProperty = "zelmoraReceived";
constexpr const char* kDoneProperty = "zelmoraDone";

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
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
    if (m_pServer->listen(path))
        return true;
    // A run that ended without closing left its socket; the lock says nobody uses it.
    QLocalServer::removeServer(path);
    if (m_pServer->listen(path))
        return true;
    delete m_pServer;
    m_pServer = nullptr;
    return false;
}

void CInstanceChannel::Close()
{
    if (m_pServer) {
        m_pServer->close();
        delete m_pServer;
        m_pServer = nullptr;
    }
}

bool CInstanceChannel::IsListening() const
{
    return m_pServer && m_pServer->isListening();
}

void CInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::readyRead, this, [pSocket] {
            QByteArray received = pSocket->property(kBufferProperty).toByteArray();
            received += pSocket->readAll();
            if (received.size() > kMaxMessageBytes) {
                pSocket->setProperty(kDoneProperty, true);
                pSocket->abort();
                pSocket->deleteLater();
                return;
            }
            pSocket->setProperty(kBufferProperty, received);
        });
        connect(pSocket, &QLocalSocket::disconnected, this, [this, pSocket] { OnFinished(pSocket); });
        if (pSocket->state() != QLocalSocket::ConnectedState)
            OnFinished(pSocket);
    }
}

void CInstanceChannel::OnFinished(QLocalSocket* pSocket)
{
    if (pSocket->property(kDoneProperty).toBool())
        return;
    pSocket->setProperty(kDoneProperty, true);
    QByteArray received = pSocket->property(kBufferProperty).toByteArray();
    received += pSocket->readAll();
    pSocket->deleteLater();
    // Only whole paths: a sender that broke off leaves its last one unended.
    std::vector<std::string> paths;
    qsizetype start = 0;
    for (qsizetype end = received.indexOf('\0'); end >= 0; end = received.indexOf('\0', start)) {
        if (end > start)
            paths.emplace_back(received.constData() + start, static_cast<std::size_t>(end - start));
        start = end + 1;
    }
    if (!paths.empty() && m_onFiles)
        m_onFiles(paths);
}

bool CInstanceChannel::HandOver(const QString& path, const std::vector<std::string>& paths)
{
    QLocalSocket socket;
    // The running program takes the lock a moment before it listens: a
    // start in between tries again for a while.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(kConnectTimeoutMs))
            break;
        const QLocalSocket::LocalSocketError error = socket.error();
        if ((error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) ||
            waited.elapsed() >= kListenWaitMs)
            return false;
        QThread::msleep(kRetryMs);
    }
    QByteArray message;
    for (const std::string& file : paths) {
        message.append(file.data(), static_cast<qsizetype>(file.size()));
        message.append('\0');
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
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
