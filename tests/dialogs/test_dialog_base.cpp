/*
 * Puts a table of dialogs through the same checks of size, focus, cancelling, text fit, drawing,
 * modality and accessibility, with a new dialog from the row's factory for each run. Expected
 * pixels come from base units that BaseUnits() measures by itself, so a mistake in the dialogs'
 * own conversion cannot cancel out. Where a call blocks in a modal loop, a timer queued beforehand
 * reads the state from inside that loop and then closes the window. Further tests cover centring,
 * message boxes and accessible names.
 */
#include "dialogs/dialog_base.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "dialog_test_util.h"
#include "dialogs/clipboard_dlg.h"
#include "dialogs/manual_word_dlg.h"
#include "dialogs/select_dir_dlg.h"
#include "dialogs/settings_dlg.h"
#include "dialogs/translation_aid_dlg.h"
#include "support/message_recorder.h"
#include "support/temp_profile.h"
#include "ui/user_feedback.h"
#include "views/zelmora_gui_doc.h"

namespace {

// One row per dialog. The sizes and the probe are in dialog units and become pixels only in the
// test, because the base units depend on the font.
struct CDialogCase {
    const char* name;
    // A factory and not an instance, since the table is built statically and each test needs a
    // dialog with fresh focus and result.
    std::function<std::unique_ptr<CDialogBase>(CZelmoraDoc*)> make;
    QString caption;
    int cx, cy;                   // dialog units
    std::vector<int> tabOrder;    // ids, as the template lists them
    int probe, x, y, pcx, pcy;    // one control's place in dialog units
};

void PrintTo(const CDialogCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives all dialog types one factory signature, so that they can share a table.
template <class T>
std::function<std::unique_ptr<CDialogBase>(CZelmoraDoc*)> Maker()
{
    return [](CZelmoraDoc* pDoc) {
        auto pDlg = std::make_unique<T>();
        // The branch is compiled for the clipboard dialog alone, so the other types need no
        // m_pDoc. It is set here because the tests call show() right after the factory.
        if constexpr (std::is_same_v<T, CClipboardDlg>)
            pDlg->m_pDoc = pDoc;
        return std::unique_ptr<CDialogBase>(std::move(pDlg));
    };
}

// Values follow the field order: caption, size, tab order, then the probe's id, position and size.
// The first id in each tab order is also the control expected to have the focus on opening.
const CDialogCase kDialogs[] = {
    {"Settings", Maker<CSettingsDlg>(), QStringLiteral("設定"), 189, 108,
     {IDOK, IDCANCEL, 108, 109, 110, 111, 112, 113, 117, 118}, 117, 10, 90, 140, 13},
    // The word field takes the focus first; the tab order goes on as the template's.
    {"ManualWord", Maker<CManualWordDlg>(), QStringLiteral("マニュアル編集"), 249, 63, {107, IDOK, IDCANCEL},
     107, 5, 40, 180, 13},
    {"TranslationAid", Maker<CTranslationAidDlg>(), QStringLiteral("短文翻訳支援"), 305, 248,
     {IDOK, IDCANCEL, 101, 102, 103, 104, 105, 106}, 106, 130, 60, 50, 14},
    {"Clipboard", Maker<CClipboardDlg>(), QStringLiteral("クリップボードへ転送"), 315, 198, {IDOK, IDCANCEL, 114, 104},
     116, 260, 55, 50, 140},
    {"About", Maker<CAboutDlg>(), QStringLiteral("ZELMORA のバージョン情報"), 217, 148, {IDOK}, CAboutDlg::kVersionId, 40,
     10, 119, 8},
    // Ten units taller than the template: the status line below the lists.
    {"SelectDir", Maker<CSelectDirDlg>(), QStringLiteral("ディレクトリ選択"), 235, 138,
     {IDOK, IDCANCEL, 119, 120, 121, 122}, 121, 65, 45, 90, 80},
};

// Base units measured here letter by letter, apart from the code under test.
QSize BaseUnits()
{
    // Fractional advances are summed over all 52 letters and rounded once at the end; rounding
    // each letter would let the errors add up.
    const QFontMetricsF metrics(DialogFont());
    qreal sum = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        sum += metrics.horizontalAdvance(QLatin1Char(c)) + metrics.horizontalAdvance(QLatin1Char(c - 'A' + 'a'));
    return QSize(qRound(sum / 52), QFontMetrics(DialogFont()).height());
}

class DialogTest : public ::testing::TestWithParam<CDialogCase> {
protected:
    void SetUp() override
    {
        // The literals are UTF-8 but the result list holds CP932 bytes, hence the conversion. The
        // lines mix half-width and full-width text.
        for (const char* line : {"lamp\tランプ\r\n", "lamplighter\t点灯夫\r\n", "light\t光 (ひかり)\r\n"}) {
            const CCp932Text cp932 = EncodeCp932(QString::fromUtf8(line));
            // Fails the setup if a character has no CP932 form, before a damaged line can reach a
            // dialog.
            ASSERT_TRUE(cp932.complete);
            m_doc.m_resultList.AddTail(cp932.bytes);
        }
    }
    std::unique_ptr<CDialogBase> Make() { return GetParam().make(&m_doc); }

    CTempProfile m_profile;
    CZelmoraGuiDoc m_doc;
    CMessageRecorder m_messages;
};

// Guards the other size checks: with a substituted font, the text widths and base units would
// differ and those tests would fail for no fault of the dialogs.
TEST(DialogFontTest, TheSystemFontIsThePinnedJapaneseFace)
{
    const QFont font = DialogFont();
    // QFontInfo reports the face really in use, whereas QFont would only repeat the requested
    // name.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(font.pointSize(), 10);
    // A half-width letter, not a full-width cell, sets the horizontal unit.
    const QSize base = BaseUnits();
    const CDialogUnits units(font);
    EXPECT_EQ(units.BaseX(), base.width());
    EXPECT_EQ(units.BaseY(), base.height());
    // The base width must stay below two thirds of a full-width cell. With a cell of 14 pixels, a
    // base of 7 passes (21 < 28) and a base of 14 fails (42 < 28).
    EXPECT_LT(units.BaseX() * 3, QFontMetrics(font).horizontalAdvance(QChar(0x3042)) * 2);
}

TEST_P(DialogTest, FrameCaptionSizeAndColours)
{
    const CDialogCase& c = GetParam();
    auto pDlg = Make();
    pDlg->show();
    const QSize base = BaseUnits();
    EXPECT_EQ(pDlg->windowTitle(), c.caption);
    // Adding half the divisor rounds to the nearest pixel. With a base of 7 by 13, the 189 by 108
    // units of Settings give 1325 / 4 = 331 and 1408 / 8 = 176.
    EXPECT_EQ(pDlg->size(), QSize((c.cx * base.width() + 2) / 4, (c.cy * base.height() + 4) / 8));
    // Equal limits mean that the dialog cannot be resized.
    EXPECT_EQ(pDlg->minimumSize(), pDlg->maximumSize());
    const Qt::WindowFlags flags = pDlg->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(pDlg->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(pDlg->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // One control stands for the layout: its position and size are each rounded separately, in the
    // same way as the dialog's size.
    const QRect probe = pDlg->GetDlgItem(c.probe)->geometry();
    EXPECT_EQ(probe, QRect((c.x * base.width() + 2) / 4, (c.y * base.height() + 4) / 8,
                           (c.pcx * base.width() + 2) / 4, (c.pcy * base.height() + 4) / 8));
}

TEST_P(DialogTest, FocusStartsOnTheFirstControlAndTabFollowsTheTemplate)
{
    const CDialogCase& c = GetParam();
    auto pDlg = Make();
    pDlg->show();
    // Goes one step past the list, so the last pass checks that Tab wraps round to the first
    // control.
    for (std::size_t i = 0; i <= c.tabOrder.size(); ++i) {
        const int expected = c.tabOrder[i % c.tabOrder.size()];
        // Stops at the first mismatch, because every later step would be off as well.
        ASSERT_EQ(pDlg->focusWidget(), pDlg->GetDlgItem(expected)) << "step " << i << ": expected " << expected;
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab);
    }
}

TEST_P(DialogTest, EscapeAndTheCloseButtonCancel)
{
    // Each way out gets its own dialog, as the first one is already closed with a result.
    for (const bool bEscape : {true, false}) {
        auto pDlg = Make();
        pDlg->show();
        if (bEscape)
            QTest::keyClick(pDlg.get(), Qt::Key_Escape);
        else
            pDlg->close();
        EXPECT_EQ(pDlg->result(), IDCANCEL) << (bEscape ? "Escape" : "close");
        EXPECT_FALSE(pDlg->isVisible());
    }
    // Cancelling must not ask or report anything.
    EXPECT_TRUE(m_messages.m_events.empty());
}

// Every text is drawn whole: it fits its control on one line (or, for a
// wrapping static, in its height).
TEST_P(DialogTest, NoTextIsClipped)
{
    auto pDlg = Make();
    pDlg->show();
    // Direct children only, which leaves out the inner widgets that Qt builds inside a control.
    for (QWidget* pChild : pDlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QFontMetrics metrics(pChild->font());
        if (auto* pLabel = qobject_cast<QLabel*>(pChild)) {
            // An empty static has nothing to cut, such as the clipboard dialog's note when all
            // results fit.
            if (pLabel->text().isEmpty())
                continue;
            // A wrapping static may be narrower than its text, so its height at the given width
            // counts instead.
            if (pLabel->wordWrap()) {
                EXPECT_LE(pLabel->heightForWidth(pLabel->width()), pLabel->height()) << pLabel->text().toStdString();
            } else {
                EXPECT_LE(metrics.horizontalAdvance(pLabel->text()), pLabel->width()) << pLabel->text().toStdString();
            }
            EXPECT_LE(metrics.height(), pLabel->height()) << pLabel->text().toStdString();
        } else if (auto* pBox = qobject_cast<QCheckBox*>(pChild)) {
            // The size hint includes the indicator and its gap, which the text's width alone would
            // miss.
            EXPECT_LE(pBox->sizeHint().width(), pBox->width()) << pBox->text().toStdString();
            EXPECT_LE(metrics.height(), pBox->height()) << pBox->text().toStdString();
        } else if (auto* pButton = qobject_cast<QPushButton*>(pChild)) {
            // The style's own minimum width is no clipping: the label and its margins count.
            QStyleOptionButton option;
            option.initFrom(pButton);
            // PM_ButtonMargin covers both sides together, while the frame width is for one side
            // and so is doubled.
            const int margins = pButton->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, pButton) +
                                2 * pButton->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, pButton);
            EXPECT_LE(metrics.horizontalAdvance(pButton->text()) + margins, pButton->width())
                << pButton->text().toStdString();
            EXPECT_LE(metrics.height(), pButton->height()) << pButton->text().toStdString();
        } else if (auto* pGroup = qobject_cast<QGroupBox*>(pChild)) {
            QStyleOptionGroupBox option;
            // initFrom() fills in only the general widget state. Title, alignment and subcontrols
            // are set by hand, or the style would measure a group box without a title.
            option.initFrom(pGroup);
            option.text = pGroup->title();
            option.textAlignment = pGroup->alignment();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label =
                pGroup->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, pGroup);
            EXPECT_GE(label.width(), metrics.horizontalAdvance(pGroup->title())) << pGroup->title().toStdString();
            // right() is the last column inside the rectangle, so it must be strictly less than
            // the width.
            EXPECT_LT(label.right(), pGroup->width()) << pGroup->title().toStdString();
        }
    }
}

