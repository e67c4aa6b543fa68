#pragma once
// The pane dialogs in use: the real ones (no parent window) unless a test
// installed its own.

#include "ui/pane_dialogs.h"

IPaneDialogs& PaneDialogs();
// Installs `pDialogs` (nullptr: the real dialogs); returns the previous one.
IPaneDialogs* SetPaneDialogs(IPaneDialogs* pDialogs);
