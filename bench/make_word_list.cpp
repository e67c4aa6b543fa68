// make_word_list distinct|random BYTES: writes a word-list dictionary of about
// BYTES bytes to stdout, the same bytes on every run.
//   distinct  one word per line, no two alike even with case folded: a
//             five-letter core that runs through a permutation of all 26^5,
//             then zero to seven random letters; one word in eight
//             capitalised.
//   random    random eight-letter words, one to twelve to a line, separated
//             by single spaces.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr std::uint64_t kCores = 26ull * 26 * 26 * 26 * 26;
// Odd and no multiple of 13, so coprime to 26^5: i -> i * k mod 26^5 is a
// permutation.
constexpr std::uint64_t kStride = 7654321;

int Usage()
{
    std::fputs("usage: make_word_list distinct|random BYTES\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const bool distinct = std::strcmp(argv[1], "distinct") == 0;
    if (!distinct && std::strcmp(argv[1], "random") != 0)
        return Usage();
    const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);

    std::mt19937_64 rng(20240601);  // the engine's output is fixed by the standard
    const auto letter = [&] { return static_cast<char>('a' + rng() % 26); };
    std::string out;
    std::uint64_t written = 0;
    for (std::uint64_t i = 0; written < bytes; ++i) {
        std::string line;
        if (distinct) {
            if (i == kCores) {
                std::fputs("make_word_list: more distinct words than the cores allow\n", stderr);
                return 1;
            }
            std::uint64_t core = (i * kStride + 1234567) % kCores;
            for (int k = 0; k < 5; ++k, core /= 26)
                line += static_cast<char>('a' + core % 26);
            for (std::uint64_t k = rng() % 8; k > 0; --k)
                line += letter();
            if (rng() % 8 == 0)
                line[0] = static_cast<char>(line[0] - 'a' + 'A');
        } else {
            for (std::uint64_t k = 1 + rng() % 12; k > 0; --k) {
                if (!line.empty())
                    line += ' ';
                for (int n = 0; n < 8; ++n)
                    line += letter();
            }
        }
        line += '\n';
        out += line;
        written += line.size();
        if (out.size() >= (1u << 20)) {
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
                return 1;
            out.clear();
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
