#include "words/cp932_converter.h"

#include <dlfcn.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uvernum.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

#define ZELMORA_STRINGIFY2(x) #x
#define ZELMORA_STRINGIFY(x) ZELMORA_STRINGIFY2(x)
// ICU's names carry its version ("ucnv_open_72"); the macros of its headers
// give the right one.
#define ZELMORA_ICU_SYMBOL(name) ZELMORA_STRINGIFY(name)

// ICU is loaded at the first conversion, not at start-up: its data library is
// large to map, and the command-line lookup with --raw never converts.
struct CIcu {
    decltype(&ucnv_open) open;
    decltype(&ucnv_close) close;
    decltype(&ucnv_setToUCallBack) setToUCallBack;
    decltype(&ucnv_setFromUCallBack) setFromUCallBack;
    decltype(&ucnv_cbToUWriteUChars) cbToUWriteUChars;
    decltype(&ucnv_convertEx) convertEx;
    UConverterToUCallback toUStop;
    UConverterFromUCallback fromUStop;
};

template <class Function>
void Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr)
        throw std::runtime_error(std::string("ICU lacks ") + name);
}

CIcu LoadIcu()
{
    static const char kLibrary[] = "libicuuc.so." ZELMORA_STRINGIFY(U_ICU_VERSION_MAJOR_NUM);
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error(std::string("cannot load ICU (") + kLibrary + ")");
    CIcu icu{};
    Bind(library, ZELMORA_ICU_SYMBOL(ucnv_open), icu.open);
    Bind(library, ZELMORA_ICU_SYMBOL(ucnv_close), icu.close);
    Bind(library, ZELMORA_ICU_SYMBOL(ucnv_setToUCallBack), icu.setToUCallBack);
    Bind(library, ZELMORA_ICU_SYMBOL(ucnv_setFromUCallBack), icu.setFromUCallBack);
    Bind(library, ZELMORA_ICU_SYMBOL(ucnv_cbToUWriteUChars), icu.cbToUWriteUChars);
    Bind(library, ZELMORA_ICU_SYMBOL(ucnv_convertEx), icu.convertEx);
    Bind(library, ZELMORA_ICU_SYMBOL(UCNV_TO_U_CALLBACK_STOP), icu.toUStop);
    Bind(library, ZELMORA_ICU_SYMBOL(UCNV_FROM_U_CALLBACK_STOP), icu.fromUStop);
    return icu;  // the library stays loaded for the life of the process
}

const CIcu& Icu()
{
    static const CIcu icu = LoadIcu();
    return icu;
}

// ICU's "windows-31j" table rotates three control codes (0x1A, 0x1C, 0x7F)
// the way IBM code pages do; Windows maps all of 0x00-0x7F to itself. These
// tables undo the rotation on the single-byte side of each direction.
constexpr std::array<unsigned char, 256> MakeIdentity()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    return t;
}

constexpr std::array<unsigned char, 256> MakeUtf8Fix()
{
    auto t = MakeIdentity();  // ICU gives 0x1A->U+001C, 0x1C->U+007F, 0x7F->U+001A
    t[0x1C] = 0x1A;
    t[0x7F] = 0x1C;
    t[0x1A] = 0x7F;
    return t;
}

constexpr std::array<unsigned char, 256> MakeCp932Fix()
{
    auto t = MakeIdentity();  // ICU gives U+001A->0x7F, U+001C->0x1A, U+007F->0x1C
    t[0x7F] = 0x1A;
    t[0x1A] = 0x1C;
    t[0x1C] = 0x7F;
    return t;
}

constexpr auto kUtf8Fix = MakeUtf8Fix();
constexpr auto kCp932Fix = MakeCp932Fix();

bool IsRotatedControl(unsigned char c) { return c == 0x1A || c == 0x1C || c == 0x7F; }

// Both outputs keep those three bytes single: in UTF-8 they never occur inside
// a multi-byte sequence, in CP932 they are never trail bytes.
void FixControls(std::string& s, const std::array<unsigned char, 256>& table)
{
    for (char& ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsRotatedControl(c))
            ch = static_cast<char>(table[c]);
    }
}

// Every byte sequence that does not decode becomes U+FFFD (ICU's own choice
// would be U+001A for single bytes).
void U_CALLCONV SubstituteReplacementChar(const void*, UConverterToUnicodeArgs* args, const char*,
                                          int32_t, UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)  // reset, close, clone: nothing to write
        return;
    static const UChar kReplacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    Icu().cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

