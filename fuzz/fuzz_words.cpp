// Word picking, the entry tokenizer, the whole-word test and the character
// classes on fuzzed CP932 bytes. The text is copied into a block of exactly
// its size with no terminator after it, so any read past the line is caught.
// The position tests walk from the first byte, so a call costs the length of
// the line: they visit every position of two windows of the text (its start
// and a place that turns with the input), each a line of its own that starts
// at a character boundary, and compare a window with the whole text at two of
// its positions.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace {

// Bytes of a window; windows start at a character boundary.
constexpr std::size_t kWindow = 32;

bool IsValidClass(int c)
{
    return (c >= CC_ALNUM && c <= CC_WIDE_PUNCT) || c == CC_OTHER || c == CC_WIDE_OTHER;
}

int LengthToNul(std::string_view text)
{
    return static_cast<int>(std::min(text.find('\0'), text.size()));
}

void CheckClasses(std::string_view text)
{
    const int len = LengthToNul(text);
    for (int pos = -2; pos <= len + 2; ++pos) {
        const bool lead = IsLeadByteAt(text, pos);
        const bool trail = IsTrailByteAt(text, pos);
        const int charClass = GetCharClassAt(text, pos);
        FUZZ_CHECK(IsValidClass(charClass));
        FUZZ_CHECK(!(lead && trail));
        if (pos < 0 || pos >= len) {
            FUZZ_CHECK(!lead && !trail && charClass == CC_OTHER);
            continue;
        }
        const auto c = static_cast<unsigned char>(text[pos]);
        FUZZ_CHECK(!lead || IsLeadByte(c));
        FUZZ_CHECK(!trail || IsTrailByte(c));
        if (lead) {
            // Both bytes of a character have its class.
            const unsigned char second = pos + 1 < len ? static_cast<unsigned char>(text[pos + 1]) : 0;
            FUZZ_CHECK(charClass == GetCharClass(static_cast<unsigned>(c) << 8 | second));
            if (IsTrailByteAt(text, pos + 1))
                FUZZ_CHECK(GetCharClassAt(text, pos + 1) == charClass);
        }
        if (trail)
            FUZZ_CHECK(IsLeadByteAt(text, pos - 1));
    }
}

void CheckPicker(std::string_view line)
{
    const int len = LengthToNul(line);
    for (int index = -1; index <= len; ++index) {
        const std::string word = PickWordAt(line, index);
        for (const char c : word)
            FUZZ_CHECK(!IsSeparator(static_cast<unsigned char>(c)));
        if (len == 0) {
            FUZZ_CHECK(word.empty());
            continue;
        }
        // The word is a run of the line that ends at a separator or the end,
        // and starts at the byte under `index` or just after it.
        const int at = std::clamp(index, 0, len - 1);
        if (word.empty())
            continue;
        const auto start = static_cast<int>(line.substr(0, len).rfind(word, at + 1));
        FUZZ_CHECK(start >= 0 && start <= at + 1);
        const int end = start + static_cast<int>(word.size());
        FUZZ_CHECK(end == len || IsSeparator(static_cast<unsigned char>(line[end])));
        FUZZ_CHECK(start == 0 || IsSeparator(static_cast<unsigned char>(line[start - 1])));
    }
}

void CheckTokenizer(std::string_view input)
{
    // The tokenizer works on a terminated string that it modifies.
    const std::size_t n = input.size();
    auto text = std::make_unique<char[]>(n + 1);
    std::memcpy(text.get(), input.data(), n);
    text[n] = '\0';
    const std::string original(text.get(), n);
    const std::size_t terminated = std::min(original.find('\0'), n);

    CWordTokenizer tokenizer;
    std::size_t previousEnd = 0;
    std::size_t tokens = 0;
    for (char* token = tokenizer.Next(text.get()); token != nullptr; token = tokenizer.Next(nullptr)) {
        const auto offset = static_cast<std::size_t>(token - text.get());
        const std::size_t length = std::strlen(token);
        FUZZ_CHECK(length > 0);
        FUZZ_CHECK(offset >= previousEnd && offset + length <= terminated);
        FUZZ_CHECK(!IsSeparator(static_cast<unsigned char>(*token)));
        // A token holds the input's bytes unchanged.
        FUZZ_CHECK(original.compare(offset, length, token, length) == 0);
        previousEnd = offset + length;
        FUZZ_CHECK(++tokens <= terminated);
    }
    // Exhausted: later calls give nothing.
    FUZZ_CHECK(tokenizer.Next(nullptr) == nullptr);

    // Given the string anew, the same tokenizer gives the same tokens: nothing
    // of the first pass stays behind.
    auto again = std::make_unique<char[]>(n + 1);
    std::memcpy(again.get(), original.data(), n);
    again[n] = '\0';
    std::size_t repeated = 0;
    for (char* token = tokenizer.Next(again.get()); token != nullptr; token = tokenizer.Next(nullptr))
        ++repeated;
    FUZZ_CHECK(repeated == tokens);
}

