#pragma once
// How a pane lays one line (or the part of it shown on one wrapped row) out:
// runs separated by ESC bytes (which take no width), alternating normal and
// highlighted, from x = 0. A tab advances to the next multiple of eight
// half-width cells, every other C0 byte is one blank cell, and each byte that
// does not decode is one cell with a replacement mark, so a text keeps its
// columns. Painting, measuring, hit testing, printing and the accessible text
// all go through this one layout, so a click lands on the byte drawn under
// it. The bytes of the line are only read, never changed.

#include <QString>

#include <memory>
#include <string_view>
#include <vector>

class QFont;
class QPaintDevice;
class QPainter;
class QTextLayout;

// CP932 decoded for the screen, with the offset of the source byte of every
// UTF-16 unit; bytes that do not decode are U+FFFD.
struct CDecodedText {
    QString text;
    std::vector<int> offsets;
};
CDecodedText DecodeForDisplay(std::string_view bytes);

// Cells a tab advances to the next stop of.
inline constexpr int kTabCells = 8;

struct CRowRun {
    enum class EKind { text, blank, bad };
    int nBegin = 0;  // bytes [nBegin, nEnd) of the line
    int nEnd = 0;
    qreal x = 0;
    qreal width = 0;
    bool bHighlight = false;
    bool bCell = false;  // not shaped: a blank (C0 byte, tab) or bad bytes
    EKind eKind = EKind::text;
    QString text;              // a cell run: the byte itself, or U+FFFD per bad byte
    std::vector<int> offsets;  // per UTF-16 unit, relative to the line
    // The run shaped once: measured, hit-tested and drawn from the same glyphs.
    std::shared_ptr<QTextLayout> pShaped;

    // x of the boundary before UTF-16 unit `unit` (document coordinates).
    qreal XOfUnit(int unit) const;
    // Draws the run in the painter's pen with its baseline at y + ascent
    // (nothing for a blank; a small box per bad byte).
    void Draw(QPainter& painter, int y, int ascent, int height) const;
    // As Draw, for a painter clipped to units [firstUnit, endUnit): only the
    // glyphs of those units and of one unit on either side (whose ink may
    // reach in) are drawn, each where Draw puts it.
    void DrawUnits(QPainter& painter, int y, int ascent, int height, int firstUnit, int endUnit) const;
};

// The bytes of a line one row shows, and the colour state at its start.
struct CRowSpan {
    int nBegin = 0;
    int nEnd = 0;
    bool bHighlight = false;
};

// The units a row's layout shows of bytes [span.nBegin, span.nEnd) of a line,
// with their bytes: what its runs' texts give one after another, without
// shaping anything (ESC bytes left out, a C0 byte as itself, one U+FFFD per
// undecodable byte, the CR LF left out as CRowLayout leaves it out).
CDecodedText RowText(std::string_view line, CRowSpan span, bool bDropLineEnd);
// The units of the whole line's RowText, counted without decoding a line of
// ASCII alone.
int RowTextLength(std::string_view line, bool bDropLineEnd);

class CRowLayout {
public:
    // The whole line. `bDropLineEnd`: the last two bytes of the final run
    // are not drawn (the CR LF of a result line); a final run shorter than
    // that draws nothing. `cellWidth` is the half-width advance.
    CRowLayout(std::string_view line, bool bDropLineEnd, const QFont& font, QPaintDevice* pDevice, qreal cellWidth);
    // Bytes [span.nBegin, span.nEnd) of the line, from x = 0; offsets stay
    // those of the whole line.
    CRowLayout(std::string_view line, CRowSpan span, bool bDropLineEnd, const QFont& font, QPaintDevice* pDevice,
               qreal cellWidth);

    const std::vector<CRowRun>& Runs() const { return m_runs; }
    qreal Width() const { return m_nWidth; }

    // The byte under document x >= 0, or -1 when x lies right of the row's
    // end: the last byte of the first character whose right edge reaches x.
    // Prefixes are measured in whole characters, so a double-byte character
    // is never split.
    int ByteAt(qreal x) const;

private:
    struct CEscape {
        int nByte;
        qreal x;
    };
    std::vector<CRowRun> m_runs;
    std::vector<CEscape> m_escapes;
    int m_nBegin = 0;
    int m_nEnd = 0;
    qreal m_nWidth = 0;
};
