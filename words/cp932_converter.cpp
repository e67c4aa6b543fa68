#include "words/cp932_converter.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/file_exception.h"
#include "words/cp932_table.h"
#include "words/icu_functions.h"

namespace {

const CIcuFunctions& Icu()
{
    const CIcuFunctions& icu = IcuFunctions();
    if (icu.pszLibrary != nullptr) {
        if (icu.pszMissingSymbol != nullptr)
            throw CFileException(CFileException::badFormat, icu.pszLibrary,
                                 std::string("lacks ") + icu.pszMissingSymbol);
        throw CFileException(CFileException::fileNotFound, icu.pszLibrary);
    }
    return icu;
}

constexpr char kCp932Name[] = "windows-31j";

[[noreturn]] void ThrowConversionError(const char* converter, UErrorCode err)
{
    throw CFileException(CFileException::conversionError, std::string("ICU converter ") + converter,
                         std::string("conversion failed: ") + Icu().errorName(err));
}

// ICU's "windows-31j" table rotates three control codes (0x1A, 0x1C, 0x7F)
// the way IBM code pages do; Windows maps all of 0x00-0x7F to itself. The
// decoding table has them put back already; this undoes the rotation on the
// way to CP932.
constexpr std::array<unsigned char, 256> MakeCp932Fix()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    // ICU gives U+001A->0x7F, U+001C->0x1A, U+007F->0x1C
    t[0x7F] = 0x1A;
    t[0x1A] = 0x1C;
    t[0x1C] = 0x7F;
    return t;
}

constexpr auto kCp932Fix = MakeCp932Fix();

bool IsRotatedControl(unsigned char c) { return c == 0x1A || c == 0x1C || c == 0x7F; }

// CP932 keeps those three bytes single: they are never trail bytes.
void FixControls(std::string& s, const std::array<unsigned char, 256>& table)
{
    for (char& ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsRotatedControl(c))
            ch = static_cast<char>(table[c]);
    }
}

// Every byte sequence that does not decode becomes U+FFFD (ICU's own choice
// would be U+001A for single bytes). ICU gives the unit the offset of the
// sequence's first byte.
void U_CALLCONV SubstituteReplacementChar(const void*, UConverterToUnicodeArgs* args, const char*,
                                          int32_t, UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)  // reset, close, clone: nothing to write
        return;
    static const UChar kReplacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    Icu().cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

// A character with no CP932 form becomes '?' and is counted in the context.
void U_CALLCONV SubstituteQuestionMark(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                                       int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    ++*static_cast<int*>(const_cast<void*>(context));
    *err = U_ZERO_ERROR;
    Icu().cbFromUWriteBytes(args, "?", 1, 0, err);
}

constexpr char16_t kReplacement = 0xFFFD;

// The table decodes as ICU's converter does: a byte or a pair to one unit, an
// undecodable sequence to one U+FFFD. A lead byte whose trail does not fit
// (or that ends the input) is undecodable alone, and the next byte starts
// anew. Advances `i` past what the unit came from.
char16_t NextUnit(const unsigned char* in, std::size_t n, std::size_t& i)
{
    const unsigned char b = in[i++];
    const char16_t unit = cp932_table::kSingle[b];
    if (unit != cp932_table::kMarker)
        return unit;
    if (i == n)
        return kReplacement;
    const char16_t pair = cp932_table::kPairs[cp932_table::kLeadRow[b]][in[i]];
    if (pair == cp932_table::kMarker)
        return kReplacement;
    ++i;
    return pair;
}

constexpr bool AsciiMapsToItself()
{
    for (int c = 0; c < 0x80; ++c) {
        if (cp932_table::kSingle[c] != c)
            return false;
    }
    return true;
}
static_assert(AsciiMapsToItself(), "the ASCII runs are copied as they are");

// The length of the run of ASCII bytes at the start of [p, end), taken eight
// bytes at a time.
std::size_t AsciiRun(const unsigned char* p, const unsigned char* end)
{
    const unsigned char* q = p;
    while (end - q >= 8) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        if ((w & 0x8080808080808080ull) != 0)
            break;
        q += 8;
    }
    while (q < end && *q < 0x80)
        ++q;
    return static_cast<std::size_t>(q - p);
}

// A unit of the BMP (the table holds no surrogates) in UTF-8.
void PutUtf8(char16_t u, char*& q)
{
    if (u < 0x80) {
        *q++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *q++ = static_cast<char>(0xC0 | (u >> 6));
        *q++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *q++ = static_cast<char>(0xE0 | (u >> 12));
        *q++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *q++ = static_cast<char>(0x80 | (u & 0x3F));
    }
}

class CConverter {
public:
    explicit CConverter(const char* name) : m_pszName(name)
    {
        UErrorCode err = U_ZERO_ERROR;
        m_pCnv = Icu().open(name, &err);
        if (U_FAILURE(err))
            ThrowConversionError(name, err);
    }
    ~CConverter() { Icu().close(m_pCnv); }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    UConverter* Get() const { return m_pCnv; }
    const char* Name() const { return m_pszName; }

    void SetCallbacks(UConverterToUCallback toU, UConverterFromUCallback fromU, const void* fromUContext = nullptr)
    {
        UErrorCode err = U_ZERO_ERROR;
        Icu().setToUCallBack(m_pCnv, toU, nullptr, nullptr, nullptr, &err);
        Icu().setFromUCallBack(m_pCnv, fromU, fromUContext, nullptr, nullptr, &err);
        if (U_FAILURE(err))
            ThrowConversionError(m_pszName, err);
    }

