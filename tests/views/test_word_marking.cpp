// The looked-up word marked in the result pane, and what the message pane
// says after a lookup, end to end from a double-click in the text pane.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "pane_fixture.h"
#include "ui/status_message.h"
#include "views/lookup_report.h"

namespace {

using Lines = std::vector<std::string>;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// Each test sets its options and dialog answers, calls MakePanes, drives a lookup by mouse, then
// checks the result lines, the words kept for marking, the status messages or the pixels of a
// grabbed pane. The pixel checks rest on Cells, which works out where a stretch of text was drawn.
class WordMarkingTest : public CPaneTest {
protected:
    void SetUp() override
    {
        CPaneTest::SetUp();
        UseDictionary(m_dict);
        WriteFile("$$TMP$$.h", StoreTree(MakeNode("harbour", {{Offset(kLine1), 1, 0, 0}, {Offset(kLine2), 2, 0, 0}})));
        WriteFile("$$TMP$$.o", StoreTree(MakeNode("of", {{Offset(kLine2), 2, 0, 0}, {Offset(kLine3), 3, 0, 0}})));
    }

    // Marks drawn red on white, so a pixel tells marked from unmarked.
    static void UseRedHighlight()
    {
        // The profile value holds red in its low byte, so 255 is the colour that kRed spells as
        // qRgb(255, 0, 0). A failed ASSERT here leaves just this helper; the calling test runs on.
        ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));
        ASSERT_TRUE(WriteProfileString("Color", "HlBkColor", "16777215"));
    }

    // Byte position of a line in the dictionary, taken by search so that the index follows when a
    // line is edited. With the present lines it gives 0, 36 (34 bytes and CR LF) and 61 (23 more
    // and CR LF). A text not in the dictionary would come out as -1.
    std::int32_t Offset(const char* line) const { return static_cast<std::int32_t>(m_dict.find(line)); }

    // Copies the entries into strings, so the comparison does not depend on the document's list
    // staying as it is. Entries keep their own CR LF, hence the "\r\n" in the expected lines.
    Lines Results() const
    {
        Lines lines;
        for (std::string_view entry : m_pDoc->m_resultList)
            lines.emplace_back(entry);
        return lines;
    }

    // Double-clicks the first word of text row 0.
    void LookUp(const std::string& text, Qt::MouseButton button = Qt::LeftButton)
    {
        SetText({text});
        Settle();
        const int h = m_pText->GetTextMetrics().tmHeight;
        // Two pixels in and half a row down, past the one pixel above row 0, so the click falls on
        // the first character whatever the font height.
        QTest::mouseDClick(m_pText->viewport(), button, Qt::NoModifier, QPoint(2, 1 + h / 2));
        Settle();
    }

    // The cells of `bytes` on result row `row`, `before` being the bytes left
    // of them, one pixel in from each side so that rounding does not count.
    QRect Cells(int row, const std::string& before, const std::string& bytes) const
    {
        // Both edges are measured from the start of the row, so the result holds only while the
        // pane is not scrolled. With a row height of 16, row 1 gives a top of 1 + 16 + 1 = 18 and
        // a height of 14.
        const QFontMetrics fm(*m_pResult->GetDisplayFont(), m_pResult->viewport());
        const int h = m_pResult->GetTextMetrics().tmHeight;
        const int x0 = fm.horizontalAdvance(QString::fromStdString(before));
        const int x1 = fm.horizontalAdvance(QString::fromStdString(before + bytes));
        return QRect(x0 + 1, 1 + row * h + 1, x1 - x0 - 2, h - 2);
    }

    static void Keep(const QImage& image, const char* name)
    {
        // Without the environment variable nothing is written. The result of save is ignored, so a
        // folder that does not exist does not fail a test.
        if (const char* dir = std::getenv("ZELMORA_GRAB_DIR"))
            image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }

    static constexpr const char* kLine1 = "harbour n. a HARBOUR; Harbour-side";
    static constexpr const char* kLine2 = "harbours of the harbour";
    static constexpr const char* kLine3 = "of course";
    const std::string m_dict = std::string(kLine1) + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n";
    CStatusRecorder m_recorder;
    // Refers into m_recorder and so has to be declared after it, as members are initialised in the
    // order of declaration.
    std::vector<std::string>& m_status = m_recorder.m_messages;
};

