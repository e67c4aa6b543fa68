/*
 * Checks the UTF-8 decoder twice over: one byte at a time, with the reply to each Feed call
 * recorded, and on whole strings through IsValidUtf8. Decode runs a fresh CUtf8Decoder over the
 * bytes and gathers its replies into a CDecoded, which the parameterized test compares with a
 * DecodeRow. Both tables use sv literals, whose length is explicit, so a NUL counts as a byte of
 * the input.
 */
#include "words/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// What the decoder says of each byte, a letter a step: m(ore), c(haracter),
// i(nvalid), b(roken); a byte that broke a sequence is fed again, as the
// callers do.
struct CDecoded {
    std::string steps;
    std::vector<char32_t> characters;
    bool inSequence = false;  // at the end
};

CDecoded Decode(std::string_view bytes)
{
    CDecoded out;
    CUtf8Decoder decoder;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        switch (decoder.Feed(static_cast<unsigned char>(bytes[i]))) {
        case CUtf8Decoder::EStep::more: out.steps += 'm'; break;
        case CUtf8Decoder::EStep::character:
            out.steps += 'c';
            // The payload bits joined: E3 81 82 carries 3, 1 and 2, so 0x3000 + 0x40 + 2 gives
            // U+3042.
            out.characters.push_back(decoder.CodePoint());
            break;
        case CUtf8Decoder::EStep::invalid: out.steps += 'i'; break;
        case CUtf8Decoder::EStep::broken:
            out.steps += 'b';
            // Cancels the loop's increment, so the same byte is fed again. The loop ends only
            // because a broken reply drops the sequence; a decoder that kept answering broken to
            // one byte would hang the test.
            --i;
            break;
        }
    }
    out.inSequence = decoder.InSequence();
    return out;
}

struct DecodeRow {
    const char* name;
    std::string_view bytes;
    // One letter for each Feed call, not for each byte: in E0 9F BF the 9F is fed twice, so three
    // bytes give the four letters mbii.
    std::string_view steps;
    std::vector<char32_t> characters;
    bool inSequence;
};

class Utf8Decode : public testing::TestWithParam<DecodeRow> {};

TEST_P(Utf8Decode, StepsAndCharacters)
{
    const DecodeRow& row = GetParam();
    const CDecoded decoded = Decode(row.bytes);
    EXPECT_EQ(decoded.steps, row.steps);
    EXPECT_EQ(decoded.characters, row.characters);
    EXPECT_EQ(decoded.inSequence, row.inSequence);
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8Decode,
    testing::Values(
        DecodeRow{"Ascii", "A\0"sv, "cc", {U'A', 0}, false},
        DecodeRow{"TwoBytes", "\xC3\xA9"sv, "mc", {0xE9}, false},
        DecodeRow{"ThreeBytes", "\xE3\x81\x82"sv, "mmc", {0x3042}, false},
        DecodeRow{"FourBytes", "\xF0\x9F\x98\x80"sv, "mmmc", {0x1F600}, false},
        DecodeRow{"Highest", "\xF4\x8F\xBF\xBF"sv, "mmmc", {0x10FFFF}, false},
        DecodeRow{"LoneContinuation", "\x80"sv, "i", {}, false},
        DecodeRow{"OverlongLead", "\xC0\xAF"sv, "ii", {}, false},
        DecodeRow{"NoLeadPastF4", "\xF5"sv, "i", {}, false},
        // The byte that breaks a sequence starts anew.
        DecodeRow{"BrokenByAscii", "\xE3\x81" "A"sv, "mmbc", {U'A'}, false},
        DecodeRow{"BrokenByLead", "\xE3\xE3\x81\x82"sv, "mbmmc", {0x3042}, false},
        DecodeRow{"OverlongThree", "\xE0\x9F\xBF"sv, "mbii", {}, false},
        DecodeRow{"Surrogate", "\xED\xA0\x80"sv, "mbii", {}, false},
        DecodeRow{"PastLastCodePoint", "\xF4\x90\x80\x80"sv, "mbiii", {}, false},
        DecodeRow{"Unfinished", "a\xE3\x81"sv, "cmm", {U'a'}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Row {
    std::string_view bytes;
    bool valid;
};

// Many rows sit on either side of a limit: ED 9F BF is U+D7FF, the last code point before the
// surrogates, and ED A0 80 would be U+D800.
const Utf8Row kUtf8Rows[] = {
    {""sv, true},
    {"abc"sv, true},
    {"a\0b"sv, true},
    {"りんご"sv, true},
    {"\xC2\x80"sv, true},
    {"\xDF\xBF"sv, true},
    {"\xE0\xA0\x80"sv, true},
    {"\xED\x9F\xBF"sv, true},
    {"\xEF\xBF\xBD"sv, true},
    {"\xF0\x90\x80\x80"sv, true},
    {"\xF4\x8F\xBF\xBF"sv, true},
    {"\x80"sv, false},            // continuation byte alone
    {"\xC0\x80"sv, false},        // overlong
    {"\xC1\xBF"sv, false},
    {"\xE0\x9F\xBF"sv, false},    // overlong
    {"\xED\xA0\x80"sv, false},    // surrogate
    {"\xF0\x8F\xBF\xBF"sv, false},  // overlong
    {"\xF4\x90\x80\x80"sv, false},  // above U+10FFFF
    {"\xF5\x80\x80\x80"sv, false},
    {"\xFE"sv, false},
    {"\xE3\x82"sv, false},        // truncated
    {"\xE3\x82\x41"sv, false},    // bad continuation
    {"\x82\xE8\x82\xF1"sv, false},  // CP932 text
};

TEST(IsValidUtf8, Table)
{
    for (const Utf8Row& row : kUtf8Rows) {
        SCOPED_TRACE(testing::Message() << row.bytes.size() << " bytes");
        EXPECT_EQ(IsValidUtf8(row.bytes), row.valid);
    }
}

}  // namespace
