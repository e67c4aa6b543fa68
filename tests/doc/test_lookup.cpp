/*
 * Runs lookups of single words and phrases against small index trees and dictionaries written by
 * each test. An index file holds a tree of words, and the postings of the matching node give a
 * byte offset and a FileID; the descriptor maps that FileID to a dictionary, and the line at the
 * offset goes into the result list. While this runs the document pumps and refreshes through
 * virtual hooks, which a counting subclass records and the tests use to step in halfway. Errors
 * and nested calls are checked for what they leave behind: the result list, the busy flag and
 * count, and the stop record.
 */
#include "doc/entry_lookup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/file_exception.h"
#include "doc/zelmora_doc.h"
#include "profile/profile.h"
#include "support/index_fixture.h"

namespace {

// Counts the hooks and records how many result lines existed at each refresh.
class CCountingDoc : public CZelmoraDoc {
public:
    // The counter goes up before the callback runs, so within the callback m_nPumps is the number
    // of the current pump, starting at 1.
    void PumpOneMessage() override
    {
        ++m_nPumps;
        if (m_onPump)
            m_onPump();
    }
    // Storing the list length tells when a refresh came as well as how many there were.
    void UpdateAllViews() override { m_refreshes.push_back(m_resultList.GetCount()); }
    void ShowWrongVersionMessage() override { ++m_nMessages; }

    // Keeps the CR LF on each line, because the line ends are part of what is tested.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (std::string_view entry : m_resultList)
            lines.emplace_back(entry);
        return lines;
    }

    int m_nPumps = 0;
    int m_nMessages = 0;
    std::vector<std::size_t> m_refreshes;
    std::function<void()> m_onPump;
};

using Lines = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// Writes two dictionaries and a descriptor; each test then writes the index it needs. The order
// given to WriteDescriptor fixes the ids: dict0.txt is FileID 0 and dict1.txt is FileID 1.
class LookupTest : public CTempDirTest {
protected:
    // A dictionary with lines at known offsets.
    void SetUp() override
    {
        CTempDirTest::SetUp();
        WriteFile("dict0.txt", m_dict0);
        WriteFile("dict1.txt", m_dict1);
        WriteDescriptor({"dict0.txt", "dict1.txt"});
    }

    // Finds the first occurrence, so the argument must be the beginning of a line and not occur
    // earlier in the file. Text that is absent would give -1.
    std::int32_t Offset0(const std::string& line) const { return static_cast<std::int32_t>(m_dict0.find(line)); }
    std::int32_t Offset1(const std::string& line) const { return static_cast<std::int32_t>(m_dict1.find(line)); }

    void WriteIndex(const std::string& letter, std::unique_ptr<CINode> root)
    {
        WriteFile("$$TMP$$." + letter, StoreTree(std::move(root)));
    }

    // Sets the descriptor path first, since LookupWord takes only the index file and the word. The
    // index file is chosen by the word's first character as it stands, so the tests pass words in
    // lower case.
    ELookupStatus Lookup(CCountingDoc& doc, const std::string& word)
    {
        doc.m_descriptorPath = Path("wdxindex.ini");
        return doc.LookupWord(Path("$$TMP$$.") + word.substr(0, 1), word);
    }

    // Mixes CR LF with a bare LF and ends without a line end, so that the lines put in the result
    // list show their ends being made uniform.
    const std::string m_dict0 =
        "apple n. \x82\xE8\x82\xF1\x82\xB2\r\n"   // apple n. りんご
        "look up the word\r\n"
        "lookup\n"
        "look upon it\r\n"
        "Look up with a capital\r\n"
        "look up, then look up again\r\n"
        "apple (n) grammar tag only\r\n"
        "last line without end";
    const std::string m_dict1 = "one apple\r\ntwo apples\r\n";
};

