#pragma once
// What every dialog of the program shares: controls placed in dialog units of
// the dialog font, the light grey and black of all dialogs, the modal run with
// its OK/Cancel results, data exchange between members and controls, and the
// focus on the first control of the tab order.

#include <QDialog>
#include <QFont>
#include <QPalette>

#include <string>
#include <vector>

#include "ui/dialog_look.h"
#include "words/cp932_converter.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Text of the fields at the edge: CP932 bytes of the core, file-system
// bytes of paths. EncodeCp932 turns a character without a CP932 form into
// '?' and says so.
QString DecodeCp932(const std::string& cp932);
CCp932Text EncodeCp932(const QString& text);
QString DecodePath(const std::string& path);
std::string EncodePath(const QString& text);

// A path field shows the path decoded but keeps the bytes it was given: while
// the text is what was shown, reading it back gives those bytes, so a name
// that does not decode (Shift-JIS from an old archive) survives untouched.
void SetPathText(QLineEdit* pEdit, const std::string& path);
std::string GetPathText(const QLineEdit* pEdit);
// The field's text holds a line break (a pasted one: the field hides it).
bool HasLineBreak(const QString& text);

// Dialog units of a font: x * base_x / 4, y * base_y / 8, where base_x is the
// mean advance of A-Z a-z (a Japanese face's averageCharWidth() may be a
// full-width cell) and base_y the font's height.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int x) const;
    int Y(int y) const;
    QRect Rect(int x, int y, int cx, int cy) const;
    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

private:
    int m_nBaseX;
    int m_nBaseY;
};

class CDialogBase : public QDialog {
    Q_OBJECT

public:
    // Dialogs opened without a parent are owned by the main window when they
    // run (not when they are made: a document holds one as a member).
    CDialogBase(const QString& strCaption, int cx, int cy, QWidget* pParent = nullptr);

    // Runs the dialog application-modal; IDOK or IDCANCEL.
    int DoModal();
    // Members to controls (false) or controls to members (true).
    void UpdateData(bool bSaveAndValidate);

    virtual bool OnInitDialog();  // shows the members; true: focus on the first control
    virtual void OnOK();          // reads the controls, then ends with IDOK
    virtual void OnCancel();      // ends with IDCANCEL
    void EndDialog(int nResult) { done(nResult); }

    // QDialog's accept/reject (Enter, Escape, the close button) go
    // through OnOK/OnCancel.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void setVisible(bool bVisible) override;

    const CDialogUnits& Units() const { return m_units; }
    // The control with id `nID` (its object name), or null.
    QWidget* GetDlgItem(int nID) const;

protected:
    virtual void DoDataExchange(bool bSave);

    // Controls in the order of the template: that order is the tab order.
    // nID < 0: a control without an id. Button 1 ends with OnOK, 2 with OnCancel.
    QPushButton* AddButton(int nID, const QString& strText, int x, int y, int cx, int cy, bool bDefault = false);
    QCheckBox* AddCheckBox(int nID, const QString& strText, int x, int y, int cx, int cy);
    QGroupBox* AddGroupBox(const QString& strText, int x, int y, int cx, int cy);
    QLabel* AddStatic(int nID, const QString& strText, int x, int y, int cx, int cy, bool bWrap = false);
    QLineEdit* AddEdit(int nID, int x, int y, int cx, int cy);
    QPlainTextEdit* AddMultiLineEdit(int nID, int x, int y, int cx, int cy);
    QListWidget* AddListBox(int nID, int x, int y, int cx, int cy);

private:
    void Place(QWidget* pControl, int nID, int x, int y, int cx, int cy);
    void NameForAssistiveTools(QWidget* pControl);

    CDialogUnits m_units;
    std::vector<QWidget*> m_controls;
    bool m_bInitDone = false;
};
