#pragma once
// Waiting for something another process, thread or the event loop brings
// about: polled against a deadline, never a fixed count of naps, so a slow
// machine (a sanitizer build) waits longer and a fast one not at all.

#include <chrono>
#include <thread>

// The wait between polls when nothing has to run meanwhile.
inline void NapBetweenPolls() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Polls `done` until it holds or `timeout` has passed, running `pump` between
// polls: a GUI test passes one that processes events (PumpEvents in
// support/gui_wait.h), a test of a child process one that waits on it.
// Returns whether `done` held at the end.
template <class Done, class Pump = void (*)()>
bool WaitFor(Done&& done, std::chrono::milliseconds timeout, Pump&& pump = NapBetweenPolls)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        pump();
    }
    return true;
}
