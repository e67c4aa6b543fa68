#pragma once
// One instance per profile: a lock (flock) on a file in the profile's folder.
// The kernel lets it go when its process ends, however it ends, so a lock
// file that a dead process left, or whose process id another process now
// has, is taken over; only a live holder of this very file counts as another
// instance. The file holds "pid\nzelmora\nhost\n", as QLockFile writes it,
// so that an earlier version started meanwhile sees it held.

#include <string>
#include <utility>

class CInstanceLock {
public:
    enum class EResult {
        acquired,
        heldByAnother,  // a live instance holds the lock of this profile
        failed,         // the lock file cannot be made or locked: see Error()
    };

    explicit CInstanceLock(std::string path) : m_path(std::move(path)) {}
    ~CInstanceLock();  // lets go and removes the file
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    EResult TryLock();
    bool IsLocked() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    // The errno of a failed TryLock.
    int Error() const { return m_nError; }

private:
    std::string m_path;
    int m_fd = -1;
    int m_nError = 0;
};
