#include "profile/profile.h"

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "words/char_class.h"

#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kProfileFolder = "zelmora";
constexpr std::string_view kProfileFile = "ZELMORA.INI";

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Case-blind on ASCII letters only; a double-byte character must match exactly.
bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(ca) && i + 1 < a.size()) {  // the trail byte is never folded
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(ca) != FoldAscii(cb))
            return false;
    }
    return true;
}

// The UTF-8 byte-order mark that many editors put first: the reader skips it
// and a write keeps it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::size_t kReadBlock = kIniReadBlock;

// One line of an INI file, as offsets into the file.
struct CIniLine {
    std::uint64_t start = 0;       // first byte of the line
    std::uint64_t contentEnd = 0;  // before the line end (CR LF, LF)
    std::uint64_t end = 0;         // after the line end
    bool hasLf = false;            // false only for a last line without a line end
};

std::string_view SkipBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    return s;
}

// The offset of the last byte that is not a blank, or npos.
std::size_t LastNonBlank(std::string_view s)
{
    for (std::size_t i = s.size(); i > 0; --i) {
        if (!IsBlank(static_cast<unsigned char>(s[i - 1])))
            return i - 1;
    }
    return std::string_view::npos;
}

// A section or key name as the reader compares it, blanks around it dropped.
// It keeps at most as many bytes as the name it is compared with: a longer
// name cannot match, however long its line.
class CNameMatcher {
public:
    explicit CNameMatcher(std::string_view target) : m_target(target) { m_name.reserve(target.size()); }

    void Reset()
    {
        m_name.clear();
        m_nTrimmed = 0;
        m_bTooLong = false;
    }
    // The next bytes of the name.
    void Add(std::string_view bytes)
    {
        if (m_bTooLong)
            return;
        if (m_name.empty())
            bytes = SkipBlanks(bytes);
        const std::string_view fits = bytes.substr(0, m_target.size() - m_name.size());
        m_name.append(fits);
        if (const std::size_t last = LastNonBlank(fits); last != std::string_view::npos)
            m_nTrimmed = m_name.size() - fits.size() + last + 1;
        // Beyond the length of the target, only trailing blanks may follow.
        m_bTooLong = LastNonBlank(bytes.substr(fits.size())) != std::string_view::npos;
    }
    bool Empty() const { return m_nTrimmed == 0 && !m_bTooLong; }
    bool Matches() const { return !m_bTooLong && NamesEqual(std::string_view(m_name).substr(0, m_nTrimmed), m_target); }

private:
    std::string_view m_target;
    std::string m_name;
    std::size_t m_nTrimmed = 0;  // the name without its trailing blanks
    bool m_bTooLong = false;
};

// A key's value as the reader returns it: blanks around it dropped, one pair
// of matching quotes removed, cut to kMaxProfileValue bytes. Whatever the
// line's length, it keeps the first bytes, the trimmed length and the last
// byte that is not a blank.
class CValueCollector {
public:
    void Reset()
    {
        m_head.clear();
        m_nLength = 0;
        m_nTrimmed = 0;
        m_last = 0;
    }
    // The next bytes of the value.
    void Add(std::string_view bytes)
    {
        if (m_nLength == 0)
            bytes = SkipBlanks(bytes);
        if (const std::size_t last = LastNonBlank(bytes); last != std::string_view::npos) {
            m_nTrimmed = m_nLength + last + 1;
            m_last = static_cast<unsigned char>(bytes[last]);
        }
        m_nLength += bytes.size();
        m_head.append(bytes.substr(0, kMaxProfileValue + 1 - std::min(m_head.size(), kMaxProfileValue + 1)));
    }
    std::string Value() const
    {
        std::size_t from = 0;
        std::uint64_t length = m_nTrimmed;
        const char first = m_head.empty() ? '\0' : m_head.front();
        if (length >= 2 && (first == '"' || first == '\'') && m_last == static_cast<unsigned char>(first)) {
            from = 1;
            length -= 2;
        }
        return m_head.substr(from, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxProfileValue)));
    }

