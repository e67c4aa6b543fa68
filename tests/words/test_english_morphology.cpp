#include "words/english_morphology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/index_fixture.h"
#include "support/scoped_env.h"

namespace {

using Forms = std::vector<std::string>;

struct CMorphCase {
    const char* name;
    std::string word;
    std::set<std::string> held;  // what the index holds
    Forms expected;
    bool withExceptions = true;
};

class MorphologyTest : public CTempDirTest, public ::testing::WithParamInterface<CMorphCase> {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        // A few lines in the format of WordNet's exception lists, enough for
        // the irregular cases of the table.
        WriteFile("noun.exc", "children child\nmice mouse\nattorneys_general attorney_general\naxes ax axis\n");
        WriteFile("verb.exc", "stopped stop\nwent go\nbroke break\nfought fight\n");
        WriteFile("adj.exc", "better good well\nbigger big\n");
        WriteFile("adv.exc", "better well\n");
    }
};

TEST_P(MorphologyTest, FindsTheBaseFormsTheIndexHolds)
{
    const CMorphCase& c = GetParam();
    const CEnglishMorphology morphology = c.withExceptions ? CEnglishMorphology(m_dir.string()) : CEnglishMorphology();
    std::multiset<std::string> asked;
    const Forms forms = morphology.BaseForms(c.word, [&](const std::string& candidate) {
        asked.insert(candidate);
        return c.held.count(candidate) > 0;
    });
    EXPECT_EQ(forms, c.expected);
    for (const std::string& candidate : asked) {
        EXPECT_EQ(asked.count(candidate), 1u) << candidate << " asked more than once";
        EXPECT_NE(candidate, c.word) << "the word itself is no candidate";
    }
}

const std::set<std::string> kHeld = {
    "apply", "library", "grant", "stop", "go", "child", "work", "good", "well", "box", "glass", "woman",
    "watch", "make", "big", "fast", "cupful", "dog", "mouse", "ax", "axis", "bus", "church", "wish",
    "buzz", "spy", "fight", "break",
};

