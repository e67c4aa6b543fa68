#include "views/row_layout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "words/cp932_converter.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char16_t kReplacement = 0xFFFD;

bool IsBlank(unsigned char c)
{
    return c < 0x20 && c != 0x1B;
}

std::shared_ptr<QTextLayout> Shape(const QString& text, const QFont& font, QPaintDevice* pDevice, qreal* pWidth)
{
    // Latin and Japanese need no shaping to be read, and a row is laid out at
    // every paint: each character its own glyph at its own advance, without
    // ligatures or kerning, which is what the pane's wrapping and measuring
    // sum, and a click lands on the byte under it. Scripts that need shaping
    // are shaped all the same.
    QFont unshaped = font;
    unshaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
    auto shaped = std::make_shared<QTextLayout>(text, unshaped, pDevice);
    shaped->setCacheEnabled(true);
    shaped->beginLayout();
    QTextLine textLine = shaped->createLine();
    textLine.setNumColumns(static_cast<int>(text.size()));
    shaped->endLayout();
    textLine.setPosition(QPointF(0, 0));
    *pWidth = textLine.naturalTextWidth();
    return shaped;
}

}  // namespace

CDecodedText DecodeForDisplay(std::string_view bytes)
{
    CUtf16Text decoded = Cp932ToUtf16(bytes);
    return {QString::fromStdU16String(decoded.text), std::move(decoded.offsets)};
}

CDecodedText RowText(std::string_view line, CRowSpan span, bool bDropLineEnd)
{
    // The walk of CRowLayout's constructor, keeping only the units.
    CDecodedText out;
    const std::string_view row = line.substr(0, static_cast<std::size_t>(span.nEnd));
    std::size_t p = static_cast<std::size_t>(span.nBegin);
    for (;;) {
        const std::size_t q = row.find(kEsc, p);
        const bool final = q == std::string_view::npos;
        std::size_t end = final ? row.size() : q;
        if (final && bDropLineEnd && row.size() == line.size())
            end = end - p < 2 ? p : end - 2;
        std::size_t i = p;
        while (i < end) {
            const unsigned char c = static_cast<unsigned char>(row[i]);
            if (IsBlank(c)) {
                out.text.append(QChar(c));
                out.offsets.push_back(static_cast<int>(i));
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < end && !IsBlank(static_cast<unsigned char>(row[j])))
                ++j;
            const CUtf16Text decoded = Cp932ToUtf16(row.substr(i, j - i));
            const std::size_t units = decoded.text.size();
            for (std::size_t u = 0; u < units; ++u) {
                const int first = static_cast<int>(i) + decoded.offsets[u];
                if (decoded.text[u] != kReplacement) {
                    out.text.append(QChar(decoded.text[u]));
                    out.offsets.push_back(first);
                    continue;
                }
                // One mark per byte that did not decode, as the layout draws them.
                const int last = u + 1 < units ? static_cast<int>(i) + decoded.offsets[u + 1] : static_cast<int>(j);
                for (int b = first; b < last; ++b) {
                    out.text.append(QChar(kReplacement));
                    out.offsets.push_back(b);
                }
            }
            i = j;
        }
        if (final)
            break;
        p = q + 1;
    }
    return out;
}

int RowTextLength(std::string_view line, bool bDropLineEnd)
{
    // A byte that does not decode is one unit in the decoding as in the
    // layout, and a C0 byte never ends a double-byte character: each piece
    // between ESC bytes counts as it decodes.
    std::size_t units = 0;
    std::size_t p = 0;
    for (;;) {
        const std::size_t q = line.find(kEsc, p);
        if (q == std::string_view::npos)
            break;
        units += Cp932Utf16Length(line.substr(p, q - p));
        p = q + 1;
    }
    std::size_t end = line.size();
    if (bDropLineEnd)
        end = end - p < 2 ? p : end - 2;
    units += Cp932Utf16Length(line.substr(p, end - p));
    return static_cast<int>(units);
}

qreal CRowRun::XOfUnit(int unit) const
{
    if (unit <= 0)
        return x;
    if (!pShaped)
        return text.isEmpty() ? x : x + width * std::min<qsizetype>(unit, text.size()) / text.size();
    return x + pShaped->lineAt(0).cursorToX(unit);
}

void CRowRun::Draw(QPainter& painter, int y, int ascent, int height) const
{
    if (eKind == EKind::bad) {
        // One hollow box per byte, inside its cell.
        const qreal cell = width / std::max<qsizetype>(1, text.size());
        const qreal side = std::max<qreal>(1.0, std::min(cell - 2.0, height * 0.5));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QRectF box(x + i * cell + (cell - side) / 2, y + ascent - side, side, side);
            painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        return;
    }
    // A fallback face can make the line's own ascent taller than the font's;
    // the baseline stays where the row's metrics put it.
    if (pShaped)
        pShaped->draw(&painter, QPointF(x, y + ascent - pShaped->lineAt(0).ascent()));
}

