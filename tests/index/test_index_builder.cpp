// The index builder: its output read back through the loading side of the
// index classes, round trips through the lookup engine, and its failures.

#include "index/index_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/file_exception.h"
#include "doc/entry_lookup.h"
#include "doc/zelmora_doc.h"
#include "index/index_paths.h"
#include "profile/profile.h"
#include "support/built_index.h"
#include "support/file_util.h"
#include "support/index_fixture.h"
#include "words/char_class.h"
#include "words/word_extraction.h"

namespace {

namespace fs = std::filesystem;

// Indexes small dictionaries written to a temporary folder and compares what comes back with what
// their text calls for. Most tests go from Dict, which writes a file, through Build to Load, which
// gives a map from word to postings that is compared whole, so a word too many fails like a
// missing one. The larger tests generate their text from a fixed seed and work out the expected
// postings or lines alongside it. Others run the lookup on the built folder and read its lines
// through Results, or take snapshots of a folder around a failing run to show that nothing
// changed.
std::vector<std::string> Results(const CZelmoraDoc& doc)
{
    std::vector<std::string> lines;
    // The list hands out views; each is copied into a string of its own, so the lines stay valid
    // when the same document runs its next lookup.
    for (std::string_view line : doc.m_resultList)
        lines.emplace_back(line);
    return lines;
}

class IndexBuilderTest : public CTempDirTest {
protected:
    // Gives back the full path, so that a call can stand directly in the list passed to Build. The
    // same path is what the tests expect behind the file's number in the descriptor.
    std::string Dict(const std::string& name, const std::string& bytes)
    {
        WriteFile(name, bytes);
        return Path(name);
    }
    // Builds Path(out) from the dictionaries; true when the run succeeded.
    bool Build(const std::vector<std::string>& dictionaries, const std::string& out = "index")
    {
        // A new builder for each run, so that no state of an earlier run can reach the next.
        CIndexBuilder builder;
        try {
            builder.Build(Path(out), dictionaries);
        } catch (const CFileException& e) {
            // The failure is recorded here, with the reason; the false result then lets the
            // caller's ASSERT_TRUE stop the test before it reads an index that was not built.
            ADD_FAILURE() << e.what();
            return false;
        }
        return true;
    }
    // The counterpart of Build for runs that should fail: the message of the error, or an empty
    // string when the run succeeded, so callers must check that it is not empty.
    std::string BuildError(const std::vector<std::string>& dictionaries, const std::string& out = "index")
    {
        CIndexBuilder builder;
        try {
            // An absolute output path is taken as it is; other names are put below the temporary
            // folder.
            builder.Build(out.starts_with('/') ? out : Path(out), dictionaries);
        } catch (const CFileException& e) {
            return e.what();
        }
        return {};
    }
    CWordPostings Load(const std::string& out = "index") const { return LoadIndex(m_dir / out); }

    // The descriptor of `out` without the section that names its build,
    // which ExpectBuildNamesItsFiles checks.
    std::string FileIDPart(const std::string& out = "index") const
    {
        const std::string text = ReadText(m_dir / out / "wdxindex.ini");
        // Device and inode numbers differ from run to run, so only the text before them can be
        // compared with a literal. Without a [Build] section, find gives npos and the whole text
        // is returned.
        return text.substr(0, text.find("[Build]\n"));
    }
};

// Gives "device:inode", the form in which the descriptor names a file. A failed stat is recorded
// as a failure but does not stop the caller.
std::string IdentityOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The [Build] section names the descriptor itself and each index file of
// the folder, by device and inode, once.
void ExpectBuildNamesItsFiles(const fs::path& folder)
{
    const std::string text = ReadText(folder / "wdxindex.ini");
    const std::size_t at = text.find("[Build]\n");
    // A fatal assertion leaves only this function, which must return void for that; the calling
    // test goes on.
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(FindIniValue(text, "Build", "Descriptor"), IdentityOf(folder / "wdxindex.ini"));
    // A multiset, so that a file named twice does not pass for one named once.
    std::multiset<std::string> named;
    // Reads Index0, Index1 and so on up to the first number without a value. A gap in the
    // numbering therefore ends the reading early and shows up below as files that are not named.
    for (int n = 0;; ++n) {
        const std::optional<std::string> value = FindIniValue(text, "Build", "Index" + std::to_string(n));
        if (!value)
            break;
        named.insert(*value);
    }
    std::multiset<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // A folder may bear the name of an index file, as $$TMP$$.z does in a later test; it is
        // not part of the build and must not be counted.
        if (IsIndexFileName(entry.path().filename().string()) && entry.is_regular_file())
            files.insert(IdentityOf(entry.path()));
    }
    EXPECT_EQ(named, files);
}

TEST_F(IndexBuilderTest, PostingsGiveLineStartAndNumber)
{
    // CR LF and LF lines, an empty line, and a last line without a line end.
    const std::string dict = Dict("d.txt", "apple pie\r\nbanana\n\nlast line");
    ASSERT_TRUE(Build({dict}));
    const CWordPostings expected{
        {"apple", {{0, 1, 0, 0}}},
        {"pie", {{0, 1, 0, 0}}},
        {"banana", {{11, 2, 0, 0}}},
        {"last", {{19, 4, 0, 0}}},
        {"line", {{19, 4, 0, 0}}},
    };
    EXPECT_EQ(Load(), expected);
}

