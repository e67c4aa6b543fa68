/*
 * Runs the pane dialogs modally, passing the main window as parent to the Qt dialogs, the font
 * dialog and the preview. Choices come back as return values or through the caller's references.
 * PaneDialogs returns the installed replacement if there is one, otherwise a single built-in
 * object made on first use.
 */
#include "views/real_pane_dialogs.h"

#include <QColorDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "dialogs/dialog_base.h"
#include "dialogs/manual_word_dlg.h"
#include "dialogs/settings_dlg.h"
#include "views/font_dlg.h"
#include "views/print_preview_frame.h"

namespace {

COLORREF FromQColor(const QColor& color)
{
    // A QColor channel read this way lies in 0 to 255, so the casts lose nothing; alpha is
    // dropped.
    return RGB(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
               static_cast<std::uint8_t>(color.blue()));
}

class CRealPaneDialogs : public IPaneDialogs {
public:
    std::optional<COLORREF> ChooseColor() override
    {
        // Owned by the main window, as every dialog opened without a parent is.
        QColorDialog dlg(Qt::black, GetMainWindow());
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return FromQColor(dlg.selectedColor());
    }

    bool ChooseFont(LOGFONT& lf, COLORREF& color) override
    {
        CFontDlg dlg(CreateFontIndirect(lf), GetMainWindow());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // Reached only on acceptance, so a cancel leaves lf and color untouched.
        UpdateLogFont(lf, dlg.GetFont());
        color = dlg.GetColor();
        return true;
    }

    std::optional<std::string> EditManualWord(const std::string& word) override
    {
        CManualWordDlg dlg;
        // The member carries the word both ways: set before DoModal, read back after IDOK.
        dlg.m_strWord = word;
        if (dlg.DoModal() != IDOK)
            return std::nullopt;
        return dlg.m_strWord;
    }

    void RunSettings() override
    {
        CSettingsDlg dlg;
        dlg.DoModal();
    }

    bool PreparePrinting(QPrinter& printer, int nPages) override
    {
        QPrintDialog dlg(&printer, GetMainWindow());
        // With a known page count, say 12, the dialog offers a page range limited to 1-12 and
        // preset to all of it; with 0 or less these options are not set.
        if (nPages > 0) {
            dlg.setOption(QAbstractPrintDialog::PrintPageRange);
            dlg.setOption(QAbstractPrintDialog::PrintCurrentPage);
            dlg.setMinMax(1, nPages);
            dlg.setFromTo(1, nPages);
        }
        return dlg.exec() == QDialog::Accepted;
    }

    bool RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) override
    {
        CPrintPreviewFrame frame(&printer, paintPage, GetMainWindow());
        frame.exec();
        // The flag, not exec's result, tells whether printing was asked for.
        return frame.PrintRequested();
    }
};

IPaneDialogs* g_pDialogs = nullptr;

}  // namespace

IPaneDialogs& PaneDialogs()
{
    static CRealPaneDialogs real;
    return g_pDialogs ? *g_pDialogs : real;
}

IPaneDialogs* SetPaneDialogs(IPaneDialogs* pDialogs)
{
    IPaneDialogs* previous = g_pDialogs;
    // Only the pointer is kept; passing the returned value back later restores the earlier state.
    g_pDialogs = pDialogs;
    return previous;
}
