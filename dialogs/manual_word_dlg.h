#pragma once
// The manual word entry: shows the picked word so the user can confirm it,
// correct an inflected form or type a phrase. OK refuses an entry that begins
// with white space or holds a double-byte character.

#include <string>

#include "dialogs/dialog_base.h"

class QLineEdit;

// The longest entry the manual lookup takes, in CP932 bytes.
inline constexpr int kMaxManualWordBytes = 199;

class CManualWordDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CManualWordDlg(QWidget* pParent = nullptr);

    bool OnInitDialog() override;  // the focus in the field, the word selected
    void OnOK() override;

    std::string m_strWord;  // CP932 bytes
    QLineEdit* m_pWordEdit;

protected:
    void DoDataExchange(bool bSave) override;

private:
    void Refuse(const char* pszMessage);

    QString m_strTyped;          // the field as read, CP932 or not
    bool m_bConvertible = true;  // m_strTyped converts to CP932
};
