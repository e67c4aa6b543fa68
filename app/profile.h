#pragma once
// INI profile access. The application profile is ZELMORA.INI in
// $XDG_CONFIG_HOME/zelmora/ (default ~/.config/zelmora/); the same reader serves
// any other INI file by path. Every call reads the file afresh; nothing is cached.
// Values are bytes and pass through unchanged; section and key names compare
// without regard to ASCII case.

#include <string>
#include <string_view>

// At most this many bytes of a value are returned.
inline constexpr std::size_t kMaxProfileValue = 259;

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
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path);
