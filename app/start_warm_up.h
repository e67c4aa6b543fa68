#pragma once
// What the first window waits for that needs no window: the font database
// (fontconfig reads its configuration and lists the fonts) and the image
// format plugins (the menu bar's first icon makes Qt load them all). Begun
// on threads of their own as the start begins, done while the main thread
// builds the window; Qt's font database and plugin loader are thread-safe,
// and the main thread then finds them ready (or waits for what is left).

#include <thread>

class CStartWarmUp {
public:
    CStartWarmUp();
    ~CStartWarmUp();  // waits for the threads
    CStartWarmUp(const CStartWarmUp&) = delete;
    CStartWarmUp& operator=(const CStartWarmUp&) = delete;

private:
    std::thread m_fonts;
    std::thread m_imageFormats;
};
