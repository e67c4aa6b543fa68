/*
 * Checks conversion between CP932 and Unicode by running tables of byte strings through the
 * converter functions and comparing whole results. Decoding turns each bad byte or unassigned pair
 * into U+FFFD, while the two encoders differ: Utf8ToCp932 gives nullopt for a text it cannot
 * convert, and Utf16ToCp932 writes '?' and clears a completeness flag. Some tables feed several
 * tests, so a row added for one is also run by the others. Further tests compare the UTF-16 length
 * and offsets with the decoded text, convert a large text in one call, and run the functions on
 * several threads at once.
 */
#include "words/cp932_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Also used for the undecodable rows, which are checked from cp932 to utf8 only.
struct RoundTripRow {
    std::string_view cp932;
    std::string_view utf8;
};

// Each row converts to the other side and back unchanged.
const RoundTripRow kRoundTripRows[] = {
    {""sv, ""sv},
    {"abc XYZ 019"sv, "abc XYZ 019"sv},
    {"\x5C\x7E"sv, "\\~"sv},  // ASCII, not yen sign and overline
    {"\x82\xE8\x82\xF1\x82\xB2"sv, "りんご"sv},
    {"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5B\x83\x5E\x81\x5B"sv, "コンピューター"sv},
    {"\x93\xFA\x96\x7B\x8C\xEA"sv, "日本語"sv},
    {"\x95\x5C\x8E\xA6"sv, "表示"sv},
    {"\xB1\xB2\xA1\xDF"sv, "ｱｲ｡ﾟ"sv},
    {"\x81\x40\x81\x5B"sv, "\u3000ー"sv},
    {"\x82\x94\x82\x95"sv, "ｔｕ"sv},
    // Code page 932 rather than strict Shift_JIS.
    {"\x81\x60"sv, "\uFF5E"sv},  // wave dash as full-width tilde
    {"\x81\x5C"sv, "\u2015"sv},
    {"\x81\x61"sv, "\u2225"sv},
    {"\x81\x7C"sv, "\uFF0D"sv},
    {"\x81\xCA"sv, "\uFFE2"sv},
    // NEC special characters and IBM extensions.
    {"\x87\x40"sv, "①"sv},
    {"\x87\x54"sv, "Ⅰ"sv},
    {"\x87\x82"sv, "№"sv},
    {"\xFA\x40"sv, "ⅰ"sv},
    {"\xFA\x5C"sv, "纊"sv},
    {"\xFC\x4B"sv, "黑"sv},
    {"cat \x94\x4C \x87\x40 \xB1"sv, "cat 猫 ① ｱ"sv},
};

TEST(Cp932Converter, RoundTrips)
{
    for (const RoundTripRow& row : kRoundTripRows) {
        SCOPED_TRACE(std::string(row.utf8));
        EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
        const std::optional<std::string> back = Utf8ToCp932(row.utf8);
        // ASSERT rather than EXPECT, because the next line dereferences the optional; a failure
        // here ends the whole test, so later rows are not run.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, row.cp932);
    }
}

TEST(Cp932Converter, AsciiMapsToItself)
{
    // Control codes included: 0x1A, 0x1C and 0x7F are the ones a converter
    // of IBM descent would rotate.
    std::string ascii;
    // Starts at 0, so the string holds a NUL as its first byte; the conversions must go by length
    // and not stop there.
    for (int c = 0; c < 0x80; ++c)
        ascii.push_back(static_cast<char>(c));
    EXPECT_EQ(Cp932ToUtf8(ascii), ascii);
    EXPECT_EQ(Utf8ToCp932(ascii), ascii);
}

struct DecodeRow {
    std::string_view cp932;
    std::string_view utf8;
    // The code the encoder picks for the character, which differs from cp932: ED 40 decodes to 纊,
    // and 纊 encodes to FA 5C.
    std::string_view encodedBack;
};

