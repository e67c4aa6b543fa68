#include "base/byte_reader.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "support/temp_folder.h"

namespace {

class ByteReaderTest : public CTempDirTest {
protected:
    // A file of `size` bytes 0, 1, 2, ... opened for reading.
    CFileHandle OpenFileOf(std::size_t size)
    {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(i);
        WriteFile("bytes", bytes);
        return CFileHandle(::open(Path("bytes").c_str(), O_RDONLY | O_CLOEXEC));
    }

    static CFileException::Cause CauseOf(const std::function<void()>& read)
    {
        try {
            read();
        } catch (const CFileException& e) {
            return e.m_cause;
        }
        ADD_FAILURE() << "no CFileException";
        return CFileException::generic;
    }
};

// Asking for more than the buffer holds is the caller's mistake, whatever the
// file still has; it must not pass for the end of the file.
TEST_F(ByteReaderTest, AnOversizedRequestIsAUsageErrorNotAnEndOfFile)
{
    const CFileHandle file = OpenFileOf(100);
    CByteReader reader(file.Get(), Path("bytes"), 16);
    EXPECT_THROW(reader.Require(17), std::invalid_argument);
    // The reader is still good, and the whole buffer can be asked for.
    const unsigned char* p = reader.Require(16);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[15], 15);
    reader.Advance(10);
    EXPECT_EQ(reader.Require(16)[0], 10);
    EXPECT_EQ(reader.ReadDWord(), 0x0D0C0B0Au);
}

// The end of the file, in a file and in memory, and a memory block, which has
// no buffer to outgrow, asked for more than it holds.
TEST_F(ByteReaderTest, ReadingPastTheEndIsAnEndOfFile)
{
    const CFileHandle file = OpenFileOf(20);
    CByteReader reader(file.Get(), Path("bytes"), 16);
    reader.Skip(18);
    EXPECT_EQ(CauseOf([&] { reader.Require(4); }), CFileException::endOfFile);

    const std::vector<unsigned char> block(40, 7);
    CByteReader memory(block, "mem");
    EXPECT_EQ(memory.Require(40)[39], 7);
    EXPECT_EQ(CauseOf([&] { memory.Require(41); }), CFileException::endOfFile);
    memory.Skip(38);
    EXPECT_EQ(CauseOf([&] { memory.ReadDWord(); }), CFileException::endOfFile);
}

}  // namespace
