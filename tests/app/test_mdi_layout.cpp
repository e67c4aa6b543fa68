// Cascade, tile and arrange as geometry.
#include <gtest/gtest.h>

#include "app/mdi_layout.h"

namespace {

TEST(MdiLayoutTest, CascadeStepsEachWindowAndKeepsOneSize)
{
    // Three windows take two steps of 20, and each gives up that much of the area: 800 - 40 = 760
    // wide, 600 - 40 = 560 high.
    const std::vector<QRect> rects = CascadeLayout(QSize(800, 600), 3, 20);
    ASSERT_EQ(rects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rects[i].topLeft(), QPoint(20 * i, 20 * i));
        EXPECT_EQ(rects[i].size(), QSize(760, 560));
        // The last (active) window ends at the area's corner.
    }
    // QRect counts its right and bottom edges as inside: 40 + 760 - 1 = 799 and 40 + 560 - 1 =
    // 599.
    EXPECT_EQ(rects[2].bottomRight(), QPoint(799, 599));
}

TEST(MdiLayoutTest, CascadeStartsOverWhenWindowsWouldGetTooSmall)
{
    // Seven steps of 30 come to 210, more than the whole area of 200, so one unbroken cascade
    // cannot hold eight windows.
    const std::vector<QRect> rects = CascadeLayout(QSize(200, 200), 8, 30);
    ASSERT_EQ(rects.size(), 8u);
    for (const QRect& rect : rects) {
        EXPECT_GE(rect.width(), 100);
        EXPECT_LE(rect.right(), 199);
        EXPECT_LE(rect.bottom(), 199);
    }
}

TEST(MdiLayoutTest, TileStacksWindowsOneAboveTheOtherWithoutGapsOrOverlap)
{
    struct SRow {
        int count, iconRows, iconHeight;
    };
    // The heights do not divide evenly: 481 over 3 leaves 1, 454 over 4 leaves 2, 431 over 7
    // leaves 4. Those spare pixels have to go to some window.
    for (const SRow row : {SRow{1, 0, 0}, SRow{3, 0, 0}, SRow{4, 1, 27}, SRow{7, 2, 25}}) {
        const QSize area(640, 481);
        const std::vector<QRect> rects = TileHorizontalLayout(area, row.count, row.iconRows, row.iconHeight);
        ASSERT_EQ(rects.size(), static_cast<std::size_t>(row.count));
        int top = 0;
        for (const QRect& rect : rects) {
            EXPECT_EQ(rect.left(), 0);
            EXPECT_EQ(rect.width(), 640);
            EXPECT_EQ(rect.top(), top);
            EXPECT_GE(rect.height(), (481 - row.iconRows * row.iconHeight) / row.count);
            top = rect.bottom() + 1;
        }
        // The rows of the minimised windows stay free.
        EXPECT_EQ(top, 481 - row.iconRows * row.iconHeight) << row.count;
    }
}

TEST(MdiLayoutTest, ArrangeLinesUpIconsAlongTheBottomAndWrapsUpwards)
{
    const std::vector<QSize> icons(5, QSize(160, 30));
    const std::vector<QPoint> points = ArrangeIconsLayout(QSize(500, 400), icons);
    // Three icons of 160 fit in 500 and a fourth would need 640. The first row starts at 400 - 30
    // = 370, the next at 340.
    const std::vector<QPoint> expected = {{0, 370}, {160, 370}, {320, 370}, {0, 340}, {160, 340}};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(IconRows(QSize(500, 400), icons), 2);
    EXPECT_EQ(IconRows(QSize(500, 400), {}), 0);
}

}  // namespace
