// Writes the CP932 -> UTF-16 table the converter decodes with, as a header:
// run at build time, it asks ICU's "windows-31j" converter about every single
// byte and every lead/trail pair, so no mapping is ever typed by hand. It
// fails (and with it the build) when ICU behaves in a way the table cannot
// express.
// Usage: zelmora_cp932_table_gen OUTPUT.h

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uclean.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

void WriteRow(std::FILE* out, const char16_t* row)
{
    for (int i = 0; i < 256; ++i)
        std::fprintf(out, "%s0x%04X,%s", i % 12 == 0 ? "    " : "", row[i], i % 12 == 11 || i == 255 ? "\n" : " ");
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
    std::fprintf(out, "};\n\n}  // namespace cp932_table\n");
    if (std::fclose(out) != 0)
        Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
