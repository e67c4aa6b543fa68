#include "base/byte_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/file_exception.h"

namespace {
constexpr std::size_t kFlushThreshold = 256 * 1024;
}

// The buffer grows with what is written, up to about kFlushThreshold: a small
// file does not pay for the buffer of a large one.
CByteWriter::CByteWriter(int fd, std::string fileName) : m_fd(fd), m_strFileName(std::move(fileName)) {}

CByteWriter::CByteWriter() = default;

CByteWriter::~CByteWriter() = default;

void CByteWriter::WriteByte(std::uint8_t value)
{
    m_buffer.push_back(value);
    if (m_fd >= 0 && m_buffer.size() >= kFlushThreshold)
        Flush();
}

void CByteWriter::WriteWord(std::uint16_t value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    Write(bytes, sizeof bytes);
}

void CByteWriter::WriteDWord(std::uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    Write(bytes, sizeof bytes);
}

void CByteWriter::Write(const void* src, std::size_t count)
{
    // Most writes are a few bytes: growing by resize and copying with memcpy
    // costs far less per call than a range insert.
    const std::size_t size = m_buffer.size();
    m_buffer.resize(size + count);
    if (count > 0)
        std::memcpy(m_buffer.data() + size, src, count);
    if (m_fd >= 0 && m_buffer.size() >= kFlushThreshold)
        Flush();
}

void CByteWriter::Flush()
{
    if (m_fd < 0)
        return;
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        ssize_t put = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            m_buffer.clear();
            ThrowErrno(CFileException::writeError, m_strFileName, err);
        }
        done += static_cast<std::size_t>(put);
    }
    m_buffer.clear();
}
