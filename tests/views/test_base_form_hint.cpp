// The hint of a base form with more lines after a lookup that found some,
// and the command that adds its lines, on the real panes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pane_fixture.h"
#include "ui/resource.h"
#include "ui/status_message.h"

namespace {

using Lines = std::vector<std::string>;

// The same colour as the "255" written to the profile in SetUp, seen as a QRgb; the two must
// change together.
const QRgb kRed = qRgb(255, 0, 0);

// Puts a four-line dictionary and a hand-built index tree on disk before each test. The panes are
// left to the test, which may first write more profile options.
class BaseFormHintTest : public CPaneTest {
protected:
    void SetUp() override
    {
        // Has to come first: it prepares the temporary folder and the profile that the lines below
        // write into.
        CPaneTest::SetUp();
        UseDictionary(m_dict);
        // "exits" has one line, its base form "exit" three.
        std::unique_ptr<CINode> root = MakeNode("exits", {{Offset(kExits), 1, 0, 0}});
        // "exit" hangs on the less side because it sorts before "exits". The second number of each
        // entry is the line's place in m_dict, counted from 1.
        root->m_pLess = MakeNode("exit", {{Offset(kNoun), 2, 0, 0}, {Offset(kVerb), 3, 0, 0}, {Offset(kPoll), 4, 0, 0}});
        WriteFile("$$TMP$$.e", StoreTree(std::move(root)));
        // Red on white, so a pixel tells marked from unmarked.
        ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "255"));
        // Profile colours are decimal COLORREF values: 16777215 is 0xFFFFFF, white.
        ASSERT_TRUE(WriteProfileString("Color", "HlBkColor", "16777215"));
    }

    // Byte offset of a line in the dictionary. The first line has 17 characters and a two-byte
    // line end, so kNoun starts at 19, kVerb at 38 and kPoll at 56. Text not found would give -1.
    std::int32_t Offset(const char* line) const { return static_cast<std::int32_t>(m_dict.find(line)); }

    // Copies the entries into strings of their own, so the result stays valid when the list
    // changes later. Line ends are kept, which is why the expected lines carry "\r\n".
    Lines Results() const
    {
        Lines lines;
        for (std::string_view entry : m_pDoc->m_resultList)
            lines.emplace_back(entry);
        return lines;
    }

    // Looks up the first word of the text by a real double click, so MakePanes must have run. The
    // text is settled before the click and the result after it.
    void LookUp(const std::string& text)
    {
        SetText({text});
        Settle();
        const int h = m_pText->GetTextMetrics().tmHeight;
        // Two pixels in and half a row down lands on the first character of the first row, so
        // "exits here" looks up "exits".
        QTest::mouseDClick(m_pText->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 1 + h / 2));
        Settle();
    }

    // The cells of `bytes` at the start of result row `row`, one pixel in.
    QRect Cells(int row, const std::string& bytes) const
    {
        const QFontMetrics fm(*m_pResult->GetDisplayFont(), m_pResult->viewport());
        const int h = m_pResult->GetTextMetrics().tmHeight;
        // Rows start one pixel down, and one more is trimmed on each side to keep clear of
        // neighbouring cells. With a row height of 16, row 3 gives y = 50 and a height of 14.
        return QRect(1, 1 + row * h + 1, fm.horizontalAdvance(QString::fromStdString(bytes)) - 2, h - 2);
    }

    static void Keep(const QImage& image, const char* name)
    {
        // Images are written just when the variable is set; an ordinary run leaves no files
        // behind.
        if (const char* dir = std::getenv("ZELMORA_GRAB_DIR"))
            image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }

    static constexpr const char* kExits = "exits n. ways out";
    static constexpr const char* kNoun = "exit n. a way out";
    static constexpr const char* kVerb = "exit v. to leave";
    static constexpr const char* kPoll = "exit poll n. a survey";
    const std::string m_dict = std::string(kExits) + "\r\n" + kNoun + "\r\n" + kVerb + "\r\n" + kPoll + "\r\n";
    // Built with the fixture, before SetUp, so status messages from the very start of the test are
    // caught.
    CStatusRecorder m_recorder;
    std::vector<std::string>& m_status = m_recorder.m_messages;
};