void CheckWholeWord(std::string_view line)
{
    const int len = LengthToNul(line);
    for (int start = -1; start <= len + 1; ++start) {
        for (int length = 0; length <= 3; ++length) {
            const bool whole = IsWholeWordAt(line, start, length);
            if (start < 0 || length < 1 || start + length > len)
                FUZZ_CHECK(!whole);
            else if (whole && start > 0)
                FUZZ_CHECK(GetCharClassAt(line, start) != GetCharClassAt(line, start - 1));
        }
    }
}

// Where characters begin when the text is walked from its first byte as the
// classes walk it: a lead byte takes the next byte with it, unless the line
// ends there.
std::vector<bool> CharacterStarts(std::string_view text)
{
    const std::size_t len = static_cast<std::size_t>(LengthToNul(text));
    std::vector<bool> starts(len + 1, false);
    for (std::size_t i = 0; i < len; i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < len) ? 2 : 1)
        starts[i] = true;
    starts[len] = true;
    return starts;
}

void CheckCaseMapping(std::string_view input, const std::vector<bool>& starts)
{
    std::string lower(input);
    std::string upper(input);
    AnsiLower(lower);
    AnsiUpper(upper);
    FUZZ_CHECK(lower.size() == input.size() && upper.size() == input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        // Only ASCII letters change, and only to the other case.
        if (lower[i] != input[i])
            FUZZ_CHECK(c >= 'A' && c <= 'Z' && lower[i] == static_cast<char>(c + 32));
        if (upper[i] != input[i])
            FUZZ_CHECK(c >= 'a' && c <= 'z' && upper[i] == static_cast<char>(c - 32));
        // A second byte of a double-byte character never changes.
        if (i + 1 < starts.size() && !starts[i])
            FUZZ_CHECK(lower[i] == input[i] && upper[i] == input[i]);
    }
}

void CheckWindow(std::string_view window)
{
    // Exactly the window's bytes, so that a read past it is caught too.
    auto block = std::make_unique<char[]>(window.size());
    std::memcpy(block.get(), window.data(), window.size());
    const std::string_view line(block.get(), window.size());
    CheckClasses(line);
    CheckPicker(line);
    CheckWholeWord(line);
}

// A window of the text reads as the text itself wherever the window holds
// the whole character.
void CheckWindowAgainstText(std::string_view text, std::size_t start, std::size_t pos)
{
    const std::string_view window = text.substr(start);
    const int inText = static_cast<int>(start + pos);
    const int inWindow = static_cast<int>(pos);
    FUZZ_CHECK(GetCharClassAt(text, inText) == GetCharClassAt(window, inWindow));
    FUZZ_CHECK(IsLeadByteAt(text, inText) == IsLeadByteAt(window, inWindow));
    FUZZ_CHECK(IsTrailByteAt(text, inText) == IsTrailByteAt(window, inWindow));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exactly `size` bytes: the view has no terminator after it.
    auto block = std::make_unique<char[]>(size);
    std::memcpy(block.get(), data, size);
    const std::string_view text(block.get(), size);

    const std::vector<bool> starts = CharacterStarts(text);
    const std::size_t len = starts.size() - 1;
    const auto boundaryAtOrBefore = [&](std::size_t pos) {
        while (pos > 0 && !starts[pos])
            --pos;
        return pos;
    };
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    const std::size_t later = boundaryAtOrBefore(len > kWindow ? kWindow + hash % (len - kWindow) : 0);
    CheckWindow(text.substr(0, kWindow));
    if (later > 0)
        CheckWindow(text.substr(later, kWindow));
    // The later window against the whole text, at its first character and at
    // one further on.
    CheckWindowAgainstText(text, later, 0);
    CheckWindowAgainstText(text, later, (hash >> 16) % kWindow);

    CheckTokenizer(text);
    CheckCaseMapping(text, starts);
    if (size >= 2)
        FUZZ_CHECK(IsValidClass(GetCharClass(static_cast<unsigned>(data[0]) << 8 | data[1])));
    return 0;
}
