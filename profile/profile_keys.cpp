/*
 * Lets callers name a profile entry by its EProfileKey: each function fetches the key's row from
 * kProfileKeys and passes its section, name and default to the string functions of profile.h. The
 * row is found by using the enum value as an index, so the checks here stop the build when table
 * and enum disagree.
 */
#include "profile/profile_keys.h"

#include "profile/profile.h"

namespace {

constexpr bool InKeyOrder()
{
    for (std::size_t i = 0; i < std::size(kProfileKeys); ++i) {
        if (kProfileKeys[i].key != static_cast<EProfileKey>(i))
            return false;
    }
    return true;
}
static_assert(InKeyOrder(), "kProfileKeys must list the keys in the order of EProfileKey");
// InKeyOrder looks only at rows that exist, so it would pass a table cut short at the end; this
// ties the row count to the last key.
static_assert(std::size(kProfileKeys) == static_cast<std::size_t>(EProfileKey::sessionText32) + 1);
static_assert(static_cast<int>(EProfileKey::sessionText32) - static_cast<int>(EProfileKey::sessionText1) + 1 == kSessionTexts);

// Each font's face key is its list key with the other ending, in the same
// section: the font setting forms both from one prefix.
constexpr bool FaceMatchesList(EProfileKey list, EProfileKey face)
{
    const CProfileKey& l = ProfileKey(list);
    const CProfileKey& f = ProfileKey(face);
    if (l.section != f.section || !l.name.ends_with(kFontListEnding) || !f.name.ends_with(kFontFaceEnding))
        return false;
    const std::string_view prefix = l.name.substr(0, l.name.size() - kFontListEnding.size());
    // For "DisplayFont" the prefix is "Display", so the face name must have 7 + 8 characters; the
    // length test rules out extra text between prefix and ending.
    return f.name.size() == prefix.size() + kFontFaceEnding.size() && f.name.starts_with(prefix);
}
static_assert(FaceMatchesList(EProfileKey::displayFont, EProfileKey::displayFontFace));
static_assert(FaceMatchesList(EProfileKey::dispFont, EProfileKey::dispFontFace));

// The leading decimal digits, as GetProfileInt reads a stored value.
int IntegerDefault(std::string_view text)
{
    // An empty default gives 0. There is no cap as in GetPrivateProfileInt, so a default in the
    // table must fit an int.
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

EProfileKey RecentFileKey(int nIndex)
{
    // Relies on the four enumerators being consecutive. The index is not checked: 2 gives
    // recentFile3, but 4 would give previewPages.
    return static_cast<EProfileKey>(static_cast<int>(EProfileKey::recentFile1) + nIndex);
}

EProfileKey SessionTextKey(int nIndex)
{
    return static_cast<EProfileKey>(static_cast<int>(EProfileKey::sessionText1) + nIndex);
}

std::string GetProfileString(EProfileKey key)
{
    const CProfileKey& k = ProfileKey(key);
    return GetProfileString(k.section, k.name, k.def);
}

int GetProfileInt(EProfileKey key)
{
    const CProfileKey& k = ProfileKey(key);
    // For a row with an empty default, such as windowLeft, an absent key reads as 0, the same as a
    // stored 0.
    return GetProfileInt(k.section, k.name, IntegerDefault(k.def));
}

bool WriteProfileString(EProfileKey key, std::string_view value)
{
    const CProfileKey& k = ProfileKey(key);
    return WriteProfileString(k.section, k.name, value);
}

bool WriteProfileInt(EProfileKey key, int value)
{
    const CProfileKey& k = ProfileKey(key);
    return WriteProfileInt(k.section, k.name, value);
}
