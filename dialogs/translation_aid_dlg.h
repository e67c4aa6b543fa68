#pragma once
// The translation aid: laid out for working through a text line by line, but
// inert. Every document holds one that is never shown; its buttons do nothing.

#include <string>

#include "dialogs/dialog_base.h"

class QLineEdit;
class QPlainTextEdit;

class CTranslationAidDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CTranslationAidDlg(QWidget* pParent = nullptr);

    std::string m_strSource;  // CP932 bytes
    std::string m_strInput;
    std::string m_strResult;
    QPlainTextEdit* m_pSourceEdit;
    QLineEdit* m_pInputEdit;
    QPlainTextEdit* m_pResultEdit;

protected:
    void DoDataExchange(bool bSave) override;

private:
    void OnLookup() {}
    void OnNextLine() {}
    void OnPrevLine() {}
};