private:
    std::string m_head;
    std::uint64_t m_nLength = 0;   // bytes after the leading blanks
    std::uint64_t m_nTrimmed = 0;  // the same without the trailing blanks
    unsigned char m_last = 0;      // the last byte that is not a blank
};

// Where a section and a key stand in an INI file.
struct CIniPlace {
    std::optional<CIniLine> section;   // the first section of the name
    std::optional<CIniLine> key;       // the first key of the name within it
    std::optional<CIniLine> lastKey;   // that section's last key line
    std::optional<CIniLine> lastLine;  // the file's last line (known when no section matched)
    std::string value;                 // the key's value
    bool crlf = false;                 // the first line ends with CR LF
    std::uint64_t size = 0;            // bytes scanned (the whole file when no section matched)
};

// Finds the place in one pass over the file's bytes, given in blocks of any
// size, keeping nothing per line. Only the first section of a name counts, and
// only the first key of a name within it; a '[' line without ']' is neither a
// section nor a key. A CR right before the LF (or at the end of the file)
// belongs to the line end; any other CR is part of the line.
class CIniScanner {
public:
    CIniScanner(std::string_view section, std::string_view key) : m_sectionName(section), m_keyName(key) {}

    // False once the rest of the file cannot change the place.
    bool Feed(std::string_view bytes)
    {
        if (!m_bMarkChecked) {
            while (!bytes.empty() && m_nMarkBytes < kByteOrderMark.size() && bytes.front() == kByteOrderMark[m_nMarkBytes]) {
                ++m_nMarkBytes;
                bytes.remove_prefix(1);
            }
            if (m_nMarkBytes == kByteOrderMark.size()) {
                m_bMarkChecked = true;
                m_nPos = m_nLineStart = m_nBodyStart = m_nMarkBytes;
            } else if (!bytes.empty()) {
                m_bMarkChecked = true;  // not the mark: what matched of it is text
                FeedBody(kByteOrderMark.substr(0, m_nMarkBytes));
            }
        }
        return FeedBody(bytes);
    }

    void Finish()
    {
        if (!m_bMarkChecked) {
            m_bMarkChecked = true;
            if (m_nMarkBytes < kByteOrderMark.size())
                FeedBody(kByteOrderMark.substr(0, m_nMarkBytes));
        }
        if (!m_bDone && m_nPos > m_nLineStart) {
            const bool cr = m_lastByte == '\r';
            EndLine(m_nPos - (cr ? 1 : 0), m_nPos, false);
        }
        if (!m_bDone)
            m_place.size = m_nPos;
    }

    const CIniPlace& Place() const { return m_place; }

private:
    enum class State { lead, sectionName, keyName, value, skip };
    enum class Phase { before, inSection };
    enum class LineKind { other, section, key };

    bool FeedBody(std::string_view bytes)
    {
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        if (m_bCrHeld && p < end) {
            m_bCrHeld = false;
            if (*p != '\n')
                Content(std::string_view("\r", 1));  // not the line end after all
        }
        while (p < end && !m_bDone) {
            if (m_state == State::lead && m_nPos == m_nLineStart) {
                p = SkipEmptyLines(p, end);
                if (p == end)
                    break;
            }
            // The rest of the line in this block; a CR before its LF is the
            // line end, and a CR at the end of the block may be one.
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* const stop = lf ? lf : end;
            const char* contentEnd = stop;
            if (stop > p && stop[-1] == '\r')
                --contentEnd;
            if (m_state != State::skip)
                Content(std::string_view(p, static_cast<std::size_t>(contentEnd - p)));
            if (stop > p)
                m_lastByte = static_cast<unsigned char>(stop[-1]);
            m_nPos += static_cast<std::uint64_t>(stop - p);
            p = stop;
            if (!lf) {
                m_bCrHeld = contentEnd < stop;
                break;
            }
            const bool cr = m_nPos > m_nLineStart && m_lastByte == '\r';
            EndLine(m_nPos - (cr ? 1 : 0), m_nPos + 1, true);
            m_lastByte = '\n';
            ++m_nPos;
            ++p;
        }
        return !m_bDone;
    }