// Duplicate codes decode to the same character as their preferred code.
const DecodeRow kDuplicateRows[] = {
    {"\xED\x40"sv, "纊"sv, "\xFA\x5C"sv},  // NEC-selected IBM extension
    {"\xEE\xEF"sv, "ⅰ"sv, "\xFA\x40"sv},
    {"\xFA\x4A"sv, "Ⅰ"sv, "\x87\x54"sv},
    {"\x87\x90"sv, "≒"sv, "\x81\xE0"sv},
    {"\xFA\x54"sv, "\uFFE2"sv, "\x81\xCA"sv},
};

TEST(Cp932Converter, DuplicateCodesDecodeToTheirCharacter)
{
    for (const DecodeRow& row : kDuplicateRows) {
        SCOPED_TRACE(std::string(row.utf8));
        EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
        EXPECT_EQ(Utf8ToCp932(row.utf8), row.encodedBack);
    }
}

// What one U+FFFD stands for depends on the bytes. An unassigned pair such as 85 40 is consumed
// whole and gives one. A lead byte before a non-trail byte is replaced alone and the next byte is
// read afresh, so 81 20 62 gives U+FFFD, a space and 'b'.
const RoundTripRow kUndecodableRows[] = {
    {"\x80"sv, "\uFFFD"sv},
    {"\xA0"sv, "\uFFFD"sv},
    {"\xFD\xFE\xFF"sv, "\uFFFD\uFFFD\uFFFD"sv},
    {"a\x88"sv, "a\uFFFD"sv},          // lone lead byte at the end
    {"\x81\x20" "b"sv, "\uFFFD b"sv},  // lead byte before a non-trail byte
    {"\x85\x40"sv, "\uFFFD"sv},        // unassigned pair
    {"x\x80y\x82\xA0"sv, "x\uFFFDyあ"sv},
};

TEST(Cp932Converter, UndecodableBytesBecomeReplacementCharacter)
{
    for (const RoundTripRow& row : kUndecodableRows) {
        SCOPED_TRACE(std::string(row.utf8));
        EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
    }
}

TEST(Cp932Converter, TheUtf16LengthIsThatOfTheDecodedText)
{
    // Long enough for the eight-byte ASCII steps, with every kind of byte.
    const std::string_view rows[] = {"",
                                     "plain ascii, longer than eight",
                                     "\x93\xfa\x96\x7b",
                                     "\xb1\xb2 kana",
                                     "lead at the end \x82",
                                     "\x82\t lead before a tab",
                                     "\x85\x40 unassigned",
                                     "x\x80y\x82\xA0 and \xff\xfd",
                                     "twelve bytes\x93\xfa more ascii here\x8d\x60"};
    for (const std::string_view row : rows) {
        SCOPED_TRACE(std::string(row));
        // The decoder itself supplies the expected length, so this checks that the two functions
        // agree; the decoded text is checked in other tests.
        EXPECT_EQ(Cp932Utf16Length(row), Cp932ToUtf16(row).text.size());
    }
    for (const RoundTripRow& row : kUndecodableRows)
        EXPECT_EQ(Cp932Utf16Length(row.cp932), Cp932ToUtf16(row.cp932).text.size()) << row.utf8;
}

TEST(Cp932Converter, UnmappableOrInvalidUtf8GivesNothing)
{
    // The first group is valid UTF-8 holding a character without a CP932 form, the second
    // ill-formed: a stray byte, a cut sequence, an encoded surrogate and an overlong form. One
    // such character rejects the whole text, so "café" gives nullopt and not "caf". U+301C is
    // refused although 81 60 is a wave dash, because that code is paired with U+FF5E.
    const std::string_view inputs[] = {
        "é"sv, "caf\xC3\xA9"sv, "¥"sv, "\u203E"sv, "😀"sv, "\u301C"sv,
        "\xFF"sv, "\xC3"sv, "a\xED\xA0\x80"sv, "\xC0\xAF"sv,
    };
    for (std::string_view input : inputs) {
        SCOPED_TRACE(testing::Message() << input.size() << " bytes");
        EXPECT_EQ(Utf8ToCp932(input), std::nullopt);
    }
    // The converter stays usable after a stop.
    EXPECT_EQ(Utf8ToCp932("りんご"), "\x82\xE8\x82\xF1\x82\xB2"sv);
}

