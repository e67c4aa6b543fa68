#pragma once
// Reads a file in text mode: a CR LF pair reads as one LF, a Ctrl-Z byte (0x1A)
// ends the file. Buffered; a seek inside the buffered block costs no system call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The byte that ends a file read in text mode.
inline constexpr char kCtrlZ = 0x1A;

class CTextReader {
public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    // Reads from `fd` (not owned) from its current position; `fileName` names
    // the file in errors.
    CTextReader(int fd, std::string fileName, std::size_t bufferSize = kDefaultBufferSize);

    // Reads the bytes that `source` gives: each call stores at most `size`
    // bytes at `dst` and returns how many, 0 at the end. No Seek.
    using Source = std::function<std::size_t(char* dst, std::size_t size)>;
    CTextReader(Source source, std::string fileName, std::size_t bufferSize = kDefaultBufferSize);

    // fgets in text mode: stores the characters up to and including the next LF,
    // but at most `maxChars`, into dst (not terminated). Returns the number
    // stored; 0 at the end of the file (or at a Ctrl-Z). Throws CFileException
    // (readError) when the file cannot be read.
    std::size_t ReadLine(char* dst, std::size_t maxChars);

    // Moves to raw byte `offset` from the start of the file; clears the end of
    // file. A position at or past the end reads as the end of the file.
    void Seek(std::int64_t offset);

    // True when the byte at `offset` is in the buffer: a Seek there and a
    // read of what follows it in the buffer cost no system call.
    bool IsBuffered(std::int64_t offset) const
    {
        return offset >= m_nBufferPos && offset < m_nBufferPos + static_cast<std::int64_t>(m_nEnd);
    }

    // Each read of the file from now on takes at most `size` bytes (at least
    // 1); 0 fills the whole buffer, as at the start. The lines read do not
    // depend on it: a line longer than a read is read on.
    void SetReadSize(std::size_t size) { m_nReadSize = size; }

private:
    bool Fill();  // false at the physical end of the file
    void FindLimit();

    int m_fd;
    Source m_source;
    std::string m_strFileName;
    // Not cleared when made: only the bytes read into it are ever used.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_nBufferSize = 0;
    std::size_t m_nReadSize = 0;  // 0: the whole free part of the buffer
    std::int64_t m_nBufferPos = 0;  // file position of m_buffer[0]
    std::size_t m_nCur = 0;
    std::size_t m_nEnd = 0;
    std::size_t m_nLimit = 0;  // the next Ctrl-Z at or after m_nCur, or m_nEnd
    std::size_t m_nLimitFrom = static_cast<std::size_t>(-1);  // where the search for m_nLimit started
    bool m_bStream = false;        // the file cannot be read at a position (a pipe)
    bool m_bEof = false;  // physical end reached, or a Ctrl-Z read
};
