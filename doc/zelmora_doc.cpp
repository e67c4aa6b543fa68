#include "doc/zelmora_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/profile.h"
#include "base/text_reader.h"
#include "base/byte_writer.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "index/index_paths.h"

namespace {

// A text piece holds at most this many bytes (its LF included).
constexpr std::size_t kMaxPiece = 2047;
// Larger blocks measured slower: the block should stay in the cache that the
// line scan and the copy into the list read it from.
constexpr std::size_t kLoadBufferSize = 64 * 1024;

void CopyTerminated(char (&dst)[kPhraseBufferSize], std::string_view src)
{
    const std::size_t n = std::min(src.size(), kPhraseBufferSize - 1);
    std::memcpy(dst, src.data(), n);
    std::memset(dst + n, 0, kPhraseBufferSize - n);
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Saving through a symbolic link replaces the file it points at, not the link.
std::string ResolveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target(real);
    std::free(real);
    return target;
}

// Creates a new file beside the target; the mode honours the umask like any new
// file. Errors name `path`, the name the user chose.
CFileHandle CreateTempBeside(const std::string& target, const std::string& path, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    const std::string stem = DirectoryOf(target) + "/.zelmora-save-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return CFileHandle(fd);
        if (errno != EEXIST)
            ThrowErrno(CFileException::generic, path, errno);
    }
    ThrowErrno(CFileException::generic, path, EEXIST);
}

}  // namespace

CZelmoraDoc::CZelmoraDoc()
{
    m_bHideType2 = true;
    m_bLookupBusy = false;
    m_descriptorPath = DescriptorPath(GetProfileString("Index", "Dir", ""));
}

CZelmoraDoc::~CZelmoraDoc() = default;

bool CZelmoraDoc::LoadTextFile(const std::string& path)
{
    // Only a regular file is read: a pipe or a device need never end.
    CFileHandle file = OpenRegularFile(path);
    if (!file.IsOpen())
        return false;

    m_textList.RemoveAll();
    CTextReader reader(file.Get(), path, kLoadBufferSize);
    char piece[kMaxPiece + 1];
    for (;;) {
        std::size_t n = reader.ReadLine(piece, kMaxPiece);
        if (n == 0)
            break;
        PumpOneMessage();
        if (piece[n - 1] == '\n')
            --n;
        m_textList.AddTail(std::string_view(piece, n));
    }
    return true;
}

void CZelmoraDoc::Serialize(CByteWriter& ar) const
{
    for (const std::string_view entry : m_resultList) {
        ar.Write(entry.data(), entry.size());
        ar.Write("\r\n", 2);
    }
}

void CZelmoraDoc::SaveResults(const std::string& path) const
{
    const std::string target = ResolveTarget(path);
    std::string tempPath;
    CFileHandle file = CreateTempBeside(target, path, tempPath);
    try {
        struct stat old;
        if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            static_cast<void>(::fchmod(file.Get(), old.st_mode & 07777));

        CByteWriter writer(file.Get(), path);
        Serialize(writer);
        writer.Flush();
        // Write-back errors surface here; after it the close cannot lose data.
        if (::fsync(file.Get()) != 0)
            ThrowErrno(CFileException::writeError, path, errno);
        file.Close();
        if (::rename(tempPath.c_str(), target.c_str()) != 0)
            ThrowErrno(CFileException::writeError, path, errno);
    } catch (...) {
        file.Close();
        ::unlink(tempPath.c_str());
        throw;
    }
    // Make the new name durable too; the file itself is already safe.
    CFileHandle dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        static_cast<void>(::fsync(dir.Get()));
}

void CZelmoraDoc::SetFirstWord(std::string_view word)
{
    CopyTerminated(m_firstWord, word);
}

void CZelmoraDoc::SetPhrase(std::string_view phrase)
{
    CopyTerminated(m_phrase, phrase);
}