TEST_F(LookupTest, LinesOfTheFoundNodeInPostingOrder)
{
    // In a posting the first value is the byte offset, the third the FileID and the last the type;
    // type 2 is hidden and gives no line.
    auto root = MakeNode("apple", {{Offset0("apple n."), 1, 0, 0},
                                   {Offset0("apple (n)"), 7, 0, 2},
                                   {Offset0("last line"), 8, 0, 0},
                                   {1000, 9, 0, 0}});  // past the end of the file
    root->m_pLess = MakeNode("and", {{0, 1, 0, 0}});
    WriteIndex("a", std::move(root));

    CCountingDoc doc;
    EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
    // The hidden posting is missing, while the one past the end of the file still gives an empty
    // line.
    EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "last line without end\r\n", "\r\n"}));
    EXPECT_FALSE(doc.m_bLookupBusy);
    // The greatest length counts the CR LF: 21 characters and 2 make 23, against 17 for the other
    // line with text.
    EXPECT_EQ(doc.m_resultList.m_nMaxLength, static_cast<int>(std::string("last line without end\r\n").size()));
    // One pump for the root node, one per posting; the root alone was read.
    EXPECT_EQ(doc.m_nPumps, 1 + 4);
}

TEST_F(LookupTest, PostingAtTheEndOfADictionaryWithoutLastLineEndGivesAnEmptyLine)
{
    WriteFile("dict1.txt", std::string("a5nd"));
    // Offset 4 is exactly the size of the file and gives an empty line. Offset 2 comes after it,
    // so reading must still work when it steps back from the end.
    WriteIndex("a", MakeNode("apple", {{0, 1, 1, 0}, {4, 2, 1, 0}, {2, 3, 1, 0}}));
    CCountingDoc doc;
    EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
    EXPECT_EQ(doc.Lines(), (Lines{"a5nd\r\n", "\r\n", "nd\r\n"}));
}

TEST_F(LookupTest, RefreshesAtEachFileSwitchAndReopensFiles)
{
    WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0},
                                       {Offset0("apple (n)"), 7, 0, 0},
                                       {Offset1("one apple"), 1, 1, 0},
                                       {Offset1("two apples"), 2, 1, 0},
                                       {Offset0("look up the"), 2, 0, 0}}));
    CCountingDoc doc;
    Lookup(doc, "apple");
    EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "apple (n) grammar tag only\r\n",
                                  "one apple\r\n", "two apples\r\n", "look up the word\r\n"}));
    // At the first, third and fifth postings, at the end of the gathering and
    // at the end of the lookup.
    EXPECT_EQ(doc.m_refreshes, (std::vector<std::size_t>{0, 2, 4, 5, 5}));
}

// A hidden posting of another file switches files as a shown one does.
TEST_F(LookupTest, HiddenPostingsSwitchFilesToo)
{
    WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0},
                                       {Offset1("one apple"), 1, 1, 2},
                                       {Offset0("look up the"), 2, 0, 0},
                                       {Offset0("last line"), 8, 0, 2},
                                       {Offset1("two apples"), 2, 1, 0}}));
    CCountingDoc doc;
    Lookup(doc, "apple");
    EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "look up the word\r\n", "two apples\r\n"}));
    // At the first three postings and the fifth, at the end of the gathering
    // and at the end of the lookup.
    EXPECT_EQ(doc.m_refreshes, (std::vector<std::size_t>{0, 1, 1, 2, 3, 3}));
    EXPECT_EQ(doc.m_nPumps, 1 + 5);
}

