/*
 * Gives a fuzz target a scratch folder of its own, the two dictionary texts and the report that
 * ends a run. The first Get() makes the folder, points XDG_CONFIG_HOME into it and registers its
 * removal, so it must come before the tested code looks for its profile. A failed set-up, write,
 * read or link ends in FuzzFail; abort() runs no exit handlers, so the folder stays behind after a
 * finding.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

// The index builder asks for huge pages for its tables; for the small inputs
// of a fuzz target each one would cost the zeroing of 2 MB. The targets run
// on small pages (the builder works the same on them).
const bool g_smallPages = ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;

std::string g_folderToRemove;

void RemoveFolderAtExit()
{
    std::error_code ec;
    // The error_code form reports a failure instead of throwing; an exception leaving an exit
    // handler would end in std::terminate.
    std::filesystem::remove_all(g_folderToRemove, ec);
}

}  // namespace

CFuzzFolder::CFuzzFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp() wants the six X at the end and overwrites them in place, so the string must be
    // writable. An empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelmora-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        FuzzFail(__FILE__, __LINE__, "cannot create the fuzz folder");
    m_strDir = pattern;
    ::setenv("XDG_CONFIG_HOME", (m_strDir + "/config").c_str(), 1);
    g_folderToRemove = m_strDir;
    std::atexit(RemoveFolderAtExit);
}

CFuzzFolder& CFuzzFolder::Get()
{
    static CFuzzFolder folder;
    return folder;
}

std::string CFuzzFolder::Path(std::string_view name) const
{
    return m_strDir + "/" + std::string(name);
}

std::string CFuzzFolder::Prefix() const
{
    return m_strDir + "/";
}

void CFuzzFolder::Write(std::string_view name, std::string_view bytes) const
{
    const std::string path = Path(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        FuzzFail(__FILE__, __LINE__, "cannot create a fuzz file");
    // write() may take only part of the bytes, so the rest goes round again. Empty input skips the
    // loop and leaves the file that O_TRUNC emptied.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            FuzzFail(__FILE__, __LINE__, "cannot write a fuzz file");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

std::string CFuzzFolder::Read(std::string_view name) const
{
    const std::string path = Path(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        FuzzFail(__FILE__, __LINE__, "cannot open a fuzz file");
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            FuzzFail(__FILE__, __LINE__, "cannot read a fuzz file");
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void CFuzzFolder::Link(std::string_view target, std::string_view name) const
{
    // symlink() fails on a name that exists, so an earlier link goes first; there may be none, so
    // the result of unlink() is not looked at.
    const std::string path = Path(name);
    ::unlink(path.c_str());
    if (::symlink(Path(target).c_str(), path.c_str()) != 0)
        FuzzFail(__FILE__, __LINE__, "cannot make a fuzz link");
}

void CFuzzFolder::Remove(std::string_view name) const
{
    ::unlink(Path(name).c_str());
}

void CFuzzFolder::MakeFolder(std::string_view name) const
{
    ::mkdir(Path(name).c_str(), 0700);
}

std::string WalkDictionary0()
{
    // IndexSeeds searches this text for phrases such as "lookup" (offset 35) to get its offsets; a
    // phrase changed here must change there too.
    std::string text =
        "apple n. \x82\xE8\x82\xF1\x82\xB2\r\n"
        "look up the word\r\n"
        "lookup\n"
        "look upon it\r\n"
        "Look up with a capital\r\n";
    text += std::string(9000, 'x') + "\r\n";
    text += "before\x1A after a Ctrl-Z\r\nlast line without end";
    return text;
}

std::string WalkDictionary1()
{
    return "one apple\r\ntwo apples\r\n";
}

void FuzzFail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}
