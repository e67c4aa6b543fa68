#include "profile/ini_section_cache.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "base/file_handle.h"
#include "profile/ini_scanner.h"

namespace {

// The one section kept between reads, and the file it came from.
struct CKeptSection {
    std::string path;
    std::string section;  // folded
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    CSectionKeys keys;
};

// A file that changed within this long before it was read may change again
// with the same modification time (file systems stamp times at a coarse
// clock tick, some by another machine's clock), so its parse is not kept.
constexpr std::int64_t kSettleNanoseconds = 1'000'000'000;
// Larger files, and sections of more keys, are read afresh every time.
constexpr off_t kMaxKeptFile = 16 << 20;
constexpr std::size_t kMaxKeptKeys = 65536;

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool SameIdentity(const CKeptSection& kept, const std::string& path, const std::string& section, const struct stat& st)
{
    return kept.path == path && kept.section == section && kept.device == st.st_dev && kept.inode == st.st_ino &&
           kept.size == st.st_size && kept.mtime.tv_sec == st.st_mtim.tv_sec &&
           kept.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

bool ReadWhole(int fd, std::string& bytes, off_t size)
{
    bytes.resize(static_cast<std::size_t>(size) + 1);  // one more byte tells a file that grew
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// The answers read from a file, kept while its device, inode, size and
// modification time stay as they were, so that a read costs a stat however
// large the file is once its key has been read.
struct CKeptAnswers {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    // By folded section, a zero byte, folded key; nothing for an absent key.
    std::unordered_map<std::string, std::optional<std::string>> answers;
};
// The application profile and a descriptor or two.
constexpr std::size_t kKeptFiles = 4;
constexpr std::size_t kMaxKeptAnswers = 4096;

bool SameFile(const CKeptAnswers& kept, const std::string& path, const struct stat& st)
{
    return kept.path == path && kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == st.st_size &&
           kept.mtime.tv_sec == st.st_mtim.tv_sec && kept.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

bool SameStat(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::optional<std::string> ScanFor(int fd, std::string_view section, std::string_view key, bool& bRead)
{
    CIniScanner scanner(section, key);
    bRead = ScanIniFile(fd, scanner);
    if (!bRead || !scanner.Place().key)
        return std::nullopt;
    return scanner.Place().value;
}

}  // namespace

std::optional<CSectionKeys> ParseIniSection(std::string_view bytes, std::string_view section, std::size_t maxKeys)
{
    CSectionKeys keys;
    // The first key of a name wins, as it does for a read of one key.
    CIniScanner scanner(section, [&](std::string_view name, std::string value) {
        keys.try_emplace(FoldedIniName(name), std::move(value));
        return keys.size() <= maxKeys;
    });
    scanner.Feed(bytes);
    scanner.Finish();
    if (keys.size() > maxKeys)
        return std::nullopt;
    return keys;
}

std::optional<std::string> FindIniFileValueKept(const std::string& path, std::string_view section, std::string_view key)
{
    const CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return std::nullopt;
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    struct stat st {};
    timespec now{};
    if (::fstat(fd.Get(), &st) != 0 || st.st_size > kMaxKeptFile || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return FindIniFileValue(path, section, key);

    static std::mutex mutex;
    static CKeptSection kept;
    const std::lock_guard lock(mutex);
    const std::string folded = FoldedIniName(section);
    if (!SameIdentity(kept, path, folded, st)) {
        kept.path.clear();
        std::string bytes;
        if (!ReadWhole(fd.Get(), bytes, st.st_size))
            return std::nullopt;
        std::optional<CSectionKeys> keys = ParseIniSection(bytes, section, kMaxKeptKeys);
        if (!keys) {
            CIniScanner scanner(section, key);
            scanner.Feed(bytes);
            scanner.Finish();
            if (!scanner.Place().key)
                return std::nullopt;
            return scanner.Place().value;
        }
        std::optional<std::string> value;
        if (const auto it = keys->find(FoldedIniName(key)); it != keys->end())
            value = it->second;
        const bool settled = Nanoseconds(st.st_mtim) + kSettleNanoseconds < Nanoseconds(now) &&
                             bytes.size() == static_cast<std::size_t>(st.st_size);
        if (settled)
            kept = CKeptSection{path, folded, st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::move(*keys)};
        return value;
    }
    if (const auto it = kept.keys.find(FoldedIniName(key)); it != kept.keys.end())
        return it->second;
    return std::nullopt;
}

std::optional<std::string> FindIniFileValue(const std::string& path, std::string_view section, std::string_view key)
{
    const CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return std::nullopt;
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    struct stat st {};
    timespec now{};
    bool bRead = false;
    if (::fstat(fd.Get(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return ScanFor(fd.Get(), section, key, bRead);

    static std::mutex mutex;
    static std::vector<CKeptAnswers> kept;
    const std::string name = FoldedIniName(section) + '\0' + FoldedIniName(key);
    {
        const std::lock_guard lock(mutex);
        for (const CKeptAnswers& file : kept) {
            if (!SameFile(file, path, st))
                continue;
            if (const auto it = file.answers.find(name); it != file.answers.end())
                return it->second;
        }
    }
    // Read without the lock: other threads read other keys meanwhile.
    std::optional<std::string> value = ScanFor(fd.Get(), section, key, bRead);
    struct stat after {};
    // Kept only for a file that stayed the same through the read and had
    // settled before it (see kSettleNanoseconds).
    if (!bRead || ::fstat(fd.Get(), &after) != 0 || !SameStat(st, after) ||
        Nanoseconds(st.st_mtim) + kSettleNanoseconds >= Nanoseconds(now))
        return value;
    const std::lock_guard lock(mutex);
    auto file = std::find_if(kept.begin(), kept.end(), [&](const CKeptAnswers& k) { return k.path == path; });
    if (file == kept.end()) {
        if (kept.size() == kKeptFiles)
            kept.erase(kept.begin());
        file = kept.emplace(kept.end());
    }
    if (!SameFile(*file, path, st))
        *file = CKeptAnswers{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, {}};
    if (file->answers.size() >= kMaxKeptAnswers)
        file->answers.clear();
    file->answers.emplace(name, value);
    return value;
}
