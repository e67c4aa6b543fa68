// The stored forms of colours and fonts, and the font description as a Qt font.
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "profile/profile.h"
#include "support/index_fixture.h"
#include "ui/log_font.h"
#include "views/color_setting.h"
#include "views/font_setting.h"

namespace {

struct CColorCase {
    // This becomes the last part of the test's name, so it must be unique within the suite and
    // hold only letters, digits and underscores, or googletest refuses it.
    const char* name;
    const char* stored;
    COLORREF expected;
};

// googletest finds PrintTo by the type of its argument, so it has to stay in the same namespace as
// CColorCase. Without it a failing case is printed as the raw bytes of the struct.
void PrintTo(const CColorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorNumberTest : public ::testing::TestWithParam<CColorCase> {};

TEST_P(ColorNumberTest, ReadsLikeStrtoulOn32BitsKeepingTheLow24)
{
    EXPECT_EQ(ParseColorNumber(GetParam().stored), GetParam().expected);
}

// Some values traced: "-256" is 0xFFFFFF00 in 32 bits and keeps 0xFFFF00; "16777471" is 0x10000FF
// and keeps 0xFF. "99999999999" must stop at 0xFFFFFFFF and give white; wrapping round 32 bits
// would give 0x76E7FF instead. A leading 0 makes the number octal, so "0789" ends before the 8 and
// gives 7.
INSTANTIATE_TEST_SUITE_P(
    Stored, ColorNumberTest,
    ::testing::Values(CColorCase{"white", "16777215", 0xFFFFFF}, CColorCase{"hex", "0xFF", 255},
                      CColorCase{"hexUpperX", "0X00ff00", 0x00FF00}, CColorCase{"octal", "010", 8},
                      CColorCase{"letters", "abc", 0}, CColorCase{"empty", "", 0},
                      CColorCase{"leadingSpace", " \t255", 255}, CColorCase{"plusSign", "+65280", 65280},
                      // -1 on a 32-bit unsigned long is 4294967295: white.
                      CColorCase{"minusOne", "-1", 0xFFFFFF}, CColorCase{"minus256", "-256", 0xFFFF00},
                      CColorCase{"tooLarge", "99999999999", 0xFFFFFF},
                      CColorCase{"above24Bits", "16777471", 255}, CColorCase{"stopsAtJunk", "255red", 255},
                      CColorCase{"hexPrefixOnly", "0x", 0}, CColorCase{"octalStopsAt8", "0789", 7}),
    [](const auto& info) { return std::string(info.param.name); });

class ColorSettingTest : public CTempDirTest {};

TEST_F(ColorSettingTest, MissingKeysTakeTheirDefaultsAndHighlightsFollowTheNormalColours)
{
    CColorSetting setting;
    // The start value 1 is none of the expected results, so a read that left its output alone
    // would fail.
    COLORREF bk = 1, txt = 1, hlTxt = 1, hlBk = 1;
    setting.ReadColor("Color", "BkColor", &bk, 255, 255, 255);
    setting.ReadColor("Color", "TxtColor", &txt, 0, 0, 0);
    // The default comes through the last pointer, so bk and txt must be read before the highlight
    // colours. The pair is swapped: highlighted text takes the background (white) and its
    // background takes the text colour (black).
    setting.ReadColorFrom("Color", "HlTxtColor", &hlTxt, &bk);
    setting.ReadColorFrom("Color", "HlBkColor", &hlBk, &txt);
    EXPECT_EQ(bk, 0xFFFFFFu);
    EXPECT_EQ(txt, 0u);
    EXPECT_EQ(hlTxt, 0xFFFFFFu);
    EXPECT_EQ(hlBk, 0u);

    ASSERT_TRUE(WriteProfileString("Color", "BkColor", "0xFF"));
    ASSERT_TRUE(WriteProfileString("Color", "HlTxtColor", "65280"));
    // bk is now 255 and the stored highlight 65280, so the two sources can be told apart.
    setting.ReadColor("Color", "BkColor", &bk, 255, 255, 255);
    setting.ReadColorFrom("Color", "HlTxtColor", &hlTxt, &bk);
    EXPECT_EQ(bk, 255u);
    EXPECT_EQ(hlTxt, 65280u);  // the stored key wins over the default
}

TEST_F(ColorSettingTest, WritesDecimalNumbers)
{
    CColorSetting setting;
    // A COLORREF has red in its low byte and blue in its third: red is stored as 255 and blue as
    // 255 * 65536 = 16711680.
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    ASSERT_TRUE(setting.WriteColor("Color", "BkColor", &white));
    EXPECT_EQ(GetProfileString("Color", "BkColor"), "16777215");
    ASSERT_TRUE(setting.WriteColor("Color", "BkColor", &red));
    EXPECT_EQ(GetProfileString("Color", "BkColor"), "255");
    ASSERT_TRUE(setting.WriteColor("Color", "TxtColor", &blue));
    EXPECT_EQ(GetProfileString("Color", "TxtColor"), "16711680");
}

TEST_F(ColorSettingTest, ReportsAProfileThatCannotBeWritten)
{
    // A folder where the profile file should be: no write can replace it.
    std::filesystem::create_directories(ProfilePath());
    CColorSetting setting;
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_FALSE(setting.WriteColor("Color", "BkColor", &red));
}

// The second argument of ReadFont and WriteFont is a key stem: "Disp" stands for the keys
// DispFont, the list of numbers, and DispFontFace, the face name.
class FontSettingTest : public CTempDirTest {
protected:
    CFontSetting m_setting;
};

// Sets only the fields that are not zero. Width, escapement, orientation and the three style flags
// have to be 0 from LOGFONT's own initialisation, as the stored list in the first font test needs.
LOGFONT DefaultLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 1;
    std::strcpy(lf.lfFaceName, "FixedSys");
    return lf;
}

// Compares field by field, so a failure names the field, and bytes behind the end of the face name
// do not count.
void ExpectSameLogFont(const LOGFONT& a, const LOGFONT& b)
{
    EXPECT_EQ(a.lfHeight, b.lfHeight);
    EXPECT_EQ(a.lfWidth, b.lfWidth);
    EXPECT_EQ(a.lfEscapement, b.lfEscapement);
    EXPECT_EQ(a.lfOrientation, b.lfOrientation);
    EXPECT_EQ(a.lfWeight, b.lfWeight);
    EXPECT_EQ(a.lfItalic, b.lfItalic);
    EXPECT_EQ(a.lfUnderline, b.lfUnderline);
    EXPECT_EQ(a.lfStrikeOut, b.lfStrikeOut);
    EXPECT_EQ(a.lfCharSet, b.lfCharSet);
    EXPECT_EQ(a.lfOutPrecision, b.lfOutPrecision);
    EXPECT_EQ(a.lfClipPrecision, b.lfClipPrecision);
    EXPECT_EQ(a.lfQuality, b.lfQuality);
    EXPECT_EQ(a.lfPitchAndFamily, b.lfPitchAndFamily);
    EXPECT_STREQ(a.lfFaceName, b.lfFaceName);
}

TEST_F(FontSettingTest, TheDefaultDescriptionStoresTheFirstFourteenDefaultNumbersAndReadsBack)
{
    const LOGFONT lf = DefaultLogFont();
    const COLORREF black = 0;
    ASSERT_TRUE(m_setting.WriteFont("Font", "Disp", &lf, &black));
    // Thirteen numbers follow the order of the LOGFONT fields, from height to pitch and family;
    // the fourteenth is the colour. The order is the stored format, so changing it would misread
    // existing profiles.
    EXPECT_EQ(GetProfileString("Font", "DispFont"), "-13 0 0 0 400 0 0 0 128 1 2 1 1 0");
    EXPECT_EQ(GetProfileString("Font", "DispFontFace"), "FixedSys");

    LOGFONT read;
    COLORREF color = 123;
    ASSERT_TRUE(m_setting.ReadFont("Font", "Disp", &read, &color));
    ExpectSameLogFont(read, lf);
    EXPECT_EQ(color, 0u);
}

TEST_F(FontSettingTest, MissingKeysGiveTheDefaultDescription)
{
    LOGFONT read;
    // 123 is not the default, so the 0 below shows that the colour is filled in even when no key
    // exists.
    COLORREF color = 123;
    ASSERT_TRUE(m_setting.ReadFont("Font", "Display", &read, &color));
    ExpectSameLogFont(read, DefaultLogFont());
    EXPECT_EQ(color, 0u);
}

TEST_F(FontSettingTest, EightBitFieldsTakeTheLowByteAndWriteUnsigned)
{
    // 257 keeps its low byte, 1, and -1 becomes 255. The fourteenth number, 255, is the colour;
    // the fifteenth, 99, is ignored, and the list written back ends after fourteen.
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", "-16 0 0 0 700 257 -1 0 128 1 2 1 1 255 99"));
    LOGFONT read;
    COLORREF color = 0;
    ASSERT_TRUE(m_setting.ReadFont("Font", "Display", &read, &color));
    EXPECT_EQ(read.lfHeight, -16);
    EXPECT_EQ(read.lfWeight, 700);
    EXPECT_EQ(read.lfItalic, 1);
    EXPECT_EQ(read.lfUnderline, 255);
    EXPECT_EQ(color, 255u);
    ASSERT_TRUE(m_setting.WriteFont("Font", "Disp", &read, &color));
    EXPECT_EQ(GetProfileString("Font", "DispFont"), "-16 0 0 0 700 1 255 0 128 1 2 1 1 255");
}

TEST_F(FontSettingTest, AShortListTakesTheDefaultsForTheNumbersItLacks)
{
    // A tab and a double space both separate numbers without making empty ones. The three numbers
    // cover height, width and escapement; the rest, colour included, come from the defaults.
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", "-20\t0  0"));
    LOGFONT read;
    COLORREF color = 7;
    ASSERT_TRUE(m_setting.ReadFont("Font", "Display", &read, &color));
    LOGFONT expected = DefaultLogFont();
    expected.lfHeight = -20;
    ExpectSameLogFont(read, expected);
    EXPECT_EQ(color, 0u);
}

TEST_F(FontSettingTest, AnEmptyListReadsAsFalseAndChangesNothing)
{
    // A key that is present but empty differs from a missing one: a missing key gives the defaults
    // and true.
    ASSERT_TRUE(WriteProfileString("Font", "DisplayFont", ""));
    LOGFONT read;
    read.lfHeight = 42;
    COLORREF color = 7;
    EXPECT_FALSE(m_setting.ReadFont("Font", "Display", &read, &color));
    EXPECT_EQ(read.lfHeight, 42);
    // The default face is not filled in either, so the caller can keep the description it had.
    EXPECT_EQ(read.lfFaceName[0], '\0');
    EXPECT_EQ(color, 7u);
}

TEST_F(FontSettingTest, FacesAreCutTo31BytesAtACharacterBoundary)
{
    ASSERT_TRUE(WriteProfileString("Font", "DispFontFace", std::string(40, 'F')));
    LOGFONT read;
    COLORREF color = 0;
    // DispFont is missing here, so the numbers take their defaults while the face comes from its
    // own key.
    ASSERT_TRUE(m_setting.ReadFont("Font", "Disp", &read, &color));
    EXPECT_EQ(std::string(read.lfFaceName), std::string(31, 'F'));

    // 30 ASCII bytes and a double-byte character: the character does not fit.
    ASSERT_TRUE(WriteProfileString("Font", "DispFontFace", std::string(30, 'a') + "\x82\xa0"));
    // 30 + 2 bytes is one over the limit. Cutting at 31 would leave the lead byte 0x82 without its
    // second byte, so the whole character goes.
    ASSERT_TRUE(m_setting.ReadFont("Font", "Disp", &read, &color));
    EXPECT_EQ(std::string(read.lfFaceName), std::string(30, 'a'));
}

TEST(LogFontTest, MapsTheDescriptionToAQtFont)
{
    LOGFONT lf = DefaultLogFont();
    QFont font = CreateFontIndirect(lf);
    // A negative height is the character height without the sign: -13 gives 13 pixels.
    EXPECT_EQ(font.pixelSize(), 13);
    // QFontInfo tells the family Qt really uses, not the one asked for: "FixedSys" has to end up
    // as the fixed-pitch face.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(kFixedPitchFace));
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(font.styleHint(), QFont::TypeWriter);
    EXPECT_FALSE(font.bold());

    lf.lfHeight = -16;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    font = CreateFontIndirect(lf);
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());

