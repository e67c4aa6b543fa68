#include "profile/reading_options.h"

#include "profile/profile.h"

namespace {

struct COptionKey {
    EReadingOption option;
    std::string_view key;
};

constexpr COptionKey kKeys[] = {
    {EReadingOption::inflections, "Inflections"},
    {EReadingOption::detectEncoding, "DetectEncoding"},
    {EReadingOption::markWord, "MarkWord"},
    {EReadingOption::lookupMessage, "LookupMessage"},
    {EReadingOption::openFiles, "OpenFiles"},
    {EReadingOption::wrap, "Wrap"},
    {EReadingOption::keepPlacement, "KeepPlacement"},
    {EReadingOption::nameWindows, "NameWindows"},
    {EReadingOption::windowKeys, "WindowKeys"},
};

}  // namespace

std::string_view ReadingOptionKey(EReadingOption option)
{
    for (const COptionKey& k : kKeys) {
        if (k.option == option)
            return k.key;
    }
    return {};
}

bool IsReadingOptionOn(EReadingOption option)
{
    return GetProfileInt(kReadingOptionSection, ReadingOptionKey(option), 1) != 0;
}

bool SetReadingOption(EReadingOption option, bool bOn)
{
    return WriteProfileInt(kReadingOptionSection, ReadingOptionKey(option), bOn ? 1 : 0);
}
