#pragma once
// Names in the index directory. The directory is a plain prefix: names are
// appended to it with no separator in between.

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kIndexFilePrefix = "$$TMP$$.";
inline constexpr std::string_view kDescriptorName = "wdxindex.ini";

// "$$TMP$$." + suffix for the word's first byte (before lower-casing): '_' for a
// digit, the letter itself, '#' otherwise. No path for a Shift-JIS lead byte.
std::optional<std::string> IndexFilePath(std::string_view indexDir, std::string_view word);

// True for every name that OpenIndexFile could take for an index file: the
// prefix and one letter of either case, '_' or '#'.
bool IsIndexFileName(std::string_view name);

// indexDir + "wdxindex.ini" when that is a regular file that can be opened for
// reading, otherwise empty.
std::string DescriptorPath(std::string_view indexDir);

// The value of `key` in `section` of the descriptor at `descriptorPath`, or of
// the application profile when the path is empty; empty when absent.
std::string ReadDescriptor(const std::string& descriptorPath, std::string_view section, std::string_view key);

// Opens an index file for reading. The exact name is tried first; on a file
// system that tells case apart, a name in the same folder that differs only in
// ASCII letter case is taken next. Returns -1 when neither opens.
int OpenIndexFile(const std::string& path);
