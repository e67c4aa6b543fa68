#pragma once
// Shared by the fuzz targets: one private folder per process (with its own
// profile folder) and a check that turns a broken property into a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A folder under $TMPDIR (default /tmp), made on first use and removed at
// exit. XDG_CONFIG_HOME points into it, so no target touches a real profile.
class CFuzzFolder {
public:
    static CFuzzFolder& Get();

    std::string Path(std::string_view name) const;
    std::string Prefix() const;  // the folder with its trailing '/'
    // Replaces the file with exactly these bytes; aborts when it cannot.
    void Write(std::string_view name, std::string_view bytes) const;
    // The file's bytes; aborts when it cannot be read.
    std::string Read(std::string_view name) const;
    void Remove(std::string_view name) const;
    // A symbolic link `name` to the file `target` of the folder.
    void Link(std::string_view target, std::string_view name) const;
    void MakeFolder(std::string_view name) const;

private:
    CFuzzFolder();
    std::string m_strDir;
};

// A property that does not hold is a finding: report it and abort.
[[noreturn]] void FuzzFail(const char* file, int line, const char* what);
#define FUZZ_CHECK(cond) ((cond) ? static_cast<void>(0) : FuzzFail(__FILE__, __LINE__, #cond))

inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The dictionary that the index walk target reads through FileID 0 (and 4):
// lines with CR LF and LF ends, a line longer than a result line may be, a
// Ctrl-Z and a last line without an end. The seeds point into it.
std::string WalkDictionary0();
std::string WalkDictionary1();

// The entries of a line list, in order.
template <class List>
std::vector<std::string> EntriesOf(const List& list)
{
    std::vector<std::string> entries;
    for (std::string_view entry : list)
        entries.emplace_back(entry);
    return entries;
}