class CConverter {
public:
    explicit CConverter(const char* name)
    {
        UErrorCode err = U_ZERO_ERROR;
        m_pCnv = Icu().open(name, &err);
        if (U_FAILURE(err))
            throw std::runtime_error(std::string("cannot open ICU converter ") + name);
    }
    ~CConverter() { Icu().close(m_pCnv); }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    UConverter* Get() const { return m_pCnv; }

private:
    UConverter* m_pCnv = nullptr;
};

struct CThreadConverters {
    CConverter cp932{"windows-31j"};
    CConverter utf8{"UTF-8"};

    CThreadConverters()
    {
        const CIcu& icu = Icu();
        UErrorCode err = U_ZERO_ERROR;
        icu.setToUCallBack(cp932.Get(), SubstituteReplacementChar, nullptr, nullptr, nullptr, &err);
        icu.setFromUCallBack(cp932.Get(), icu.fromUStop, nullptr, nullptr, nullptr, &err);
        icu.setToUCallBack(utf8.Get(), icu.toUStop, nullptr, nullptr, nullptr, &err);
        icu.setFromUCallBack(utf8.Get(), icu.fromUStop, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err))
            throw std::runtime_error("cannot set ICU converter callbacks");
    }
};

CThreadConverters& Converters()
{
    thread_local CThreadConverters converters;
    return converters;
}

// One conversion over the whole input. `capacity` is an upper bound of the
// output size; should it still fall short, the conversion restarts larger.
bool Convert(UConverter* target, UConverter* source, std::string_view in, std::size_t capacity,
             std::string& out)
{
    for (;;) {
        out.resize(capacity);
        char* outBegin = out.data();
        char* outPtr = outBegin;
        const char* inPtr = in.data();
        UErrorCode err = U_ZERO_ERROR;
        Icu().convertEx(target, source, &outPtr, outBegin + out.size(), &inPtr, in.data() + in.size(),
                       nullptr, nullptr, nullptr, nullptr, true, true, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            capacity = capacity * 2 + 16;
            continue;
        }
        if (U_FAILURE(err))
            return false;
        out.resize(static_cast<std::size_t>(outPtr - outBegin));
        return true;
    }
}

// Whether the byte starts a well-formed UTF-8 sequence: sequence length and
// the allowed range of its second byte (no overlongs, surrogates or > U+10FFFF).
struct Utf8Lead {
    std::uint8_t length;
    std::uint8_t secondLo;
    std::uint8_t secondHi;
};

constexpr Utf8Lead Utf8LeadOf(unsigned char c)
{
    if (c < 0x80) return {1, 0, 0};
    if (c < 0xC2) return {0, 0, 0};
    if (c < 0xE0) return {2, 0x80, 0xBF};
    if (c == 0xE0) return {3, 0xA0, 0xBF};
    if (c == 0xED) return {3, 0x80, 0x9F};
    if (c < 0xF0) return {3, 0x80, 0xBF};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c < 0xF4) return {4, 0x80, 0xBF};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    if (cp932.empty())
        return out;
    CThreadConverters& cnv = Converters();
    // Each input byte yields at most one UTF-16 unit of the BMP: 3 UTF-8 bytes.
    if (!Convert(cnv.utf8.Get(), cnv.cp932.Get(), cp932, cp932.size() * 3, out))
        return {};
    FixControls(out, kUtf8Fix);
    return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    if (utf8.empty())
        return out;
    CThreadConverters& cnv = Converters();
    // A CP932 character is never longer than its UTF-8 form.
    if (!Convert(cnv.cp932.Get(), cnv.utf8.Get(), utf8, utf8.size(), out))
        return std::nullopt;
    FixControls(out, kCp932Fix);
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const Utf8Lead lead = Utf8LeadOf(c);
        if (lead.length == 0 || n - i < lead.length)
            return false;
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < lead.secondLo || second > lead.secondHi)
            return false;
        for (std::size_t k = 2; k < lead.length; ++k) {
            const unsigned char cont = static_cast<unsigned char>(bytes[i + k]);
            if (cont < 0x80 || cont > 0xBF)
                return false;
        }
        i += lead.length;
    }
    return true;
}
