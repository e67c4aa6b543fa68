// The table that decodes CP932 against ICU's "windows-31j" converter as the
// decoding used it before: every undecodable sequence one U+FFFD with the
// offset of its first byte, and 0x1A, 0x1C, 0x7F mapped to themselves. Every
// byte, every pair, and streams where bad bytes meet good ones.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "words/cp932_converter.h"

namespace {

void U_CALLCONV Substitute(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                           UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar kFffd = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kFffd, 1, 0, err);
}

class CIcuDecoder {
public:
    CIcuDecoder()
    {
        UErrorCode err = U_ZERO_ERROR;
        m_cnv = ucnv_open("windows-31j", &err);
        ucnv_setToUCallBack(m_cnv, Substitute, nullptr, nullptr, nullptr, &err);
        EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    }
    ~CIcuDecoder() { ucnv_close(m_cnv); }

    CUtf16Text Decode(const std::string& bytes)
    {
        ucnv_reset(m_cnv);
        CUtf16Text out;
        out.text.resize(bytes.size());
        out.offsets.resize(bytes.size());
        UChar* begin = out.text.data();
        UChar* target = begin;
        const char* source = bytes.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(m_cnv, &target, begin + out.text.size(), &source, bytes.data() + bytes.size(),
                       out.offsets.data(), true, &err);
        EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
        out.text.resize(static_cast<std::size_t>(target - begin));
        out.offsets.resize(out.text.size());
        for (char16_t& u : out.text) {
            // ICU rotates these the way IBM code pages do; Windows does not.
            u = u == 0x1C ? 0x1A : u == 0x7F ? 0x1C : u == 0x1A ? 0x7F : u;
        }
        return out;
    }

private:
    UConverter* m_cnv = nullptr;
};

std::string Utf8Of(const std::u16string& text)
{
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &err);
    EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string Hex(const std::string& bytes)
{
    std::string s;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

// True when the table decodes `bytes` as ICU does, in both forms.
::testing::AssertionResult SameAsIcu(CIcuDecoder& icu, const std::string& bytes)
{
    const CUtf16Text expected = icu.Decode(bytes);
    const CUtf16Text got = Cp932ToUtf16(bytes);
    if (got.text != expected.text)
        return ::testing::AssertionFailure() << "units differ for " << Hex(bytes.substr(0, 64));
    if (got.offsets != expected.offsets)
        return ::testing::AssertionFailure() << "offsets differ for " << Hex(bytes.substr(0, 64));
    if (Cp932ToUtf8(bytes) != Utf8Of(expected.text))
        return ::testing::AssertionFailure() << "UTF-8 differs for " << Hex(bytes.substr(0, 64));
    return ::testing::AssertionSuccess();
}

TEST(Cp932Table, EveryByteAndEveryPairAlone)
{
    CIcuDecoder icu;
    int failures = 0;
    for (int a = 0; a < 256 && failures < 5; ++a) {
        const ::testing::AssertionResult single = SameAsIcu(icu, std::string(1, static_cast<char>(a)));
        failures += !single;
        EXPECT_TRUE(single);
        for (int b = 0; b < 256 && failures < 5; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            const ::testing::AssertionResult same = SameAsIcu(icu, pair);
            failures += !same;
            EXPECT_TRUE(same);
        }
    }
}

// Each pair followed by a byte of every kind, all in one stream: a bad lead
// before a good one, a lead cut off by an LF, runs of undecodable bytes.
TEST(Cp932Table, EveryPairInAStream)
{
    const unsigned char kNext[] = {0x0A, 0x41, 0x5C, 0x7F, 0x80, 0x81, 0x82, 0x9F, 0xA0, 0xB1, 0xE0, 0xEF, 0xFC, 0xFD, 0xFF};
    CIcuDecoder icu;
    std::string stream;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b)
            stream += {static_cast<char>(a), static_cast<char>(b)};
    }
    EXPECT_TRUE(SameAsIcu(icu, stream));
    for (const unsigned char next : kNext) {
        std::string triples;
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b)
                triples += {static_cast<char>(a), static_cast<char>(b), static_cast<char>(next)};
        }
        EXPECT_TRUE(SameAsIcu(icu, triples)) << "followed by " << int{next};
    }
}

TEST(Cp932Table, UndecodableBytesAmongValidOnes)
{
    // Valid pairs, lone leads, bad trails, bytes no character uses, ASCII.
    const std::string kPieces[] = {"\x82\xA0", "\x87\x40", "\xFA\x40", "\xEE\xEF", "\x81",     "\x85\x40",
                                   "\x80",     "\xA0",     "\xFD",     "\xFF",     "\x82\x0A", "\xE0\x7F",
                                   "a",        "\n",       "\x1A",     "\xB1",     "\xFC\xFC", "\xEB\x40"};
    CIcuDecoder icu;
    std::mt19937 random(21);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int pieces = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < pieces; ++i)
            text += kPieces[random() % std::size(kPieces)];
        ASSERT_TRUE(SameAsIcu(icu, text)) << "round " << round;
    }
}

}  // namespace