    // Steps over a run of empty lines (LF or CR LF) at once: they change
    // nothing but the last line.
    const char* SkipEmptyLines(const char* p, const char* end)
    {
        const char* q = p;
        const char* lastStart = nullptr;
        while (q < end) {
            if (*q == '\n') {
                lastStart = q;
                ++q;
            } else if (*q == '\r' && q + 1 < end && q[1] == '\n') {
                lastStart = q;
                q += 2;
            } else {
                break;
            }
        }
        if (q == p)
            return p;
        if (m_nLineStart == m_nBodyStart)
            m_place.crlf = *p == '\r';
        const std::uint64_t start = m_nPos + static_cast<std::uint64_t>(lastStart - p);
        m_nPos += static_cast<std::uint64_t>(q - p);
        m_place.lastLine = CIniLine{start, start, m_nPos, true};
        m_nLineStart = m_nPos;
        m_lastByte = '\n';
        return q;
    }

    // Bytes of the current line (never its line end), run by run.
    void Content(std::string_view bytes)
    {
        while (!bytes.empty()) {
            switch (m_state) {
            case State::lead: {
                bytes = SkipBlanks(bytes);
                if (bytes.empty())
                    return;
                const char c = bytes.front();
                if (c == ';') {
                    m_state = State::skip;
                } else if (c == '[') {
                    m_state = State::sectionName;
                    m_sectionName.Reset();
                    bytes.remove_prefix(1);
                } else if (m_phase == Phase::inSection) {
                    m_state = State::keyName;
                    m_keyName.Reset();
                } else {
                    m_state = State::skip;  // keys before the section do not count
                }
                break;
            }
            case State::sectionName: {
                const std::size_t close = bytes.find(']');
                if (m_phase == Phase::before)
                    m_sectionName.Add(bytes.substr(0, close));
                if (close == std::string_view::npos)
                    return;
                m_kind = LineKind::section;
                m_bNameMatches = m_phase == Phase::before && m_sectionName.Matches();
                m_state = State::skip;
                return;
            }
            case State::keyName: {
                const std::size_t eq = bytes.find('=');
                m_keyName.Add(bytes.substr(0, eq));
                if (eq == std::string_view::npos)
                    return;
                bytes.remove_prefix(eq + 1);
                m_state = State::skip;
                if (m_keyName.Empty())
                    return;
                m_kind = LineKind::key;
                m_bNameMatches = m_keyName.Matches();
                if (m_bNameMatches) {
                    m_state = State::value;
                    m_value.Reset();
                }
                break;
            }
            case State::value:
                m_value.Add(bytes);
                return;
            case State::skip:
                return;
            }
        }
    }

    void EndLine(std::uint64_t contentEnd, std::uint64_t end, bool hasLf)
    {
        const CIniLine line{m_nLineStart, contentEnd, end, hasLf};
        if (line.start == m_nBodyStart)
            m_place.crlf = hasLf && contentEnd + 2 == end;
        m_place.lastLine = line;
        if (m_kind == LineKind::section) {
            if (m_phase == Phase::inSection) {
                m_bDone = true;
            } else if (m_bNameMatches) {
                m_place.section = line;
                m_phase = Phase::inSection;
            }
        } else if (m_kind == LineKind::key) {
            m_place.lastKey = line;
            if (m_bNameMatches) {
                m_place.key = line;
                m_place.value = m_value.Value();
                m_bDone = true;
            }
        }
        if (m_bDone)
            m_place.size = end;
        m_nLineStart = end;
        m_state = State::lead;
        m_kind = LineKind::other;
        m_bNameMatches = false;
        m_bCrHeld = false;
    }

