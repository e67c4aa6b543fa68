/*
 * Turns a font description into two profile entries and back: a line of numbers holding the font's
 * fields and colour, and the face name. Reading lays the stored numbers over the default ones by
 * position, then narrows each to its field; writing emits them in that same order, so the two
 * sequences must change together. The overloads taking a table key only work out the section and
 * prefix and pass them to the string versions. No state is kept between calls.
 */
#include "views/font_setting.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "profile/profile.h"

namespace {

constexpr int kFontNumbers = 14;

// Up to fourteen numbers as sscanf's "%d" reads them, separated by any white
// space; reading stops at the first text that is not a number.
int ReadNumbers(const std::string& text, std::array<long, kFontNumbers>& numbers)
{
    const char* p = text.c_str();
    int count = 0;
    while (count < kFontNumbers) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits, both at the end of the text and at a
        // stray character. "12abc 7" therefore yields just 12: the next pass starts at "abc" and
        // stops.
        if (end == p)
            break;
        numbers[count++] = value;
        p = end;
    }
    return count;
}

// Keeps the low eight bits instead of clamping, so 256 becomes 0 and -1 becomes 255.
std::uint8_t LowByte(long value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

// A long can be wider than an int; a value beyond the int range goes to the nearest limit and does
// not wrap round.
int ToInt(long value)
{
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::string FontKey(std::string_view prefix, std::string_view ending)
{
    return std::string(prefix).append(ending);
}

// The prefix of a font's list key in the table: the name without its ending.
std::string_view FontPrefix(const CProfileKey& list)
{
    // The name must end in kFontListEnding: its length is cut off without comparing the text.
    return list.name.substr(0, list.name.size() - kFontListEnding.size());
}

// The generic reader gives every font the same defaults: the table's.
static_assert(ProfileKey(EProfileKey::displayFont).def == kDefaultFontList &&
              ProfileKey(EProfileKey::dispFont).def == kDefaultFontList &&
              ProfileKey(EProfileKey::displayFontFace).def == kDefaultFontFace &&
              ProfileKey(EProfileKey::dispFontFace).def == kDefaultFontFace);

}  // namespace

bool CFontSetting::ReadFont(std::string_view section, std::string_view prefix, LOGFONT* plf, COLORREF* pcr) const
{
    const std::string list = GetProfileString(section, FontKey(prefix, kFontListEnding), kDefaultFontList);
    if (list.empty())
        return false;
    const std::string face = GetProfileString(section, FontKey(prefix, kFontFaceEnding), kDefaultFontFace);

    std::array<long, kFontNumbers> numbers{};
    // The defaults go in first so that a short list leaves them in place: "-20 0" replaces height
    // and width and keeps the other twelve values.
    ReadNumbers(std::string(kDefaultFontList), numbers);
    ReadNumbers(list, numbers);  // overwrites as many as the stored list has

    plf->lfHeight = ToInt(numbers[0]);
    plf->lfWidth = ToInt(numbers[1]);
    plf->lfEscapement = ToInt(numbers[2]);
    plf->lfOrientation = ToInt(numbers[3]);
    plf->lfWeight = ToInt(numbers[4]);
    plf->lfItalic = LowByte(numbers[5]);
    plf->lfUnderline = LowByte(numbers[6]);
    plf->lfStrikeOut = LowByte(numbers[7]);
    plf->lfCharSet = LowByte(numbers[8]);
    plf->lfOutPrecision = LowByte(numbers[9]);
    plf->lfClipPrecision = LowByte(numbers[10]);
    plf->lfQuality = LowByte(numbers[11]);
    plf->lfPitchAndFamily = LowByte(numbers[12]);
    *pcr = static_cast<COLORREF>(static_cast<unsigned long>(numbers[13]) & 0xFFFFFFFFu);
    SetFaceName(*plf, face);
    return true;
}

bool CFontSetting::WriteFont(std::string_view section, std::string_view prefix, const LOGFONT* plf,
                             const COLORREF* pcr) const
{
    const LOGFONT& lf = *plf;
    std::string list;
    // The byte fields are widened to long so that to_string writes them as decimal numbers.
    for (const long value : {long{lf.lfHeight}, long{lf.lfWidth}, long{lf.lfEscapement}, long{lf.lfOrientation},
                             long{lf.lfWeight}, long{lf.lfItalic}, long{lf.lfUnderline}, long{lf.lfStrikeOut},
                             long{lf.lfCharSet}, long{lf.lfOutPrecision}, long{lf.lfClipPrecision},
                             long{lf.lfQuality}, long{lf.lfPitchAndFamily}, static_cast<long>(*pcr)}) {
        if (!list.empty())
            list += ' ';
        list += std::to_string(value);
    }
    // The length is bounded by the array, since a name that fills it has no terminating null.
    const std::string face(lf.lfFaceName, ::strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    // Both writes run before the results are combined, so a failed list does not keep the face
    // from being written.
    const bool listWritten = WriteProfileString(section, FontKey(prefix, kFontListEnding), list);
    const bool faceWritten = WriteProfileString(section, FontKey(prefix, kFontFaceEnding), face);
    return listWritten && faceWritten;
}

bool CFontSetting::ReadFont(EProfileKey list, LOGFONT* plf, COLORREF* pcr) const
{
    // Only the section and name come from the table entry. Its default is not consulted: the
    // string version uses kDefaultFontList, which the assertion above keeps equal to the table's.
    const CProfileKey& k = ProfileKey(list);
    return ReadFont(k.section, FontPrefix(k), plf, pcr);
}

bool CFontSetting::WriteFont(EProfileKey list, const LOGFONT* plf, const COLORREF* pcr) const
{
    const CProfileKey& k = ProfileKey(list);
    return WriteFont(k.section, FontPrefix(k), plf, pcr);
}