// Postings near and far apart, in and out of file order, shown and hidden,
// lines short, long and cut, a CR LF at every place of a read: every line
// reads as the file holds it.
TEST_F(LookupTest, LinesReadAsTheFileHoldsThemWhereverTheyLie)
{
    std::string dict;
    std::vector<std::int32_t> starts;
    // A fixed seed gives the same dictionary and postings in every run, so a failure can be
    // repeated.
    std::uint32_t seed = 12345;
    // The unsigned product wraps around by definition. The shift drops the low bits, which vary
    // least in a generator of this kind.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 3000; ++i) {
        starts.push_back(static_cast<std::int32_t>(dict.size()));
        const std::uint32_t kind = next() % 100;
        // About 2 in 100 lines have 7000 to 10999 characters, so some exceed the limit of 7998 and
        // some don't; 8 in 100 have 400 to 3399, and the rest 0 to 299.
        const std::size_t length = kind < 2 ? 7000 + next() % 4000 : kind < 10 ? 400 + next() % 3000 : next() % 300;
        // The letters start one further on with each line, so a line taken from the wrong place
        // hardly ever matches.
        for (std::size_t k = 0; k < length; ++k)
            dict += static_cast<char>('a' + (i + k) % 26);
        dict += next() % 3 == 0 ? "\n" : "\r\n";
    }
    dict += "tail without end";
    // The last line is 16 characters long and has no line end, so its start is counted back from
    // the end.
    starts.push_back(static_cast<std::int32_t>(dict.size() - 16));
    // Replaces the file written by SetUp under the same name, so the descriptor stays valid.
    WriteFile("dict0.txt", dict);

    // Expected from the file itself: up to the LF (a CR LF as one), at most
    // 7998 characters, then CR LF.
    const auto lineAt = [&dict](std::size_t at) {
        std::string line;
        while (at < dict.size() && line.size() < 7998) {
            // The CR is skipped and the next round meets the LF and stops. A CR without an LF
            // after it would be kept as text.
            if (dict[at] == '\r' && at + 1 < dict.size() && dict[at + 1] == '\n') {
                ++at;
                continue;
            }
            if (dict[at] == '\n')
                break;
            line += dict[at++];
        }
        return line + "\r\n";
    };
    auto node = std::make_unique<CINode>();
    node->SetWord("apple");
    node->m_pOffsets = std::make_unique<COffset>();
    Lines expected;
    std::size_t i = 0;
    // The index is clamped below, so in practice the loop ends after 4000 postings.
    for (int n = 0; n < 4000 && i < starts.size(); ++n) {
        const std::uint32_t step = next() % 100;
        // Mostly forwards by a line or a few, sometimes far, sometimes back,
        // sometimes into the middle of a line.
        i = step < 60 ? i + 1 : step < 80 ? i + next() % 8 : step < 90 ? i + next() % 200 : next() % starts.size();
        // From the last line a step forward stays there, so the same line can be posted several
        // times in a row.
        i = std::min(i, starts.size() - 1);
        std::int32_t offset = starts[i];
        // Moves up to 4 bytes on. In a short line this may land on the line end or in the next
        // line, which lineAt treats just as the lookup should.
        if (step % 7 == 0)
            offset += static_cast<std::int32_t>(next() % 5);
        // About a quarter of the postings are hidden: they add no line, but the lookup still has
        // to pass over them.
        const std::uint8_t type = next() % 4 == 0 ? 2 : 0;
        node->m_pOffsets->Add(offset, static_cast<std::uint32_t>(i), 0, type);
        if (type != 2)
            expected.push_back(lineAt(static_cast<std::size_t>(offset)));
    }
    node->m_pOffsets->Add(static_cast<std::int32_t>(dict.size()) + 10, 1, 0, 0);  // past the end
    expected.push_back("\r\n");
    WriteIndex("a", std::move(node));

    CCountingDoc doc;
    Lookup(doc, "apple");
    const Lines lines = doc.Lines();
    // The sizes must agree before the lines are compared by index.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        ASSERT_EQ(lines[k], expected[k]) << "line " << k;
}

