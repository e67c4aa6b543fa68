// The ways to CP932 against ICU's "windows-31j" converter as the converter
// used it before its tables: UTF-8 through ucnv_convertEx with the stop
// callbacks on both sides, UTF-16 with a callback that writes '?' and counts,
// and ICU's rotation of 0x1A, 0x1C, 0x7F undone on every byte. Every code
// point, every surrogate case, and random streams, ill-formed UTF-8 included.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "words/cp932_converter.h"

namespace {

void U_CALLCONV CountQuestionMark(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                                  UChar32, UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    ++*static_cast<int*>(const_cast<void*>(context));
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

void FixControls(std::string& bytes)
{
    for (char& ch : bytes) {
        switch (static_cast<unsigned char>(ch)) {
        case 0x7F: ch = 0x1A; break;
        case 0x1A: ch = 0x1C; break;
        case 0x1C: ch = 0x7F; break;
        default: break;
        }
    }
}

class CIcuEncoder {
public:
    CIcuEncoder()
    {
        UErrorCode err = U_ZERO_ERROR;
        m_strict = ucnv_open("windows-31j", &err);
        m_utf8 = ucnv_open("UTF-8", &err);
        m_lenient = ucnv_open("windows-31j", &err);
        ucnv_setFromUCallBack(m_strict, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setToUCallBack(m_utf8, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setFromUCallBack(m_utf8, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setFromUCallBack(m_lenient, CountQuestionMark, &m_nSubstituted, nullptr, nullptr, &err);
        EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    }
    ~CIcuEncoder()
    {
        ucnv_close(m_strict);
        ucnv_close(m_utf8);
        ucnv_close(m_lenient);
    }

    std::optional<std::string> Strict(const std::string& utf8)
    {
        std::string out(utf8.size() + 16, '\0');
        if (utf8.empty())
            return std::string();
        char* target = out.data();
        const char* source = utf8.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_convertEx(m_strict, m_utf8, &target, out.data() + out.size(), &source, utf8.data() + utf8.size(),
                       nullptr, nullptr, nullptr, nullptr, true, true, &err);
        if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND || err == U_TRUNCATED_CHAR_FOUND)
            return std::nullopt;
        EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
        out.resize(static_cast<std::size_t>(target - out.data()));
        FixControls(out);
        return out;
    }

    CCp932Text Lenient(const std::u16string& text)
    {
        CCp932Text result;
        m_nSubstituted = 0;
        ucnv_reset(m_lenient);
        result.bytes.resize(text.size() * 2 + 4);
        char* target = result.bytes.data();
        const UChar* source = text.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(m_lenient, &target, result.bytes.data() + result.bytes.size(), &source,
                         text.data() + text.size(), nullptr, true, &err);
        EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
        result.bytes.resize(static_cast<std::size_t>(target - result.bytes.data()));
        FixControls(result.bytes);
        result.complete = m_nSubstituted == 0;
        return result;
    }

private:
    UConverter* m_strict = nullptr;
    UConverter* m_utf8 = nullptr;
    UConverter* m_lenient = nullptr;
    int m_nSubstituted = 0;
};

std::string Hex(const std::string& bytes)
{
    std::string s;
    char buf[4];
    for (unsigned char c : bytes.substr(0, 48)) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

std::string Hex(const std::u16string& text)
{
    std::string s;
    char buf[8];
    for (char16_t u : text.substr(0, 24)) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(u));
        s += buf;
    }
    return s;
}

std::string Utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::u16string Utf16Of(char32_t cp)
{
    if (cp < 0x10000)
        return std::u16string(1, static_cast<char16_t>(cp));
    return {static_cast<char16_t>(0xD7C0 + (cp >> 10)), static_cast<char16_t>(0xDC00 | (cp & 0x3FF))};
}

::testing::AssertionResult SameAsIcu(CIcuEncoder& icu, const std::string& utf8)
{
    const std::optional<std::string> expected = icu.Strict(utf8);
    const std::optional<std::string> got = Utf8ToCp932(utf8);
    if (got != expected)
        return ::testing::AssertionFailure()
               << "UTF-8 " << Hex(utf8) << ": " << (got ? Hex(*got) : "nullopt") << " against ICU's "
               << (expected ? Hex(*expected) : "nullopt");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameAsIcu(CIcuEncoder& icu, const std::u16string& text)
{
    const CCp932Text expected = icu.Lenient(text);
    const CCp932Text got = Utf16ToCp932(text);
    if (got.bytes != expected.bytes || got.complete != expected.complete)
        return ::testing::AssertionFailure() << "UTF-16 " << Hex(text) << ": " << Hex(got.bytes) << got.complete
                                             << " against ICU's " << Hex(expected.bytes) << expected.complete;
    return ::testing::AssertionSuccess();
}

// Every unit of the BMP alone (the surrogates too, as lone ones), strict from
// UTF-8 and lenient from UTF-16, and every supplementary code point.
TEST(Cp932EncodeTable, EveryCodePointAlone)
{
    CIcuEncoder icu;
    int failures = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF && failures < 5; ++cp) {
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (!surrogate) {
            const ::testing::AssertionResult strict = SameAsIcu(icu, Utf8Of(cp));
            failures += !strict;
            EXPECT_TRUE(strict);
        }
        // Beyond the BMP every code point has no form: a sample for speed.
        if (cp < 0x10000 || cp % 61 == 0 || (cp >= 0xE0000 && cp <= 0xE0FFF)) {
            const ::testing::AssertionResult lenient = SameAsIcu(icu, Utf16Of(cp));
            failures += !lenient;
            EXPECT_TRUE(lenient);
        }
    }
}

// All of the BMP in one stream each way: what the fast paths see.
TEST(Cp932EncodeTable, TheBmpInOneStream)
{
    CIcuEncoder icu;
    std::u16string text;
    std::string utf8;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        text += static_cast<char16_t>(cp);
        if (!(cp >= 0xD800 && cp <= 0xDFFF) && icu.Strict(Utf8Of(cp)).has_value())
            utf8 += Utf8Of(cp);
    }
    EXPECT_TRUE(SameAsIcu(icu, text));
    EXPECT_TRUE(SameAsIcu(icu, utf8));
    EXPECT_TRUE(Utf8ToCp932(utf8).has_value());
}

// Lone and paired surrogates among other units: each lone one is one '?'
// and the unit after it is taken anew.
TEST(Cp932EncodeTable, SurrogateCases)
{
    const std::u16string kCases[] = {
        u"\xD800",            // high at the end
        u"\xDBFF",            //
        u"\xDC00",            // low alone
        u"\xDFFF",            //
        u"\xD800" u"a",       // high then ASCII
        u"\xD800\x3042",      // high then kana
        u"\xD800\x00E9",      // high then a character without a form
        u"\xD800\xD800",      // two highs
        u"\xD800\xD800\xDC00",  // a high, then a pair
        u"\xDC00\xD800",      // low, high
        u"\xDC00\xDC00",      // two lows
        u"a\xDC00" u"b",      // low among ASCII
        u"\xD83D\xDE00",      // a pair
        u"\xD83D\xDE00" u"a", // a pair then ASCII
        u"\xDBFF\xDFFF",      // the last code point
        u"\xDB40\xDC01",      // U+E0001, default ignorable
        u"\x3042\xD800",      // kana, then a high at the end
        u"\xD800\xDC00\xDC00",  // a pair, then a lone low
        u"\xD800\x001A",      // high then a rotated control code
        u"abcdefgh\xD800" u"abcdefgh",  // inside ASCII runs
    };
    CIcuEncoder icu;
    for (const std::u16string& text : kCases)
        EXPECT_TRUE(SameAsIcu(icu, text));
}

// Random mixes of pieces of every kind: ASCII (the rotated controls too),
// kana, kanji, NEC and IBM characters, halfwidth kana, characters without a
// form, default ignorable ones, supplementary ones and broken surrogates.
TEST(Cp932EncodeTable, RandomStrings)
{
    const std::u16string kPieces[] = {
        u"a",           u"Hello, world ", u"\n",           u"\x1A",         u"\x1C",     u"\x7F",
        u"\\~",         u"\u3042",        u"\u30AB\u3099", u"\u65E5\u672C", u"\u2460",   u"\u2170",
        u"\uFF71",      u"\uFF9F",        u"\u00E9",       u"\u00A5",       u"\u203E",   u"\u00AD",
        u"\uFE0F",      u"\u200B",        u"\uFEFF",       u"\uE000",       u"\uF8F0",   u"\uFF5E",
        u"\u2015",      u"\U0001F600",    u"\U000E0020",   u"\U0001D173",   u"\xD800",   u"\xDC00",
        u"\xDBFF",      u"\u00A7",        u"\u0000",       u"\uFFFD",       u"\u4E02",   u"\u9ED1",
        u"\uFA10",      u"\u2252",        u"\u301C",       u"\u2016",       u"abcdefghi"};
    CIcuEncoder icu;
    std::mt19937 random(932);
    for (int round = 0; round < 4000; ++round) {
        std::u16string text;
        bool wellFormed = true;
        const int pieces = static_cast<int>(random() % 30);
        for (int i = 0; i < pieces; ++i) {
            const std::u16string& piece = kPieces[random() % std::size(kPieces)];
            text += piece;
            wellFormed &= !(piece.size() == 1 && piece[0] >= 0xD800 && piece[0] <= 0xDFFF);
        }
        ASSERT_TRUE(SameAsIcu(icu, text)) << "round " << round;
        if (!wellFormed)
            continue;
        std::string utf8;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t cp = text[i];
            if (cp >= 0xD800 && cp <= 0xDBFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
            utf8 += Utf8Of(cp);
        }
        ASSERT_TRUE(SameAsIcu(icu, utf8)) << "round " << round;
    }
}

// Random bytes around the edges of UTF-8: overlongs, surrogates, code points
// past U+10FFFF, cut and broken sequences, among good ones.
TEST(Cp932EncodeTable, RandomIllFormedUtf8)
{
    const std::string kPieces[] = {
        "a",        "\xE3\x81\x82", "\xE6\x97\xA5", "\xEF\xBD\xB1", "\xC3\xA9",     "\xC2\xAD",  "\xF0\x9F\x98\x80",
        "\x80",     "\xBF",         "\xC0\xAF",     "\xC1\xBF",     "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80",
        "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF", "\xE3\x81",
        "\xE3",     "\xF0\x9F\x98", "\xC2",         "\x1A",         "\xF3\xA0\x80\xA0"};
    CIcuEncoder icu;
    std::mt19937 random(31);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string utf8;
        const int pieces = static_cast<int>(random() % 8);
        for (int i = 0; i < pieces; ++i) {
            if (random() % 4 == 0)
                utf8 += static_cast<char>(0x80 + random() % 0x80);  // any byte of the upper half
            else
                utf8 += kPieces[random() % std::size(kPieces)];
        }
        refused += !Utf8ToCp932(utf8).has_value();
        ASSERT_TRUE(SameAsIcu(icu, utf8)) << "round " << round;
    }
    // Both kinds of result were met.
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 3900);
}

}  // namespace