void CRowRun::DrawUnits(QPainter& painter, int y, int ascent, int height, int firstUnit, int endUnit) const
{
    if (!pShaped) {
        Draw(painter, y, ascent, height);
        return;
    }
    const int from = std::max(0, firstUnit - 1);
    const int to = std::min(static_cast<int>(text.size()), endUnit + 1);
    if (from >= to)
        return;
    // A word marked in a long line is drawn again alone, not with the line.
    const QPointF origin(x, y + ascent - pShaped->lineAt(0).ascent());
    for (const QGlyphRun& glyphs : pShaped->glyphRuns(from, to - from))
        painter.drawGlyphRun(origin, glyphs);
}

CRowLayout::CRowLayout(std::string_view line, bool bDropLineEnd, const QFont& font, QPaintDevice* pDevice,
                       qreal cellWidth)
    : CRowLayout(line, CRowSpan{0, static_cast<int>(line.size()), false}, bDropLineEnd, font, pDevice, cellWidth)
{
}

CRowLayout::CRowLayout(std::string_view line, CRowSpan span, bool bDropLineEnd, const QFont& font,
                       QPaintDevice* pDevice, qreal cellWidth)
    : m_nBegin(span.nBegin), m_nEnd(span.nEnd)
{
    const std::string_view row = line.substr(0, static_cast<std::size_t>(span.nEnd));
    qreal x = 0;
    bool highlight = span.bHighlight;
    std::size_t p = static_cast<std::size_t>(span.nBegin);
    auto push = [&](CRowRun&& run) {
        run.x = x;
        run.bHighlight = highlight;
        x += run.width;
        m_runs.push_back(std::move(run));
    };
    for (;;) {
        const std::size_t q = row.find(kEsc, p);
        const bool final = q == std::string_view::npos;
        std::size_t end = final ? row.size() : q;
        if (final && bDropLineEnd && row.size() == line.size())
            end = end - p < 2 ? p : end - 2;

        // The segment [p, end) in one colour state: text pieces and cells.
        std::size_t i = p;
        while (i < end) {
            const unsigned char c = static_cast<unsigned char>(row[i]);
            if (IsBlank(c)) {
                CRowRun run;
                run.eKind = CRowRun::EKind::blank;
                run.bCell = true;
                run.nBegin = static_cast<int>(i);
                run.nEnd = static_cast<int>(i + 1);
                run.text = QChar(c);
                run.offsets = {run.nBegin};
                if (c == '\t' && cellWidth > 0) {
                    // The next stop strictly right of x.
                    const qreal stop = kTabCells * cellWidth;
                    run.width = (std::floor(x / stop + 1e-6) + 1) * stop - x;
                } else {
                    run.width = cellWidth;
                }
                push(std::move(run));
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < end && !IsBlank(static_cast<unsigned char>(row[j])))
                ++j;
            CDecodedText decoded = DecodeForDisplay(row.substr(i, j - i));
            // Split the piece where bytes did not decode: those take one cell each.
            const int units = static_cast<int>(decoded.text.size());
            int u = 0;
            while (u < units) {
                const bool bad = decoded.text[u] == QChar(kReplacement);
                int v = u;
                while (v < units && (decoded.text[v] == QChar(kReplacement)) == bad)
                    ++v;
                CRowRun run;
                run.nBegin = static_cast<int>(i) + decoded.offsets[u];
                run.nEnd = v < units ? static_cast<int>(i) + decoded.offsets[v] : static_cast<int>(j);
                if (bad) {
                    run.eKind = CRowRun::EKind::bad;
                    run.bCell = true;
                    const int bytes = run.nEnd - run.nBegin;
                    run.text = QString(bytes, QChar(kReplacement));
                    for (int b = run.nBegin; b < run.nEnd; ++b)
                        run.offsets.push_back(b);
                    run.width = bytes * cellWidth;
                } else {
                    run.text = decoded.text.mid(u, v - u);
                    for (int k = u; k < v; ++k)
                        run.offsets.push_back(static_cast<int>(i) + decoded.offsets[k]);
                    run.pShaped = Shape(run.text, font, pDevice, &run.width);
                }
                push(std::move(run));
                u = v;
            }
            i = j;
        }
        if (final)
            break;
        m_escapes.push_back({static_cast<int>(q), x});
        highlight = !highlight;
        p = q + 1;
    }
    m_nWidth = x;
}

int CRowLayout::ByteAt(qreal x) const
{
    if (m_nWidth < x || m_nEnd <= m_nBegin)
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
        if (run.eKind == CRowRun::EKind::blank)
            return run.nBegin;
        // Character ends: units after which a new source byte begins.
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
    return m_nEnd - 1;
}