TEST_F(IndexBuilderTest, PostingsFollowFileOrderAndFileNumbers)
{
    const std::string one = Dict("one.txt", "apple\nbanana apple\n");
    const std::string two = Dict("two.txt", "apple pie\n");
    // The first dictionary is listed twice on purpose: each place in the list gets its own file
    // number, so its words are posted under 0 and again under 2.
    ASSERT_TRUE(Build({one, two, one}));
    const CWordPostings words = Load();
    // Ordered by file number, then by line. Offsets start again at 0 in each file, so only the
    // file number tells {0, 1, 0, 0} from {0, 1, 1, 0}.
    const std::vector<CStored> apple{{0, 1, 0, 0}, {6, 2, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {6, 2, 2, 0}};
    EXPECT_EQ(words.at("apple"), apple);
    EXPECT_EQ(words.at("pie"), (std::vector<CStored>{{0, 1, 1, 0}}));
    EXPECT_EQ(FileIDPart(), "[FileID]\n0=" + one + "\n1=" + two + "\n2=" + one + "\n");
    ExpectBuildNamesItsFiles(m_dir / "index");
}

// One line of text and the words it must give. Type is 0 for a word that stands outside
// parentheses at least once in the line, and 2 for one found only inside.
struct CLineCase {
    const char* name;
    std::string line;
    std::vector<std::pair<std::string, int>> words;  // word and Type
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const CLineCase& c, std::ostream* os) { *os << c.name; }

class WordsOfALine : public IndexBuilderTest, public ::testing::WithParamInterface<CLineCase> {};

TEST_P(WordsOfALine, AreIndexedOncePerLine)
{
    const CLineCase& c = GetParam();
    ASSERT_TRUE(Build({Dict("d.txt", c.line + "\n")}));
    CWordPostings expected;
    for (const auto& [word, type] : c.words)
        expected[word] = {{0, 1, 0, static_cast<std::uint8_t>(type)}};
    EXPECT_EQ(Load(), expected);
}

// In "((a) b) c" the depth is 2 at a, 1 at b and 0 at c; a closing parenthesis with none open
// leaves it at 0, so x in ") x (y" counts as outside. A word of 254 bytes is kept and one of 255
// is dropped. Some literals are split because a hex escape takes in every hex digit that follows:
// "\x5Cb" would be one escape. The NUL case passes its length, 6 + 1 + 5 = 12, since the string
// would otherwise end at the NUL.
const CLineCase kLineCases[] = {
    {"Plain", "Hello, World!", {{"hello", 0}, {"world", 0}}},
    {"Repeated", "the cat and the cat", {{"the", 0}, {"cat", 0}, {"and", 0}}},
    {"UpperCaseFolded", "NASA Nasa nasa", {{"nasa", 0}}},
    {"GrammarTag", "(n) noun", {{"n", 2}, {"noun", 0}}},
    {"TagAlsoOutside", "(n) n", {{"n", 0}}},
    {"InsideThenOutside", "(x) x (x)", {{"x", 0}}},
    {"Nested", "((a) b) c", {{"a", 2}, {"b", 2}, {"c", 0}}},
    {"Unbalanced", ") x (y", {{"x", 0}, {"y", 2}}},
    {"Digits", "3rd 1990s 42", {{"3rd", 0}, {"1990s", 0}, {"42", 0}}},
    {"Apostrophe", "don't", {{"don", 0}, {"t", 0}, {"don't", 0}}},
    {"ApostropheInParentheses", "(rock'n'roll)", {{"rock", 2}, {"n", 2}, {"roll", 2}, {"rock'n'roll", 2}}},
    {"Decimal", "3.14 and 1,000",
     {{"3", 0}, {"14", 0}, {"3.14", 0}, {"and", 0}, {"1", 0}, {"000", 0}, {"1,000", 0}}},
    {"DigitsAroundSpace", "pay 1 000", {{"pay", 0}, {"1", 0}, {"000", 0}, {"1 000", 0}}},
    {"PunctuationInitial", "'tis -ing", {{"tis", 0}, {"ing", 0}}},
    {"HalfWidthKatakana", "\xB1\xB2\xB3 x\xB1", {{"\xB1\xB2\xB3", 0}, {"x\xB1", 0}}},
    {"HalfWidthBrackets", "\xA2quote\xA3", {{"\xA2quote\xA3", 0}}},
    {"ControlByte", "\x01" "x", {{"\x01" "x", 0}}},
    {"Trail5CEndsWord", "a\x83\x5C" "b", {{"a\x83", 0}, {"b", 0}, {"a\x83\x5C" "b", 0}}},
    {"Trail7CLeadInitial", "\x83\x7C" "x", {{"x", 0}}},
    {"Trail5CThenKana", "\x95\x5C\xB1", {{"\xB1", 0}}},
    {"TrailLetterKeepsCase", "ABC\x8A\x41" "D", {{"abc\x8A\x41" "d", 0}}},
    {"DoubleByteWordSkipped", "\x93\xFA\x96\x7B english", {{"english", 0}}},
    {"LongestWord", std::string(254, 'b') + " " + std::string(255, 'c'), {{std::string(254, 'b'), 0}}},
    {"NulEndsLine", std::string("before\0after", 12), {{"before", 0}}},
    {"CarriageReturnInside", "a\rb", {{"a", 0}, {"b", 0}}},
};

// The case's name becomes part of the test's name, so names must be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, WordsOfALine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexBuilderTest, WritesOnlyFilesThatHoldWords)
{
    // Covers the three kinds of file: apple and banana go to the files of their first letters, 42
    // to the one ending in "_", and the word of byte B1 to the one ending in "#".
    ASSERT_TRUE(Build({Dict("d.txt", "apple 42\n\xB1 banana\n")}));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "index"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"$$TMP$$.a", "$$TMP$$.b", "$$TMP$$._", "$$TMP$$.#", "wdxindex.ini"}));
}