TEST_F(LookupTest, AbsentWordReadsEverythingAndRefreshes)
{
    auto root = MakeNode("m", {{0, 1, 0, 0}});
    root->m_pLess = MakeNode("b", {{0, 1, 0, 0}});
    root->m_pGreater = MakeNode("x", {{0, 1, 0, 0}});
    WriteIndex("a", std::move(root));
    CCountingDoc doc;
    doc.m_resultList.AddTail("old result\r\n");
    EXPECT_EQ(Lookup(doc, "absent"), ELookupStatus::done);
    // The old line is gone although nothing was found: a single-word lookup replaces the previous
    // results.
    EXPECT_TRUE(doc.m_resultList.IsEmpty());
    // One pump for each node. The word sorts before "m", yet the node "x" on the other side is
    // read too.
    EXPECT_EQ(doc.m_nPumps, 3);
    // The first refresh already sees an empty list, so the old results are cleared before it.
    EXPECT_EQ(doc.m_refreshes, (std::vector<std::size_t>{0, 0}));
}

TEST_F(LookupTest, LongLinesAreCutAndLfOnlyFilesWork)
{
    std::string longLine(9000, 'x');
    WriteFile("dict0.txt", "short\n" + longLine + "\n");
    // Offset 6 is the start of the long line: five letters and one LF precede it.
    WriteIndex("x", MakeNode("x", {{0, 1, 0, 0}, {6, 2, 0, 0}}));
    CCountingDoc doc;
    Lookup(doc, "x");
    EXPECT_EQ(doc.Lines(), (Lines{"short\r\n", std::string(7998, 'x') + "\r\n"}));
}

// The lookup itself says nothing and counts as done; the document tells its
// caller where and why the gathering ended.
TEST_F(LookupTest, GatheringEndsQuietlyAtAnUnusableDictionary)
{
    // Describes the middle one of three postings. The ones around it are good, so the result shows
    // exactly where the gathering ended.
    struct Case {
        const char* name;
        std::int16_t badFileID;
        std::string descriptorValue;  // for FileID 1; empty: unlisted
        EGatherStop reason;
        std::uint8_t badType = 0;
    };
    // A hidden posting gives no line, but its file is looked up all the same.
    const Case cases[] = {
        {"unlisted FileID", 1, "", EGatherStop::unlistedFileID},
        {"vanished dictionary", 1, "gone.txt", EGatherStop::unreadableDictionary},
        {"a folder", 1, "folder", EGatherStop::unreadableDictionary},
        {"negative FileID", -5, "dict1.txt", EGatherStop::unlistedFileID},
        {"unlisted FileID, hidden", 1, "", EGatherStop::unlistedFileID, 2},
        {"vanished dictionary, hidden", 1, "gone.txt", EGatherStop::unreadableDictionary, 2},
    };
    std::filesystem::create_directory(Path("folder"));
    for (const Case& c : cases) {
        // FileID 0 is always listed; the bad id gets an entry only when the case names a file. The
        // case with -5 does list it, and the lookup still reports it as unlisted.
        std::string descriptor = "[FileID]\n0=" + Path("dict0.txt") + "\n";
        if (!c.descriptorValue.empty())
            descriptor += std::to_string(c.badFileID) + "=" + Path(c.descriptorValue) + "\n";
        WriteFile("wdxindex.ini", descriptor);
        WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0},
                                           {0, 1, c.badFileID, c.badType},
                                           {Offset0("look up the"), 2, 0, 0}}));
        CCountingDoc doc;
        EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::done) << c.name;
        // Only the line before the bad posting arrives. The good posting after it is not reached,
        // even when the bad one is hidden.
        EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n"})) << c.name;
        EXPECT_FALSE(doc.m_bLookupBusy) << c.name;
        EXPECT_EQ(doc.m_gatherStop.reason, c.reason) << c.name;
        EXPECT_EQ(doc.m_gatherStop.fileID, c.badFileID) << c.name;
        EXPECT_EQ(doc.m_gatherStop.descriptorPath, Path("wdxindex.ini")) << c.name;
        // A path is recorded only if the descriptor supplied one; for an unlisted id it stays
        // empty.
        EXPECT_EQ(doc.m_gatherStop.dictionaryPath,
                  c.reason == EGatherStop::unreadableDictionary ? Path(c.descriptorValue) : "") << c.name;

        // The next lookup starts with a clean record.
        WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0}}));
        EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::done) << c.name;
        EXPECT_EQ(doc.m_gatherStop.reason, EGatherStop::none) << c.name;
    }
}

