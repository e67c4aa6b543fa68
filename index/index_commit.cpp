/*
 * Puts a new index into a folder as one change that a later build can finish if it is cut short.
 * Open takes the lock, completes or abandons what an earlier journal describes and clears dead
 * temporaries. WriteFile and WriteDescriptor then fill temporary files gathered in m_files,
 * without touching the final names. Commit writes a journal under the descriptor's name, renames
 * the index files into place, removes stale ones and renames the real descriptor over the journal
 * last. Files are recognised by device and inode number, which a rename keeps, so Recover can tell
 * a finished rename from a pending one.
 */
#include "index/index_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <exception>
#include <filesystem>
#include <utility>

#include "base/byte_writer.h"
#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "index/index_paths.h"

namespace fs = std::filesystem;

namespace {

// The journal's first line: what a lookup reads to tell it from a descriptor.
constexpr std::string_view kJournalFirstLine =
    "; An index build stopped here while it put a new index in place.\n";
constexpr std::string_view kJournalSection = "[Commit]";
// Far more than a journal of 28 index files takes.
constexpr std::size_t kMaxJournalBytes = 1 << 20;
// Names of the temporary files of an earlier builder: ".zelmora-idxgen.PID.N.new".
constexpr std::string_view kOldTempPrefix = ".zelmora-idxgen.";

// Device and inode together name one file, whatever path or hard link leads to it. The pair 0:0 is
// what a journal entry keeps when its File line is absent or cannot be parsed.
struct CFileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const CFileId&) const = default;
};

// With `follow` a symbolic link yields the identity of its target, without it that of the link
// itself. On failure errno is still the one from stat or lstat, and callers report it.
std::optional<CFileId> IdOf(const std::string& path, bool follow)
{
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return std::nullopt;
    return CFileId{st.st_dev, st.st_ino};
}

std::string Describe(const CFileId& id) { return std::to_string(id.dev) + ":" + std::to_string(id.ino); }

