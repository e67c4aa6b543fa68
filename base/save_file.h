#pragma once
// Replaces a file in one step: the new content goes to a temporary file beside
// the target, which Commit() renames over it, so readers see the old file or
// the whole new one and a failed save leaves the old file as it was.
//
// A target that is a symbolic link is followed, link by link, to the file it
// names, and that file is replaced (created, for a dangling link); the link
// stays. Errors are CFileException naming the path as the caller gave it.

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string DirectoryOf(const std::string& path);

// The file a save to `path` replaces: symbolic links followed (a relative link
// from its own folder) until a name that is no link or does not exist.
// Throws CFileException (ELOOP) after too many links.
std::string ResolveSaveTarget(const std::string& path);

// What the temporary name of a save tells: whose file it stands for and which
// process made it.
struct CTempName {
    std::string target;  // the target's file name (its start, when it is long)
    pid_t pid = 0;
};

// The one naming of temporary files: "." + target name + "." + pid + "." +
// serial + ".tmp", in the target's folder. Gives nothing for other names.
std::optional<CTempName> ParseTempName(std::string_view fileName);

class CSaveFile {
public:
    // Resolves the target, removes the temporary files that killed saves of
    // it left (see RemoveStaleTemporaries), and creates the temporary file
    // (mode 0666 less the umask, or the mode of the file it replaces). A
    // target that exists and is not a regular file is refused.
    explicit CSaveFile(std::string path);
    ~CSaveFile();  // removes the temporary file unless committed
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    int Handle() const { return m_fd; }
    const std::string& Path() const { return m_strPath; }
    const std::string& TargetPath() const { return m_strTarget; }
    const std::string& TempPath() const { return m_strTemp; }

    void Write(const void* data, std::size_t size);
    void Write(std::string_view data) { Write(data.data(), data.size()); }

    // Makes the content durable and closes the file; no write after it.
    void Sync();
    // Sync(), then renames the temporary file over the target and makes the
    // rename durable (unless the caller syncs the folder itself after several
    // renames). After it the destructor leaves the files alone.
    void Commit(bool syncFolder = true);
    // Gives up the temporary file: the destructor no longer removes it.
    void Release();

    // Removes the temporary files that saves of `path` left behind when their
    // process died (its pid no longer runs). Failures are ignored.
    static void RemoveStaleTemporaries(const std::string& path);

private:
    static void RemoveStaleTemporariesOf(const std::string& target);
    void Forget() noexcept;

    std::string m_strPath;
    std::string m_strTarget;
    std::string m_strTemp;
    int m_fd = -1;
    int m_nSlot = -1;  // in the table that RemoveTempFilesAtSignal() walks
    bool m_bDone = false;
};

// Removes the temporary file of every save still open, and the paths added
// below. Only async-signal-safe calls: a handler of SIGINT, SIGTERM or SIGHUP
// calls it before the process ends.
void RemoveTempFilesAtSignal() noexcept;

// Adds a file, or a folder that is removed when empty, to what
// RemoveTempFilesAtSignal() removes; gives a slot for the removal from the
// table, or -1 when the table is full.
int RemoveAtSignal(const std::string& path);
void KeepAtSignal(int slot) noexcept;

// Holds back SIGINT, SIGTERM and SIGHUP while it lives: between the making of
// a file and its entry in the table, or while files change from one state to
// the next, a handler must not run half way.
class CCleanupSignalsDeferred {
public:
    CCleanupSignalsDeferred();
    ~CCleanupSignalsDeferred();
    CCleanupSignalsDeferred(const CCleanupSignalsDeferred&) = delete;
    CCleanupSignalsDeferred& operator=(const CCleanupSignalsDeferred&) = delete;

private:
    sigset_t m_old;
};

// For a program: SIGINT, SIGTERM and SIGHUP (unless ignored, as under nohup)
// call RemoveTempFilesAtSignal() and then end the process as the signal would.
void RemoveTempFilesOnSignals();

// Syncs a folder so that renames in it survive a crash; a file system that
// cannot sync a folder loses nothing by the failure.
void SyncDirectory(const std::string& folder) noexcept;
