/*
 * Measures a font once and scales dialog units by it, rounding to whole pixels.
 */
#include "app/dialog_units.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <cmath>

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_dBaseX = metrics.horizontalAdvance(letters) / letters.size();
    m_nBaseY = static_cast<int>(std::lround(metrics.height()));
}

// With a mean advance of 6.5, x = 11 gives 17.875 and so 18 pixels.
int CDialogUnits::X(int x) const { return static_cast<int>(std::lround(x * m_dBaseX / 4.0)); }
// Adding 4 first rounds to nearest: height 13 and y = 17 give 225 / 8 = 28.
int CDialogUnits::Y(int y) const { return (y * m_nBaseY + 4) / 8; }

QFont SystemDialogFont(int points)
{
    QFont font(QStringLiteral("IPAGothic"), points);
    font.setFamilies(QStringList{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    return font;
}
