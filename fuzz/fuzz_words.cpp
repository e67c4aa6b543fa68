// Word picking, the entry tokenizer, the whole-word test and the character
// classes on fuzzed CP932 bytes. The text is copied into a block of exactly
// its size with no terminator after it, so any read past the line is caught.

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

// The position tests walk from the first byte, so a call costs the length of
// the line; positions beyond this are not all visited.
constexpr int kMaxVisited = 600;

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
    const int last = std::min(len, kMaxVisited);
    for (int pos = -2; pos <= last + 2; ++pos) {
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
    const int last = std::min(len, kMaxVisited);
    for (int index = -1; index <= last; ++index) {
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

    // The program's shared tokenizer gives the same tokens.
    auto again = std::make_unique<char[]>(n + 1);
    std::memcpy(again.get(), original.data(), n);
    again[n] = '\0';
    std::size_t shared = 0;
    for (char* token = NextWordToken(again.get()); token != nullptr; token = NextWordToken(nullptr))
        ++shared;
    FUZZ_CHECK(shared == tokens);
}

void CheckWholeWord(std::string_view line)
{
    const int len = LengthToNul(line);
    const int last = std::min(len, kMaxVisited / 4);
    for (int start = -1; start <= last + 1; ++start) {
        for (int length = 0; length <= 4; ++length) {
            const bool whole = IsWholeWordAt(line, start, length);
            if (start < 0 || length < 1 || start + length > len)
                FUZZ_CHECK(!whole);
            else if (whole && start > 0)
                FUZZ_CHECK(GetCharClassAt(line, start) != GetCharClassAt(line, start - 1));
        }
    }
}

void CheckCaseMapping(std::string_view input)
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
        if (IsTrailByteAt(input, static_cast<int>(i)))
            FUZZ_CHECK(lower[i] == input[i] && upper[i] == input[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exactly `size` bytes: the view has no terminator after it.
    auto block = std::make_unique<char[]>(size);
    std::memcpy(block.get(), data, size);
    const std::string_view text(block.get(), size);

    CheckClasses(text);
    CheckPicker(text);
    CheckTokenizer(text);
    CheckWholeWord(text);
    CheckCaseMapping(text);
    if (size >= 2)
        FUZZ_CHECK(IsValidClass(GetCharClass(static_cast<unsigned>(data[0]) << 8 | data[1])));
    return 0;
}
