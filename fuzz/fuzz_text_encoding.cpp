// Encoding detection, the conversion to CP932 and the base forms of a word on
// fuzzed bytes. The first byte chooses where the input is cut into pieces: the
// pieces must give what the whole gives.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "words/char_class.h"
#include "words/english_morphology.h"
#include "words/text_encoding.h"

namespace {

constexpr ETextEncoding kEncodings[] = {ETextEncoding::utf8, ETextEncoding::utf8Bom, ETextEncoding::utf16le,
                                        ETextEncoding::utf16be};

std::vector<std::string_view> Cut(std::string_view text, unsigned step)
{
    std::vector<std::string_view> pieces;
    for (std::size_t pos = 0, k = 0; pos < text.size(); ++k) {
        const std::size_t n = 1 + (step * (k + 1)) % 13;
        pieces.push_back(text.substr(pos, n));
        pos += n;
    }
    return pieces;
}

void CheckEncodings(std::string_view text, unsigned step)
{
    const ETextEncoding whole = DetectTextEncoding(text);
    CTextEncodingDetector detector;
    for (std::string_view piece : Cut(text, step))
        detector.Feed(piece);
    FUZZ_CHECK(detector.Result() == whole);

    for (ETextEncoding encoding : kEncodings) {
        std::size_t lacking = 0;
        const std::string all = TranscodeToCp932(text, encoding, &lacking);
        CCp932Transcoder transcoder(encoding);
        std::string out;
        for (std::string_view piece : Cut(text, step))
            transcoder.Convert(piece, out);
        transcoder.Finish(out);
        FUZZ_CHECK(out == all);
        FUZZ_CHECK(transcoder.Unconvertible() == lacking);
        FUZZ_CHECK(lacking <= all.size());
    }
}

void CheckBaseForms(std::string_view text)
{
    static const CEnglishMorphology rulesOnly;
    const std::string word(text.substr(0, 64));
    rulesOnly.BaseForms(word, [&](const std::string& candidate) {
        FUZZ_CHECK(candidate != word && !candidate.empty());
        // The rules cut only where a character begins: where the candidate
        // leaves the word, the word's byte is never the second of a pair.
        std::size_t same = 0;
        while (same < candidate.size() && same < word.size() && candidate[same] == word[same])
            ++same;
        FUZZ_CHECK(same >= word.size() || !IsTrailByteAt(word, static_cast<int>(same)));
        return candidate.size() % 2 == 0;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text = AsText(data + 1, size - 1);
    CheckEncodings(text, data[0]);
    CheckBaseForms(text);
    return 0;
}
