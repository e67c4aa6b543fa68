// Loads a text file into the document model and reports the entry count, so
// that scripts can time the load and its peak memory against `wc -l`.

#include <cstdio>

#include "doc/zelmora_doc.h"
#include "base/file_exception.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_load_text FILE\n");
        return 2;
    }
    try {
        CZelmoraDoc doc;
        if (!doc.LoadTextFile(argv[1])) {
            std::fprintf(stderr, "bench_load_text: %s: cannot open\n", argv[1]);
            return 1;
        }
        std::printf("%zu\n", doc.m_textList.GetCount());
    } catch (const CFileException& e) {
        std::fprintf(stderr, "bench_load_text: %s\n", e.what());
        return 1;
    }
    return 0;
}
