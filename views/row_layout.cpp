#include "views/row_layout.h"

#include <QPainter>
#include <QTextLayout>

#include <array>

#include "words/char_class.h"
#include "words/cp932_converter.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char16_t kReplacement = 0xFFFD;

bool IsCell(unsigned char c)
{
    return c < 0x20 && c != 0x1B;
}

char16_t DecodeOne(std::string_view bytes)
{
    const QString text = QString::fromStdString(Cp932ToUtf8(bytes));
    return text.size() == 1 ? text.at(0).unicode() : kReplacement;
}

// Every CP932 character decoded once, on first use; a line then decodes by
// table look-ups.
struct CDecodeTable {
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pair;  // (lead, trail) -> unit; U+FFFD when unassigned

    CDecodeTable() : pair(256 * 256, kReplacement)
    {
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80)
                single[b] = static_cast<char16_t>(b);
            else if (IsLeadByte(static_cast<unsigned char>(b)))
                single[b] = kReplacement;
            else
                single[b] = DecodeOne(std::string(1, static_cast<char>(b)));
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsTrailByte(static_cast<unsigned char>(trail)))
                    continue;
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[lead * 256 + trail] = DecodeOne(std::string_view(bytes, 2));
            }
        }
    }
};

const CDecodeTable& DecodeTable()
{
    static const CDecodeTable table;
    return table;
}

}  // namespace

CDecodedText DecodeForDisplay(std::string_view bytes)
{
    const CDecodeTable& table = DecodeTable();
    CDecodedText out;
    out.text.reserve(static_cast<qsizetype>(bytes.size()));
    out.offsets.reserve(bytes.size());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        out.offsets.push_back(static_cast<int>(i));
        if (IsLeadByte(c) && i + 1 < n && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            out.text.append(QChar(table.pair[c * 256 + static_cast<unsigned char>(bytes[i + 1])]));
            i += 2;
        } else {
            out.text.append(QChar(table.single[c]));
            ++i;
        }
    }
    return out;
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