// Reverses Describe: "2049:131" gives device 2049 and inode 131. Text without a colon gives no
// identity.
std::optional<CFileId> ParseId(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    // stoull throws when a part has no number or one out of range; both end as "no identity"
    // rather than as a failed build.
    try {
        return CFileId{static_cast<dev_t>(std::stoull(std::string(text.substr(0, colon)))),
                       static_cast<ino_t>(std::stoull(std::string(text.substr(colon + 1))))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// "process 1234 on host, started 2026-01-31 12:00:00 UTC"
std::string DescribeThisBuild()
{
    // One byte less than the array is offered to gethostname, so the zeroed last byte ends even a
    // host name that was cut short.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    char when[64] = {};
    if (::gmtime_r(&now, &utc) != nullptr)
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    std::string text = "process " + std::to_string(::getpid());
    if (host[0] != '\0')
        text.append(" on ").append(host);
    if (when[0] != '\0')
        text.append(", started ").append(when);
    return text;
}

// Leftovers of an earlier builder's temporary naming: ".zelmora-idxgen.PID.N.new" or ".old".
bool IsOldTempName(std::string_view name)
{
    if (!name.starts_with(kOldTempPrefix) || !(name.ends_with(".new") || name.ends_with(".old")))
        return false;
    // The 4 is the length of ".new" or ".old". When the suffix shares the prefix's final dot, as
    // in the prefix followed by "new", the count wraps to a huge number and substr cuts it to the
    // rest, "new"; that has no dot, so the name is refused below.
    const std::string_view middle = name.substr(kOldTempPrefix.size(), name.size() - kOldTempPrefix.size() - 4);
    const std::size_t dot = middle.find('.');
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A middle of "1234.2" passes as "1234" and "2". A second dot would land in the last part and
    // fail the digit test.
    return dot != std::string_view::npos && digits(middle.substr(0, dot)) && digits(middle.substr(dot + 1));
}

// Decides what RemoveDeadTemporaries deletes, so it must stay narrow: a name that ParseTempName
// takes apart counts only when its target is an index file or the descriptor. Temporaries for
// other targets stay.
bool IsBuildTempName(std::string_view name)
{
    if (IsOldTempName(name))
        return true;
    const std::optional<CTempName> temp = ParseTempName(name);
    return temp && (IsIndexFileName(temp->target) || temp->target == kDescriptorName);
}

// Every name in a folder; throws when it cannot be read.
std::vector<std::string> FolderNames(const std::string& dir)
{
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr)
        ThrowErrno(CFileException::readError, dir, errno);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(folder);
    // readdir gives names in no fixed order; sorting makes removals, and the steps reported for
    // them, come in the same order on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// One Name, Temp, File group of the journal: where the file belongs, where it was waiting, and the
// identity by which it is known in either place.
struct CJournalEntry {
    std::string name;  // in the index folder
    std::string temp;  // a bare name lies in the index folder
    CFileId id;
};

struct CJournal {
    std::string build;
    std::vector<CJournalEntry> entries;  // the descriptor last
};

// Reads `limit` bytes at most; false when the file cannot be opened.
bool ReadStart(const std::string& path, std::size_t limit, std::string& text)
{
    CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return false;
    text.resize(limit);
    std::size_t have = 0;
    // read may deliver less than was asked for, so the loop goes on until the limit or the end of
    // the file; `text` is then cut to the bytes that came.
    while (have < limit) {
        const ssize_t got = ::read(fd.Get(), text.data() + have, limit - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return true;
}

// The first short read dismisses an ordinary descriptor without loading it; only a file with the
// exact first line is opened again and parsed. No value means "not a journal".
std::optional<CJournal> ReadJournal(const std::string& path)
{
    std::string text;
    if (!ReadStart(path, kJournalFirstLine.size(), text) || text != kJournalFirstLine)
        return std::nullopt;
    if (!ReadStart(path, kMaxJournalBytes, text))
        return std::nullopt;
    CJournal journal;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        if (line.starts_with('[')) {
            // Any other section header switches parsing off again, so keys count only below
            // [Commit]. The comment lines above it are passed over.
            inSection = line == kJournalSection;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "Build") {
            journal.build = value;
        } else if (key == "Name") {
            // Name opens a new entry, and the Temp and File lines that follow fill the latest one.
            // Journal() must therefore write Name first in each group; a Temp or File before the
            // first Name is dropped.
            journal.entries.push_back({std::string(value), {}, {}});
        } else if (!journal.entries.empty() && key == "Temp") {
            journal.entries.back().temp = value;
        } else if (!journal.entries.empty() && key == "File") {
            if (const std::optional<CFileId> id = ParseId(value))
                journal.entries.back().id = *id;
        }
    }
    return journal;
}

}  // namespace

// A new file waiting under its temporary name. `name` is the name in the index folder, while
// `save` knows the temporary path and the resolved target, which can lie elsewhere when the name
// is a link.
struct CIndexCommit::CNewFile {
    std::string name;
    std::unique_ptr<CSaveFile> save;
};

// The lock is an open file description lock, so that two builds in one
// process exclude each other too. The file is removed while it is held, and a
// build that locked a file no longer in the folder tries again.
struct CIndexCommit::CLock {
    std::string path;
    CFileHandle fd;
    int slot = -1;

    CLock() = default;
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;
    ~CLock()
    {
        // Out of the table first: a handler must never remove the lock file
        // of the build that comes next.
        KeepAtSignal(slot);
        ::unlink(path.c_str());
    }
};

// Makes the output folder along with missing parents, and remembers just those it made itself, so
// that a failed build can take them away again.
CIndexCommit::CIndexCommit(std::string dir) : m_dir(std::move(dir))
{
    if (m_dir.empty())
        throw CFileException(CFileException::badPath, m_dir, "no output folder given");
    fs::path cur(m_dir);
    // Drops trailing slashes: "out/idx/" has no file name and becomes "out/idx". A bare root has
    // no relative part, which ends the loop.
    while (!cur.has_filename() && cur.has_relative_path())
        cur = cur.parent_path();
    std::vector<std::string> missing;
    // Climbs until something exists. With only "a" present, "a/b/c" collects "a/b/c" and then
    // "a/b"; the list is walked backwards below, since mkdir needs the parent first. A relative
    // path ends at an empty parent, the working directory.
    for (;;) {
        struct stat st {};
        if (::stat(cur.c_str(), &st) == 0)
            break;
        if (errno != ENOENT)
            ThrowErrno(CFileException::accessDenied, cur.string(), errno);
        missing.push_back(cur.string());
        const fs::path parent = cur.parent_path();
        if (parent.empty() || parent == cur)
            break;
        cur = parent;
    }
    try {
        // Cleanup signals wait here, so none can arrive between making a folder and entering it in
        // the table.
        const CCleanupSignalsDeferred deferred;
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (::mkdir(it->c_str(), 0777) == 0) {
                m_createdFolders.push_back(*it);
                // EEXIST means that someone else made the folder since the check above. It is not
                // recorded, so it is not removed on failure.
                m_createdSlots.push_back(RemoveAtSignal(*it));
            } else if (errno != EEXIST) {
                ThrowErrno(CFileException::writeError, *it, errno);
            }
        }
        struct stat st {};
        if (::stat(m_dir.c_str(), &st) != 0)
            ThrowErrno(CFileException::accessDenied, m_dir, errno);
        if (!S_ISDIR(st.st_mode))
            ThrowErrno(CFileException::badPath, m_dir, ENOTDIR);
        // Making, renaming and removing entries needs both write and search permission on the
        // folder.
        if (::access(m_dir.c_str(), W_OK | X_OK) != 0)
            ThrowErrno(CFileException::accessDenied, m_dir, errno);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the folders are undone
        // here. They were recorded from the outside in, so the reverse order empties each one
        // before its parent; rmdir leaves a folder that holds anything.
        for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
            ::rmdir(it->c_str());
        for (int slot : m_createdSlots)
            KeepAtSignal(slot);
        throw;
    }
}

CIndexCommit::~CIndexCommit()
{
    // Temporary files and the lock file go before the folders made for them.
    m_files.clear();
    m_pLock.reset();
    // The flag is set once the commit is complete or its journal has to stay for a later build.
    // Otherwise the folders made for this run go, the deepest first.
    if (!m_bKeepFolders) {
        for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
            ::rmdir(it->c_str());
    }
    for (int slot : m_createdSlots)
        KeepAtSignal(slot);
}

std::string CIndexCommit::PathOf(std::string_view name) const { return (fs::path(m_dir) / name).string(); }

// A hook may throw to stop the build, so where a Step stands relative to its action fixes the
// state in which the folder is left.
void CIndexCommit::Step(std::string_view what) const
{
    if (m_stepHook)
        m_stepHook(what);
}

// The dictionary check comes first, while nothing in the folder has been changed. Only then come
// the lock, the recovery and the cleanup, in that order. Must run before Commit, whose journal
// records m_strBuild.
void CIndexCommit::Open(const std::vector<std::string>& dictionaries)
{
    // Every file of the folder that the build may replace or remove, through
    // a link or not: a dictionary among them would be lost.
    std::vector<std::pair<CFileId, std::string>> owned;
    for (const std::string& name : FolderNames(m_dir)) {
        if (!IsIndexFileName(name) && name != kDescriptorName && name != kLockName && !IsBuildTempName(name))
            continue;
        // Both views are needed: an index name may be a link to a dictionary, and a dictionary may
        // be given as a link to an index file. Hard links match too, since they share the inode.
        for (const bool follow : {false, true}) {
            if (const std::optional<CFileId> id = IdOf(PathOf(name), follow))
                owned.emplace_back(*id, name);
        }
    }
    for (const std::string& dictionary : dictionaries) {
        for (const bool follow : {false, true}) {
            const std::optional<CFileId> id = IdOf(dictionary, follow);
            // A dictionary that cannot be examined has no identity and matches nothing here.
            const auto same = std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return id && o.first == *id; });
            if (same != owned.end())
                throw CFileException(CFileException::badPath, dictionary,
                                     "the same file as " + PathOf(same->second) +
                                         ", which the build would replace or remove; move the dictionary out of "
                                         "the index folder");
        }
    }

    auto lock = std::make_unique<CLock>();
    lock->path = PathOf(kLockName);
    const std::string build = DescribeThisBuild();
    // The lock file made here goes into the table before a handler can run.
    std::optional<CCleanupSignalsDeferred> deferred(std::in_place);
    for (int attempt = 0;; ++attempt) {
        // O_NOFOLLOW makes the open fail on a symbolic link, so the ftruncate further down cannot
        // empty the file that a link points to.
        lock->fd = CFileHandle(::open(lock->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!lock->fd.IsOpen())
            ThrowErrno(CFileException::writeError, lock->path, errno);
        // The zeroed start and length cover the whole file however long it grows, and an open file
        // description lock requires l_pid to be 0.
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        if (::fcntl(lock->fd.Get(), F_OFD_SETLK, &range) != 0) {
            // These two codes say that someone else holds a conflicting lock; any other code is a
            // failure of the call itself.
            if (errno != EAGAIN && errno != EACCES)
                ThrowErrno(CFileException::writeError, lock->path, errno);
            std::string holder;
            char text[512];
            const ssize_t got = ::pread(lock->fd.Get(), text, sizeof text, 0);
            if (got > 0)
                holder.assign(text, static_cast<std::size_t>(got));
            // The holder writes its text only after it has the lock, so the file can still be
            // empty here and the message then names no process.
            holder = holder.empty() ? "another build" : "another build (" + holder + ")";
            throw CFileException(CFileException::accessDenied, m_dir,
                                 holder + " is writing an index into this folder; run again when it has ended");
        }
        // Between open and lock the name may have been removed or given to a new file. The lock
        // counts only if the name still leads to the file held open; otherwise the loop opens the
        // name afresh.
        const std::optional<CFileId> named = IdOf(lock->path, false);
        struct stat held {};
        if (named && ::fstat(lock->fd.Get(), &held) == 0 && *named == CFileId{held.st_dev, held.st_ino})
            break;
        if (attempt == 100)
            throw CFileException(CFileException::accessDenied, lock->path, "the lock file keeps changing");
    }
    lock->slot = RemoveAtSignal(lock->path);
    deferred.reset();
    // Only for the message of a build that finds the lock taken.
    if (::ftruncate(lock->fd.Get(), 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(lock->fd.Get(), build.data(), build.size(), 0);
    }
    m_pLock = std::move(lock);
    m_strBuild = build;

    // Recovery must come before the cleanup: the temporary files that a journal names are the very
    // ones RemoveDeadTemporaries would delete.
    Recover();
    RemoveDeadTemporaries();
}

// Replays the rest of a commit from its journal: index files first, then stale files, then the
// descriptor. Entries already renamed are accepted as they are, so a recovery that was itself cut
// short can be run again.
void CIndexCommit::Recover() const
{
    const std::string descriptor = PathOf(kDescriptorName);
    const std::optional<CJournal> journal = ReadJournal(descriptor);
    if (!journal)
        return;
    const auto place = [&](const CJournalEntry& entry) {
        const std::string target = ResolveSaveTarget(PathOf(entry.name));
        const std::string temp =
            entry.temp.find('/') == std::string::npos ? PathOf(entry.temp) : entry.temp;
        // The identity must match as well as the path, so a different file that now has the
        // temporary name is not put in place.
        if (IdOf(temp, false) == entry.id) {
            if (::rename(temp.c_str(), target.c_str()) != 0)
                ThrowErrno(CFileException::writeError, PathOf(entry.name), errno);
            return true;
        }
        return IdOf(target, true) == entry.id;  // renamed before the stop
    };
    std::vector<std::string> names;
    for (const CJournalEntry& entry : journal->entries) {
        if (entry.name == kDescriptorName)
            continue;
        // A file of the stopped build is gone: this build replaces them all.
        if (entry.temp.empty() || !place(entry))
            return;
        names.push_back(entry.name);
    }
    RemoveStaleIndexFiles(names);
    SyncDirectory(m_dir);
    // The descriptor's rename overwrites the journal. It waits until the index files are synced,
    // so that a crash before it still finds the journal to work from.
    for (const CJournalEntry& entry : journal->entries) {
        if (entry.name == kDescriptorName && !entry.temp.empty())
            place(entry);
    }
}

void CIndexCommit::RemoveDeadTemporaries() const
{
    // The lock is held: every temporary file of a build here is of one that
    // is gone.
    for (const std::string& name : FolderNames(m_dir)) {
        if (IsBuildTempName(name))
            ::unlink(PathOf(name).c_str());
    }
}

void CIndexCommit::RemoveStaleIndexFiles(const std::vector<std::string>& keep) const
{
    // Index files in either letter case: the lookup opens any of them.
    for (const std::string& name : FolderNames(m_dir)) {
        // `keep` is compared with exact letter case, so an old file whose name differs from a new
        // one only in case is removed as well.
        if (!IsIndexFileName(name) || std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        const std::string path = PathOf(name);
        struct stat st {};
        // A folder or other special entry with an index file's name is left alone. For a link,
        // unlink removes the link and not its target.
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        Step("remove " + name);
        // ENOENT is no failure: the file is gone, which is the state wanted.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            ThrowErrno(CFileException::writeError, path, errno);
    }
}

// Fills a temporary file; whatever `name` holds now stays in use until Commit. If the body throws,
// the file never enters m_files and so takes no part in the commit.
void CIndexCommit::WriteFile(std::string_view name, const std::function<void(CByteWriter&)>& writeBody)
{
    auto file = std::make_unique<CSaveFile>(PathOf(name));
    Step("write " + std::string(name));
    CByteWriter writer(file->Handle(), file->Path());
    writeBody(writer);
    // The writer buffers, so its last bytes must reach the file before Sync can make them durable.
    writer.Flush();
    file->Sync();
    m_files.push_back({std::string(name), std::move(file)});
}

// Call it after the last WriteFile, since it lists the files that m_files holds at this moment.
// The added section has a Descriptor line with this file's own identity, then Index0, Index1 and
// so on, each as device:inode.
void CIndexCommit::WriteDescriptor(const std::string& text)
{
    auto file = std::make_unique<CSaveFile>(PathOf(kDescriptorName));
    Step("write " + std::string(kDescriptorName));
    // Renames keep these identities: the committed files have them.
    struct stat self {};
    if (::fstat(file->Handle(), &self) != 0)
        ThrowErrno(CFileException::writeError, file->Path(), errno);
    std::string body = text;
    // Without a line end here, the section header would be glued to the caller's last line.
    if (!body.empty() && body.back() != '\n')
        body += '\n';
    body.append("[").append(kBuildSection).append("]\nDescriptor=");
    body += Describe(CFileId{self.st_dev, self.st_ino}) + "\n";
    int nIndex = 0;
    for (const CNewFile& index : m_files) {
        if (index.name == kDescriptorName)
            continue;
        const std::optional<CFileId> id = IdOf(index.save->TempPath(), false);
        if (!id)
            ThrowErrno(CFileException::writeError, index.save->TempPath(), errno);
        body += "Index" + std::to_string(nIndex++) + "=" + Describe(*id) + "\n";
    }
    file->Write(body);
    file->Sync();
    m_files.push_back({std::string(kDescriptorName), std::move(file)});
}

// Produces the text that ReadJournal parses, with the descriptor's group last. The temporary files
// must still be under their temporary names, because their identities are looked up there.
std::string CIndexCommit::Journal() const
{
    std::string text(kJournalFirstLine);
    text += "; Run zelmora-idxgen into this folder again: it completes the change.\n";
    text += kJournalSection;
    text += "\nBuild=" + m_strBuild + "\n";
    std::vector<const CNewFile*> order;
    for (const CNewFile& file : m_files) {
        if (file.name != kDescriptorName)
            order.push_back(&file);
    }
    for (const CNewFile& file : m_files) {
        if (file.name == kDescriptorName)
            order.push_back(&file);
    }
    for (const CNewFile* file : order) {
        const std::string& temp = file->save->TempPath();
        // A bare name is later resolved against the index folder. A temporary file elsewhere is
        // recorded as an absolute path, which does not depend on the next build's working
        // directory; its slash is how Recover tells the two forms apart.
        std::string recorded = DirectoryOf(temp) == DirectoryOf(PathOf(file->name))
                                   ? fs::path(temp).filename().string()
                                   : fs::absolute(temp).string();
        // ReadJournal splits at line ends, so such a path would be read back cut short.
        if (recorded.find_first_of("\r\n") != std::string::npos)
            throw CFileException(CFileException::badPath, temp, "a line break in the path");
        const std::optional<CFileId> id = IdOf(temp, false);
        if (!id)
            ThrowErrno(CFileException::writeError, temp, errno);
        text += "Name=" + file->name + "\nTemp=" + recorded + "\nFile=" + Describe(*id) + "\n";
    }
    return text;
}

// A failure before journal.Commit() leaves the old descriptor and index files in place. After it,
// the way is only forward: the journal stays until the new descriptor takes its name.
void CIndexCommit::Commit()
{
    // SIGINT, SIGTERM and SIGHUP wait while the folder changes from one index
    // to the other.
    const CCleanupSignalsDeferred deferred;
    CSaveFile journal(PathOf(kDescriptorName));
    journal.Write(Journal());
    journal.Sync();
    Step("journal");
    journal.Commit();

    // From here the folder holds the journal: every file is kept for the
    // next build to complete the commit, whatever fails.
    try {
        std::vector<std::string> names;
        for (CNewFile& file : m_files) {
            if (file.name == kDescriptorName)
                continue;
            Step("rename " + file.name);
            file.save->Commit(false);
            names.push_back(file.name);
        }
        // Runs after the renames, with their names as the list to keep, so what goes is what the
        // new index has no file for.
        RemoveStaleIndexFiles(names);
        // Every index file is in place for good before the journal goes.
        SyncDirectory(m_dir);
        // A file reached through a link was renamed in its target's folder, so syncing the index
        // folder does not cover that rename.
        for (CNewFile& file : m_files) {
            if (file.name != kDescriptorName && DirectoryOf(file.save->TargetPath()) != DirectoryOf(PathOf(file.name)))
                SyncDirectory(DirectoryOf(file.save->TargetPath()));
        }
        for (CNewFile& file : m_files) {
            if (file.name != kDescriptorName)
                continue;
            Step("descriptor");
            // This rename replaces the journal and so ends the change; from here the folder reads
            // as an ordinary index.
            file.save->Commit();
        }
    } catch (const CFileException& e) {
        // Must happen before the exception leaves: the destructor clears m_files, and the
        // temporary files named in the journal have to outlive this object.
        KeepForTheNextBuild();
        throw CFileException(e.m_cause, m_dir,
                             std::string("the new index is only partly in place (") + e.what() +
                                 "); lookups in this folder fail until a build into it completes the change");
    } catch (...) {
        KeepForTheNextBuild();
        throw;
    }
    m_bKeepFolders = true;
}

void CIndexCommit::KeepForTheNextBuild()
{
    for (CNewFile& file : m_files)
        file.save->Release();
    m_bKeepFolders = true;
}

// Needs at least the whole first line in `bytes`; a shorter piece of a journal gives false.
bool IsCommitJournal(std::string_view bytes) { return bytes.starts_with(kJournalFirstLine); }

// Asks about the lock without taking it, so the question cannot get in the way of a build that
// starts meanwhile. A lock file that is absent or cannot be opened counts as no build running.
bool IsIndexBuildRunning(const std::string& folder)
{
    const std::string path = (fs::path(folder) / CIndexCommit::kLockName).string();
    // O_NONBLOCK keeps the open from waiting if the name turns out to be a FIFO.
    const CFileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.IsOpen())
        return false;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    // F_OFD_GETLK overwrites `range`: l_type becomes F_UNLCK when a write lock could be had, and
    // otherwise describes the lock in the way.
    return ::fcntl(fd.Get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Gives the description of the build whose journal is in the descriptor's place, or nothing for an
// ordinary descriptor. A journal also stands there while a commit is still under way, so this
// alone does not tell a stopped build from a running one.
std::optional<std::string> InterruptedBuild(const std::string& descriptorPath)
{
    if (descriptorPath.empty())
        return std::nullopt;
    std::optional<CJournal> journal = ReadJournal(descriptorPath);
    if (!journal)
        return std::nullopt;
    return journal->build.empty() ? std::string("an earlier build") : std::move(journal->build);
}