// The 0.4 limit asks for a red ground behind the letters, which red strokes alone would hardly
// reach; 0.0 on the neighbouring cells shows that a mark ends exactly at the word.
TEST_F(WordMarkingTest, EveryWholeWordOccurrenceIsDrawnInTheHighlightColours)
{
    UseRedHighlight();
    MakePanes();
    LookUp("Harbour lights");
    ASSERT_EQ(Results(), (Lines{std::string(kLine1) + "\r\n", std::string(kLine2) + "\r\n"}));
    const QImage image = Grab(*m_pResult);
    Keep(image, "marked-result-pane");

    // Row 0: three whole-word occurrences in any case (white capitals cover
    // more of their cells); the word before a hyphen is whole too.
    EXPECT_GT(ShareOf(image, Cells(0, "", "harbour"), kRed), 0.4);
    EXPECT_GT(ShareOf(image, Cells(0, "harbour n. a ", "HARBOUR"), kRed), 0.4);
    EXPECT_GT(ShareOf(image, Cells(0, "harbour n. a HARBOUR; ", "Harbour"), kRed), 0.4);
    EXPECT_EQ(ShareOf(image, Cells(0, "harbour", " n. a "), kRed), 0.0);
    EXPECT_EQ(ShareOf(image, Cells(0, "harbour n. a HARBOUR; Harbour", "-side"), kRed), 0.0);
    // Row 1: "harbours" holds the word but not as a whole word.
    EXPECT_EQ(ShareOf(image, Cells(1, "", "harbours"), kRed), 0.0);
    EXPECT_GT(ShareOf(image, Cells(1, "harbours of the ", "harbour"), kRed), 0.4);
}

TEST_F(WordMarkingTest, OnlyTheDrawingChangesNotTheLinesNorTheSavedFile)
{
    UseRedHighlight();
    MakePanes();
    LookUp("harbour");
    ASSERT_EQ(m_pDoc->m_markedWords, (Lines{"harbour"}));
    const Lines expected{std::string(kLine1) + "\r\n", std::string(kLine2) + "\r\n"};
    EXPECT_EQ(Results(), expected);

    m_pDoc->SaveResults(Path("saved.txt"));
    std::ifstream in(Path("saved.txt"), std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each entry followed by CR LF, as the document always saves.
    EXPECT_EQ(saved, expected[0] + "\r\n" + expected[1] + "\r\n");
}

// A reversed mark is mostly black ground, above 0.6, while plain black letters on white stay below
// 0.4. The gap between the limits leaves room for differences between fonts.
TEST_F(WordMarkingTest, WithTheDefaultColoursAMarkIsDrawnReversed)
{
    // The highlight colours then equal the normal ones; a mark in them could
    // not be seen.
    MakePanes();
    LookUp("harbour");
    const QImage image = Grab(*m_pResult);
    EXPECT_GT(ShareOf(image, Cells(1, "harbours of the ", "harbour"), kBlack), 0.6);
    EXPECT_LT(ShareOf(image, Cells(1, "", "harbours"), kBlack), 0.4);
}

TEST_F(WordMarkingTest, APhraseIsMarkedWhole)
{
    UseRedHighlight();
    // Stands in for the dialog that the right button brings up: the phrase returned here is looked
    // up instead of the word clicked. Its capitals show that the marked words are kept in lower
    // case.
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("Of the Harbour"); };
    MakePanes();
    LookUp("of", Qt::RightButton);
    ASSERT_EQ(Results(), (Lines{std::string(kLine2) + "\r\n"}));
    EXPECT_EQ(m_pDoc->m_markedWords, (Lines{"of the harbour"}));
    const QImage image = Grab(*m_pResult);
    EXPECT_GT(ShareOf(image, Cells(0, "harbours ", "of the harbour"), kRed), 0.4);
    EXPECT_EQ(ShareOf(image, Cells(0, "", "harbours"), kRed), 0.0);
}

TEST_F(WordMarkingTest, APhraseAddsToTheLinesThereAndTheirMarksStay)
{
    UseRedHighlight();
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("of course"); };
    MakePanes();
    LookUp("harbour");
    LookUp("of", Qt::RightButton);
    const Lines expected{std::string(kLine1) + "\r\n", std::string(kLine2) + "\r\n", std::string(kLine3) + "\r\n"};
    ASSERT_EQ(Results(), expected);
    // The words pile up in lookup order along with the appended lines, so rows from the earlier
    // lookup can still be marked.
    EXPECT_EQ(m_pDoc->m_markedWords, (Lines{"harbour", "of course"}));
    const QImage image = Grab(*m_pResult);
    EXPECT_GT(ShareOf(image, Cells(0, "", "harbour"), kRed), 0.4);
    EXPECT_GT(ShareOf(image, Cells(2, "", "of course"), kRed), 0.4);
    // "of" alone was not looked up.
    EXPECT_EQ(ShareOf(image, Cells(1, "harbours ", "of"), kRed), 0.0);
    // A single word empties the list and starts the marks afresh.
    LookUp("harbour");
    EXPECT_EQ(m_pDoc->m_markedWords, (Lines{"harbour"}));
}

