#pragma once
// Permission bits do not bind the superuser, and CI runs the suite as root.
// While a CUnprivileged lives, a root process checks permissions as the user
// "nobody" (its effective ids only, so they come back at the end); for any
// other user it changes nothing. The folders in `reachable` are opened to
// others for reading and walking, so nobody can reach a test's fixture in its
// owner-only temporary folder; the files and folders in `owned` become
// nobody's, so that their owner's permission bits are the ones that count, as
// they do for the user who made them.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

class CUnprivileged {
public:
    explicit CUnprivileged(std::initializer_list<std::filesystem::path> reachable = {},
                           std::initializer_list<std::filesystem::path> owned = {})
    {
        if (::geteuid() != 0)
            return;
        namespace fs = std::filesystem;
        for (const fs::path& folder : reachable)
            fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read |
                                        fs::perms::group_exec, fs::perm_options::add);
        uid_t uid = 65534;
        gid_t gid = 65534;
        if (const passwd* pUser = ::getpwnam("nobody")) {
            uid = pUser->pw_uid;
            gid = pUser->pw_gid;
        }
        for (const fs::path& path : owned) {
            if (::chown(path.c_str(), uid, gid) != 0)
                ADD_FAILURE() << "cannot give " << path << " to nobody";
        }
        // The group first: without root's uid it could not be changed.
        if (::setegid(gid) != 0 || ::seteuid(uid) != 0) {
            ADD_FAILURE() << "cannot take the ids of nobody";
            Restore();
            return;
        }
        m_bDropped = true;
    }
    ~CUnprivileged()
    {
        if (m_bDropped)
            Restore();
    }
    CUnprivileged(const CUnprivileged&) = delete;
    CUnprivileged& operator=(const CUnprivileged&) = delete;

private:
    static void Restore()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            ADD_FAILURE() << "cannot take root's ids back";
    }

    bool m_bDropped = false;
};
