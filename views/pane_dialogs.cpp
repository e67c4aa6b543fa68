/*
 * Puts the pane dialogs on screen with Qt and hands them out through one accessor. The methods
 * that show a dialog build it on the stack, run it modally and turn its outcome into the return
 * value, so no dialog outlives its call. PaneDialogs looks at the replacement pointer on each
 * call, so an object installed by SetPaneDialogs takes effect from the next call on.
 */
#include "views/pane_dialogs.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "views/font_dlg.h"
#include "views/print_preview_frame.h"
#include "words/cp932_converter.h"

namespace {

COLORREF FromQColor(const QColor& color)
{
    return RGB(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
               static_cast<std::uint8_t>(color.blue()));
}

class CRealPaneDialogs : public IPaneDialogs {
public:
    std::optional<COLORREF> ChooseColor() override
    {
        QColorDialog dlg(Qt::black);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return FromQColor(dlg.selectedColor());
    }

    bool ChooseFont(LOGFONT& lf, COLORREF& color) override
    {
        CFontDlg dlg(CreateFontIndirect(lf));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // Both references are written only after acceptance, so a cancelled dialog leaves the
        // caller's font and colour as they were.
        UpdateLogFont(lf, dlg.GetFont());
        color = dlg.GetColor();
        return true;
    }

    std::optional<std::string> EditManualWord(const std::string& word) override
    {
        // Stands in for the manual word dialog of dialogs/ until it is there.
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, QStringLiteral("Zelmora"), QString(), QLineEdit::Normal,
                                                   QString::fromStdString(Cp932ToUtf8(word)), &ok);
        // The returned text is empty after a cancel too; only ok tells that from an accepted empty
        // text.
        if (!ok)
            return std::nullopt;
        return Utf8ToCp932(text.toStdString()).value_or(std::string());
    }

    void RunSettings() override
    {
        // The settings dialog of dialogs/ runs here once it is there.
    }

    bool PreparePrinting(QPrinter& printer) override
    {
        QPrintDialog dlg(&printer);
        return dlg.exec() == QDialog::Accepted;
    }

    bool RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) override
    {
        CPrintPreviewFrame frame(&printer, paintPage);
        frame.exec();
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
    // The pointer is not owned: the installed object must stay alive until another call replaces
    // it.
    g_pDialogs = pDialogs;
    return previous;
}
