// zelmora-idxgen -o OUTDIR DICTFILE...: builds an index directory from CP932
// dictionary text files.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/save_file.h"
#include "index/index_builder.h"
#include "tools/tool_output.h"

namespace {

// Bad input of any kind, on the command line or in the files, is status 2.
constexpr int kExitFailed = 2;
// Equal to kExitFailed, so the status alone does not tell wrong usage from a failed build; only
// the message on standard error does.
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: zelmora-idxgen -o OUTDIR DICTFILE...\n"
    "Builds a Zelmora index directory from dictionary text files in CP932.\n"
    "\n"
    "  -o, --output OUTDIR  the index directory to write; created when missing.\n"
    "                       An earlier index there is replaced only when the\n"
    "                       run succeeds; no other file there is touched.\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Each DICTFILE gets the file number of its place in the list (0, 1, ...);\n"
    "at most 32768 files. The index consists of $$TMP$$.a ... $$TMP$$.z,\n"
    "$$TMP$$._ (words beginning with a digit), $$TMP$$.# (all other words) and\n"
    "wdxindex.ini, which names the dictionaries by their absolute paths. A\n"
    "dictionary may not be one of these files.\n"
    "\n"
    "A run holds the lock file OUTDIR/.zelmora-idxgen.lock until it ends. A\n"
    "second run into the same OUTDIR does not wait: it fails at once, with\n"
    "status 2. A run that is interrupted (Ctrl-C, a signal, a file size\n"
    "limit) removes the files it wrote; the next run into OUTDIR removes what\n"
    "a killed run left, and completes an index that a crash left half in\n"
    "place (lookups in it fail, saying so, until then).\n"
    "\n"
    "Exit status: 0 index written, 2 wrong usage or the run failed.\n";

// Hands back the exit status so that Run can report and leave in one return statement.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "zelmora-idxgen: %s\nTry 'zelmora-idxgen --help'.\n", message.c_str());
    return kExitUsage;
}

// Passed to the builder with SetProgress, so it is called from inside Build, and only when
// standard error is a terminal.
void ShowProgress(const CIndexProgress& progress)
{
    // The carriage return and the erase sequence clear the line first, or a short file name would
    // leave the tail of a longer one behind it. The precision limits the output to the size of
    // fileName, so its data need not end in a NUL.
    std::fprintf(stderr, "\r\033[K%.*s: %llu lines, %llu words", static_cast<int>(progress.fileName.size()),
                 progress.fileName.data(), static_cast<unsigned long long>(progress.lines),
                 static_cast<unsigned long long>(progress.words));
    // The text ends without a line feed, so that the next call can overwrite it; the flush shows
    // it at once.
    std::fflush(stderr);
}

// A build stopped by a signal takes its files with it. Beyond a file size
// limit a write fails with EFBIG, which the build reports, instead of the
// signal ending the process.
void HandleSignals()
{
    RemoveTempFilesOnSignals();
    ::signal(SIGXFSZ, SIG_IGN);
}

// Nothing is built until the whole command line has been accepted. Every outcome comes back as an
// exit status, never through exit().
int Run(int argc, char** argv)
{
    std::string outDir;
    bool haveOutDir = false;
    std::vector<std::string> dictionaries;
    // Turns false at the first "--". After that every argument is a dictionary name, even "-o" or
    // a second "--".
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            // Help wins over what follows it and over a missing -o, but an unknown option before
            // it has already ended the run with status 2.
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && arg == "--version") {
            std::fputs("zelmora-idxgen (Zelmora) " ZELMORA_VERSION "\n", stdout);
            return 0;
        } else if (options && (arg == "-o" || arg == "--output")) {
            // With -o as the last argument, argv[i + 1] is the null pointer that ends argv and
            // must not become a string.
            if (i + 1 >= argc)
                return UsageError("option '" + std::string(arg) + "' needs a folder");
            // The increment uses up the value, which would otherwise be listed as a dictionary.
            // The value may begin with '-', and a later -o replaces an earlier one.
            outDir = argv[++i];
            haveOutDir = true;
        } else if (options && arg.starts_with("--output=")) {
            // 9 is the length of "--output=". With nothing after it the name is empty, which the
            // check after the loop refuses.
            outDir = arg.substr(9);
            haveOutDir = true;
        } else if (options && arg.starts_with("-o")) {
            // "-oidx" gives "idx". The exact "-o" was matched further up, so at least one
            // character is left here.
            outDir = arg.substr(2);
            haveOutDir = true;
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            return UsageError("unknown option '" + std::string(arg) + "' (use -- before a file name that begins with '-')");
        } else {
            // A lone "-" also arrives here, because the test before it asks for more than one
            // character; it is passed on as a file name.
            dictionaries.emplace_back(arg);
        }
    }
    // Kept apart from the empty name, so that an option never given and one given an empty value
    // get different messages.
    if (!haveOutDir)
        return UsageError("no index directory given (-o OUTDIR)");
    if (outDir.empty())
        return UsageError("the index directory name is empty");
    if (dictionaries.empty())
        return UsageError("no dictionary file given");

    // Set up before the builder exists, so that no file is written without it.
    HandleSignals();
    CIndexBuilder builder;
    // Progress goes to a terminal only; a log or a pipe stays clean.
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    if (progress)
        builder.SetProgress(ShowProgress, 16384);
    // Build reports failure by exception only. bad_alloc derives from std::exception and so has to
    // be caught first to get its own message.
    try {
        builder.Build(outDir, dictionaries);
    } catch (const std::bad_alloc&) {
        // The line feed leaves the progress line standing and starts the message on a line of its
        // own.
        std::fprintf(stderr, "%szelmora-idxgen: out of memory\n", progress ? "\n" : "");
        return kExitFailed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%szelmora-idxgen: %s\n", progress ? "\n" : "", e.what());
        return kExitFailed;
    }
    // The summary takes the place of the progress line. With standard error sent elsewhere, a
    // successful run prints nothing.
    if (progress) {
        const CIndexStats& stats = builder.Stats();
        std::fprintf(stderr, "\r\033[K%zu dictionary files, %llu lines, %llu words, %zu index files\n",
                     dictionaries.size(), static_cast<unsigned long long>(stats.lines),
                     static_cast<unsigned long long>(stats.words), stats.indexFiles);
    }
    return 0;
}

}  // namespace

// Run has returned before ExitAfterOutput is entered, so the builder is already destroyed by then.
int main(int argc, char** argv) { return ExitAfterOutput("zelmora-idxgen", Run(argc, argv), kExitFailed); }
