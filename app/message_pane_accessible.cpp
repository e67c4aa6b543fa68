/*
 * Gives one marked label a read-only text interface for assistive technology. A property set on
 * the label is the mark, and the factory builds the special interface for labels that carry it.
 * The interface stores no text: each query reads the label anew, so it cannot go stale. Text
 * changes are announced separately, by a call made after the label has its new text.
 */
#include "app/message_pane_accessible.h"

#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace {

const char* const kMessagePaneProperty = "zelmoraMessagePane";

class CMessagePaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CMessagePaneAccessible(QLabel* pLabel) : QAccessibleWidget(pLabel, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Clients find the text methods only through this cast; without it the class would inherit
        // them but not offer them.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    QString text(QAccessible::Text type) const override
    {
        // The message is also given as the value; other kinds, such as the name, come from the
        // widget's own properties.
        if (type == QAccessible::Value)
            return Message();
        return QAccessibleWidget::text(type);
    }

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString message = Message();
        // A negative end means the end of the message. The end is settled first because it bounds
        // the start: for a message of 6 characters, 4 to 99 gives the last two, and 9 to 3 gives
        // an empty string.
        const int end =
            endOffset < 0 ? static_cast<int>(message.size()) : std::min(endOffset, static_cast<int>(message.size()));
        const int start = std::clamp(startOffset, 0, end);
        return message.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Message().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QString Message() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* MessagePaneFactory(const QString&, QObject* pObject)
{
    auto* pLabel = qobject_cast<QLabel*>(pObject);
    if (pLabel && pLabel->property(kMessagePaneProperty).toBool())
        return new CMessagePaneAccessible(pLabel);
    // Null tells Qt that this factory does not handle the object, so other interfaces stay as they
    // are.
    return nullptr;
}

}  // namespace

void MakeMessagePaneAccessible(QLabel* pLabel)
{
    // The static initialiser runs once, so marking several labels does not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(MessagePaneFactory);
        return true;
    }();
    (void)installed;
    pLabel->setProperty(kMessagePaneProperty, true);
}

void NotifyMessageChanged(QLabel* pLabel, const QString& before)
{
    if (!QAccessible::isActive())
        return;
    // The new text is read from the label here, so the label must be changed before this call and
    // the old text saved by the caller.
    QAccessibleTextUpdateEvent event(pLabel, 0, before, pLabel->text());
    QAccessible::updateAccessibility(&event);
}
