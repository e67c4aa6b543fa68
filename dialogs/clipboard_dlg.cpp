/*
 * Gathers a document's result lines as CP932 bytes, shows them for editing and copies the whole
 * field or the selected part. m_pDoc has to be set before the dialog is shown, since
 * OnInitDialog() reads the lines then; with no document the field is empty. Both copying paths end
 * in CDialogBase::OnOK(), which stores the edited text back into m_strText and closes the dialog.
 */
#include "dialogs/clipboard_dlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "doc/zelmora_doc.h"
#include "ui/user_feedback.h"

namespace {

const char kTooLong[] =
    "32KBを越えました。クリップボード経由ではすべてのデータの転送は不可能です。ファイル経由をご利用ください。";
const char kDone[] = "転送完了(^_^)";
const char kNoSelection[] = "転送するテキストが選択されていません(-_-ﾒ)ﾅﾒﾀﾗｲｶﾝｾﾞﾖ";

// The field shows lines with LF; CR LF is what the lines hold.
QString ToField(const std::string& cp932)
{
    QString text = DecodeCp932(cp932);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string FromField(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return EncodeCp932(text).bytes;
}

}  // namespace

CClipboardDlg::CClipboardDlg(QWidget* pParent)
    : CDialogBase(QStringLiteral("クリップボードへ転送"), 315, 198, pParent)
{
    AddButton(IDOK, QStringLiteral("全部ｺﾋﾟｰ"), 260, 5, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("ｷｬﾝｾﾙ"), 260, 35, 50, 14);
    QPushButton* pCopyPart = AddButton(114, QStringLiteral("一部ｺﾋﾟｰ"), 260, 20, 50, 14);
    m_pTextEdit = AddMultiLineEdit(104, 5, 5, 250, 190);
    m_pTextEdit->setAccessibleName(QStringLiteral("クリップボードへ転送"));
    m_pNote = AddStatic(116, QString(), 260, 55, 50, 140, true);
    // AddButton() connects only IDOK and IDCANCEL by itself, so this button needs its own
    // connection.
    connect(pCopyPart, &QPushButton::clicked, this, &CClipboardDlg::OnCopyPart);
}

void CClipboardDlg::DoDataExchange(bool bSave)
{
    if (bSave)
        m_strText = FromField(m_pTextEdit->toPlainText());
    else
        m_pTextEdit->setPlainText(ToField(m_strText));
}

bool CClipboardDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Lines are appended below, so text left from an earlier showing must go first.
    m_strText.clear();
    std::size_t length = 0;
    bool bAll = true;
    if (m_pDoc != nullptr) {
        for (const std::string_view line : m_pDoc->m_resultList) {
            // A sum of exactly kMaxClipboardBytes still fits: with 32,700 bytes held, a line of 66
            // is taken and one of 67 ends the loop. Later, shorter lines are not tried, so the
            // field holds an unbroken run from the first line.
            if (length + line.size() >= kMaxClipboardBytes + 1) {
                bAll = false;
                break;
            }
            m_strText += line;
            length = m_strText.size();
        }
    }
    if (!bAll)
        m_pNote->setText(QString::fromUtf8(kTooLong));
    // The base class filled the field before the lines were gathered; this second transfer is the
    // one that shows them.
    UpdateData(false);
    return true;
}

// What is copied is plain text with LF line ends; an empty selection leaves
// the clipboard as it was.
void CClipboardDlg::CopySelection()
{
    const QString selected = m_pTextEdit->textCursor().selection().toPlainText();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected, QClipboard::Clipboard);
}

void CClipboardDlg::OnOK()
{
    m_pTextEdit->selectAll();
    CopySelection();
    ShowMessageBox(QString::fromUtf8(kDone), EMessageIcon::none);
    CDialogBase::OnOK();
}

void CClipboardDlg::OnCopyPart()
{
    // Without a selection the dialog stays open, so the user can select something and try again.
    if (!m_pTextEdit->textCursor().hasSelection()) {
        MessageBeep();
        ShowMessageBox(QString::fromUtf8(kNoSelection), EMessageIcon::none);
        return;
    }
    CopySelection();
    ShowMessageBox(QString::fromUtf8(kDone), EMessageIcon::none);
    // The base version is named on purpose: this class's OnOK() would select everything and
    // replace the part just copied.
    CDialogBase::OnOK();
}
