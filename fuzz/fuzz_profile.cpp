// The profile and descriptor reader (and the profile writer) on fuzzed INI
// bytes. Reads never fail and never return more than 259 bytes; an integer is
// the leading digits of the string value; the application profile, a private
// file and the descriptor give the same answers for the same bytes; a write
// that succeeds is read back at once and changes no other value.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/profile.h"
#include "doc/zelmora_doc.h"
#include "fuzz_support.h"
#include "index/index_paths.h"

namespace {

struct CName {
    std::string_view section;
    std::string_view key;
};

// Names the system uses, a Japanese section name, and names with blanks and
// letter case that the reader must treat as the same.
constexpr CName kNames[] = {
    {"Index", "Dir"},
    {"Option", "LeftAuto"},
    {"FileID", "0"},
    {"FileID", "1"},
    {"Color", "BkColor"},
    {"\x8e\xab\x8f\x91", "Path"},
    {" option ", "LEFTAUTO"},
    {"fileid", " 1\t"},
};

// Values the writer must store and give back unchanged; the last holds second
// bytes 0x5C and 0x7C and half-width katakana.
constexpr std::string_view kValues[] = {
    "/home/u/dict/",
    "0",
    "",
    "C:\\\x83\x5c\x95\x5c\\\x94\x7c\xb1\xdf.txt",
};

// A value cannot hold an LF, so this default tells an absent key apart.
constexpr std::string_view kAbsent = "\n";

int LeadingDigits(std::string_view value)
{
    long long number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
        if (number > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(number);
}

// Names as the reader compares them: blanks around them dropped, ASCII
// letters folded (none of the names above holds a double-byte character
// whose second byte is a letter).
std::string Canonical(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

bool SameName(const CName& a, const CName& b)
{
    return Canonical(a.section) == Canonical(b.section) && Canonical(a.key) == Canonical(b.key);
}

std::vector<std::string> ReadAll(const std::string& path)
{
    std::vector<std::string> values;
    for (const CName& name : kNames) {
        const std::string value = GetPrivateProfileString(name.section, name.key, kAbsent, path);
        FUZZ_CHECK(value.size() <= kMaxProfileValue);
        const int number = GetPrivateProfileInt(name.section, name.key, -7, path);
        FUZZ_CHECK(number == (value == kAbsent ? -7 : LeadingDigits(value)));
        values.push_back(value);
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzFolder& folder = CFuzzFolder::Get();
    static const bool profileFolderMade = (folder.MakeFolder("config"), folder.MakeFolder("config/zelmora"), true);
    static_cast<void>(profileFolderMade);
    const std::string_view bytes = AsText(data, size);

    // The same bytes as a private file, as the application profile and as a
    // descriptor.
    const std::string path = folder.Path("private.ini");
    folder.Write("private.ini", bytes);
    folder.Write("config/zelmora/ZELMORA.INI", bytes);
    folder.Write("wdxindex.ini", bytes);
    FUZZ_CHECK(ProfilePath() == folder.Path("config/zelmora/ZELMORA.INI"));

    const std::vector<std::string> before = ReadAll(path);
    const std::string descriptor = DescriptorPath(folder.Prefix());
    FUZZ_CHECK(descriptor == folder.Path("wdxindex.ini"));
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const CName& name = kNames[i];
        const std::string value = before[i] == kAbsent ? std::string() : before[i];
        FUZZ_CHECK(GetProfileString(name.section, name.key, kAbsent) == before[i]);
        FUZZ_CHECK(ReadDescriptor(descriptor, name.section, name.key) == value);
        FUZZ_CHECK(ReadDescriptor("", name.section, name.key) == value);
    }
    // A new document takes its descriptor path from the profile's Dir.
    {
        CZelmoraDoc doc;
        FUZZ_CHECK(doc.m_descriptorPath == DescriptorPath(GetProfileString("Index", "Dir", "")));
    }

    // One write, chosen by the input's size so that the bytes stay a plain
    // INI file.
    const CName& target = kNames[size % std::size(kNames)];
    const std::string_view value = kValues[size / std::size(kNames) % std::size(kValues)];
    FUZZ_CHECK(WritePrivateProfileString(target.section, target.key, value, path));
    const std::vector<std::string> after = ReadAll(path);
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        FUZZ_CHECK(after[i] == (SameName(kNames[i], target) ? std::string(value) : before[i]));
    return 0;
}
