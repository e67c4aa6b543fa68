#pragma once
// The settings dialog: the lookup mode of each mouse button (automatic or
// manual), the text directory and the index directory, read from the profile
// when it opens and written back on OK.

#include <string>

#include "dialogs/dialog_base.h"

class QCheckBox;
class QLineEdit;

class CSettingsDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CSettingsDlg(QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    int m_bLeftAuto = 0;
    int m_bLeftManual = 0;
    int m_bRightAuto = 0;
    int m_bRightManual = 0;
    std::string m_strTextDir;   // file-system bytes
    std::string m_strIndexDir;  // file-system bytes

protected:
    void DoDataExchange(bool bSave) override;

private:
    void OnClickedLeftAuto();
    void OnClickedLeftManual();
    void OnClickedRightAuto();
    void OnClickedRightManual();
    void Browse(std::string& strDir);

    QCheckBox* m_pLeftAuto;
    QCheckBox* m_pLeftManual;
    QCheckBox* m_pRightAuto;
    QCheckBox* m_pRightManual;
    QLineEdit* m_pTextDir;
    QLineEdit* m_pIndexDir;
};
