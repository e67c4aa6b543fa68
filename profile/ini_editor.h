#pragma once
// The writer of INI files: it finds the place of a key with CIniScanner,
// plans the one run of bytes that changes, and writes the file anew through
// the save helper with every other byte as it was.

#include <optional>
#include <string>
#include <string_view>

// False for names and values that would change the file's structure when
// written (names taken without their surrounding blanks).
bool IsIniWritable(std::string_view section, std::string_view key, std::string_view value);
// Sets the key in the file at `path`, creating the file (never its folder).
bool WriteIniFile(std::string_view section, std::string_view key, std::string_view value, const std::string& path);
// The bytes that WriteIniFile would leave, or nothing for a write it refuses.
std::optional<std::string> EditIniBytes(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::string_view value);
