// What assistive technology reads from the panes: their names and roles, the
// visible rows as text (with WholeText off; the whole list is read in
// test_pane_whole_text.cpp), and where each character is on the screen.
#include <QAccessible>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "pane_fixture.h"
#include "profile/reading_options.h"

namespace {

class PaneAccessibilityTest : public CPaneTest {
protected:
    static QAccessibleInterface* Accessible(CLinePane& pane)
    {
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(&pane);
        EXPECT_NE(pInterface, nullptr);
        return pInterface;
    }
    static QAccessibleTextInterface* Text(CLinePane& pane)
    {
        QAccessibleInterface* pInterface = Accessible(pane);
        QAccessibleTextInterface* pText = pInterface ? pInterface->textInterface() : nullptr;
        EXPECT_NE(pText, nullptr);
        return pText;
    }
    static QString AllText(CLinePane& pane)
    {
        QAccessibleTextInterface* pText = Text(pane);
        return pText ? pText->text(0, pText->characterCount()) : QString();
    }
};

TEST_F(PaneAccessibilityTest, BothPanesAreNamedReadOnlyTexts)
{
    MakePanes();
    struct {
        CLinePane* pPane;
        const char* name;
    } const rows[] = {{m_pText.get(), "テキスト"}, {m_pResult.get(), "辞書引きの結果"}};
    for (const auto& row : rows) {
        QAccessibleInterface* pInterface = Accessible(*row.pPane);
        ASSERT_NE(pInterface, nullptr) << row.name;
        EXPECT_EQ(pInterface->text(QAccessible::Name), QString::fromUtf8(row.name));
        EXPECT_EQ(pInterface->role(), QAccessible::EditableText) << row.name;
        EXPECT_TRUE(pInterface->state().readOnly) << row.name;
        EXPECT_TRUE(pInterface->state().multiLine) << row.name;
        EXPECT_EQ(Text(*row.pPane)->characterCount(), 0) << row.name << ": an empty list shows no text";
        EXPECT_EQ(row.pPane->verticalScrollBar()->accessibleName(), QString::fromUtf8(row.name) + "の縦スクロールバー");
        EXPECT_EQ(row.pPane->horizontalScrollBar()->accessibleName(),
                  QString::fromUtf8(row.name) + "の横スクロールバー");
    }
}

TEST_F(PaneAccessibilityTest, TheTextIsTheVisibleRowsAsPainted)
{
    MakePanes();
    // CP932 decoded, ESC bytes left out (they take no width), a tab kept as
    // the one cell it is drawn as; the result pane leaves out each CR LF.
    SetText({"plain line", "\x93\xfa\x96\x7b\x8c\xea and ESC\x1bmarked\x1b", "tab\there"});
    SetResults({"harbour /\x8d\x60/\r\n", "look up /\x92\xb2\x82\xd7\x82\xe9/\r\n"});
    Settle();
    EXPECT_EQ(AllText(*m_pText), QString::fromUtf8("plain line\n日本語 and ESCmarked\ntab\there"));
    EXPECT_EQ(AllText(*m_pResult), QString::fromUtf8("harbour /港/\nlook up /調べる/"));
    EXPECT_EQ(Accessible(*m_pResult)->text(QAccessible::Value), AllText(*m_pResult));
}

TEST_F(PaneAccessibilityTest, AScrolledPaneExposesTheRowsInView)
{
    ASSERT_TRUE(SetReadingOption(EReadingOption::readWholeText, false));
    MakePanes();
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back("line " + std::to_string(i));
    SetText(lines);
    Settle();
    const int h = m_pText->GetTextMetrics().tmHeight;
    ASSERT_GT(h, 0);
    // Row k spans [1 + k h, 1 + (k + 1) h): at y = 1 + 50 h row 50 is the
    // first one in view, and the rows that fit below it follow.
    m_pText->verticalScrollBar()->setValue(1 + 50 * h);
    Settle();
    const QStringList rows = AllText(*m_pText).split(QLatin1Char('\n'));
    const int height = m_pText->viewport()->height();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front(), QStringLiteral("line 50"));
    EXPECT_EQ(rows.size(), (height + h - 1) / h);
    EXPECT_EQ(rows.back(), QStringLiteral("line %1").arg(50 + rows.size() - 1));

    // One pixel further, row 50 is still partly in view; a whole row further
    // it is gone.
    m_pText->verticalScrollBar()->setValue(1 + 50 * h + h - 1);
    EXPECT_TRUE(AllText(*m_pText).startsWith(QStringLiteral("line 50\n")));
    m_pText->verticalScrollBar()->setValue(1 + 51 * h);
    EXPECT_TRUE(AllText(*m_pText).startsWith(QStringLiteral("line 51\n")));
}

TEST_F(PaneAccessibilityTest, CharacterPlacesMatchThePaintedLayout)
{
    MakePanes();
    SetText({"abc\x1b" "def\x1bghi", "\x93\xfa\x96\x7b x"});
    Settle();
    QAccessibleTextInterface* pText = Text(*m_pText);
    ASSERT_NE(pText, nullptr);
    const QFontMetrics fm = Metrics(*m_pText);
    const int h = m_pText->GetTextMetrics().tmHeight;
    const QPoint origin = m_pText->viewport()->mapToGlobal(QPoint(0, 0));

    // "d" follows "abc" directly: the ESC between them takes no width.
    const QString all = pText->text(0, pText->characterCount());
    const int d = static_cast<int>(all.indexOf(QLatin1Char('d')));
    ASSERT_GE(d, 0);
    const QRect rectD = pText->characterRect(d);
    EXPECT_EQ(rectD.topLeft(), origin + QPoint(fm.horizontalAdvance(QStringLiteral("abc")), 1));
    EXPECT_EQ(rectD.height(), h);
    // The second row starts one row height lower.
    const int second = static_cast<int>(all.indexOf(QLatin1Char('\n'))) + 1;
    EXPECT_EQ(pText->characterRect(second).topLeft(), origin + QPoint(0, 1 + h));

    // Every character is found again at the middle of its place.
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i) == QLatin1Char('\n')) {
            EXPECT_TRUE(pText->characterRect(i).isNull());
            continue;
        }
        const QRect rect = pText->characterRect(i);
        ASSERT_FALSE(rect.isEmpty()) << "offset " << i;
        EXPECT_EQ(pText->offsetAtPoint(rect.center()), i) << "offset " << i;
    }
    // Right of a line's end there is no character.
    EXPECT_EQ(pText->offsetAtPoint(origin + QPoint(fm.horizontalAdvance(QStringLiteral("abcdefghi")) + 5, 1 + h / 2)),
              -1);
}

}  // namespace
