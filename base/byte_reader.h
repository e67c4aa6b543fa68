#pragma once
// Forward-only little-endian reader over an open file or a memory block.
// A read that needs more bytes than remain throws CFileException(endOfFile).

#include <cstddef>
#include <cstdint>
#include <span>
#include <memory>
#include <string>

// The little-endian 32-bit value at p.
inline std::uint32_t LoadDWord(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class CByteReader {
public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    // Reads from `fd` (not owned) from its current position; `fileName` names
    // the file in errors.
    CByteReader(int fd, std::string fileName, std::size_t bufferSize = kDefaultBufferSize);
    // Reads the given bytes; they must outlive the reader.
    CByteReader(std::span<const unsigned char> bytes, std::string fileName);

    std::uint8_t ReadByte()
    {
        if (m_pCur == m_pEnd)
            Refill(1);
        return *m_pCur++;
    }
    // Makes `count` bytes available and returns them; the pointer is valid
    // until the next read. Advance() consumes them. A count larger than the
    // buffer is a usage error (std::invalid_argument), not an end of file.
    const unsigned char* Require(std::size_t count)
    {
        if (static_cast<std::size_t>(m_pEnd - m_pCur) < count)
            Refill(count);
        return m_pCur;
    }
    std::size_t Available() const { return static_cast<std::size_t>(m_pEnd - m_pCur); }
    void Advance(std::size_t count) { m_pCur += count; }

    // Inline: a lookup reads three values for each of up to hundreds of
    // thousands of postings.
    std::uint16_t ReadWord()
    {
        if (m_pEnd - m_pCur < 2)
            Refill(2);
        const auto value = static_cast<std::uint16_t>(m_pCur[0] | (m_pCur[1] << 8));
        m_pCur += 2;
        return value;
    }
    std::uint32_t ReadDWord()
    {
        if (m_pEnd - m_pCur < 4)
            Refill(4);
        const std::uint32_t value = LoadDWord(m_pCur);
        m_pCur += 4;
        return value;
    }
    void Read(void* dst, std::size_t count);
    void Skip(std::size_t count);

    // Bytes consumed since the reader was attached.
    std::uint64_t Consumed() const;
    const std::string& FileName() const { return m_strFileName; }

private:
    // Makes at least `need` bytes available at m_pCur, or throws.
    void Refill(std::size_t need);

    int m_fd = -1;
    std::string m_strFileName;
    // Not cleared when made: only the bytes read into it are ever used.
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_nBufferSize = 0;
    const unsigned char* m_pCur = nullptr;
    const unsigned char* m_pEnd = nullptr;
    std::uint64_t m_nConsumedBefore = 0;  // bytes before the current buffer's start
    const unsigned char* m_pBufStart = nullptr;
};
