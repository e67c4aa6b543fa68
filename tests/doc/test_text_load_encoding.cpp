// Loading UTF-8 and UTF-16 texts converted to CP932.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/zelmora_doc.h"
#include "support/index_fixture.h"
#include "words/text_encoding.h"

namespace {

using namespace std::string_literals;
using Entries = std::vector<std::string>;

// Replaces the hook that a load calls as it stores lines with a counter, so that a test can check
// for one call per line.
class CPumpCountingDoc : public CZelmoraDoc {
public:
    void PumpOneMessage() override { ++m_nPumps; }
    Entries Lines() const
    {
        Entries out;
        for (std::string_view s : m_textList)
            out.emplace_back(s);
        return out;
    }
    std::size_t m_nPumps = 0;
};

class TextLoadEncodingTest : public CTempDirTest {
protected:
    // Gives back the path of the file just written, so the call can stand directly in the
    // arguments of LoadTextFile.
    std::string Text(const std::string& name, const std::string& bytes)
    {
        WriteFile(name, bytes);
        return Path(name);
    }
    std::string Read(const std::string& path) const
    {
        // Binary mode keeps line ends from being translated on platforms that do so; the
        // comparison is byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

struct CLoadCase {
    const char* name;
    std::string content;
    // When false, the bytes are taken as CP932 whatever they hold: Utf8WithDetectionOff expects
    // the UTF-8 bytes unchanged in the lines.
    bool detect;
    Entries expected;
    ETextEncoding encoding;
    // Counts characters, not bytes, that became "?" for want of a CP932 form. In
    // LackingCharactersCounted a two-byte and a four-byte sequence give 2.
    std::size_t unconvertible;
};

class TextLoadEncodingTableTest : public TextLoadEncodingTest, public ::testing::WithParamInterface<CLoadCase> {};

TEST_P(TextLoadEncodingTableTest, LoadsTheConvertedLines)
{
    const CLoadCase& c = GetParam();
    const std::string path = Text("text.txt", c.content);
    CPumpCountingDoc doc;
    CTextLoadInfo info;
    // No case expects 99, so a load that left the field untouched would fail.
    info.nUnconvertible = 99;
    ASSERT_TRUE(doc.LoadTextFile(path, c.detect, &info));
    EXPECT_EQ(doc.Lines(), c.expected);
    EXPECT_EQ(info.encoding, c.encoding);
    EXPECT_EQ(info.nUnconvertible, c.unconvertible);
    EXPECT_EQ(doc.m_nPumps, c.expected.size());
    EXPECT_EQ(Read(path), c.content) << "the file itself is never changed";
}

// Shared by two cases: with detection on, the curly quotes become plain ASCII ones, and with it
// off their bytes stay as they are.
const std::string kQuotes = "don\xE2\x80\x99t stop\r\n\xE2\x80\x9Cquoted\xE2\x80\x9D\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, TextLoadEncodingTableTest,
    ::testing::Values(
        CLoadCase{"Utf8Typographic", kQuotes, true, {"don't stop", "\"quoted\""}, ETextEncoding::utf8, 0},
        CLoadCase{"Utf8WithDetectionOff", kQuotes, false,
                  {"don\xE2\x80\x99t stop", "\xE2\x80\x9Cquoted\xE2\x80\x9D"}, ETextEncoding::cp932, 0},
        CLoadCase{"Utf8BomAndCtrlZ", "\xEF\xBB\xBFone\r\ntwo\x1A three\r\n", true, {"one", "two"},
                  ETextEncoding::utf8Bom, 0},
        CLoadCase{"Utf16LeLines", "\xFF\xFE" "a\0\r\0\n\0\x42\x30\n\0"s, true, {"a", "\x82\xA0"},
                  ETextEncoding::utf16le, 0},
        CLoadCase{"Utf16BeNoLineEnd", "\xFE\xFF\0x\0\r\0y"s, true, {"x\ry"}, ETextEncoding::utf16be, 0},
        CLoadCase{"LackingCharactersCounted", "caf\xC3\xA9\n\xF0\x9F\x98\x80\n", true, {"caf?", "?"},
                  ETextEncoding::utf8, 2},
        // Converted lines are cut into pieces as CP932 lines are: 1500 × 日 is
        // 3000 bytes of CP932.
        CLoadCase{"LongLineCutAfterConversion", [] {
                      // Each character is three bytes here, so the line is 4500 bytes as read. A
                      // cut made before the conversion would fall elsewhere.
                      std::string s;
                      for (int i = 0; i < 1500; ++i)
                          s += "\xE6\x97\xA5";
                      return s;
                  }(),
                  true,
                  [] {
                      // The 3000 bytes split into 2047 and 953. As 2047 is odd, the cut goes
                      // through the 1024th character: its lead byte ends the first entry and its
                      // trail byte begins the second.
                      std::string all;
                      for (int i = 0; i < 1500; ++i)
                          all += "\x93\xFA";
                      return Entries{all.substr(0, 2047), all.substr(2047)};
                  }(),
                  ETextEncoding::utf8, 0},
        CLoadCase{"Cp932Unchanged", "\x93\xFA\x96\x7B\r\n\x82\xA0\r\n", true, {"\x93\xFA\x96\x7B", "\x82\xA0"},
                  ETextEncoding::cp932, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A text of many blocks, with sequences split at every kind of place: the
// lines equal those of the whole text converted at once and loaded as CP932.
TEST_F(TextLoadEncodingTest, StreamedLoadMatchesTheWholeConversion)
{
    const std::string pieces[] = {"plain ",      "\xE2\x80\x99",     "\xE6\x97\xA5\xE6\x9C\xAC", "\r\n",
                                  "\xF0\x9F\x98\x80", "caf\xC3\xA9 ", "\xE2\x80\xA6\n",          "?"};
    std::string text;
    // Stepping by 7 through eight pieces reaches each of them, and i / 5 shifts the order after
    // every five, so neighbours vary and sequences land at many offsets.
    for (std::size_t i = 0; text.size() < 300 * 1024; ++i)
        text += pieces[(i * 7 + i / 5) % std::size(pieces)];
    std::size_t expectedLacking = 0;
    // The reference takes another route: the whole string is converted in one call, and the result
    // is loaded from a file of its own.
    const std::string cp932 = TranscodeToCp932(text, ETextEncoding::utf8, &expectedLacking);

    CPumpCountingDoc converted;
    CTextLoadInfo info;
    ASSERT_TRUE(converted.LoadTextFile(Text("utf8.txt", text), true, &info));
    CPumpCountingDoc oracle;
    ASSERT_TRUE(oracle.LoadTextFile(Text("cp932.txt", cp932)));
    EXPECT_EQ(info.encoding, ETextEncoding::utf8);
    // Shows that the comparison has substance, since two nearly empty lists would agree too
    // easily. The last check does the same for the count of lacking characters.
    EXPECT_GT(oracle.m_textList.GetCount(), 1000u);
    EXPECT_EQ(converted.Lines(), oracle.Lines());
    EXPECT_EQ(info.nUnconvertible, expectedLacking);
    EXPECT_GT(expectedLacking, 0u);
}

// The whole file decides, not its start: CP932 half-width katakana that read
// as UTF-8 for more than a block, then a hiragana that does not.
TEST_F(TextLoadEncodingTest, InvalidUtf8FarIntoTheFileKeepsCp932)
{
    std::string text;
    while (text.size() < 100 * 1024)
        text += "\xC3\xBD\xC3\xBD\r\n";  // ﾃｽﾃｽ, or ýý in UTF-8
    // 82 is a continuation byte and cannot begin a UTF-8 sequence, so this one line rules UTF-8
    // out after 100 KiB that would pass.
    text += "\x82\xA0\r\n";             // あ
    CPumpCountingDoc detected;
    CTextLoadInfo info;
    ASSERT_TRUE(detected.LoadTextFile(Text("text.txt", text), true, &info));
    // Gives the expected lines from the same file. A first part already converted as UTF-8 would
    // show up as a difference.
    CPumpCountingDoc plain;
    ASSERT_TRUE(plain.LoadTextFile(Path("text.txt")));
    EXPECT_EQ(info.encoding, ETextEncoding::cp932);
    EXPECT_EQ(detected.Lines(), plain.Lines());
}

// Holds no expected result: the test works it out from the content with the functions that take
// the whole text at once.
struct CSplitCase {
    const char* name;
    std::string content;
};

// A line of each kind, then what makes the case; repeated, the lines fill
// several segments of 256 bytes.
std::string Lines(int count, const std::string& tail)
{
    // The kinds hold sequences of two, three and four bytes and both sorts of line end. One round
    // of the four is 64 bytes, so 200 lines make 3200.
    const std::string kinds[] = {"plain ascii line\r\n", "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D\n",
                                 "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ok?\n", "more ascii\n"};
    std::string text;
    for (int i = 0; i < count; ++i)
        text += kinds[i % std::size(kinds)];
    return text + tail;
}

// Pure ASCII gives no hint of the encoding, so the tail alone decides it. The number makes each
// line different, so a segment lost, doubled or out of order shows.
std::string AsciiLines(int count, const std::string& tail)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "only ascii here, line " + std::to_string(i) + "\n";
    return text + tail;
}

class SplitLoadTest : public TextLoadEncodingTest, public ::testing::WithParamInterface<CSplitCase> {};

// Read in many segments side by side, each checking its own bytes, a text
// loads as the whole file detected first and converted in one stream would.
TEST_P(SplitLoadTest, MatchesTheWholeFileDetectedAndConverted)
{
    const std::string& content = GetParam().content;
    const std::string path = Text("text.txt", content);
    const ETextEncoding expectedEncoding = DetectTextEncoding(content);
    std::size_t expectedLacking = 0;
    // CP932 content needs no conversion, and the expected count of lacking characters then stays
    // 0.
    const std::string cp932 = expectedEncoding == ETextEncoding::cp932
                                  ? content
                                  : TranscodeToCp932(content, expectedEncoding, &expectedLacking);
    CPumpCountingDoc oracle;
    // A single segment keeps the reference independent of the splitting that is being tested.
    oracle.m_textSplit.nMaxSegments = 1;
    ASSERT_TRUE(oracle.LoadTextFile(Text("oracle.txt", cp932)));

    // Both rounds use the same segment limits, so a failure in only one of them points to the
    // threads and not to where the text is cut.
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "threads" : "one thread");
        CPumpCountingDoc doc;
        doc.m_textSplit = CTextSplit{256, 8, threads};
        CTextLoadInfo info;
        ASSERT_TRUE(doc.LoadTextFile(path, true, &info));
        EXPECT_EQ(info.encoding, expectedEncoding);
        EXPECT_EQ(info.nUnconvertible, expectedLacking);
        EXPECT_EQ(doc.Lines(), oracle.Lines());
    }
}

// The deciding bytes lie where no single segment can settle the matter: at the very end, after a
// 1A that ends the text, behind a byte order mark, or cut short as with E6 97, two bytes of a
// three-byte sequence.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLoadTest,
    ::testing::Values(CSplitCase{"Utf8Throughout", Lines(200, "last")},
                      CSplitCase{"InvalidInTheLastSegment", Lines(200, "\x82\xA0\n")},
                      CSplitCase{"CtrlZBeforeTheInvalidByte", Lines(60, "end\x1A") + Lines(100, "\x82\xA0")},
                      CSplitCase{"NonAsciiOnlyAtTheEnd", AsciiLines(100, "caf\xC3\xA9\n")},
                      CSplitCase{"Cp932OnlyAtTheEnd", AsciiLines(100, "\x93\xFA\x96\x7B\n")},
                      CSplitCase{"ControlCodeFarIn", Lines(100, "\xC2\x85\n") + Lines(50, "")},
                      CSplitCase{"EndsInsideASequence", Lines(200, "\xE6\x97")},
                      CSplitCase{"BomThenInvalidBytes", "\xEF\xBB\xBF" + Lines(200, "\x82\xA0\n")},
                      CSplitCase{"Cp932Throughout", [] {
                                     std::string s;
                                     // A line is 13 bytes, 3900 in all, so the double-byte
                                     // characters stand at changing offsets within blocks of 256.
                                     for (int i = 0; i < 300; ++i)
                                         s += "\x93\xFA\x96\x7B\x8C\xEA line\r\n";
                                     return s;
                                 }()},
                      CSplitCase{"AsciiThroughout", AsciiLines(300, "")}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is reported by false, not by an exception, and the file must be opened before the
// old lines are dropped.
TEST_F(TextLoadEncodingTest, MissingFileChangesNothing)
{
    CPumpCountingDoc doc;
    doc.m_textList.AddTail("kept");
    EXPECT_FALSE(doc.LoadTextFile(Path("absent.txt"), true));
    EXPECT_EQ(doc.Lines(), Entries{"kept"});
}

}  // namespace
