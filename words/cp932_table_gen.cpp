// Writes the CP932 tables the converter works with, as a header: run at build
// time, it asks ICU's "windows-31j" converter about every single byte and
// every lead/trail pair (decoding) and about every code point of the BMP
// (encoding), so no mapping is ever typed by hand. It fails (and with it the
// build) when ICU behaves in a way the tables cannot express.
// Usage: zelmora_cp932_table_gen OUTPUT.h

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uclean.h>
#include <unicode/uset.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kMarker = 0xFFFF;  // a noncharacter: no converter gives it

// The converter's own choice: every undecodable sequence becomes one U+FFFD
// with the offset of its first byte.
void U_CALLCONV Substitute(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                           UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar kFffd = kReplacement;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kFffd, 1, 0, err);
}

struct CUnit {
    char16_t unit;
    int offset;
    bool operator==(const CUnit&) const = default;
};
using Units = std::vector<CUnit>;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "zelmora_cp932_table_gen: %s\n", what.c_str());
    std::exit(1);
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

class CIcu {
public:
    CIcu()
    {
        UErrorCode err = U_ZERO_ERROR;
        m_cnv = ucnv_open("windows-31j", &err);
        if (U_SUCCESS(err))
            ucnv_setToUCallBack(m_cnv, Substitute, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err))
            Fail(std::string("ICU: ") + u_errorName(err));
    }
    ~CIcu()
    {
        ucnv_close(m_cnv);
        u_cleanup();
    }

    // The units of `bytes` as one whole input, each with its offset.
    Units Decode(const std::string& bytes)
    {
        ucnv_reset(m_cnv);
        std::vector<UChar> text(bytes.size() + 4);
        std::vector<int32_t> offsets(text.size());
        UChar* target = text.data();
        const char* source = bytes.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(m_cnv, &target, text.data() + text.size(), &source, bytes.data() + bytes.size(),
                       offsets.data(), true, &err);
        if (U_FAILURE(err))
            Fail("ICU fails on " + Hex(bytes) + ": " + u_errorName(err));
        Units units;
        for (UChar* p = text.data(); p < target; ++p)
            units.push_back({static_cast<char16_t>(*p), offsets[static_cast<std::size_t>(p - text.data())]});
        return units;
    }

    // True when `byte` alone leaves the converter waiting for more.
    bool Leads(unsigned char byte)
    {
        ucnv_reset(m_cnv);
        UChar text[4];
        UChar* target = text;
        const char in = static_cast<char>(byte);
        const char* source = &in;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(m_cnv, &target, text + 4, &source, &in + 1, nullptr, false, &err);
        if (U_FAILURE(err))
            Fail("ICU fails on a lone byte: " + std::string(u_errorName(err)));
        const bool waiting = target == text && ucnv_toUCountPending(m_cnv, &err) > 0;
        ucnv_reset(m_cnv);
        return waiting;
    }

private:
    UConverter* m_cnv = nullptr;
};

template <class Unit>
void WriteRow(std::FILE* out, const Unit* row)
{
    for (int i = 0; i < 256; ++i)
        std::fprintf(out, "%s0x%04X,%s", i % 12 == 0 ? "    " : "", static_cast<unsigned>(row[i]),
                     i % 12 == 11 || i == 255 ? "\n" : " ");
}

// A character with no CP932 form becomes '?', as the lenient encoder had it.
void U_CALLCONV QuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                             UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

// The ways to CP932 as the converter opened them: default settings, with the
// stop callback (strict) or with '?' (lenient).
class CIcuEncoder {
public:
    CIcuEncoder()
    {
        UErrorCode err = U_ZERO_ERROR;
        m_strict = ucnv_open("windows-31j", &err);
        m_lenient = ucnv_open("windows-31j", &err);
        if (U_SUCCESS(err))
            ucnv_setFromUCallBack(m_strict, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        if (U_SUCCESS(err))
            ucnv_setFromUCallBack(m_lenient, QuestionMark, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err))
            Fail(std::string("ICU: ") + u_errorName(err));
    }
    ~CIcuEncoder()
    {
        ucnv_close(m_strict);
        ucnv_close(m_lenient);
    }

