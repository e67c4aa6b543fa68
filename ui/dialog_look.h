#pragma once
// The look every dialog and message box of the program shares, and the
// window that owns those opened without a parent.

#include <QFont>
#include <QPalette>

class QWidget;

// The dialogs' font: the pinned Japanese UI face at `nPointSize`.
QFont DialogFont(int nPointSize = 10);
// Background RGB(192, 192, 192), text black; fields keep a white ground.
QPalette DialogPalette();
// The window that owns dialogs opened without a parent: the main window when
// there is one, else the active window (null in a bare test).
QWidget* GetMainWindow();
