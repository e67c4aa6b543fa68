#include "ui/log_font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>

#include "words/char_class.h"
#include "words/cp932_converter.h"

namespace {

std::string_view FaceOf(const LOGFONT& lf)
{
    return std::string_view(lf.lfFaceName, ::strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
}

bool IsFixedSys(std::string_view face)
{
    static constexpr std::string_view kFixedSys = "fixedsys";
    if (face.size() != kFixedSys.size())
        return false;
    for (std::size_t i = 0; i < face.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(face[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(kFixedSys[i]))
            return false;
    }
    return true;
}

// A positive height asks for the cell (ascent + descent): the largest pixel
// size whose cell does not exceed it. The cell grows with the size, so a
// halving search finds it in a few measurements at any height.
int PixelSizeForCell(const QFont& font, int cell)
{
    QFont probe(font);
    int low = 1;
    int high = BoundedPixelSize(cell);
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        probe.setPixelSize(mid);
        if (QFontMetrics(probe).height() <= cell)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

}  // namespace

int BoundedPixelSize(long long nPixels)
{
    return static_cast<int>(std::clamp<long long>(nPixels, 1, kMaxFontPixelSize));
}

QFont CreateFontIndirect(const LOGFONT& lf)
{
    QFont font;
    const std::string_view face = FaceOf(lf);
    if (IsFixedSys(face)) {
        font.setFamilies({QString::fromLatin1(kFixedPitchFace), QString::fromLatin1(kFixedPitchFallbackFace)});
    } else if (!face.empty()) {
        font.setFamilies({QString::fromStdString(Cp932ToUtf8(face))});
    }
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfHeight < 0)
        font.setPixelSize(BoundedPixelSize(-static_cast<long long>(lf.lfHeight)));
    else if (lf.lfHeight > 0)
        font.setPixelSize(PixelSizeForCell(font, lf.lfHeight));
    return font;
}

void SetFaceName(LOGFONT& lf, std::string_view face)
{
    face = face.substr(0, std::min(face.size(), face.find('\0')));
    std::size_t n = std::min(face.size(), sizeof lf.lfFaceName - 1);
    // Cut before a lead byte whose trail byte would not fit.
    if (n < face.size() && n > 0 && IsLeadByteAt(face, static_cast<int>(n - 1)))
        --n;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face.data(), n);
}

void UpdateLogFont(LOGFONT& lf, const QFont& font)
{
    const QFontInfo info(font);
    lf.lfHeight = -BoundedPixelSize(font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize());
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // Fontconfig reports a Japanese face of half- and full-width cells as
    // not fixed: the pitch the description asked for stays while the face does.
    if (info.family() != QFontInfo(CreateFontIndirect(lf)).family()) {
        const bool fixed = font.fixedPitch() || info.fixedPitch();
        lf.lfPitchAndFamily = static_cast<std::uint8_t>((lf.lfPitchAndFamily & ~3) | (fixed ? 1 : 2));
    }

    // A character CP932 lacks is left out of the stored face.
    std::string face;
    for (const QChar ch : font.family()) {
        if (std::optional<std::string> bytes = Utf8ToCp932(QString(ch).toStdString()))
            face += *bytes;
    }
    SetFaceName(lf, face);
}

TEXTMETRIC GetTextMetrics(const QFontMetrics& fm)
{
    TEXTMETRIC tm;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmAveCharWidth = fm.horizontalAdvance(QLatin1Char('x'));
    return tm;
}
