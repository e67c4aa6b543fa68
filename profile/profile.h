#pragma once
// INI profile access. The application profile is ZELMORA.INI in
// $XDG_CONFIG_HOME/zelmora/ (default ~/.config/zelmora/); the same reader serves
// any other INI file by path. Every call sees the file as it is now: an answer
// is kept (a key's value, a section's parse) only while the file's device,
// inode, size and modification time are those it was read with, so a value
// written anywhere is what the next call reads.
// Values are bytes and pass through unchanged; section and key names compare
// without regard to ASCII case.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// At most this many bytes of a value are returned.
inline constexpr std::size_t kMaxProfileValue = 259;
// INI files are read in blocks of this size, never whole.
inline constexpr std::size_t kIniReadBlock = 16384;

// $HOME when set and not empty; else the home field of the effective user's
// line in /etc/passwd (an account only a name service knows has none); else ".".
std::string HomeDirectory();
// The home field of the first line for `uid` in a file in the form of
// /etc/passwd; nothing when the file cannot be read, has no such line, or
// the field is empty.
std::optional<std::string> PasswdHomeDirectory(const std::string& passwdPath, unsigned uid);

std::string ProfileDirectory();  // .../zelmora (no trailing slash)
std::string ProfilePath();       // .../zelmora/ZELMORA.INI

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def = {});
int GetProfileInt(std::string_view section, std::string_view key, int def);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
bool WriteProfileInt(std::string_view section, std::string_view key, int value);

// The same operations on an INI file at `path`. A file that cannot be read
// (absent, a folder, no permission) reads as defaults. A write creates the file
// and, for the application profile, its folder; it replaces the file only when
// the new content has been written completely, and returns false otherwise.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path);
// The same answer as GetPrivateProfileString, for many keys of one section
// read one after another: the section is parsed once and its keys kept while
// the file's device, inode, size and modification time stay as they were (a
// file changed less than a second before it was read is parsed again each
// time). Each call still opens the file, so a file changed or removed between
// calls is seen as it then is.
std::string GetPrivateProfileStringKept(std::string_view section, std::string_view key, std::string_view def,
                                        const std::string& path);
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path);

// The same rules on an INI file's bytes in memory. The reader takes a file in
// blocks; `blockSize` splits the bytes the same way, and no answer depends on
// where the blocks split. FindIniValue gives nothing for an absent key;
// EditIni gives the bytes a write leaves (every other byte as it was), or
// nothing for a write that WritePrivateProfileString refuses.
std::optional<std::string> FindIniValue(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::size_t blockSize = kIniReadBlock);
// The keys of one section as GetPrivateProfileStringKept parses them.
std::optional<std::string> FindIniSectionValue(std::string_view bytes, std::string_view section, std::string_view key);
std::optional<std::string> EditIni(std::string_view bytes, std::string_view section, std::string_view key,
                                   std::string_view value);

// The keys of one section of an INI file's bytes, parsed once by the rules of
// GetPrivateProfileStringKept, for a reader that asks for many of them.
class CIniSection {
public:
    CIniSection() = default;
    CIniSection(std::string_view bytes, std::string_view section);
    std::optional<std::string> Find(std::string_view key) const;

private:
    std::unordered_map<std::string, std::string> m_keys;  // by folded name
};
