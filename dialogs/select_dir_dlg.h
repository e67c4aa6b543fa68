#pragma once
// The directory chooser: walks the file system through a drives list, a list
// of the current folder's subfolders and, for orientation, its files. The
// folder reached is held in the field, with a trailing "/", and returned on OK.

#include <string>

#include "dialogs/dialog_base.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

class CSelectDirDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CSelectDirDlg(QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    // Refuses a path the profile could not keep (a line break, over 259 bytes).
    void OnOK() override;

    static constexpr int kStatusLineId = 123;

    std::string m_strDir;  // file-system bytes

protected:
    void DoDataExchange(bool bSave) override;

private:
    void OnDblclkDirList(QListWidgetItem* pItem);
    void OnDblclkDriveList(QListWidgetItem* pItem);
    void FillDrives();
    void FillDirsAndFiles();

    QLineEdit* m_pDirEdit;
    QListWidget* m_pDriveList;
    QListWidget* m_pDirList;
    QListWidget* m_pFileList;
    QLabel* m_pStatus;
    bool m_bListingFailed = false;
};

// The current folder of drive `nDrive` (1 for A, ...) with a trailing "/".
// There is one drive here, the root, so every number gives the process's
// current folder; the current folder is not changed. Always 0.
int GetDriveDir(int nDrive, std::string& strBuffer);
// `path` up to and including its last "/"; empty without one.
std::string GetParentDir(const std::string& path);
