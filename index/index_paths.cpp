/*
 * Maps a word to the index file that holds it, and opens that file and the descriptor beside it.
 * The first byte alone picks the file, so a lookup passes the path from IndexFilePath to
 * OpenIndexFile, which also copes with a name stored in the other letter case. IsIndexFileName
 * must accept each suffix that IndexFilePath can produce. No state is kept here between calls.
 */
#include "index/index_paths.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <vector>

#include "base/file_handle.h"
#include "profile/profile.h"
#include "words/char_class.h"

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // With both end iterators given, std::equal also compares lengths, so a name that merely
    // begins with the other does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return FoldAscii(static_cast<unsigned char>(x)) == FoldAscii(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<std::string> IndexFilePath(std::string_view indexDir, std::string_view word)
{
    // An empty word counts as byte 0 and so falls to '#', without front() being called on it.
    const unsigned char b = word.empty() ? 0 : static_cast<unsigned char>(word.front());
    if (IsLeadByte(b))
        return std::nullopt;
    char suffix = '#';
    if (b >= '0' && b <= '9')
        suffix = '_';
    else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        suffix = static_cast<char>(b);
    // The letter keeps its case: "/idx/" and "Apple" give "/idx/$$TMP$$.A".
    std::string path(indexDir);
    path.append(kIndexFilePrefix).push_back(suffix);
    return path;
}

bool IsIndexFileName(std::string_view name)
{
    // The exact length makes back() the suffix and rejects longer names such as "$$TMP$$.ab".
    if (name.size() != kIndexFilePrefix.size() + 1 || !name.starts_with(kIndexFilePrefix))
        return false;
    const auto c = static_cast<unsigned char>(name.back());
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#';
}

std::string DescriptorPath(std::string_view indexDir)
{
    std::string candidate(indexDir);
    candidate.append(kDescriptorName);
    // The temporary handle only probes the file, so it may still vanish before the caller reads
    // it.
    if (!OpenRegularFile(candidate).IsOpen())
        return {};
    return candidate;
}

std::string ReadDescriptor(const std::string& descriptorPath, std::string_view section, std::string_view key)
{
    // A lookup reads one key per dictionary it meets; the parse is kept
    // between reads while the file stays the same.
    return GetPrivateProfileStringKept(section, key, "", descriptorPath.empty() ? ProfilePath() : descriptorPath);
}

int OpenIndexFile(const std::string& path)
{
    CFileHandle exact = OpenRegularFile(path);
    // Only a missing name leads to the folder search; errno must be tested before another call can
    // change it.
    if (exact.IsOpen() || errno != ENOENT)
        return exact.Release();

    // The index builder may have written the other letter case. Look for the
    // name in its folder without regard to ASCII case.
    const std::size_t slash = path.rfind('/');
    // The folder keeps its trailing slash, so a match can be appended directly.
    const std::string folder = (slash == std::string::npos) ? "." : path.substr(0, slash + 1);
    const std::string_view name = (slash == std::string::npos) ? std::string_view(path)
                                                              : std::string_view(path).substr(slash + 1);
    if (name.empty())
        return -1;

    std::vector<std::string> matches;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (EqualIgnoringAsciiCase(entry->d_name, name))
                matches.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    // Directory order is arbitrary; try the names in a fixed order, lower-case
    // letters (the higher bytes) first.
    std::sort(matches.begin(), matches.end(), std::greater<>());
    // A match that does not open is passed over for the next one.
    for (const std::string& match : matches) {
        const std::string candidate = (slash == std::string::npos) ? match : folder + match;
        CFileHandle found = OpenRegularFile(candidate);
        if (found.IsOpen())
            return found.Release();
    }
    return -1;
}