TEST_F(IndexBuilderTest, EmptyDictionaryGivesDescriptorOnly)
{
    // An empty line and a line with one double-byte character. A word that begins with a lead byte
    // is not indexed, so the file has lines but no words.
    const std::string dict = Dict("d.txt", "\n\x82\xA0\n");
    // Neither "new" nor "index" below it exists yet; the run has to make both levels.
    ASSERT_TRUE(Build({dict}, "new/index"));
    auto files = Snapshot(m_dir / "new" / "index");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(FileIDPart("new/index"), "[FileID]\n0=" + dict + "\n");
    // With no index files in the folder, the section must name the descriptor alone.
    ExpectBuildNamesItsFiles(m_dir / "new" / "index");
}

TEST_F(IndexBuilderTest, LongLineIsIndexedAtItsStart)
{
    // 5 + 8000 + 5 = 8010 bytes. The run of x is too long to be a word, but the words on both
    // sides of it are.
    const std::string longLine = "head " + std::string(8000, 'x') + " tail";
    ASSERT_TRUE(Build({Dict("d.txt", "first\n" + longLine + "\nnext\n")}));
    const CWordPostings words = Load();
    EXPECT_EQ(words.at("tail"), (std::vector<CStored>{{6, 2, 0, 0}}));
    EXPECT_EQ(words.at("next"), (std::vector<CStored>{{static_cast<std::int32_t>(7 + longLine.size()), 3, 0, 0}}));

    CZelmoraDoc doc;
    LookupPickedWord(doc, Path("index") + "/", "tail");
    // The lookup shows the first 7998 bytes and adds CR LF, 8000 in all. The word "tail" starts at
    // byte 8006, so the entry is found although the part shown does not reach it.
    EXPECT_EQ(Results(doc), (std::vector<std::string>{longLine.substr(0, 7998) + "\r\n"}));
}

TEST_F(IndexBuilderTest, LinesAcrossReadBuffersKeepTheirOffsets)
{
    // Lines around and beyond a megabyte, so that lines straddle and
    // outgrow any reasonable read buffer; the last has no line end.
    const std::size_t lengths[] = {10, (1u << 20) - 7, 1u << 20, 3, (3u << 20) / 2, (1u << 20) + 5, 1};
    std::string text;
    CWordPostings expected;
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        // A word of its own at each end of the line. Both must be posted at the line's start, even
        // when more than a megabyte lies between them.
        const std::string head = "w" + std::to_string(i);
        const std::string tail = "z" + std::to_string(i);
        // Taken before the line is appended, so it is the offset of the line's first byte.
        const auto offset = static_cast<std::int32_t>(text.size());
        text += head + " " + std::string(lengths[i], 'y') + " " + tail;
        // The ends alternate between CR LF and LF, so an offset that left out the CR would be
        // wrong from the second line on.
        if (i + 1 < std::size(lengths))
            text += (i % 2 == 0) ? "\r\n" : "\n";
        expected[head] = {{offset, static_cast<std::uint32_t>(i + 1), 0, 0}};
        expected[tail] = {{offset, static_cast<std::uint32_t>(i + 1), 0, 0}};
        // The filler is itself a word when it is short enough: here the runs of 10, 3 and 1, but
        // not those of a megabyte and more.
        if (lengths[i] <= kMaxIndexWord)
            expected[std::string(lengths[i], 'y')] = {{offset, static_cast<std::uint32_t>(i + 1), 0, 0}};
    }
    ASSERT_TRUE(Build({Dict("d.txt", text)}));
    EXPECT_EQ(Load(), expected);
}

// The index in memory is byte for byte the index files of a build.
TEST_F(IndexBuilderTest, InMemoryIndexIsTheBuiltFiles)
{
    const std::vector<std::string> dictionaries = {
        Dict("a.txt", "Apple pie (n)\r\nzebra 3rd don't\r\n\x93\xfa\x96\x7b word\n"),
        Dict("b.txt", std::string(5000, 'q') + " apple\nlast line without end"),
    };
    ASSERT_TRUE(Build(dictionaries));
    std::map<std::string, std::string> inMemory;
    CIndexBuilder builder;
    builder.BuildInMemory(dictionaries, [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        // emplace reports false for a name that is already there, so a file handed over twice is
        // caught instead of being merged.
        EXPECT_TRUE(inMemory.emplace(name, std::string(bytes.begin(), bytes.end())).second) << name;
    });
    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(m_dir / "index")) {
        const std::string name = entry.path().filename().string();
        // Leaves out the descriptor, which is written to the folder but is not among the files
        // handed to the callback.
        if (name.starts_with("$$TMP$$."))
            written[name] = ReadText(entry.path());
    }
    EXPECT_EQ(inMemory, written);
    EXPECT_EQ(builder.Stats().indexFiles, written.size());
    // Keeps the comparison from passing on two maps that are empty or nearly so.
    EXPECT_GE(written.size(), 4u);
}

TEST_F(IndexBuilderTest, CtrlZEndsTheText)
{
    // Text-mode reading stops there, however much of the file follows.
    const std::string far = std::string(3u << 20, ' ') + "\nomega\n";
    // The literal is split after the escape because the d of "delta" is a hex digit and would be
    // read as part of it. The blanks and "omega" put more than 3 MB behind the Ctrl-Z.
    ASSERT_TRUE(Build({Dict("d.txt", "alpha\ngamma\x1A" "delta\n" + far)}));
    const CWordPostings expected{{"alpha", {{0, 1, 0, 0}}}, {"gamma", {{6, 2, 0, 0}}}};
    EXPECT_EQ(Load(), expected);
}