    // A positive height is the cell: ascent and descent together.
    lf.lfHeight = 20;
    font = CreateFontIndirect(lf);
    EXPECT_LE(QFontMetrics(font).height(), 20);
    // The font's size is a whole number of pixels, so the cell may fall a little short of 20 but
    // not exceed it.
    EXPECT_GE(QFontMetrics(font).height(), 17);

    // An all-zero description is the application's default font.
    const QFont fallback = CreateFontIndirect(LOGFONT{});
    // Compared with a fresh QFont instead of fixed values, since the default depends on the
    // application.
    EXPECT_EQ(fallback.pixelSize(), QFont().pixelSize());
    EXPECT_EQ(fallback.family(), QFont().family());
}

TEST(LogFontTest, TheDialogsChoiceGoesBackIntoTheDescription)
{
    LOGFONT lf = DefaultLogFont();
    QFont chosen(QString::fromLatin1(kFixedPitchFace));
    chosen.setPixelSize(18);
    chosen.setBold(true);
    chosen.setItalic(true);
    UpdateLogFont(lf, chosen);
    // The size goes back as a negative height, so that CreateFontIndirect gives the same 18 pixels
    // again; a positive 18 would be taken as the cell.
    EXPECT_EQ(lf.lfHeight, -18);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfCharSet, 128);  // what Qt has no notion of stays
    EXPECT_EQ(lf.lfPitchAndFamily, 1);  // the same face: the fixed pitch stays
    EXPECT_STREQ(lf.lfFaceName, kFixedPitchFace);
    EXPECT_EQ(CreateFontIndirect(lf).pixelSize(), 18);

    // Another face takes its own pitch.
    LOGFONT proportional = lf;
    UpdateLogFont(proportional, QFont(QStringLiteral("DejaVu Sans")));
    // The low two bits hold the pitch, and 2 is variable pitch; the mask leaves out the family
    // bits above them.
    EXPECT_EQ(proportional.lfPitchAndFamily & 3, 2);

    // A Japanese face is stored in CP932.
    QFont japanese(QString::fromUtf8("IPAゴシック"));
    UpdateLogFont(lf, japanese);
    // Three ASCII bytes and four double-byte characters make 11 bytes, well within the 31 a face
    // may have.
    EXPECT_STREQ(lf.lfFaceName, "IPA\x83\x53\x83\x56\x83\x62\x83\x4e");
}

}  // namespace
