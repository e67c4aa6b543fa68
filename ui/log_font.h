#pragma once
// The font description the profile stores (LOGFONT: the fields of the font
// keys, in wider integers) and the metrics the panes lay out with, mapped to Qt.

#include <QFont>

#include <cstdint>

class QFontMetrics;

struct LOGFONT {
    int lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;  // 0: default; otherwise 1-1000, 400 normal, 700 bold
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;  // low two bits: 1 fixed, 2 variable
    char lfFaceName[32] = {};           // CP932, zero-terminated
};

inline constexpr std::uint8_t FIXED_PITCH = 1;

struct TEXTMETRIC {
    int tmHeight = 0;        // ascent + descent: the row height
    int tmAscent = 0;
    int tmAveCharWidth = 0;  // advance of a half-width letter
};

// The face that stands for "FixedSys", which does not exist here.
inline constexpr const char* kFixedPitchFace = "IPAGothic";
inline constexpr const char* kFixedPitchFallbackFace = "Noto Sans Mono CJK JP";

// The largest character height drawn, in pixels: beyond it a font's metrics
// overflow the panes' geometry. Stored heights beyond it are drawn at it.
inline constexpr int kMaxFontPixelSize = 512;
// A character height brought into 1 ... kMaxFontPixelSize.
int BoundedPixelSize(long long nPixels);

// CreateFontIndirect: the description as a Qt font.
QFont CreateFontIndirect(const LOGFONT& lf);
// The dialog's choice written back into `lf` (fields Qt has no notion of are
// kept); the face converted to CP932 and cut to 31 bytes at a character boundary.
void UpdateLogFont(LOGFONT& lf, const QFont& font);
// Copies a CP932 face into lfFaceName: at most 31 bytes, never half a character.
void SetFaceName(LOGFONT& lf, std::string_view face);

TEXTMETRIC GetTextMetrics(const QFontMetrics& fm);
