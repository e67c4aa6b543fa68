#pragma once
// Dialog units to pixels for a dialog font: x·baseX/4, y·baseY/8, where baseX
// is the mean advance of A–Z a–z and baseY the font's height.

#include <QFont>
#include <QRect>

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int x) const;
    int Y(int y) const;
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

private:
    double m_dBaseX;
    int m_nBaseY;
};

// The dialog font "System" at `points`: IPAGothic, else Noto Sans CJK JP.
QFont SystemDialogFont(int points);
