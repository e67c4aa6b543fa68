/*
 * Stores colours as decimal text under profile keys and reads them back in decimal, octal or
 * hexadecimal. The overloads that take a table key look up its section and name and hand over to
 * the string ones, so reading ends in ParseColorNumber and writing in FormatColor. A default takes
 * the same path: it is formatted, passed along as the fallback text and parsed again.
 */
#include "views/color_setting.h"

#include <string>

#include "profile/profile.h"

namespace {

constexpr std::uint64_t kULongMax = 0xFFFFFFFFu;

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every base used here, so the single test against the base also ends the number at a
    // character that is no digit at all.
    return 99;
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string FormatColor(COLORREF cr)
{
    // Decimal without leading zeros, so ParseColorNumber reads it back in base 10: 0xFFFFFF is
    // written as 16777215.
    return std::to_string(static_cast<long>(cr));
}

}  // namespace

COLORREF ParseColorNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // A leading 0 alone means octal: "010" is 8, and "08" is 0 because the 8 ends the number.
    if (i < text.size() && text[i] == '0') {
        base = 8;
        // "0x" without a hex digit after it reads as the number 0.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base)
            break;
        // The value is at most 0xFFFFFFFF before this step, so the product fits in 64 bits and the
        // check below sees the true result.
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > kULongMax) {
            overflow = true;
            value = kULongMax;
        }
    }
    // Overflow wins over the sign. Otherwise a minus wraps round 32 bits: "-1" becomes 0xFFFFFFFF,
    // and 0xFFFFFF after the mask.
    if (overflow)
        value = kULongMax;
    else if (negative)
        value = (kULongMax + 1 - value) & kULongMax;
    return static_cast<COLORREF>(value & 0xFFFFFFu);
}

bool CColorSetting::ReadColor(std::string_view section, std::string_view key, COLORREF* pcr, std::uint8_t red,
                              std::uint8_t green, std::uint8_t blue) const
{
    const COLORREF def = RGB(red, green, blue);
    return ReadColorFrom(section, key, pcr, &def);
}

bool CColorSetting::ReadColorFrom(std::string_view section, std::string_view key, COLORREF* pcr,
                                  const COLORREF* pcrDefault) const
{
    *pcr = ParseColorNumber(GetProfileString(section, key, FormatColor(*pcrDefault)));
    return true;
}

bool CColorSetting::WriteColor(std::string_view section, std::string_view key, const COLORREF* pcr) const
{
    return WriteProfileString(section, key, FormatColor(*pcr));
}

bool CColorSetting::ReadColor(EProfileKey key, COLORREF* pcr) const
{
    const CProfileKey& k = ProfileKey(key);
    const COLORREF def = ParseColorNumber(k.def);
    return ReadColorFrom(k.section, k.name, pcr, &def);
}

bool CColorSetting::ReadColorFrom(EProfileKey key, COLORREF* pcr, const COLORREF* pcrDefault) const
{
    const CProfileKey& k = ProfileKey(key);
    return ReadColorFrom(k.section, k.name, pcr, pcrDefault);
}

bool CColorSetting::WriteColor(EProfileKey key, const COLORREF* pcr) const
{
    const CProfileKey& k = ProfileKey(key);
    return WriteColor(k.section, k.name, pcr);
}
