#pragma once
// The font description in the profile: a list of fourteen numbers under
// prefix + "Font" (the thirteen LOGFONT fields, then the chosen colour) and
// the face under prefix + "FontFace".

#include <string_view>

#include "views/color_setting.h"
#include "ui/log_font.h"

inline constexpr std::string_view kDefaultFontList = "-13 0 0 0 400 0 0 0 128 1 2 1 1 0 0 0";
inline constexpr std::string_view kDefaultFontFace = "FixedSys";

class CFontSetting {
public:
    // False, with nothing changed, when the stored list is empty. Numbers
    // missing from a short list take the default list's values.
    bool ReadFont(std::string_view section, std::string_view prefix, LOGFONT* plf, COLORREF* pcr) const;
    // False when the profile could not be written.
    bool WriteFont(std::string_view section, std::string_view prefix, const LOGFONT* plf,
                   const COLORREF* pcr) const;
};
