#pragma once
// The font description in the profile: a list of fourteen numbers under
// prefix + "Font" (the thirteen LOGFONT fields, then the chosen colour) and
// the face under prefix + "FontFace".

#include <string_view>

#include "profile/profile_keys.h"
#include "ui/log_font.h"
#include "views/color_setting.h"

class CFontSetting {
public:
    // False, with nothing changed, when the stored list is empty. Numbers
    // missing from a short list take the default list's values.
    bool ReadFont(std::string_view section, std::string_view prefix, LOGFONT* plf, COLORREF* pcr) const;
    // False when the profile could not be written.
    bool WriteFont(std::string_view section, std::string_view prefix, const LOGFONT* plf,
                   const COLORREF* pcr) const;

    // The same on a font of the profile's table, named by its list key.
    bool ReadFont(EProfileKey list, LOGFONT* plf, COLORREF* pcr) const;
    bool WriteFont(EProfileKey list, const LOGFONT* plf, const COLORREF* pcr) const;
};
