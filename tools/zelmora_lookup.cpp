// zelmora-lookup: looks an entry up in a Zelmora index from the command line,
// exactly as an entry confirmed in the manual word dialog.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_exception.h"
#include "base/file_handle.h"
#include "doc/entry_lookup.h"
#include "doc/inflected_lookup.h"
#include "doc/zelmora_doc.h"
#include "index/index_commit.h"
#include "index/index_paths.h"
#include "profile/profile.h"
#include "profile/profile_keys.h"
#include "profile/reading_options.h"
#include "tools/tool_output.h"
#include "words/cp932_converter.h"
#include "words/english_morphology.h"
#include "words/utf8_decoder.h"

namespace {

// "1,234"
std::string WithThousands(std::size_t n)
{
    // A comma goes before a digit when the count of digits from there to the end is a multiple of
    // three. For 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
    const std::string digits = std::to_string(n);
    std::string grouped;
    // Room for one comma per three digits, which is never too little: 6 digits reserve 8
    // characters and use 7.
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Without the test for i > 0, a number of 3 or 6 digits would begin with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Also the status of --help and --version, which look nothing up.
constexpr int kExitFound = 0;
constexpr int kExitNothing = 1;
constexpr int kExitError = 2;

const char kUsage[] =
    "Usage: zelmora-lookup [--dir PREFIX] [--raw] [--inflect] ENTRY...\n"
    "Looks ENTRY up in a Zelmora index and prints every dictionary line found.\n"
    "Several ENTRY arguments are joined with single spaces; an entry of two or\n"
    "more words is looked up as a phrase.\n"
    "\n"
    "  --dir PREFIX  index directory, used as a plain prefix (end it with '/');\n"
    "                default: the value Dir of section [Index] in ZELMORA.INI\n"
    "  --raw         print the CP932 bytes as stored, each line ending in CR LF;\n"
    "                default: UTF-8 with LF line ends\n"
    "  --inflect     when a single word gives no line, look up its base forms\n"
    "                (applies -> apply, swum -> swim, work's -> work) and name\n"
    "                the forms used on standard error, as it names a base form\n"
    "                that gives more lines than the word itself (went -> go);\n"
    "                irregular forms come from WordNet's exception lists\n"
    "                ($WNSEARCHDIR, else\n"
    "                /usr/share/wordnet of the package wordnet-base)\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "A set-up that cannot work is an error, told on standard error with the\n"
    "file at fault and the likely fix: no index directory (no profile, or no\n"
    "Dir in it), a PREFIX that names a folder but lacks its trailing '/', a\n"
    "folder that does not exist or holds no index, an index file that cannot\n"
    "be opened, a missing wdxindex.ini, a dictionary number the descriptor\n"
    "does not list, a dictionary that is gone or no longer a regular file.\n"
    "Lines found before such a fault are printed first.\n"
    "\n"
    "Exit status: 0 lines were printed; 1 the index was read and holds\n"
    "nothing for ENTRY; 2 wrong usage, a broken set-up or another error.\n";

// Filled by ParseArguments and only read after that. The entries are still the bytes of the
// command line; Run converts and joins them.
struct COptions {
    bool raw = false;
    bool inflect = false;
    // Separate from dir because an empty prefix given with --dir is a choice of its own: it must
    // not fall back to the profile.
    bool haveDir = false;
    std::string dir;
    std::vector<std::string> entries;
};

// Returns the error status, so both ParseArguments and Run can pass it straight on.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "zelmora-lookup: %s\nTry 'zelmora-lookup --help'.\n", message.c_str());
    return kExitError;
}

// Returns -1 when the arguments are fine, otherwise the exit status.
int ParseArguments(int argc, char** argv, COptions& options)
{
    // Set by the first "--"; from then on "--raw" or a second "--" is part of the entry.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" is too short to count as an option and becomes part of the entry.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                std::fputs(kUsage, stdout);
                return kExitFound;
            } else if (arg == "--version") {
                std::fputs("zelmora-lookup (Zelmora) " ZELMORA_VERSION "\n", stdout);
                return kExitFound;
            } else if (arg == "--raw") {
                options.raw = true;
            } else if (arg == "--inflect") {
                options.inflect = true;
            } else if (arg == "--dir") {
                // The index moves on before the test, so it stands on the value afterwards and the
                // loop does not take that value for an entry. When it reaches argc there is only
                // the closing null pointer.
                if (++i == argc)
                    return UsageError("option '--dir' needs a value");
                options.dir = argv[i];
                options.haveDir = true;
            } else if (arg.starts_with("--dir=")) {
                // 6 is the length of "--dir=". "--dir=" alone gives an empty prefix with haveDir
                // set, which is accepted.
                options.dir = arg.substr(6);
                options.haveDir = true;
            } else {
                // The hint matters for words that begin with a hyphen, such as the suffix "-ness",
                // which are refused here unless "--" comes before them.
                return UsageError("unknown option '" + std::string(arg) + "' (use -- before an entry that begins with '-')");
            }
            continue;
        }
        // An empty argument (an unset shell variable) adds nothing to the entry.
        if (!arg.empty())
            options.entries.emplace_back(arg);
    }
    // Also reached when every argument was an empty string, since those are not kept.
    if (options.entries.empty())
        return UsageError("no entry given");
    // No exit status is negative, so Run can tell "go on" from the 0 that --help returns.
    return -1;
}