    CNameMatcher m_sectionName;
    CNameMatcher m_keyName;
    CValueCollector m_value;
    CIniPlace m_place;
    State m_state = State::lead;
    Phase m_phase = Phase::before;
    LineKind m_kind = LineKind::other;
    bool m_bNameMatches = false;
    bool m_bCrHeld = false;  // a CR that ends the line if an LF follows
    bool m_bDone = false;
    bool m_bMarkChecked = false;
    std::size_t m_nMarkBytes = 0;
    std::uint64_t m_nBodyStart = 0;  // after the byte-order mark
    std::uint64_t m_nLineStart = 0;
    std::uint64_t m_nPos = 0;
    unsigned char m_lastByte = 0;
};

// Reads the file from its start into the scanner until it knows the place.
// False when the file cannot be read.
bool Scan(int fd, CIniScanner& scanner)
{
    char buffer[kReadBlock];
    std::uint64_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            scanner.Finish();
            return true;
        }
        offset += static_cast<std::uint64_t>(n);
        if (!scanner.Feed(std::string_view(buffer, static_cast<std::size_t>(n))))
            return true;
    }
}


// A name as NamesEqual compares it: ASCII letters folded, a double-byte
// character as it stands; two names are equal when these forms are.
std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        if (IsLeadByte(c) && i + 1 < folded.size())
            ++i;
        else
            folded[i] = static_cast<char>(FoldAscii(c));
    }
    return folded;
}

// The keys of one section, parsed from a whole file at once by the rules of
// CIniScanner: the first section of the name, the first key of each name in
// it, each value as a read returns it. Keys by their folded names.
using CSectionKeys = std::unordered_map<std::string, std::string>;

// Gives up (nothing) beyond `maxKeys` keys.
std::optional<CSectionKeys> ParseSection(std::string_view bytes, std::string_view section, std::size_t maxKeys)
{
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    const std::string target = FoldedName(section);
    CSectionKeys keys;
    bool inSection = false;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = Trim(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;  // neither a section nor a key
            if (inSection)
                break;
            inSection = FoldedName(Trim(line.substr(1, close - 1))) == target;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos || eq == 0)
            continue;
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        keys.try_emplace(FoldedName(Trim(line.substr(0, eq))), value.substr(0, kMaxProfileValue));
        if (keys.size() > maxKeys)
            return std::nullopt;
    }
    return keys;
}

// The one section kept between reads, and the file it came from.
struct CKeptSection {
    std::string path;
    std::string section;  // folded
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    CSectionKeys keys;
};

