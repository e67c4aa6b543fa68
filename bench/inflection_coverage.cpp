// Share of the word tokens of a text whose double-click gives at least one
// line, without and with the base-form fallback, and the kinds of words that
// still give none. Every token is picked as a double-click picks it.
// The halves of a word hyphenated at a line end ("charac-" / "ter" of a
// rendered manual page) are no words of the text: a base form of one is a
// fragment, so the shares are also given with them left out. With
// JoinHyphens a half looks up the joined word when that finds lines; the
// shares are given that way too.
// Usage: inflection_coverage INDEX_DIR TEXT [WORDNET_DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/file_exception.h"
#include "doc/entry_lookup.h"
#include "doc/zelmora_doc.h"
#include "words/char_class.h"
#include "words/english_morphology.h"
#include "words/hyphen_join.h"
#include "words/word_extraction.h"

namespace {

// What is known of one distinct word, keyed by its lower-case form. The scan of the text fills the
// counts and `joined`; the lookups then fill the flags and `forms`. The base forms are tried only
// for a word without lines of its own, so a plain word keeps `inflected` false and `forms` empty.
struct CWordStats {
    std::size_t nTokens = 0;
    std::size_t nCapitalised = 0;  // tokens that begin with A-Z
    std::size_t nHalves = 0;       // tokens that are half of a word broken at a line end
    bool plain = false;            // lines of its own
    bool inflected = false;        // lines through its base forms
    bool unfiltered = false;       // lines, through unchecked rule results if need be
    std::map<std::string, std::size_t> joined;  // tokens that are halves, by the word joined (lower case)
    std::vector<std::string> forms;
};

// Sorts a word that found nothing into one kind; the first test that fits wins, so the order
// matters. "s" is a piece even if it was always written "S", and "fly" is too short for the -ly
// test and ends as "other".
const char* KindOf(const std::string& word, const CWordStats& stats)
{
    static const char* const kPieces[] = {"s", "t", "ll", "d", "ve", "re", "m"};
    if (std::find(std::begin(kPieces), std::end(kPieces), word) != std::end(kPieces))
        return "piece of a contraction or possessive (split at the apostrophe)";
    if (std::all_of(word.begin(), word.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); }))
        return "number";
    // A single lower-case occurrence is enough to fail this: 3 capitals in 3 tokens is a name, 3
    // in 4 is not.
    if (stats.nCapitalised == stats.nTokens)
        return "always capitalised (names, places)";
    if (word.size() > 3 && word.ends_with("ly"))
        return "adverb in -ly (no rule derives it)";
    return "other";
}

}  // namespace