TEST_F(WordMarkingTest, AnInflectedLookupMarksTheBaseForm)
{
    UseRedHighlight();
    MakePanes();
    LookUp("Harbours here");
    ASSERT_EQ(Results().size(), 2u);
    // The base form is what gets marked, not the word clicked. Whole-word matching then leaves
    // "harbours" on row 1 plain although it was the word in the text.
    EXPECT_EQ(m_pDoc->m_markedWords, (Lines{"harbour"}));
    const QImage image = Grab(*m_pResult);
    EXPECT_GT(ShareOf(image, Cells(0, "", "harbour"), kRed), 0.4);
    EXPECT_EQ(ShareOf(image, Cells(1, "", "harbours"), kRed), 0.0);
    EXPECT_EQ(m_status, (Lines{"harbours \u2192 harbour: 2 行"}));
}

// The occurrence looked up is marked in the text too, until the next lookup.
TEST_F(WordMarkingTest, TheTextPaneMarksTheOccurrenceLookedUp)
{
    UseRedHighlight();
    MakePanes();
    SetText({"the harbour of harbour town"});
    Settle();
    const QFontMetricsF fm(*m_pText->GetDisplayFont(), m_pText->viewport());
    const int h = m_pText->GetTextMetrics().tmHeight;
    // Works in fractions of a pixel, rounding inwards. From 40.3 to 82.9 it starts at 41 + 1 = 42
    // and is 42 - 2 = 40 wide, so it ends at pixel 81, inside the word.
    auto cells = [&](const char* before, const char* word) {
        const qreal x0 = fm.horizontalAdvance(QString::fromLatin1(before));
        const qreal x1 = fm.horizontalAdvance(QString::fromLatin1(before) + QLatin1String(word));
        return QRect(qCeil(x0) + 1, 2, static_cast<int>(x1 - x0) - 2, h - 2);
    };
    const QRect second = cells("the harbour of ", "harbour");
    const QRect first = cells("the ", "harbour");
    const QRect of = cells("the harbour ", "of");
    // Clicking the second of two equal words tells a mark kept by position from one found by
    // searching for the word.
    QTest::mouseDClick(m_pText->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    Settle();
    QImage image = Grab(*m_pText);
    Keep(image, "text-pane-mark");
    EXPECT_GT(ShareOf(image, second, kRed), 0.5);
    EXPECT_EQ(ShareOf(image, first, kRed), 0.0);

    QTest::mouseDClick(m_pText->viewport(), Qt::LeftButton, Qt::NoModifier, of.center());
    Settle();
    image = Grab(*m_pText);
    EXPECT_GT(ShareOf(image, of, kRed), 0.5);
    EXPECT_EQ(ShareOf(image, second, kRed), 0.0);

    // Off, and on a text opened anew, nothing is marked.
    ASSERT_TRUE(WriteProfileInt("Option", "MarkWord", 0));
    m_pText->viewport()->repaint();
    EXPECT_EQ(ShareOf(Grab(*m_pText), of, kRed), 0.0);
    // Switched on again before the new text is set, so that the missing mark is due to the new
    // text and not to the option.
    ASSERT_TRUE(WriteProfileInt("Option", "MarkWord", 1));
    SetText({"the harbour of harbour town"});
    Settle();
    EXPECT_EQ(ShareOf(Grab(*m_pText), of, kRed), 0.0);
}

TEST_F(WordMarkingTest, WithMarkWordOffNothingIsMarked)
{
    UseRedHighlight();
    ASSERT_TRUE(WriteProfileInt("Option", "MarkWord", 0));
    MakePanes();
    LookUp("harbour");
    const QImage image = Grab(*m_pResult);
    EXPECT_EQ(ShareOf(image, QRect(0, 0, image.width(), image.height()), kRed), 0.0);
    // Switched on again, the next paint marks.
    ASSERT_TRUE(WriteProfileInt("Option", "MarkWord", 1));
    // No second lookup is made: the words must have been kept while marking was off, and the
    // option must be read when painting.
    m_pResult->viewport()->update();
    Settle();
    EXPECT_GT(ShareOf(Grab(*m_pResult), Cells(0, "", "harbour"), kRed), 0.4);
}

TEST_F(WordMarkingTest, ALookupThatDidNotRunKeepsTheMarks)
{
    MakePanes();
    LookUp("harbour");
    ASSERT_EQ(m_pDoc->m_markedWords, (Lines{"harbour"}));
    // A double-byte word is not looked up: the results and their marks stay.
    LookUp("\x8D\x60 harbour");
    EXPECT_EQ(Results().size(), 2u);
    EXPECT_EQ(m_pDoc->m_markedWords, (Lines{"harbour"}));
}

// --- the message pane after a lookup -----------------------------------------

struct CStatusCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* text;       // the text pane's line; its first word is double-clicked
    int inflections;        // Option/Inflections
    int lookupMessage;      // Option/LookupMessage
    const char* expected;   // the message; "" for none
};