// An argument in UTF-8 (other than plain ASCII) is taken as text and converted;
// anything else is taken as CP932 bytes already.
bool ToCp932(const std::string& arg, std::string& out)
{
    // The cast is needed where char is signed: a byte such as 0x82 would be negative there, pass
    // the comparison and count as ASCII.
    const bool ascii = std::all_of(arg.begin(), arg.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The UTF-8 bytes E3 81 82 are valid and get converted to the CP932 bytes 82 A0. Those two
    // bytes given directly are not valid UTF-8, since 82 cannot begin a character, and are taken
    // unchanged.
    if (ascii || !IsValidUtf8(arg)) {
        out = arg;
        return true;
    }
    // Empty when some character has no CP932 form. The result is then false and out keeps its old
    // value.
    std::optional<std::string> converted = Utf8ToCp932(arg);
    if (!converted)
        return false;
    out = std::move(*converted);
    return true;
}

bool WriteOut(const std::string& bytes)
{
    // A full count only says that the stream took the bytes; an error may still show up at the
    // flush that ends PrintResults.
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// Converts in batches: one call per 64 KB, not per line, into buffers that
// are used again (fresh pages for a megabyte cost more than the conversion).
// A batch ends after an LF, which never belongs to a double-byte character.
bool PrintResults(const CSortedStringList& results, bool raw)
{
    // The size at which a batch is written, not an upper limit: it is tested after a whole entry
    // has been added, so a batch can be longer by part of that entry.
    constexpr std::size_t kBatch = 64u << 10;
    std::string batch;
    std::string utf8;
    // Writes the batch but does not empty it; the loop does that after a success.
    // AppendCp932AsUtf8 adds to its target, so utf8 has to be cleared first or earlier batches
    // would be printed again.
    const auto write = [&] {
        if (raw)
            return WriteOut(batch);
        utf8.clear();
        AppendCp932AsUtf8(batch, utf8);
        return WriteOut(utf8);
    };
    for (std::string_view entry : results) {
        // Only a CR LF at the very end is changed: "abc\r\n" becomes "abc\n". An entry without it
        // is added as it is, with no line end supplied.
        if (!raw && entry.ends_with("\r\n")) {
            entry.remove_suffix(2);
            batch.append(entry);
            batch += '\n';
        } else {
            batch.append(entry);
        }
        if (batch.size() >= kBatch) {
            if (!write())
                return false;
            batch.clear();
        }
    }
    // The last batch is usually below the size limit and is written here. With no results nothing
    // is written and only the flush runs.
    if (!batch.empty() && !write())
        return false;
    // A full disk or a closed pipe may not show until the buffered bytes go out, so the flush
    // decides whether printing succeeded. Its errno is what Run reports.
    return std::fflush(stdout) == 0;
}

// Opens the index file again, because the lookup status says only that the version is wrong and
// not which one was found.
int WrongVersion(const std::string& indexFile)
{
    CFileHandle file(OpenIndexFile(indexFile));
    unsigned char version = 0;
    std::string found = "an unknown version";
    // The first byte of the file is taken as its version, so a file that starts with the byte 3 is
    // reported as "version 3". An empty or unreadable file keeps the general wording.
    if (file.IsOpen() && ::read(file.Get(), &version, 1) == 1)
        found = "version " + std::to_string(version);
    std::fprintf(stderr,
                 "zelmora-lookup: %s: index file of %s; only version 4 can be read. "
                 "Rebuild the index with zelmora-idxgen.\n",
                 indexFile.c_str(), found.c_str());
    return kExitError;
}

// Set-up faults name the file at fault, what is wrong with it, and the
// likely fix.
int SetUpError(const std::string& file, const std::string& message)
{
    std::fprintf(stderr, "zelmora-lookup: %s: %s\n", file.c_str(), message.c_str());
    return kExitError;
}

// Follows symbolic links, so a link to a folder counts as one. An empty path or a failing stat
// gives false.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the index directory was given, as a user would change it.
std::string DirSource(const COptions& options)
{
    // The words are made to fit inside a sentence, after "check" or "check that".
    return options.haveDir ? std::string("--dir") : "Dir in section [Index] of " + ProfilePath();
}

// The index file for the entry could not be opened: why, as far as can be told.
int NoIndexFile(const COptions& options, const std::string& dir, const std::string& indexFile)
{
    // The causes are tried from the broadest to the narrowest, and the first that fits is
    // reported. An empty prefix given with --dir does not stop here but goes on to the open below.
    if (!options.haveDir && dir.empty()) {
        if (::access(ProfilePath().c_str(), F_OK) != 0)
            return SetUpError(ProfilePath(), "no profile, so no index directory is set; give --dir PREFIX "
                                             "(the index folder, ending in '/') or set Dir in section [Index] "
                                             "of the profile");
        // The profile is there, but its Dir is missing or empty.
        return SetUpError(ProfilePath(), "sets no index directory; set Dir=PREFIX in section [Index] (the index "
                                         "folder, ending in '/') or give --dir PREFIX");
    }
    // File names are joined straight to the prefix, so "/x/idx" would look for files in /x whose
    // names begin with "idx". When that prefix is itself a folder, a forgotten slash is the likely
    // cause.
    if (!dir.empty() && dir.back() != '/' && IsFolder(dir))
        return SetUpError(dir, "names a folder, but the index directory is a plain prefix and needs its trailing "
                               "'/': use " + (options.haveDir ? "--dir " + dir + "/" : "Dir=" + dir + "/ in section "
                               "[Index] of " + ProfilePath()));
    // The prefix may end in the start of a file name, so only the part up to the last slash must
    // be a folder: "/x/idx/en" is checked as "/x/idx/". Without a slash the files are sought in
    // the current folder, and there is nothing to check.
    const std::size_t slash = dir.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    if (!folder.empty() && !IsFolder(folder))
        return SetUpError(indexFile, "cannot open the index file: there is no folder " + folder + "; check " +
                                         DirSource(options));
    // Opened only to learn the reason. If this plain open succeeds although the lookup could not
    // use the file, the file is reported as not being a regular one.
    const int fd = ::open(indexFile.c_str(), O_RDONLY | O_CLOEXEC);
    // errno has to be read here, before close or another call can change it.
    const std::string reason = fd >= 0 ? "not a regular file" : std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return SetUpError(indexFile, "cannot open the index file (" + reason + "); check that " + DirSource(options) +
                                     " names a folder made by zelmora-idxgen, or build the index again");
}

// True when the prefix names an index: its descriptor, or any index file, is
// there. The builder writes no index file for a letter that begins no word.
bool IsIndexPrefix(const std::string& dir)
{
    // The descriptor settles the question without reading the folder.
    if (!DescriptorPath(dir).empty())
        return true;
    // Splits the prefix into the folder to read and the start that each name must have. "idx/en"
    // gives "idx/" and "en"; "idx/" gives an empty stem, so whole names are tested; "en" is sought
    // in ".".
    const std::size_t slash = dir.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : dir.substr(0, slash + 1);
    const std::string stem = slash == std::string::npos ? dir : dir.substr(slash + 1);
    bool found = false;
    // A folder that cannot be opened counts as holding no index, and the caller then reports a
    // set-up fault.
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            // The stem is cut off before the test, since IsIndexFileName is to see the name
            // without the user's prefix.
            if (name.starts_with(stem) && IsIndexFileName(name.substr(stem.size())))
                found = true;
        }
        ::closedir(entries);
    }
    return found;
}

