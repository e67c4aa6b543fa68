/*
 * Turns offsets of the list's text into lines and back, each line taking its RowText length plus
 * one for the LF. LineStart and LineAt pick a block from the table of counted starts, then add up
 * lengths line by line inside it. Text is built on these two and decodes just the lines it needs.
 */
#include "views/line_text_index.h"

#include <algorithm>

#include "doc/sorted_string_list.h"

std::size_t CLineTextIndex::LineCount() const
{
    return m_list.GetCount();
}

CDecodedText CLineTextIndex::LineText(std::size_t nLine) const
{
    const std::string_view line = m_list.GetRow(nLine);
    return RowText(line, CRowSpan{0, static_cast<int>(line.size()), false}, m_bDropLineEnd);
}

int CLineTextIndex::LineLength(std::size_t nLine) const
{
    return RowTextLength(m_list.GetRow(nLine), m_bDropLineEnd);
}

void CLineTextIndex::Check()
{
    // Appends alone leave the table valid; a changed rewrite count or a list shorter than what was
    // counted starts it afresh.
    if (m_list.GetRewriteCount() == m_nRewrite && m_nCounted <= m_list.GetCount())
        return;
    m_nRewrite = m_list.GetRewriteCount();
    m_blockStarts.assign(1, 0);
    m_nCounted = 0;
    m_nCountedEnd = 0;
}

void CLineTextIndex::CountTo(std::size_t nLine)
{
    Check();
    const std::size_t target = std::min(nLine, m_list.GetCount());
    if (m_nCounted >= target)
        return;
    CSortedStringList::POSITION pos = m_list.FindIndex(m_nCounted);
    while (m_nCounted < target && pos) {
        // The last line gets its LF counted too, so a later append needs no correction;
        // CharacterCount takes that one off.
        m_nCountedEnd += RowTextLength(m_list.GetNext(pos), m_bDropLineEnd) + 1;
        if (++m_nCounted % kBlockLines == 0)
            m_blockStarts.push_back(m_nCountedEnd);
    }
}

std::int64_t CLineTextIndex::LineStart(std::size_t nLine)
{
    CountTo(nLine);
    nLine = std::min(nLine, m_nCounted);
    if (nLine == m_nCounted)
        return m_nCountedEnd;
    const std::size_t first = nLine / kBlockLines * kBlockLines;
    std::int64_t start = m_blockStarts[nLine / kBlockLines];
    CSortedStringList::POSITION pos = m_list.FindIndex(first);
    for (std::size_t k = first; k < nLine && pos; ++k)
        start += RowTextLength(m_list.GetNext(pos), m_bDropLineEnd) + 1;
    return start;
}

std::size_t CLineTextIndex::LineAt(std::int64_t offset)
{
    // Must come before the loop: a stale end beyond the offset would skip CountTo and with it the
    // check.
    Check();
    const std::size_t count = m_list.GetCount();
    if (count == 0)
        return 0;
    // Counts a block at a time until the offset is passed.
    while (m_nCountedEnd <= offset && m_nCounted < count)
        CountTo((m_nCounted / kBlockLines + 1) * kBlockLines);
    if (m_nCountedEnd <= offset)
        return count - 1;
    const auto it = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), offset);
    std::size_t line = static_cast<std::size_t>(it - m_blockStarts.begin() - 1) * kBlockLines;
    std::int64_t start = *(it - 1);
    CSortedStringList::POSITION pos = m_list.FindIndex(line);
    while (pos) {
        const std::int64_t next = start + RowTextLength(m_list.GetNext(pos), m_bDropLineEnd) + 1;
        // With lengths 3 and 2, offset 3 is the LF of the first line and offset 4 opens the
        // second.
        if (next > offset)
            break;
        start = next;
        ++line;
    }
    return std::min(line, count - 1);
}

std::int64_t CLineTextIndex::CharacterCount()
{
    CountTo(m_list.GetCount());
    return m_nCounted == 0 ? 0 : m_nCountedEnd - 1;
}

QString CLineTextIndex::Text(std::int64_t nStart, std::int64_t nEnd)
{
    nStart = std::max<std::int64_t>(0, nStart);
    if (nEnd <= nStart || m_list.IsEmpty())
        return QString();
    std::size_t line = LineAt(nStart);
    std::int64_t at = LineStart(line);
    QString text;
    CSortedStringList::POSITION pos = m_list.FindIndex(line);
    while (pos && at < nEnd) {
        const std::string_view entry = m_list.GetNext(pos);
        QString units = RowText(entry, CRowSpan{0, static_cast<int>(entry.size()), false}, m_bDropLineEnd).text;
        // GetNext has moved pos on, so it is null at the last line, which gets no LF.
        if (pos)
            units.append(QLatin1Char('\n'));
        const std::int64_t from = std::max<std::int64_t>(0, nStart - at);
        const std::int64_t to = std::min<std::int64_t>(units.size(), nEnd - at);
        if (to > from)
            text.append(QStringView(units).mid(from, to - from));
        at += units.size();
        ++line;
    }
    return text;
}
