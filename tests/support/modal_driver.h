#pragma once
// Modal windows in the GUI tests: what a message box said, the ways a user
// ends one, and a driver that hands each modal window that opens to the
// handler the test expects.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// What a message box said.
struct SMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

inline SMessage ReadMessage(QWidget* pModal)
{
    SMessage message;
    if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
        message.title = pBox->windowTitle();
        message.text = pBox->text();
        message.icon = pBox->icon();
    }
    return message;
}

// Ends a modal window the way a user says no (Cancel, or OK of a message box).
inline void Dismiss(QWidget* pModal)
{
    if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
        if (QAbstractButton* pButton = pBox->button(QMessageBox::Ok))
            pButton->click();
        else
            pBox->reject();
    } else if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
        pDialog->reject();
    } else {
        pModal->close();
    }
}

// Picks `path` in a file dialog and confirms, as a user typing the name would.
inline void ChooseFile(QWidget* pModal, const std::string& path)
{
    auto* pDialog = qobject_cast<QFileDialog*>(pModal);
    ASSERT_NE(pDialog, nullptr) << (pModal ? pModal->metaObject()->className() : "none");
    pDialog->selectFile(QString::fromStdString(path));
    // selectFile leaves the name field alone while it has the focus: type it there.
    if (auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        pName->setText(QString::fromStdString(path));
    static_cast<QDialog*>(pDialog)->accept();  // the file dialog's own accept: a folder is entered, not chosen
}

// Hands each modal window that opens to the next expected handler; one that
// nobody expected is recorded and dismissed, so a test never hangs.
class CModalDriver {
public:
    using Handler = std::function<void(QWidget*)>;

    CModalDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    void Expect(Handler handler) { m_handlers.push_back(std::move(handler)); }
    // Expects a message box and keeps what it said.
    void ExpectMessage()
    {
        Expect([this](QWidget* pModal) {
            m_messages.push_back(ReadMessage(pModal));
            Dismiss(pModal);
        });
    }
    bool AllHandled() const { return m_handlers.empty(); }
    const std::vector<QString>& Unexpected() const { return m_unexpected; }
    const std::vector<SMessage>& Messages() const { return m_messages; }

private:
    void Poll()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible() || pModal == m_pLast)
            return;
        m_pLast = pModal;
        if (m_handlers.empty()) {
            const SMessage message = ReadMessage(pModal);
            m_unexpected.push_back(pModal->metaObject()->className() + QStringLiteral(": ") + message.text);
            Dismiss(pModal);
            return;
        }
        Handler handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        // Not from the poll itself: a handler may open the next modal window,
        // and the poll must go on to see it.
        QTimer::singleShot(1, pModal, [handler = std::move(handler), pWindow = QPointer<QWidget>(pModal)] {
            if (pWindow)
                handler(pWindow);
        });
    }

    QTimer m_timer;
    QPointer<QWidget> m_pLast;
    std::deque<Handler> m_handlers;
    std::vector<QString> m_unexpected;
    std::vector<SMessage> m_messages;
};
