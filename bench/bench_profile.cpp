// One read or one write of an INI file through the profile functions, so that
// scripts can time it and its peak memory against `cat` and `cp`.

#include <cstdio>
#include <cstring>
#include <string>

#include "profile/profile.h"

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "read") != 0 && std::strcmp(argv[1], "write") != 0)) {
        std::fprintf(stderr, "usage: bench_profile read|write FILE\n");
        return 2;
    }
    const std::string path = argv[2];
    if (std::strcmp(argv[1], "read") == 0) {
        std::printf("%s\n", GetPrivateProfileString("Index", "Dir", "", path).c_str());
        return 0;
    }
    return WritePrivateProfileString("Option", "LeftAuto", "1", path) ? 0 : 1;
}
