// ICU loaded at the first conversion, not at start-up: mapping its libraries
// is a good part of a short command-line lookup, and a lookup with --raw never
// converts at all.

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include "words/icu_functions.h"

namespace {

#define ZELMORA_STRINGIFY2(x) #x
#define ZELMORA_STRINGIFY(x) ZELMORA_STRINGIFY2(x)

// ICU's names carry its version ("ucnv_open_72"); the macros of its headers
// give the right one.
#define ZELMORA_ICU_SYMBOL(name) ZELMORA_STRINGIFY(name)

constexpr char kLibrary[] = "libicuuc.so." ZELMORA_STRINGIFY(U_ICU_VERSION_MAJOR_NUM);

template <class Function>
bool Bind(void* library, const char* name, Function& function, CIcuFunctions& icu)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr && icu.pszMissingSymbol == nullptr)
        icu.pszMissingSymbol = name;
    return function != nullptr;
}

CIcuFunctions LoadIcu()
{
    CIcuFunctions icu{};
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        icu.pszLibrary = kLibrary;
        return icu;
    }
    bool ok = true;
#define ZELMORA_ICU_BIND(member, function) ok &= Bind(library, ZELMORA_ICU_SYMBOL(function), icu.member, icu);
    ZELMORA_ICU_FUNCTIONS(ZELMORA_ICU_BIND)
#undef ZELMORA_ICU_BIND
    if (!ok) {
        const char* missing = icu.pszMissingSymbol;
        icu = CIcuFunctions{};
        icu.pszLibrary = kLibrary;
        icu.pszMissingSymbol = missing;
    }
    return icu;  // the library stays loaded for the life of the process
}

}  // namespace

const CIcuFunctions& IcuFunctions()
{
    static const CIcuFunctions icu = LoadIcu();
    return icu;
}