// Renders the dialog as it appears; with ZELMORA_PICTURE_DIR set, the picture
// is kept there for a person to look at.
TEST_P(DialogTest, RendersOnLightGrey)
{
    auto pDlg = Make();
    pDlg->show();
    const QImage image = pDlg->grab().toImage();
    // grab() delivers device pixels: at a ratio of 2 the image is twice the dialog's size each
    // way.
    ASSERT_EQ(image.size(), pDlg->size() * image.devicePixelRatio());
    // A point just inside the lower left corner, where the bare background shows.
    EXPECT_EQ(QColor(image.pixel(1, image.height() - 2)), QColor(192, 192, 192));
    if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR")) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(GetParam().name) +
                               QStringLiteral(".png")));
    }
}

// The dialog is made without a parent, so the owner seen inside the loop is the one that DoModal()
// found by itself.
TEST_P(DialogTest, RunsApplicationModalOwnedByTheMainWindow)
{
    QMainWindow mainWindow;
    mainWindow.setGeometry(40, 30, 700, 520);
    mainWindow.show();
    auto pDlg = Make();
    QWidget* pParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    // Fires once DoModal() runs its event loop. Parent and modality are read there, while the
    // dialog is up, and reject() then lets the call return.
    QTimer::singleShot(0, [&] {
        pParent = pDlg->parentWidget();
        modality = pDlg->windowModality();
        pDlg->reject();
    });
    EXPECT_EQ(pDlg->DoModal(), IDCANCEL);
    EXPECT_EQ(pParent, &mainWindow);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    pDlg.reset();  // before the main window goes
}