TEST_F(BaseFormHintTest, TheHintNamesTheBaseFormAndTheCommandAddsItsLinesMarked)
{
    MakePanes();
    // Comparing with an optional that holds false also rules out an empty one: the document must
    // answer for the command, and answer no.
    EXPECT_EQ(m_pDoc->OnUpdateCommand(ID_BASE_FORM_LOOKUP), std::optional<bool>(false));
    LookUp("exits here");
    // Later checks count on this single line being row 0, so the test stops if it is not.
    ASSERT_EQ(Results(), (Lines{std::string(kExits) + "\r\n"}));
    EXPECT_EQ(m_status, (Lines{"exits: 1 行 — 基本形 exit: 3 行"}));
    ASSERT_EQ(m_pDoc->OnUpdateCommand(ID_BASE_FORM_LOOKUP), std::optional<bool>(true));

    ASSERT_TRUE(m_pDoc->OnCommand(ID_BASE_FORM_LOOKUP));
    Settle();
    EXPECT_EQ(Results(), (Lines{std::string(kExits) + "\r\n", std::string(kNoun) + "\r\n",
                                std::string(kVerb) + "\r\n", std::string(kPoll) + "\r\n"}));
    // The added word joins the first one and does not replace it, which keeps row 0 marked in the
    // image checks below.
    EXPECT_EQ(m_pDoc->m_markedWords, (Lines{"exits", "exit"}));
    EXPECT_EQ(m_status.back(), "基本形 exit: 3 行を加えました");
    // Once added, the hint is spent.
    EXPECT_EQ(m_pDoc->OnUpdateCommand(ID_BASE_FORM_LOOKUP), std::optional<bool>(false));

    const QImage image = Grab(*m_pResult);
    Keep(image, "base-form-added");
    EXPECT_GT(ShareOf(image, Cells(0, "exits"), kRed), 0.4);  // the word's own line keeps its mark
    EXPECT_GT(ShareOf(image, Cells(1, "exit"), kRed), 0.4);
    EXPECT_GT(ShareOf(image, Cells(3, "exit"), kRed), 0.4);

    // A new lookup starts afresh: the word with no base form of more lines gives no hint.
    LookUp("exit");
    EXPECT_EQ(m_status.back(), "exit: 3 行");
    EXPECT_EQ(m_pDoc->OnUpdateCommand(ID_BASE_FORM_LOOKUP), std::optional<bool>(false));
}

// One setting of the three switches with its outcome. An empty expected text means no status
// message at all, and bCommand stands both for the command being enabled and for it adding lines.
struct CHintSwitchCase {
    const char* name;
    int baseFormHint;
    int inflections;
    int lookupMessage;
    const char* expected;
    bool bCommand;
};

class BaseFormHintSwitchTest : public BaseFormHintTest, public ::testing::WithParamInterface<CHintSwitchCase> {};

TEST_P(BaseFormHintSwitchTest, TheSwitchesDecide)
{
    const CHintSwitchCase& c = GetParam();
    // The options are written before the panes are made and the lookup runs, so both see this
    // case's values.
    ASSERT_TRUE(WriteProfileInt("Option", "BaseFormHint", c.baseFormHint));
    ASSERT_TRUE(WriteProfileInt("Option", "Inflections", c.inflections));
    ASSERT_TRUE(WriteProfileInt("Option", "LookupMessage", c.lookupMessage));
    MakePanes();
    LookUp("exits");
    EXPECT_EQ(Results().size(), 1u);
    // The streamed front() is evaluated only when the check fails, that is when the list is not
    // empty, so it is never called on an empty list.
    if (*c.expected == '\0')
        EXPECT_TRUE(m_status.empty()) << m_status.front();
    else
        EXPECT_EQ(m_status, (Lines{c.expected}));
    EXPECT_EQ(m_pDoc->OnUpdateCommand(ID_BASE_FORM_LOOKUP), std::optional<bool>(c.bCommand));
    // Without a hint the command does nothing.
    m_pDoc->OnCommand(ID_BASE_FORM_LOOKUP);
    // With a hint the three "exit" lines join the one already there, 1 + 3 = 4; without one the
    // count stays at 1.
    EXPECT_EQ(Results().size(), c.bCommand ? 4u : 1u);
}

// Switching the lookup message off drops the word's own count but leaves the hint, so silence
// needs both off. The inflections switch takes the hint away even with the hint switch on.
const CHintSwitchCase kSwitchCases[] = {
    {"On", 1, 1, 1, "exits: 1 行 — 基本形 exit: 3 行", true},
    {"HintOffAsBefore", 0, 1, 1, "exits: 1 行", false},
    {"InflectionsOffNoHint", 1, 0, 1, "exits: 1 行", false},
    {"MessageOffStillNamesTheBaseForm", 1, 1, 0, "exits — 基本形 exit: 3 行", true},
    {"AllOffAsBefore", 0, 1, 0, "", false},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Switches, BaseFormHintSwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
