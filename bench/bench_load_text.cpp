// Loads a text file into the document model and reports the entry count, so
// that scripts can time the load and its peak memory against `wc -l`.
// With --detect, UTF-8 and UTF-16 texts are loaded converted to CP932; with
// --print (first), the loaded lines are written out, each ended by an LF, for
// comparing loads.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/file_exception.h"
#include "doc/zelmora_doc.h"

int main(int argc, char** argv)
{
    const bool print = argc >= 2 && std::strcmp(argv[1], "--print") == 0;
    if (print) {
        --argc;
        ++argv;
    }
    const bool detect = argc == 3 && std::strcmp(argv[1], "--detect") == 0;
    if (argc != 2 && !detect) {
        std::fprintf(stderr, "usage: bench_load_text [--print] [--detect] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    try {
        CZelmoraDoc doc;
        CTextLoadInfo info;
        if (!doc.LoadTextFile(path, detect, &info)) {
            std::fprintf(stderr, "bench_load_text: %s: cannot open\n", path);
            return 1;
        }
        if (print) {
            for (const std::string_view line : doc.m_textList) {
                std::fwrite(line.data(), 1, line.size(), stdout);
                std::fputc('\n', stdout);
            }
        } else {
            std::printf("%zu\n", doc.m_textList.GetCount());
        }
        if (info.nUnconvertible > 0)
            std::fprintf(stderr, "bench_load_text: %zu characters became '?'\n", info.nUnconvertible);
    } catch (const CFileException& e) {
        std::fprintf(stderr, "bench_load_text: %s\n", e.what());
        return 1;
    }
    return 0;
}
