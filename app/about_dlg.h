#pragma once
// The about box: the program's icon, name and version, and OK.

#include "dialogs/dialog_base.h"

class CAboutDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};
