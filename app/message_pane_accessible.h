#pragma once
// The status bar's message pane as assistive technology reads it: named
// "メッセージ", its message as its text (AT-SPI Text) and value, and a
// text-changed event at each new message.

#include <QString>

class QLabel;

// Marks `pLabel` as the message pane; its interface comes from the factory
// this installs once.
void MakeMessagePaneAccessible(QLabel* pLabel);
// Tells assistive technology that the pane's message changed from `before`.
void NotifyMessageChanged(QLabel* pLabel, const QString& before);
