#include "base/text_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/file_exception.h"

namespace {

// A CR kept back for its LF needs one more byte of room after it.
constexpr std::size_t kMinBufferSize = 2;

constexpr std::size_t kNoLimitSearch = static_cast<std::size_t>(-1);

}  // namespace

CTextReader::CTextReader(int fd, std::string fileName, std::size_t bufferSize)
    : m_fd(fd),
      m_strFileName(std::move(fileName)),
      m_buffer(std::make_unique_for_overwrite<char[]>(std::max(bufferSize, kMinBufferSize))),
      m_nBufferSize(std::max(bufferSize, kMinBufferSize))
{
    // The buffer's file position decides whether a seek can be served from it.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    m_nBufferPos = pos < 0 ? 0 : static_cast<std::int64_t>(pos);
}

CTextReader::CTextReader(Source source, std::string fileName, std::size_t bufferSize)
    : m_fd(-1), m_source(std::move(source)), m_strFileName(std::move(fileName)),
      m_buffer(std::make_unique_for_overwrite<char[]>(std::max(bufferSize, kMinBufferSize))),
      m_nBufferSize(std::max(bufferSize, kMinBufferSize)), m_bStream(true)
{
}

void CTextReader::FindLimit()
{
    // The limit found from m_nLimitFrom still holds for any position between
    // there and it: seeks forward through one block search it only once.
    if (m_nCur >= m_nLimitFrom && m_nCur <= m_nLimit)
        return;
    const void* z = std::memchr(m_buffer.get() + m_nCur, kCtrlZ, m_nEnd - m_nCur);
    m_nLimit = z ? static_cast<std::size_t>(static_cast<const char*>(z) - m_buffer.get()) : m_nEnd;
    m_nLimitFrom = m_nCur;
}

bool CTextReader::Fill()
{
    // Keep the unread bytes (at most a CR waiting for its LF) at the front.
    if (m_nCur > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_nCur, m_nEnd - m_nCur);
        m_nBufferPos += static_cast<std::int64_t>(m_nCur);
        m_nEnd -= m_nCur;
        m_nCur = 0;
        // The limit found before indexes the bytes where they were; if the
        // read below finds nothing, a seek into what is kept must not use it.
        m_nLimitFrom = kNoLimitSearch;
        FindLimit();
    }
    // pread spares the lseek of every seek outside the block; a pipe cannot
    // take it and is read in sequence.
    std::size_t room = m_nBufferSize - m_nEnd;
    if (m_nReadSize > 0)
        room = std::min(room, m_nReadSize);
    ssize_t got;
    if (m_source) {
        got = static_cast<ssize_t>(m_source(m_buffer.get() + m_nEnd, room));
    } else {
        do {
            char* dst = m_buffer.get() + m_nEnd;
            got = m_bStream ? ::read(m_fd, dst, room)
                            : ::pread(m_fd, dst, room, static_cast<off_t>(m_nBufferPos + static_cast<std::int64_t>(m_nEnd)));
            if (got < 0 && errno == ESPIPE && !m_bStream) {
                m_bStream = true;
                got = -1;
                errno = EINTR;
            }
        } while (got < 0 && errno == EINTR);
    }
    if (got < 0)
        ThrowErrno(CFileException::readError, m_strFileName, errno);
    if (got == 0)
        return false;
    m_nEnd += static_cast<std::size_t>(got);
    m_nLimitFrom = kNoLimitSearch;  // new bytes: search again
    FindLimit();
    return true;
}

std::size_t CTextReader::ReadLine(char* dst, std::size_t maxChars)
{
    std::size_t n = 0;
    while (n < maxChars && !m_bEof) {
        if (m_nCur == m_nLimit) {
            if (m_nLimit < m_nEnd || !Fill()) {  // a Ctrl-Z, or the physical end
                m_bEof = true;
                break;
            }
            continue;
        }
        const char* p = m_buffer.get() + m_nCur;
        const std::size_t avail = m_nLimit - m_nCur;
        const std::size_t room = maxChars - n;
        // One byte beyond the room: a CR LF there still fits as one LF.
        const std::size_t window = std::min(avail, room + 1);
        if (const void* lf = std::memchr(p, '\n', window)) {
            const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
            if (k > 0 && p[k - 1] == '\r') {
                std::memcpy(dst + n, p, k - 1);
                dst[n + k - 1] = '\n';
                m_nCur += k + 1;
                return n + k;
            }
            const std::size_t take = std::min(k + 1, room);
            std::memcpy(dst + n, p, take);
            m_nCur += take;
            return n + take;
        }
        if (window > room) {  // the room is full before any LF
            std::memcpy(dst + n, p, room);
            m_nCur += room;
            return maxChars;
        }
        std::size_t take = avail;
        if (p[avail - 1] == '\r' && m_nLimit == m_nEnd) {
            // The CR's partner, if any, is in the next block: keep the CR unread.
            if (avail == 1) {
                if (!Fill()) {
                    dst[n++] = '\r';
                    ++m_nCur;
                    m_bEof = true;
                    break;
                }
                continue;
            }
            take = avail - 1;
        }
        std::memcpy(dst + n, p, take);
        m_nCur += take;
        n += take;
    }
    return n;
}

void CTextReader::Seek(std::int64_t offset)
{
    m_bEof = false;
    const std::int64_t end = m_nBufferPos + static_cast<std::int64_t>(m_nEnd);
    if (offset >= m_nBufferPos && offset <= end) {
        m_nCur = static_cast<std::size_t>(offset - m_nBufferPos);
        FindLimit();
        return;
    }
    if (offset < 0 || (m_bStream && ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0))
        ThrowErrno(CFileException::seekError, m_strFileName, offset < 0 ? EINVAL : errno);
    m_nBufferPos = offset;
    m_nCur = 0;
    m_nEnd = 0;
    m_nLimit = 0;
    m_nLimitFrom = kNoLimitSearch;
}
