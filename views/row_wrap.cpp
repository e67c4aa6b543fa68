/*
 * Measures lines of bytes from a table of advances and breaks them into rows. The constructor
 * fills the table from a font; LineWidth and WrapLine then walk a line with AdvanceAt, which gives
 * a character's advance and its length in bytes. The running x is passed in at each step because a
 * tab's advance depends on where it starts.
 */
#include "views/row_wrap.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "views/row_layout.h"
#include "words/char_class.h"

CCellAdvances::CCellAdvances(const QFont& font, QPaintDevice* pDevice)
{
    const QFontMetricsF fm(font, pDevice);
    m_cell = fm.horizontalAdvance(QLatin1Char('x'));
    m_double = fm.horizontalAdvance(QString::fromUtf8("\u3042"));
    m_widestPerByte = std::max(m_cell, m_double / 2);
    for (int c = 0; c < 256; ++c) {
        qreal advance = m_cell;
        if (c >= 0x20 && c != 0x7F && !IsLeadByte(static_cast<unsigned char>(c))) {
            const char byte = static_cast<char>(c);
            const CDecodedText decoded = DecodeForDisplay(std::string_view(&byte, 1));
            if (!decoded.text.isEmpty() && decoded.text[0] != QChar(0xFFFD))
                advance = fm.horizontalAdvance(decoded.text);
        }
        m_single[static_cast<std::size_t>(c)] = advance;
        m_widestPerByte = std::max(m_widestPerByte, advance);
        m_lead[static_cast<std::size_t>(c)] = IsLeadByte(static_cast<unsigned char>(c));
        m_trail[static_cast<std::size_t>(c)] = IsTrailByte(static_cast<unsigned char>(c));
    }
    // Set after the loop, which gave ESC one cell; m_widestPerByte still holds as a bound.
    m_single[0x1B] = 0;
}

qreal CCellAdvances::TabAdvance(qreal x) const
{
    if (m_cell <= 0)
        return 0;
    const qreal stop = kTabCells * m_cell;
    // With stops 80 apart, x = 100 gives 160 - 100 = 60 and x = 80 a whole 80. The 1e-6 counts an
    // x just short of a stop through rounding as on it.
    return (std::floor(x / stop + 1e-6) + 1) * stop - x;
}

qreal LineWidth(std::string_view line, const CCellAdvances& advances)
{
    qreal x = 0;
    for (std::size_t i = 0; i < line.size();) {
        int length = 1;
        x += advances.AdvanceAt(line, i, x, &length);
        i += static_cast<std::size_t>(length);
    }
    return x;
}

qreal WidthBound(std::string_view line, const CCellAdvances& advances)
{
    // A tab can exceed the per-byte bound, so such a line is measured exactly.
    if (!line.empty() && std::memchr(line.data(), '\t', line.size()) != nullptr)
        return LineWidth(line, advances);
    return static_cast<qreal>(line.size()) * advances.WidestPerByte();
}

void WrapLine(std::string_view line, const CCellAdvances& advances, qreal width, std::vector<int>& starts)
{
    starts.assign(1, 0);
    // A little slack for the rounding of shaped advances.
    const qreal limit = width + 0.01;
    qreal x = 0;
    std::size_t rowStart = 0;
    std::size_t afterSpace = 0;  // where the row would break after its last space; 0: none
    for (std::size_t i = 0; i < line.size();) {
        int length = 1;
        const qreal advance = advances.AdvanceAt(line, i, x, &length);
        // With cells of 10 and width 50, "abc defg" overflows at e (i = 5) and breaks at 4, after
        // the space. Spaces may hang past the limit, and i > rowStart lets a too wide character
        // stand alone, so each break moves forward.
        if (x + advance > limit && i > rowStart && line[i] != ' ') {
            const std::size_t next = afterSpace > rowStart ? afterSpace : i;
            starts.push_back(static_cast<int>(next));
            rowStart = next;
            afterSpace = 0;
            // The row now starts at `next`: measure again from there.
            x = 0;
            i = next;
            continue;
        }
        x += advance;
        i += static_cast<std::size_t>(length);
        if (line[i - static_cast<std::size_t>(length)] == ' ')
            afterSpace = i;
    }
}
