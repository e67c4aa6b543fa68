/*
 * Base for fixed-size dialogs laid out in font-relative units, together with the text and path
 * conversions their fields use. A derived constructor adds its controls through the Add functions,
 * which all go through Place(); the order of those calls decides tab order, labelling and first
 * focus. Showing the dialog runs OnInitDialog(), which moves members into controls through
 * DoDataExchange(false); OnOK() moves them back with true before ending the dialog. CDialogUnits
 * turns the layout units into pixels from the metrics of the dialog font.
 */
#include "dialogs/dialog_base.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QFile>
#include <QPushButton>

QString DecodeCp932(const std::string& cp932)
{
    const std::u16string utf16 = Cp932ToUtf16(cp932).text;
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

CCp932Text EncodeCp932(const QString& text)
{
    return Utf16ToCp932(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<std::size_t>(text.size())));
}

QString DecodePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string EncodePath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

namespace {
constexpr const char* kPathBytes = "zelmoraPathBytes";
constexpr const char* kPathShown = "zelmoraPathShown";
}  // namespace

// Remembers the exact bytes beside the text shown for them, because a path that is not valid in
// the file-system encoding would not survive decoding and encoding again. GetPathText() relies on
// both properties.
void SetPathText(QLineEdit* pEdit, const std::string& path)
{
    const QString shown = DecodePath(path);
    pEdit->setProperty(kPathBytes, QByteArray::fromStdString(path));
    pEdit->setProperty(kPathShown, shown);
    pEdit->setText(shown);
}

std::string GetPathText(const QLineEdit* pEdit)
{
    const QString text = pEdit->text();
    // If /data was shown and the field now reads /data/x, the result is the stored bytes of /data
    // followed by the encoding of /x. An edit inside the shown part breaks the prefix match, and
    // the whole text is encoded anew, as it is for a field that SetPathText() never filled.
    const QVariant shown = pEdit->property(kPathShown);
    // Text typed after the shown path (a sub-folder, the missing "/") keeps
    // the bytes before it as well.
    if (shown.isValid() && text.startsWith(shown.toString()))
        return pEdit->property(kPathBytes).toByteArray().toStdString() +
               EncodePath(text.mid(shown.toString().size()));
    return EncodePath(text);
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the mean, and adding 1 before halving rounds it: a width of 390
    // gives 15, then 16 / 2 = 8 for a mean of 7.5.
    m_nBaseX = (width / 26 + 1) / 2;  // the mean of the 52 advances, rounded
    m_nBaseY = metrics.height();
}

// To the nearest pixel: a unit is a quarter of the mean character width
// (across) or an eighth of the line height (down).
int CDialogUnits::X(int x) const
{
    // Adding half the divisor makes the integer division round: 5 units at a base of 7 are 35
    // quarter pixels, and 37 / 4 gives 9 for 8.75.
    return (x * m_nBaseX + 2) / 4;
}

