#include "words/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "words/cp932_converter.h"
#include "words/utf8_decoder.h"

// Found by argument-dependent lookup, so failures name the encoding.
static std::ostream& operator<<(std::ostream& os, ETextEncoding e)
{
    static const char* const kNames[] = {"cp932", "utf8", "utf8Bom", "utf16le", "utf16be"};
    return os << kNames[static_cast<int>(e)];
}

namespace {

struct CEncodingCase {
    const char* name;
    std::string input;
    ETextEncoding encoding;
    std::string cp932;  // what the text loads as
    std::size_t unconvertible;
};

class TextEncodingTest : public ::testing::TestWithParam<CEncodingCase> {};

std::string LoadAs(const std::string& input, ETextEncoding encoding, std::size_t* pUnconvertible)
{
    return encoding == ETextEncoding::cp932 ? input : TranscodeToCp932(input, encoding, pUnconvertible);
}

TEST_P(TextEncodingTest, DetectsAndConverts)
{
    const CEncodingCase& c = GetParam();
    const ETextEncoding encoding = DetectTextEncoding(c.input);
    EXPECT_EQ(encoding, c.encoding);
    std::size_t unconvertible = 0;
    EXPECT_EQ(LoadAs(c.input, encoding, &unconvertible), c.cp932);
    EXPECT_EQ(unconvertible, c.unconvertible);
}

// Byte by byte through the detector and the converter: a sequence split
// anywhere between two pieces gives the same result.
TEST_P(TextEncodingTest, SameResultInOneBytePieces)
{
    const CEncodingCase& c = GetParam();
    CTextEncodingDetector detector;
    for (char ch : c.input)
        detector.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(detector.Result(), c.encoding);
    if (c.encoding == ETextEncoding::cp932)
        return;
    CCp932Transcoder transcoder(c.encoding);
    std::string out;
    for (char ch : c.input)
        transcoder.Convert(std::string_view(&ch, 1), out);
    transcoder.Finish(out);
    EXPECT_EQ(out, c.cp932);
    EXPECT_EQ(transcoder.Unconvertible(), c.unconvertible);
}

const std::string kNihongoUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
const std::string kNihongoCp932 = "\x93\xFA\x96\x7B\x8C\xEA";

using std::string_literals::operator""s;

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextEncodingTest,
    ::testing::Values(
        CEncodingCase{"Empty", "", ETextEncoding::cp932, "", 0},
        CEncodingCase{"PureAscii", "hello, world\r\n", ETextEncoding::cp932, "hello, world\r\n", 0},
        // Byte-order marks decide, whatever follows.
        CEncodingCase{"Utf8Bom", "\xEF\xBB\xBFhello\r\n", ETextEncoding::utf8Bom, "hello\r\n", 0},
        CEncodingCase{"Utf8BomOnly", "\xEF\xBB\xBF", ETextEncoding::utf8Bom, "", 0},
        CEncodingCase{"Utf8BomThenInvalidBytes", "\xEF\xBB\xBF" "a\xFF" "b", ETextEncoding::utf8Bom, "a?b", 1},
        CEncodingCase{"Utf16LeBom", "\xFF\xFE" "d\0o\0n\0\x19\x20t\0\xE5\x65"s, ETextEncoding::utf16le,
                      "don't\x93\xFA", 0},
        CEncodingCase{"Utf16BeBom", "\xFE\xFF\0h\0i\x30\x42\0\r\0\n"s, ETextEncoding::utf16be, "hi\x82\xA0\r\n", 0},
        CEncodingCase{"Utf16SurrogatePairCp932Lacks", "\xFF\xFE\x3D\xD8\x00\xDE!\0"s, ETextEncoding::utf16le, "?!", 1},
        CEncodingCase{"Utf16LoneSurrogateAndOddByte", "\xFF\xFE\x3D\xD8x\0y"s, ETextEncoding::utf16le, "?x?", 2},
        // Valid UTF-8 with a non-ASCII character.
        CEncodingCase{"Utf8Japanese", kNihongoUtf8 + "\n", ETextEncoding::utf8, kNihongoCp932 + "\n", 0},
        CEncodingCase{"TypographicPunctuation",
                      "don\xE2\x80\x99t \xE2\x80\x98so\xE2\x80\x99 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 "
                      "1\xE2\x80\x93" "2 wait\xE2\x80\xA6 a\xC2\xA0" "b",
                      ETextEncoding::utf8, "don't 'so' \"quoted\" -- 1-2 wait... a b", 0},
        CEncodingCase{"CharactersCp932Lacks", "caf\xC3\xA9 \xF0\x9F\x98\x80 why?", ETextEncoding::utf8,
                      "caf? ? why?", 2},
        CEncodingCase{"Utf8BeforeCtrlZ", "\xC3\xA9" "a\x1A\xFF\xC3\xA9", ETextEncoding::utf8, "?a\x1A", 1},
        // Anything else is CP932, byte for byte.
        CEncodingCase{"Latin1IsNotUtf8", "caf\xE9\r\n", ETextEncoding::cp932, "caf\xE9\r\n", 0},
        CEncodingCase{"Cp932Japanese", kNihongoCp932 + "\r\n", ETextEncoding::cp932, kNihongoCp932 + "\r\n", 0},
        CEncodingCase{"Cp932CurlyQuote", "don\x81\x66t", ETextEncoding::cp932, "don\x81\x66t", 0},
        CEncodingCase{"TruncatedAtTheEnd", "abc\xE2\x80", ETextEncoding::cp932, "abc\xE2\x80", 0},
        CEncodingCase{"Overlong", "a\xC0\xAF", ETextEncoding::cp932, "a\xC0\xAF", 0},
        CEncodingCase{"EncodedSurrogate", "\xED\xA0\x80", ETextEncoding::cp932, "\xED\xA0\x80", 0},
        CEncodingCase{"InvalidOnlyAfterCtrlZ", "abc\x1A\xFF", ETextEncoding::cp932, "abc\x1A\xFF", 0},
        CEncodingCase{"CtrlZInsideALongAsciiRun", "\xC3\xA9" "abcdefghijk\x1Alm\xFF", ETextEncoding::utf8,
                      "?abcdefghijk\x1A", 1},
        CEncodingCase{"HighByteInsideALongAsciiRun", "0123456789abcdef\xC3\xA9" "0123456789", ETextEncoding::utf8,
                      "0123456789abcdef?0123456789", 1},
        // CP932 that is valid UTF-8 by chance: ﾂ院ﾂ人 reads as U+0089 '@' U+0090 'l'.
        CEncodingCase{"Cp932ValidAsUtf8ByChance", "\xC2\x89\x40\xC2\x90\x6C", ETextEncoding::cp932,
                      "\xC2\x89\x40\xC2\x90\x6C", 0},
        CEncodingCase{"C1ControlInUtf8", "a\xC2\x85" "b", ETextEncoding::cp932, "a\xC2\x85" "b", 0},
        CEncodingCase{"NoncharacterInUtf8", "a\xEF\xBF\xBE", ETextEncoding::cp932, "a\xEF\xBF\xBE", 0},
        // The limit of the rule: a short run of half-width katakana that reads
        // as a Latin letter is taken for UTF-8 (ﾃｽ reads as ý).
        CEncodingCase{"ShortKatakanaReadsAsLatin", "\xC3\xBD", ETextEncoding::utf8, "?", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncodingChance, TheChanceCasesAreValidUtf8)
{
    // ﾂ院ﾂ人 in CP932, and valid UTF-8 all the same.
    EXPECT_EQ(Cp932ToUtf8("\xC2\x89\x40\xC2\x90\x6C"), "\xEF\xBE\x82\xE9\x99\xA2\xEF\xBE\x82\xE4\xBA\xBA");
    EXPECT_TRUE(IsValidUtf8("\xC2\x89\x40\xC2\x90\x6C"));
}

TEST(TextEncodingDetector, DecidedAsSoonAsTheRestCannotMatter)
{
    CTextEncodingDetector bom;
    bom.Feed("\xFF\xFE");
    EXPECT_FALSE(bom.Decided());  // three bytes tell a UTF-8 mark from the others
    bom.Feed("a");
    EXPECT_TRUE(bom.Decided());

    CTextEncodingDetector ascii;
    ascii.Feed("plain text");
    EXPECT_FALSE(ascii.Decided());
    ascii.Feed("\xC3\xA9");
    EXPECT_FALSE(ascii.Decided());  // still UTF-8: a later byte may break it
    ascii.Feed("\x82\xA0");
    EXPECT_TRUE(ascii.Decided());
    EXPECT_EQ(ascii.Result(), ETextEncoding::cp932);
}

}  // namespace
