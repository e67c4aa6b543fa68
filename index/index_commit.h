#pragma once
// The output folder of an index build: the lock that keeps a second build
// out, the repair of a commit that a crash interrupted, the removal of what
// dead builds left, and the commit that puts the new index in place so that a
// lookup never reads a mix of two builds.
//
// The commit first replaces wdxindex.ini by a journal: a descriptor without a
// FileID section, so that a lookup finds no dictionary and gives no line,
// whose [Commit] section names the build and every file still to rename.
// Then the index files are renamed into place and the earlier ones the new
// index lacks are removed; the rename of the new descriptor over the journal
// ends the commit. A crash leaves the earlier index, the new one or the
// journal; the next build into the folder completes a journal it finds.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CByteWriter;
class CSaveFile;

class CIndexCommit {
public:
    // Held by the build for its whole run, beside the index.
    static constexpr std::string_view kLockName = ".zelmora-idxgen.lock";

    // Called with a word for the step as each new file is begun ("write
    // NAME") and before each step of Commit() that changes the folder
    // ("journal", "rename NAME", "remove NAME", "descriptor"); a test stops
    // the process there.
    using StepHook = std::function<void(std::string_view step)>;

    // Creates the folder and its missing parents; they are removed again,
    // when empty, unless the commit is reached. Throws CFileException.
    explicit CIndexCommit(std::string dir);
    ~CIndexCommit();
    CIndexCommit(const CIndexCommit&) = delete;
    CIndexCommit& operator=(const CIndexCommit&) = delete;

    // Before anything is written: refuses a dictionary that is the same file
    // as one the build would write or remove; takes the lock, failing at once
    // when another build holds it; completes an interrupted commit; removes
    // the temporary files of builds that are gone.
    void Open(const std::vector<std::string>& dictionaries);

    // Writes one file of the new index under a temporary name.
    void WriteFile(std::string_view name, const std::function<void(CByteWriter&)>& writeBody);
    // Writes wdxindex.ini, after every index file: `text`, then the build's
    // section (kBuildSection) that names the files of this build.
    void WriteDescriptor(const std::string& text);

    // Puts the files written in place, wdxindex.ini last, and removes the
    // earlier index files that the new index does not have. SIGINT, SIGTERM
    // and SIGHUP wait until it is done.
    void Commit();

    void SetStepHook(StepHook hook) { m_stepHook = std::move(hook); }

private:
    struct CNewFile;
    struct CLock;

    std::string PathOf(std::string_view name) const;
    void Step(std::string_view what) const;
    void RemoveStaleIndexFiles(const std::vector<std::string>& keep) const;
    void RemoveDeadTemporaries() const;
    void Recover() const;
    std::string Journal() const;
    void KeepForTheNextBuild();

    std::string m_dir;
    std::string m_strBuild;  // names this build in the journal and the lock file
    std::vector<std::string> m_createdFolders;
    std::vector<int> m_createdSlots;  // the created folders' signal clean-up
    bool m_bKeepFolders = false;
    std::unique_ptr<CLock> m_pLock;
    std::vector<CNewFile> m_files;
    StepHook m_stepHook;
};

// The section of wdxindex.ini that ties it to the index files of its build:
// "Descriptor" the identity (device:inode) of wdxindex.ini itself, "Index0",
// "Index1", ... those of the index files. A reader of [FileID] passes over it;
// a copy of the folder changes every identity, which the first key tells.
inline constexpr std::string_view kBuildSection = "Build";

// True when `bytes` begin as the journal of a commit does.
bool IsCommitJournal(std::string_view bytes);

// True while a build holds the lock of the index folder `folder`.
bool IsIndexBuildRunning(const std::string& folder);

// For the lookup: when the descriptor at `descriptorPath` is the journal of an
// interrupted commit, the build it names ("process 1234 on host, started
// ..."); nothing otherwise.
std::optional<std::string> InterruptedBuild(const std::string& descriptorPath);
