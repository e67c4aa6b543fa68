#pragma once
// The about box: the program's icon, name and version, the copyright, the
// licence, the demo dictionary's credit, and OK.

#include "dialogs/dialog_base.h"

class CAboutDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    // "Zelmora ver." and the project version.
    static QString AboutVersionText();

    static constexpr int kVersionId = 130;
    static constexpr int kCopyrightId = 131;
    static constexpr int kLicenceId = 132;
    static constexpr int kCreditId = 133;
};
