#pragma once
// Base forms of an inflected English word, found the way WordNet's
// morphological processor finds them: for each part of speech in turn (noun,
// verb, adjective, adverb) the word's entry in that part's exception list
// (went -> go, children -> child), or else the results of its suffix rules
// that are kept (applies -> apply). A possessive 's or s' is taken off first.
// With the index filter, a rule's result is a candidate only when WordNet's
// index of that part of speech lists it, as WordNet's own morphology does,
// and a few rules WordNet leaves to its exception lists are added, checked
// the same way: doubled consonants (unplugged -> unplug), -ied, -ier and
// -iest (tidier -> tidy), and adverbs in -ly from the adjective WordNet
// derives them from (dynamically -> dynamic); a one-syllable word that
// doubles its consonant is no base of the undoubled form (cuted, hoping). Results WordNet lists in no part (words newer
// than it: redirections -> redirection) are tried only when nothing else was
// kept.
// Words are CP932 bytes in lower case; only ASCII letters are rewritten, and a
// double-byte character is never split.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "words/wordnet_exceptions.h"
#include "words/wordnet_index.h"

class CEnglishMorphology {
public:
    // Decides whether a candidate is a base form, with whatever it costs (the
    // lookup asks the index). Asked at most once per candidate.
    using KeepCandidate = std::function<bool(const std::string& candidate)>;

    // Whether the suffix rules' results are checked against WordNet's index.
    enum class EIndexFilter { none, wordNetIndex };

    // The suffix rules alone, no exception lists.
    CEnglishMorphology() = default;
    // The exception lists noun.exc, verb.exc, adj.exc and adv.exc of a WordNet
    // data folder, read at the first word asked about; a list that cannot be
    // read is left empty. With wordNetIndex, the lemmas of index.noun,
    // index.verb and index.adj of the same folder are read at the first rule
    // result they judge; a part whose index cannot be read keeps every result
    // of its rules.
    explicit CEnglishMorphology(const std::string& folder, EIndexFilter filter = EIndexFilter::none);

    // WordNet's data folder ($WNSEARCHDIR, else the one the Debian package
    // wordnet-base installs), read at the first call.
    static const CEnglishMorphology& Default(EIndexFilter filter = EIndexFilter::none);
    static std::string DefaultFolder();

    // The candidates that `keep` accepted, in the order they were tried, each
    // once; never the word itself.
    std::vector<std::string> BaseForms(std::string_view word, const KeepCandidate& keep) const;

    // Reads now what the first word asked about would read: the exception
    // lists and, with the index filter, WordNet's index files. Safe to call
    // on another thread while words are asked about.
    void Preload() const;

    // Number of inflected forms in the exception lists.
    std::size_t ExceptionCount() const;
    // Number of lemmas of the index files read (reads them if not yet).
    std::size_t IndexLemmaCount() const;

private:
    enum EPart { noun, verb, adjective, adverb, partCount };

    const CWordNetExceptionList& Exceptions(EPart part) const;
    enum class EListed { inPart, inOtherPart, nowhere };

    // Rule results that no index lists (and long enough to be a word) go to
    // `unlisted` instead of `tryForm`.
    void MorphWord(const std::string& word, EPart part, const std::function<bool(const std::string&)>& tryForm,
                   std::vector<std::string>& unlisted) const;
    // inPart also when the index of `part` was not read, or nothing is checked.
    EListed IndexLists(EPart part, const std::string& form) const;
    // What follows the lemma on its line of the index of `part`; nothing when
    // nothing is checked, that index was not read or does not list `form`.
    std::optional<std::string_view> IndexLine(EPart part, std::string_view form) const;
    // Whether index.adv lists `word` with a pointer to the adjective it
    // derives from.
    bool IsPertainym(std::string_view word) const;
    void ReadIndexes() const;

    struct CLemmaIndex {
        bool bRead = false;
        CWordNetIndex lemmas;
    };
    // Read once, at the first rule result judged; apart so the class moves.
    struct CLemmaIndexes {
        std::once_flag read;
        CLemmaIndex parts[partCount];
    };

    struct CExceptionLists {
        std::once_flag read;
        CWordNetExceptionList parts[partCount];
    };

    std::unique_ptr<CExceptionLists> m_pExceptions = std::make_unique<CExceptionLists>();
    std::string m_folder;
    EIndexFilter m_filter = EIndexFilter::none;
    bool m_bHasLists = false;  // made from a folder: not the rules alone
    std::unique_ptr<CLemmaIndexes> m_pIndexes = std::make_unique<CLemmaIndexes>();
};