    // The bytes of `text` as one whole input; nothing when the stop callback
    // stopped the conversion.
    std::optional<std::string> Strict(const std::u16string& text) { return Encode(m_strict, text); }
    std::string Lenient(const std::u16string& text)
    {
        std::optional<std::string> bytes = Encode(m_lenient, text);
        if (!bytes)
            Fail("the lenient encoder stops");
        return *bytes;
    }

    // Strings among the mappings: a sequence of code points with one form.
    bool MapsStrings()
    {
        UErrorCode err = U_ZERO_ERROR;
        USet* set = uset_openEmpty();
        ucnv_getUnicodeSet(m_strict, set, UCNV_ROUNDTRIP_AND_FALLBACK_SET, &err);
        if (U_FAILURE(err))
            Fail(std::string("ICU gives no set: ") + u_errorName(err));
        bool strings = false;
        for (int32_t i = 0; i < uset_getItemCount(set) && !strings; ++i) {
            UChar32 start = 0;
            UChar32 end = 0;
            UChar str[64];
            err = U_ZERO_ERROR;
            strings = uset_getItem(set, i, &start, &end, str, 64, &err) != 0;
        }
        uset_close(set);
        return strings;
    }

private:
    std::optional<std::string> Encode(UConverter* cnv, const std::u16string& text)
    {
        ucnv_reset(cnv);
        std::string bytes(text.size() * 4 + 4, '\0');
        char* target = bytes.data();
        const UChar* source = text.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(cnv, &target, bytes.data() + bytes.size(), &source, text.data() + text.size(), nullptr,
                         true, &err);
        if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND)
            return std::nullopt;
        if (U_FAILURE(err))
            Fail(std::string("ICU fails to encode: ") + u_errorName(err));
        bytes.resize(static_cast<std::size_t>(target - bytes.data()));
        return bytes;
    }

    UConverter* m_strict = nullptr;
    UConverter* m_lenient = nullptr;
};

// Entries of the encoding table besides the bytes: no lead byte 0xFF in CP932.
constexpr std::uint16_t kNoForm = 0xFFFF;
// No form either, but the stop callback lets it through unwritten, as ICU
// does for default ignorable code points; the lenient encoder writes '?'.
constexpr std::uint16_t kIgnored = 0xFFFE;

std::string CodePointName(char32_t cp)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// One entry of the encoding table: the byte, or lead << 8 | trail.
std::uint16_t Entry(const std::optional<std::string>& bytes, char32_t cp)
{
    if (!bytes)
        return kNoForm;
    if (bytes->empty())
        return kIgnored;
    if (bytes->size() == 1)
        return static_cast<unsigned char>((*bytes)[0]);
    const auto lead = static_cast<unsigned char>((*bytes)[0]);
    if (bytes->size() == 2 && lead >= 0x80 && lead != 0xFF)
        return static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>((*bytes)[1]));
    Fail(CodePointName(cp) + " gives bytes the table cannot say: " + Hex(*bytes));
}

std::optional<std::string> StrictBytes(std::uint16_t entry)
{
    if (entry == kNoForm)
        return std::nullopt;
    if (entry == kIgnored)
        return "";
    if (entry < 0x100)
        return std::string(1, static_cast<char>(entry));
    return std::string{static_cast<char>(entry >> 8), static_cast<char>(entry & 0xFF)};
}

std::string LenientBytes(std::uint16_t entry)
{
    return entry == kNoForm || entry == kIgnored ? "?" : *StrictBytes(entry);
}

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

std::u16string Utf16Of(char32_t cp)
{
    if (cp < 0x10000)
        return std::u16string(1, static_cast<char16_t>(cp));
    return {static_cast<char16_t>(0xD7C0 + (cp >> 10)), static_cast<char16_t>(0xDC00 | (cp & 0x3FF))};
}

