#pragma once
// The reading resumed: the texts of the document windows, each window's
// place in its text and split bar, and the active window, kept in the
// profile's [Session] when the program ends and reopened at the next start.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class CDocTemplate;
class CMainFrame;

struct SSessionText {
    std::string path;  // file-system bytes
    std::size_t nTopEntry = 0;
    int nTopByte = 0;
    int nSplit = 0;  // the text pane's width; 0: the window's own
};

struct SSession {
    std::vector<SSessionText> texts;  // in the order of the window list
    int nActive = -1;                 // index into texts; -1: none
};

// "entry byte split path", as a [Session] TextN value holds it; nothing for
// a value that is not one.
std::string FormatSessionText(const SSessionText& text);
std::optional<SSessionText> ParseSessionText(const std::string& value);

// The windows that show a text, at most kSessionTexts; a text whose value
// would not fit in a profile value is left out.
SSession CaptureSession(const CMainFrame& frame);
void WriteSession(const SSession& session);
SSession ReadSession();

// Each text in a window of its own, at its place, and the active one made
// active; a file that is gone gets no window and the message pane names it.
// The number of windows opened.
int ResumeSession(const SSession& session, CDocTemplate& docTemplate, CMainFrame& frame);
