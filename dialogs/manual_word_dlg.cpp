/*
 * Shows the word in m_strWord in an edit field and hands back what the user confirms there. The
 * exchange keeps two forms of the entry, the typed text and its CP932 bytes: OnOK tests both, and
 * Refuse restores the field from the first. m_strWord is the input before the run and the result
 * after IDOK.
 */
#include "dialogs/manual_word_dlg.h"

#include <QLineEdit>

#include <algorithm>

#include "dialogs/byte_limit_validator.h"
#include "ui/user_feedback.h"
#include "words/char_class.h"

namespace {

const char kPrompt[] = "あなたが選択した単語はこれですか？もし語形変化などで都合が悪ければ編集してください。";
const char kLeadingSpace[] = "不正な文字が入力されました!!英数字で始まってないとダメです。";
const char kDoubleByte[] = "２バイトコードは使用できません!!";

}  // namespace

CManualWordDlg::CManualWordDlg(QWidget* pParent) : CDialogBase(QStringLiteral("マニュアル編集"), 249, 63, pParent)
{
    AddButton(IDOK, QStringLiteral("OK"), 195, 5, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("ｷｬﾝｾﾙ"), 195, 20, 50, 14);
    m_pWordEdit = AddEdit(107, 5, 40, 180, 13);
    m_pWordEdit->setValidator(
        new CByteLimitValidator(kMaxManualWordBytes, &CByteLimitValidator::Cp932Bytes, m_pWordEdit,
                                CByteLimitValidator::ELineBreaks::toSpace));
    m_pWordEdit->setAccessibleName(QStringLiteral("マニュアル編集"));
    AddStatic(-1, QString::fromUtf8(kPrompt), 5, 5, 150, 30, true);
}

bool CManualWordDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Typing at once replaces the picked word; Enter still confirms it, as OK
    // stays the default button.
    m_pWordEdit->selectAll();
    m_pWordEdit->setFocus(Qt::OtherFocusReason);
    // False, as the focus is already placed: true would send it to the OK button, which was added
    // first.
    return false;
}

void CManualWordDlg::DoDataExchange(bool bSave)
{
    if (!bSave) {
        m_pWordEdit->setText(DecodeCp932(m_strWord));
        return;
    }
    m_strTyped = m_pWordEdit->text();
    CCp932Text cp932 = EncodeCp932(m_strTyped);
    m_bConvertible = cp932.complete;
    m_strWord = std::move(cp932.bytes);
}

void CManualWordDlg::OnOK()
{
    UpdateData(true);
    const QStringView typed = m_strTyped;
    // The test for under 0x80 comes before the narrowing: U+0120 cut to a byte would be 0x20, a
    // space.
    if (!typed.isEmpty() && typed[0].unicode() < 0x80 && IsSpace(static_cast<unsigned char>(typed[0].unicode()))) {
        Refuse(kLeadingSpace);
        return;
    }
    // A character CP932 lacks cannot be single-byte either.
    const bool bDoubleByte = !m_bConvertible || std::any_of(m_strWord.begin(), m_strWord.end(), [](char c) {
                                 return IsLeadByte(static_cast<unsigned char>(c));
                             });
    // For example あ is 82 A0 in CP932, and 82 is a lead byte.
    if (bDoubleByte) {
        Refuse(kDoubleByte);
        return;
    }
    EndDialog(IDOK);
}

// Leaves the dialog open. m_strWord may already hold '?' for characters that did not convert, so
// the field is filled from m_strTyped and not through UpdateData(false).
void CManualWordDlg::Refuse(const char* pszMessage)
{
    MessageBeep();
    ShowMessageBox(QString::fromUtf8(pszMessage), EMessageIcon::none);
    m_pWordEdit->setText(m_strTyped);  // the entry stays as typed
    m_pWordEdit->setFocus(Qt::OtherFocusReason);
}