struct CEncodingTable {
    std::vector<std::uint16_t> bmp;  // by code point, the surrogates kNoForm
    // The supplementary code points the stop callback lets through, as
    // ranges; every other one has no form.
    std::vector<std::pair<char32_t, char32_t>> ignoredAbove;
};

// Every code point alone, then in streams: a code point's bytes must not
// depend on what stands before or after it.
CEncodingTable MakeEncodingTable()
{
    CIcuEncoder icu;
    if (icu.MapsStrings())
        Fail("ICU maps strings of code points to CP932");
    CEncodingTable table;
    table.bmp.assign(0x10000, kNoForm);
    std::u16string all;
    std::u16string strictAll;
    std::string strictExpected;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (IsSurrogate(cp))
            continue;
        const std::u16string alone = Utf16Of(cp);
        const std::uint16_t entry = Entry(icu.Strict(alone), cp);
        if (icu.Lenient(alone) != LenientBytes(entry))
            Fail("the lenient encoder differs on " + CodePointName(cp) + " alone");
        table.bmp[cp] = entry;
        all += alone;
        if (entry != kNoForm) {
            strictAll += alone;
            strictExpected += *StrictBytes(entry);
        }
    }
    std::string supplementaryMarks;
    std::u16string supplementary;
    for (char32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
        const std::u16string alone = Utf16Of(cp);
        const std::uint16_t entry = Entry(icu.Strict(alone), cp);
        if (entry == kIgnored) {
            if (!table.ignoredAbove.empty() && table.ignoredAbove.back().second == cp - 1)
                table.ignoredAbove.back().second = cp;
            else
                table.ignoredAbove.emplace_back(cp, cp);
            strictAll += alone;
        } else if (entry != kNoForm) {
            Fail("a supplementary code point has a form: " + CodePointName(cp));
        }
        supplementary += alone;
    }
    if (icu.Lenient(supplementary) != std::string(0x100000, '?'))
        Fail("the lenient encoder gives more than one '?' for a supplementary code point");
    if (icu.Strict(strictAll) != strictExpected)
        Fail("the strict encoder differs on a stream of the code points it takes");
    // Each code point between the next one and a follower of each kind:
    // ASCII, kana, kanji, none of CP932, combining marks (voiced or not),
    // halfwidth sound marks, a variation selector, a supplementary one.
    const std::u16string followers[] = {u"\u0000", u"a", u"\u3042", u"\u30AB", u"\u4E00", u"\u00E9",
                                        u"\u3099", u"\u309A", u"\uFF9E", u"\uFF9F", u"\u0300", u"\u0308",
                                        u"\u20DD", u"\uFE0F", u"\U0001F600"};
    for (const std::u16string& follower : followers) {
        const std::string followerBytes = icu.Lenient(follower);
        std::u16string text;
        std::string expected;
        for (char16_t u : all) {
            text += u;
            text += follower;
            expected += LenientBytes(table.bmp[u]) + followerBytes;
        }
        if (icu.Lenient(text) != expected)
            Fail("a code point's bytes depend on the ones around it");
    }
    // ICU's rotation of the three control codes undone, on every byte as the
    // converter did it: U+001A->0x7F, U+001C->0x1A, U+007F->0x1C.
    for (std::uint16_t& entry : table.bmp) {
        if (entry == kNoForm || entry == kIgnored)
            continue;
        std::string bytes = *StrictBytes(entry);
        for (char& ch : bytes) {
            switch (static_cast<unsigned char>(ch)) {
            case 0x7F: ch = 0x1A; break;
            case 0x1A: ch = 0x1C; break;
            case 0x1C: ch = 0x7F; break;
            default: break;
            }
        }
        entry = Entry(bytes, 0);
    }
    return table;
}

