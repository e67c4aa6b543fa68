#pragma once
// The lookup commands' core: from a picked word or a confirmed manual entry to
// the document's lookup, with the index file path formed from the entry.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "doc/inflected_lookup.h"
#include "doc/zelmora_doc.h"

class CEnglishMorphology;

// Longest manual entry, in CP932 bytes.
inline constexpr std::size_t kMaxEntryBytes = kPhraseBufferSize - 1;

enum class EEntryResult {
    lookedUp,      // LookupWord or LookupPhrase ran (see `status`)
    doubleByte,    // the entry begins with a Shift-JIS lead byte: not looked up
    noWord,        // empty, or only separators: not looked up
};

struct CEntryOutcome {
    EEntryResult result = EEntryResult::noWord;
    ELookupStatus status = ELookupStatus::done;
    bool phrase = false;
    std::string word;                    // the entry as looked up (lower case)
    std::string indexFilePath;           // the index file the lookup opened, or tried to
    std::size_t nLines = 0;              // result lines this lookup added
    std::vector<std::string> baseForms;  // forms whose lines stand in for a word that gave none
    EGatherStop stop = EGatherStop::none;  // why the lines ended early, if they did
    std::optional<CBaseFormHint> hint;   // a base form with more lines than the word found
};

// Automatic lookup of a picked word: descriptor path, index file path from the
// first byte, lower-casing, LookupWord. With `pInflections`, a word that gives
// no line is followed by the lines of its base forms (see inflected_lookup.h).
// With `pHintForms`, a word that found lines is given the hint of a base form
// that finds more (FindBaseFormHint).
CEntryOutcome LookupPickedWord(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                               const CEnglishMorphology* pInflections = nullptr,
                               const CEnglishMorphology* pHintForms = nullptr);

// Manual lookup of a confirmed entry (at most kMaxEntryBytes, longer entries
// are cut): as above, then the tokenizer tells a word from a phrase. Base
// forms are looked for only for a single word, from its token.
CEntryOutcome LookupManualEntry(CZelmoraDoc& doc, const std::string& indexDir, std::string_view entry,
                                const CEnglishMorphology* pInflections = nullptr,
                                const CEnglishMorphology* pHintForms = nullptr);

// Whether LookupPickedWord would give `word` lines: its own or, with
// `pInflections`, a base form's. Counted from the index's postings; the
// result list is left as it is.
bool PickedWordFindsLines(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word,
                          const CEnglishMorphology* pInflections = nullptr);
