/*
 * Ties each reading switch to its profile key through one constant table, so the key's name, the
 * read and the write of a switch all go through KeyOf and cannot disagree.
 */
#include "profile/reading_options.h"

#include "profile/profile_keys.h"

namespace {

struct COptionKey {
    EReadingOption option;
    EProfileKey key;
};

// The two enumerations need not agree in names: readWholeText is paired with wholeText. A new
// option needs its own row here, since KeyOf answers an unlisted one with the key of inflections,
// and both reads and writes would then land on that switch.
constexpr COptionKey kKeys[] = {
    {EReadingOption::inflections, EProfileKey::inflections},
    {EReadingOption::detectEncoding, EProfileKey::detectEncoding},
    {EReadingOption::markWord, EProfileKey::markWord},
    {EReadingOption::lookupMessage, EProfileKey::lookupMessage},
    {EReadingOption::openFiles, EProfileKey::openFiles},
    {EReadingOption::wrap, EProfileKey::wrap},
    {EReadingOption::keepPlacement, EProfileKey::keepPlacement},
    {EReadingOption::nameWindows, EProfileKey::nameWindows},
    {EReadingOption::windowKeys, EProfileKey::windowKeys},
    {EReadingOption::wordNetForms, EProfileKey::wordNetForms},
    {EReadingOption::baseFormHint, EProfileKey::baseFormHint},
    {EReadingOption::findInText, EProfileKey::findInText},
    {EReadingOption::lookupHistory, EProfileKey::lookupHistory},
    {EReadingOption::resumeReading, EProfileKey::resumeReading},
    {EReadingOption::printAllPages, EProfileKey::printAllPages},
    {EReadingOption::readWholeText, EProfileKey::wholeText},
    {EReadingOption::joinHyphens, EProfileKey::joinHyphens},
};

EProfileKey KeyOf(EReadingOption option)
{
    for (const COptionKey& k : kKeys) {
        if (k.option == option)
            return k.key;
    }
    return EProfileKey::inflections;  // every option is listed above
}

}  // namespace

std::string_view ReadingOptionKey(EReadingOption option) { return ProfileKey(KeyOf(option)).name; }

bool IsReadingOptionOn(EReadingOption option)
{
    // Any number but 0 counts as on, so a 2 in the profile reads as on although SetReadingOption
    // writes only 1 or 0.
    return GetProfileInt(KeyOf(option)) != 0;
}

bool SetReadingOption(EReadingOption option, bool bOn)
{
    return WriteProfileInt(KeyOf(option), bOn ? 1 : 0);
}
