#pragma once
// The font command's dialog: Qt's font chooser with the colour choice the
// old font dialog offered beside its effects (the colour starts at black).

#include <QDialog>

#include "views/color_setting.h"

class QComboBox;
class QFontDialog;

class CFontDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFontDlg(const QFont& initial, QWidget* pParent = nullptr);

    QFont GetFont() const;
    COLORREF GetColor() const;
    void SetColor(COLORREF color);  // one of the offered colours

    // The sixteen colours of the choice, black first.
    static const std::vector<COLORREF>& Colors();

private:
    QFontDialog* m_pFontChooser;
    QComboBox* m_pColor;
};
