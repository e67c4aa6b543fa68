// Lookups that fall back on base forms, over a small index built by the test.

#include "doc/inflected_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doc/entry_lookup.h"
#include "doc/zelmora_doc.h"
#include "index/index_builder.h"
#include "index/index_paths.h"
#include "support/index_fixture.h"
#include "words/cp932_converter.h"
#include "words/english_morphology.h"

namespace {

using Lines = std::vector<std::string>;

// A document without a window: it counts refreshes and lets a test run code at each pump, which is
// how nested lookups are started.
class CRecordingDoc : public CZelmoraDoc {
public:
    void UpdateAllViews() override { ++m_nRefreshes; }
    void PumpOneMessage() override
    {
        if (m_onPump)
            m_onPump();
    }

    Lines ResultLines() const
    {
        Lines lines;
        // Relies on each entry ending in CR LF. The text is copied, so the returned lines stay
        // valid when the list changes.
        for (std::string_view entry : m_resultList)
            lines.emplace_back(entry.substr(0, entry.size() - 2));  // without CR LF
        return lines;
    }

    int m_nRefreshes = 0;
    // Left empty, a pump does nothing.
    std::function<void()> m_onPump;
};

// The dictionary: one line per headword, so that the lines found tell which
// forms were looked up.
const char kDictionary[] =
    "apply v. \x93\x4B\x97\x70\x82\xB7\x82\xE9\r\n"  // 適用する
    "library n. \x90\x7D\x8F\x91\x8A\xD9\r\n"         // 図書館
    "grant v. to give\r\n"
    "grants n. money given\r\n"
    "go v. to move\r\n"
    "child n. a young person\r\n"
    "work n. labour\r\n"
    "good adj. fine\r\n"
    "well adv. in a fine way\r\n"
    "(stop) only inside parentheses\r\n"
    "apple n. fruit\r\n"
    "apples of gold\r\n"
    "bread n. food\r\n";

// Builds a real index from the dictionary above and a small set of exception files, then loads the
// morphology from them. The index has to exist before a lookup, and the exception files before the
// morphology is constructed.
class InflectedLookupTest : public CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        WriteFile("dict.txt", std::string(kDictionary));
        CIndexBuilder().Build(Path("index"), {Path("dict.txt")});
        std::filesystem::create_directory(Path("wordnet"));
        // In an exception line the inflected form comes first and its base forms follow, so
        // "better" leads to both "good" and "well".
        WriteFile("wordnet/noun.exc", "children child\n");
        WriteFile("wordnet/verb.exc", "went go\nstopped stop\n");
        WriteFile("wordnet/adj.exc", "better good well\n");
        WriteFile("wordnet/adv.exc", "better well\n");
        m_morphology = CEnglishMorphology(Path("wordnet"));
    }

    // The lookups append the index file name directly to this directory, so the closing slash is
    // needed.
    std::string Dir() const { return Path("index") + "/"; }

    CEnglishMorphology m_morphology;
};

// The expected lines and the base forms that supplied them. Empty forms mean that the fallback
// added nothing, whether or not the word had lines of its own.
struct CInflectCase {
    const char* name;
    const char* entry;
    bool manual;  // through the manual entry, else as a picked word
    Lines lines;
    std::vector<std::string> forms;
};

class InflectedLookupTableTest : public InflectedLookupTest, public ::testing::WithParamInterface<CInflectCase> {};

TEST_P(InflectedLookupTableTest, AddsTheLinesOfTheBaseForms)
{
    const CInflectCase& c = GetParam();
    CRecordingDoc doc;
    const CEntryOutcome outcome = c.manual ? LookupManualEntry(doc, Dir(), c.entry, &m_morphology)
                                           : LookupPickedWord(doc, Dir(), c.entry, &m_morphology);
    EXPECT_EQ(outcome.status, ELookupStatus::done);
    EXPECT_EQ(doc.ResultLines(), c.lines);
    EXPECT_EQ(outcome.baseForms, c.forms);
    // The count covers the lines added through base forms as well.
    EXPECT_EQ(outcome.nLines, c.lines.size());
    EXPECT_FALSE(doc.m_bLookupBusy);
}