// Works in three passes: the text is split into tokens counted per distinct word, each distinct
// word is looked up and its result weighted by its tokens, then the halves are counted again by
// their joined words. The lookups all come before the first line printed, so a CFileException from
// one leaves no partial report.
int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: inflection_coverage INDEX_DIR TEXT [WORDNET_DIR]\n");
        return 2;
    }
    const std::string indexDir = argv[1];
    const std::string wordnet = argc == 4 ? argv[3] : CEnglishMorphology::DefaultFolder();
    // The rules as the lookup uses them (checked against WordNet's index),
    // and unchecked, as they were before.
    const CEnglishMorphology morphology(wordnet, CEnglishMorphology::EIndexFilter::wordNetIndex);
    const CEnglishMorphology unfiltered(wordnet);
    const auto loadStart = std::chrono::steady_clock::now();
    // The time reported for reading the index is that of this call alone; the two constructions
    // above are outside it.
    const std::size_t nLemmas = morphology.IndexLemmaCount();
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    try {
        CZelmoraDoc text;
        CTextLoadInfo info;
        if (!text.LoadTextFile(argv[2], true, &info)) {
            std::fprintf(stderr, "inflection_coverage: %s: cannot open\n", argv[2]);
            return 1;
        }

        std::unordered_map<std::string, CWordStats> words;
        std::size_t nDoubleByte = 0;
        bool brokenBefore = false;  // the line before ended in a word and a hyphen
        // Gathered so that the lines before and after can be reached by index. The views do not
        // own their bytes, so `text` must stay unchanged while they are used.
        std::vector<std::string_view> lines;
        for (std::string_view line : text.m_textList)
            lines.push_back(line);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string_view line = lines[n];
            std::size_t end = line.size();
            // Blanks after the hyphen must not hide a broken word; `end` stops just past the last
            // byte that is not a space.
            while (end > 0 && IsSpace(static_cast<unsigned char>(line[end - 1])))
                --end;
            // The letter before the hyphen is required: "charac-" breaks a word, a line of "-" or
            // "--" does not.
            const bool breaksAtEnd =
                end >= 2 && line[end - 1] == '-' && IsLetter(static_cast<unsigned char>(line[end - 2]));
            // Holds until the first token or the first separator that is not a space. Only a word
            // reached while it holds can finish the word broken on the line before: "ter" in "
            // ter of", but not in "(ter of".
            bool onlyBlanksBefore = true;
            // Has no step of its own: a separator advances by one byte, a token by its length.
            for (std::size_t i = 0; i < line.size();) {
                if (IsSeparator(static_cast<unsigned char>(line[i]))) {
                    onlyBlanksBefore = onlyBlanksBefore && IsSpace(static_cast<unsigned char>(line[i]));
                    ++i;
                    continue;
                }
                const std::size_t start = i;
                const std::string word = PickWordAt(line, static_cast<int>(i));
                // At least one byte, or an empty pick would repeat at the same place forever.
                i += std::max<std::size_t>(word.size(), 1);
                // Reads the flag and clears it in one step, so later tokens of the line are not
                // first.
                const bool first = std::exchange(onlyBlanksBefore, false);
                if (word.empty())
                    continue;
                // A second half must be the first word after a broken line and begin in lower
                // case; a first half must end right before the hyphen. In "charac-" `end` is 7,
                // and 0 + 6 == 7 - 1.
                const bool half = (brokenBefore && first && word[0] >= 'a' && word[0] <= 'z') ||
                                  (breaksAtEnd && start + word.size() == end - 1);
                // Left before it gets an entry in `words`, so these tokens are in none of the
                // shares.
                if (IsLeadByte(static_cast<unsigned char>(word[0]))) {
                    ++nDoubleByte;  // never looked up
                    continue;
                }
                // "The" and "the" share one entry; `word` keeps its case for the test for capitals
                // below.
                std::string lower = word;
                AnsiLower(lower);
                CWordStats& stats = words[lower];
                ++stats.nTokens;
                if (word[0] >= 'A' && word[0] <= 'Z')
                    ++stats.nCapitalised;
                if (half)
                    ++stats.nHalves;
                const int at = static_cast<int>(start);
                // Takes the token as a byte range with its end exclusive, and an empty view where
                // there is no line before or after. This rule is separate from `half` above, so
                // the count of joinable tokens may differ from that of halves.
                if (const std::optional<CHyphenJoin> join = JoinHyphenatedWord(
                        line, {at, at + static_cast<int>(word.size())}, n > 0 ? lines[n - 1] : std::string_view(),
                        n + 1 < lines.size() ? lines[n + 1] : std::string_view())) {
                    std::string joined = join->word;
                    AnsiLower(joined);
                    ++stats.joined[joined];
                }
            }
            // Carried for one line only: an empty line in between clears it.
            brokenBefore = breaksAtEnd;
        }

        // The lookups get a document of their own, apart from the one holding the text.
        CZelmoraDoc doc;
        std::size_t nTokens = 0, nPlain = 0, nInflected = 0, nUnfiltered = 0;
        // The same, the halves of broken words left out.
        std::size_t nHalves = 0, nWholePlain = 0, nWholeInflected = 0, nWholeUnfiltered = 0;
        std::map<std::string, std::size_t> missedByKind;
        std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> missedExamples;
        std::vector<std::pair<std::size_t, std::string>> rescued;
        std::vector<std::pair<std::size_t, std::string>> dropped;  // found only through unchecked rules
        // One round of lookups per distinct word, counted by its tokens: a word seen 40 times, 3
        // of them as a half, adds 40 to the full counts and 37 to those without halves.
        for (auto& [word, stats] : words) {
            stats.plain = LookupPickedWord(doc, indexDir, word).nLines > 0;
            if (!stats.plain) {
                const CEntryOutcome outcome = LookupPickedWord(doc, indexDir, word, &morphology);
                stats.inflected = outcome.nLines > 0;
                stats.forms = outcome.baseForms;
                const CEntryOutcome before = LookupPickedWord(doc, indexDir, word, &unfiltered);
                stats.unfiltered = before.nLines > 0;
                // Only words without lines of their own get here; the plain ones are added to the
                // same two counts further down, so no token is counted twice.
                if (before.nLines > 0) {
                    nUnfiltered += stats.nTokens;
                    nWholeUnfiltered += stats.nTokens - stats.nHalves;
                }
                // Kept for the report as "word -> form, form". Such a word also counts as missed
                // below, since the checked rules found nothing.
                if (before.nLines > 0 && !stats.inflected) {
                    std::string note = word + " -> ";
                    for (std::size_t k = 0; k < before.baseForms.size(); ++k)
                        note += (k ? ", " : "") + before.baseForms[k];
                    dropped.emplace_back(stats.nTokens, note);
                }
            }
            // Plain words skipped the unchecked lookup but count as found by it; the JoinHyphens
            // totals below read this flag alone.
            if (stats.plain)
                stats.unfiltered = true;
            nTokens += stats.nTokens;
            nHalves += stats.nHalves;
            const std::size_t nWhole = stats.nTokens - stats.nHalves;
            if (stats.plain) {
                nPlain += stats.nTokens;
                nUnfiltered += stats.nTokens;
                nWholePlain += nWhole;
                nWholeUnfiltered += nWhole;
            }
            // The count with inflections includes the plain words, so it is never below the plain
            // count.
            if (stats.plain || stats.inflected) {
                nInflected += stats.nTokens;
                nWholeInflected += nWhole;
            }
            if (stats.inflected) {
                std::string note = word + " -> ";
                for (std::size_t k = 0; k < stats.forms.size(); ++k)
                    note += (k ? ", " : "") + stats.forms[k];
                rescued.emplace_back(stats.nTokens, note);
            } else if (!stats.plain) {
                const char* kind = KindOf(word, stats);
                missedByKind[kind] += stats.nTokens;
                missedExamples[kind].emplace_back(stats.nTokens, word);
            }
        }

        // JoinHyphens: a half whose joined word finds lines looks that up (so
        // finds lines); any other, the half itself.
        struct CFound {
            bool plain, inflected, unfiltered;
        };
        // Both halves of a word, and each further place where it is broken, give the same joined
        // word, so its three lookups are made once and kept here.
        std::unordered_map<std::string, CFound> joinedFound;
        std::size_t nJoinable = 0, nJoinPlain = 0, nJoinInflected = 0, nJoinUnfiltered = 0;
        std::size_t nJoinedPlain = 0, nJoinedInflected = 0, nJoinedUnfiltered = 0;  // halves looked up joined
        for (const auto& [word, stats] : words) {
            // Tokens of this word that are not looked up joined. Each token added at most one to
            // `joined`, so the subtractions below cannot go under zero.
            std::size_t nApart = stats.nTokens;
            for (const auto& [joined, count] : stats.joined) {
                auto it = joinedFound.find(joined);
                if (it == joinedFound.end()) {
                    const CFound found{PickedWordFindsLines(doc, indexDir, joined),
                                       PickedWordFindsLines(doc, indexDir, joined, &morphology),
                                       PickedWordFindsLines(doc, indexDir, joined, &unfiltered)};
                    it = joinedFound.emplace(joined, found).first;
                }
                const CFound& f = it->second;
                nApart -= count;
                nJoinable += count;
                // The nJoined counts take only what the joined word itself finds; the nJoin counts
                // also accept the half's own lines when the joined word has none. Say "ter" has 5
                // tokens, 3 of them joined to "character": if only "character" has lines, both
                // plain counts gain 3, and the 2 left apart add nothing.
                nJoinedPlain += f.plain ? count : 0;
                nJoinedInflected += f.inflected ? count : 0;
                nJoinedUnfiltered += f.unfiltered ? count : 0;
                nJoinPlain += (f.plain || stats.plain) ? count : 0;
                nJoinInflected += (f.inflected || stats.plain || stats.inflected) ? count : 0;
                nJoinUnfiltered += (f.unfiltered || stats.unfiltered) ? count : 0;
            }
            // The tokens left apart count by the word's own results, as without JoinHyphens.
            nJoinPlain += stats.plain ? nApart : 0;
            nJoinInflected += (stats.plain || stats.inflected) ? nApart : 0;
            nJoinUnfiltered += stats.unfiltered ? nApart : 0;
        }

        std::printf("text: %s (%zu lines%s)\n", argv[2], text.m_textList.GetCount(),
                    info.encoding == ETextEncoding::cp932 ? "" : ", converted to CP932");
        std::printf("word tokens looked up: %zu (%zu distinct words); tokens beginning with a Japanese character: %zu\n",
                    nTokens, words.size(), nDoubleByte);
        std::printf("exception lists: %zu inflected forms\n", morphology.ExceptionCount());
        std::printf("tokens with at least one line, without inflections: %zu = %.2f %%\n", nPlain,
                    100.0 * static_cast<double>(nPlain) / static_cast<double>(nTokens));
        std::printf("WordNet index: %zu lemmas, read in %.1f ms\n", nLemmas, loadMs);
        std::printf("tokens with at least one line, with inflections, rules unchecked: %zu = %.2f %%\n", nUnfiltered,
                    100.0 * static_cast<double>(nUnfiltered) / static_cast<double>(nTokens));
        std::printf("tokens with at least one line, with inflections:    %zu = %.2f %%\n", nInflected,
                    100.0 * static_cast<double>(nInflected) / static_cast<double>(nTokens));

        const std::size_t nWhole = nTokens - nHalves;
        // A total of 0, as when every token is a half, gives 0.0 instead of a division by zero.
        const auto share = [](std::size_t n, std::size_t of) {
            return of == 0 ? 0.0 : 100.0 * static_cast<double>(n) / static_cast<double>(of);
        };
        // The three shares of `of` tokens, indented under a heading.
        const auto printShares = [&share](std::size_t plain, std::size_t unfiltered, std::size_t inflected,
                                          std::size_t of) {
            std::printf("  with at least one line, without inflections:             %zu = %.2f %%\n", plain,
                        share(plain, of));
            std::printf("  with at least one line, with inflections, rules unchecked: %zu = %.2f %%\n", unfiltered,
                        share(unfiltered, of));
            std::printf("  with at least one line, with inflections:                %zu = %.2f %%\n", inflected,
                        share(inflected, of));
        };
        std::printf("\nhalves of words hyphenated at a line end: %zu tokens; the %zu others:\n", nHalves, nWhole);
        printShares(nWholePlain, nWholeUnfiltered, nWholeInflected, nWhole);

        std::printf("\nwith JoinHyphens: %zu tokens are halves by the joining rule, looked up joined: %zu without\n"
                    "inflections, %zu with them (rules unchecked), %zu with them; all tokens:\n",
                    nJoinable, nJoinedPlain, nJoinedUnfiltered, nJoinedInflected);
        printShares(nJoinPlain, nJoinUnfiltered, nJoinInflected, nTokens);

        // Sorts the caller's list in place, most tokens first and equal counts by text, so the
        // output does not depend on the order of the unordered map it was filled from. With n = 2,
        // (5, b), (5, a), (9, c) gives "c (9), a (5)".
        const auto top = [](std::vector<std::pair<std::size_t, std::string>>& list, std::size_t n) {
            std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            std::string out;
            for (std::size_t k = 0; k < list.size() && k < n; ++k)
                out += (k ? ", " : "") + list[k].second + " (" + std::to_string(list[k].first) + ")";
            return out;
        };
        std::printf("\nmost frequent words found through their base forms:\n  %s\n", top(rescued, 20).c_str());
        std::printf("\nfound only through rule results WordNet's index lacks (%zu words):\n  %s\n", dropped.size(),
                    top(dropped, 40).c_str());
        std::printf("\nstill missed, by kind (tokens, distinct words, most frequent):\n");
        // Both maps were filled together, so each kind has its examples. Sorting them in top()
        // leaves their number as it is, so it does not matter which argument is evaluated first.
        for (auto& [kind, count] : missedByKind) {
            std::printf("  %-62s %6zu tokens, %5zu words: %s\n", kind.c_str(), count, missedExamples[kind].size(),
                        top(missedExamples[kind], 12).c_str());
        }
    } catch (const CFileException& e) {
        std::fprintf(stderr, "inflection_coverage: %s\n", e.what());
        return 1;
    }
    return 0;
}
