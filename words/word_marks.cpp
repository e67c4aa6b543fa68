#include "words/word_marks.h"

#include <algorithm>
#include <cstddef>

#include "base/c_string.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

void FindWordMarks(std::string_view line, std::span<const std::string> words, std::vector<CByteRange>& marks)
{
    marks.clear();
    line = UpToNul(line);
    const int n = static_cast<int>(line.size());
    if (n == 0 || words.empty())
        return;
    std::string lower(line);
    AnsiLower(lower);

    // The start of the character covering each byte, walked once as the class
    // tests walk: a lead byte takes the next byte with it.
    std::vector<int> charStart(static_cast<std::size_t>(n));
    for (int i = 0; i < n;) {
        charStart[i] = i;
        if (IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < n) {
            charStart[i + 1] = i;
            i += 2;
        } else {
            ++i;
        }
    }

    for (const std::string& word : words) {
        const int length = static_cast<int>(word.size());
        if (length == 0)
            continue;
        for (std::size_t found = lower.find(word); found != std::string::npos; found = lower.find(word, found + 1)) {
            const int p = static_cast<int>(found);
            if (charStart[p] != p)
                continue;
            // The test walks from the start of its text: handing it the text
            // from the character before the match keeps each test short, and
            // that character still decides the left edge.
            const int from = p > 0 ? charStart[p - 1] : 0;
            if (IsWholeWordAt(line.substr(from), p - from, length))
                marks.push_back({p, p + length});
        }
    }

    std::sort(marks.begin(), marks.end(),
              [](const CByteRange& a, const CByteRange& b) { return a.nBegin < b.nBegin; });
    std::size_t kept = 0;
    for (const CByteRange& mark : marks) {
        if (kept > 0 && mark.nBegin < marks[kept - 1].nEnd)
            marks[kept - 1].nEnd = std::max(marks[kept - 1].nEnd, mark.nEnd);
        else
            marks[kept++] = mark;
    }
    marks.resize(kept);
}
