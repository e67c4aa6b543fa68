/*
 * Sets up real panes on a real document while swapping the process-wide feedback and dialog hooks
 * for fakes that record what they were given. A test calls MakePanes or MakePane, fills the
 * document through SetText or SetResults, lets the event loop run with Settle, and then inspects
 * the fakes or a grabbed image. Profile values a pane or document reads when it is built have to
 * be written before that. The hooks are put back at the end, so one test's fakes do not outlive it
 * in the next.
 */
#pragma once
// The panes on a real document, in a temporary profile, with the dialogs,
// beeps and message boxes answered by the test.

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "profile/profile.h"
#include "support/index_fixture.h"
#include "ui/status_message.h"
#include "ui/user_feedback.h"
#include "views/real_pane_dialogs.h"
#include "views/zel_disp_view.h"
#include "views/zelmora_gui_doc.h"
#include "views/zelmora_view.h"
#include "words/cp932_converter.h"

struct CMessage {
    QString text;
    EMessageIcon icon;
};

// Stands in for beeps and message boxes: it returns at once, so a test never blocks on a modal
// box, and keeps messages in the order they came.
class CFakeFeedback : public IUserFeedback {
public:
    void Beep() override { ++m_nBeeps; }
    void ShowMessage(const QString& text, EMessageIcon icon) override { m_messages.push_back({text, icon}); }

    int m_nBeeps = 0;
    std::vector<CMessage> m_messages;
};

// Answers the pane dialogs from values and callbacks the test sets. Anything left unset answers
// with an empty optional or false, and the call is still recorded.
class CFakeDialogs : public IPaneDialogs {
public:
    std::optional<COLORREF> ChooseColor() override
    {
        ++m_nColorDialogs;
        return m_color;
    }
    bool ChooseFont(LOGFONT& lf, COLORREF& color) override
    {
        // The incoming values are copied before the callback runs, because it gets the same
        // references and may overwrite them.
        m_fontShown = lf;
        m_colorShown = color;
        return m_font ? m_font(lf, color) : false;
    }
    std::optional<std::string> EditManualWord(const std::string& word) override
    {
        m_manualWordsShown.push_back(word);
        // The callback's result is passed on as it is, so a test can also return an empty optional
        // from it.
        return m_manual ? m_manual(word) : std::nullopt;
    }
    void RunSettings() override { ++m_nSettingsRuns; }
    bool PreparePrinting(QPrinter& printer, int nPages) override
    {
        m_nPagesOffered = nPages;
        return m_print ? m_print(printer) : false;
    }
    bool RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) override
    {
        ++m_nPreviews;
        return m_preview ? m_preview(printer, paintPage) : false;
    }

    std::optional<COLORREF> m_color;
    std::function<bool(LOGFONT&, COLORREF&)> m_font;
    std::function<std::optional<std::string>(const std::string&)> m_manual;
    std::function<bool(QPrinter&)> m_print;
    // The preview: given the printer and what paints its pages.
    std::function<bool(QPrinter&, const std::function<void(QPrinter&)>&)> m_preview;
    // Stays -1 until a print dialog is asked for, which tells "never asked" from an offer of 0
    // pages.
    int m_nPagesOffered = -1;  // what the last print dialog was given
    int m_nColorDialogs = 0;
    int m_nSettingsRuns = 0;
    int m_nPreviews = 0;
    LOGFONT m_fontShown;
    // Starts with its high byte set, which no colour made of three 8-bit parts has, so an
    // untouched value can be told apart.
    COLORREF m_colorShown = 0xFFFFFFFF;
    std::vector<std::string> m_manualWordsShown;
};

// Counts the document's updates.
struct CUpdateCounter : IDocView {
    void OnUpdate() override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

class CPaneTest : public CTempDirTest {
protected:
    static constexpr QSize kPaneSize{320, 200};

    void SetUp() override
    {
        CTempDirTest::SetUp();
        // The setter returns the hook it replaces; TearDown needs that pointer to restore it.
        m_pPreviousFeedback = SetUserFeedback(&m_feedback);
        m_pPreviousDialogs = SetPaneDialogs(&m_dialogs);
        // The layout of one row per entry; the wrapping tests turn it on.
        EXPECT_TRUE(WriteProfileString("Option", "Wrap", "0"));
        // Created after the fakes and the profile entry are in place, so anything it does while
        // being built already meets them.
        m_pDoc = std::make_unique<CZelmoraGuiDoc>();
    }
    void TearDown() override
    {
        // The panes were given a raw pointer to the document, so they go before it. The hooks are
        // restored after that, so a beep or dialog during destruction still reaches the fakes,
        // which are members and live until the fixture itself is destroyed.
        m_pText.reset();
        m_pResult.reset();
        m_pDoc.reset();
        SetUserFeedback(m_pPreviousFeedback);
        SetPaneDialogs(m_pPreviousDialogs);
        CTempDirTest::TearDown();
    }

