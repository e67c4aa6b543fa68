#pragma once
// What the readers keep between reads of an INI file: the parse of one
// section, and the answers to single keys, each while the file's device,
// inode, size and modification time stay as they were.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The keys of one section by their folded names (FoldedIniName), each with
// the value a read of it gives.
using CSectionKeys = std::unordered_map<std::string, std::string>;

// The section of the whole file's bytes, read by CIniScanner; nothing beyond
// `maxKeys` keys.
std::optional<CSectionKeys> ParseIniSection(std::string_view bytes, std::string_view section, std::size_t maxKeys);

// A key of the file at `path`, its answer kept for the next read of the same
// key; nothing for an absent key or a file that cannot be read.
std::optional<std::string> FindIniFileValue(const std::string& path, std::string_view section, std::string_view key);
// The same, the whole section parsed and kept for the reads of its other keys.
std::optional<std::string> FindIniFileValueKept(const std::string& path, std::string_view section,
                                                std::string_view key);
