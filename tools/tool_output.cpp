/*
 * Flushes stdout and turns a failed write into the exit status.
 */
#include "tools/tool_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int ExitAfterOutput(const char* program, int status, int failedStatus)
{
    errno = 0;
    // ferror catches a write that failed earlier, even when this flush succeeds.
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (failed && status != failedStatus) {
        std::fprintf(stderr, "%s: cannot write the output: %s\n", program,
                     errno != 0 ? std::strerror(errno) : "write error");
        return failedStatus;
    }
    return status;
}
