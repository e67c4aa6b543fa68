#pragma once
// Test helper: runs one of the project's programs with its output in files.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_util.h"

struct CRun {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& arg)
{
    std::string quoted = "'";
    for (char c : arg)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `program` with `args`, stdin empty; stdout and stderr go through files
// in `scratchDir`, or stdout to `stdoutPath` when one is given (then `out`
// stays empty).
inline CRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratchDir, const std::string& stdoutPath = {})
{
    const std::filesystem::path out = stdoutPath.empty() ? scratchDir / "run-stdout" : std::filesystem::path(stdoutPath);
    const std::filesystem::path err = scratchDir / "run-stderr";
    std::string command = ShellQuote(program);
    for (const std::string& arg : args)
        command += " " + ShellQuote(arg);
    command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
    CRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (stdoutPath.empty())
        run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}