TEST_F(LookupTest, ApplicationProfileServesWithoutDescriptor)
{
    std::filesystem::remove(Path("wdxindex.ini"));
    // Without a descriptor the application profile's own FileID section supplies the dictionary
    // paths.
    ASSERT_TRUE(WriteProfileString("FileID", "1", Path("dict1.txt")));
    WriteIndex("a", MakeNode("apple", {{Offset1("two apples"), 2, 1, 0}}));
    CCountingDoc doc;
    // The capital is lowered before the lookup: the word is found in the file for "a" and under
    // "apple".
    EXPECT_EQ(LookupPickedWord(doc, Prefix(), "Apple").status, ELookupStatus::done);
    // An empty descriptor path stands for the application profile.
    EXPECT_EQ(doc.m_descriptorPath, "");
    EXPECT_EQ(doc.Lines(), (Lines{"two apples\r\n"}));
}

TEST_F(LookupTest, TruncatedIndexKeepsTheLinesGathered)
{
    // The tree has a single node, so its postings are the last thing stored and cutting the end
    // damages the second one.
    Bytes stored = StoreTree(MakeNode("apple", {{Offset0("apple n."), 1, 0, 0}, {Offset0("look up the"), 2, 0, 0}}));
    stored.resize(stored.size() - 8);  // inside the second posting
    WriteFile("$$TMP$$.a", stored);
    CCountingDoc doc;
    try {
        Lookup(doc, "apple");
        // Reached only if no exception was thrown, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
    }
    // Postings are turned into lines as they are read, so the first line is already there when the
    // second posting fails.
    EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n"}));
    EXPECT_FALSE(doc.m_bLookupBusy);
    // The list is refreshed on the way out of the error too, with the one line in it.
    EXPECT_EQ(doc.m_refreshes.back(), 1u);

    // The next lookup of the document runs normally.
    WriteIndex("a", MakeNode("apple", {{Offset1("one apple"), 1, 1, 0}}));
    Lookup(doc, "apple");
    EXPECT_EQ(doc.Lines(), (Lines{"one apple\r\n"}));
}

TEST_F(LookupTest, EmptyIndexFileIsAnEndOfFileError)
{
    // Even the version at the start of the file cannot be read here.
    WriteFile("$$TMP$$.a", std::string());
    CCountingDoc doc;
    EXPECT_THROW(Lookup(doc, "apple"), CFileException);
    EXPECT_FALSE(doc.m_bLookupBusy);
}

TEST_F(LookupTest, OtherVersionsAndMissingFiles)
{
    // The first byte of an index file holds the version, so changing it alone makes a well-formed
    // tree unacceptable.
    for (unsigned char version : {3, 5}) {
        Bytes stored = StoreTree(MakeNode("apple", {{0, 1, 0, 0}}));
        stored[0] = version;
        WriteFile("$$TMP$$.a", stored);

        CCountingDoc doc;
        doc.m_resultList.AddTail("kept\r\n");
        EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::wrongVersion);
        // A single-word lookup clears the list before it finds the wrong version, and it leaves
        // the message to its caller. The phrase lookup below keeps the list and shows the message
        // itself.
        EXPECT_TRUE(doc.m_resultList.IsEmpty());
        EXPECT_EQ(doc.m_nMessages, 0);

        doc.m_resultList.AddTail("kept\r\n");
        // LookupPhrase takes only the index file; the first word and the phrase must be set on the
        // document beforehand.
        doc.SetFirstWord("apple");
        doc.SetPhrase("apple n");
        EXPECT_EQ(doc.LookupPhrase(Path("$$TMP$$.a")), ELookupStatus::wrongVersion);
        EXPECT_EQ(doc.Lines(), (Lines{"kept\r\n"}));
        EXPECT_EQ(doc.m_nMessages, 1);
    }

    CCountingDoc doc;
    EXPECT_EQ(Lookup(doc, "zebra"), ELookupStatus::noIndexFile);
    // A missing index file still refreshes once, so the view follows the list.
    EXPECT_EQ(doc.m_refreshes.size(), 1u);
    EXPECT_FALSE(doc.m_bLookupBusy);
    WriteIndex("z", MakeNode("zebra", {{Offset1("one apple"), 1, 1, 0}}));
    EXPECT_EQ(Lookup(doc, "zebra"), ELookupStatus::done);
    EXPECT_EQ(doc.Lines(), (Lines{"one apple\r\n"}));
}