TEST_F(IndexBuilderTest, ReportsProgressPerFile)
{
    const std::string one = Dict("one.txt", "a b\nc\nd");
    const std::string two = Dict("two.txt", "e\nf\n");
    std::vector<CIndexProgress> reports;
    std::vector<std::string> names;
    CIndexBuilder builder;
    builder.SetProgress(
        [&](const CIndexProgress& p) {
            reports.push_back(p);
            // The name is copied into a string of its own, so the comparison after the run does
            // not depend on what the report's field refers to by then.
            names.emplace_back(p.fileName);
        },
        2);
    builder.Build(Path("index"), {one, two});
    // Fatal, because the loop below uses the same index into the expected list and would run past
    // its end if there were more reports.
    ASSERT_EQ(reports.size(), 4u);
    const std::vector<std::tuple<std::string, int, std::uint64_t, std::uint64_t, bool>> expected{
        {one, 0, 2, 3, false}, {one, 0, 3, 4, true}, {two, 1, 2, 6, false}, {two, 1, 2, 6, true}};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(std::make_tuple(names[i], int(reports[i].fileID), reports[i].lines, reports[i].words,
                                  reports[i].fileDone),
                  expected[i])
            << "report " << i;
    }
    // Unlike the line count of a report, this one covers the whole run: 3 lines in the first file
    // and 2 in the second.
    EXPECT_EQ(builder.Stats().lines, 5u);
    EXPECT_EQ(builder.Stats().words, 6u);
    EXPECT_EQ(builder.Stats().postings, 6u);
    // One file for each first letter, a to f.
    EXPECT_EQ(builder.Stats().indexFiles, 6u);
}

TEST_F(IndexBuilderTest, FilesWithoutWordsKeepFileNumbersLinesAndOffsets)
{
    // Between the two files with words: an empty file, and one of blank
    // lines; in the last, the words come after long runs without words.
    const std::string one = Dict("one.txt", "apple\n");
    const std::string empty = Dict("empty.txt", "");
    const std::string blank = Dict("blank.txt", std::string(300, '\n'));
    const std::string head = std::string(200, '\n') + std::string(70000, ' ') + "\n";
    const std::string two = Dict("two.txt", head + "apple pie\n" + std::string(150, '\n') + "pie (apple)\n");
    ASSERT_TRUE(Build({one, empty, blank, two}));
    const auto first = static_cast<std::int32_t>(head.size());
    const auto second = static_cast<std::int32_t>(head.size() + 10 + 150);
    // The files without words keep the numbers 1 and 2, so the last dictionary is 3. On its last
    // line apple stands only in parentheses and has type 2, while pie has 0.
    const CWordPostings expected{
        {"apple", {{0, 1, 0, 0}, {first, 202, 3, 0}, {second, 353, 3, 2}}},
        {"pie", {{first, 202, 3, 0}, {second, 353, 3, 0}}},
    };
    EXPECT_EQ(Load(), expected);
}

// The order of the index format: A-Z folded, shorter first, then the raw
// bytes; words here share long prefixes and differ only in case or in a
// trail byte's case, and come in no particular order.
// The order of the index format, as literal lists: bytes compared with A-Z
// folded, a word before the words it begins, and words the folding makes
// equal (a trail byte keeps its case) by their raw bytes.
TEST_F(IndexBuilderTest, WordsStandInTheFormatsOrder)
{
    // The words are given out of order. QA and qa fold to the same word and must come out once.
    ASSERT_TRUE(Build({Dict("d.txt",
                            "qb qa q QA qz q0 qq qqa\n"
                            "q\xDF q\xB1 q\x8A\x61 q\x8A\x41\n"
                            "10\n9\n1\n100\n2\n"
                            "longsharedprefix99 longsharedprefix10 longsharedprefix9 longsharedprefix2 "
                            "longsharedprefix longsharedprefix1\n"
                            "\xDF \xB1\xB2 \xB1\n")}));
    const fs::path index = m_dir / "index";
    // The pair 8A 41 and 8A 61 is equal once 41 is folded to 61, so the raw bytes decide and 41
    // comes first. Both follow qz, because 8A is greater than the code of z.
    EXPECT_EQ(StoredOrder(index / "$$TMP$$.q"),
              (std::vector<std::string>{"q", "q0", "qa", "qb", "qq", "qqa", "qz", "q\x8A\x41", "q\x8A\x61", "q\xB1",
                                        "q\xDF"}));
    // Digits are compared as bytes, not as numbers: 100 comes before 2.
    EXPECT_EQ(StoredOrder(index / "$$TMP$$._"), (std::vector<std::string>{"1", "10", "100", "2", "9"}));
    EXPECT_EQ(StoredOrder(index / "$$TMP$$.l"),
              (std::vector<std::string>{"longsharedprefix", "longsharedprefix1", "longsharedprefix10",
                                        "longsharedprefix2", "longsharedprefix9", "longsharedprefix99"}));
    EXPECT_EQ(StoredOrder(index / "$$TMP$$.#"), (std::vector<std::string>{"\xB1", "\xB1\xB2", "\xDF"}));
}

