/*
 * Drives the font dialog through its child widgets, found by object name, and checks what GetFont,
 * the sample and the size note then give. A dialog starts from a QFont; a change of style, family
 * or size is expected to show in GetFont at once, without OK. The choice of a style is also tested
 * alone through the static MatchStyle. The last suite follows a stored height from the profile
 * through ReadFont and CreateFontIndirect to a QFont and back through UpdateLogFont, which must
 * stay within kMaxFontPixelSize. The tests need the DejaVu fonts and the fixed-pitch face
 * installed.
 */
#include "views/font_dlg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "support/temp_profile.h"
#include "ui/log_font.h"
#include "ui/pane_dialogs.h"
#include "views/font_setting.h"

namespace {

// Keeps the order of the list, so comparing the result checks the order as well as the names.
QStringList Items(const QListWidget* pList)
{
    QStringList items;
    for (int i = 0; i < pList->count(); ++i)
        items << pList->item(i)->text();
    return items;
}

QFont Start(const char* family, int pixelSize, bool bItalic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setItalic(bItalic);
    return font;
}

struct CKeyCase {
    const char* name;
    const char* focus;  // object name of the control that has the focus
    Qt::Key key;
    int result;
};

void PrintTo(const CKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontDlgKeyTest : public ::testing::TestWithParam<CKeyCase> {};

// Enter is OK and Esc is Cancel for the whole dialog, wherever the focus is;
// nothing of it hides on its own.
TEST_P(FontDlgKeyTest, EnterConfirmsAndEscapeCancelsTheWholeDialog)
{
    const CKeyCase& c = GetParam();
    CFontDlg dlg(Start("DejaVu Sans", 16));
    // Neither -1 nor the -2 below is a code that accepting or rejecting a dialog gives, so neither
    // can pass for a real answer.
    int result = -1;
    // exec() blocks, so the keys are queued beforehand and sent from inside its event loop.
    // Capturing by reference is fine here, as the timer runs while dlg and c are still in scope.
    QTimer::singleShot(0, &dlg, [&] {
        auto* pFocus = dlg.findChild<QWidget*>(QString::fromLatin1(c.focus));
        ASSERT_NE(pFocus, nullptr);
        pFocus->setFocus();
        // The focus may be on an inner part of the control, such as the line edit of a combo box,
        // and a real key would go there. Without an active window there is no focus widget, and
        // the control itself gets the key.
        QWidget* pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : pFocus;
        QTest::keyClick(pTarget, c.key);
        if (dlg.isVisible())
            dlg.done(-2);  // the key did nothing: end the test's loop
    });
    result = dlg.exec();
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(dlg.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FontDlgKeyTest,
    ::testing::Values(CKeyCase{"EnterInFamilies", "fontFamilies", Qt::Key_Return, QDialog::Accepted},
                      CKeyCase{"EnterInStyles", "fontStyles", Qt::Key_Enter, QDialog::Accepted},
                      CKeyCase{"EnterInSize", "fontSize", Qt::Key_Return, QDialog::Accepted},
                      CKeyCase{"EnterInColour", "fontColor", Qt::Key_Return, QDialog::Accepted},
                      CKeyCase{"EscapeInFamilies", "fontFamilies", Qt::Key_Escape, QDialog::Rejected},
                      CKeyCase{"EscapeInSize", "fontSize", Qt::Key_Escape, QDialog::Rejected},
                      CKeyCase{"EscapeInStyles", "fontStyles", Qt::Key_Escape, QDialog::Rejected}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontDlgTest, AFamilyOffersItsBoldAndItalicFacesAndAnUprightStartStaysUpright)
{
    CFontDlg dlg(Start("DejaVu Sans", 16));
    auto* pStyles = dlg.findChild<QListWidget*>(QStringLiteral("fontStyles"));
    ASSERT_NE(pStyles, nullptr);
    const QStringList styles = Items(pStyles);
    // The same names in the same order as Qt's font database gives them.
    EXPECT_EQ(styles, QFontDatabase::styles(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(styles.contains(QStringLiteral("Bold")));
    EXPECT_TRUE(styles.contains(QStringLiteral("Oblique")));
    // The family also has slanted faces, so this shows that the upright start was matched by slant
    // and not just given some style of the list.
    EXPECT_FALSE(dlg.GetFont().italic());
    EXPECT_FALSE(dlg.GetFont().bold());
    EXPECT_EQ(dlg.GetFont().pixelSize(), 16);

    // Bold Oblique chosen: both are stored; the family changed, they stay.
    const QList<QListWidgetItem*> boldOblique = pStyles->findItems(QStringLiteral("Bold Oblique"), Qt::MatchExactly);
    ASSERT_EQ(boldOblique.size(), 1);
    pStyles->setCurrentItem(boldOblique.first());
    EXPECT_TRUE(dlg.GetFont().italic());
    EXPECT_TRUE(dlg.GetFont().bold());
    auto* pFamilies = dlg.findChild<QListWidget*>(QStringLiteral("fontFamilies"));
    // value(0) gives null when the family is not found, where first() must not be called on an
    // empty list.
    pFamilies->setCurrentItem(pFamilies->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly).value(0));
    // The two families name the slanted face differently, "Oblique" and "Italic", so the style has
    // to be carried over by slant and weight, not by name.
    EXPECT_EQ(pStyles->currentItem() ? pStyles->currentItem()->text() : QString(), QStringLiteral("Bold Italic"));
    EXPECT_TRUE(dlg.GetFont().italic());
}

TEST(FontDlgTest, AFamilyOfOneUprightFaceKeepsTheStartsSlant)
{
    // IPAGothic has one upright face: an italic start is kept as asked, and
    // an upright one is not turned italic.
    for (const bool bItalic : {false, true}) {
        CFontDlg dlg(Start(kFixedPitchFace, 13, bItalic));
        // The slant asked for must come back even where the family has no face for it, so it
        // cannot be taken from the matched style alone.
        EXPECT_EQ(dlg.GetFont().italic(), bItalic);
        EXPECT_EQ(dlg.GetFont().family(), QString::fromLatin1(kFixedPitchFace));
    }
}

struct CMatchCase {
    const char* name;
    std::vector<CFontDlg::SStyle> styles;
    bool bItalic;
    int nWeight;
    // Index into styles, or -1 when none has the slant asked for.
    int expected;
};

void PrintTo(const CMatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontStyleMatchTest : public ::testing::TestWithParam<CMatchCase> {};

TEST_P(FontStyleMatchTest, KeepsTheSlantAndTakesTheNearestWeight)
{
    const CMatchCase& c = GetParam();
    EXPECT_EQ(CFontDlg::MatchStyle(c.styles, c.bItalic, c.nWeight), c.expected);
}

// The slant decides first: ItalicOnlyUpright gives -1 although weight 700 is there. Then the
// nearest weight: for 500, 600 is 100 away and 300 is 200 away, so index 1. On equal weight the
// smaller third number wins: 11 before 21, while the 4 belongs to an upright style and is out.
INSTANTIATE_TEST_SUITE_P(
    Styles, FontStyleMatchTest,
    ::testing::Values(
        // A family of oblique faces only: no style is chosen for an upright wish.
        CMatchCase{"ObliqueOnlyUpright", {{true, 400}}, false, 400, -1},
        CMatchCase{"ItalicOnlyUpright", {{true, 400}, {true, 700}}, false, 700, -1},
        CMatchCase{"ObliqueOnlyItalic", {{true, 400}}, true, 400, 0},
        CMatchCase{"UprightOfFour", {{false, 700}, {true, 700}, {false, 400}, {true, 400}}, false, 400, 2},
        CMatchCase{"BoldItalicOfFour", {{false, 700}, {true, 700}, {false, 400}, {true, 400}}, true, 700, 1},
        CMatchCase{"NearestWeight", {{false, 300}, {false, 600}}, false, 500, 1},
        CMatchCase{"PlainestName", {{true, 700, 21}, {true, 700, 11}, {false, 700, 4}}, true, 700, 1},
        CMatchCase{"NoStyles", {}, false, 400, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontDlgTest, TheSampleShowsLatinAndJapaneseInTheChosenFont)
{
    CFontDlg dlg(Start("DejaVu Sans", 20));
    auto* pSample = dlg.findChild<QLabel*>(QStringLiteral("fontSample"));
    ASSERT_NE(pSample, nullptr);
    EXPECT_TRUE(pSample->text().contains(QStringLiteral("Aa")));
    EXPECT_TRUE(pSample->text().contains(QStringLiteral("あ")));
    EXPECT_TRUE(pSample->text().contains(QStringLiteral("亜")));
    // This is the family asked for; the Japanese characters may still be drawn from another font
    // that Qt falls back to.
    EXPECT_EQ(pSample->font().family(), QStringLiteral("DejaVu Sans"));
    dlg.findChild<QComboBox*>(QStringLiteral("fontSize"))->setCurrentText(QStringLiteral("32"));
    // The sample follows the size box while the dialog is open.
    EXPECT_EQ(pSample->font().pixelSize(), 32);
}

TEST(FontDlgTest, ASizeBeyondWhatCanBeDrawnIsClampedWithANoteAndRefusedWhenTyped)
{
    CFontDlg dlg(Start("DejaVu Sans", 20000));
    EXPECT_EQ(dlg.GetFont().pixelSize(), kMaxFontPixelSize);
    auto* pNote = dlg.findChild<QLabel*>(QStringLiteral("fontSizeNote"));
    ASSERT_NE(pNote, nullptr);
    // The note names both the size asked for and the limit, so the user sees what was changed.
    EXPECT_TRUE(pNote->text().contains(QStringLiteral("20000"))) << pNote->text().toStdString();
    EXPECT_TRUE(pNote->text().contains(QString::number(kMaxFontPixelSize)));

    auto* pSize = dlg.findChild<QComboBox*>(QStringLiteral("fontSize"));
    pSize->lineEdit()->clear();
    // Typed key by key, unlike setCurrentText, so the dialog sees each size on the way: 9, 99, 999
    // and 9999.
    QTest::keyClicks(pSize->lineEdit(), QStringLiteral("9999"));
    EXPECT_EQ(dlg.GetFont().pixelSize(), kMaxFontPixelSize);
    EXPECT_TRUE(pNote->text().contains(QStringLiteral("ピクセルまでです"))) << pNote->text().toStdString();
    // Nothing here presses Enter or leaves the field, so the signal is sent by hand. Only then is
    // the text itself replaced by the limit; until then just the font is held back.
    emit pSize->lineEdit()->editingFinished();
    EXPECT_EQ(pSize->currentText(), QString::number(kMaxFontPixelSize));
    pSize->setCurrentText(QStringLiteral("24"));
    // A size within the limit is taken again after one was refused.
    EXPECT_EQ(dlg.GetFont().pixelSize(), 24);
}

struct CStoredHeightCase {
    const char* name;
    const char* stored;
};

void PrintTo(const CStoredHeightCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredHeightTest : public ::testing::TestWithParam<CStoredHeightCase> {};

// A stored height of any size gives a font that can be drawn.
TEST_P(StoredHeightTest, GivesADrawableFont)
{
    CTempProfile profile;
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", GetParam().stored));
    LOGFONT lf;
    COLORREF color = 0;
    // The read itself succeeds for each of these heights; the bounds are kept later, when the font
    // is made.
    ASSERT_TRUE(CFontSetting().ReadFont("Font", "Display", &lf, &color));
    const QFont font = CreateFontIndirect(lf);
    EXPECT_GE(font.pixelSize(), 1);
    EXPECT_LE(font.pixelSize(), kMaxFontPixelSize);
    const QFontMetrics metrics(font);
    EXPECT_GT(metrics.height(), 0);
    // Ascent and descent together may exceed the pixel size, so the bound is a loose multiple of
    // the limit.
    EXPECT_LT(metrics.height(), 4 * kMaxFontPixelSize);
    // What the dialog writes back is in bounds too.
    UpdateLogFont(lf, font);
    EXPECT_GE(lf.lfHeight, -kMaxFontPixelSize);
    // Whatever the sign stored, the height written back is negative: a cell height such as 30000
    // comes back as a character height.
    EXPECT_LE(lf.lfHeight, -1);
}

// Negative heights go the character way and positive ones the cell way, so each has a huge case.
// -2147483648 is special: its positive value does not fit in an int, so the sign cannot simply be
// dropped.
INSTANTIATE_TEST_SUITE_P(Heights, StoredHeightTest,
                         ::testing::Values(CStoredHeightCase{"NegativeHuge", "-20000 0 0 0 400 0 0 0 128 1 2 1 1 0"},
                                           CStoredHeightCase{"CellHuge", "30000 0 0 0 400 0 0 0 128 1 2 1 1 0"},
                                           CStoredHeightCase{"IntMin", "-2147483648 0 0 0 400 0 0 0 128 1 2 1 1 0"},
                                           CStoredHeightCase{"IntMax", "2147483647 0 0 0 400 0 0 0 128 1 2 1 1 0"},
                                           CStoredHeightCase{"JustOver", "-513 0 0 0 400 0 0 0 128 1 2 1 1 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
