#pragma once
// Where Cascade, Tile and Arrange Icons put the document windows, as plain
// geometry over the client area of the main window.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// `count` open windows, the active one last (on top): each one `step` pixels
// right of and below the one before it, all of one size.
std::vector<QRect> CascadeLayout(QSize area, int count, int step);
// `count` open windows stacked one above the other, full width; `iconRows`
// rows of height `iconHeight` stay free at the bottom for minimised windows.
std::vector<QRect> TileHorizontalLayout(QSize area, int count, int iconRows, int iconHeight);
// Minimised windows lined up from the bottom left, a new row above when a
// row is full.
std::vector<QPoint> ArrangeIconsLayout(QSize area, const std::vector<QSize>& icons);
// Rows that ArrangeIconsLayout needs for `icons`.
int IconRows(QSize area, const std::vector<QSize>& icons);