TEST_F(IndexBuilderTest, WordsSharingLongPrefixesAreAllIndexed)
{
    std::vector<std::string> words;
    for (std::size_t length = 1; length <= 14; ++length) {
        const std::string prefix(length, 'q');
        // B and b fold to one word, but the same two codes as trail bytes, 8A 41 and 8A 61, must
        // stay two.
        for (const char* tail : {"", "a", "B", "b", "z", "0", "\xDF", "\xB1", "\x8A\x41", "\x8A\x61", "qa"})
            words.push_back(prefix + tail);
        // Folds to a word that also arises from the next prefix: with three q's, "Qqqqa" becomes
        // "qqqqa", which is four q's and the tail "a".
        words.push_back("Q" + prefix + "a");
    }
    // 7919 has no factor in common with 1000, so the 200 remainders are all different and come
    // scattered: 0, 919, 838 and so on.
    for (int n = 0; n < 200; ++n)
        words.push_back("longsharedprefix" + std::to_string(n * 7919 % 1000));
    std::mt19937 rng(7);
    std::shuffle(words.begin(), words.end(), rng);
    std::string text;
    std::set<std::string> expected;
    for (const std::string& word : words) {
        text += word + (rng() % 3 == 0 ? "\n" : " ");
        std::string key = word;
        // Changes key in place to the form in which the index stores a word; the text keeps the
        // original spelling.
        AnsiLower(key);
        expected.insert(key);
    }
    ASSERT_TRUE(Build({Dict("d.txt", text)}));
    std::set<std::string> indexed;
    for (const auto& [word, postings] : Load())  // checks the balance of every file
        indexed.insert(word);
    std::vector<std::string> missing;
    // Takes the words that are in just one of the two sets, so the list holds words the index has
    // too many as well as those it lacks. Both sets are sorted, as the algorithm requires.
    std::set_symmetric_difference(indexed.begin(), indexed.end(), expected.begin(), expected.end(),
                                  std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// Enough words to outgrow the first hash table twice and to fill more than
// one block of every kind the builder keeps them in.
TEST_F(IndexBuilderTest, ManyDistinctWordsKeepEveryPosting)
{
    std::mt19937 rng(11);
    std::vector<std::string> vocabulary;
    for (int n = 0; n < 150000; ++n) {
        std::string word;
        // Writes n in base 26, lowest digit first, padded with a to four letters: 27 gives "bbaa".
        // As 150000 is less than 26 to the fourth, 456976, the count is exactly four letters long,
        // and no two words agree in their first four.
        for (int v = n; word.size() < 4 || v > 0; v /= 26)
            word += static_cast<char>('a' + v % 26);
        for (unsigned k = rng() % 8; k > 0; --k)
            word += static_cast<char>('a' + rng() % 26);
        vocabulary.push_back(word + "x");  // the count part makes every word distinct
    }
    std::string text;
    CWordPostings expected;
    std::uint32_t lineNumber = 0;
    // n moves on only when a new word is taken, not when an earlier one is repeated, so the loop
    // ends once each word of the vocabulary has been used.
    for (std::size_t n = 0; n < vocabulary.size();) {
        const auto offset = static_cast<std::int32_t>(text.size());
        ++lineNumber;
        std::set<std::string> inLine;
        for (unsigned k = 1 + rng() % 3; k > 0 && n < vocabulary.size(); --k) {
            // Now and then a word seen before, in this line or earlier.
            const std::string& word = (rng() % 5 == 0 && n > 0) ? vocabulary[rng() % n] : vocabulary[n++];
            text += word + " ";
            // A word repeated within the line gets no second posting. The words are all lower
            // case, so they serve as keys without folding.
            if (inLine.insert(word).second)
                expected[word].push_back({offset, lineNumber, 0, 0});
        }
        text += "\n";
    }
    ASSERT_TRUE(Build({Dict("d.txt", text)}));
    const CWordPostings loaded = Load();
    EXPECT_EQ(loaded.size(), expected.size());
    // Compared as a plain truth value, so that a failure does not print the two large maps; the
    // sizes above give a first hint.
    EXPECT_TRUE(loaded == expected);
}

TEST(DescriptorValue, IsAbsoluteWithoutDotParts)
{
    const std::string cwd = fs::current_path().string();
    // The value comes from the path's text and the current folder; the test makes none of these
    // files. Single dots and doubled slashes go, while ".." stays.
    const std::pair<std::string, std::string> cases[] = {
        {"rel/dict.txt", cwd + "/rel/dict.txt"},
        {"./dict.txt", cwd + "/dict.txt"},
        {"/a/./b//c.txt", "/a/b/c.txt"},
        {"/a/../b.txt", "/a/../b.txt"},  // a symbolic link "a" would make ".." mean elsewhere
    };
    for (const auto& [path, value] : cases)
        EXPECT_EQ(CIndexBuilder::DescriptorValue(path), value) << path;
}

TEST(DescriptorValue, RefusesWhatTheLookupCannotReadBack)
{
    // Each path is paired with a word that the message must contain. The third is a slash and 259
    // letters, 260 bytes in all, one more than is accepted.
    const std::pair<std::string, std::string> cases[] = {
        {"/dict\nionary.txt", "line break"},
        {"/dict\rionary.txt", "line break"},
        {"/" + std::string(259, 'd'), "259"},
        {"/dictionary.txt ", "blank"},
        {"", "empty"},
    };
    for (const auto& [path, fragment] : cases) {
        try {
            CIndexBuilder::DescriptorValue(path);
            // Reached only when the call did not throw.
            ADD_FAILURE() << "accepted: " << path;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::badPath) << e.what();
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
    // The other side of the limit: a slash and 258 letters make 259 bytes, which is still
    // accepted.
    EXPECT_EQ(CIndexBuilder::DescriptorValue("/" + std::string(258, 'd')).size(), 259u);
}

// Declared ahead because the two types need each other: the case's function takes a BadInput, and
// BadInput is a fixture with the case as its parameter.
class BadInput;

struct CBadInputCase {
    const char* name;
    CFileException::Cause cause;
    // Makes the files; gives the output folder, the dictionaries, and the file
    // and the reason that the error must name.
    std::function<void(BadInput&, std::string& out, std::vector<std::string>& dicts, std::string& file,
                       std::string& reason)>
        setUp;
};

void PrintTo(const CBadInputCase& c, std::ostream* os) { *os << c.name; }

// The set-up functions in the table are lambdas outside the class, so the members they use are
// made public here.
class BadInput : public IndexBuilderTest, public ::testing::WithParamInterface<CBadInputCase> {
public:
    using IndexBuilderTest::Dict;
    using IndexBuilderTest::Path;
    using IndexBuilderTest::WriteFile;
    using IndexBuilderTest::m_dir;
};

TEST_P(BadInput, FailsNamingTheFileAndTheCauseAndLeavesNothing)
{
    // Two levels that do not exist yet, so that either one left behind by a failed run would
    // change the snapshot. A case may put another path in its place.
    std::string out = Path("new/index");
    std::vector<std::string> dicts;
    std::string file;
    std::string reason;
    GetParam().setUp(*this, out, dicts, file, reason);
    // Taken after the case has made its files and before the run, so the comparison at the end
    // sees only what the run did.
    const auto before = Snapshot(m_dir);
    CIndexBuilder builder;
    try {
        builder.Build(out, dicts);
        ADD_FAILURE() << "the run succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, GetParam().cause) << e.what();
        EXPECT_EQ(e.m_strFileName, file);
        // The whole message is compared: the file, a colon and the reason.
        EXPECT_EQ(std::string(e.what()), file + ": " + reason);
    }
    EXPECT_EQ(Snapshot(m_dir), before);
}

const CBadInputCase kBadInputCases[] = {
    {"MissingDictionary", CFileException::fileNotFound,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         // A good dictionary comes first, so the error must name the second one and not simply the
         // first in the list.
         dicts = {t.Dict("good.txt", "apple\n"), t.Path("absent.txt")};
         file = t.Path("absent.txt");
         reason = "no such file or directory";
     }},
    {"DictionaryIsAFolder", CFileException::badPath,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         fs::create_directory(t.m_dir / "folder.txt");
         dicts = {t.Path("folder.txt")};
         file = t.Path("folder.txt");
         reason = "not a regular file";
     }},
    {"DictionaryUnderAFile", CFileException::badPath,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         // Dict returns the path of a regular file; a name below it cannot be resolved, which is a
         // different cause from a missing file.
         file = t.Dict("d.txt", "apple\n") + "/x.txt";
         dicts = {file};
         reason = "not a directory";
     }},
    {"DictionaryInALinkLoop", CFileException::badPath,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         // The link's target is its own name, relative to its folder, so following it never ends.
         fs::create_symlink("loop.txt", t.m_dir / "loop.txt");
         file = t.Path("loop.txt");
         dicts = {file};
         reason = "too many levels of symbolic links";
     }},
    {"PathWithLineBreak", CFileException::badPath,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         // The file really exists, so the line break in its name is the only ground for refusing
         // it.
         file = t.Dict("bad\nname.txt", "apple\n");
         dicts = {file};
         reason = "the path holds a line break, which wdxindex.ini cannot record";
     }},
    {"PathTooLong", CFileException::badPath,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         // The name alone, at 250 bytes, is short enough to be created; with the temporary folder
         // in front, the full path goes over 259.
         file = t.Dict(std::string(250, 'd'), "apple\n");
         dicts = {file};
         reason = "the path is longer than 259 bytes, more than the lookup reads from wdxindex.ini";
     }},
    {"TooManyDictionaries", CFileException::tooLarge,
     [](BadInput& t, std::string&, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         file = t.Dict("d.txt", "apple\n");
         // One more than the limit, all the same file. Repeating a dictionary is allowed, so only
         // the count can be at fault.
         dicts.assign(CIndexBuilder::kMaxDictionaries + 1, file);
         reason = "too many dictionary files (32769); at most 32768";
     }},
    {"OutputUnderAFile", CFileException::badPath,
     [](BadInput& t, std::string& out, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         t.WriteFile("plain", "not a folder");
         dicts = {t.Dict("d.txt", "apple\n")};
         // The error must name the output folder, not the dictionary, which is good.
         out = file = t.Path("plain/index");
         reason = "not a directory";
     }},
    {"OutputIsAFile", CFileException::badPath,
     [](BadInput& t, std::string& out, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         t.WriteFile("plain", "not a folder");
         dicts = {t.Dict("d.txt", "apple\n")};
         out = file = t.Path("plain");
         reason = "not a directory";
     }},
    {"OutputNameTooLong", CFileException::badPath,
     [](BadInput& t, std::string& out, std::vector<std::string>& dicts, std::string& file, std::string& reason) {
         dicts = {t.Dict("d.txt", "apple\n")};
         // One part of the path has 300 bytes, more than the 255 that Linux file systems commonly
         // allow for a name.
         out = file = t.Path(std::string(300, 'o') + "/index");
         reason = "file name too long";
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kBadInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexBuilderTest, ReplacesAnEarlierIndexOnlyOnSuccess)
{
    ASSERT_TRUE(Build({Dict("one.txt", "apple\nbanana\n")}));
    // Files that are not index files stay; an index file in the other letter
    // case would shadow the new one for the lookup, so it goes.
    WriteFile("index/notes.txt", "mine");
    // Two letters after the dot: not the name of an index file, so it must stay.
    WriteFile("index/$$TMP$$.ab", "mine too");
    WriteFile("index/$$TMP$$.Q", "stale");
    // Bears the name of an index file but is a folder. The new index has no words in z, so nothing
    // needs its place and it stays.
    fs::create_directory(m_dir / "index" / "$$TMP$$.z");

    const auto before = Snapshot(m_dir / "index");
    // The first dictionary is good and the second is missing; no part of the index from the good
    // one may reach the folder.
    EXPECT_NE(BuildError({Dict("two.txt", "banana cherry\n"), Path("absent.txt")}), "");
    EXPECT_EQ(Snapshot(m_dir / "index"), before);

    // two.txt was written by the call that failed above, so its path is enough here.
    ASSERT_TRUE(Build({Path("two.txt")}));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "index"))
        names.insert(entry.path().filename().string());
    // The file for a is gone because the new dictionary has no word in a, and the stale Q is gone
    // as well.
    EXPECT_EQ(names, (std::set<std::string>{"$$TMP$$.b", "$$TMP$$.c", "$$TMP$$.ab", "$$TMP$$.z", "notes.txt",
                                            "wdxindex.ini"}));
    EXPECT_EQ(ReadText(m_dir / "index" / "notes.txt"), "mine");
    // In the old index banana was at {6, 2, 0, 0}, so a file left over from it would show here.
    const CWordPostings expected{{"banana", {{0, 1, 0, 0}}}, {"cherry", {{0, 1, 0, 0}}}};
    EXPECT_EQ(Load(), expected);
    EXPECT_EQ(FileIDPart(), "[FileID]\n0=" + Path("two.txt") + "\n");
    ExpectBuildNamesItsFiles(m_dir / "index");
}

