#pragma once
// The main window's message pane, for what the panes and the documents tell
// the user in passing (a lookup's line count, a text's characters that became
// "?"). The application says where the text goes; until it does, nowhere.

#include <QString>

#include <functional>

using StatusMessageSink = std::function<void(const QString& text)>;

void ShowStatusMessage(const QString& text);
// Installs `sink` (empty: messages go nowhere); returns the previous one.
StatusMessageSink SetStatusMessageSink(StatusMessageSink sink);
