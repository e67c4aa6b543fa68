#pragma once
// SIGINT, SIGTERM and SIGHUP as a request to end the program the way
// ﾌｧｲﾙ > 終了 ends it. The handler only writes a byte to a pipe, which the
// event loop reads; a signal that the program was started ignoring (nohup)
// stays ignored.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class CExitSignals : public QObject {
    Q_OBJECT

public:
    // `onSignal` runs in the event loop, once for each signal.
    explicit CExitSignals(std::function<void()> onSignal);
    ~CExitSignals() override;  // the earlier handlers again

private:
    void OnReadable();

    std::function<void()> m_onSignal;
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