    // A conversion stopped by an error may leave state behind.
    [[noreturn]] void Fail(UErrorCode err)
    {
        Icu().reset(m_pCnv);
        ThrowConversionError(m_pszName, err);
    }

private:
    UConverter* m_pCnv = nullptr;
    const char* m_pszName;
};

struct CThreadConverters {
    CConverter cp932{kCp932Name};  // decodes with U+FFFD, encodes strictly
    CConverter utf8{"UTF-8"};
    CConverter cp932Lenient{kCp932Name};  // encodes with '?'
    int nSubstituted = 0;  // characters the lenient encoder replaced

    CThreadConverters()
    {
        cp932.SetCallbacks(SubstituteReplacementChar, Icu().fromUStop);
        utf8.SetCallbacks(Icu().toUStop, Icu().fromUStop);
        cp932Lenient.SetCallbacks(SubstituteReplacementChar, SubstituteQuestionMark, &nSubstituted);
    }
};

CThreadConverters& Converters()
{
    thread_local CThreadConverters converters;
    return converters;
}

// One conversion over the whole input. `capacity` is an upper bound of the
// output size; should it still fall short, the conversion restarts larger.
// Returns false when the input holds what the converters refuse; throws when
// ICU itself fails.
bool Convert(CConverter& target, CConverter& source, std::string_view in, std::size_t capacity, std::string& out)
{
    for (;;) {
        out.resize(capacity);
        char* outBegin = out.data();
        char* outPtr = outBegin;
        const char* inPtr = in.data();
        UErrorCode err = U_ZERO_ERROR;
        Icu().convertEx(target.Get(), source.Get(), &outPtr, outBegin + out.size(), &inPtr, in.data() + in.size(),
                        nullptr, nullptr, nullptr, nullptr, true, true, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            capacity = capacity * 2 + 16;
            continue;
        }
        if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND || err == U_TRUNCATED_CHAR_FOUND)
            return false;  // the stop callbacks: input that has no form on the other side
        if (U_FAILURE(err))
            target.Fail(err);
        out.resize(static_cast<std::size_t>(outPtr - outBegin));
        return true;
    }
}

}  // namespace

void AppendCp932AsUtf8(std::string_view cp932, std::string& out)
{
    const std::size_t had = out.size();
    // Each input byte yields at most one unit of the BMP: 3 UTF-8 bytes.
    out.resize(had + cp932.size() * 3);
    char* const begin = out.data() + had;
    char* q = begin;
    const auto* const in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t i = 0;
    while (i < n) {
        // Most of a dictionary's bytes are ASCII, which maps to itself.
        const std::size_t run = AsciiRun(in + i, in + n);
        std::memcpy(q, in + i, run);
        q += run;
        i += run;
        while (i < n && in[i] >= 0x80)
            PutUtf8(NextUnit(in, n, i), q);
    }
    out.resize(had + static_cast<std::size_t>(q - begin));
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    AppendCp932AsUtf8(cp932, out);
    return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    if (utf8.empty())
        return out;
    CThreadConverters& cnv = Converters();
    // A CP932 character is never longer than its UTF-8 form.
    if (!Convert(cnv.cp932, cnv.utf8, utf8, utf8.size(), out))
        return std::nullopt;
    FixControls(out, kCp932Fix);
    return out;
}

CUtf16Text Cp932ToUtf16(std::string_view cp932)
{
    CUtf16Text result;
    if (cp932.empty())
        return result;
    if (cp932.size() > static_cast<std::size_t>(INT_MAX))
        throw CFileException(CFileException::tooLarge, "CP932 text", "more than 2 GiB to convert");
    // Every unit comes from at least one byte, so the input size bounds the output.
    result.text.resize(cp932.size());
    result.offsets.resize(cp932.size());
    const auto* const in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t length = 0;
    for (std::size_t i = 0; i < n;) {
        result.offsets[length] = static_cast<int>(i);
        result.text[length++] = NextUnit(in, n, i);
    }
    result.text.resize(length);
    result.offsets.resize(length);
    return result;
}

std::size_t Cp932Utf16Length(std::string_view cp932)
{
    const auto* const in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t units = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = AsciiRun(in + i, in + n);
        units += run;
        i += run;
        for (; i < n && in[i] >= 0x80; ++units)
            NextUnit(in, n, i);
    }
    return units;
}

CCp932Text Utf16ToCp932(std::u16string_view utf16)
{
    CCp932Text result;
    if (utf16.empty())
        return result;
    CThreadConverters& cnv = Converters();
    cnv.nSubstituted = 0;
    // At most two bytes per unit: a double-byte character or '?' for each
    // half of a pair.
    std::string& out = result.bytes;
    out.resize(utf16.size() * 2);
    char* begin = out.data();
    char* target = begin;
    const UChar* source = utf16.data();
    UErrorCode err = U_ZERO_ERROR;
    Icu().fromUnicode(cnv.cp932Lenient.Get(), &target, begin + out.size(), &source, utf16.data() + utf16.size(),
                      nullptr, true, &err);
    if (U_FAILURE(err))
        cnv.cp932Lenient.Fail(err);
    out.resize(static_cast<std::size_t>(target - begin));
    FixControls(out, kCp932Fix);
    result.complete = cnv.nSubstituted == 0;
    return result;
}