int CDialogUnits::Y(int y) const
{
    return (y * m_nBaseY + 4) / 8;
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const
{
    // Position and size are rounded separately, so an edge can differ by a pixel from the same
    // edge converted directly: at a base of 7, x 3 with cx 3 ends at 10, while X(6) is 11.
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

CDialogBase::CDialogBase(const QString& strCaption, int cx, int cy, QWidget* pParent)
    : QDialog(pParent), m_units(DialogFont())
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(strCaption);
    setFont(DialogFont());
    setPalette(DialogPalette());
    setAutoFillBackground(true);
    setFixedSize(m_units.X(cx), m_units.Y(cy));  // the template's size is the client size
}

int CDialogBase::DoModal()
{
    if (parentWidget() == nullptr) {
        QWidget* pOwner = GetMainWindow();
        // The flags are passed again because setParent() with a parent alone clears the window
        // flags, which would turn the dialog into a child embedded in the main window.
        if (pOwner != nullptr && pOwner != this)
            setParent(pOwner, windowFlags());
    }
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void CDialogBase::UpdateData(bool bSaveAndValidate)
{
    DoDataExchange(bSaveAndValidate);
}

// Overrides copy controls to members when the argument is true and members to controls when it is
// false. A dialog without fields can leave this empty version in place.
void CDialogBase::DoDataExchange(bool)
{
}

// Returning true lets setVisible() choose the first focus; an override that sets the focus itself
// returns false to keep it.
bool CDialogBase::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialogBase::OnOK()
{
    UpdateData(true);
    EndDialog(IDOK);
}

void CDialogBase::OnCancel()
{
    // No UpdateData(true) here, so the members keep the values they had before the user's edits.
    EndDialog(IDCANCEL);
}

void CDialogBase::setVisible(bool bVisible)
{
    // Each showing starts afresh: the controls are filled (OnInitDialog)
    // before the dialog appears, so a dialog shown again shows the current
    // values, not those left from its last showing.
    if (bVisible && !m_bInitDone) {
        // Set before the call, so that a showing caused from within OnInitDialog() does not start
        // it a second time.
        m_bInitDone = true;
        if (OnInitDialog()) {
            for (QWidget* pControl : m_controls) {
                if ((pControl->focusPolicy() & Qt::TabFocus) != 0 && pControl->isEnabled()) {
                    pControl->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
    } else if (!bVisible) {
        m_bInitDone = false;
    }
    QDialog::setVisible(bVisible);
}

QWidget* CDialogBase::GetDlgItem(int nID) const
{
    // Looks up the object name that Place() made from the ID. Controls placed with a negative ID
    // have no such name and cannot be found this way.
    return findChild<QWidget*>(QString::number(nID), Qt::FindDirectChildrenOnly);
}

void CDialogBase::Place(QWidget* pControl, int nID, int x, int y, int cx, int cy)
{
    if (nID >= 0)
        pControl->setObjectName(QString::number(nID));
    pControl->setGeometry(m_units.Rect(x, y, cx, cy));
    // Must follow setGeometry(), since group membership is judged by geometry, and precede the
    // push_back() below, since the last entry of m_controls is taken as the control placed just
    // before this one.
    NameForAssistiveTools(pControl);
    if ((pControl->focusPolicy() & Qt::TabFocus) != 0) {
        // Searched from the back, so that labels and other controls that take no Tab focus are
        // passed over and the new control follows the nearest earlier one that does.
        for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
            if (((*it)->focusPolicy() & Qt::TabFocus) != 0) {
                QWidget::setTabOrder(*it, pControl);
                break;
            }
        }
    }
    m_controls.push_back(pControl);
}

void CDialogBase::NameForAssistiveTools(QWidget* pControl)
{
    // So that a screen reader names every control: a field takes its name
    // from the static text placed just before it, and a control inside a
    // group box is described by the group's title.
    if (!m_controls.empty() && pControl->accessibleName().isEmpty() &&
        (qobject_cast<QLineEdit*>(pControl) || qobject_cast<QPlainTextEdit*>(pControl) ||
         qobject_cast<QListWidget*>(pControl))) {
        if (auto* pLabel = qobject_cast<QLabel*>(m_controls.back()))
            pLabel->setBuddy(pControl);
    }
    if (qobject_cast<QGroupBox*>(pControl))
        return;
    // Only group boxes already placed are seen, so a group has to be added before its contents,
    // and a control must lie wholly inside it. Once a description is set, a later group does not
    // replace it.
    for (const QWidget* pControlBefore : m_controls) {
        const auto* pGroup = qobject_cast<const QGroupBox*>(pControlBefore);
        if (pGroup && pGroup->geometry().contains(pControl->geometry()) && pControl->accessibleDescription().isEmpty())
            pControl->setAccessibleDescription(pGroup->title());
    }
}

QPushButton* CDialogBase::AddButton(int nID, const QString& strText, int x, int y, int cx, int cy, bool bDefault)
{
    auto* pButton = new QPushButton(strText, this);
    pButton->setAutoDefault(true);
    pButton->setDefault(bDefault);
    Place(pButton, nID, x, y, cx, cy);
    // The lambdas call virtual functions, so a derived class changes what these buttons do by
    // overriding OnOK() or OnCancel(). For other IDs the caller connects the returned button.
    if (nID == IDOK)
        connect(pButton, &QPushButton::clicked, this, [this] { OnOK(); });
    else if (nID == IDCANCEL)
        connect(pButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    return pButton;
}

QCheckBox* CDialogBase::AddCheckBox(int nID, const QString& strText, int x, int y, int cx, int cy)
{
    auto* pBox = new QCheckBox(strText, this);
    Place(pBox, nID, x, y, cx, cy);
    return pBox;
}

QGroupBox* CDialogBase::AddGroupBox(const QString& strText, int x, int y, int cx, int cy)
{
    auto* pBox = new QGroupBox(strText, this);
    Place(pBox, -1, x, y, cx, cy);
    return pBox;
}

QLabel* CDialogBase::AddStatic(int nID, const QString& strText, int x, int y, int cx, int cy, bool bWrap)
{
    auto* pLabel = new QLabel(strText, this);
    // Keeps text that looks like markup from being rendered as rich text.
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setWordWrap(bWrap);
    pLabel->setMargin(0);
    pLabel->setIndent(0);
    Place(pLabel, nID, x, y, cx, cy);
    return pLabel;
}

QLineEdit* CDialogBase::AddEdit(int nID, int x, int y, int cx, int cy)
{
    auto* pEdit = new QLineEdit(this);
    Place(pEdit, nID, x, y, cx, cy);
    return pEdit;
}

QPlainTextEdit* CDialogBase::AddMultiLineEdit(int nID, int x, int y, int cx, int cy)
{
    auto* pEdit = new QPlainTextEdit(this);
    pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control, as in the other fields, instead of entering a tab
    // character.
    pEdit->setTabChangesFocus(true);
    pEdit->setTabStopDistance(m_units.X(32));  // a tab stop every 32 units (eight mean characters)
    Place(pEdit, nID, x, y, cx, cy);
    return pEdit;
}

QListWidget* CDialogBase::AddListBox(int nID, int x, int y, int cx, int cy)
{
    auto* pList = new QListWidget(this);
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the bar shown at all times, the width left for the items does not change with their
    // number.
    pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Place(pList, nID, x, y, cx, cy);
    return pList;
}
