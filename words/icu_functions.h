#pragma once
// The ICU functions the converter calls, reached through one table so that a
// program may bind them at link time or load ICU at its first conversion. Each
// program links exactly one binding: words/icu_linked.cpp or words/icu_lazy.cpp.

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utypes.h>

struct CIcuFunctions {
    decltype(&ucnv_open) open;
    decltype(&ucnv_close) close;
    decltype(&ucnv_setToUCallBack) setToUCallBack;
    decltype(&ucnv_setFromUCallBack) setFromUCallBack;
    decltype(&ucnv_cbToUWriteUChars) cbToUWriteUChars;
    decltype(&ucnv_cbFromUWriteBytes) cbFromUWriteBytes;
    decltype(&ucnv_convertEx) convertEx;
    decltype(&ucnv_toUnicode) toUnicode;
    decltype(&ucnv_fromUnicode) fromUnicode;
    decltype(&ucnv_reset) reset;
    decltype(&u_errorName) errorName;
    UConverterToUCallback toUStop;
    UConverterFromUCallback fromUStop;

    // Set when ICU could not be loaded; every function is null then.
    const char* pszLibrary = nullptr;        // the library that failed
    const char* pszMissingSymbol = nullptr;  // what it lacked; null: it did not load
};

// The table; the first call may load ICU. The bindings depend on nothing of
// the project, so that any library may call them.
const CIcuFunctions& IcuFunctions();
