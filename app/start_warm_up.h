#pragma once
// What the first window waits for that needs no window: the font database
// (fontconfig reads its configuration and lists the fonts). Begun on a
// thread of its own as the start begins, done while the main thread builds
// the window; Qt's font database is thread-safe, and the main thread then
// finds it ready (or waits for what is left).

#include <thread>

class CStartWarmUp {
public:
    CStartWarmUp();
    ~CStartWarmUp();  // waits for the thread
    CStartWarmUp(const CStartWarmUp&) = delete;
    CStartWarmUp& operator=(const CStartWarmUp&) = delete;

private:
    std::thread m_fonts;
};