TEST(Cp932Converter, BulkTextInOneCall)
{
    // One unit is 16 bytes here and 22 in UTF-8, so the loop below builds about 1.6 MB and 2.2 MB,
    // mixing one-, two- and three-byte characters.
    const std::string_view unitCp932 = "\x82\xE8\x82\xF1\x82\xB2 \x87\x40 cat\xB1\r\n"sv;
    const std::string_view unitUtf8 = "りんご ① catｱ\r\n"sv;
    std::string cp932;
    std::string utf8;
    for (int i = 0; i < 100000; ++i) {
        cp932 += unitCp932;
        utf8 += unitUtf8;
    }
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(Utf8ToCp932(utf8), cp932);
}

// UTF-16 through the standard library's own conversion, as an oracle.
std::u16string Utf16Of(std::string_view utf8)
{
    // The bytes are copied into a u8string because path reads char8_t input as UTF-8, whereas
    // plain char input would be taken in the platform's native narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).u16string();
}

TEST(Cp932ToUtf16, AgreesWithTheUtf8ConversionAndRoundTrips)
{
    for (const RoundTripRow& row : kRoundTripRows) {
        SCOPED_TRACE(std::string(row.utf8));
        const CUtf16Text decoded = Cp932ToUtf16(row.cp932);
        EXPECT_EQ(decoded.text, Utf16Of(row.utf8));
        // Offsets run parallel to the text, one entry for each UTF-16 unit.
        EXPECT_EQ(decoded.offsets.size(), decoded.text.size());
        const CCp932Text back = Utf16ToCp932(decoded.text);
        EXPECT_TRUE(back.complete);
        EXPECT_EQ(back.bytes, row.cp932);
    }
    std::string ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii.push_back(static_cast<char>(c));
    const CUtf16Text decoded = Cp932ToUtf16(ascii);
    // Widening char by char is a valid expected value only because every byte is below 0x80.
    EXPECT_EQ(decoded.text, std::u16string(ascii.begin(), ascii.end()));
    EXPECT_EQ(Utf16ToCp932(decoded.text).bytes, ascii);
}

struct OffsetRow {
    // Becomes part of the test's name, so it must be unique in the table and made of ASCII letters
    // and digits.
    const char* name;
    std::string_view cp932;
    std::u16string_view text;
    std::vector<int> offsets;
};

class Cp932ToUtf16Offsets : public testing::TestWithParam<OffsetRow> {};

TEST_P(Cp932ToUtf16Offsets, EachUnitPointsAtTheFirstByteOfItsSource)
{
    const OffsetRow& row = GetParam();
    const CUtf16Text decoded = Cp932ToUtf16(row.cp932);
    EXPECT_EQ(decoded.text, row.text);
    EXPECT_EQ(decoded.offsets, row.offsets);
}

// In the doubleByte row 'a' is byte 0, あ takes bytes 1 and 2, 'b' is byte 3 and 日 starts at 4,
// hence {0, 1, 3, 4}. A replaced unit points at the byte it stands for, and an unassigned pair at
// its lead byte.
const OffsetRow kOffsetRows[] = {
    {"empty", ""sv, u""sv, {}},
    {"ascii", "cat"sv, u"cat"sv, {0, 1, 2}},
    {"doubleByte", "a\x82\xA0" "b\x93\xFA"sv, u"aあb日"sv, {0, 1, 3, 4}},
    {"halfWidth", "\xB1\x82\xA0\xDF"sv, u"ｱあﾟ"sv, {0, 1, 3}},
    {"controls", "\x1A\x1C\x7F"sv, u"\x1A\x1C\x7F"sv, {0, 1, 2}},
    {"singleUndecodable", "x\x80y"sv, u"x\uFFFDy"sv, {0, 1, 2}},
    {"undecodableRun", "\xFD\xFE\xFF!"sv, u"\uFFFD\uFFFD\uFFFD!"sv, {0, 1, 2, 3}},
    {"unassignedPair", "a\x85\x40" "b"sv, u"a\uFFFDb"sv, {0, 1, 3}},
    {"leadBeforeNonTrail", "\x81\x20" "b"sv, u"\uFFFD b"sv, {0, 1, 2}},
    {"loneLeadAtEnd", "ab\x88"sv, u"ab\uFFFD"sv, {0, 1, 2}},
    {"extensions", "\x87\x40\xFA\x5C\xED\x40"sv, u"①纊纊"sv, {0, 2, 4}},
};