// A gathering that ended early: the lines before it were printed.
int GatherStopped(const CGatherStopInfo& stop, const std::string& dir, const std::string& indexFile)
{
    // Two kinds of stop are told apart: a number found in no table, and a listed dictionary that
    // could not be opened. Run calls this only when the reason is not none.
    const std::string number = std::to_string(stop.fileID);
    if (stop.reason == EGatherStop::unlistedFileID) {
        // A negative number points to the index file itself, so this is tested before the tables
        // that list the dictionaries are blamed.
        if (stop.fileID < 0)
            return SetUpError(indexFile, "gives a negative dictionary number; the index file is damaged: build the "
                                         "index again with zelmora-idxgen");
        // An empty descriptorPath means that there was no descriptor and the profile served as the
        // table, so both places are named.
        if (stop.descriptorPath.empty())
            return SetUpError(dir + std::string(kDescriptorName),
                              "missing, and the profile " + ProfilePath() + " names no dictionary " + number +
                                  " in section [FileID] either; build the index again with zelmora-idxgen");
        return SetUpError(stop.descriptorPath, "names no dictionary " + number + " in section [FileID], which the "
                                               "index uses; the index and its descriptor do not belong together: "
                                               "build the index again with zelmora-idxgen");
    }
    // The dictionary is examined again to find the reason. Its state may have changed since the
    // gathering stopped, hence the general wording for a file that now passes every test.
    struct stat st {};
    std::string what;
    if (::stat(stop.dictionaryPath.c_str(), &st) != 0)
        what = errno == ENOENT ? "is missing" : std::string("cannot be opened (") + std::strerror(errno) + ")";
    else if (!S_ISREG(st.st_mode))
        what = "is no longer a regular file";
    else if (::access(stop.dictionaryPath.c_str(), R_OK) != 0)
        what = std::string("cannot be opened (") + std::strerror(errno) + ")";
    else
        what = "could not be opened";
    // The table that supplied the path: the descriptor, or the profile when there was none.
    const std::string table = stop.descriptorPath.empty() ? ProfilePath() : stop.descriptorPath;
    return SetUpError(stop.dictionaryPath, "dictionary " + number + " of " + table + " " + what +
                                               "; put it back, or build the index again with zelmora-idxgen");
}

