#include "views/row_layout.h"

#include <QPainter>
#include <QTextLayout>

#include "words/cp932_converter.h"

namespace {

constexpr char kEsc = 0x1B;

bool IsCell(unsigned char c)
{
    return c < 0x20 && c != 0x1B;
}

}  // namespace

CDecodedText DecodeForDisplay(std::string_view bytes)
{
    CUtf16Text decoded = Cp932ToUtf16(bytes);
    return {QString::fromStdU16String(decoded.text), std::move(decoded.offsets)};
}

int CRowRun::XOfUnit(int unit) const
{
    if (!pShaped || unit <= 0)
        return x;
    return x + qRound(pShaped->lineAt(0).cursorToX(unit));
}

void CRowRun::Draw(QPainter& painter, int y, int ascent) const
{
    // A fallback face can make the line's own ascent taller than the font's;
    // the baseline stays where the row's metrics put it.
    if (pShaped)
        pShaped->draw(&painter, QPointF(x, y + ascent - pShaped->lineAt(0).ascent()));
}

CRowLayout::CRowLayout(std::string_view line, bool bDropLineEnd, const QFont& font, QPaintDevice* pDevice,
                       int nCellWidth)
    : m_nLength(static_cast<int>(line.size()))
{
    int x = 0;
    bool highlight = false;
    std::size_t p = 0;
    for (;;) {
        const std::size_t q = line.find(kEsc, p);
        const bool final = q == std::string_view::npos;
        std::size_t end = final ? line.size() : q;
        if (final && bDropLineEnd)
            end = end - p < 2 ? p : end - 2;

        // The segment [p, end) in one colour state: text pieces and C0 cells.
        std::size_t i = p;
        while (i < end) {
            CRowRun run;
            run.nBegin = static_cast<int>(i);
            run.x = x;
            run.bHighlight = highlight;
            if (IsCell(static_cast<unsigned char>(line[i]))) {
                run.bCell = true;
                ++i;
                run.width = nCellWidth;
            } else {
                std::size_t j = i;
                while (j < end && !IsCell(static_cast<unsigned char>(line[j])))
                    ++j;
                CDecodedText decoded = DecodeForDisplay(line.substr(i, j - i));
                for (int& offset : decoded.offsets)
                    offset += static_cast<int>(i);
                run.text = std::move(decoded.text);
                run.offsets = std::move(decoded.offsets);
                run.pShaped = std::make_shared<QTextLayout>(run.text, font, pDevice);
                run.pShaped->setCacheEnabled(true);
                run.pShaped->beginLayout();
                QTextLine textLine = run.pShaped->createLine();
                textLine.setNumColumns(static_cast<int>(run.text.size()));
                run.pShaped->endLayout();
                textLine.setPosition(QPointF(0, 0));
                run.width = qRound(textLine.naturalTextWidth());
                i = j;
            }
            run.nEnd = static_cast<int>(i);
            x += run.width;
            m_runs.push_back(std::move(run));
        }
        if (final)
            break;
        m_escapes.push_back({static_cast<int>(q), x});
        highlight = !highlight;
        p = q + 1;
    }
    m_nWidth = x;
}

int CRowLayout::ByteAt(int x) const
{
    if (m_nWidth < x || m_nLength == 0)
        return -1;
    // Runs and ESC bytes in the order of the line.
    std::size_t e = 0;
    for (const CRowRun& run : m_runs) {
        for (; e < m_escapes.size() && m_escapes[e].nByte < run.nBegin; ++e) {
            if (m_escapes[e].x >= x)
                return m_escapes[e].nByte;
        }
        if (run.x + run.width < x)
            continue;
        if (run.bCell)
            return run.nBegin;
        // Character starts: units that begin a new source byte.
        std::vector<int> ends;  // unit count through each character
        for (int u = 1; u <= static_cast<int>(run.offsets.size()); ++u) {
            if (u == static_cast<int>(run.offsets.size()) || run.offsets[u] != run.offsets[u - 1])
                ends.push_back(u);
        }
        std::size_t lo = 0, hi = ends.size() - 1;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (run.XOfUnit(ends[mid]) >= x)
                hi = mid;
            else
                lo = mid + 1;
        }
        const int lastUnit = ends[lo];
        const int charEnd = lastUnit < static_cast<int>(run.offsets.size()) ? run.offsets[lastUnit] : run.nEnd;
        return charEnd - 1;
    }
    for (; e < m_escapes.size(); ++e) {
        if (m_escapes[e].x >= x)
            return m_escapes[e].nByte;
    }
    return m_nLength - 1;
}