// A screen reader names every control: buttons and check boxes by their
// text, fields by the static before them (or a name of their own).
TEST_P(DialogTest, EveryControlHasAnAccessibleNameAndRole)
{
    auto pDlg = Make();
    pDlg->show();
    // Maps Qt class names to the role that a screen reader must be told.
    struct {
        const char* className;
        QAccessible::Role role;
    } const kinds[] = {
        {"QPushButton", QAccessible::Button},       {"QCheckBox", QAccessible::CheckBox},
        {"QLineEdit", QAccessible::EditableText},   {"QPlainTextEdit", QAccessible::EditableText},
        {"QListWidget", QAccessible::List},
    };
    int nControls = 0;
    for (QWidget* pChild : pDlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (const auto& kind : kinds) {
            // Compares the exact class name, so labels, group boxes and classes with a meta-object
            // of their own are passed over.
            if (qstrcmp(pChild->metaObject()->className(), kind.className) != 0)
                continue;
            ++nControls;
            QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pChild);
            ASSERT_NE(pInterface, nullptr) << kind.className << " " << pChild->objectName().toStdString();
            EXPECT_EQ(pInterface->role(), kind.role) << kind.className << " " << pChild->objectName().toStdString();
            EXPECT_FALSE(pInterface->text(QAccessible::Name).isEmpty())
                << kind.className << " " << pChild->objectName().toStdString() << " has no accessible name";
        }
    }
    // Keeps the loop from passing without having checked anything: at least as many controls must
    // match as there are tab stops.
    EXPECT_GE(nControls, static_cast<int>(GetParam().tabOrder.size()));
}

