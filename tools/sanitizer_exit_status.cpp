// Linked into the tools in the sanitized build only. A sanitizer finding ends
// the program with status 99, which no tool gives by itself, so a finding in a
// tool that a test runs cannot pass for an exit status the test expects
// (zelmora-lookup's 1 means "nothing found"). The environment still overrides.

extern "C" const char* __asan_default_options()
{
    return "exitcode=99";
}

extern "C" const char* __ubsan_default_options()
{
    return "exitcode=99:print_stacktrace=1";
}
