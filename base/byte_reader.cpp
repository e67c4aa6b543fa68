/*
 * Serves bytes from one window, m_pCur to m_pEnd, which is either the caller's memory block or a
 * buffer filled from a descriptor. The inline reads of the class take from the window directly and
 * call Refill only when it is too short. Read and Skip work through it piece by piece, so their
 * counts may exceed the buffer.
 */
#include "base/byte_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/file_exception.h"

// The minimum of 16 lets the fixed-size reads, at most 4 bytes, fit whatever size is passed in.
CByteReader::CByteReader(int fd, std::string fileName, std::size_t bufferSize)
    : m_fd(fd),
      m_strFileName(std::move(fileName)),
      m_buffer(std::make_unique_for_overwrite<unsigned char[]>(bufferSize < 16 ? 16 : bufferSize)),
      m_nBufferSize(bufferSize < 16 ? 16 : bufferSize)
{
    // An empty window: the first read finds nothing available and calls Refill.
    m_pCur = m_pEnd = m_pBufStart = m_buffer.get();
}

CByteReader::CByteReader(std::span<const unsigned char> bytes, std::string fileName)
    : m_strFileName(std::move(fileName))
{
    // m_fd stays -1, which is how Refill knows that there is nothing to load after this block.
    m_pCur = m_pBufStart = bytes.data();
    m_pEnd = bytes.data() + bytes.size();
}

void CByteReader::Refill(std::size_t need)
{
    std::size_t left = static_cast<std::size_t>(m_pEnd - m_pCur);
    if (left >= need)
        return;
    // Without this check the loop below would fill the buffer, ask read() for 0 bytes and take the
    // 0 it returns for the end of the file.
    if (m_fd >= 0 && need > m_nBufferSize)
        throw std::invalid_argument("CByteReader: " + std::to_string(need) + " bytes asked of a " +
                                    std::to_string(m_nBufferSize) + "-byte buffer");
    if (m_fd < 0)
        throw CFileException(CFileException::endOfFile, m_strFileName);

    // Keep the unread tail, then fill the rest of the buffer.
    unsigned char* base = m_buffer.get();
    // Counted before m_pBufStart moves, so Consumed() stays the same across a refill: with m_pCur
    // at offset 98 of 100, 98 is added here and the 2 unread bytes move to the front.
    m_nConsumedBefore += static_cast<std::uint64_t>(m_pCur - m_pBufStart);
    std::memmove(base, m_pCur, left);
    m_pBufStart = m_pCur = base;
    std::size_t have = left;
    while (have < need) {
        ssize_t got = ::read(m_fd, base + have, m_nBufferSize - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(CFileException::readError, m_strFileName, errno);
        }
        if (got == 0) {
            // The bytes that did arrive stay readable after the exception.
            m_pEnd = base + have;
            throw CFileException(CFileException::endOfFile, m_strFileName);
        }
        have += static_cast<std::size_t>(got);
    }
    m_pEnd = base + have;
}

void CByteReader::Read(void* dst, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(dst);
    // With 4 bytes left, a Read of 10 copies 4, refills, then copies 6. If the refill throws, the
    // first 4 are already in dst and consumed.
    while (count > 0) {
        if (m_pCur == m_pEnd)
            Refill(1);
        std::size_t chunk = std::min(count, static_cast<std::size_t>(m_pEnd - m_pCur));
        std::memcpy(out, m_pCur, chunk);
        m_pCur += chunk;
        out += chunk;
        count -= chunk;
    }
}

void CByteReader::Skip(std::size_t count)
{
    while (count > 0) {
        if (m_pCur == m_pEnd)
            Refill(1);
        std::size_t chunk = std::min(count, static_cast<std::size_t>(m_pEnd - m_pCur));
        m_pCur += chunk;
        count -= chunk;
    }
}

std::uint64_t CByteReader::Consumed() const
{
    return m_nConsumedBefore + static_cast<std::uint64_t>(m_pCur - m_pBufStart);
}
