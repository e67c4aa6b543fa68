#include "words/english_morphology.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "base/file_handle.h"
#include "words/char_class.h"

namespace {

// The folder the Debian package wordnet-base installs its data in.
constexpr char kWordNetFolder[] = "/usr/share/wordnet";

struct CSuffixRule {
    std::string_view suffix;
    std::string_view ending;
};

// WordNet's detachment rules, tried in this order. WordNet keeps the first
// result its lexicon knows; a dictionary's index also holds fragments of
// other words ("seeme" of CU-SeeMe before "seem"), so without WordNet's index
// every result it holds is kept.
constexpr CSuffixRule kNounRules[] = {
    {"s", ""}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"},
};
constexpr CSuffixRule kVerbRules[] = {
    {"s", ""}, {"ies", "y"}, {"es", "e"}, {"es", ""}, {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""},
};
constexpr CSuffixRule kAdjectiveRules[] = {
    {"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"},
};

// The file name of each part's exception list, in the order of EPart.
constexpr const char* kExceptionFiles[] = {"noun.exc", "verb.exc", "adj.exc", "adv.exc"};
// And of its index.
constexpr const char* kIndexFiles[] = {"index.noun", "index.verb", "index.adj", "index.adv"};
// A rule result WordNet lists in no part may be a word newer than WordNet
// (executable, newline); shorter ones are fragments (tu, fi, ber).
constexpr std::size_t kUnlistedMinLength = 4;

// True when `word` ends with `suffix` and the suffix begins a character of its
// own (its first byte is not the second byte of a double-byte character).
bool EndsWithCharacters(std::string_view word, std::string_view suffix)
{
    if (word.size() < suffix.size() || !word.ends_with(suffix))
        return false;
    return !IsTrailByteAt(word, static_cast<int>(word.size() - suffix.size()));
}

// Possessive endings: ASCII and the CP932 right single quotation mark (0x8166).
struct CPossessive {
    std::string_view ending;
    std::size_t cut;  // bytes taken off the end
};
constexpr CPossessive kPossessives[] = {
    {"'s", 2}, {"s'", 1}, {"\x81\x66s", 3}, {"s\x81\x66", 2},
};

std::optional<std::string> PossessiveStem(const std::string& word)
{
    for (const CPossessive& p : kPossessives) {
        if (word.size() > p.ending.size() && EndsWithCharacters(word, p.ending))
            return word.substr(0, word.size() - p.cut);
    }
    return std::nullopt;
}

}  // namespace

CEnglishMorphology::CEnglishMorphology(const std::string& folder, EIndexFilter filter)
    : m_folder(folder), m_filter(filter), m_bHasLists(true)
{
}

std::string CEnglishMorphology::DefaultFolder()
{
    const char* dir = std::getenv("WNSEARCHDIR");
    return (dir && *dir) ? dir : kWordNetFolder;
}

const CEnglishMorphology& CEnglishMorphology::Default(EIndexFilter filter)
{
    if (filter == EIndexFilter::wordNetIndex) {
        static const CEnglishMorphology filtered(DefaultFolder(), EIndexFilter::wordNetIndex);
        return filtered;
    }
    static const CEnglishMorphology morphology(DefaultFolder());
    return morphology;
}

void CEnglishMorphology::ReadIndexes() const
{
    for (int part = 0; part < partCount; ++part) {
        CLemmaIndex& index = m_pIndexes->parts[part];
        index.bRead = index.lemmas.Open(m_folder + "/" + kIndexFiles[part]);
    }
}

CEnglishMorphology::EListed CEnglishMorphology::IndexLists(EPart part, const std::string& form) const
{
    if (m_filter != EIndexFilter::wordNetIndex)
        return EListed::inPart;
    std::call_once(m_pIndexes->read, [this] { ReadIndexes(); });
    const auto lists = [&form](const CLemmaIndex& index) { return index.lemmas.Lists(form); };
    const CLemmaIndex& own = m_pIndexes->parts[part];
    if (!own.bRead || lists(own))
        return EListed::inPart;
    for (const CLemmaIndex& other : m_pIndexes->parts) {
        if (other.bRead && lists(other))
            return EListed::inOtherPart;
    }
    return EListed::nowhere;
}

