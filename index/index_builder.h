#pragma once
// The index builder: reads CP932 dictionary text files and writes an index
// directory (the index files "$$TMP$$.x" and wdxindex.ini) through the storing
// side of the index classes. A run replaces an earlier index only when it has
// succeeded; a failed run leaves the directory as it found it, but for what it
// mends first (see CIndexCommit): the commit of a build that crashed is
// completed and the temporary files of stopped builds are removed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CIndexProgress {
    std::string_view fileName;  // the dictionary being read, as given
    std::int16_t fileID = 0;
    std::uint64_t lines = 0;    // lines of that file read so far
    std::uint64_t words = 0;    // distinct words so far, all files
    bool fileDone = false;      // the last report for that file
};

struct CIndexStats {
    std::uint64_t lines = 0;     // all files
    std::uint64_t words = 0;     // distinct words indexed
    std::uint64_t postings = 0;
    std::size_t indexFiles = 0;  // "$$TMP$$.x" files written
};

class CIndexBuilder {
public:
    // A FileID is a signed 16-bit number: 0 to 32767.
    static constexpr std::size_t kMaxDictionaries = 32768;

    using Progress = std::function<void(const CIndexProgress&)>;

    CIndexBuilder();
    ~CIndexBuilder();
    CIndexBuilder(const CIndexBuilder&) = delete;
    CIndexBuilder& operator=(const CIndexBuilder&) = delete;

    // Called every `everyLines` lines of a file and once when a file is done.
    void SetProgress(Progress progress, std::uint64_t everyLines = 65536);

    // One whole run: the dictionaries in order (FileID = position), the index
    // into `outDir`, which is created when missing. Throws CFileException,
    // which names the file concerned and the cause.
    // A builder serves one run.
    void Build(const std::string& outDir, const std::vector<std::string>& dictionaries);

    // The index of the dictionaries without writing anything: each index
    // file's name and bytes in turn to `sink`, as Build() would write them
    // (the descriptor aside). Throws as Build() does; a builder serves one
    // run of either.
    using FileSink = std::function<void(const std::string& fileName, const std::vector<unsigned char>& bytes)>;
    void BuildInMemory(const std::vector<std::string>& dictionaries, const FileSink& sink);

    const CIndexStats& Stats() const { return m_stats; }

    // Called at each step of writing and committing the new index (see
    // CIndexCommit::StepHook): a test stops the build there.
    void SetCommitHook(std::function<void(std::string_view step)> hook) { m_commitHook = std::move(hook); }

    // The wdxindex.ini value for a dictionary path: absolute, "." parts
    // removed, symbolic links kept. Throws CFileException (badPath) when the
    // lookup could not read the value back unchanged.
    static std::string DescriptorValue(const std::string& path);

private:
    void ReadAll(const std::vector<std::string>& dictionaries);

    struct CImpl;
    std::unique_ptr<CImpl> m_pImpl;
    CIndexStats m_stats;
    std::function<void(std::string_view step)> m_commitHook;
};