// Arguments become one CP932 entry, the entry is looked up, and the outcome is sorted out. Faults
// that make the result unusable return before any line is printed; set-up faults that may leave
// some good lines are reported after them. Only file errors of the lookup are caught here, others
// go on to main.
int Run(int argc, char** argv)
{
    COptions options;
    if (int status = ParseArguments(argc, argv, options); status >= 0)
        return status;

    // Each argument is converted by itself, so the message can name the one at fault and arguments
    // in UTF-8 and CP932 may be mixed. "take" and "off" become "take off".
    std::string entry;
    for (const std::string& arg : options.entries) {
        std::string bytes;
        if (!ToCp932(arg, bytes))
            return UsageError("'" + arg + "' holds a character that CP932 cannot represent");
        if (!entry.empty())
            entry += ' ';
        entry += bytes;
    }
    if (entry.empty())
        return UsageError("the entry is empty");
    // The limit counts bytes after the conversion, so a kanji counts as two and not as the three
    // it has in UTF-8. An entry of exactly kMaxEntryBytes is accepted.
    if (entry.find('\0') != std::string::npos || entry.size() > kMaxEntryBytes)
        return UsageError("the entry is longer than " + std::to_string(kMaxEntryBytes) + " bytes of CP932 text");

    // The test is on haveDir and not on an empty string, so that --dir '' overrides the profile.
    const std::string dir = options.haveDir ? options.dir : GetProfileString(EProfileKey::indexDir);
    // Empty when there is no descriptor for this prefix; the last set-up check relies on that.
    const std::string descriptor = DescriptorPath(dir);
    CZelmoraDoc doc;  // no hooks: nothing to pump, refresh or show
    // Declared outside the try block because everything after it depends on the outcome.
    CEntryOutcome outcome;
    try {
        // Without --inflect neither base forms nor the hint are wanted: the
        // profile's options for them are not even read.
        const CEnglishMorphology* pInflections = nullptr;
        // Stays null unless --inflect is given and the profile option for the hint is on as well.
        const CEnglishMorphology* pHintForms = nullptr;
        if (options.inflect) {
            // The object belongs to CEnglishMorphology; these pointers only refer to it and must
            // not be deleted. The profile option decides whether its forms are filtered by the
            // WordNet index.
            pInflections = &CEnglishMorphology::Default(IsReadingOptionOn(EReadingOption::wordNetForms)
                                                            ? CEnglishMorphology::EIndexFilter::wordNetIndex
                                                            : CEnglishMorphology::EIndexFilter::none);
            // The hint uses the same object as the inflections, so both work with the same forms
            // and the same filter.
            if (IsReadingOptionOn(EReadingOption::baseFormHint))
                pHintForms = pInflections;
        }
        // The lines found are collected in doc.m_resultList, while the outcome tells how the
        // lookup went. Both are needed below.
        outcome = LookupManualEntry(doc, dir, entry, pInflections, pHintForms);
    } catch (const CFileException& error) {
        // Lines gathered before the error are shown, then the error.
        PrintResults(doc.m_resultList, options.raw);
        // PrintResults has flushed standard output by now, so on a terminal the message comes
        // after the lines. The status is 2 even if lines were printed.
        std::fprintf(stderr, "zelmora-lookup: %s\n", error.what());
        return kExitError;
    }

    // The lookup waited for a commit it met; a build stopped in its commit
    // leaves a descriptor that maps no file.
    if (outcome.stop == EGatherStop::interruptedBuild) {
        // The build is named when the descriptor tells which one it was; otherwise the general
        // words are used.
        const std::string build = InterruptedBuild(descriptor).value_or("an earlier build");
        std::fprintf(stderr,
                     "zelmora-lookup: %s: the index is incomplete: the build by %s stopped while it put a new "
                     "index in place. Run zelmora-idxgen into this folder again to complete it.\n",
                     descriptor.c_str(), build.c_str());
        return kExitError;
    }
    // Returns before anything is printed, so no lines from an index that was changing reach the
    // output.
    if (outcome.stop == EGatherStop::indexChanging) {
        std::fprintf(stderr,
                     "zelmora-lookup: %s: the index was built again while it was read, twice; run the lookup "
                     "again.\n",
                     descriptor.c_str());
        return kExitError;
    }
    // Counts as wrong usage and not as "nothing found", so a script gets 2 and not 1.
    if (outcome.result == EEntryResult::doubleByte)
        return UsageError("the entry begins with a double-byte character; such words are not looked up");
    // Also tested before the printing, so an index of another version gives the error alone.
    if (outcome.status == ELookupStatus::wrongVersion)
        return WrongVersion(*IndexFilePath(dir, entry));
    // Notes go to standard error, so standard output holds dictionary lines only. They are in
    // UTF-8 even with --raw, which concerns the lines alone.
    if (!outcome.baseForms.empty())
        std::fprintf(stderr, "%s\n", Cp932ToUtf8(BaseFormsNote(outcome.word, outcome.baseForms)).c_str());
    // A word with 12 lines whose base form has 1234 gives "went: 12 lines", the dash, and "base
    // form go: 1,234 lines".
    if (outcome.hint) {
        std::fprintf(stderr, "%s: %s lines \u2014 base form %s: %s lines\n", Cp932ToUtf8(outcome.word).c_str(),
                     WithThousands(outcome.nLines).c_str(), Cp932ToUtf8(outcome.hint->form).c_str(),
                     WithThousands(outcome.hint->nLines).c_str());
    }
    // A failed write comes before the set-up checks and ends the run, since the output is already
    // incomplete.
    if (!PrintResults(doc.m_resultList, options.raw)) {
        std::fprintf(stderr, "zelmora-lookup: cannot write the results: %s\n", std::strerror(errno));
        return kExitError;
    }
    // A broken set-up is told apart from a word that is not there.
    const std::string indexFile = outcome.indexFilePath;
    // No file for this entry is normal when no word in the index begins that way. That needs both
    // an absent file and a prefix that does name an index; the run then goes on and ends with
    // status 1.
    if (outcome.status == ELookupStatus::noIndexFile) {
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone counts as present and is
        // reported as a fault. Any error other than ENOENT, such as a denied search, is a fault
        // too.
        const bool absent = ::lstat(indexFile.c_str(), &st) != 0 && errno == ENOENT;
        if (!absent || !IsIndexPrefix(dir))
            return NoIndexFile(options, dir, indexFile);
    }
    // Checked after the printing, so the lines gathered before the stop are kept, but the status
    // is 2 and not 0.
    if (doc.m_gatherStop.reason != EGatherStop::none)
        return GatherStopped(doc.m_gatherStop, dir, indexFile);
    // With no line, no descriptor and no dictionary 0 in the profile, status 1 would claim that a
    // working index lacks the word. File numbers start at 0, so a missing 0 stands for an empty
    // table.
    if (doc.m_resultList.IsEmpty() && descriptor.empty() && ReadDescriptor("", kFileIdSection, "0").empty())
        return SetUpError(dir + std::string(kDescriptorName),
                          "missing, and the profile " + ProfilePath() + " names no dictionaries in section "
                          "[FileID] either; check " + DirSource(options) + ", or build the index again with "
                          "zelmora-idxgen");
    // Reached only when no fault was found, so an empty list here means that the index holds
    // nothing for the entry.
    return doc.m_resultList.IsEmpty() ? kExitNothing : kExitFound;
}

}  // namespace

// Catches what Run lets through, so that such an error ends in a message and status 2 and not in
// std::terminate.
int main(int argc, char** argv)
{
    try {
        // Run is called inside the try block, so its exceptions are caught, as are those from
        // ExitAfterOutput.
        return ExitAfterOutput("zelmora-lookup", Run(argc, argv), kExitError);
    } catch (const std::exception& error) {  // the converter cannot be loaded, out of memory
        std::fprintf(stderr, "zelmora-lookup: %s\n", error.what());
        return kExitError;
    }
}
