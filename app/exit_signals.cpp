/*
 * Turns three signals into a callback in the event loop by way of a pipe. The handler writes one
 * byte, the notifier wakes, and OnReadable empties the pipe and calls m_onSignal. The write end
 * and the earlier handlers are process-wide, so only one CExitSignals may exist at a time.
 */
#include "app/exit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end, for the handler: a lock-free atomic is safe to read there.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_earlier[std::size(kSignals)];
bool g_installed[std::size(kSignals)] = {};

void OnExitSignal(int signo)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const int fd = g_writeFd.load();
    const char byte = static_cast<char>(signo);
    if (fd >= 0) {
        // A full pipe has a request in it already.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

CExitSignals::CExitSignals(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    // Non-blocking, so the handler cannot hang on a full pipe and the read loop ends on an empty
    // one.
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Set before the handlers are installed, so the first signal finds the pipe.
    g_writeFd = m_fds[1];
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CExitSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i], nullptr, &g_earlier[i]) != 0 || g_earlier[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

CExitSignals::~CExitSignals()
{
    // Handlers go back before the pipe is closed, so no signal writes to a closed descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_installed[i])
            ::sigaction(kSignals[i], &g_earlier[i], nullptr);
        g_installed[i] = false;
    }
    g_writeFd = -1;
    m_pNotifier.reset();
    for (int fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

void CExitSignals::OnReadable()
{
    char bytes[64];
    bool bAny = false;
    // Bytes waiting together are drained here and make one call.
    while (::read(m_fds[0], bytes, sizeof bytes) > 0)
        bAny = true;
    if (bAny && m_onSignal)
        m_onSignal();
}