INSTANTIATE_TEST_SUITE_P(
    Words, MorphologyTest,
    ::testing::Values(
        // Suffix rules.
        CMorphCase{"NounPluralS", "grants", kHeld, {"grant"}},
        CMorphCase{"NounPluralIes", "libraries", kHeld, {"library"}},
        CMorphCase{"VerbIesAskedOnceForBothParts", "applies", kHeld, {"apply"}},
        CMorphCase{"NounXes", "boxes", kHeld, {"box"}},
        CMorphCase{"NounSes", "glasses", kHeld, {"glass"}},
        CMorphCase{"NounSesBus", "buses", kHeld, {"bus"}},
        CMorphCase{"NounChes", "churches", kHeld, {"church"}},
        CMorphCase{"NounShes", "wishes", kHeld, {"wish"}},
        CMorphCase{"NounZes", "buzzes", kHeld, {"buzz"}},
        CMorphCase{"NounMen", "women", kHeld, {"woman"}},
        CMorphCase{"VerbEdDropped", "watched", kHeld, {"watch"}},
        CMorphCase{"VerbIngToE", "making", kHeld, {"make"}},
        CMorphCase{"AdjectiveEst", "fastest", kHeld, {"fast"}},
        CMorphCase{"AdjectiveEr", "faster", kHeld, {"fast"}},
        // Every result the index holds is kept: it cannot tell a word from a
        // fragment ("seeme" of CU-SeeMe) as WordNet's lexicon can.
        CMorphCase{"EveryHeldRuleResult", "seemed", {"seeme", "seem"}, {"seeme", "seem"}},
        CMorphCase{"NounFulKeepsFul", "cupsful", kHeld, {"cupful"}},
        // Exception lists: they replace the rules of their part of speech.
        CMorphCase{"IrregularVerb", "went", kHeld, {"go"}},
        CMorphCase{"IrregularNoun", "children", kHeld, {"child"}},
        CMorphCase{"IrregularNounTwoBases", "axes", kHeld, {"ax", "axis"}},
        CMorphCase{"AdjectiveAndAdverb", "better", kHeld, {"good", "well"}},
        CMorphCase{"DoubledConsonantFromTheList", "stopped", kHeld, {"stop"}},
        CMorphCase{"IrregularBeforeRules", "mice", kHeld, {"mouse"}},
        CMorphCase{"ExceptionOverridesRules", "bigger", {"big", "bigg"}, {"big"}},
        // Without the lists the rules still work, and irregular forms find nothing.
        CMorphCase{"RulesWithoutLists", "libraries", kHeld, {"library"}, false},
        CMorphCase{"NoListNoIrregular", "went", kHeld, {}, false},
        CMorphCase{"NoListNoDoubledConsonant", "stopped", kHeld, {}, false},
        // Possessives.
        CMorphCase{"PossessiveS", "work's", kHeld, {"work"}},
        CMorphCase{"PossessivePlural", "dogs'", kHeld, {"dog"}},
        CMorphCase{"PossessivePluralHeldAsIs", "dogs'", {"dogs", "dog"}, {"dogs"}},
        CMorphCase{"PossessiveOfIrregular", "children's", kHeld, {"child"}},
        CMorphCase{"PossessiveWithCp932Quote", "work\x81\x66s", kHeld, {"work"}},
        CMorphCase{"PluralPossessiveWithCp932Quote", "dogs\x81\x66", kHeld, {"dog"}},
        // Candidates the index lacks are dropped.
        CMorphCase{"CandidateNotHeld", "grants", {}, {}},
        CMorphCase{"OnlyTheHeldOneOfTwo", "axes", {"axis"}, {"axis"}},
        CMorphCase{"NothingToDetach", "apple", kHeld, {}},
        // CP932: a suffix never starts inside a double-byte character.
        CMorphCase{"TrailByteIsNoSuffix", "ab\x83s", {"ab\x83", "ab"}, {}},
        CMorphCase{"SuffixAfterDoubleByte", "\x83\x73s", {"\x83\x73"}, {"\x83\x73"}},
        CMorphCase{"TrailByteQuoteIsNoPossessive", "x\x81\x81\x66s", {"x\x81\x81", "x\x81\x81\x66"}, {"x\x81\x81\x66"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MorphologyOrder, AsksEachCandidateOnceInRuleOrder)
{
    const CEnglishMorphology rulesOnly;
    std::vector<std::string> asked;
    const Forms forms = rulesOnly.BaseForms("boxes", [&](const std::string& candidate) {
        asked.push_back(candidate);
        return candidate == "box";
    });
    EXPECT_EQ(forms, Forms{"box"});
    // Noun: -s gives "boxe", -xes gives "box"; the verb's rules give the same
    // two again and are not asked twice.
    EXPECT_EQ(asked, (std::vector<std::string>{"boxe", "box"}));
}

using MorphologyFilesTest = CTempDirTest;

TEST_F(MorphologyFilesTest, ReadsListsAndSkipsMultiWordEntries)
{
    WriteFile("noun.exc", "children child\r\nattorneys_general attorney_general\nbases-on-balls base_on_balls\n"
                          "   \nlonely\nfeet foot\n");
    WriteFile("verb.exc", std::string(600, 'a') + " a\nwent go");  // a long line, and no final line end
    const CEnglishMorphology morphology(m_dir.string());
    EXPECT_EQ(morphology.ExceptionCount(), 4u);  // children, feet, the long one, went
    const auto held = [](const std::string&) { return true; };
    EXPECT_EQ(morphology.BaseForms("children", held), Forms{"child"});
    EXPECT_EQ(morphology.BaseForms("feet", held), Forms{"foot"});
    EXPECT_EQ(morphology.BaseForms("went", held), Forms{"go"});
    EXPECT_EQ(morphology.BaseForms(std::string(600, 'a'), held).front(), "a");
}

TEST_F(MorphologyFilesTest, MissingFolderGivesTheRulesAlone)
{
    const CEnglishMorphology morphology(Path("absent"));
    EXPECT_EQ(morphology.ExceptionCount(), 0u);
    EXPECT_EQ(morphology.BaseForms("grants", [](const std::string& c) { return c == "grant"; }), Forms{"grant"});
}

TEST_F(MorphologyFilesTest, DefaultFolderFollowsWnSearchDir)
{
    {
        const CScopedEnv wordnet("WNSEARCHDIR", m_dir.c_str());
        EXPECT_EQ(CEnglishMorphology::DefaultFolder(), m_dir.string());
    }
    const CScopedEnv unset("WNSEARCHDIR", nullptr);
    EXPECT_EQ(CEnglishMorphology::DefaultFolder(), "/usr/share/wordnet");
}

// WordNet's index files in their format (a licence head indented by blanks,
// then "lemma pos synset_cnt ..." sorted), with the lemmas of the cases
// below. The verb index is written out of order: the lookup must not rely on it.
class WordNetIndexTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        const std::string head = "  1 This software and database is being provided to you\n  2 under a licence.\n";
        WriteFile("index.noun", head + "cut n 20 4 @ ~ 20 3 13289\ngrant n 8 5 @ ~ 8 3 132\nn n 5 7 @ 5 0 1\n"
                                       "ne n 3 4 @ 3 0 146461\nt n 6 4 @ 6 0 1507285\nte n 2 2 @ 2 0 14657228\n");
        WriteFile("index.verb", head + "seem v 4 2 @ ~ 4 2 02133453\ncut v 41 6 @ ~ 41 10 0\ngrant v 7 4 @ ~ 7 5 0\n"
                                       "copy v 7 4 @ ~ 7 5 0\nhop v 7 4 @ ~ 7 5 0\nhope v 7 4 @ ~ 7 5 0\n"
                                       "hug v 2 3 @ ~ + 2 1 0\n");
        WriteFile("index.adj", head + "cute a 2 2 & + 2 2 00167278\nfast a 9 3 & 9 3 0\ndynamic a 4 3 ! & + 4 2 0 0\n"
                                      "dynamical a 1 1 & 1 0 0\ngrim a 4 1 & 4 0 0\nhard a 12 3 ! & = 12 6 0\n"
                                      "interactive a 2 1 & 2 0 0\ntidy a 2 3 ! & + 2 0 0\n");
        // A pertainym pointer (a backslash) derives an adverb from an adjective; "hardly" has none.
        WriteFile("index.adv", head + "dynamically r 1 1 \\ 1 0 00323666\nhardly r 2 0 2 2 00073033 00058116\n");
        WriteFile("verb.exc", "went go\n");
    }

    // Every candidate is held, as a real dictionary's index holds fragments.
    static Forms AllHeld(const CEnglishMorphology& morphology, const std::string& word)
    {
        return morphology.BaseForms(word, [](const std::string&) { return true; });
    }
};

struct CFilterCase {
    const char* word;
    Forms filtered;    // with WordNet's index
    Forms unfiltered;  // the rules alone, as before
};

TEST_F(WordNetIndexTest, KeepsOnlyRuleResultsTheIndexOfTheirPartLists)
{
    const CFilterCase cases[] = {
        {"ning", {}, {"ne", "n"}},             // "ne" and "n" are nouns, not verbs
        {"ter", {}, {"t", "te"}},              // not adjectives
        {"cuted", {}, {"cute", "cut"}},        // "cute" is an adjective only; "cut" makes "cutting"
        {"seemed", {"seem"}, {"seeme", "seem"}},  // "seeme" is listed nowhere, "seem" is kept
        {"ifs", {}, {"if"}},
        // Forms the rules alone miss, each checked against the index.
        {"cutting", {"cut"}, {"cutte", "cutt"}},  // doubled consonants
        {"hugged", {"hug"}, {"hugge", "hugg"}},
        {"grimmer", {"grim"}, {"grimm", "grimme"}},
        {"hoping", {"hope"}, {"hope", "hop"}},  // "hop" makes "hopping"
        {"copied", {"copy"}, {"copie", "copi"}},
        {"tidier", {"tidy"}, {"tidi", "tidie"}},
        {"dynamically", {"dynamical", "dynamic"}, {}},  // an adverb from its adjective
        {"hardly", {}, {}},                    // WordNet derives it from no adjective
        {"interactively", {"interactive"}, {}},  // an adverb newer than WordNet
        {"quently", {}, {}},                   // listed nowhere, and "quent" is no adjective
        {"grants", {"grant"}, {"grant"}},      // the noun's, then the verb's: once
        {"faster", {"fast"}, {"fast", "faste"}},
        {"went", {"go"}, {"go"}},              // exception lists are not checked
        // Listed in no part: a word newer than WordNet, when nothing else is
        // kept and it is not a short fragment.
        {"newlines", {"newline", "newlin"}, {"newline", "newlin"}},
        {"tus", {}, {"tu"}},
    };
    const CScopedEnv wordnet("WNSEARCHDIR", m_dir.c_str());
    const CEnglishMorphology filtered(CEnglishMorphology::DefaultFolder(),
                                      CEnglishMorphology::EIndexFilter::wordNetIndex);
    const CEnglishMorphology unfiltered(CEnglishMorphology::DefaultFolder());
    for (const CFilterCase& c : cases) {
        EXPECT_EQ(AllHeld(filtered, c.word), c.filtered) << c.word;
        EXPECT_EQ(AllHeld(unfiltered, c.word), c.unfiltered) << c.word;
    }
    EXPECT_EQ(filtered.IndexLemmaCount(), 23u);  // the licence head is no lemma
}

TEST_F(WordNetIndexTest, AnUnreadableIndexKeepsThatPartsRules)
{
    std::filesystem::remove(Path("index.adj"));
    const CEnglishMorphology filtered(m_dir.string(), CEnglishMorphology::EIndexFilter::wordNetIndex);
    EXPECT_EQ(AllHeld(filtered, "ter"), (Forms{"t", "te"}));  // no adjective index: as before
    EXPECT_EQ(AllHeld(filtered, "ning"), Forms{});            // the verb index still judges
    EXPECT_EQ(AllHeld(filtered, "dynamically"), Forms{});     // no adjective to derive it from
    const CEnglishMorphology absent(Path("absent"), CEnglishMorphology::EIndexFilter::wordNetIndex);
    EXPECT_EQ(AllHeld(absent, "seemed"), (Forms{"seeme", "seem"}));
    EXPECT_EQ(absent.IndexLemmaCount(), 0u);
}

}  // namespace
