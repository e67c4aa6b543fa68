// The single-instance lock: a live holder of the profile's lock, a lock file
// left behind, and a lock that cannot be made, told apart.
#include "app/instance_lock.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

using EResult = CInstanceLock::EResult;

class InstanceLockTest : public CTempDirTest {
protected:
    std::string LockPath() const { return Path("profile/zelmora.lock"); }
    void SetUp() override
    {
        CTempDirTest::SetUp();
        std::filesystem::create_directories(Path("profile"));
    }

    // TryLock in a child process without the privileges of root (when the
    // tests run as root, which a read-only folder does not stop), with the
    // profile folder read-only. The child's exit code is the result, or 9
    // when it could not give its privileges up.
    int TryLockUnprivileged()
    {
        ::chmod(m_dir.c_str(), 0755);
        ::chmod(Path("profile").c_str(), 0555);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0) {
                constexpr uid_t kNobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(9);
            }
            CInstanceLock lock(LockPath());
            const EResult result = lock.TryLock();
            if (result == EResult::failed && lock.Error() != EACCES && lock.Error() != EROFS)
                ::_exit(8);
            ::_exit(static_cast<int>(result));
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        ::chmod(Path("profile").c_str(), 0755);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(InstanceLockTest, ALiveHolderOfThisProfileIsAnotherInstance)
{
    {
        CInstanceLock first(LockPath());
        ASSERT_EQ(first.TryLock(), EResult::acquired);
        CInstanceLock second(LockPath());
        EXPECT_EQ(second.TryLock(), EResult::heldByAnother);
        EXPECT_FALSE(second.IsLocked());
    }
    // Let go at the end: the file is gone and the next start takes it.
    EXPECT_FALSE(std::filesystem::exists(LockPath()));
    CInstanceLock next(LockPath());
    EXPECT_EQ(next.TryLock(), EResult::acquired);
}

// A file left by a process that is gone, or that names a running process
// (this one) which holds no lock on it: taken over.
TEST_F(InstanceLockTest, ALockFileNobodyHoldsIsTakenOver)
{
    for (const std::string& owner : {std::string("999999\nzelmora\nhost\n"),
                                     std::to_string(::getpid()) + "\nzelmora\n\n", std::string()}) {
        WriteFile("profile/zelmora.lock", owner);
        CInstanceLock lock(LockPath());
        EXPECT_EQ(lock.TryLock(), EResult::acquired) << owner;
    }
}

// A holder that locks the file as QLockFile does (an earlier version) counts.
TEST_F(InstanceLockTest, AFileLockedByAnEarlierVersionIsHeld)
{
    WriteFile("profile/zelmora.lock", "1\nzelmora\n\n");
    const int fd = ::open(LockPath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    CInstanceLock lock(LockPath());
    EXPECT_EQ(lock.TryLock(), EResult::heldByAnother);
    ::close(fd);
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeIsAnError)
{
    std::filesystem::create_directory(LockPath());
    CInstanceLock inPlaceOfAFolder(LockPath());
    EXPECT_EQ(inPlaceOfAFolder.TryLock(), EResult::failed);
    EXPECT_NE(inPlaceOfAFolder.Error(), 0);
    std::filesystem::remove(LockPath());

    CInstanceLock noFolder(Path("absent/zelmora.lock"));
    EXPECT_EQ(noFolder.TryLock(), EResult::failed);
    EXPECT_EQ(noFolder.Error(), ENOENT);
}

// A read-only profile folder: with no lock file in it the lock cannot be
// made; one left there still serves, and still keeps a second start out.
TEST_F(InstanceLockTest, AReadOnlyProfileFolder)
{
    EXPECT_EQ(TryLockUnprivileged(), static_cast<int>(EResult::failed));

    WriteFile("profile/zelmora.lock", "");
    ::chmod(LockPath().c_str(), 0644);
    EXPECT_EQ(TryLockUnprivileged(), static_cast<int>(EResult::acquired));

    const int fd = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(TryLockUnprivileged(), static_cast<int>(EResult::heldByAnother));
    ::close(fd);
}

}  // namespace
