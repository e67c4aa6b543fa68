/*
 * Edits two pairs of check boxes and two directories that live in the profile. The values come in
 * once, in OnInitDialog, and from then on pass between members and controls through UpdateData,
 * which moves all six together. A click handler therefore reads the controls first, changes a
 * member and shows the members again; without the read, text typed since would be overwritten.
 * OnOK reads, checks and writes to the profile, and ends the dialog with IDOK only when every
 * write succeeded.
 */
#include "dialogs/settings_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

#include "dialogs/byte_limit_validator.h"
#include "dialogs/select_dir_dlg.h"
#include "profile/profile.h"
#include "profile/profile_keys.h"
#include "ui/user_feedback.h"

namespace {

const char kNoIndexDir[] = "インデックスファイルのあるディレクトリが指定されていません!!";
const char kLineBreak[] = "「%1」に改行が含まれています。\n改行を取り除いてから OK を押してください。";

// A path naming an existing folder, without the "/" a prefix needs.
bool IsFolderWithoutSlash(const std::string& path)
{
    struct stat st {};
    // The empty test guards back(). stat follows a symbolic link, so a link to a folder counts as
    // one; a path that is missing or cannot be reached gives false.
    return !path.empty() && path.back() != '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only 1 shows as checked: a profile value of 2 appears unchecked and is read back as 0, which OK
// then writes.
void Exchange(bool bSave, QCheckBox* pBox, int& nValue)
{
    if (bSave)
        nValue = pBox->isChecked() ? 1 : 0;
    else
        pBox->setChecked(nValue == 1);
}

void Exchange(bool bSave, QLineEdit* pEdit, std::string& strPath)
{
    if (bSave)
        strPath = GetPathText(pEdit);
    else
        SetPathText(pEdit, strPath);
}

// Returns the field it was given, so the constructor can wrap it around AddEdit.
QLineEdit* LimitPath(QLineEdit* pEdit)
{
    // As much as the profile can give back.
    pEdit->setValidator(new CByteLimitValidator(static_cast<int>(kMaxProfileValue),
                                                &CByteLimitValidator::FileSystemBytes, pEdit));
    return pEdit;
}

}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* pParent) : CDialogBase(QStringLiteral("設定"), 189, 108, pParent)
{
    AddButton(IDOK, QStringLiteral("OK"), 130, 5, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("ｷｬﾝｾﾙ"), 130, 20, 50, 14);
    AddGroupBox(QStringLiteral("左ﾎﾞﾀﾝWｸﾘｯｸ"), 5, 5, 55, 40);
    m_pLeftAuto = AddCheckBox(108, QStringLiteral("自動"), 10, 20, 35, 10);
    m_pLeftManual = AddCheckBox(109, QStringLiteral("ﾏﾆｭｱﾙ"), 10, 30, 35, 10);
    AddGroupBox(QStringLiteral("右ﾎﾞﾀﾝWｸﾘｯｸ"), 65, 5, 55, 40);
    m_pRightAuto = AddCheckBox(110, QStringLiteral("自動"), 70, 20, 35, 10);
    m_pRightManual = AddCheckBox(111, QStringLiteral("ﾏﾆｭｱﾙ"), 70, 30, 35, 10);
    AddStatic(-1, QStringLiteral("ﾃｷｽﾄのﾃﾞｨﾚｸﾄﾘ"), 5, 50, 65, 8);
    m_pTextDir = LimitPath(AddEdit(112, 10, 60, 140, 13));
    // OnOK also puts this name into its line break message, so it is text the user reads.
    m_pTextDir->setAccessibleName(QStringLiteral("ﾃｷｽﾄのﾃﾞｨﾚｸﾄﾘ"));
    QPushButton* pBrowseText = AddButton(113, QStringLiteral("参照"), 155, 60, 30, 14);
    pBrowseText->setAccessibleName(QStringLiteral("ﾃｷｽﾄのﾃﾞｨﾚｸﾄﾘを参照"));
    AddStatic(-1, QStringLiteral("ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘ"), 5, 80, 125, 8);
    m_pIndexDir = LimitPath(AddEdit(117, 10, 90, 140, 13));
    m_pIndexDir->setAccessibleName(QStringLiteral("ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘ"));
    QPushButton* pBrowseIndex = AddButton(118, QStringLiteral("参照"), 155, 90, 30, 14);
    pBrowseIndex->setAccessibleName(QStringLiteral("ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘを参照"));

    // clicked comes from the user's action and not from setChecked, so the UpdateData(false) in a
    // handler does not set off the partner's handler.
    connect(m_pLeftAuto, &QCheckBox::clicked, this, &CSettingsDlg::OnClickedLeftAuto);
    connect(m_pLeftManual, &QCheckBox::clicked, this, &CSettingsDlg::OnClickedLeftManual);
    connect(m_pRightAuto, &QCheckBox::clicked, this, &CSettingsDlg::OnClickedRightAuto);
    connect(m_pRightManual, &QCheckBox::clicked, this, &CSettingsDlg::OnClickedRightManual);
    // The member goes by reference: Browse refreshes it through its own UpdateData(true) and
    // stores the choice in it.
    connect(pBrowseText, &QPushButton::clicked, this, [this] { Browse(m_strTextDir); });
    connect(pBrowseIndex, &QPushButton::clicked, this, [this] { Browse(m_strIndexDir); });
}