INSTANTIATE_TEST_SUITE_P(All, DialogTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogOwnerTest, ADialogWithTheMainWindowAsParentIsCentredOnIt)
{
    CTempProfile profile;
    QMainWindow mainWindow;
    mainWindow.setGeometry(40, 30, 700, 520);
    mainWindow.show();
    CSettingsDlg dlg(&mainWindow);
    dlg.show();
    // manhattanLength() adds both distances, so one pixel of rounding in each direction is
    // allowed.
    EXPECT_LE((dlg.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2);
}

TEST(MessageBoxTest, TheRealBoxIsCaptionedZelmoraInGreyOwnedByTheAskingDialog)
{
    // The %1 stays in the text on purpose of the comparison below: the box must show the message
    // exactly as given, with nothing filled in.
    const QString message = QStringLiteral("%1 へ書き込み中に予期しないエラーが発生しました。");
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QColor background;
    QWidget* pOwner = nullptr;
    CManualWordDlg dlg;
    // Two modal loops need two timers. The outer one fires inside the dialog's loop and queues the
    // inner one before ShowMessageBox() blocks; the inner one then fires in the box's loop, reads
    // it and accepts it. Only after that can the dialog be rejected and DoModal() return.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            caption = pBox->windowTitle();
            text = pBox->text();
            icon = pBox->icon();
            buttons = static_cast<int>(pBox->buttons().size());
            background = pBox->palette().color(QPalette::Window);
            pOwner = pBox->parentWidget();
            if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
                pBox->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/MessageBox.png"));
            pBox->accept();
        });
        ShowMessageBox(message, EMessageIcon::warning);
        dlg.reject();
    });
    dlg.DoModal();
    EXPECT_EQ(caption, QStringLiteral("Zelmora"));
    EXPECT_EQ(text, message);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(background, QColor(192, 192, 192));
    // The box belongs to the dialog that is modal at that moment, which keeps it in front of that
    // dialog.
    EXPECT_EQ(pOwner, &dlg);
}


// Both pairs of the settings dialog read the same (自動, ﾏﾆｭｱﾙ): the group
// box's title says which button each belongs to, and each field is named by
// the static text above it.
TEST(DialogAccessibilityTest, GroupTitlesDescribeTheirBoxesAndStaticsNameTheirFields)
{
    CTempProfile profile;
    CSettingsDlg dialog;
    dialog.show();
    // 108 to 111 sit in group boxes and take the title as their description; the other rows expect
    // an empty one.
    const struct {
        int nID;
        const char* name;
        const char* description;
    } rows[] = {
        {108, "自動", "左ﾎﾞﾀﾝWｸﾘｯｸ"}, {109, "ﾏﾆｭｱﾙ", "左ﾎﾞﾀﾝWｸﾘｯｸ"}, {110, "自動", "右ﾎﾞﾀﾝWｸﾘｯｸ"},
        {111, "ﾏﾆｭｱﾙ", "右ﾎﾞﾀﾝWｸﾘｯｸ"}, {112, "ﾃｷｽﾄのﾃﾞｨﾚｸﾄﾘ", ""}, {117, "ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘ", ""},
        {IDOK, "OK", ""},
    };
    for (const auto& row : rows) {
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(dialog.GetDlgItem(row.nID));
        ASSERT_NE(pInterface, nullptr) << row.nID;
        EXPECT_EQ(pInterface->text(QAccessible::Name), QString::fromUtf8(row.name)) << row.nID;
        EXPECT_EQ(pInterface->text(QAccessible::Description), QString::fromUtf8(row.description)) << row.nID;
    }
}

