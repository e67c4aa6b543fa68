#pragma once
// The ICU functions the converter calls, reached through one table so that a
// program may bind them at link time or load ICU at its first conversion. Each
// program links exactly one binding: words/icu_linked.cpp or words/icu_lazy.cpp.

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utypes.h>

// Every function of the table, once: X(member, ICU function). The bindings,
// and the tests that stand in for them, fill the table from this list; the
// stop callbacks are functions of ICU too, and are bound the same way.
#define ZELMORA_ICU_FUNCTIONS(X)                   \
    X(open, ucnv_open)                             \
    X(close, ucnv_close)                           \
    X(setToUCallBack, ucnv_setToUCallBack)         \
    X(setFromUCallBack, ucnv_setFromUCallBack)     \
    X(cbToUWriteUChars, ucnv_cbToUWriteUChars)     \
    X(cbFromUWriteBytes, ucnv_cbFromUWriteBytes)   \
    X(convertEx, ucnv_convertEx)                   \
    X(toUnicode, ucnv_toUnicode)                   \
    X(fromUnicode, ucnv_fromUnicode)               \
    X(reset, ucnv_reset)                           \
    X(errorName, u_errorName)                      \
    X(toUStop, UCNV_TO_U_CALLBACK_STOP)            \
    X(fromUStop, UCNV_FROM_U_CALLBACK_STOP)

struct CIcuFunctions {
#define ZELMORA_ICU_MEMBER(member, function) decltype(&function) member = nullptr;
    ZELMORA_ICU_FUNCTIONS(ZELMORA_ICU_MEMBER)
#undef ZELMORA_ICU_MEMBER

    // Set when ICU could not be loaded; every function is null then.
    const char* pszLibrary = nullptr;        // the library that failed
    const char* pszMissingSymbol = nullptr;  // what it lacked; null: it did not load
};

// Initializes a member with ICU's own function, for a table bound at link
// time: CIcuFunctions{ZELMORA_ICU_FUNCTIONS(ZELMORA_ICU_LINKED)}.
#define ZELMORA_ICU_LINKED(member, function) .member = function,

// The table; the first call may load ICU. The bindings depend on nothing of
// the project, so that any library may call them.
const CIcuFunctions& IcuFunctions();