TEST_F(IndexBuilderTest, FailedReplacementRestoresTheEarlierIndex)
{
    ASSERT_TRUE(Build({Dict("one.txt", "apple\nbanana\n")}));
    // A folder in the place of a new file stops the run after the files
    // before it were put in place.
    fs::create_directory(m_dir / "index" / "$$TMP$$.c");
    // With a file inside, the folder cannot be removed as an empty one could, nor can a file be
    // renamed over it.
    WriteFile("index/$$TMP$$.c/keep", "x");
    const auto before = Snapshot(m_dir / "index");

    // Calls for files a, b and c. The old a and b must come back, and the new b differs from the
    // old one: banana moves from {6, 2, 0, 0} to {0, 1, 0, 0}.
    const std::string message = BuildError({Dict("two.txt", "apple banana cherry\n")});
    EXPECT_NE(message.find("$$TMP$$.c"), std::string::npos) << message;
    EXPECT_EQ(Snapshot(m_dir / "index"), before);
}

// Every word of a dictionary, looked up through the engine, gives exactly the
// lines that hold it outside parentheses. The expected lines come from the
// word picker and the tokenizer themselves, run at every place of every line.
TEST_F(IndexBuilderTest, RoundTripThroughTheLookup)
{
    // The blank is listed three times to make it more frequent. Pieces are joined without anything
    // between them, so words also run together, and some double-byte characters have trail bytes
    // that are ASCII codes, such as 5C, 7C and 41.
    const std::vector<std::string> pieces{
        "apple", "Apple", "APPLE", "look", "up", "don't", "rock'n'roll", "3.14", "1,000", "1990s", "3rd", "x",
        "n", "vs", " ", " ", " ", ",", ".", "(", ")", "-", "'", "/", "[", "]", ";", "0", "7",
        "\x83\x5C", "\x83\x7C", "\x95\x5C", "\x8A\x41", "\x82\xA0", "\x81\x40", "\xB1", "\xDE", "\xA2", "\xA3"};
    std::mt19937 rng(20240601);
    std::vector<std::string> dicts;
    std::vector<std::vector<std::string>> lines(2);
    for (int file = 0; file < 2; ++file) {
        const std::string end = file == 0 ? "\r\n" : "\n";
        std::string text;
        for (int n = 0; n < 300; ++n) {
            std::string line;
            // Up to 13 pieces; with none, the line is empty but still counts.
            const unsigned count = rng() % 14;
            for (unsigned k = 0; k < count; ++k)
                line += pieces[rng() % pieces.size()];
            lines[file].push_back(line);
            text += line;
            if (n + 1 < 300)  // the last line has no line end
                text += end;
        }
        dicts.push_back(Dict("d" + std::to_string(file) + ".txt", text));
    }
    ASSERT_TRUE(Build(dicts));

    // What the lookup must give for one folded word. Its first spelling in the text is kept, along
    // with which of the two lookups to use for it.
    struct CExpected {
        std::string entry;  // as the text has it, for the lookup
        bool manual = false;
        std::vector<std::string> lines;
        std::pair<int, int> lastLine{-1, -1};
    };
    std::map<std::string, CExpected> expected;
    // Called for each word found. Words the index leaves out are dropped first: empty ones, those
    // longer than kMaxIndexWord and those that begin with a lead byte.
    const auto note = [&](const std::string& text, bool manual, bool inside, int file, int lineIndex) {
        if (text.empty() || text.size() > kMaxIndexWord || IsLeadByte(static_cast<unsigned char>(text[0])))
            return;
        std::string key = text;
        AnsiLower(key);
        CExpected& e = expected[key];
        if (e.entry.empty()) {
            e.entry = text;
            e.manual = manual;
        }
        // An occurrence in parentheses makes the entry but adds no line, so a word found only
        // there expects an empty list. Comparing with the last line alone is enough, because the
        // calls come in order of file and line.
        if (!inside && e.lastLine != std::make_pair(file, lineIndex)) {
            e.lines.push_back(lines[file][lineIndex] + "\r\n");
            e.lastLine = {file, lineIndex};
        }
    };
    for (int file = 0; file < 2; ++file) {
        for (int l = 0; l < static_cast<int>(lines[file].size()); ++l) {
            const std::string& line = lines[file][l];
            std::vector<int> depth(line.size() + 1, 0);
            // depth[i] is the depth just before byte i: in "((a) b" it is 2 at a and 1 at b. The
            // lower bound of 0 keeps a stray closing parenthesis from cancelling a later opening
            // one.
            for (std::size_t i = 0; i < line.size(); ++i)
                depth[i + 1] = std::max(0, depth[i] + (line[i] == '(') - (line[i] == ')'));
            const auto inside = [&](std::size_t pos) { return depth[pos] > 0; };
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto c = static_cast<unsigned char>(line[i]);
                // A word starts at a byte that is no separator and stands at the line's start or
                // after a separator. The casts keep bytes from 80 up from turning negative where
                // char is signed.
                if (!IsSeparator(c) && (i == 0 || IsSeparator(static_cast<unsigned char>(line[i - 1]))))
                    note(PickWordAt(line, static_cast<int>(i)), false, inside(i), file, l);
            }
            // The tokenizer takes a writable, NUL-terminated buffer, so it gets a copy and the
            // line itself stays as it was.
            std::vector<char> copy(line.begin(), line.end());
            copy.push_back('\0');
            CWordTokenizer tokenizer;
            // Works like strtok: the buffer on the first call, a null pointer to go on. The tokens
            // point into the copy, so the distance from its start is the place in the line that
            // inside() needs.
            for (char* t = tokenizer.Next(copy.data()); t != nullptr; t = tokenizer.Next(nullptr))
                note(t, true, inside(static_cast<std::size_t>(t - copy.data())), file, l);
        }
    }
    ASSERT_GT(expected.size(), 50u);

    // The index holds exactly these words.
    std::set<std::string> indexed;
    for (const auto& [word, postings] : Load())
        indexed.insert(word);
    std::set<std::string> keys;
    for (const auto& [key, e] : expected)
        keys.insert(key);
    // Equal both ways: no word is missing from the index, and none is there that the picker and
    // the tokenizer do not give.
    EXPECT_EQ(indexed, keys);

    CZelmoraDoc doc;
    const std::string prefix = Path("index") + "/";
    std::size_t withLines = 0;
    for (const auto& [key, e] : expected) {
        // Asks with the spelling from the text, not the folded key, and through the lookup that
        // matches how the word was first found.
        const CEntryOutcome outcome =
            e.manual ? LookupManualEntry(doc, prefix, e.entry) : LookupPickedWord(doc, prefix, e.entry);
        ASSERT_EQ(outcome.result, EEntryResult::lookedUp) << key;
        EXPECT_FALSE(outcome.phrase) << key;
        // The same document serves all the lookups, so this also requires that a lookup leaves no
        // lines of the one before.
        EXPECT_EQ(Results(doc), e.lines) << "entry: " << e.entry;
        withLines += e.lines.empty() ? 0 : 1;
    }
    EXPECT_LT(withLines, expected.size());  // some words occur only inside parentheses
}