// A file that changed within this long before it was read may change again
// with the same modification time (file systems stamp times at a coarse
// clock tick, some by another machine's clock), so its parse is not kept.
constexpr std::int64_t kSettleNanoseconds = 1'000'000'000;
// Larger files, and sections of more keys, are read afresh every time.
constexpr off_t kMaxKeptFile = 16 << 20;
constexpr std::size_t kMaxKeptKeys = 65536;

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool SameIdentity(const CKeptSection& kept, const std::string& path, const std::string& section, const struct stat& st)
{
    return kept.path == path && kept.section == section && kept.device == st.st_dev && kept.inode == st.st_ino &&
           kept.size == st.st_size && kept.mtime.tv_sec == st.st_mtim.tv_sec &&
           kept.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

bool ReadWhole(int fd, std::string& bytes, off_t size)
{
    bytes.resize(static_cast<std::size_t>(size) + 1);  // one more byte tells a file that grew
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

std::optional<std::string> FindValue(const std::string& path, std::string_view section, std::string_view key);

std::optional<std::string> FindValueKept(const std::string& path, std::string_view section, std::string_view key)
{
    const CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return std::nullopt;
    section = Trim(section);
    key = Trim(key);
    struct stat st {};
    timespec now{};
    if (::fstat(fd.Get(), &st) != 0 || st.st_size > kMaxKeptFile || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return FindValue(path, section, key);

    static std::mutex mutex;
    static CKeptSection kept;
    const std::lock_guard lock(mutex);
    const std::string folded = FoldedName(section);
    if (!SameIdentity(kept, path, folded, st)) {
        kept.path.clear();
        std::string bytes;
        if (!ReadWhole(fd.Get(), bytes, st.st_size))
            return std::nullopt;
        std::optional<CSectionKeys> keys = ParseSection(bytes, section, kMaxKeptKeys);
        if (!keys) {
            CIniScanner scanner(section, key);
            scanner.Feed(bytes);
            scanner.Finish();
            if (!scanner.Place().key)
                return std::nullopt;
            return scanner.Place().value;
        }
        std::optional<std::string> value;
        if (const auto it = keys->find(FoldedName(key)); it != keys->end())
            value = it->second;
        const bool settled = Nanoseconds(st.st_mtim) + kSettleNanoseconds < Nanoseconds(now) &&
                             bytes.size() == static_cast<std::size_t>(st.st_size);
        if (settled)
            kept = CKeptSection{path, folded, st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::move(*keys)};
        return value;
    }
    if (const auto it = kept.keys.find(FoldedName(key)); it != kept.keys.end())
        return it->second;
    return std::nullopt;
}

// The answers read from a file, kept while its device, inode, size and
// modification time stay as they were, so that a read costs a stat however
// large the file is once its key has been read.
struct CKeptAnswers {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    // By folded section, a zero byte, folded key; nothing for an absent key.
    std::unordered_map<std::string, std::optional<std::string>> answers;
};
// The application profile and a descriptor or two.
constexpr std::size_t kKeptFiles = 4;
constexpr std::size_t kMaxKeptAnswers = 4096;

bool SameFile(const CKeptAnswers& kept, const std::string& path, const struct stat& st)
{
    return kept.path == path && kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == st.st_size &&
           kept.mtime.tv_sec == st.st_mtim.tv_sec && kept.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

bool SameStat(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::optional<std::string> ScanFor(int fd, std::string_view section, std::string_view key, bool& bRead)
{
    CIniScanner scanner(section, key);
    bRead = Scan(fd, scanner);
    if (!bRead || !scanner.Place().key)
        return std::nullopt;
    return scanner.Place().value;
}

std::optional<std::string> FindValue(const std::string& path, std::string_view section, std::string_view key)
{
    const CFileHandle fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return std::nullopt;
    section = Trim(section);
    key = Trim(key);
    struct stat st {};
    timespec now{};
    bool bRead = false;
    if (::fstat(fd.Get(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return ScanFor(fd.Get(), section, key, bRead);

    static std::mutex mutex;
    static std::vector<CKeptAnswers> kept;
    const std::string name = FoldedName(section) + '\0' + FoldedName(key);
    {
        const std::lock_guard lock(mutex);
        for (const CKeptAnswers& file : kept) {
            if (!SameFile(file, path, st))
                continue;
            if (const auto it = file.answers.find(name); it != file.answers.end())
                return it->second;
        }
    }
    // Read without the lock: other threads read other keys meanwhile.
    std::optional<std::string> value = ScanFor(fd.Get(), section, key, bRead);
    struct stat after {};
    // Kept only for a file that stayed the same through the read and had
    // settled before it (see kSettleNanoseconds).
    if (!bRead || ::fstat(fd.Get(), &after) != 0 || !SameStat(st, after) ||
        Nanoseconds(st.st_mtim) + kSettleNanoseconds >= Nanoseconds(now))
        return value;
    const std::lock_guard lock(mutex);
    auto file = std::find_if(kept.begin(), kept.end(), [&](const CKeptAnswers& k) { return k.path == path; });
    if (file == kept.end()) {
        if (kept.size() == kKeptFiles)
            kept.erase(kept.begin());
        file = kept.emplace(kept.end());
    }
    if (!SameFile(*file, path, st))
        *file = CKeptAnswers{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, {}};
    if (file->answers.size() >= kMaxKeptAnswers)
        file->answers.clear();
    file->answers.emplace(name, value);
    return value;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Names and values that would change the file's structure when written: a line
// break would start a new line of the writer's choosing, ']' would end the
// section name early, '=' would move the key's end, '[' or ';' would turn the
// key line into a section line or a comment.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos)
        return false;
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    return true;
}

// What ends a last line that has no LF before something is added after it.
// A CR there already reads as the start of its line end, so only the LF is
// missing; a whole line end after it would make the CR part of the value.
std::string_view LineEndFor(const CIniLine& line, std::string_view eol)
{
    return line.contentEnd < line.end ? std::string_view("\n") : eol;
}

// A write changes one run of the file's bytes: [from, to) becomes `insert`.
struct CIniEdit {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::string insert;
};

CIniEdit PlanEdit(const CIniPlace& place, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view eol = place.crlf ? "\r\n" : "\n";
    std::string keyLine;
    keyLine.append(key).append("=").append(value);

    if (place.key)
        return {place.key->start, place.key->contentEnd, std::move(keyLine)};
    CIniEdit edit;
    if (place.section) {
        const CIniLine& after = place.lastKey.value_or(*place.section);
        edit.from = edit.to = after.end;
        if (!after.hasLf)
            edit.insert.append(LineEndFor(after, eol));
        edit.insert.append(keyLine).append(eol);
        return edit;
    }
    edit.from = edit.to = place.size;
    if (place.lastLine) {
        if (!place.lastLine->hasLf)
            edit.insert.append(LineEndFor(*place.lastLine, eol));
        if (place.lastLine->contentEnd > place.lastLine->start)
            edit.insert.append(eol);  // a blank line before the new section
    }
    edit.insert.append("[").append(section).append("]").append(eol).append(keyLine).append(eol);
    return edit;
}

using CByteSink = std::function<void(std::string_view)>;

// Bytes [from, to) of the file to the sink; with `to` unbounded, up to the
// end of the file. False when the file cannot be read or ends too early.
bool CopyRange(int fd, std::uint64_t from, std::uint64_t to, const CByteSink& sink)
{
    constexpr std::uint64_t kToTheEnd = UINT64_MAX;
    char buffer[kReadBlock];
    while (from < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, to - from));
        const ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(from));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return to == kToTheEnd;
        sink(std::string_view(buffer, static_cast<std::size_t>(n)));
        from += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The old file's bytes (none when there is no old file) with the edit
// applied; every other byte as it was.
bool WriteEdited(const CFileHandle& old, const CIniEdit& edit, const CByteSink& sink)
{
    if (!old.IsOpen()) {
        sink(edit.insert);
        return true;
    }
    if (!CopyRange(old.Get(), 0, edit.from, sink))
        return false;
    sink(edit.insert);
    return CopyRange(old.Get(), edit.to, UINT64_MAX, sink);
}

// Writes the new content beside the file and renames it into place, so that
// readers see either the old file or the whole new one; the save removes
// the temporary files of writes that were killed.
bool WriteIni(std::string_view section, std::string_view key, std::string_view value, const std::string& path)
{
    section = Trim(section);
    key = Trim(key);
    if (!IsWritable(section, key, value))
        return false;
    try {
        // A missing file (or folder on its path) is created; anything else
        // that cannot be read, a folder in the file's place included, stays.
        const CFileHandle old = OpenRegularFile(path);
        if (!old.IsOpen() && errno != ENOENT && errno != ENOTDIR)
            return false;
        CIniScanner scanner(section, key);
        if (!old.IsOpen())
            scanner.Finish();
        else if (!Scan(old.Get(), scanner))
            return false;
        const CIniEdit edit = PlanEdit(scanner.Place(), section, key, value);
        CSaveFile file(path);
        // Small pieces (the edit between two copies) go out together.
        std::string pending;
        const auto sink = [&](std::string_view bytes) {
            if (pending.size() + bytes.size() > kReadBlock) {
                file.Write(pending);
                pending.clear();
            }
            if (bytes.size() >= kReadBlock)
                file.Write(bytes);
            else
                pending.append(bytes);
        };
        if (!WriteEdited(old, edit, sink))
            return false;
        file.Write(pending);
        file.Commit();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// mkdir -p; folders the user's config tree lacks are private to the user.
bool MakeFolders(const std::string& folder)
{
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string ProfileDirectory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = (config && config[0] == '/') ? std::string(config) : HomeDirectory() + "/.config";
    base = WithoutTrailingSlashes(std::move(base));
    if (base != "/")
        base += '/';
    return base.append(kProfileFolder);
}

std::string ProfilePath() { return ProfileDirectory().append("/").append(kProfileFile); }

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def)
{
    return GetPrivateProfileString(section, key, def, ProfilePath());
}

int GetProfileInt(std::string_view section, std::string_view key, int def)
{
    return GetPrivateProfileInt(section, key, def, ProfilePath());
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IsWritable(Trim(section), Trim(key), value))
        return false;
    if (!MakeFolders(ProfileDirectory()))
        return false;
    return WriteIni(section, key, value, ProfilePath());
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    return WriteProfileString(section, key, std::to_string(value));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path)
{
    if (std::optional<std::string> value = FindValue(path, section, key))
        return std::move(*value);
    return std::string(def.substr(0, kMaxProfileValue));
}

std::string GetPrivateProfileStringKept(std::string_view section, std::string_view key, std::string_view def,
                                        const std::string& path)
{
    if (std::optional<std::string> value = FindValueKept(path, section, key))
        return std::move(*value);
    return std::string(def.substr(0, kMaxProfileValue));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path)
{
    const std::optional<std::string> value = FindValue(path, section, key);
    if (!value)
        return def;
    // Leading decimal digits only: a sign or any other first byte reads as 0,
    // and a number too large for int reads as INT_MAX.
    long long number = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
        if (number > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(number);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path)
{
    return WriteIni(section, key, value, path);
}

std::optional<std::string> FindIniValue(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::size_t blockSize)
{
    CIniScanner scanner(Trim(section), Trim(key));
    blockSize = std::max<std::size_t>(blockSize, 1);
    while (!bytes.empty()) {
        const std::string_view block = bytes.substr(0, blockSize);
        bytes.remove_prefix(block.size());
        if (!scanner.Feed(block))
            break;
    }
    scanner.Finish();
    if (!scanner.Place().key)
        return std::nullopt;
    return scanner.Place().value;
}

std::optional<std::string> FindIniSectionValue(std::string_view bytes, std::string_view section, std::string_view key)
{
    const std::optional<CSectionKeys> keys = ParseSection(bytes, Trim(section), SIZE_MAX);
    if (const auto it = keys->find(FoldedName(Trim(key))); it != keys->end())
        return it->second;
    return std::nullopt;
}

CIniSection::CIniSection(std::string_view bytes, std::string_view section)
{
    if (std::optional<CSectionKeys> keys = ParseSection(bytes, Trim(section), SIZE_MAX))
        m_keys = std::move(*keys);
}

std::optional<std::string> CIniSection::Find(std::string_view key) const
{
    if (const auto it = m_keys.find(FoldedName(Trim(key))); it != m_keys.end())
        return it->second;
    return std::nullopt;
}

std::optional<std::string> EditIni(std::string_view bytes, std::string_view section, std::string_view key,
                                   std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    if (!IsWritable(section, key, value))
        return std::nullopt;
    CIniScanner scanner(section, key);
    scanner.Feed(bytes);
    scanner.Finish();
    const CIniEdit edit = PlanEdit(scanner.Place(), section, key, value);
    std::string edited;
    edited.reserve(bytes.size() + edit.insert.size());
    edited.append(bytes.substr(0, edit.from)).append(edit.insert).append(bytes.substr(edit.to));
    return edited;
}