void WriteEncodingTable(std::FILE* out, const CEncodingTable& table)
{
    // Pages of 256 code points; the same page is written once.
    std::map<std::vector<std::uint16_t>, int> distinct;
    std::vector<const std::vector<std::uint16_t>*> pages;
    std::array<int, 256> pageOf{};
    for (int page = 0; page < 256; ++page) {
        std::vector<std::uint16_t> entries(table.bmp.begin() + page * 256, table.bmp.begin() + page * 256 + 256);
        auto [it, added] = distinct.emplace(std::move(entries), static_cast<int>(distinct.size()));
        if (added)
            pages.push_back(&it->first);
        pageOf[page] = it->second;
    }
    if (pages.size() > 256)
        Fail("too many distinct pages");
    std::fprintf(out,
                 "// Encoding: for a code point of the BMP, kFromPages[kFromPage[cp >> 8]][cp & 0xFF]\n"
                 "// is the byte (< 0x100) or lead << 8 | trail.\n"
                 "// No form: the strict encoder fails, the lenient one writes '?' (the surrogates\n"
                 "// have this entry too).\n"
                 "inline constexpr std::uint16_t kNoForm = 0x%04X;\n"
                 "// No form, but the strict encoder leaves it out (default ignorable code points).\n"
                 "inline constexpr std::uint16_t kIgnored = 0x%04X;\n\n"
                 "inline constexpr std::uint8_t kFromPage[256] = {\n",
                 kNoForm, kIgnored);
    for (int i = 0; i < 256; ++i)
        std::fprintf(out, "%s%d,%s", i % 16 == 0 ? "    " : "", pageOf[i], i % 16 == 15 ? "\n" : " ");
    std::fprintf(out, "};\n\ninline constexpr std::uint16_t kFromPages[%zu][256] = {\n", pages.size());
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::fprintf(out, "  { // page %zu\n", page);
        WriteRow(out, pages[page]->data());
        std::fprintf(out, "  },\n");
    }
    std::fprintf(out,
                 "};\n\n"
                 "// Supplementary code points have no form; the strict encoder leaves out those\n"
                 "// in these ranges (first, last).\n"
                 "inline constexpr char32_t kIgnoredAbove[%zu][2] = {\n",
                 table.ignoredAbove.size());
    for (const auto& [first, last] : table.ignoredAbove)
        std::fprintf(out, "    {0x%04X, 0x%04X},\n", static_cast<unsigned>(first), static_cast<unsigned>(last));
    std::fprintf(out, "};\n\n");
}

Units Shifted(Units units, int by)
{
    for (CUnit& u : units)
        u.offset += by;
    return units;
}

