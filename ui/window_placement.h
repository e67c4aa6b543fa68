#pragma once
// Where the main window goes when the program starts, and what of it the
// profile keeps for the next start: its place and size (as a normal window),
// whether it was maximised, and the text pane's width. The keys are plain
// integers in section [Window] (see profile/profile_keys.h).

#include <QRect>

#include <functional>
#include <optional>
#include <vector>

struct SWindowPlacement {
    QRect rect;  // the window's normal geometry, frame excluded
    bool bMaximized = false;

    bool operator==(const SWindowPlacement&) const = default;
};

// The areas the screens leave to windows (the primary screen's first).
// Tests give their own screens through the source.
using ScreenAreaSource = std::function<std::vector<QRect>()>;
std::vector<QRect> ScreenAreas();
// Installs `source` (empty: the real screens); returns the previous one.
ScreenAreaSource SetScreenAreaSource(ScreenAreaSource source);

// About four fifths of `area` each way, centred in it.
QRect DefaultMainWindowRect(const QRect& area);
// True when enough of `rect` lies on one of `areas` for its title bar to be
// reached and the window dragged back.
bool IsOnSomeScreen(const QRect& rect, const std::vector<QRect>& areas);
// The kept placement when it lies on one of `areas` (shrunk to fit the area
// it is on); otherwise the default on the first area, not maximised.
SWindowPlacement StartPlacement(const std::optional<SWindowPlacement>& kept, const std::vector<QRect>& areas);

// The placement the profile keeps; nothing when a key is missing or the size
// is not positive.
std::optional<SWindowPlacement> ReadMainWindowPlacement();
bool WriteMainWindowPlacement(const SWindowPlacement& placement);
// The text pane's width the user last gave by dragging the split bar.
std::optional<int> ReadTextPaneWidth();
bool WriteTextPaneWidth(int nWidth);
