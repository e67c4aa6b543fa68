/*
 * Lays out a window with a source text, a one-line input and a read-only result, and moves the
 * three between controls and CP932 members. The buttons lead to the lookup and line-stepping
 * slots; UpdateData carries the data through DoDataExchange, all three fields in one direction at
 * a time.
 */
#include "dialogs/translation_aid_dlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

CTranslationAidDlg::CTranslationAidDlg(QWidget* pParent)
    : CDialogBase(QStringLiteral("短文翻訳支援"), 305, 248, pParent)
{
    AddButton(IDOK, QStringLiteral("OK"), 265, 15, 35, 14, true);
    AddButton(IDCANCEL, QStringLiteral("ｷｬﾝｾﾙ"), 265, 30, 35, 14);
    m_pSourceEdit = AddMultiLineEdit(101, 5, 15, 255, 40);
    m_pSourceEdit->setAccessibleName(QStringLiteral("原文"));
    AddStatic(-1, QStringLiteral("原文"), 5, 5, 70, 8);
    QPushButton* pPrev = AddButton(102, QStringLiteral("<<前の行"), 5, 60, 50, 14);
    QPushButton* pNext = AddButton(103, QStringLiteral("次の行>>"), 60, 60, 50, 14);
    AddStatic(-1, QStringLiteral("入力用窓"), 5, 80, 55, 8);
    m_pInputEdit = AddEdit(104, 5, 90, 295, 65);
    m_pInputEdit->setAccessibleName(QStringLiteral("入力用窓"));
    AddGroupBox(QStringLiteral("辞書引きの結果"), 5, 160, 295, 85);
    m_pResultEdit = AddMultiLineEdit(105, 10, 175, 285, 65);
    // Stops typing only; setPlainText in the exchange still fills it.
    m_pResultEdit->setReadOnly(true);
    m_pResultEdit->setAccessibleName(QStringLiteral("辞書引きの結果"));
    // Added last, so it comes last in the tab order although it stands beside the line buttons.
    QPushButton* pLookup = AddButton(106, QStringLiteral("辞書引き"), 130, 60, 50, 14);

    connect(pLookup, &QPushButton::clicked, this, &CTranslationAidDlg::OnLookup);
    connect(pNext, &QPushButton::clicked, this, &CTranslationAidDlg::OnNextLine);
    connect(pPrev, &QPushButton::clicked, this, &CTranslationAidDlg::OnPrevLine);
}

void CTranslationAidDlg::DoDataExchange(bool bSave)
{
    if (bSave) {
        m_strResult = EncodeCp932(m_pResultEdit->toPlainText()).bytes;
        m_strInput = EncodeCp932(m_pInputEdit->text()).bytes;
        m_strSource = EncodeCp932(m_pSourceEdit->toPlainText()).bytes;
    } else {
        // setPlainText also resets the cursor and the undo history, so a refresh starts both
        // afresh in the result and the source.
        m_pResultEdit->setPlainText(DecodeCp932(m_strResult));
        m_pInputEdit->setText(DecodeCp932(m_strInput));
        m_pSourceEdit->setPlainText(DecodeCp932(m_strSource));
    }
}
