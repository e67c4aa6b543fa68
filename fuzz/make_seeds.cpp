// Writes the seed corpora: the cases of the tests, as files. Index files are
// written by the storing side of the index classes.
// Usage: zelmora-fuzz-seeds CORPUS_DIR   (one folder per target inside it)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "fuzz_support.h"
#include "index/string_tree_index.h"

namespace {

namespace fs = std::filesystem;

struct CPosting {
    std::int32_t offset;
    std::uint32_t lineNumber;
    std::int16_t fileID;
    std::uint8_t type;
};

// Makes a node without children; callers hang further nodes on m_pLess and m_pGreater before Store
// takes the root.
std::unique_ptr<CINode> Node(const std::string& word, std::initializer_list<CPosting> postings)
{
    auto node = std::make_unique<CINode>();
    node->SetWord(word);
    node->m_pOffsets = std::make_unique<COffset>();
    for (const CPosting& p : postings)
        node->m_pOffsets->Add(p.offset, p.lineNumber, p.fileID, p.type);
    return node;
}

std::string Store(std::unique_ptr<CINode> root)
{
    CStringTreeIndex index;
    index.m_pRoot = std::move(root);
    CByteWriter writer;
    index.Serialize(writer);
    return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

// An existing seed is replaced whole, so a second run gives the same files. The length comes from
// the string, so NUL bytes are written too.
void Put(const fs::path& dir, const std::string& name, const std::string& bytes)
{
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void IndexSeeds(const fs::path& dir)
{
    const std::string dict0 = WalkDictionary0();
    const std::string dict1 = WalkDictionary1();
    // Byte offset of the first match, case counting: "look up the" is at 17, after the 15 bytes
    // and the CR LF of the first line. A phrase that is not there gives npos, which turns into -1
    // here.
    auto at0 = [&](const char* line) { return static_cast<std::int32_t>(dict0.find(line)); };
    auto at1 = [&](const char* line) { return static_cast<std::int32_t>(dict1.find(line)); };

    // The smallest complete file: 29 bytes.
    Put(dir, "smallest", Store(Node("apple", {{1234, 56, 3, 1}})));

    auto root = Node("m", {{0, 1, 0, 0}});
    root->m_pLess = Node("b", {{0, 1, 0, 0}});
    root->m_pGreater = Node("x", {{0, 1, 0, 0}});
    Put(dir, "absent-word", Store(std::move(root)));

    // The file IDs run 0, 1, 4, 0, so the postings change file three times. "last line" lies
    // behind the Ctrl-Z, and offset 100000 is far past the 9127 bytes of the text.
    Put(dir, "file-switches",
        Store(Node("apple", {{at0("apple n."), 1, 0, 0},
                             {at0("look up the"), 2, 0, 2},
                             {at1("one apple"), 1, 1, 0},
                             {at1("two apples"), 2, 1, 0},
                             {at0("xxx"), 6, 4, 0},
                             {at0("before"), 7, 0, 0},
                             {at0("last line"), 8, 0, 0},
                             {100000, 9, 0, 0}})));

    // The odd ID sits between two postings of file 0, so the seed still has something to read
    // after it.
    for (const std::int16_t bad : {2, 3, -5, 9}) {
        Put(dir, "unusable-file-" + std::to_string(bad),
            Store(Node("apple", {{at0("apple n."), 1, 0, 0}, {0, 1, bad, 0}, {at0("lookup"), 3, 0, 0}})));
    }

    // "look" at the end of a degenerate chain of less children.
    auto chain = Node("z", {{0, 1, 0, 0}});
    CINode* tip = chain.get();
    // Adds y down to n, twelve nodes, each the less child of the one before. tip is a plain
    // pointer into the chain, whose nodes are owned through m_pLess; "look" sorts before "n" and
    // so fits below it.
    for (char c = 'y'; c > 'm'; --c) {
        tip->m_pLess = Node(std::string(1, c), {{0, 1, 0, 0}});
        tip = tip->m_pLess.get();
    }
    tip->m_pLess = Node("look", {{at0("look up the"), 2, 0, 0}, {at0("look upon"), 4, 0, 0}});
    Put(dir, "deep-chain", Store(std::move(chain)));

    auto both = Node("apple", {{at0("apple n."), 1, 0, 0}});
    both->m_pGreater = Node("look", {{at0("Look up"), 5, 0, 0}});
    both->m_pGreater->m_pLess = Node(std::string(254, 'w'), {{0, 1, 0, 0}});
    Put(dir, "longest-word", Store(std::move(both)));

    std::string truncated = Store(Node("apple", {{at0("apple n."), 1, 0, 0}, {at0("lookup"), 3, 0, 0}}));
    // The same word with one posting already takes 29 bytes, so the subtraction cannot wrap below
    // zero.
    truncated.resize(truncated.size() - 8);
    Put(dir, "truncated", truncated);

    std::string version3 = Store(Node("apple", {{0, 1, 0, 0}}));
    version3[0] = 3;
    Put(dir, "version-3", version3);
}

void PhraseSeeds(const fs::path& dir)
{
    // Each seed opens with a phrase on a line ended by a bare LF; the lines after it repeat the
    // phrase, vary it or run it into a longer word.
    Put(dir, "look-up",
        "Look Up\nlook up the word\r\nlookup\r\nlook upon it\r\nLook up with a capital\r\n"
        "look up, then look up again\r\n");
    Put(dir, "single-word", "apple\napple n. \x82\xE8\x82\xF1\x82\xB2\r\nno end");
    Put(dir, "apostrophe", "don't know\nI don't know\r\ndon't knowing\n");
    Put(dir, "numbers", "3.14 pi\n3.14 pi is\r\n13.14 pi\r\n");
    Put(dir, "double-byte-first", "\x82\xA0 word\n\x82\xA0 word\r\n");
    // The literal is split because a hex escape takes every hex digit that follows: \x4c would
    // swallow the "ca" of "cat".
    Put(dir, "kanji-neighbour", "cat sat\n\x94\x4c" "cat sat\r\ncat sat\x81\x5B\r\n");
    // Second bytes 0x5C and 0x7C, half-width katakana.
    Put(dir, "cp932-second-bytes", "x \x83\x5C\x83\x74\x83\x67\nx \x83\x5C\x83\x74\x83\x67 \x94\x7C\r\nx \xB1\xB2\r\n");
    Put(dir, "long-line", "x y\n" + std::string(8100, 'x') + " y\r\nx y");
}

void TextSeeds(const fs::path& dir)
{
    Put(dir, "crlf", "one\r\ntwo\r\nthree\r\n");
    Put(dir, "no-last-end", "one\ntwo\nthree");
    // 2100 is above the 2047 characters of a piece, so ModelEntries gives entries of 2047 and 53
    // characters, then "short".
    Put(dir, "long-line", std::string(2100, 'a') + "\r\nshort\r\n");
    Put(dir, "ctrl-z", "before\r\nmid\x1A" "after\r\n");
    // The length is given because the text starts with a NUL, where a C string would end.
    // ModelEntries reads it as "", "mid", "", "" and a lone CR.
    Put(dir, "nul", std::string("\0starts\nmid\0dle\n\n\r\n\r", 20));
    // Only a CR right before an LF is dropped, which leaves two entries: "a\rb\r" and "c\r".
    Put(dir, "lone-cr", "a\rb\r\r\nc\r");
    Put(dir, "cp932", "\x83\x5C\x83\x74\x83\x67 \x95\x5C \x94\x7C\r\n\xB1\xB2\xB3\xDF\r\n\x87\x40\xED\x40\xFA\x40\n");
}

void ProfileSeeds(const fs::path& dir)
{
    Put(dir, "descriptor", "[FileID]\n0=/dict/edict.txt\n1=C:\\\x83\x5C\x95\x5C\\b.txt\n[Other]\nx=1\n");
    // Dup and dup, [Option] and [option] differ only in case; one key stands before any section,
    // and [Open lacks its closing bracket.
    Put(dir, "profile",
        "; comment\nOrphan=x\n[Option]\nLeftAuto=0\n  Spaced \t=  padded \t\nQuoted=\"  q  \"\nNoEquals\n"
        "Dup=first\ndup=second\n[option]\nLate=1\n  [ Index ]  trailing\nDir=/dict/\n[Open\nHidden=1\n");
    Put(dir, "crlf", "[Index]\r\nDir=/home/u/dict/\r\n[Color]\r\nBkColor=16777215\r\nTxtColor=abc\r\n");
    Put(dir, "japanese-section", "[\x8e\xab\x8f\x91]\nPath=\x82\xa0\x83\x5c\n[\x83\x41]\nk=wide\n");
    Put(dir, "long-value", "[Index]\nDir=" + std::string(300, 'v') + "\n[FileID]\n1=2147483648\n");
    Put(dir, "no-last-end", "[FileID]\n0=/a\n1=/b");
    Put(dir, "byte-order-mark", "\xEF\xBB\xBF[Index]\r\nDir=/d/\r\n[Option]\r\nLeftAuto=12abc\r\n");
}

void WordSeeds(const fs::path& dir)
{
    const char* const lines[] = {
        "The cat sat.",
        "don't well-known 1990s",
        "  word",
        "'tis dogs'",
        "U.S.A.",
        "rock'n'roll 3.14 1,000 1 000",
        "\x93\xfa\x96\x7b\x8c\xea",                                       // a three-kanji word
        "\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5B\x83\x5E\x81\x5B",  // katakana with prolonged marks
        "\x94\x4c\x63\x61t a cat\x81\x5B",  // a kanji, then "cat"
        "\x81\x20 \x88\xE9 \x81",
        "\xB1\xB2\xB3 \xA2x\xA3 \x82\x94\x82\x95\x81\x40",
        "\x83\x5C\x95\x5C\x94\x7C|\\",
    };
    // Names follow the position in the list, so a line put in the middle renames the ones after
    // it.
    int n = 0;
    for (const char* line : lines)
        Put(dir, "line-" + std::to_string(++n), line);
}

void IdxgenSeeds(const fs::path& dir)
{
    // Strings, not char pointers as in WordSeeds: one line holds a NUL and needs its length of 12
    // bytes given.
    const std::string lines[] = {
        "Hello, World!",
        "the cat and the cat",
        "NASA Nasa nasa",
        "(n) noun",
        "(x) x (x)",
        "((a) b) c",
        ") x (y",
        "3rd 1990s 42",
        "don't",
        "(rock'n'roll)",
        "3.14 and 1,000",
        "pay 1 000",
        "'tis -ing",
        "\xB1\xB2\xB3 x\xB1",
        "\xA2quote\xA3",
        "\x01x",
        "a\x83\x5C" "b",
        "\x83\x7Cx",
        "\x95\x5C\xB1",
        "ABC\x8A\x41" "D",
        "\x93\xFA\x96\x7B english",
        std::string("before\0after", 12),
        "a\rb",
    };
    int n = 0;
    for (const std::string& line : lines)
        Put(dir, "line-" + std::to_string(++n), line + "\n");
    Put(dir, "line-ends", "apple n.\r\n\nlook up\nlast without end");
    Put(dir, "ctrl-z", "before z\r\n\x1A" "after z\r\n");
    Put(dir, "longest-word", std::string(254, 'b') + " " + std::string(255, 'c') + "\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelmora-fuzz-seeds CORPUS_DIR\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    // Each folder bears the name of the target it feeds, as fuzz_words does for fuzz_words.cpp.
    IndexSeeds(corpus / "fuzz_index_walk");
    PhraseSeeds(corpus / "fuzz_phrase_lookup");
    TextSeeds(corpus / "fuzz_text_loader");
    ProfileSeeds(corpus / "fuzz_profile");
    WordSeeds(corpus / "fuzz_words");
    IdxgenSeeds(corpus / "fuzz_idxgen_line");
    return 0;
}