TEST_F(LookupTest, PhraseKeepsWholeWordLinesOnce)
{
    // The index gives the lines of the first word, and the phrase is then compared with the text
    // of each. "lookup" has no space, "look upon" goes on with a letter and "Look up with" differs
    // in case, so all three drop out. The line that contains the phrase twice is added once, and
    // its hidden posting adds nothing.
    WriteIndex("l", MakeNode("look", {{Offset0("look up the"), 2, 0, 0},
                                      {Offset0("lookup"), 3, 0, 0},
                                      {Offset0("look upon"), 4, 0, 0},
                                      {Offset0("Look up with"), 5, 0, 0},
                                      {Offset0("look up, then"), 6, 0, 0},
                                      {Offset0("look up, then"), 6, 0, 2}}));
    CCountingDoc doc;
    doc.m_resultList.AddTail("earlier\r\n");
    // The entry is lowered before it is split into first word and phrase, so "Look Up" matches the
    // lower-case lines.
    const CEntryOutcome outcome = LookupManualEntry(doc, Prefix(), "Look Up");
    EXPECT_EQ(outcome.result, EEntryResult::lookedUp);
    EXPECT_TRUE(outcome.phrase);
    EXPECT_STREQ(doc.m_firstWord, "look");
    EXPECT_STREQ(doc.m_phrase, "look up");
    // A phrase lookup adds to the list: the earlier line stays, unlike in a single-word lookup.
    EXPECT_EQ(doc.Lines(), (Lines{"earlier\r\n", "look up the word\r\n", "look up, then look up again\r\n"}));
}

TEST_F(LookupTest, ManualEntriesChooseTheLookup)
{
    WriteIndex("l", MakeNode("look", {{Offset0("look up the"), 2, 0, 0}}));
    // This word sorts after "look", so its node goes on the greater side of the root.
    auto dotted = MakeNode("look.", {{Offset0("lookup"), 3, 0, 0}});
    WriteIndex("l", [&] {
        auto root = MakeNode("look", {{Offset0("look up the"), 2, 0, 0}});
        root->m_pGreater = std::move(dotted);
        return root;
    }());
    struct Case {
        const char* entry;
        EEntryResult result;
        bool phrase;
        Lines lines;
    };
    // With "look" and "look." both in the index, the line found tells whether the full stop was
    // kept. An entry made of dots alone holds no word, and one that starts with a double-byte
    // character is turned away although letters follow.
    const Case cases[] = {
        {"look", EEntryResult::lookedUp, false, {"look up the word\r\n"}},
        {"LOOK.", EEntryResult::lookedUp, false, {"lookup\r\n"}},  // the full stop stays
        {"...", EEntryResult::noWord, false, {}},
        {"", EEntryResult::noWord, false, {}},
        {"\x82\xA0word", EEntryResult::doubleByte, false, {}},
    };
    for (const Case& c : cases) {
        CCountingDoc doc;
        const CEntryOutcome outcome = LookupManualEntry(doc, Prefix(), c.entry);
        EXPECT_EQ(outcome.result, c.result) << c.entry;
        EXPECT_EQ(outcome.phrase, c.phrase) << c.entry;
        EXPECT_EQ(doc.Lines(), c.lines) << c.entry;
    }
}

