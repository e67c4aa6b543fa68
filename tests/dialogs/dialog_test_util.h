#pragma once
// Helpers of the dialog tests: controls by id, clicks, and a queued action for
// the modal dialog that the next call opens.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <functional>

#include "dialogs/dialog_base.h"

template <class T>
T* Item(const CDialogBase& dlg, int nID)
{
    T* pControl = qobject_cast<T*>(dlg.GetDlgItem(nID));
    EXPECT_NE(pControl, nullptr) << "control " << nID;
    return pControl;
}

inline void Click(const CDialogBase& dlg, int nID)
{
    if (auto* pButton = Item<QAbstractButton>(dlg, nID))
        QTest::mouseClick(pButton, Qt::LeftButton);
}

// Types `text` one character at a time, as key presses carrying the
// character (QTest's key helpers take ASCII only).
inline void TypeText(QWidget* pWidget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(pWidget, &release);
        i += n - 1;
    }
}

// Runs `action` on the modal dialog of type T once it is up; fails the test
// (and closes whatever is modal) when another widget shows up instead.
template <class T>
void WhenModal(std::function<void(T&)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* pModal = QApplication::activeModalWidget();
        T* pDlg = qobject_cast<T*>(pModal);
        if (pDlg == nullptr) {
            ADD_FAILURE() << "expected a modal " << T::staticMetaObject.className();
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->done(IDCANCEL);
            return;
        }
        action(*pDlg);
    });
}
