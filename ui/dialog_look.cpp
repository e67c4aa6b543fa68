/*
 * Supplies the font and colours for dialogs and finds a main window for them. The functions share
 * no state and call on Qt's application object, which must exist first.
 */
#include "ui/dialog_look.h"

#include <QApplication>
#include <QMainWindow>

QFont DialogFont(int nPointSize)
{
    QFont font;
    // Qt tries the families in this order; the style hint guides its choice when neither is
    // installed.
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(nPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPalette DialogPalette()
{
    // A copy, so the application's own palette stays unchanged.
    QPalette palette = QApplication::palette();
    const QColor grey(192, 192, 192);
    const QColor black(0, 0, 0);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, grey);
        palette.setColor(group, QPalette::Button, grey);
        palette.setColor(group, QPalette::WindowText, black);
        palette.setColor(group, QPalette::ButtonText, black);
        palette.setColor(group, QPalette::Text, black);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    // Only the backgrounds are set, so disabled text keeps the application's colour and still
    // looks different.
    palette.setColor(QPalette::Disabled, QPalette::Window, grey);
    palette.setColor(QPalette::Disabled, QPalette::Button, grey);
    return palette;
}

QWidget* GetMainWindow()
{
    QWidget* pHidden = nullptr;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(pWidget) == nullptr)
            continue;
        if (pWidget->isVisible())
            return pWidget;
        if (pHidden == nullptr)
            pHidden = pWidget;
    }
    // The first hidden main window serves when none is visible. Without either, the result can be
    // null.
    return pHidden != nullptr ? pHidden : QApplication::activeWindow();
}
