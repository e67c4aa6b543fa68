#include "base/text_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Pieces = std::vector<std::string>;

class TextReaderTest : public CTempDirTest {
protected:
    // Writes `content` to a file and opens it for reading.
    CFileHandle Open(const std::string& content)
    {
        const fs::path path = m_dir / "text";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        m_path = path.string();
        return CFileHandle(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    }

    static Pieces ReadAll(CTextReader& reader, std::size_t maxChars)
    {
        Pieces out;
        std::vector<char> buf(maxChars + 1);
        while (const std::size_t n = reader.ReadLine(buf.data(), maxChars)) {
            EXPECT_LE(n, maxChars);
            out.emplace_back(buf.data(), n);
            if (out.size() > 1000)
                break;  // a reader that never ends
        }
        return out;
    }

    static std::string ReadOne(CTextReader& reader, std::size_t maxChars = 100)
    {
        std::vector<char> buf(maxChars);
        return std::string(buf.data(), reader.ReadLine(buf.data(), maxChars));
    }

    std::string m_path;
};

struct ReadCase {
    const char* name;
    std::string content;
    std::size_t maxChars;
    Pieces expected;
};

const ReadCase kReadCases[] = {
    {"CrLfReadsAsLf", "one\r\ntwo\r\n", 100, {"one\n", "two\n"}},
    {"LfStaysLf", "one\ntwo\n", 100, {"one\n", "two\n"}},
    {"NoFinalLineEnd", "one\r\ntwo", 100, {"one\n", "two"}},
    {"EmptyFile", "", 100, {}},
    {"BlankLines", "\r\n\n\r\n", 100, {"\n", "\n", "\n"}},
    {"LoneCrStays", "a\rb\r\n", 100, {"a\rb\n"}},
    {"CrAtTheEndStays", "ab\r", 100, {"ab\r"}},
    {"CrCrLfKeepsTheFirstCr", "a\r\r\nb", 100, {"a\r\n", "b"}},
    {"CrBeforeCtrlZStays", "a\r\x1a\n", 100, {"a\r"}},
    {"CtrlZEndsTheFile", "ab\x1a" "cd\r\nef\n", 100, {"ab"}},
    {"CtrlZAfterALine", "ab\r\n\x1a" "cd\n", 100, {"ab\n"}},
    {"CtrlZFirst", "\x1a" "abc\n", 100, {}},
    {"NulIsAByteLikeAnyOther", "a\0b\n"s, 100, {"a\0b\n"s}},
    {"LongerThanMaxChars", "abcdefg\n", 3, {"abc", "def", "g\n"}},
    {"ExactlyMaxCharsThenLf", "abc\ndef", 3, {"abc", "\n", "def"}},
    {"ExactlyMaxCharsThenCrLf", "abc\r\ndef", 3, {"abc", "\n", "def"}},
    {"CrLfCountsAsOneChar", "ab\r\ncd", 3, {"ab\n", "cd"}},
    {"CrAtTheLimitBeforeOtherByte", "ab\rc\n", 3, {"ab\r", "c\n"}},
    {"MaxCharsOne", "a\r\nb", 1, {"a", "\n", "b"}},
    {"ManyCrLfs", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", 100, Pieces(9, "\n")},
};

class TextReaderReadTest : public TextReaderTest, public ::testing::WithParamInterface<ReadCase> {};

// Every buffer size and read size gives the same pieces: the tiny ones split
// a CR LF, a line and a Ctrl-Z run across block boundaries in every possible
// place.
TEST_P(TextReaderReadTest, PiecesDoNotDependOnTheBufferOrReadSize)
{
    const ReadCase& c = GetParam();
    for (std::size_t bufferSize : {1u, 2u, 3u, 4u, 5u, 7u, 16u, 4096u}) {
        for (std::size_t readSize : {0u, 1u, 2u, 3u, 5u}) {
            SCOPED_TRACE("buffer size " + std::to_string(bufferSize) + ", read size " + std::to_string(readSize));
            CFileHandle file = Open(c.content);
            ASSERT_TRUE(file.IsOpen());
            CTextReader reader(file.Get(), m_path, bufferSize);
            reader.SetReadSize(readSize);
            EXPECT_EQ(ReadAll(reader, c.maxChars), c.expected);
            // The end stays the end.
            char buf[8];
            EXPECT_EQ(reader.ReadLine(buf, sizeof buf), 0u);
        }
    }
}

// A read size smaller than the buffer: reads take no more than it asks, and
// what was read serves later seeks.
TEST_F(TextReaderTest, ReadSizeBoundsEachReadAndWhatIsBuffered)
{
    CFileHandle file = Open("aaaa\nbbbb\ncccc\ndddd\n");
    CTextReader reader(file.Get(), m_path, 4096);
    reader.SetReadSize(10);
    EXPECT_FALSE(reader.IsBuffered(0));
    EXPECT_EQ(ReadOne(reader), "aaaa\n");
    EXPECT_TRUE(reader.IsBuffered(0));
    EXPECT_TRUE(reader.IsBuffered(9));
    EXPECT_FALSE(reader.IsBuffered(10));
    reader.Seek(5);
    EXPECT_EQ(ReadOne(reader), "bbbb\n");
    EXPECT_EQ(ReadOne(reader), "cccc\n");  // read on
    EXPECT_TRUE(reader.IsBuffered(14));
    EXPECT_FALSE(reader.IsBuffered(4));
    reader.Seek(0);  // behind the buffer: read again
    EXPECT_EQ(ReadOne(reader), "aaaa\n");
    reader.SetReadSize(0);
    reader.Seek(100);
    reader.Seek(0);
    EXPECT_EQ(ReadOne(reader), "aaaa\n");
    EXPECT_TRUE(reader.IsBuffered(19));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReaderReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextReaderTest, SeekInsideAndOutsideTheBuffer)
{
    const std::string content = "line1\r\nline2\nline3\r\nline4";
    // Offsets: line1 0, line2 7, line3 13, line4 20.
    for (std::size_t bufferSize : {4u, 64u * 1024u}) {
        SCOPED_TRACE("buffer size " + std::to_string(bufferSize));
        CFileHandle file = Open(content);
        CTextReader reader(file.Get(), m_path, bufferSize);
        EXPECT_EQ(ReadOne(reader), "line1\n");
        reader.Seek(13);
        EXPECT_EQ(ReadOne(reader), "line3\n");
        reader.Seek(7);  // backwards
        EXPECT_EQ(ReadOne(reader), "line2\n");
        reader.Seek(20);
        EXPECT_EQ(ReadOne(reader), "line4");
        EXPECT_EQ(ReadOne(reader), "");
        reader.Seek(2);  // into a line
        EXPECT_EQ(ReadOne(reader), "ne1\n");
        reader.Seek(6);  // onto the LF of a CR LF
        EXPECT_EQ(ReadOne(reader), "\n");
        reader.Seek(5);  // onto the CR of a CR LF
        EXPECT_EQ(ReadOne(reader), "\n");
        reader.Seek(0);
        EXPECT_EQ(ReadOne(reader), "line1\n");
    }
}

TEST_F(TextReaderTest, SeekAtOrPastTheEndReadsNothing)
{
    CFileHandle file = Open("abc\n");
    CTextReader reader(file.Get(), m_path, 64);
    EXPECT_EQ(ReadOne(reader), "abc\n");
    reader.Seek(4);
    EXPECT_EQ(ReadOne(reader), "");
    reader.Seek(1000000);
    EXPECT_EQ(ReadOne(reader), "");
    reader.Seek(1);
    EXPECT_EQ(ReadOne(reader), "bc\n");
}

// Reading up to the physical end moves the kept bytes to the front of the
// buffer; a seek back into them afterwards must read what the file holds there.
TEST_F(TextReaderTest, SeekAfterTheEndOfAFileWithoutLastLineEnd)
{
    struct Case {
        std::string content;
        std::int64_t offset;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 3, ""},
        {"abc", 2, "c"},
        {"ab\r", 2, "\r"},
        {"ab\r", 3, ""},
        {"x\r\nabc", 5, "c"},
        {"x\r\nabc", 6, ""},
    };
    for (const Case& c : cases) {
        for (std::size_t bufferSize : {2u, 3u, 4096u}) {
            SCOPED_TRACE(testing::PrintToString(c.content) + " offset " + std::to_string(c.offset) +
                         ", buffer size " + std::to_string(bufferSize));
            CFileHandle file = Open(c.content);
            CTextReader reader(file.Get(), m_path, bufferSize);
            while (!ReadOne(reader).empty()) {
            }
            reader.Seek(c.offset);
            EXPECT_EQ(ReadOne(reader), c.expected);
            EXPECT_EQ(ReadOne(reader), "");
        }
    }
}

TEST_F(TextReaderTest, SeekClearsTheEndAtACtrlZ)
{
    for (std::size_t bufferSize : {2u, 4096u}) {
        CFileHandle file = Open("ab\x1a" "cd\r\n");
        CTextReader reader(file.Get(), m_path, bufferSize);
        EXPECT_EQ(ReadOne(reader), "ab");
        EXPECT_EQ(ReadOne(reader), "");
        reader.Seek(3);
        EXPECT_EQ(ReadOne(reader), "cd\n");
        reader.Seek(0);
        EXPECT_EQ(ReadOne(reader), "ab");
        EXPECT_EQ(ReadOne(reader), "");
    }
}

TEST_F(TextReaderTest, StartsAtTheDescriptorsPosition)
{
    for (std::size_t bufferSize : {3u, 4096u}) {
        SCOPED_TRACE("buffer size " + std::to_string(bufferSize));
        CFileHandle file = Open("skip\nread\n");
        ASSERT_EQ(::lseek(file.Get(), 5, SEEK_SET), 5);
        CTextReader reader(file.Get(), m_path, bufferSize);
        EXPECT_EQ(ReadOne(reader), "read\n");
        reader.Seek(0);
        EXPECT_EQ(ReadOne(reader), "skip\n");
        reader.Seek(7);
        EXPECT_EQ(ReadOne(reader), "ad\n");
    }
}

// A seek that lands inside the block read last is served from it; the lookup
// relies on that to read many lines of one block with no system call.
TEST_F(TextReaderTest, SeekInsideTheBlockIsServedFromTheBuffer)
{
    CFileHandle file = Open("aaaa\nbbbb\ncccc\n");
    CTextReader reader(file.Get(), m_path, 4096);
    EXPECT_EQ(ReadOne(reader), "aaaa\n");
    // Change the file behind the reader's back.
    {
        CFileHandle writer(::open(m_path.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_EQ(::pwrite(writer.Get(), "XXXX\nYYYY\nZZZZ\n", 15, 0), 15) << std::strerror(errno);
    }
    reader.Seek(10);
    EXPECT_EQ(ReadOne(reader), "cccc\n");
    reader.Seek(100);  // outside: the file is read again
    reader.Seek(5);
    EXPECT_EQ(ReadOne(reader), "YYYY\n");
}

TEST_F(TextReaderTest, NegativeSeekThrowsSeekError)
{
    CFileHandle file = Open("abc\n");
    CTextReader reader(file.Get(), m_path, 4);
    try {
        reader.Seek(-1);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::seekError);
        EXPECT_EQ(e.m_strFileName, m_path);
    }
}

// Reading process memory through /proc/self/mem fails at an unmapped page:
// one mapped page of lines followed by a hole gives a read error mid-file.
TEST_F(TextReaderTest, ReadErrorMidFileThrowsAfterTheLinesBefore)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* bytes = static_cast<char*>(map);
    for (std::size_t i = 0; i < page; i += 2) {
        bytes[i] = 'x';
        bytes[i + 1] = '\n';
    }
    ASSERT_EQ(::munmap(bytes + page, page), 0);

    CFileHandle mem(::open("/proc/self/mem", O_RDONLY | O_CLOEXEC));
    if (!mem.IsOpen() || ::lseek(mem.Get(), reinterpret_cast<off_t>(bytes), SEEK_SET) < 0) {
        ::munmap(bytes, page);
        GTEST_SKIP() << "/proc/self/mem is not readable here";
    }
    CTextReader reader(mem.Get(), "mem", 3 * page);
    std::size_t lines = 0;
    char buf[16];
    try {
        while (reader.ReadLine(buf, sizeof buf) != 0) {
            EXPECT_EQ(std::string(buf, 2), "x\n");
            ++lines;
        }
        ADD_FAILURE() << "the read past the mapping did not fail";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::readError);
        EXPECT_EQ(e.m_strFileName, "mem");
        EXPECT_NE(e.m_lOsError, 0);
    }
    EXPECT_EQ(lines, page / 2);
    ::munmap(bytes, page);
}

}  // namespace
