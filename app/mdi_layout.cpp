/*
 * Computes rectangles and positions for windows in an area and touches no widgets. The caller
 * passes sizes and applies the results, which come back in input order. The two icon functions
 * break rows by the same test, so a change to one must be made in both.
 */
#include "app/mdi_layout.h"

#include <algorithm>

std::vector<QRect> CascadeLayout(QSize area, int count, int step)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    // Windows restart at the top left once the next one would be too small.
    const int fit = std::max(1, std::min(count, std::min(area.width(), area.height()) / 2 / std::max(step, 1)));
    // With 800 by 600, step 20 and three windows, fit is 3 and each window is 760 by 560, so the
    // last one ends exactly at the area's corner.
    const int width = std::max(area.width() - (fit - 1) * step, area.width() / 2);
    const int height = std::max(area.height() - (fit - 1) * step, area.height() / 2);
    for (int i = 0; i < count; ++i) {
        const int slot = i % fit;
        rects.emplace_back(slot * step, slot * step, width, height);
    }
    return rects;
}

std::vector<QRect> TileHorizontalLayout(QSize area, int count, int iconRows, int iconHeight)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    // At least one pixel of height is left per window, even when the icon rows would fill the
    // area.
    const int usable = std::max(area.height() - iconRows * iconHeight, count);
    int top = 0;
    for (int i = 0; i < count; ++i) {
        // The last window takes the pixels the division leaves over.
        const int bottom = (i + 1 == count) ? usable : usable * (i + 1) / count;
        // A usable height of 100 for three windows gives bottoms 33, 66 and 100, so heights 33, 33
        // and 34.
        rects.emplace_back(0, top, area.width(), bottom - top);
        top = bottom;
    }
    return rects;
}

int IconRows(QSize area, const std::vector<QSize>& icons)
{
    int rows = icons.empty() ? 0 : 1;
    int x = 0;
    for (const QSize& icon : icons) {
        // The x > 0 test keeps an icon wider than the area from leaving an empty row before it.
        if (x > 0 && x + icon.width() > area.width()) {
            ++rows;
            x = 0;
        }
        x += icon.width();
    }
    return rows;
}

std::vector<QPoint> ArrangeIconsLayout(QSize area, const std::vector<QSize>& icons)
{
    std::vector<QPoint> points;
    int x = 0;
    int rowBottom = area.height();
    int rowHeight = 0;
    for (const QSize& icon : icons) {
        if (x > 0 && x + icon.width() > area.width()) {
            rowBottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, icon.height());
        // Icons stand on the bottom edge of their row, so shorter ones start lower than the
        // tallest.
        points.emplace_back(x, rowBottom - icon.height());
        x += icon.width();
    }
    return points;
}
