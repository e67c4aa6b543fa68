// The INI reader and writer on fuzzed bytes, against a plain model of the
// reading rules that holds the whole file and splits it into lines. In
// memory, for every input: names read as the model says, however the
// reader's blocks split the bytes and in the whole-section parse that a run of
// descriptor reads keeps, and a write changes the bytes of one line
// only, after which the written value and no other value has changed. Through
// files, for one input in sixteen: the application profile, a private file and
// the descriptor (one file under three names) read as the model says, an
// integer read gives the model's number, and a write leaves exactly the bytes
// of the write in memory.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/zelmora_doc.h"
#include "fuzz_support.h"
#include "index/index_paths.h"
#include "profile/profile.h"
#include "words/char_class.h"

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

// The model. -------------------------------------------------------------

std::string_view TrimBlanks(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// ASCII letters fold; the second byte of a double-byte character is compared
// as it stands.
bool ModelNamesEqual(std::string_view a, std::string_view b)
{
    const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        if (IsLeadByte(x) && i + 1 < a.size()) {
            if (a.substr(i, 2) != b.substr(i, 2))
                return false;
            ++i;
        } else if (fold(x) != fold(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// One line as the rules see it.
struct CModelLine {
    enum { other, section, key } kind = other;
    std::string_view name;
    std::string_view value;
};

// LF ends a line, and one CR before it (or at the end of the file) belongs to
// the line end; a UTF-8 byte-order mark first is no part of the text. Blanks
// around names and values are dropped, and one pair of matching quotes
// around a value.
std::vector<CModelLine> ModelLines(std::string_view file)
{
    if (file.starts_with("\xEF\xBB\xBF"))
        file.remove_prefix(3);
    std::vector<CModelLine> lines;
    while (!file.empty()) {
        const std::size_t lf = file.find('\n');
        std::string_view text = file.substr(0, lf);
        file.remove_prefix(lf == std::string_view::npos ? file.size() : lf + 1);
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        text = TrimBlanks(text);
        CModelLine line;
        const std::size_t close = text.find(']');
        const std::size_t eq = text.find('=');
        if (text.starts_with('[')) {
            if (close != std::string_view::npos)
                line = {CModelLine::section, TrimBlanks(text.substr(1, close - 1)), {}};
        } else if (!text.starts_with(';') && eq != std::string_view::npos && !TrimBlanks(text.substr(0, eq)).empty()) {
            std::string_view value = TrimBlanks(text.substr(eq + 1));
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            line = {CModelLine::key, TrimBlanks(text.substr(0, eq)), value};
        }
        lines.push_back(line);
    }
    return lines;
}

// The value of the first key of the name in the first section of the name,
// cut to 259 bytes.
std::optional<std::string> ModelValue(const std::vector<CModelLine>& lines, const CName& name)
{
    const std::string_view section = TrimBlanks(name.section);
    const std::string_view key = TrimBlanks(name.key);
    bool inSection = false;
    for (const CModelLine& line : lines) {
        if (line.kind == CModelLine::section) {
            if (inSection)
                return std::nullopt;
            inSection = ModelNamesEqual(line.name, section);
        } else if (inSection && line.kind == CModelLine::key && ModelNamesEqual(line.name, key)) {
            return std::string(line.value.substr(0, kMaxProfileValue));
        }
    }
    return std::nullopt;
}

using CModel = std::vector<std::optional<std::string>>;  // by kNames

CModel ModelRead(std::string_view file)
{
    const std::vector<CModelLine> lines = ModelLines(file);
    CModel values;
    for (const CName& name : kNames)
        values.push_back(ModelValue(lines, name));
    return values;
}

// The leading decimal digits as a number; none gives 0, too many INT_MAX.
int ModelInteger(std::string_view value)
{
    std::string_view digits = value.substr(0, value.find_first_not_of("0123456789"));
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty())
        return 0;
    if (digits.size() > 10)
        return INT_MAX;
    unsigned long long number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

bool SameName(const CName& a, const CName& b)
{
    return ModelNamesEqual(TrimBlanks(a.section), TrimBlanks(b.section)) &&
           ModelNamesEqual(TrimBlanks(a.key), TrimBlanks(b.key));
}

// A write changes at most the bytes of one line: what lies between the parts
// both files share at their start and at their end holds no line end of the
// old file.
void CheckOneLineChanged(std::string_view before, std::string_view after)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    FUZZ_CHECK(before.substr(prefix, before.size() - prefix - suffix).find('\n') == std::string_view::npos);
}

// Files. -------------------------------------------------------------------

// The one file, under the names the reads use: the application profile, and
// links to it as a private file and as the descriptor of the folder.
struct CFiles {
    std::string profile;
    std::string privateFile;
    std::string descriptor;
};

const CFiles& Files()
{
    static const CFiles files = [] {
        const CFuzzFolder& folder = CFuzzFolder::Get();
        folder.MakeFolder("config");
        folder.MakeFolder("config/zelmora");
        CFiles made{folder.Path("config/zelmora/ZELMORA.INI"), folder.Path("private.ini"), folder.Path("wdxindex.ini")};
        FUZZ_CHECK(ProfilePath() == made.profile);
        folder.Write("config/zelmora/ZELMORA.INI", "");
        folder.Link("config/zelmora/ZELMORA.INI", "private.ini");
        folder.Link("config/zelmora/ZELMORA.INI", "wdxindex.ini");
        return made;
    }();
    return files;
}

// A value cannot hold an LF, so this default tells an absent key apart.
constexpr std::string_view kAbsent = "\n";

// One of the four ways to read a name from the file; the descriptor reads
// have the empty string as their default.
std::string ReadOneWay(const CName& name, std::size_t way)
{
    const CFiles& files = Files();
    switch (way % 4) {
    case 0:
        return GetPrivateProfileString(name.section, name.key, kAbsent, files.privateFile);
    case 1:
        return GetProfileString(name.section, name.key, kAbsent);
    case 2:
        return ReadDescriptor(files.descriptor, name.section, name.key);
    default:
        return ReadDescriptor("", name.section, name.key);
    }
}

std::string Expected(const std::optional<std::string>& value, std::size_t way)
{
    return value.value_or(std::string(way % 4 < 2 ? kAbsent : std::string_view()));
}

// The file functions on the same bytes: two names read (the names and the
// ways turning with the input, so that every way meets every name), an
// integer, the document's descriptor path, and the write.
void CheckFiles(std::string_view bytes, const CModel& model, std::size_t turn, std::size_t target,
                std::string_view value, const std::string& edited)
{
    const CFuzzFolder& folder = CFuzzFolder::Get();
    const CFiles& files = Files();
    folder.Write("config/zelmora/ZELMORA.INI", bytes);
    for (std::size_t n = 0; n < 2; ++n) {
        const std::size_t i = (turn + n * 3) % std::size(kNames);
        const std::size_t way = turn / std::size(kNames) + n;
        FUZZ_CHECK(ReadOneWay(kNames[i], way) == Expected(model[i], way));
    }
    const std::size_t j = (turn * 5 + 1) % std::size(kNames);
    const int number = turn % 2 ? GetProfileInt(kNames[j].section, kNames[j].key, -7)
                                : GetPrivateProfileInt(kNames[j].section, kNames[j].key, -7, files.privateFile);
    FUZZ_CHECK(number == (model[j] ? ModelInteger(*model[j]) : -7));

    FUZZ_CHECK(DescriptorPath(folder.Prefix()) == files.descriptor);
    {
        CZelmoraDoc doc;  // takes its descriptor path from the profile's Dir
        FUZZ_CHECK(doc.m_descriptorPath == DescriptorPath(model[0].value_or("")));
    }

    FUZZ_CHECK(WritePrivateProfileString(kNames[target].section, kNames[target].key, value, files.privateFile));
    FUZZ_CHECK(folder.Read("config/zelmora/ZELMORA.INI") == edited);
    const std::size_t way = turn / 3;
    FUZZ_CHECK(ReadOneWay(kNames[target], way) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFiles& files = Files();
    static_cast<void>(files);
    const std::string_view bytes = AsText(data, size);
    const std::uint8_t last = size ? data[size - 1] : 0;

    // Three of the names, turning with the input; one read in a single
    // block, two in blocks whose size turns with the input too.
    const CModel before = ModelRead(bytes);
    const std::size_t block = 1 + (size * 7 + last) % 97;
    for (std::size_t n = 0; n < 3; ++n) {
        const std::size_t i = (size + last + n * 3) % std::size(kNames);
        FUZZ_CHECK(FindIniValue(bytes, kNames[i].section, kNames[i].key, n ? block + n - 1 : kIniReadBlock) == before[i]);
        FUZZ_CHECK(FindIniSectionValue(bytes, kNames[i].section, kNames[i].key) == before[i]);
    }

    // One write, chosen by the input's size so that the bytes stay a plain
    // INI file.
    const std::size_t target = size % std::size(kNames);
    const std::string_view value = kValues[size / std::size(kNames) % std::size(kValues)];
    const std::optional<std::string> edited = EditIni(bytes, kNames[target].section, kNames[target].key, value);
    FUZZ_CHECK(edited.has_value());
    CheckOneLineChanged(bytes, *edited);
    const CModel after = ModelRead(*edited);
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        FUZZ_CHECK(after[i] == (SameName(kNames[i], kNames[target]) ? std::optional<std::string>(value) : before[i]));

    // The files for one input in sixteen, chosen by a hash of all its bytes,
    // so that a mutation of any input goes there as often.
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t b : std::span(data, size))
        hash = (hash ^ b) * 16777619u;
    if (hash % 16 == 0)
        CheckFiles(bytes, before, size + last, target, value, *edited);
    return 0;
}