TEST_F(LookupTest, NestedLookupsAndTheBusyFlag)
{
    WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0}, {Offset1("one apple"), 1, 1, 0}}));
    WriteIndex("l", MakeNode("look", {{Offset0("look up the"), 2, 0, 0}}));
    CCountingDoc doc;
    std::vector<ELookupStatus> nested;
    bool inPhrase = false;
    doc.m_onPump = [&] {
        // Pump 1 belongs to the root node and pump 2 comes before the first line is added. The
        // phrase lookup raises the counter through the same callback, and inPhrase keeps those
        // pumps from starting lookups of their own.
        if (doc.m_nPumps != 2 || inPhrase)
            return;
        // A second single-word lookup is refused; a phrase lookup runs and
        // leaves the outer lookup's flag alone.
        nested.push_back(Lookup(doc, "look"));
        inPhrase = true;
        doc.SetFirstWord("look");
        doc.SetPhrase("look up");
        nested.push_back(doc.LookupPhrase(Path("$$TMP$$.l")));
        inPhrase = false;
        EXPECT_TRUE(doc.m_bLookupBusy);
        nested.push_back(Lookup(doc, "look"));
    };
    EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
    EXPECT_EQ(nested, (std::vector<ELookupStatus>{ELookupStatus::busy, ELookupStatus::done, ELookupStatus::busy}));
    EXPECT_FALSE(doc.m_bLookupBusy);
    // The phrase line comes first because it was added during a pump, before the outer lookup had
    // added its first line.
    EXPECT_EQ(doc.Lines(), (Lines{"look up the word\r\n", "apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "one apple\r\n"}));

    doc.m_onPump = nullptr;
    // With the outer lookup finished, the word that was refused twice is accepted.
    EXPECT_EQ(Lookup(doc, "look"), ELookupStatus::done);
    EXPECT_EQ(doc.Lines(), (Lines{"look up the word\r\n"}));
}

// The busy count: held by every load and lookup, nested ones included, and
// dropped on every way out.
TEST_F(LookupTest, BusyWhileLoadsAndLookupsRunNestedToo)
{
    WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0}, {Offset1("one apple"), 1, 1, 0}}));
    WriteIndex("l", MakeNode("look", {{Offset0("look up the"), 2, 0, 0}}));
    WriteFile("text.txt", std::string("one\ntwo\nthree\n"));
    CCountingDoc doc;
    std::vector<int> seen;
    bool nested = false;
    doc.m_onPump = [&] {
        seen.push_back(doc.GetBusyCount());
        // The flag is set before the nested calls, which pump through this same callback and must
        // not start another round.
        if (nested || doc.m_nPumps != 2)
            return;
        nested = true;
        doc.SetFirstWord("look");
        doc.SetPhrase("look up");
        doc.LookupPhrase(Path("$$TMP$$.l"));
        doc.LoadTextFile(Path("text.txt"));
    };
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
    EXPECT_FALSE(doc.IsBusy());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], 1);  // the outer lookup
    // Entries 0 and 1 come from the outer lookup, for its root and its first posting. Entry 2 is
    // the first pump of the phrase lookup, started within the second.
    EXPECT_EQ(seen[2], 2);  // inside it, the phrase lookup
    // The phrase lookup and the text load run one after the other, so the count falls back to 1
    // between them and does not reach 3.
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 2);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), 0) == seen.end()) << "a pump outside any load or lookup";

    // A lookup that ends in an error leaves the count as it found it.
    Bytes stored = StoreTree(MakeNode("apple", {{Offset0("apple n."), 1, 0, 0}, {Offset0("look up the"), 2, 0, 0}}));
    stored.resize(stored.size() - 8);
    WriteFile("$$TMP$$.a", stored);
    doc.m_onPump = nullptr;
    EXPECT_THROW(Lookup(doc, "apple"), CFileException);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_EQ(doc.GetBusyCount(), 0);
    // A text file that cannot be opened is reported by the return value, and the count is released
    // here as well.
    EXPECT_FALSE(doc.LoadTextFile(Path("absent.txt")));
    EXPECT_EQ(doc.GetBusyCount(), 0);
}

