// Starts a program under an X display and prints the microseconds from the
// start to the first painting into one of its windows, as the X server's
// DAMAGE extension reports it; then ends the program. The same measure for
// any program, with no hook in it.
// Usage: first_paint [-t TIMEOUT_MS] PROGRAM [ARG...]

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long NowUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

// A window may be gone (or input-only) by the time it is watched.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    long timeoutMs = 10000;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-t") == 0) {
        timeoutMs = std::atol(argv[arg + 1]);
        arg += 2;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: first_paint [-t TIMEOUT_MS] PROGRAM [ARG...]\n");
        return 2;
    }
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        std::fprintf(stderr, "first_paint: no X display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(pDisplay, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first_paint: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    // Every window made on the root from now on is watched.
    XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureNotifyMask);
    XSync(pDisplay, False);

    const long long start = NowUs();
    const pid_t child = ::fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        ::close(ConnectionNumber(pDisplay));
        ::execvp(argv[arg], argv + arg);
        std::perror(argv[arg]);
        ::_exit(127);
    }

    long long painted = -1;
    const long long deadline = start + timeoutMs * 1000;
    while (painted < 0 && NowUs() < deadline) {
        while (painted < 0 && XPending(pDisplay) > 0) {
            XEvent event;
            XNextEvent(pDisplay, &event);
            if (event.type == CreateNotify) {
                XDamageCreate(pDisplay, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == damageEvent + XDamageNotify) {
                painted = NowUs();
            }
        }
        if (painted >= 0)
            break;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_paint: %s ended before it painted\n", argv[arg]);
            return 1;
        }
        pollfd fd{ConnectionNumber(pDisplay), POLLIN, 0};
        ::poll(&fd, 1, 5);
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    XCloseDisplay(pDisplay);
    if (painted < 0) {
        std::fprintf(stderr, "first_paint: no painting within %ld ms\n", timeoutMs);
        return 1;
    }
    std::printf("%lld\n", painted - start);
    return 0;
}
