#pragma once
// A word hyphenated at a line end ("charac-" / "ters"): from either half, as
// picked, to the word joined across the two lines.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct CHyphenJoin {
    std::string word;               // the halves joined, without the hyphen
    bool bFirstHalf = false;        // the picked word is the half before the hyphen
    std::pair<int, int> otherSpan;  // the other half's bytes in its own entry
};

// `picked` is the span PickWordSpanAt gave in `entry`; `previous` and `next`
// are the entries around it (empty at the text's ends). The picked word is a
// first half when only the hyphen and blanks follow it in its entry and the
// next entry begins, after blanks, with the second half; it is a second half
// when only blanks stand before it and the previous entry ends so. Both
// halves are ASCII letters only; the second begins in lower case (a capital
// starts a name or a sentence, not the rest of a word); a half before the
// hyphen that follows another hyphen is part of an option or a compound
// ("--no-", "self-"), not broken by the line end. Nothing otherwise.
std::optional<CHyphenJoin> JoinHyphenatedWord(std::string_view entry, std::pair<int, int> picked,
                                              std::string_view previous, std::string_view next);
