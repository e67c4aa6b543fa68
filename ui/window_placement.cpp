/*
 * Turns the window geometry held in the profile into a start position that can be reached on the
 * screens now attached. ReadMainWindowPlacement yields the kept rectangle or nothing, ScreenAreas
 * the usable areas, and StartPlacement joins the two. StartPlacement itself reads neither the
 * profile nor the screens, so it can be called with made-up values. The replaceable area source is
 * state shared by the whole process.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "profile/profile_keys.h"

namespace {

// A kept place counts as on a screen when at least this much of its top
// (where the title bar is) shows on one.
constexpr int kMinVisibleWidth = 100;
constexpr int kMinVisibleHeight = 20;

ScreenAreaSource& Source()
{
    // Starts empty, which ScreenAreas takes as a request for the real screens. Being local to the
    // function, it is built at its first use, whatever the start-up order.
    static ScreenAreaSource source;
    return source;
}

std::vector<QRect> RealScreenAreas()
{
    std::vector<QRect> areas;
    if (const QScreen* pPrimary = QGuiApplication::primaryScreen())
        areas.push_back(pPrimary->availableGeometry());
    for (const QScreen* pScreen : QGuiApplication::screens()) {
        // The primary screen's area is already in the list. It has to come first because
        // StartPlacement falls back to the first entry.
        if (pScreen != QGuiApplication::primaryScreen())
            areas.push_back(pScreen->availableGeometry());
    }
    return areas;
}

// Signed, unlike GetProfileInt: a window may stand left of or above the
// primary screen. Nothing when the key is missing or not a whole number.
std::optional<int> ReadKey(EProfileKey key)
{
    const std::string value = GetProfileString(key);
    int number = 0;
    const char* pEnd = value.data() + value.size();
    // from_chars takes a minus but no leading blank or plus. "12px" stops before pEnd and so
    // counts as no number, as does a value too large for an int.
    const auto [ptr, ec] = std::from_chars(value.data(), pEnd, number);
    if (value.empty() || ec != std::errc() || ptr != pEnd)
        return std::nullopt;
    return number;
}

}  // namespace

std::vector<QRect> ScreenAreas()
{
    return Source() ? Source()() : RealScreenAreas();
}

ScreenAreaSource SetScreenAreaSource(ScreenAreaSource source)
{
    return std::exchange(Source(), std::move(source));
}

QRect DefaultMainWindowRect(const QRect& area)
{
    // Multiplying before dividing loses less to rounding; an area of 1920x1040 gives 1536x832.
    const QSize size(area.width() * 4 / 5, area.height() * 4 / 5);
    QRect rect(QPoint(), size);
    rect.moveCenter(area.center());
    return rect;
}

bool IsOnSomeScreen(const QRect& rect, const std::vector<QRect>& areas)
{
    const QRect top(rect.left(), rect.top(), rect.width(), std::min(rect.height(), kMinVisibleHeight));
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) {
        const QRect shown = area.intersected(top);
        // One area alone must show the strip's full height and 100 pixels of its width, or all of
        // a narrower window. With left 1850 and width 800, an area covering 0 to 1919 shows 70
        // pixels, which is too little.
        return shown.width() >= std::min(kMinVisibleWidth, rect.width()) && shown.height() >= top.height();
    });
}

SWindowPlacement StartPlacement(const std::optional<SWindowPlacement>& kept, const std::vector<QRect>& areas)
{
    if (areas.empty())
        return kept.value_or(SWindowPlacement{QRect(0, 0, 960, 768), false});
    if (kept && IsOnSomeScreen(kept->rect, areas)) {
        // The area that holds most of it bounds its size.
        const auto best = std::max_element(areas.begin(), areas.end(), [&](const QRect& a, const QRect& b) {
            const QRect sa = a.intersected(kept->rect), sb = b.intersected(kept->rect);
            return sa.width() * sa.height() < sb.width() * sb.height();
        });
        SWindowPlacement placement = *kept;
        // The top left corner stays and each side is cut to the area's: 2560x1400 on an area of
        // 1920x1040 becomes 1920x1040.
        placement.rect.setSize(kept->rect.size().boundedTo(best->size()));
        return placement;
    }
    return SWindowPlacement{DefaultMainWindowRect(areas.front()), false};
}

std::optional<SWindowPlacement> ReadMainWindowPlacement()
{
    const std::optional<int> left = ReadKey(EProfileKey::windowLeft), top = ReadKey(EProfileKey::windowTop),
                             width = ReadKey(EProfileKey::windowWidth), height = ReadKey(EProfileKey::windowHeight);
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    // A missing or unreadable maximised key counts as not maximised and does not void the
    // rectangle.
    return SWindowPlacement{QRect(*left, *top, *width, *height), ReadKey(EProfileKey::windowMaximized).value_or(0) != 0};
}

bool WriteMainWindowPlacement(const SWindowPlacement& placement)
{
    const QRect& rect = placement.rect;
    // The chain stops at the first write that fails, so the keys after it are not written.
    return WriteProfileInt(EProfileKey::windowLeft, rect.left()) && WriteProfileInt(EProfileKey::windowTop, rect.top()) &&
           WriteProfileInt(EProfileKey::windowWidth, rect.width()) &&
           WriteProfileInt(EProfileKey::windowHeight, rect.height()) &&
           WriteProfileInt(EProfileKey::windowMaximized, placement.bMaximized ? 1 : 0);
}

std::optional<int> ReadTextPaneWidth()
{
    const std::optional<int> width = ReadKey(EProfileKey::textPaneWidth);
    if (!width || *width <= 0)
        return std::nullopt;
    return width;
}

bool WriteTextPaneWidth(int nWidth)
{
    return WriteProfileInt(EProfileKey::textPaneWidth, nWidth);
}