// "went" is looked up under w and its base form "go" under g, so the fallback has to change index
// files. "better" gets "well" from two exception files, yet it is listed once. "grants" has its
// own line, so "grant" is not tried. "stopped" leads to "stop", which the dictionary has only in
// parentheses, so neither a line nor a form is reported.
INSTANTIATE_TEST_SUITE_P(
    Entries, InflectedLookupTableTest,
    ::testing::Values(
        CInflectCase{"Ies", "applies", false, {"apply v. \x93\x4B\x97\x70\x82\xB7\x82\xE9"}, {"apply"}},
        CInflectCase{"NounIes", "Libraries", false, {"library n. \x90\x7D\x8F\x91\x8A\xD9"}, {"library"}},
        CInflectCase{"IrregularInAnotherIndexFile", "went", false, {"go v. to move"}, {"go"}},
        CInflectCase{"IrregularNoun", "children", false, {"child n. a young person"}, {"child"}},
        CInflectCase{"TwoForms", "better", false, {"good adj. fine", "well adv. in a fine way"}, {"good", "well"}},
        CInflectCase{"Possessive", "work's", true, {"work n. labour"}, {"work"}},
        CInflectCase{"ManualTrailingPunctuation", "went.", true, {"go v. to move"}, {"go"}},
        // A word with lines of its own gets nothing more.
        CInflectCase{"OwnLinesSuppressFallback", "grants", false, {"grants n. money given"}, {}},
        CInflectCase{"OwnLinesOfAPlural", "apples", false, {"apples of gold"}, {}},
        // A candidate the index lacks, or holds only in parentheses (Type 2).
        CInflectCase{"CandidateNotInIndex", "libraried", false, {}, {}},
        CInflectCase{"CandidateOnlyHidden", "stopped", false, {}, {}},
        // A phrase is never inflected.
        CInflectCase{"PhraseLeftAlone", "went home", true, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InflectedLookupTest, WithoutMorphologyNothingChanges)
{
    CRecordingDoc plain;
    const CEntryOutcome outcome = LookupPickedWord(plain, Dir(), "applies");
    EXPECT_EQ(outcome.status, ELookupStatus::done);
    EXPECT_TRUE(plain.m_resultList.IsEmpty());
    EXPECT_TRUE(outcome.baseForms.empty());
    EXPECT_EQ(outcome.word, "applies");
    // The index file is still reported when the word has no lines; it is chosen by the word's
    // first letter.
    EXPECT_EQ(outcome.indexFilePath, Dir() + "$$TMP$$.a");

    // The same word with lines of its own: the same lines and refreshes either way.
    CRecordingDoc with;
    CRecordingDoc without;
    LookupPickedWord(with, Dir(), "grant", &m_morphology);
    LookupPickedWord(without, Dir(), "grant");
    EXPECT_EQ(with.ResultLines(), without.ResultLines());
    EXPECT_EQ(with.m_nRefreshes, without.m_nRefreshes);
}

TEST_F(InflectedLookupTest, MissingIndexFileIsReportedNotInflected)
{
    CRecordingDoc doc;
    // Only the file for w is removed. The one for g still holds "go", so a fallback would have
    // found a line, and the empty result shows that it was not tried.
    std::filesystem::remove(Path("index/$$TMP$$.w"));
    const CEntryOutcome outcome = LookupPickedWord(doc, Dir(), "went", &m_morphology);
    EXPECT_EQ(outcome.status, ELookupStatus::noIndexFile);
    EXPECT_EQ(outcome.indexFilePath, Dir() + "$$TMP$$.w");
    EXPECT_TRUE(outcome.baseForms.empty());
    EXPECT_EQ(outcome.nLines, 0u);
}

TEST_F(InflectedLookupTest, RefusedWhileALookupRuns)
{
    CRecordingDoc doc;
    doc.m_bLookupBusy = true;
    EXPECT_TRUE(AppendBaseFormLines(doc, Dir(), "applies", m_morphology).empty());
    EXPECT_TRUE(doc.m_resultList.IsEmpty());
    // A refused call must leave the flag alone, because it belongs to the lookup that is running.
    EXPECT_TRUE(doc.m_bLookupBusy);

    // A lookup started from a pump inside the fallback (past the pumps of the
    // word's own lookup) is refused too.
    doc.m_bLookupBusy = false;
    // The first run has no morphology, so it counts the pumps of the word's own lookup. In the
    // second run the next pump after that number is the first one of the fallback. If the own
    // lookup pumped 3 times, the nested lookup would start at pump 4.
    int pumps = 0;
    doc.m_onPump = [&] { ++pumps; };
    LookupPickedWord(doc, Dir(), "applies");
    const int ownPumps = pumps;
    pumps = 0;
    CEntryOutcome nested;
    doc.m_onPump = [&] {
        if (++pumps == ownPumps + 1)
            nested = LookupPickedWord(doc, Dir(), "grant");
    };
    const CEntryOutcome outer = LookupPickedWord(doc, Dir(), "applies", &m_morphology);
    EXPECT_EQ(nested.status, ELookupStatus::busy);
    // The refused nested lookup must not disturb the outer one, which still finds its base form.
    EXPECT_EQ(outer.baseForms, std::vector<std::string>{"apply"});
    EXPECT_FALSE(doc.m_bLookupBusy);
}

// The fallback pumps outside the word's own lookup: the document is busy
// there too, so that a window closed meanwhile waits.
TEST_F(InflectedLookupTest, TheFallbackHoldsTheBusyCount)
{
    CRecordingDoc doc;
    // The fallback is called directly here, so the test supplies the descriptor path itself.
    doc.m_descriptorPath = DescriptorPath(Dir());
    int pumps = 0;
    int idlePumps = 0;
    doc.m_onPump = [&] {
        ++pumps;
        if (!doc.IsBusy())
            ++idlePumps;
    };
    EXPECT_EQ(AppendBaseFormLines(doc, Dir(), "applies", m_morphology), std::vector<std::string>{"apply"});
    // Without a single pump the check for idle pumps would pass without proving anything.
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(idlePumps, 0);
    EXPECT_FALSE(doc.IsBusy());
}

TEST(BaseFormsNoteTest, NamesTheFormsAfterAnArrow)
{
    // The note is in CP932 and is converted for the comparison; the three escaped bytes are the
    // arrow in UTF-8.
    EXPECT_EQ(Cp932ToUtf8(BaseFormsNote("applies", {"apply"})), "applies \xE2\x86\x92 apply");
    EXPECT_EQ(Cp932ToUtf8(BaseFormsNote("better", {"good", "well"})), "better \xE2\x86\x92 good, well");
}

}  // namespace

namespace {

// The check before a lookup tells what the lookup would find, and adds nothing.
TEST_F(InflectedLookupTest, PickedWordFindsLinesAgreesWithTheLookup)
{
    // Covers words with lines of their own, in either case, words found only through a base form,
    // words with no visible line, the empty word and a double-byte character.
    const char* const words[] = {"grant", "Grants", "applies", "went", "children", "libraried",
                                 "stopped", "nothing", "", "\x82\xA0"};
    const CEnglishMorphology* const morphologies[] = {nullptr, &m_morphology};
    for (const CEnglishMorphology* pMorphology : morphologies) {
        for (const char* word : words) {
            SCOPED_TRACE(std::string(word) + (pMorphology ? " with inflections" : " without"));
            // Two documents are used, so that lines left by the real lookup cannot hide one added
            // by the check.
            CRecordingDoc looked;
            const CEntryOutcome outcome = LookupPickedWord(looked, Dir(), word, pMorphology);
            CRecordingDoc checked;
            EXPECT_EQ(PickedWordFindsLines(checked, Dir(), word, pMorphology), outcome.nLines > 0);
            EXPECT_TRUE(checked.m_resultList.IsEmpty());
            EXPECT_EQ(checked.m_nRefreshes, 0);
        }
    }
}

}  // namespace
