#pragma once
// CP932 <-> UTF-8 through ICU's "windows-31j" converter (NEC and IBM
// extensions included). Used only at the edges: terminal, clipboard, screen.

#include <optional>
#include <string>
#include <string_view>

// Bytes that CP932 cannot map become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// Empty optional when the input holds a character CP932 cannot represent.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
bool IsValidUtf8(std::string_view bytes);
