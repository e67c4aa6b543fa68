// The main window and the dialogs at a device pixel ratio of 2: dialog units
// and the toolbar's icon size in logical pixels, icons drawn from their SVG
// at twice the pixels.
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

#include "app/about_dlg.h"
#include "dialogs/settings_dlg.h"
#include "shell/shell_support.h"

namespace {

constexpr qreal kRatio = 2.0;

// Base units measured letter by letter, apart from the code under test.
QSize BaseUnits()
{
    const QFontMetricsF metrics(DialogFont());
    qreal sum = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        sum += metrics.horizontalAdvance(QLatin1Char(c)) + metrics.horizontalAdvance(QLatin1Char(c - 'A' + 'a'));
    return QSize(qRound(sum / 52), QFontMetrics(DialogFont()).height());
}

QSize DialogSize(int cx, int cy)
{
    const QSize base = BaseUnits();
    return QSize((cx * base.width() + 2) / 4, (cy * base.height() + 4) / 8);
}

class HiDpiFrameTest : public CShellTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qApp->devicePixelRatio(), kRatio);
        CShellTest::SetUp();
    }
};

TEST_F(HiDpiFrameTest, ToolbarIconsAreLogicalSizedAndDrawnAtTwiceThePixels)
{
    Start();
    QToolBar* pBar = Frame().GetToolBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->iconSize(), QSize(16, 15));
    int nButtons = 0;
    for (QAction* pAction : pBar->actions()) {
        if (pAction->isSeparator())
            continue;
        ++nButtons;
        SCOPED_TRACE(pAction->toolTip().toStdString());
        const QIcon icon = pAction->icon();
        const QPixmap pixmap = icon.pixmap(pBar->iconSize(), kRatio);
        const QSize logical = icon.actualSize(pBar->iconSize());
        EXPECT_EQ(pixmap.devicePixelRatio(), kRatio);
        EXPECT_EQ(pixmap.size(), logical * kRatio);
        // Drawn anew at 2x, not the 1x picture blown up.
        const QImage blownUp = icon.pixmap(pBar->iconSize(), 1.0).toImage().scaled(pixmap.size());
        EXPECT_NE(pixmap.toImage().convertToFormat(blownUp.format()), blownUp);
        auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(pAction));
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->grab().devicePixelRatio(), kRatio);
    }
    EXPECT_EQ(nButtons, 11);  // with the history's two and the base form's one
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
        pBar->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/hidpi-toolbar.png"));
}

TEST_F(HiDpiFrameTest, DialogsKeepTheirSizeInDialogUnitsAndTheIconIsSharp)
{
    CAboutDlg about;
    about.show();
    EXPECT_EQ(about.size(), DialogSize(217, 148));
    const QPixmap aboutPicture = about.grab();
    EXPECT_EQ(aboutPicture.devicePixelRatio(), kRatio);
    EXPECT_EQ(aboutPicture.size(), about.size() * kRatio);
    QLabel* pIcon = nullptr;
    for (QLabel* pLabel : about.findChildren<QLabel*>())
        if (!pLabel->pixmap().isNull())
            pIcon = pLabel;
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->size(), QSize(32, 32));
    EXPECT_EQ(pIcon->pixmap().devicePixelRatio(), kRatio);
    EXPECT_EQ(pIcon->pixmap().size(), QSize(64, 64));

    CSettingsDlg settings;
    settings.show();
    EXPECT_EQ(settings.size(), DialogSize(189, 108));
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR")) {
        aboutPicture.save(QString::fromLocal8Bit(dir) + QStringLiteral("/hidpi-about.png"));
        settings.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/hidpi-settings.png"));
    }
}

}  // namespace
