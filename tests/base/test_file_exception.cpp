/*
 * Checks how a CFileException comes by its cause and its text. ThrowErrno is run over a table of
 * errno values, each with a cause the caller might guess, and the exception must carry the cause,
 * path, number and message that the row expects. Exceptions built directly, with no errno, are
 * checked apart from these for the text they take from the cause or from a reason passed in.
 */
#include "base/file_exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// The fallback goes into ThrowErrno and the cause is what must come out; the two differ where the
// errno itself settles the matter.
struct CErrnoCase {
    const char* name;
    CFileException::Cause fallback;
    int osError;
    CFileException::Cause cause;
    const char* message;
};

// GoogleTest finds this overload by the argument's type and prints the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const CErrnoCase& c, std::ostream* os) { *os << c.name; }

class ThrowErrnoTest : public ::testing::TestWithParam<CErrnoCase> {};

// The message gives the system's own reason, never the words of the cause
// that the caller guessed.
TEST_P(ThrowErrnoTest, NamesTheRealCause)
{
    const CErrnoCase& c = GetParam();
    try {
        ThrowErrno(c.fallback, "/dict/edict.txt", c.osError);
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_strFileName, "/dict/edict.txt");
        EXPECT_EQ(e.m_lOsError, c.osError);
        EXPECT_EQ(std::string(e.what()), std::string("/dict/edict.txt: ") + c.message);
    }
}

// A telling errno overrides the fallback: ENOTDIR turns accessDenied into badPath. EIO, EISDIR and
// the made-up 9999 leave the fallback as it was, and a number without a text of its own is shown
// as "system error 9999".
const CErrnoCase kErrnoCases[] = {
    {"NotADirectory", CFileException::accessDenied, ENOTDIR, CFileException::badPath, "not a directory"},
    {"NameTooLong", CFileException::readError, ENAMETOOLONG, CFileException::badPath, "file name too long"},
    {"LinkLoop", CFileException::writeError, ELOOP, CFileException::badPath, "too many levels of symbolic links"},
    {"Missing", CFileException::readError, ENOENT, CFileException::fileNotFound, "no such file or directory"},
    {"Denied", CFileException::readError, EACCES, CFileException::accessDenied, "permission denied"},
    {"NotPermitted", CFileException::writeError, EPERM, CFileException::accessDenied, "operation not permitted"},
    {"Full", CFileException::writeError, ENOSPC, CFileException::diskFull, "no space left on device"},
    {"Quota", CFileException::writeError, EDQUOT, CFileException::diskFull, "disk quota exceeded"},
    {"TooBig", CFileException::writeError, EFBIG, CFileException::tooLarge, "file too large"},
    {"InputOutput", CFileException::readError, EIO, CFileException::readError, "input/output error"},
    {"IsADirectory", CFileException::writeError, EISDIR, CFileException::writeError, "is a directory"},
    {"Unknown", CFileException::readError, 9999, CFileException::readError, "system error 9999"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ThrowErrnoTest, ::testing::ValuesIn(kErrnoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileExceptionTest, WithoutAnErrnoTheCauseOrTheGivenReasonSpeaks)
{
    EXPECT_STREQ(CFileException(CFileException::endOfFile, "x.idx").what(), "x.idx: unexpected end of file");
    EXPECT_STREQ(CFileException(CFileException::badFormat, "").what(), "(unnamed file): invalid data");
    // A given reason replaces the cause's phrase in the text but leaves m_cause as passed;
    // m_lOsError stays 0 when no system error is involved.
    const CFileException given(CFileException::tooLarge, "d.txt", "too many lines");
    EXPECT_STREQ(given.what(), "d.txt: too many lines");
    EXPECT_EQ(given.m_cause, CFileException::tooLarge);
    EXPECT_EQ(given.m_strFileName, "d.txt");
    EXPECT_EQ(given.m_lOsError, 0);
}

}  // namespace
