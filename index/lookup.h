#pragma once
// The lookup commands' core: from a picked word or a confirmed manual entry to
// the document's lookup, with the index file path formed from the entry.

#include <string>
#include <string_view>

#include "doc/zelmora_doc.h"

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
};

// Automatic lookup of a picked word: descriptor path, index file path from the
// first byte, lower-casing, LookupWord.
CEntryOutcome LookupPickedWord(CZelmoraDoc& doc, const std::string& indexDir, std::string_view word);

// Manual lookup of a confirmed entry (at most kMaxEntryBytes, longer entries
// are cut): as above, then the tokenizer tells a word from a phrase.
CEntryOutcome LookupManualEntry(CZelmoraDoc& doc, const std::string& indexDir, std::string_view entry);
