#pragma once
// The font command's dialog: face, style, size in pixels, the effects and
// one of sixteen named colours (the colour starts at black), with
// a sample in Latin and Japanese. One dialog of our own, so Enter is OK and
// Esc is Cancel wherever the focus is.

#include <QDialog>

#include <vector>

#include "views/color_setting.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

class CFontDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFontDlg(const QFont& initial, QWidget* pParent = nullptr);

    QFont GetFont() const;
    COLORREF GetColor() const;
    void SetColor(COLORREF color);  // one of the offered colours

    // The sixteen colours of the choice, black first.
    static const std::vector<COLORREF>& Colors();

    struct SStyle {
        bool bItalic;
        int nWeight;
        int nNameLength = 0;  // "Bold Italic" before "Condensed Bold Italic"
    };
    // The style of `styles` that keeps the wanted slant, the nearest weight
    // first, then the plainest name; -1 when none keeps it (a family of oblique faces only, when
    // upright is wanted: choosing one of them would store italic unasked).
    static int MatchStyle(const std::vector<SStyle>& styles, bool bItalic, int nWeight);

private:
    void OnFamilyChanged();
    void OnStyleChosen();
    void OnSizeEdited();
    void UpdateSample();

    QListWidget* m_pFamilies;
    QListWidget* m_pStyles;
    QComboBox* m_pSize;
    QLabel* m_pSizeNote;
    QCheckBox* m_pUnderline;
    QCheckBox* m_pStrikeOut;
    QComboBox* m_pColor;
    QLabel* m_pSample;
    std::vector<SStyle> m_styles;  // of the styles list, in its order
    bool m_bItalic = false;        // as the user last chose or the start gave
    int m_nWeight = 400;
    int m_nPixelSize = 13;
};
