#pragma once
// CP932 <-> UTF-8 and UTF-16 as ICU's "windows-31j" converter has them (NEC
// and IBM extensions included). Used only at the edges: terminal, clipboard,
// screen. Both ways go through tables made from ICU at build time: no ICU at
// run time. Bad input never throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bytes that CP932 cannot map become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// The same, appended to `out`: batch after batch into one buffer.
void AppendCp932AsUtf8(std::string_view cp932, std::string& out);
// Empty optional when the input is no well-formed UTF-8 or holds a character
// CP932 cannot represent (default ignorable ones are left out instead).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// CP932 decoded for the screen, with the way back from each UTF-16 unit to the
// bytes it came from: what hit testing needs.
struct CUtf16Text {
    std::u16string text;
    // One per unit of `text`: the index in the CP932 input of the first byte
    // of the character (or of the undecodable bytes) that gave the unit.
    std::vector<int> offsets;
};

// Bytes that CP932 cannot map become U+FFFD, one per undecodable sequence, with
// the offset of its first byte. The input holds at most INT_MAX bytes.
CUtf16Text Cp932ToUtf16(std::string_view cp932);
// Cp932ToUtf16(cp932).text.size(), counted without building the text.
std::size_t Cp932Utf16Length(std::string_view cp932);

struct CCp932Text {
    std::string bytes;
    bool complete = true;  // false: some character had no CP932 form
};

// Each character with no CP932 form (a lone surrogate included) becomes '?'
// and clears `complete`.
CCp932Text Utf16ToCp932(std::u16string_view utf16);