void CSettingsDlg::DoDataExchange(bool bSave)
{
    Exchange(bSave, m_pLeftAuto, m_bLeftAuto);
    Exchange(bSave, m_pLeftManual, m_bLeftManual);
    Exchange(bSave, m_pRightAuto, m_bRightAuto);
    Exchange(bSave, m_pRightManual, m_bRightManual);
    Exchange(bSave, m_pTextDir, m_strTextDir);
    Exchange(bSave, m_pIndexDir, m_strIndexDir);
}

bool CSettingsDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    m_bLeftAuto = GetProfileInt(EProfileKey::leftAuto);
    m_bRightAuto = GetProfileInt(EProfileKey::rightAuto);
    m_bLeftManual = GetProfileInt(EProfileKey::leftManual);
    m_bRightManual = GetProfileInt(EProfileKey::rightManual);
    m_strTextDir = GetProfileString(EProfileKey::textDir);
    m_strIndexDir = GetProfileString(EProfileKey::indexDir);
    // The base showed the members before the profile was read, so they are shown again.
    UpdateData(false);
    return true;
}

// Each box has toggled itself; its partner takes the opposite state.
void CSettingsDlg::OnClickedLeftAuto()
{
    UpdateData(true);
    m_bLeftManual = m_bLeftAuto == 1 ? 0 : 1;
    UpdateData(false);
}

void CSettingsDlg::OnClickedLeftManual()
{
    // With ﾏﾆｭｱﾙ on and 自動 off, a click on ﾏﾆｭｱﾙ gives 0 here and 1 for 自動, so one of the pair is
    // on after a click.
    UpdateData(true);
    m_bLeftAuto = m_bLeftManual == 1 ? 0 : 1;
    UpdateData(false);
}

void CSettingsDlg::OnClickedRightAuto()
{
    UpdateData(true);
    m_bRightManual = m_bRightAuto == 1 ? 0 : 1;
    UpdateData(false);
}

void CSettingsDlg::OnClickedRightManual()
{
    UpdateData(true);
    m_bRightAuto = m_bRightManual == 1 ? 0 : 1;
    UpdateData(false);
}

void CSettingsDlg::Browse(std::string& strDir)
{
    // Picks up a path typed but not yet stored, so the chooser starts from it; on cancel strDir
    // keeps it.
    UpdateData(true);
    CSelectDirDlg dlg(this);
    // A folder named without its "/" is listed from inside, so the walk
    // appends to it with a "/" and not to a part of its name.
    dlg.m_strDir = IsFolderWithoutSlash(strDir) ? strDir + '/' : strDir;
    if (dlg.DoModal() == IDOK) {
        strDir = dlg.m_strDir;
        UpdateData(false);
    }
}

void CSettingsDlg::OnOK()
{
    UpdateData(true);
    // Every field is checked before anything is written.
    for (QLineEdit* pEdit : {m_pTextDir, m_pIndexDir}) {
        if (HasLineBreak(pEdit->text())) {
            ShowMessageBox(QString::fromUtf8(kLineBreak).arg(pEdit->accessibleName()), EMessageIcon::exclamation);
            pEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Only the index directory is required; an empty text directory is written as it is.
    if (m_strIndexDir.empty()) {
        ShowMessageBox(QString::fromUtf8(kNoIndexDir), EMessageIcon::none);
        return;
    }
    // The index directory is a prefix: without its "/" no index file is found.
    if (IsFolderWithoutSlash(m_strIndexDir)) {
        // An existing folder /data/idx becomes /data/idx/, while /data/idx/ab, if no folder has
        // that name, stays as typed. The field is refreshed because the dialog remains open when a
        // write fails.
        m_strIndexDir += '/';
        UpdateData(false);
    }
    // Stops at the first write that fails: the profile file cannot be written.
    const bool bWritten = WriteProfileInt(EProfileKey::leftAuto, m_bLeftAuto) &&
                          WriteProfileInt(EProfileKey::rightAuto, m_bRightAuto) &&
                          WriteProfileInt(EProfileKey::leftManual, m_bLeftManual) &&
                          WriteProfileInt(EProfileKey::rightManual, m_bRightManual) &&
                          WriteProfileString(EProfileKey::textDir, m_strTextDir) &&
                          WriteProfileString(EProfileKey::indexDir, m_strIndexDir);
    if (!bWritten) {
        ShowProfileWriteError();
        return;
    }
    EndDialog(IDOK);
}
