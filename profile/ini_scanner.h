#pragma once
// The one reader of INI bytes: every read of the profile, the whole-section
// parse and the writer's search for the place of an edit go through
// CIniScanner, so blanks, comments, case-blind names, the first key of a name,
// line ends and the value limit are decided here alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Blanks (space, tab) around a name dropped.
std::string_view TrimIniBlanks(std::string_view s);
// A name as the reader compares it: ASCII letters folded, a double-byte
// character as it stands; two names are equal when these forms are.
std::string FoldedIniName(std::string_view name);

// A section or key name as the reader compares it, blanks around it dropped.
// It keeps at most as many bytes as the name it is compared with: a longer
// name cannot match, however long its line. Without a target it keeps the
// whole name, for a reader that wants every key.
class CNameMatcher {
public:
    CNameMatcher() = default;
    explicit CNameMatcher(std::string_view target);

    void Reset();
    // The next bytes of the name.
    void Add(std::string_view bytes);
    bool Empty() const { return m_nTrimmed == 0 && !m_bTooLong; }
    bool Matches() const;
    std::string_view Name() const { return std::string_view(m_name).substr(0, m_nTrimmed); }

private:
    std::string_view m_target;
    std::size_t m_nLimit = std::string_view::npos;  // bytes kept of a name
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
    void Reset();
    // The next bytes of the value.
    void Add(std::string_view bytes);
    std::string Value() const;

private:
    std::string m_head;
    std::uint64_t m_nLength = 0;   // bytes after the leading blanks
    std::uint64_t m_nTrimmed = 0;  // the same without the trailing blanks
    unsigned char m_last = 0;      // the last byte that is not a blank
};

// One line of an INI file, as offsets into the file.
struct CIniLine {
    std::uint64_t start = 0;       // first byte of the line
    std::uint64_t contentEnd = 0;  // before the line end (CR LF, LF)
    std::uint64_t end = 0;         // after the line end
    bool hasLf = false;            // false only for a last line without a line end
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

// Every key line of the section, in file order, with the value a read of it
// would give; later keys of a name already seen come too. False stops the scan.
using CIniKeyVisitor = std::function<bool(std::string_view name, std::string value)>;

// Finds the place in one pass over the file's bytes, given in blocks of any
// size, keeping nothing per line. Only the first section of a name counts, and
// only the first key of a name within it; a '[' line without ']' is neither a
// section nor a key. A CR right before the LF (or at the end of the file)
// belongs to the line end; any other CR is part of the line.
class CIniScanner {
public:
    CIniScanner(std::string_view section, std::string_view key);
    // Every key of the section to `visitor` instead of the place of one.
    CIniScanner(std::string_view section, CIniKeyVisitor visitor);

    // False once the rest of the file cannot change the place.
    bool Feed(std::string_view bytes);
    void Finish();

    const CIniPlace& Place() const { return m_place; }

private:
    enum class State { lead, sectionName, keyName, value, skip };
    enum class Phase { before, inSection };
    enum class LineKind { other, section, key };

    bool FeedBody(std::string_view bytes);
    const char* SkipEmptyLines(const char* p, const char* end);
    void Content(std::string_view bytes);
    void EndLine(std::uint64_t contentEnd, std::uint64_t end, bool hasLf);

    CNameMatcher m_sectionName;
    CNameMatcher m_keyName;
    CIniKeyVisitor m_visitor;  // set: every key of the section goes to it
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
bool ScanIniFile(int fd, CIniScanner& scanner);
// The bytes into the scanner in blocks of `blockSize`, then the end.
void ScanIniBytes(std::string_view bytes, CIniScanner& scanner, std::size_t blockSize);