    template <class Pane>
    std::unique_ptr<Pane> MakePane(bool show = true)
    {
        auto pane = std::make_unique<Pane>(m_pDoc.get());
        // Sized before the initial update, so a layout computed there works from 320x200 and not
        // from a default size.
        pane->resize(kPaneSize);
        pane->OnInitialUpdate();
        if (show) {
            pane->show();
            // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that
            // returns a value; the pane is returned even if the wait fails.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        }
        return pane;
    }
    void MakePanes(bool show = true)
    {
        m_pText = MakePane<CZelmoraView>(show);
        m_pResult = MakePane<CZelDispView>(show);
    }

    void SetText(const std::vector<std::string>& lines)
    {
        m_pDoc->m_textList.RemoveAll();
        for (const std::string& line : lines)
            m_pDoc->m_textList.AddTail(line);
        // Views are told once, after the whole list is replaced, so they don't lay out a
        // half-filled text.
        m_pDoc->UpdateAllViews();
    }
    void SetResults(const std::vector<std::string>& lines)
    {
        m_pDoc->m_resultList.RemoveAll();
        for (const std::string& line : lines)
            m_pDoc->m_resultList.AddTail(line);
        // Computed after the last line is added and before the views are updated, so a view that
        // asks for the longest line during its update gets the new one.
        m_pDoc->m_resultList.ComputeMaxLength();
        m_pDoc->UpdateAllViews();
    }

    // The profile's index directory on an index of `dict`, stored as
    // "dict.txt" in the test's folder.
    void UseDictionary(const std::string& dict)
    {
        WriteFile("dict.txt", dict);
        WriteDescriptor({"dict.txt"});
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(WriteProfileString("Index", "Dir", Prefix()));
    }

    // Lets queued updates and paints run.
    static void Settle()
    {
        // Handling one event may queue another, such as an update that asks for a paint, so a
        // single pass might stop short.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The viewport as painted now.
    static QImage Grab(CLinePane& pane)
    {
        // The fixed 32-bit format without alpha keeps later pixel comparisons independent of the
        // platform's pixmap format.
        return pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QFontMetrics Metrics(CLinePane& pane)
    {
        // The viewport is passed as the paint device so that widths are measured at its
        // resolution.
        return QFontMetrics(*pane.GetDisplayFont(), pane.viewport());
    }

    CFakeFeedback m_feedback;
    CFakeDialogs m_dialogs;
    // Declared before the panes, so that even without TearDown members are destroyed in reverse
    // and the panes go first.
    std::unique_ptr<CZelmoraGuiDoc> m_pDoc;
    std::unique_ptr<CZelmoraView> m_pText;
    std::unique_ptr<CZelDispView> m_pResult;

private:
    IUserFeedback* m_pPreviousFeedback = nullptr;
    IPaneDialogs* m_pPreviousDialogs = nullptr;
};

// The status messages shown while it lives, in place of the status bar.
class CStatusRecorder {
public:
    CStatusRecorder()
        : m_previous(SetStatusMessageSink([this](const QString& text) { m_messages.push_back(text.toStdString()); }))
    {
    }
    // Restores whatever sink was there before, so nested recorders have to end in the reverse
    // order of their creation.
    ~CStatusRecorder() { SetStatusMessageSink(m_previous); }
    // The installed sink captures this object's address; a copy would receive no messages and
    // would restore the old sink a second time.
    CStatusRecorder(const CStatusRecorder&) = delete;
    CStatusRecorder& operator=(const CStatusRecorder&) = delete;

    // Must stay declared before m_previous: the sink is installed while that member is initialised
    // and writes into this vector.
    std::vector<std::string> m_messages;

private:
    StatusMessageSink m_previous;
};

inline QRgb Rgb(COLORREF cr)
{
    // A COLORREF keeps red in its low byte and blue in its third, the reverse of QRgb. 255
    // therefore becomes qRgb(255, 0, 0).
    return qRgb(static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF), static_cast<int>((cr >> 16) & 0xFF));
}

// The share of pixels of `rect` that have colour `color`.
inline double ShareOf(const QImage& image, const QRect& rect, QRgb color)
{
    int hits = 0, total = 0;
    // Clipping to the image keeps pixel() from being asked for points outside it.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            ++total;
            // The mask drops alpha, which may differ between a grabbed image and a colour made by
            // qRgb.
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ++hits;
        }
    }
    // A rectangle wholly outside the image gives 0.0 and no division by zero, so a "greater than"
    // check on it fails. Otherwise 10 hits in 40 pixels give 0.25.
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}