// A field that no name was given takes the text of the static placed just
// before it.
TEST(DialogAccessibilityTest, AnUnnamedFieldTakesTheStaticBeforeIt)
{
    // A minimal dialog whose edit gets no name of its own, so that only the fallback can supply
    // one.
    class CProbeDlg : public CDialogBase {
    public:
        CProbeDlg() : CDialogBase(QStringLiteral("probe"), 100, 40)
        {
            // The order matters: the static has to be added just before the edit that it names.
            AddStatic(-1, QStringLiteral("原文"), 5, 5, 40, 8);
            m_pEdit = AddEdit(101, 5, 15, 80, 13);
        }
        QLineEdit* m_pEdit;
    };
    CProbeDlg dialog;
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(dialog.m_pEdit);
    ASSERT_NE(pInterface, nullptr);
    EXPECT_EQ(pInterface->text(QAccessible::Name), QStringLiteral("原文"));
}

struct CBoxCase {
    const char* name;
    const char* text;
};

void PrintTo(const CBoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageBoxTest : public ::testing::TestWithParam<CBoxCase> {};

// Every box keeps the style's margins round its text, and a narrow box
// is still wide enough for its caption and the title bar's buttons.
TEST_P(MessageBoxTest, KeepsItsMarginsAndRoomForTheCaption)
{
    // Both kinds are measured because an icon takes room beside the text and shifts the label.
    for (const EMessageIcon icon : {EMessageIcon::none, EMessageIcon::warning}) {
        const auto pBox = MakeMessageBox(QString::fromUtf8(GetParam().text), icon);
        // show() returns at once, unlike exec(), so the box can be measured from here without a
        // timer.
        pBox->setWindowModality(Qt::NonModal);
        pBox->show();
        // Lets the pending layout and show events run; the label's geometry is read right after.
        QApplication::processEvents();
        // Qt's own object name for the label that holds a message box's text.
        auto* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(pLabel, nullptr);
        // Relative to the box, so it can be compared with the box's width directly.
        const QRect text = pLabel->geometry();
        // Counts the free columns right of the text: in a box 200 wide with right() at 179, 20
        // remain.
        EXPECT_GE(pBox->width() - 1 - text.right(), kMessageBoxMinMargin) << "right";
        EXPECT_GE(text.top(), kMessageBoxMinMargin) << "top";
        // The text fits its label: nothing is cut.
        const QRect needed = QFontMetrics(pLabel->font()).boundingRect(QRect(0, 0, text.width(), 10000),
                                                                      Qt::TextWordWrap, pLabel->text());
        EXPECT_LE(needed.width(), text.width());
        EXPECT_GE(pBox->width(), MessageBoxMinimumWidth(*pBox));
        // The minimum must exceed the bare caption, since the title bar also holds buttons.
        EXPECT_GT(MessageBoxMinimumWidth(*pBox), QFontMetrics(pBox->font()).horizontalAdvance(QStringLiteral("Zelmora")));
        if (const char* dir = std::getenv("ZELMORA_PICTURE_DIR"))
            pBox->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/Box") + QString::fromLatin1(GetParam().name) +
                              QString::number(static_cast<int>(icon)) + QStringLiteral(".png"));
        pBox->close();
    }
}

// The prefix makes the suite Boxes/MessageBoxTest and so keeps it apart from the plain
// MessageBoxTest suite above; gtest wants one fixture class per suite name. The texts cover a very
// short line, a long path that has to wrap, and a given line break.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTest,
    ::testing::Values(CBoxCase{"Narrow", "転送完了(^_^)"},
                      CBoxCase{"Long", "/home/user/texts/a-rather-long-folder-name/story.txt から読み込み中に予期しないエラーが発生しました。"},
                      CBoxCase{"TwoLines", "このバージョンのインデックスファイルには対応しておりません。m(__)m\n"
                                           "対応したIDXGEN.EXEを入手の上、インデックスを作り直してください。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