INSTANTIATE_TEST_SUITE_P(Rows, Cp932ToUtf16Offsets, testing::ValuesIn(kOffsetRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeRow {
    const char* name;
    std::u16string_view text;
    std::string_view cp932;
    // False once any character was replaced by '?'.
    bool complete;
};

class Utf16ToCp932Rows : public testing::TestWithParam<EncodeRow> {};

TEST_P(Utf16ToCp932Rows, ReportsCharactersWithoutACp932Form)
{
    const EncodeRow& row = GetParam();
    const CCp932Text encoded = Utf16ToCp932(row.text);
    EXPECT_EQ(encoded.bytes, row.cp932);
    EXPECT_EQ(encoded.complete, row.complete);
}

// A surrogate pair is one character and yields a single '?', as does a lone surrogate. The last
// row shows why the flag is needed: a genuine '?' gives the same byte as a substitution, but stays
// complete.
const EncodeRow kEncodeRows[] = {
    {"empty", u""sv, ""sv, true},
    {"mapped", u"りんご ① ｱ"sv, "\x82\xE8\x82\xF1\x82\xB2 \x87\x40 \xB1"sv, true},
    {"accent", u"café"sv, "caf?"sv, false},
    {"yenSign", u"\u00A5"sv, "?"sv, false},
    {"waveDash", u"\u301C"sv, "?"sv, false},
    {"surrogatePair", u"a\U0001F600b"sv, "a?b"sv, false},
    {"loneHighAtEnd", u"ab\xD800"sv, "ab?"sv, false},
    {"loneLowInside", u"a\xDC00" u"b"sv, "a?b"sv, false},
    {"questionMarkItself", u"?"sv, "?"sv, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, Utf16ToCp932Rows, testing::ValuesIn(kEncodeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The flag must describe the current call alone: a substitution in one call may not leave the next
// one marked incomplete.
TEST(Utf16ToCp932, CompleteAgainAfterASubstitution)
{
    EXPECT_FALSE(Utf16ToCp932(u"é").complete);
    const CCp932Text next = Utf16ToCp932(u"猫");
    EXPECT_TRUE(next.complete);
    EXPECT_EQ(next.bytes, "\x94\x4C"sv);
}

TEST(Cp932Converter, EachThreadConvertsOnItsOwn)
{
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized; each thread writes only its own element,
    // so no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                if (Cp932ToUtf8("\x82\xE8\x82\xF1\x82\xB2\x80"sv) != "りんご\uFFFD"sv ||
                    Utf8ToCp932("①ⅰ") != "\x87\x40\xFA\x40"sv || Utf8ToCp932("é").has_value())
                    ++failures[t];
                // The substitution count is the thread's own.
                const bool odd = (i + t) % 2 == 1;
                // Odd turns convert é, which must come back incomplete, and even turns ｱ, which
                // must be complete; so complete being equal to odd is the failure. Adding t makes
                // neighbouring threads alternate in opposite order.
                if (Utf16ToCp932(odd ? u"é" : u"ｱ").complete == odd ||
                    Cp932ToUtf16("\x80\x82\xA0"sv).offsets != std::vector<int>{0, 1})
                    ++failures[t];
            }
        });
    }
    // Joining comes before the comparison, since the counts may be read only when no thread can
    // still write them.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
