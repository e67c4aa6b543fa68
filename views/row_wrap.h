#pragma once
// Where a long line breaks into rows of a pane's width, and how wide a line
// is, from the advances of its characters in the pane's font. A pane asks
// this for every line of a text (the scroll range counts rows), so it sums
// advances from a table instead of shaping: each single byte its glyph's
// advance, a double-byte character the advance of a full-width one, a tab to
// the next stop, other control bytes and bytes that do not decode one cell,
// ESC nothing, as the row layout places them.

#include <QtGlobal>

#include <array>
#include <string_view>
#include <vector>

class QFont;
class QPaintDevice;

class CCellAdvances {
public:
    CCellAdvances() = default;
    CCellAdvances(const QFont& font, QPaintDevice* pDevice);

    qreal Cell() const { return m_cell; }
    // The widest advance any character but a tab has, per byte of it.
    qreal WidestPerByte() const { return m_widestPerByte; }
    // The advance of the character at `i` of `line` when it starts at x; the
    // character's length in bytes goes to *pLength. Inline: wrapping a long
    // text calls it for every byte.
    qreal AdvanceAt(std::string_view line, std::size_t i, qreal x, int* pLength) const
    {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        *pLength = 1;
        if (m_lead[c] && i + 1 < line.size() && m_trail[static_cast<unsigned char>(line[i + 1])]) {
            *pLength = 2;
            return m_double;
        }
        if (c == '\t')
            return TabAdvance(x);
        return m_single[c];
    }

private:
    qreal TabAdvance(qreal x) const;

    qreal m_cell = 0;
    qreal m_double = 0;
    qreal m_widestPerByte = 0;
    std::array<qreal, 256> m_single{};
    std::array<bool, 256> m_lead{};
    std::array<bool, 256> m_trail{};
};

// The width of `line` laid out in one row.
qreal LineWidth(std::string_view line, const CCellAdvances& advances);
// At least that width, in constant time for a line without a tab.
qreal WidthBound(std::string_view line, const CCellAdvances& advances);

// The byte offsets at which the rows of `line` start when no row may be
// wider than `width`: 0 first; a break comes after the last space that fits,
// else before the character that does not fit, never inside a double-byte
// character; every row holds at least one character.
void WrapLine(std::string_view line, const CCellAdvances& advances, qreal width, std::vector<int>& starts);
