/*
 * Scans INI text in a single pass as a small state machine, so a line may be split between blocks
 * at any byte. ScanIniFile and ScanIniBytes push blocks into Feed, which settles the byte-order
 * mark and hands the rest to FeedBody. FeedBody cuts the bytes into lines and passes their
 * contents to Content, which classifies the line and fills the name matchers and the value
 * collector; EndLine then turns that result into entries of the place. Feed is called until it
 * returns false or the input ends, and Finish must follow when the input ends first. Nothing
 * resets a scanner, so each pass needs a new one.
 */
#include "profile/ini_scanner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "profile/profile.h"
#include "words/char_class.h"

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// Case-blind on ASCII letters only; a double-byte character must match exactly.
bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // Both names advance in step, so a pair is compared whole: a trail byte that happens to
        // equal an ASCII letter must not be taken for its other case.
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

}  // namespace

std::string_view TrimIniBlanks(std::string_view s)
{
    s = SkipBlanks(s);
    while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Must walk the bytes as NamesEqual does, skipping the trail byte of each pair; otherwise two
// names could be equal in one and different in the other.
std::string FoldedIniName(std::string_view name)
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

// The name matcher. -----------------------------------------------------------

CNameMatcher::CNameMatcher(std::string_view target) : m_target(target), m_nLimit(target.size())
{
    // The target is held as a view, so the caller's bytes must outlive the matcher. It must also
    // come trimmed: names from the file lose their outer blanks, and a target that kept its own
    // would never match.
    m_name.reserve(target.size());
}

void CNameMatcher::Reset()
{
    m_name.clear();
    m_nTrimmed = 0;
    m_bTooLong = false;
}

void CNameMatcher::Add(std::string_view bytes)
{
    if (m_bTooLong)
        return;
    // Nothing is stored while only blanks have come, so leading blanks are dropped even when they
    // span several calls.
    if (m_name.empty())
        bytes = SkipBlanks(bytes);
    // The stored name never exceeds the limit, so the subtraction cannot wrap. With target "Key",
    // the pieces "  ke" and "y  " store "ke", then "key" with a trimmed length of 3; the two
    // blanks left over do no harm, while any other byte there would rule the name out.
    const std::string_view fits = bytes.substr(0, m_nLimit - m_name.size());
    m_name.append(fits);
    if (const std::size_t last = LastNonBlank(fits); last != std::string_view::npos)
        m_nTrimmed = m_name.size() - fits.size() + last + 1;
    // Beyond the length of the target, only trailing blanks may follow.
    m_bTooLong = LastNonBlank(bytes.substr(fits.size())) != std::string_view::npos;
}

bool CNameMatcher::Matches() const { return !m_bTooLong && NamesEqual(Name(), m_target); }

// The value collector. --------------------------------------------------------

void CValueCollector::Reset()
{
    m_head.clear();
    m_nLength = 0;
    m_nTrimmed = 0;
    m_last = 0;
}

void CValueCollector::Add(std::string_view bytes)
{
    if (m_nLength == 0)
        bytes = SkipBlanks(bytes);
    // Length and last byte are tracked over the whole value, even past what m_head keeps, so that
    // a closing quote far beyond the limit is still recognised.
    if (const std::size_t last = LastNonBlank(bytes); last != std::string_view::npos) {
        m_nTrimmed = m_nLength + last + 1;
        m_last = static_cast<unsigned char>(bytes[last]);
    }
    m_nLength += bytes.size();
    // One byte more than the limit is kept because an opening quote may take the first place;
    // without it a long quoted value would come out one byte short.
    m_head.append(bytes.substr(0, kMaxProfileValue + 1 - std::min(m_head.size(), kMaxProfileValue + 1)));
}

std::string CValueCollector::Value() const
{
    std::size_t from = 0;
    std::uint64_t length = m_nTrimmed;
    const char first = m_head.empty() ? '\0' : m_head.front();
    // Needs two bytes, so a lone quote stays as the value. For "ab" in quotes the trimmed length
    // is 4, and the result starts at 1 with length 2.
    if (length >= 2 && (first == '"' || first == '\'') && m_last == static_cast<unsigned char>(first)) {
        from = 1;
        length -= 2;
    }
    return m_head.substr(from, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxProfileValue)));
}

// The scanner. ----------------------------------------------------------------

CIniScanner::CIniScanner(std::string_view section, std::string_view key) : m_sectionName(section), m_keyName(key) {}

// The key matcher keeps its default state here, with no length limit, so that the visitor gets
// whole names.
CIniScanner::CIniScanner(std::string_view section, CIniKeyVisitor visitor)
    : m_sectionName(section), m_visitor(std::move(visitor))
{
}

bool CIniScanner::Feed(std::string_view bytes)
{
    if (!m_bMarkChecked) {
        // The mark may be split between blocks, so the count of matched bytes carries over from
        // call to call.
        while (!bytes.empty() && m_nMarkBytes < kByteOrderMark.size() && bytes.front() == kByteOrderMark[m_nMarkBytes]) {
            ++m_nMarkBytes;
            bytes.remove_prefix(1);
        }
        if (m_nMarkBytes == kByteOrderMark.size()) {
            m_bMarkChecked = true;
            // Positions stay offsets into the file, so the first line starts at 3 when there is a
            // mark.
            m_nPos = m_nLineStart = m_nBodyStart = m_nMarkBytes;
        } else if (!bytes.empty()) {
            m_bMarkChecked = true;  // not the mark: what matched of it is text
            FeedBody(kByteOrderMark.substr(0, m_nMarkBytes));
        }
    }
    return FeedBody(bytes);
}

