// ICU bound at link time: for programs that load ICU anyway.

#include "words/icu_functions.h"

const CIcuFunctions& IcuFunctions()
{
    static const CIcuFunctions functions{
        .open = ucnv_open,
        .close = ucnv_close,
        .setToUCallBack = ucnv_setToUCallBack,
        .setFromUCallBack = ucnv_setFromUCallBack,
        .cbToUWriteUChars = ucnv_cbToUWriteUChars,
        .cbFromUWriteBytes = ucnv_cbFromUWriteBytes,
        .convertEx = ucnv_convertEx,
        .toUnicode = ucnv_toUnicode,
        .fromUnicode = ucnv_fromUnicode,
        .reset = ucnv_reset,
        .errorName = u_errorName,
        .toUStop = UCNV_TO_U_CALLBACK_STOP,
        .fromUStop = UCNV_FROM_U_CALLBACK_STOP,
    };
    return functions;
}
