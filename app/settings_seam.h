#pragma once
// Runs the settings dialog, modal, with no explicit parent; its result is not
// examined.

void RunSettingsDialog();