Units Joined(Units a, const Units& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ICU's table rotates three control codes the way IBM code pages do
// (0x1A->U+001C, 0x1C->U+007F, 0x7F->U+001A); Windows maps 0x00-0x7F to
// itself, and so does the converter.
char16_t Unrotated(char16_t unit)
{
    switch (unit) {
    case 0x1C: return 0x1A;
    case 0x7F: return 0x1C;
    case 0x1A: return 0x7F;
    default: return unit;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail("usage: zelmora_cp932_table_gen OUTPUT.h");
    CIcu icu;
    char16_t single[256];
    std::vector<unsigned char> leads;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const Units units = icu.Decode(byte);
        if (icu.Leads(static_cast<unsigned char>(b))) {
            // A lead byte at the end of the input is undecodable.
            if (units != Units{{kReplacement, 0}})
                Fail("a lead byte alone does not give one U+FFFD: " + Hex(byte));
            single[b] = kMarker;
            leads.push_back(static_cast<unsigned char>(b));
            continue;
        }
        if (units.size() != 1 || units[0].offset != 0 || units[0].unit == kMarker ||
            (units[0].unit >= 0xD800 && units[0].unit <= 0xDFFF))
            Fail("a single byte does not give one unit of the BMP: " + Hex(byte));
        single[b] = Unrotated(units[0].unit);
    }
    if (leads.empty() || leads.size() > 255)
        Fail("no lead bytes, or too many");

    // A trail that completes a pair with each lead: to tell a lead byte taken
    // anew after a bad pair from one swallowed with it.
    std::vector<std::vector<char16_t>> pairs(leads.size(), std::vector<char16_t>(256));
    for (std::size_t row = 0; row < leads.size(); ++row) {
        for (int t = 0; t < 256; ++t) {
            const std::string pair{static_cast<char>(leads[row]), static_cast<char>(t)};
            const Units units = icu.Decode(pair);
            if (units.size() == 1 && units[0].offset == 0 && units[0].unit != kMarker &&
                !(units[0].unit >= 0xD800 && units[0].unit <= 0xDFFF)) {
                pairs[row][t] = Unrotated(units[0].unit);
                continue;
            }
            // The lead alone is undecodable and the trail starts anew.
            const Units retried = Joined({{kReplacement, 0}}, Shifted(icu.Decode(pair.substr(1)), 1));
            if (units != retried)
                Fail("a pair ICU decodes in a way the table cannot say: " + Hex(pair));
            pairs[row][t] = kMarker;
        }
    }
    // Where the trail is itself a lead, it must start a pair of its own.
    for (std::size_t row = 0; row < leads.size(); ++row) {
        for (std::size_t next = 0; next < leads.size(); ++next) {
            if (pairs[row][leads[next]] != kMarker)
                continue;
            int trail = 0;
            while (trail < 256 && (pairs[next][trail] == kMarker || pairs[next][trail] == kReplacement))
                ++trail;
            if (trail == 256)
                continue;
            const std::string bytes{static_cast<char>(leads[row]), static_cast<char>(leads[next]),
                                    static_cast<char>(trail)};
            const Units units = icu.Decode(bytes);
            if (units.size() != 2 || units[0] != CUnit{kReplacement, 0} || units[1].offset != 1 ||
                Unrotated(units[1].unit) != pairs[next][trail])
                Fail("a lead after a bad lead does not start anew: " + Hex(bytes));
        }
    }

    const CEncodingTable encoding = MakeEncodingTable();

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
        Fail(std::string("cannot write ") + argv[1]);
    std::fprintf(out,
                 "#pragma once\n"
                 "// Generated at build time by words/cp932_table_gen.cpp from ICU's windows-31j\n"
                 "// converter; do not edit.\n\n"
                 "#include <cstdint>\n\n"
                 "namespace cp932_table {\n\n"
                 "// In kSingle: the byte leads a pair (alone, at the end, it is one U+FFFD).\n"
                 "// In kPairs: the lead is one U+FFFD and the trail byte starts anew.\n"
                 "inline constexpr char16_t kMarker = 0x%04X;\n\n"
                 "// Every other unit, U+FFFD included, stands for the whole byte or pair.\n"
                 "inline constexpr char16_t kSingle[256] = {\n",
                 kMarker);
    WriteRow(out, single);
    std::fprintf(out, "};\n\n// The row of kPairs for each lead byte.\ninline constexpr std::uint8_t kLeadRow[256] = {\n");
    unsigned char leadRow[256] = {};
    for (std::size_t row = 0; row < leads.size(); ++row)
        leadRow[leads[row]] = static_cast<unsigned char>(row);
    for (int i = 0; i < 256; ++i)
        std::fprintf(out, "%s%u,%s", i % 16 == 0 ? "    " : "", leadRow[i], i % 16 == 15 ? "\n" : " ");
    std::fprintf(out, "};\n\n// By lead byte's row, then trail byte.\ninline constexpr char16_t kPairs[%zu][256] = {\n",
                 leads.size());
    for (std::size_t row = 0; row < leads.size(); ++row) {
        std::fprintf(out, "  { // lead 0x%02X\n", leads[row]);
        WriteRow(out, pairs[row].data());
        std::fprintf(out, "  },\n");
    }
    std::fprintf(out, "};\n\n");
    WriteEncodingTable(out, encoding);
    std::fprintf(out, "}  // namespace cp932_table\n");
    if (std::fclose(out) != 0)
        Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
