#pragma once
// Colours in the profile: a colour number per key, written with "%ld" and
// read as an unsigned number in the base its text shows.

#include <string_view>

#include "profile/profile_keys.h"
#include "ui/colorref.h"

// The stored text as a colour: C's strtoul on a 32-bit unsigned long (base
// from the prefix, a sign allowed, too large gives 4294967295), low 24 bits.
COLORREF ParseColorNumber(std::string_view text);

class CColorSetting {
public:
    bool ReadColor(std::string_view section, std::string_view key, COLORREF* pcr, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue) const;
    bool ReadColorFrom(std::string_view section, std::string_view key, COLORREF* pcr,
                       const COLORREF* pcrDefault) const;
    // False when the profile could not be written.
    bool WriteColor(std::string_view section, std::string_view key, const COLORREF* pcr) const;

    // The same on a key of the profile's table; ReadColor takes its default.
    bool ReadColor(EProfileKey key, COLORREF* pcr) const;
    bool ReadColorFrom(EProfileKey key, COLORREF* pcr, const COLORREF* pcrDefault) const;
    bool WriteColor(EProfileKey key, const COLORREF* pcr) const;
};
