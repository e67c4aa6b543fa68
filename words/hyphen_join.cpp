/*
 * Joins a word broken by a hyphen at a line end, starting from whichever half was picked. One
 * helper finds the letters before a closing hyphen, another the lower-case letters that open an
 * entry, and both get their spans from PickWordSpanAt. The join succeeds only when the picked span
 * equals the half found in its own entry and the neighbouring entry yields the other half.
 */
#include "words/hyphen_join.h"

#include <algorithm>

#include "base/c_string.h"
#include "words/word_extraction.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllLetters(std::string_view s)
{
    // all_of is true for an empty range, so an empty span has to be refused separately.
    return !s.empty() && std::all_of(s.begin(), s.end(), IsAsciiLetter);
}

std::string_view Bytes(std::string_view line, std::pair<int, int> span)
{
    return line.substr(static_cast<std::size_t>(span.first), static_cast<std::size_t>(span.second - span.first));
}

// The end of the entry's text, blanks and the line end left off.
int TextEnd(std::string_view line)
{
    int end = static_cast<int>(line.size());
    while (end > 0 && IsBlank(line[static_cast<std::size_t>(end - 1)]))
        --end;
    return end;
}

// The first half in `line`: letters, a hyphen, then only blanks; the letters
// not after another hyphen.
std::optional<std::pair<int, int>> FirstHalfOf(std::string_view line)
{
    const int end = TextEnd(line);
    if (end < 2 || line[static_cast<std::size_t>(end - 1)] != '-')
        return std::nullopt;
    // For "charac-" and two blanks, end is 7 and the hyphen sits at 6, so the word is looked up at
    // 5 and its span must end at 6.
    const std::pair<int, int> span = PickWordSpanAt(line, end - 2);
    if (span.second != end - 1 || !AllLetters(Bytes(line, span)))
        return std::nullopt;
    if (span.first > 0 && line[static_cast<std::size_t>(span.first - 1)] == '-')
        return std::nullopt;
    return span;
}

// The second half in `line`: after blanks only, letters, the first in lower case.
std::optional<std::pair<int, int>> SecondHalfOf(std::string_view line)
{
    int start = 0;
    while (start < static_cast<int>(line.size()) && IsBlank(line[static_cast<std::size_t>(start)]))
        ++start;
    if (start >= static_cast<int>(line.size()))
        return std::nullopt;
    const std::pair<int, int> span = PickWordSpanAt(line, start);
    if (span.first != start || !AllLetters(Bytes(line, span)))
        return std::nullopt;
    const char c = line[static_cast<std::size_t>(start)];
    if (c < 'a' || c > 'z')
        return std::nullopt;
    return span;
}

}  // namespace

std::optional<CHyphenJoin> JoinHyphenatedWord(std::string_view entry, std::pair<int, int> picked,
                                              std::string_view previous, std::string_view next)
{
    entry = UpToNul(entry);
    previous = UpToNul(previous);
    next = UpToNul(next);
    // Checked before any offset is cast to an unsigned size, and against the entry as UpToNul
    // returned it.
    if (picked.first < 0 || picked.first >= picked.second || picked.second > static_cast<int>(entry.size()))
        return std::nullopt;
    // The next entry is tried first: "ac-" picked between "char-" and "ters" gives "acters".
    // Without a second half there, the previous entry still gets its turn.
    if (const auto first = FirstHalfOf(entry); first && *first == picked) {
        if (const auto second = SecondHalfOf(next))
            return CHyphenJoin{std::string(Bytes(entry, picked)) + std::string(Bytes(next, *second)), true, *second};
    }
    if (const auto second = SecondHalfOf(entry); second && *second == picked) {
        if (const auto first = FirstHalfOf(previous))
            return CHyphenJoin{std::string(Bytes(previous, *first)) + std::string(Bytes(entry, picked)), false,
                               *first};
    }
    return std::nullopt;
}
