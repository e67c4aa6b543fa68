#pragma once
// How a second start hands its files to the program already running on the
// same profile: a local socket beside the instance lock, reachable only by
// the same user. Paths travel as file-system bytes, each ended by a NUL; the
// sender closes the connection when it has said everything. A plain Unix
// socket: the network library would cost the start its loading.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

class CInstanceChannel : public QObject {
    Q_OBJECT

public:
    using FilesReceived = std::function<void(const std::vector<std::string>& paths)>;

    explicit CInstanceChannel(QObject* pParent = nullptr);
    ~CInstanceChannel() override;

    // The running program: listens at `path`, replacing a socket that an
    // earlier run left behind (the caller holds the instance lock). False
    // when the socket cannot be made.
    bool Listen(const QString& path, FilesReceived onFiles);
    void Close();
    bool IsListening() const;

    // A second start: hands `paths` (absolute) over; false when nobody
    // listens at `path` within a few seconds or the files could not be sent.
    static bool HandOver(const QString& path, const std::vector<std::string>& paths);

    // The socket of the profile folder `profileDir` (file-system bytes decoded).
    static QString SocketPath(const QString& profileDir);

private:
    struct SConnection {
        std::unique_ptr<QSocketNotifier> pNotifier;
        std::string received;
    };

    void OnNewConnection();
    void OnReadable(int fd);
    void Drop(int fd);

    int m_listenFd = -1;
    std::string m_path;
    std::unique_ptr<QSocketNotifier> m_pListenNotifier;
    std::map<int, SConnection> m_connections;
    FilesReceived m_onFiles;
};

// `path` made absolute against the current folder, as bytes.
std::string AbsoluteFilePath(const std::string& path);