std::size_t CEnglishMorphology::IndexLemmaCount() const
{
    std::call_once(m_pIndexes->read, [this] { ReadIndexes(); });
    std::size_t n = 0;
    for (const CLemmaIndex& index : m_pIndexes->parts)
        n += index.lemmas.size();
    return n;
}

const CWordNetExceptionList& CEnglishMorphology::Exceptions(EPart part) const
{
    // Read at the first word asked about, not when made: a lookup that needs
    // no base form reads no list.
    std::call_once(m_pExceptions->read, [this] {
        if (!m_bHasLists)
            return;
        for (int each = 0; each < partCount; ++each)
            m_pExceptions->parts[each].Read(m_folder + "/" + kExceptionFiles[each]);
    });
    return m_pExceptions->parts[part];
}

void CEnglishMorphology::Preload() const
{
    Exceptions(noun);
    if (m_filter == EIndexFilter::wordNetIndex)
        std::call_once(m_pIndexes->read, [this] { ReadIndexes(); });
}

std::size_t CEnglishMorphology::ExceptionCount() const
{
    std::size_t n = 0;
    for (int part = 0; part < partCount; ++part)
        n += Exceptions(static_cast<EPart>(part)).size();
    return n;
}

void CEnglishMorphology::MorphWord(const std::string& word, EPart part,
                                   const std::function<bool(const std::string&)>& tryForm,
                                   std::vector<std::string>& unlisted) const
{
    // An exception entry replaces the rules for its part of speech.
    if (const std::vector<std::string> bases = Exceptions(part).BaseFormsOf(word); !bases.empty()) {
        for (const std::string& base : bases)
            tryForm(base);
        return;
    }

    std::span<const CSuffixRule> rules;
    std::string body = word;
    std::string_view tail;
    switch (part) {
    case noun:
        // "boxesful" is looked for as "boxful".
        if (EndsWithCharacters(word, "ful")) {
            body.resize(word.size() - 3);
            tail = "ful";
        } else if (EndsWithCharacters(word, "ss") || word.size() <= 2) {
            return;
        }
        rules = kNounRules;
        break;
    case verb:
        rules = kVerbRules;
        break;
    case adjective:
        rules = kAdjectiveRules;
        break;
    default:  // adverbs come from their exception list only
        return;
    }

    for (const CSuffixRule& rule : rules) {
        if (!EndsWithCharacters(body, rule.suffix))
            continue;
        std::string form = body.substr(0, body.size() - rule.suffix.size());
        form += rule.ending;
        if (form == body)
            continue;
        form += tail;
        switch (IndexLists(part, form)) {
        case EListed::inPart: tryForm(form); break;
        case EListed::inOtherPart: break;  // "ne" is a noun, not the verb of "ning"
        case EListed::nowhere:
            if (form.size() >= kUnlistedMinLength)
                unlisted.push_back(std::move(form));
            break;
        }
    }
}

std::vector<std::string> CEnglishMorphology::BaseForms(std::string_view inflected, const KeepCandidate& keep) const
{
    const std::string word(inflected);
    std::vector<std::string> kept;
    std::unordered_map<std::string, bool> asked;
    const auto tryForm = [&](const std::string& form) {
        if (form.empty() || form == word)
            return false;
        const auto [it, fresh] = asked.try_emplace(form, false);
        if (fresh) {
            it->second = keep(form);
            if (it->second)
                kept.push_back(form);
        }
        return it->second;
    };

    std::string stem = word;
    if (std::optional<std::string> possessor = PossessiveStem(word)) {
        // "work's" is "work" when the index has it, otherwise its base forms.
        if (tryForm(*possessor))
            return kept;
        stem = std::move(*possessor);
    }
    std::vector<std::string> unlisted;
    for (int part = 0; part < partCount; ++part)
        MorphWord(stem, static_cast<EPart>(part), tryForm, unlisted);
    // Only when WordNet gave no base form: "seemed" keeps "seem", not "seeme".
    if (kept.empty()) {
        for (const std::string& form : unlisted)
            tryForm(form);
    }
    return kept;
}
