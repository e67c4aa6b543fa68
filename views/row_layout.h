#pragma once
// How a pane lays one line out: runs separated by ESC bytes (which take no
// width), alternating normal and highlighted, from x = 0; every other C0 byte
// is one blank half-width cell. Painting, measuring, hit testing and
// printing all go through this one layout, so a click lands on the byte
// drawn under it. The bytes of the line are only read, never changed.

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

struct CRowRun {
    int nBegin = 0;  // bytes [nBegin, nEnd) of the line
    int nEnd = 0;
    int x = 0;
    int width = 0;
    bool bHighlight = false;
    bool bCell = false;  // a C0 byte: a blank cell of the half-width advance
    QString text;
    std::vector<int> offsets;  // per UTF-16 unit, relative to the line
    // The run shaped once: measured, hit-tested and drawn from the same glyphs.
    std::shared_ptr<QTextLayout> pShaped;

    // x of the boundary before UTF-16 unit `unit` (document coordinates).
    int XOfUnit(int unit) const;
    // Draws the text in the painter's pen with its baseline at y + ascent.
    void Draw(QPainter& painter, int y, int ascent) const;
};

class CRowLayout {
public:
    // `bDropLineEnd`: the last two bytes of the final run are not drawn (the
    // CR LF of a result line); a final run shorter than that draws nothing.
    CRowLayout(std::string_view line, bool bDropLineEnd, const QFont& font, QPaintDevice* pDevice, int nCellWidth);

    const std::vector<CRowRun>& Runs() const { return m_runs; }
    int Width() const { return m_nWidth; }

    // The byte under document x >= 0, or -1 when x lies right of the line's
    // end: the last byte of the first character whose right edge reaches x.
    // Prefixes are measured in whole characters, so a double-byte character
    // is never split.
    int ByteAt(int x) const;

private:
    struct CEscape {
        int nByte;
        int x;
    };
    std::vector<CRowRun> m_runs;
    std::vector<CEscape> m_escapes;
    int m_nLength = 0;
    int m_nWidth = 0;
};
