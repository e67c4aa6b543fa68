#pragma once
// The pump that WaitFor runs between polls in a GUI test: a few milliseconds
// of the event loop, deferred deletes included, so timers, sockets and
// closing windows get on while the test waits.

#include <QTest>

#include "support/wait_for.h"

inline void PumpEvents() { QTest::qWait(5); }
