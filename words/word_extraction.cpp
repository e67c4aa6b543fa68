#include "words/word_extraction.h"

#include "base/c_string.h"
#include "words/char_class.h"

namespace {

// Length of the line up to its first NUL byte.
int LineLength(std::string_view line)
{
    return static_cast<int>(UpToNul(line).size());
}

bool IsSeparatorByte(char c) { return IsSeparator(static_cast<unsigned char>(c)); }

}  // namespace

std::string PickWordAt(std::string_view line, int index)
{
    const auto [start, end] = PickWordSpanAt(line, index);
    return std::string(line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::pair<int, int> PickWordSpanAt(std::string_view line, int index)
{
    const int len = LineLength(line);
    if (len == 0)
        return {0, 0};
    // The hit test always gives a byte of the line; anything else is pulled
    // onto the nearest byte so that no scan starts outside the line.
    if (index < 0)
        index = 0;
    else if (index >= len)
        index = len - 1;

    int start = 0;
    for (int i = index; i >= 0; --i) {
        if (IsSeparatorByte(line[i])) {
            start = i + 1;
            break;
        }
    }
    int end = len - 1;
    for (int j = start; j < len; ++j) {
        if (IsSeparatorByte(line[j])) {
            end = j - 1;
            break;
        }
    }
    if (end < start)
        return {start, start};
    return {start, end + 1};
}

char* CWordTokenizer::Next(char* text)
{
    if (text != nullptr) {
        // An empty string leaves an unfinished earlier string where it was.
        if (*text == '\0')
            return nullptr;
        m_pNext = text;
    }
    if (m_pNext == nullptr || *m_pNext == '\0') {
        m_pNext = nullptr;
        return nullptr;
    }

    char* p = m_pNext;
    while (*p != '\0' && IsSeparatorByte(*p))
        ++p;
    if (*p == '\0') {
        m_pNext = nullptr;
        return nullptr;
    }

    // A token never begins with a separator, so p[-1] below is always inside
    // the token; p[1] is at worst the terminator.
    char* const token = p;
    while (*p != '\0') {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsLeadByte(c)) {
            p += (p[1] == '\0') ? 1 : 2;
            continue;
        }
        if (c == '\'' && IsLetter(static_cast<unsigned char>(p[-1])) &&
            IsLetter(static_cast<unsigned char>(p[1]))) {
            p += 2;
            continue;
        }
        if (IsSeparator(c)) {
            if (IsDigit(static_cast<unsigned char>(p[-1])) && IsDigit(static_cast<unsigned char>(p[1]))) {
                ++p;
                continue;
            }
            *p = '\0';
            m_pNext = p + 1;
            return token;
        }
        ++p;
    }
    m_pNext = nullptr;
    return token;
}

bool IsWholeWordAt(std::string_view line, int start, int length)
{
    const int len = LineLength(line);
    if (start < 0 || length < 1 || start > len - length)
        return false;
    // Nothing lies before the line: its start is a change of class.
    if (start > 0 && GetCharClassAt(line, start) == GetCharClassAt(line, start - 1))
        return false;
    // start + length may be the terminator, which reads as class 9.
    return GetCharClassAt(line, start + length - 1) != GetCharClassAt(line, start + length);
}
