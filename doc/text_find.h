#pragma once
// Find in the text: a byte string searched over the entries of a line list,
// A-Z matched without regard to case (as AnsiLower maps them), from a place
// forwards or backwards, wrapping round at the list's ends. A match starts
// and ends on a character boundary: the bytes of a double-byte character
// never part, so a needle never matches across two characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CSortedStringList;

// Bytes [nBegin, nEnd) of entry nEntry.
struct CTextMatch {
    std::size_t nEntry = 0;
    int nBegin = 0;
    int nEnd = 0;

    bool operator==(const CTextMatch&) const = default;
};

// Between bytes: before byte nByte of entry nEntry.
struct CTextPlace {
    std::size_t nEntry = 0;
    int nByte = 0;
};

class CTextFinder {
public:
    // `needle` is CP932 bytes; with `bWholeWord` a match must pass the
    // whole-word test of the lookups.
    CTextFinder(std::string_view needle, bool bWholeWord);

    bool IsEmpty() const { return m_needle.empty(); }

    // Forwards: the first match that starts at or after `from`; backwards:
    // the last one that starts before it. Either goes round the list's end
    // once and comes back to `from`; none when the needle occurs nowhere.
    // A place past the list's end is taken as its end.
    std::optional<CTextMatch> Find(const CSortedStringList& list, CTextPlace from, bool bBackward) const;

    // The first match in `line` that starts at or after byte `nFrom`, or the
    // last that starts before `nBefore`; -1 for none.
    int FirstIn(std::string_view line, int nFrom) const;
    int LastIn(std::string_view line, int nBefore) const;

    int Length() const { return static_cast<int>(m_needle.size()); }

private:
    // Calls `found(start)` for each match in order until it returns false.
    template <class Found>
    void Scan(std::string_view line, int nFrom, Found found) const;
    bool MatchesAt(const unsigned char* p) const;

    std::string m_needle;    // single-byte characters in lower case
    std::string m_foldable;  // 1 where the needle's byte is a single-byte character
    unsigned char m_first[2] = {};   // the first byte, and its upper case when a letter
    bool m_bWholeWord;
};
