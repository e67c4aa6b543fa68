#include "index/index_descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "base/file_handle.h"
#include "index/index_commit.h"
#include "index/index_paths.h"
#include "profile/profile_keys.h"

namespace {

// Far beyond a descriptor of 32,768 dictionaries; a larger one is read per key.
constexpr off_t kMaxReadWhole = 64 << 20;

struct CIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const CIdentity&) const = default;
};

std::optional<CIdentity> ParseIdentity(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    const char* end = text.data() + text.size();
    const auto [devEnd, devError] = std::from_chars(text.data(), text.data() + colon, dev);
    const auto [inoEnd, inoError] = std::from_chars(text.data() + colon + 1, end, ino);
    if (devError != std::errc() || devEnd != text.data() + colon || inoError != std::errc() || inoEnd != end)
        return std::nullopt;
    return CIdentity{static_cast<dev_t>(dev), static_cast<ino_t>(ino)};
}

std::optional<CIdentity> IdentityOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return CIdentity{st.st_dev, st.st_ino};
}

// The whole file, or nothing when it cannot be read or is too large.
std::optional<std::string> ReadAll(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > kMaxReadWhole)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done == bytes.size())
        return std::nullopt;  // it grew while read: a writer that does not replace
    bytes.resize(done);
    return bytes;
}

// Whether the index file open at `indexFd` is one the build of `bytes`
// wrote, as far as the descriptor can tell.
CIndexDescriptor::EMatch MatchBuild(std::string_view bytes, int descriptorFd, int indexFd)
{
    const CIniSection build(bytes, kBuildSection);
    const std::optional<std::string> self = build.Find("Descriptor");
    const std::optional<CIdentity> written = self ? ParseIdentity(*self) : std::nullopt;
    // Written before builds named their files, or a copy whose identities are new.
    if (!written || IdentityOf(descriptorFd) != written)
        return CIndexDescriptor::EMatch::sameBuild;
    const std::optional<CIdentity> index = IdentityOf(indexFd);
    for (int n = 0;; ++n) {
        const std::optional<std::string> value = build.Find("Index" + std::to_string(n));
        if (!value)
            return CIndexDescriptor::EMatch::otherBuild;
        if (index && ParseIdentity(*value) == index)
            return CIndexDescriptor::EMatch::sameBuild;
    }
}

}  // namespace

CIndexDescriptor::CIndexDescriptor(std::string path, int indexFd) : m_path(std::move(path))
{
    if (m_path.empty())
        return;
    const CFileHandle fd = OpenRegularFile(m_path);
    if (!fd.IsOpen()) {
        // Gone since the lookup found it: no dictionary, as a read per key gives.
        m_bRead = true;
        return;
    }
    const std::optional<std::string> bytes = ReadAll(fd.Get());
    if (!bytes)
        return;
    m_bRead = true;
    if (IsCommitJournal(*bytes)) {
        m_match = EMatch::journal;
        return;
    }
    m_match = MatchBuild(*bytes, fd.Get(), indexFd);
    m_fileIDs = CIniSection(*bytes, kFileIdSection);
}

std::string CIndexDescriptor::DictionaryOf(int fileID) const
{
    const std::string key = std::to_string(fileID);
    if (!m_bRead)
        return ReadDescriptor(m_path, kFileIdSection, key);
    return m_fileIDs.Find(key).value_or(std::string());
}
