#include "profile/ini_editor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "base/save_file.h"
#include "profile/ini_scanner.h"
#include "profile/profile.h"

namespace {

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Names and values that would change the file's structure when written: a line
// break would start a new line of the writer's choosing, ']' would end the
// section name early, '=' would move the key's end, '[' or ';' would turn the
// key line into a section line or a comment.
bool IsWritableTrimmed(std::string_view section, std::string_view key, std::string_view value)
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
    char buffer[kIniReadBlock];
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

}  // namespace

bool IsIniWritable(std::string_view section, std::string_view key, std::string_view value)
{
    return IsWritableTrimmed(TrimIniBlanks(section), TrimIniBlanks(key), value);
}

// Writes the new content beside the file and renames it into place, so that
// readers see either the old file or the whole new one; the save removes
// the temporary files of writes that were killed.
bool WriteIniFile(std::string_view section, std::string_view key, std::string_view value, const std::string& path)
{
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    if (!IsWritableTrimmed(section, key, value))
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
        else if (!ScanIniFile(old.Get(), scanner))
            return false;
        const CIniEdit edit = PlanEdit(scanner.Place(), section, key, value);
        CSaveFile file(path);
        // Small pieces (the edit between two copies) go out together.
        std::string pending;
        const auto sink = [&](std::string_view bytes) {
            if (pending.size() + bytes.size() > kIniReadBlock) {
                file.Write(pending);
                pending.clear();
            }
            if (bytes.size() >= kIniReadBlock)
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

std::optional<std::string> EditIniBytes(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::string_view value)
{
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    if (!IsWritableTrimmed(section, key, value))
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