// "harbourless" has an index file to look in but no entry, which counts as 0 lines and not as an
// error. "harbours" is found through its base form, so with inflections off it finds nothing. With
// the message off, a base form that stood in is still named, without the count, and a missing
// index file goes unreported.
const CStatusCase kStatusCases[] = {
    {"WordAndLineCount", "harbour", 1, 1, "harbour: 2 行"},
    {"LowerCasedAsLookedUp", "HARBOUR", 1, 1, "harbour: 2 行"},
    {"NothingFound", "harbourless", 1, 1, "harbourless: 0 行"},
    {"BaseFormsThatStoodIn", "harbours", 1, 1, "harbours \u2192 harbour: 2 行"},
    {"InflectionsOff", "harbours", 0, 1, "harbours: 0 行"},
    {"MessageOffStillNamesTheBaseForms", "harbours", 1, 0, "harbours \u2192 harbour"},
    {"MessageOffSaysNothingElse", "harbour", 1, 0, ""},
    {"AllOffAsBefore", "harbours", 0, 0, ""},
    {"MessageOffNoIndexFileSilent", "zebra", 1, 0, ""},
};

class LookupStatusTest : public WordMarkingTest, public ::testing::WithParamInterface<CStatusCase> {};

TEST_P(LookupStatusTest, TheMessagePaneTellsWhatTheLookupFound)
{
    const CStatusCase& c = GetParam();
    ASSERT_TRUE(WriteProfileInt("Option", "Inflections", c.inflections));
    ASSERT_TRUE(WriteProfileInt("Option", "LookupMessage", c.lookupMessage));
    MakePanes();
    LookUp(c.text);
    // One beep is expected in each case, whether or not anything was found or reported.
    EXPECT_EQ(m_feedback.m_nBeeps, 1);
    // An empty expectation means no message at all, not an empty one. The streamed front() is
    // evaluated only when the check fails, when there is a message to show.
    if (*c.expected == '\0')
        EXPECT_TRUE(m_status.empty()) << m_status.front();
    else
        EXPECT_EQ(m_status, (Lines{c.expected}));
}

INSTANTIATE_TEST_SUITE_P(Lookups, LookupStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordMarkingTest, AnIndexFileThatCannotBeOpenedIsNamed)
{
    MakePanes();
    LookUp("zebra");
    EXPECT_EQ(m_status, (Lines{"zebra: インデックスファイル " + Prefix() + "$$TMP$$.z を開けません"}));
}

TEST_F(WordMarkingTest, AFolderWithoutItsSlashIsNamedWithTheHint)
{
    const std::string dir = Prefix() + "idx";
    // The folder has to exist for the hint. The index name is put straight behind the setting,
    // giving "idx$$TMP$$.z" beside the folder instead of a file inside it.
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteProfileString("Index", "Dir", dir));
    MakePanes();
    LookUp("Zebra");
    EXPECT_EQ(m_status, (Lines{"zebra: インデックスファイル " + dir + "$$TMP$$.z を開けません (" + dir +
                               " はフォルダです。インデックスのディレクトリには末尾の / が必要です: " + dir +
                               "/ と設定してください)"}));
}

TEST_F(WordMarkingTest, AnIndexOfAnotherVersionIsNamed)
{
    // Replaces the h index from SetUp with a single byte. The file opens, so the message must
    // differ both from the one for a missing file and from a count of 0 lines.
    WriteFile("$$TMP$$.h", std::string("\x03", 1));
    MakePanes();
    LookUp("harbour");
    EXPECT_EQ(m_status, (Lines{"harbour: インデックスファイル " + Prefix() + "$$TMP$$.h は対応していないバージョンです"}));
}

TEST_F(WordMarkingTest, APhraseTellsTheLinesThatHoldIt)
{
    m_dialogs.m_manual = [](const std::string&) { return std::optional<std::string>("of the harbour"); };
    MakePanes();
    LookUp("x", Qt::RightButton);
    EXPECT_EQ(m_status, (Lines{"of the harbour: 1 行"}));
}

}  // namespace