// Lines that end in a lone lead byte before CR LF, or in CRs of their own:
// every posting must lead the lookup to a line that, as the lookup shows it,
// holds the word. The lookup reads text mode, where CR LF is one LF.
TEST_F(IndexBuilderTest, EveryPostingPointsAtALineShowingItsWord)
{
    // Unlike the pieces of the round trip, these include lead bytes without a trail byte and a CR
    // on its own, which may fall anywhere in the line.
    const std::vector<std::string> pieces{"apple", "Pie", "x", "up", " ", " ", "(", ")", "'", "3", "\x83\x5C",
                                          "\x82\xA0", "\xB1", "\x83", "\x95", "\xE0", "\r"};
    const std::vector<std::string> ends{"\r\n", "\n", "\r\r\n", "\x83\r\n", "\x95\r\n", "\x83\n"};
    std::mt19937 rng(20240917);
    std::string text;
    std::map<std::int32_t, std::pair<std::uint32_t, std::string>> shown;  // offset -> line number, text
    for (std::uint32_t n = 1; n <= 400; ++n) {
        std::string line;
        for (unsigned k = 1 + rng() % 10; k > 0; --k)
            line += pieces[rng() % pieces.size()];
        const std::string& end = ends[rng() % ends.size()];
        std::string raw = line + end;
        // As text mode gives it: without the LF and the CR just before it.
        std::string textMode = raw.substr(0, raw.size() - 1);
        // Only one CR goes, so CR CR LF leaves a CR in the text. The test looks at the bytes, not
        // at the end chosen, because a line whose last piece is a CR also ends in CR LF when a
        // bare LF follows.
        if (textMode.ends_with('\r'))
            textMode.pop_back();
        // Keyed by the offset in the raw bytes, which count each CR, and not by a place in the
        // text as it is shown.
        shown[static_cast<std::int32_t>(text.size())] = {n, textMode};
        text += raw;
    }
    ASSERT_TRUE(Build({Dict("d.txt", text)}));

    CZelmoraDoc doc;
    // Lines with the word only in parentheses must be listed too; otherwise there would be fewer
    // lines than postings and the two could not be paired.
    doc.m_bHideType2 = false;
    const std::string prefix = Path("index") + "/";
    std::size_t checked = 0;
    for (const auto& [word, postings] : Load()) {
        LookupPickedWord(doc, prefix, word);
        const std::vector<std::string> lines = Results(doc);
        // Fatal, because the loop below takes the line for posting i by the same index.
        ASSERT_EQ(lines.size(), postings.size()) << word;
        for (std::size_t i = 0; i < postings.size(); ++i) {
            const auto it = shown.find(postings[i].offset);
            ASSERT_NE(it, shown.end()) << word << ": no line starts at " << postings[i].offset;
            EXPECT_EQ(postings[i].lineNumber, it->second.first) << word;
            EXPECT_EQ(lines[i], it->second.second + "\r\n") << word;
            // Cuts off the CR LF that the lookup adds and folds the rest, since the index stores
            // its words folded.
            std::string lower = lines[i].substr(0, lines[i].size() - 2);
            AnsiLower(lower);
            EXPECT_NE(lower.find(word), std::string::npos) << "word \"" << word << "\" in line " << it->second.first;
            ++checked;
        }
    }
    // Makes sure the loop did real work: more postings checked than the text has lines.
    EXPECT_GT(checked, 400u);
}

}  // namespace
