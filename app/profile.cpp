#include "app/profile.h"

#include "base/file_exception.h"
#include "base/save_file.h"
#include "words/char_class.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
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

enum class LineKind { other, section, key };

// One line of an INI file, as offsets into the file's content.
struct IniLine {
    std::size_t start = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // before the line end (CR LF, LF)
    std::size_t end = 0;         // after the line end
    bool hasLf = false;          // false only for a last line without a line end
    LineKind kind = LineKind::other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed, quotes removed
};

IniLine ClassifyLine(std::string_view content, std::size_t start, std::size_t contentEnd, std::size_t end)
{
    IniLine line{start, contentEnd, end, content[end - 1] == '\n', LineKind::other, {}, {}};
    const std::string_view text = Trim(content.substr(start, contentEnd - start));
    if (text.empty() || text.front() == ';')
        return line;
    if (text.front() == '[') {
        // A '[' line without ']' is neither a section nor a key.
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::section;
            line.name = Trim(text.substr(1, close - 1));
        }
        return line;
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.name = Trim(text.substr(0, eq));
    if (line.name.empty())
        return line;
    line.kind = LineKind::key;
    std::string_view value = Trim(text.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    line.value = value;
    return line;
}

std::vector<IniLine> ParseIni(std::string_view content)
{
    std::vector<IniLine> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t lf = content.find('\n', pos);
        const std::size_t end = (lf == std::string_view::npos) ? content.size() : lf + 1;
        std::size_t contentEnd = (lf == std::string_view::npos) ? content.size() : lf;
        if (contentEnd > pos && content[contentEnd - 1] == '\r')
            --contentEnd;
        lines.push_back(ClassifyLine(content, pos, contentEnd, end));
        pos = end;
    }
    return lines;
}

// Where a section and a key stand in a parsed file. Only the first section of a
// name counts, and only the first key of a name within it.
struct IniPlace {
    std::optional<std::size_t> section;  // index of the section line
    std::optional<std::size_t> key;      // index of the key line
    std::optional<std::size_t> lastKey;  // index of the section's last key line
};

IniPlace FindPlace(const std::vector<IniLine>& lines, std::string_view section, std::string_view key)
{
    IniPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        if (!place.section) {
            if (line.kind == LineKind::section && NamesEqual(line.name, section))
                place.section = i;
            continue;
        }
        if (line.kind == LineKind::section)
            break;
        if (line.kind == LineKind::key) {
            place.lastKey = i;
            if (!place.key && NamesEqual(line.name, key))
                place.key = i;
        }
    }
    return place;
}

enum class ReadResult { ok, absent, failed };

// Reads a whole file. A missing file (or a missing folder on its path) is
// `absent`; anything else that stops the read, a folder in the file's place
// included, is `failed`.
ReadResult ReadWholeFile(const std::string& path, std::string& content)
{
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::absent : ReadResult::failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            content.clear();
            return ReadResult::failed;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::ok;
}

std::optional<std::string> FindValue(const std::string& path, std::string_view section, std::string_view key)
{
    std::string content;
    if (ReadWholeFile(path, content) != ReadResult::ok)
        return std::nullopt;
    const std::vector<IniLine> lines = ParseIni(content);
    const IniPlace place = FindPlace(lines, Trim(section), Trim(key));
    if (!place.key)
        return std::nullopt;
    const std::string_view value = lines[*place.key].value;
    return std::string(value.substr(0, kMaxProfileValue));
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
std::string_view LineEndFor(const IniLine& line, std::string_view eol)
{
    return line.contentEnd < line.end ? std::string_view("\n") : eol;
}

std::string EditIni(std::string_view content, std::string_view section, std::string_view key, std::string_view value)
{
    const std::vector<IniLine> lines = ParseIni(content);
    const bool crlf = !lines.empty() && lines.front().hasLf && lines.front().contentEnd + 2 == lines.front().end;
    const std::string_view eol = crlf ? "\r\n" : "\n";
    std::string keyLine;
    keyLine.append(key).append("=").append(value);

    const IniPlace place = FindPlace(lines, section, key);
    std::string result;
    if (place.key) {
        const IniLine& line = lines[*place.key];
        result.append(content.substr(0, line.start)).append(keyLine).append(content.substr(line.contentEnd));
        return result;
    }
    if (place.section) {
        const IniLine& after = lines[place.lastKey.value_or(*place.section)];
        result.append(content.substr(0, after.end));
        if (!after.hasLf)
            result.append(LineEndFor(after, eol));
        result.append(keyLine).append(eol).append(content.substr(after.end));
        return result;
    }
    result.append(content);
    if (!lines.empty()) {
        if (!lines.back().hasLf)
            result.append(LineEndFor(lines.back(), eol));
        if (lines.back().contentEnd > lines.back().start)
            result.append(eol);  // a blank line before the new section
    }
    result.append("[").append(section).append("]").append(eol).append(keyLine).append(eol);
    return result;
}

// Writes the new content beside the file and renames it into place, so that
// readers see either the old file or the whole new one. Temporary files of
// writes that were killed go first.
bool WriteIni(std::string_view section, std::string_view key, std::string_view value, const std::string& path)
{
    section = Trim(section);
    key = Trim(key);
    if (!IsWritable(section, key, value))
        return false;
    try {
        CSaveFile::RemoveStaleTemporaries(path);
        std::string content;
        if (ReadWholeFile(path, content) == ReadResult::failed)
            return false;
        CSaveFile file(path);
        file.Write(EditIni(content, section, key, value));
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