// Both lists pump through the document's hook.
TEST_F(LookupTest, BothListsPumpThroughTheDocument)
{
    CCountingDoc doc;
    for (CSortedStringList* list : {&doc.m_resultList, &doc.m_textList}) {
        list->AddTail("a");
        list->AddTail("c");
        // Both lists share the document's counter, so only the difference over this one call is
        // checked.
        const int before = doc.m_nPumps;
        list->AddSorted("b");
        EXPECT_EQ(doc.m_nPumps - before, 2);
    }
}

// A lookup reads the descriptor once, with its index file: one replaced in
// the middle of a lookup is not that lookup's, and the next lookup reads the
// new one, even when only its inode or only its time tells it apart.
TEST_F(LookupTest, ADescriptorChangedWithinALookupIsSeenByTheNext)
{
    WriteFile("dict2.txt", "six apples\r\n");
    WriteIndex("a", MakeNode("apple", {{Offset0("apple n."), 1, 0, 0}, {Offset1("one apple"), 1, 1, 0}}));
    const std::string descriptor = Path("wdxindex.ini");
    // Sets the access and modification times of a file to a whole second, so that a test decides
    // what the time can reveal.
    const auto setOldTime = [&](const std::string& path, std::time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    std::time_t start = std::time(nullptr) - 3600;  // long settled
    // FileID 1 now leads to dict2.txt. Its name is as long as dict1.txt, so this entry does not
    // change the size of the descriptor.
    const std::string changed = "[FileID]\n0=" + Path("dict0.txt") + "\n1=" + Path("dict2.txt") + "\n";

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas hold start by reference and use the value set in the loop for their round.
    // Renaming another file over the descriptor gives it a new inode with the old time; rewriting
    // it in place keeps the inode and sets another time.
    const Case cases[] = {
        {"NewInodeSameSizeAndTime", [&] {
             WriteFile("descriptor.new", changed);
             setOldTime(Path("descriptor.new"), start);
             std::filesystem::rename(Path("descriptor.new"), descriptor);
         }},
        {"SameInodeOtherTime", [&] {
             WriteFile("wdxindex.ini", changed);
             setOldTime(descriptor, start - 30);
         }},
    };
    for (const Case& c : cases) {
        WriteDescriptor({"dict0.txt", "dict1.txt"});
        // Moves on by 60 seconds each round. The second case sets a time 30 seconds back, which
        // lies halfway between two rounds and so matches neither.
        setOldTime(descriptor, start += 60);  // a time no earlier file had
        CCountingDoc doc;
        // This first lookup makes the document read the original descriptor, so that there is
        // something outdated to hold on to.
        ASSERT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
        ASSERT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "one apple\r\n"})) << c.name;

        // The second posting's pump comes before its dictionary is looked up.
        doc.m_onPump = [&] {
            if (doc.m_nPumps == 2)
                c.change();
        };
        // Counting starts again, so that the change happens during the next lookup and not by the
        // count of the one before.
        doc.m_nPumps = 0;
        ASSERT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
        EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "one apple\r\n"})) << c.name;
        // Without this the descriptor would be changed a second time, during the lookup that is
        // meant to read the new one.
        doc.m_onPump = nullptr;
        ASSERT_EQ(Lookup(doc, "apple"), ELookupStatus::done);
        // Only the second line differs, which shows that the new descriptor was read and that
        // FileID 0 still leads to the same dictionary.
        EXPECT_EQ(doc.Lines(), (Lines{"apple n. \x82\xE8\x82\xF1\x82\xB2\r\n", "six apples\r\n"})) << c.name;
    }
}

}  // namespace
