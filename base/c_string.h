#pragma once
// Fixed-size byte buffers that hold C strings: the text is what comes before
// the first NUL.

#include <algorithm>
#include <string_view>

// The bytes up to the first NUL, or all of them.
inline std::string_view UpToNul(std::string_view s)
{
    return s.substr(0, std::min(s.size(), s.find('\0')));
}