void CIniScanner::Finish()
{
    // The input ended within a possible mark, so the bytes held back are text after all and form
    // the last line.
    if (!m_bMarkChecked) {
        m_bMarkChecked = true;
        if (m_nMarkBytes < kByteOrderMark.size())
            FeedBody(kByteOrderMark.substr(0, m_nMarkBytes));
    }
    // A last line without LF is closed here. Once the scan is done this method changes nothing, so
    // calling it after an early stop is harmless.
    if (!m_bDone && m_nPos > m_nLineStart) {
        const bool cr = m_lastByte == '\r';
        EndLine(m_nPos - (cr ? 1 : 0), m_nPos, false);
    }
    if (!m_bDone)
        m_place.size = m_nPos;
}

bool CIniScanner::FeedBody(std::string_view bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The previous block ended in a CR that was kept out of the content. If no LF follows, it is
    // handed on before the new bytes to keep their order.
    if (m_bCrHeld && p < end) {
        m_bCrHeld = false;
        if (*p != '\n')
            Content(std::string_view("\r", 1));  // not the line end after all
    }
    while (p < end && !m_bDone) {
        // The state alone is not enough: it is still lead after leading blanks, when part of the
        // line has already been passed.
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
        // m_lastByte covers a CR LF split between blocks, where the LF is the first byte here and
        // the CR is in the block before. For "k=v\r\n" at offset 0, m_nPos is 4, the content ends
        // at 3 and the line at 5.
        const bool cr = m_nPos > m_nLineStart && m_lastByte == '\r';
        EndLine(m_nPos - (cr ? 1 : 0), m_nPos + 1, true);
        m_lastByte = '\n';
        ++m_nPos;
        ++p;
    }
    return !m_bDone;
}

// Steps over a run of empty lines (LF or CR LF) at once: they change nothing
// but the last line.
const char* CIniScanner::SkipEmptyLines(const char* p, const char* end)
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
    // Only the last line of the run is recorded. At position 10, the bytes "\n\r\n" give a last
    // line from 11 to 13 with its content end at 11.
    const std::uint64_t start = m_nPos + static_cast<std::uint64_t>(lastStart - p);
    m_nPos += static_cast<std::uint64_t>(q - p);
    m_place.lastLine = CIniLine{start, start, m_nPos, true};
    m_nLineStart = m_nPos;
    m_lastByte = '\n';
    return q;
}

// Bytes of the current line (never its line end), run by run.
void CIniScanner::Content(std::string_view bytes)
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
                // Entered within the wanted section too, since the next section line is what ends
                // it.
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
            // Once inside the section the name no longer matters: any closed section line ends it,
            // even one that repeats the name.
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
            // A line such as "=5" has no name and stays of kind other, so it becomes neither a key
            // nor the section's last key line.
            if (m_keyName.Empty())
                return;
            // Set for keys that do not match as well, because EndLine records each key line as the
            // last one so far; only the value of a match is collected.
            m_kind = LineKind::key;
            m_bNameMatches = m_visitor || m_keyName.Matches();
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

void CIniScanner::EndLine(std::uint64_t contentEnd, std::uint64_t end, bool hasLf)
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
        if (m_visitor) {
            // The name is a view into the matcher and is valid only during the call, since the
            // next key line overwrites it.
            m_bDone = !m_visitor(m_keyName.Name(), m_value.Value());
        } else if (m_bNameMatches) {
            m_place.key = line;
            m_place.value = m_value.Value();
            m_bDone = true;
        }
    }
    // When the scan stops early, the size covers the bytes up to the end of the deciding line, not
    // the whole file.
    if (m_bDone)
        m_place.size = end;
    m_nLineStart = end;
    m_state = State::lead;
    m_kind = LineKind::other;
    m_bNameMatches = false;
    m_bCrHeld = false;
}

bool ScanIniFile(int fd, CIniScanner& scanner)
{
    char buffer[kIniReadBlock];
    std::uint64_t offset = 0;
    for (;;) {
        // Reads at explicit offsets, so the descriptor's own position neither matters nor moves,
        // and an interrupted read is repeated at the same place.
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
        // No Finish is needed here: the EndLine call that ended the scan has already set the size.
        if (!scanner.Feed(std::string_view(buffer, static_cast<std::size_t>(n))))
            return true;
    }
}

void ScanIniBytes(std::string_view bytes, CIniScanner& scanner, std::size_t blockSize)
{
    // A block size of 0 would take empty blocks and never use up the input.
    blockSize = std::max<std::size_t>(blockSize, 1);
    while (!bytes.empty()) {
        const std::string_view block = bytes.substr(0, blockSize);
        bytes.remove_prefix(block.size());
        if (!scanner.Feed(block))
            break;
    }
    scanner.Finish();
}
