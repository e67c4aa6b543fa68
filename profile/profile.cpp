/*
 * Looks up and stores single INI values, in the application profile under the user's config folder
 * or in a file named by path. The functions without a path build one from the environment on each
 * call and pass it to the ones that take a path. Those leave caching to FindIniFileValue and
 * FindIniFileValueKept and replacement of the file to WriteIniFile, adding only defaults and
 * number parsing. The functions on bytes use the same scanner without touching a file.
 */
#include "profile/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "profile/ini_editor.h"
#include "profile/ini_scanner.h"
#include "profile/ini_section_cache.h"

namespace {

constexpr std::string_view kProfileFolder = "zelmora";
constexpr std::string_view kProfileFile = "ZELMORA.INI";

// mkdir -p; folders the user's config tree lacks are private to the user.
bool MakeFolders(const std::string& folder)
{
    // Starts at 1 so that the root slash of an absolute path is not taken for an empty folder
    // name: "/a/b" makes "/a", then "/a/b" when pos reaches the end.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        // EEXIST also comes back when a plain file has the name, so it proves no folder; the stat
        // after the loop decides that for the whole path.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlashes(std::string path)
{
    // Stops at one character so that "/" stays the root instead of becoming an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::optional<std::string> PasswdHomeDirectory(const std::string& passwdPath, unsigned uid)
{
    // A file that cannot be opened fails the first getline, so the result is nothing, as for a
    // missing uid.
    std::ifstream in(passwdPath);
    std::string line;
    while (std::getline(in, line)) {
        // Comments and the NIS lines of the compat form (+, -) are no accounts.
        if (line.empty() || line[0] == '#' || line[0] == '+' || line[0] == '-')
            continue;
        // name:password:uid:gid:gecos:home:shell
        std::string_view fields[7];
        // The fields are views into `line`, good only until the next getline. `count` tells how
        // many were found: a line without a shell field stops at 6 and is still accepted, since
        // the home field is the sixth.
        std::size_t count = 0;
        std::string_view rest = line;
        while (count < 7) {
            const std::size_t colon = rest.find(':');
            fields[count++] = rest.substr(0, colon);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
        const std::string_view id = fields[2];
        // At most ten digits, enough for any 32-bit uid, so std::stoull below can neither throw
        // nor overflow.
        if (count < 6 || id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string_view::npos)
            continue;  // malformed
        // Compared in the wider type, so a number above the range of unsigned matches no uid
        // instead of wrapping round to one.
        if (std::stoull(std::string(id)) != uid)
            continue;
        // The first line of the uid is the account, as for getpwuid.
        if (fields[5].empty())
            return std::nullopt;
        return std::string(fields[5]);
    }
    return std::nullopt;
}

std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // The file itself, not the name services: those need the C library's
    // loadable modules, which a static program cannot use soundly.
    if (std::optional<std::string> dir = PasswdHomeDirectory("/etc/passwd", ::geteuid()))
        return *dir;
    return ".";
}

std::string ProfileDirectory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so the profile does not move with
    // the working directory.
    std::string base = (config && config[0] == '/') ? std::string(config) : HomeDirectory() + "/.config";
    base = WithoutTrailingSlashes(std::move(base));
    // "/cfg//" has become "/cfg" and needs its slash back; the root already ends in one.
    if (base != "/")
        base += '/';
    return base.append(kProfileFolder);
}

std::string ProfilePath() { return ProfileDirectory().append("/").append(kProfileFile); }

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def)
{
    return GetPrivateProfileString(section, key, def, ProfilePath());
}

int GetProfileInt(std::string_view section, std::string_view key, int def)
{
    return GetPrivateProfileInt(section, key, def, ProfilePath());
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    // Tested before MakeFolders so that a refused write leaves no new folders behind.
    if (!IsIniWritable(section, key, value))
        return false;
    if (!MakeFolders(ProfileDirectory()))
        return false;
    return WriteIniFile(section, key, value, ProfilePath());
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    // A negative number is stored with its sign, which GetProfileInt reads back as 0;
    // GetProfileString returns the text whole.
    return WriteProfileString(section, key, std::to_string(value));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path)
{
    // A key that is present with an empty value gives the empty string; the default stands in only
    // for an absent key or an unreadable file.
    if (std::optional<std::string> value = FindIniFileValue(path, section, key))
        return std::move(*value);
    return std::string(def.substr(0, kMaxProfileValue));
}

std::string GetPrivateProfileStringKept(std::string_view section, std::string_view key, std::string_view def,
                                        const std::string& path)
{
    if (std::optional<std::string> value = FindIniFileValueKept(path, section, key))
        return std::move(*value);
    return std::string(def.substr(0, kMaxProfileValue));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path)
{
    const std::optional<std::string> value = FindIniFileValue(path, section, key);
    if (!value)
        return def;
    // Leading decimal digits only: a sign or any other first byte reads as 0,
    // and a number too large for int reads as INT_MAX.
    long long number = 0;
    // "12px" gives 12, while an empty value gives 0 and not `def`, because the key exists.
    for (const char c : *value) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
        // Tested after each digit, so the product above starts from at most INT_MAX and cannot
        // overflow long long, however many digits follow.
        if (number > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(number);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path)
{
    return WriteIniFile(section, key, value, path);
}

std::optional<std::string> FindIniValue(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::size_t blockSize)
{
    CIniScanner scanner(TrimIniBlanks(section), TrimIniBlanks(key));
    ScanIniBytes(bytes, scanner, blockSize);
    // Presence is asked of the scanner apart from the value, so an empty value is not mistaken for
    // an absent key.
    if (!scanner.Place().key)
        return std::nullopt;
    return scanner.Place().value;
}

std::optional<std::string> FindIniSectionValue(std::string_view bytes, std::string_view section, std::string_view key)
{
    // No key count can exceed SIZE_MAX, the one case in which ParseIniSection gives nothing, so
    // `keys` is used below without a test.
    const std::optional<CSectionKeys> keys = ParseIniSection(bytes, TrimIniBlanks(section), SIZE_MAX);
    if (const auto it = keys->find(FoldedIniName(TrimIniBlanks(key))); it != keys->end())
        return it->second;
    return std::nullopt;
}

CIniSection::CIniSection(std::string_view bytes, std::string_view section)
{
    // A section that is not in the bytes leaves the map empty, and Find then gives nothing for
    // every key.
    if (std::optional<CSectionKeys> keys = ParseIniSection(bytes, TrimIniBlanks(section), SIZE_MAX))
        m_keys = std::move(*keys);
}

std::optional<std::string> CIniSection::Find(std::string_view key) const
{
    // The map holds folded names, so the name asked for must be trimmed and folded too or it would
    // miss.
    if (const auto it = m_keys.find(FoldedIniName(TrimIniBlanks(key))); it != m_keys.end())
        return it->second;
    return std::nullopt;
}

std::optional<std::string> EditIni(std::string_view bytes, std::string_view section, std::string_view key,
                                   std::string_view value)
{
    return EditIniBytes(bytes, section, key, value);
}
