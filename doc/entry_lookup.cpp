#include "doc/entry_lookup.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "base/c_string.h"
#include "doc/inflected_lookup.h"
#include "index/index_paths.h"
#include "words/char_class.h"
#include "words/english_morphology.h"
#include "words/word_extraction.h"

namespace {

// The tokenizer's copy of a manual entry: the longest entry, its terminator
// and room to spare.
constexpr std::size_t kEntryWorkSize = 256;
static_assert(kEntryWorkSize > kMaxEntryBytes);

}  // namespace

namespace {

struct CPreparedEntry {
    std::optional<std::string> indexFilePath;
    std::string lower;
};

// The single-word lookup, then, when asked for and nothing was found, the
// lines of the base forms of `token` (the word without what typing added).
void LookupSingleWord(CZelmoraDoc& doc, const std::string& indexDir, const CPreparedEntry& prepared,
                      std::string_view token, const CEnglishMorphology* pInflections,
                      const CEnglishMorphology* pHintForms, CEntryOutcome& outcome)
{
    outcome.status = doc.LookupWord(*prepared.indexFilePath, prepared.lower);
    outcome.stop = doc.m_gatherStop.reason;
    if (pInflections && outcome.status == ELookupStatus::done && doc.m_resultList.IsEmpty() &&
        outcome.stop == EGatherStop::none) {
        outcome.baseForms = AppendBaseFormLines(doc, indexDir, token, *pInflections);
        outcome.stop = doc.m_gatherStop.reason;
    }
    if (outcome.status == ELookupStatus::done)
        outcome.nLines = doc.m_resultList.GetCount();
    if (pHintForms && outcome.nLines > 0 && outcome.baseForms.empty() && outcome.stop == EGatherStop::none)
        outcome.hint = FindBaseFormHint(doc, indexDir, token, outcome.nLines, *pHintForms);
}

// Descriptor path, index file path from the first byte as typed, lower case.
CPreparedEntry PrepareEntry(CZelmoraDoc& doc, const std::string& indexDir, std::string_view entry)
{
    doc.m_descriptorPath = DescriptorPath(indexDir);
    CPreparedEntry prepared{IndexFilePath(indexDir, entry), std::string(entry)};
    AnsiLower(prepared.lower);
    return prepared;
}

// The longest prefix of at most `limit` bytes that does not split a character.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t cut = limit;
    if (IsTrailByteAt(text, static_cast<int>(cut)))
        --cut;
    return text.substr(0, cut);
}

}  // namespace

CEntryOutcome LookupPickedWord(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                               const CEnglishMorphology* pInflections, const CEnglishMorphology* pHintForms)
{
    word = UpToNul(word);
    CEntryOutcome outcome;
    if (word.empty())
        return outcome;
    CPreparedEntry prepared = PrepareEntry(doc, indexDir, word);
    if (!prepared.indexFilePath) {
        outcome.result = EEntryResult::doubleByte;
        return outcome;
    }
    outcome.result = EEntryResult::lookedUp;
    outcome.word = prepared.lower;
    outcome.indexFilePath = *prepared.indexFilePath;
    LookupSingleWord(doc, indexDir, prepared, prepared.lower, pInflections, pHintForms, outcome);
    return outcome;
}

CEntryOutcome LookupManualEntry(CZelmoraDoc& doc, const std::string& indexDir, std::string_view entry,
                                const CEnglishMorphology* pInflections, const CEnglishMorphology* pHintForms)
{
    entry = CutAtCharacter(UpToNul(entry), kMaxEntryBytes);
    CEntryOutcome outcome;
    if (entry.empty())
        return outcome;
    CPreparedEntry prepared = PrepareEntry(doc, indexDir, entry);
    if (!prepared.indexFilePath) {
        outcome.result = EEntryResult::doubleByte;
        return outcome;
    }

    char work[kEntryWorkSize];
    std::memcpy(work, prepared.lower.data(), prepared.lower.size());
    work[prepared.lower.size()] = '\0';
    CWordTokenizer tokenizer;
    const char* first = tokenizer.Next(work);
    if (first == nullptr)  // only separators: nothing to look up
        return outcome;
    doc.SetFirstWord(first);

    const std::string token = first;
    outcome.result = EEntryResult::lookedUp;
    outcome.word = prepared.lower;
    outcome.indexFilePath = *prepared.indexFilePath;
    if (tokenizer.Next(nullptr) == nullptr) {
        // A single word is looked up as typed, trailing punctuation included.
        LookupSingleWord(doc, indexDir, prepared, token, pInflections, pHintForms, outcome);
    } else {
        outcome.phrase = true;
        doc.SetPhrase(prepared.lower);
        const std::size_t before = doc.m_resultList.GetCount();
        // The phrase adds to the list: only a stop of its own is its.
        const EGatherStop stopBefore = doc.m_gatherStop.reason;
        outcome.status = doc.LookupPhrase(*prepared.indexFilePath);
        if (stopBefore == EGatherStop::none)
            outcome.stop = doc.m_gatherStop.reason;
        if (outcome.status == ELookupStatus::done)
            outcome.nLines = doc.m_resultList.GetCount() - before;
    }
    return outcome;
}

bool PickedWordFindsLines(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                          const CEnglishMorphology* pInflections)
{
    word = UpToNul(word);
    if (word.empty() || IsLeadByte(static_cast<unsigned char>(word[0])))
        return false;
    std::string lower(word);
    AnsiLower(lower);
    const auto finds = [&](const std::string& form) { return CountWordLines(doc, indexDir, form).value_or(0) > 0; };
    if (finds(lower))
        return true;
    return pInflections && !pInflections->BaseForms(word, finds).empty();
}
