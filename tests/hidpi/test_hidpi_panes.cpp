// The panes at a device pixel ratio of 2: rows measured, painted and hit in
// logical pixels, drawn at twice the pixels.
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

#include "views/pane_fixture.h"

namespace {

constexpr qreal kRatio = 2.0;

class HiDpiPaneTest : public CPaneTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qApp->devicePixelRatio(), kRatio);
        CPaneTest::SetUp();
        MakePanes();
        SetText(m_rows);
        Settle();
    }

    // The logical point at the right edge of `before` in text row `row`.
    QPoint PointAt(int row, const std::string& before) const
    {
        const QFontMetrics fm(*m_pText->GetDisplayFont(), m_pText->viewport());
        const int h = m_pText->GetTextMetrics().tmHeight;
        return QPoint(fm.horizontalAdvance(QString::fromStdString(before)), 1 + row * h + h / 2);
    }

    const std::vector<std::string> m_rows{"alpha beta", "gamma delta", "epsilon zeta"};
};

TEST_F(HiDpiPaneTest, ADoubleClickPicksTheWordUnderTheLogicalPoint)
{
    // The right button goes through the manual word dialog, which shows the
    // picked word: a hit test in device pixels would land a row and a half
    // word off.
    struct SCase {
        int row;
        const char* before;
        const char* word;
    };
    for (const SCase& c : {SCase{0, "alp", "alpha"}, SCase{0, "alpha be", "beta"}, SCase{1, "g", "gamma"},
                           SCase{1, "gamma delt", "delta"}, SCase{2, "epsilon z", "zeta"}}) {
        SCOPED_TRACE(c.before);
        m_dialogs.m_manualWordsShown.clear();
        QTest::mouseDClick(m_pText->viewport(), Qt::RightButton, Qt::NoModifier, PointAt(c.row, c.before));
        EXPECT_EQ(m_dialogs.m_manualWordsShown, std::vector<std::string>{c.word});
    }
}

TEST_F(HiDpiPaneTest, RowsArePaintedAtTheirLogicalPlacesInTwiceThePixels)
{
    const QPixmap grab = m_pText->viewport()->grab();
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
        grab.save(QString::fromLocal8Bit(dir) + QStringLiteral("/hidpi-text-pane.png"));
    EXPECT_EQ(grab.devicePixelRatio(), kRatio);
    EXPECT_EQ(grab.size(), m_pText->viewport()->size() * kRatio);
    const QImage image = grab.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = Rgb(m_pText->GetBkColor());
    const int h = m_pText->GetTextMetrics().tmHeight;
    const int width = image.width();
    // Each row's ink lies in its own band of 2 h device pixels; the band
    // after the last row is blank.
    for (int row = 0; row <= static_cast<int>(m_rows.size()); ++row) {
        SCOPED_TRACE(row);
        const QRect band(0, static_cast<int>((1 + row * h) * kRatio), width, static_cast<int>(h * kRatio));
        const double ink = 1.0 - ShareOf(image, band, background);
        if (row < static_cast<int>(m_rows.size()))
            EXPECT_GT(ink, 0.02);
        else
            EXPECT_EQ(ink, 0.0);
    }
    // The glyphs are drawn at the device resolution, not blown up: their
    // edges hold pixels of shades between ink and paper (antialiasing at
    // twice the pixels), and some runs of ink are one device pixel wide.
    int oddRuns = 0;
    for (int y = 0; y < static_cast<int>((1 + h) * kRatio); ++y) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
            const bool inked = (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
            if (inked) {
                ++run;
            } else {
                if (run % 2 == 1)
                    ++oddRuns;
                run = 0;
            }
        }
    }
    EXPECT_GT(oddRuns, 0);
}

}  // namespace
