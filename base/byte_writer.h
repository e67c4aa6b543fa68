#pragma once
// Buffered little-endian writer for the storing side of the index classes.
// Write errors throw CFileException.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CByteWriter {
public:
    // Writes to `fd` (not owned).
    CByteWriter(int fd, std::string fileName);
    // Collects the bytes in memory (see Bytes()).
    CByteWriter();
    ~CByteWriter();  // does not flush: call Flush() so errors are seen
    CByteWriter(const CByteWriter&) = delete;
    CByteWriter& operator=(const CByteWriter&) = delete;

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDWord(std::uint32_t value);
    void Write(const void* src, std::size_t count);
    void Flush();

    const std::vector<unsigned char>& Bytes() const { return m_buffer; }
    // Room for `count` bytes in all, ahead of writing them.
    void Reserve(std::size_t count) { m_buffer.reserve(count); }
    // The bytes collected, leaving the writer empty.
    std::vector<unsigned char> TakeBytes() { return std::exchange(m_buffer, {}); }

private:
    int m_fd = -1;
    std::string m_strFileName;
    std::vector<unsigned char> m_buffer;
};
