// The icons drawn at build time give the pixmaps the SVG engine gives, in
// every mode and at sizes that were not drawn.

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

#include "ui/prerendered_icon.h"

namespace {

// QImage's equality can fail on differing formats alone, so both sides are brought to one format
// and the comparison comes down to pixels.
QImage Image(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TEST(PrerenderedIconTest, EveryDrawnSizeAndModeMatchesTheSvg)
{
    // With an empty table the loop below would run zero times and the test would pass without
    // comparing anything.
    ASSERT_GT(kPrerenderedPixmapCount, 0);
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (int i = 0; i < kPrerenderedPixmapCount; ++i) {
        const SPrerenderedPixmap& drawn = kPrerenderedPixmaps[i];
        const QString path = QString::fromUtf8(drawn.pszPath);
        const QSize size(drawn.requestWidth, drawn.requestHeight);
        const QIcon ours = PrerenderedIcon(path);
        const QIcon svg(path);
        // An SVG that failed to load would leave nothing to measure against, so the test stops
        // here and names the path.
        ASSERT_FALSE(svg.isNull()) << drawn.pszPath;
        for (const QIcon::Mode mode : modes) {
            for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                // The ratio is passed as 1.0 so that the density of the screen running the test
                // has no say in the result.
                const QPixmap expected = svg.pixmap(size, 1.0, mode, state);
                const QPixmap got = ours.pixmap(size, 1.0, mode, state);
                // Two null pixmaps turn into equal null images, so without this stop a failure on
                // both sides would count as a match.
                ASSERT_FALSE(expected.isNull()) << drawn.pszPath;
                EXPECT_EQ(Image(got), Image(expected))
                    << drawn.pszPath << " " << size.width() << "x" << size.height() << " mode " << mode;
                EXPECT_EQ(got.devicePixelRatio(), expected.devicePixelRatio());
                EXPECT_EQ(ours.actualSize(size, mode, state), svg.actualSize(size, mode, state));
            }
        }
        EXPECT_EQ(ours.availableSizes(), svg.availableSizes());
    }
}

// What was not drawn comes from the SVG: other sizes, a high-density screen.
TEST(PrerenderedIconTest, OtherSizesAndScalesComeFromTheSvg)
{
    // A path can have several rows in the table, one for each size drawn; the set keeps one of
    // each so an icon is not checked repeatedly.
    QSet<QString> paths;
    for (int i = 0; i < kPrerenderedPixmapCount; ++i)
        paths.insert(QString::fromUtf8(kPrerenderedPixmaps[i].pszPath));
    // The size is in logical pixels: 16x15 at 2.0 asks for 32x30 device pixels, and 16x16 at 1.5
    // asks for 24x24, as many as the plain 24x24 case.
    const struct {
        QSize size;
        qreal dpr;
    } cases[] = {{{16, 15}, 2.0}, {{16, 16}, 1.5}, {{24, 24}, 1.0}, {{48, 40}, 1.0}, {{32, 32}, 2.0}};
    for (const QString& path : paths) {
        const QIcon ours = PrerenderedIcon(path);
        const QIcon svg(path);
        for (const auto& c : cases) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QPixmap expected = svg.pixmap(c.size, c.dpr, mode);
                const QPixmap got = ours.pixmap(c.size, c.dpr, mode);
                EXPECT_EQ(Image(got), Image(expected))
                    << qPrintable(path) << " " << c.size.width() << "x" << c.size.height() << " @" << c.dpr;
                EXPECT_EQ(got.devicePixelRatio(), expected.devicePixelRatio()) << qPrintable(path);
            }
        }
        // Painted into a rectangle, as a title bar draws its icon.
        QImage a(40, 40, QImage::Format_ARGB32_Premultiplied), b(40, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory. Both are cleared because the whole images are
        // compared, including the margins no icon touches.
        a.fill(Qt::transparent);
        b.fill(Qt::transparent);
        // The rectangles overlap and blend onto the same image, so both icons must be painted in
        // the same order. The largest ends at pixel 33, inside the 40x40 canvas.
        for (const QRect rect : {QRect(2, 3, 16, 16), QRect(0, 0, 16, 15), QRect(4, 4, 30, 30)}) {
            QPainter pa(&a);
            ours.paint(&pa, rect);
            QPainter pb(&b);
            svg.paint(&pb, rect);
        }
        // Both painters went out of scope at the end of each pass, so nothing is still drawing
        // when the images are compared.
        EXPECT_EQ(a, b) << qPrintable(path);
    }
}
