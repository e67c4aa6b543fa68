#pragma once
// The clipboard transfer: shows a document's result lines in an editable
// field (as many whole lines as fit in 32,766 bytes) and copies the whole
// field or the selection to the clipboard.

#include <string>

#include "dialogs/dialog_base.h"

class CZelmoraDoc;
class QLabel;
class QPlainTextEdit;

// The most CP932 bytes the field takes.
inline constexpr std::size_t kMaxClipboardBytes = 32766;

class CClipboardDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CClipboardDlg(QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;  // copy all

    CZelmoraDoc* m_pDoc = nullptr;
    std::string m_strText;  // CP932 bytes, lines ended with CR LF
    QPlainTextEdit* m_pTextEdit;
    QLabel* m_pNote;

protected:
    void DoDataExchange(bool bSave) override;

private:
    void OnCopyPart();
    void CopySelection();
};
