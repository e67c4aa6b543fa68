#pragma once
// The SVG icons that the first window shows, drawn at build time at the sizes
// it shows them: the start loads no SVG plugin for them. Any other size (a
// high-density screen, a dialog) is drawn from the SVG as before, the SVG
// engine loaded then.

#include <QIcon>

// One icon drawn at one size: `pixels` holds width x height premultiplied
// ARGB32 values, as the SVG engine gives them for a request of
// requestWidth x requestHeight.
struct SPrerenderedPixmap {
    const char* pszPath;
    int requestWidth;
    int requestHeight;
    int width;
    int height;
    const unsigned int* pixels;
};

// The icon of the SVG resource `path` (":/icons/..."): the same pixmaps as
// QIcon(path) in every size and mode.
QIcon PrerenderedIcon(const QString& path);

// The table made at build time (for the tests).
extern const SPrerenderedPixmap kPrerenderedPixmaps[];
extern const int kPrerenderedPixmapCount;
