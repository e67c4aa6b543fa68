// The converter over an ICU binding that this test controls: a library that
// does not load, one that lacks a function, and conversions that fail inside
// ICU. Every failure is the project's error; none gives an empty result. The
// decoding of CP932 needs no ICU and is untouched by all of them.

#include <gtest/gtest.h>

#include <string>

#include "base/file_exception.h"
#include "words/cp932_converter.h"
#include "words/icu_functions.h"

namespace {

enum class EFault { none, notLoaded, missingSymbol, conversionFails };
EFault g_fault = EFault::none;

void FailAfter(UErrorCode* err)
{
    if (g_fault == EFault::conversionFails && U_SUCCESS(*err))
        *err = U_INTERNAL_PROGRAM_ERROR;
}

void FailingConvertEx(UConverter* target, UConverter* source, char** t, const char* tl, const char** s,
                      const char* sl, UChar* pb, UChar** ps, UChar** pt, const UChar* pl, UBool reset, UBool flush,
                      UErrorCode* err)
{
    ucnv_convertEx(target, source, t, tl, s, sl, pb, ps, pt, pl, reset, flush, err);
    FailAfter(err);
}

void FailingToUnicode(UConverter* cnv, UChar** t, const UChar* tl, const char** s, const char* sl, int32_t* offsets,
                      UBool flush, UErrorCode* err)
{
    ucnv_toUnicode(cnv, t, tl, s, sl, offsets, flush, err);
    FailAfter(err);
}

void FailingFromUnicode(UConverter* cnv, char** t, const char* tl, const UChar** s, const UChar* sl,
                        int32_t* offsets, UBool flush, UErrorCode* err)
{
    ucnv_fromUnicode(cnv, t, tl, s, sl, offsets, flush, err);
    FailAfter(err);
}

// ICU as linked, but for the three calls that convert.
CIcuFunctions Working()
{
    CIcuFunctions icu{ZELMORA_ICU_FUNCTIONS(ZELMORA_ICU_LINKED)};
    icu.convertEx = FailingConvertEx;
    icu.toUnicode = FailingToUnicode;
    icu.fromUnicode = FailingFromUnicode;
    return icu;
}

}  // namespace

// Takes the place of the program's binding.
const CIcuFunctions& IcuFunctions()
{
    static CIcuFunctions table;
    table = CIcuFunctions{};
    table.pszLibrary = "libicuuc.so.test";
    switch (g_fault) {
    case EFault::notLoaded: break;
    case EFault::missingSymbol: table.pszMissingSymbol = "ucnv_open_test"; break;
    case EFault::none:
    case EFault::conversionFails: table = Working(); break;
    }
    return table;
}

namespace {

struct FaultRow {
    const char* name;
    EFault fault;
    CFileException::Cause cause;
    const char* named;  // what the message names
};

class IcuFailure : public testing::TestWithParam<FaultRow> {
protected:
    void TearDown() override { g_fault = EFault::none; }
};

// Runs `convert` and returns the error it threw; fails the test if none.
template <class Convert>
CFileException::Cause ErrorOf(Convert convert, std::string& what)
{
    try {
        convert();
    } catch (const CFileException& e) {
        what = e.what();
        return e.m_cause;
    }
    ADD_FAILURE() << "no error";
    return CFileException::generic;
}

TEST_P(IcuFailure, EveryConversionThrowsTheProjectsError)
{
    const FaultRow& row = GetParam();
    g_fault = row.fault;
    std::string what;
    EXPECT_EQ(ErrorOf([] { Utf8ToCp932("りんご"); }, what), row.cause);
    EXPECT_NE(what.find(row.named), std::string::npos) << what;
    EXPECT_EQ(ErrorOf([] { Utf16ToCp932(u"あ"); }, what), row.cause);
    EXPECT_EQ(Cp932ToUtf8("a\x82\xA0\x80"), "aあ\uFFFD");
    EXPECT_EQ(Cp932ToUtf16("\x82\xA0").text, u"あ");

    // Once the fault is gone the same thread converts again.
    g_fault = EFault::none;
    EXPECT_EQ(Cp932ToUtf8("a\x82\xA0"), "aあ");
    EXPECT_EQ(Utf16ToCp932(u"あ").bytes, "\x82\xA0");
}

const FaultRow kFaultRows[] = {
    {"notLoaded", EFault::notLoaded, CFileException::fileNotFound, "libicuuc.so.test"},
    {"missingSymbol", EFault::missingSymbol, CFileException::badFormat, "ucnv_open_test"},
    {"conversionFails", EFault::conversionFails, CFileException::conversionError, "U_INTERNAL_PROGRAM_ERROR"},
};

INSTANTIATE_TEST_SUITE_P(Faults, IcuFailure, testing::ValuesIn(kFaultRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
