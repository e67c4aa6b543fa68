#pragma once
// Base forms of an inflected English word, found the way WordNet's
// morphological processor finds them: for each part of speech in turn (noun,
// verb, adjective, adverb) the word's entry in that part's exception list
// (went -> go, children -> child), or else the results of its suffix rules
// that are kept (applies -> apply). A possessive 's or s' is taken off first.
// Words are CP932 bytes in lower case; only ASCII letters are rewritten, and a
// double-byte character is never split.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CEnglishMorphology {
public:
    // Decides whether a candidate is a base form, with whatever it costs (the
    // lookup asks the index). Asked at most once per candidate.
    using KeepCandidate = std::function<bool(const std::string& candidate)>;

    // The suffix rules alone, no exception lists.
    CEnglishMorphology() = default;
    // The exception lists noun.exc, verb.exc, adj.exc and adv.exc of a WordNet
    // data folder; a list that cannot be read is left empty.
    explicit CEnglishMorphology(const std::string& folder);

    // WordNet's data folder ($WNSEARCHDIR, else the one the Debian package
    // wordnet-base installs), read at the first call.
    static const CEnglishMorphology& Default();
    static std::string DefaultFolder();

    // The candidates that `keep` accepted, in the order they were tried, each
    // once; never the word itself.
    std::vector<std::string> BaseForms(std::string_view word, const KeepCandidate& keep) const;

    // Number of inflected forms in the exception lists.
    std::size_t ExceptionCount() const;

private:
    enum EPart { noun, verb, adjective, adverb, partCount };

    void ReadExceptions(EPart part, const std::string& path);
    void MorphWord(const std::string& word, EPart part, const std::function<bool(const std::string&)>& tryForm) const;

    std::unordered_map<std::string, std::vector<std::string>> m_exceptions[partCount];
};
