#pragma once
// The modal dialogs the panes run, behind one interface so tests can answer
// them (views/real_pane_dialogs.h installs it and holds the real dialogs).

#include <functional>
#include <optional>
#include <string>

#include "ui/colorref.h"
#include "ui/log_font.h"

class QPrinter;

class IPaneDialogs {
public:
    virtual ~IPaneDialogs() = default;
    // The colour dialog, starting at black, without alpha; nothing on Cancel.
    virtual std::optional<COLORREF> ChooseColor() = 0;
    // The font dialog starting from `lf`, its colour at black. OK writes the
    // choice into `lf` and `color` and returns true.
    virtual bool ChooseFont(LOGFONT& lf, COLORREF& color) = 0;
    // The manual word dialog showing `word` (CP932); the entry on OK.
    virtual std::optional<std::string> EditManualWord(const std::string& word) = 0;
    virtual void RunSettings() = 0;
    // The print dialog; false when the user cancelled. With nPages > 0 it
    // offers every page, a range of the nPages, or the current page (the
    // rows shown); with 0, the single page only, as before.
    virtual bool PreparePrinting(QPrinter& printer, int nPages) = 0;
    // The preview frame; true when it was closed by its print button.
    virtual bool RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) = 0;
};
