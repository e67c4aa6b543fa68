// ICU bound at link time: for programs that load ICU anyway.

#include "words/icu_functions.h"

const CIcuFunctions& IcuFunctions()
{
    static const CIcuFunctions functions{ZELMORA_ICU_FUNCTIONS(ZELMORA_ICU_LINKED)};
    return functions;
}
