/*
 * Carries the open texts from one run to the next through the profile. On the way out
 * CaptureSession turns the frames into an SSession and WriteSession stores it slot by slot; on the
 * way in ReadSession rebuilds it and ResumeSession opens a window per text. FormatSessionText and
 * ParseSessionText must keep the same field order. The active window travels as an index into
 * texts, so a step that drops an entry has to keep that index in line.
 */
#include "app/session.h"

#include <QMdiArea>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <charconv>

#include "app/doc_template.h"
#include "app/main_frame.h"
#include "base/file_handle.h"
#include "profile/profile.h"
#include "profile/profile_keys.h"
#include "ui/status_message.h"
#include "views/line_pane.h"
#include "views/split_frame.h"
#include "views/zelmora_gui_doc.h"

namespace {

// Reads a decimal number and the one space after it from `rest`.
template <typename T>
bool TakeNumber(std::string_view& rest, T& value)
{
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // A space must follow the number, so one that ends the value is refused.
    if (ec != std::errc() || end == rest.data() + rest.size() || *end != ' ' || value < 0)
        return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    return true;
}

}  // namespace

std::string FormatSessionText(const SSessionText& text)
{
    return std::to_string(text.nTopEntry) + ' ' + std::to_string(text.nTopByte) + ' ' +
           std::to_string(text.nSplit) + ' ' + text.path;
}

std::optional<SSessionText> ParseSessionText(const std::string& value)
{
    SSessionText text;
    std::string_view rest = value;
    // For "12 0 350 /tmp/a b.txt" the calls take 12, 0 and 350 and leave the path, spaces
    // included; that is why it comes last. An emptied slot fails at the first number.
    if (!TakeNumber(rest, text.nTopEntry) || !TakeNumber(rest, text.nTopByte) || !TakeNumber(rest, text.nSplit) ||
        rest.empty())
        return std::nullopt;
    text.path = std::string(rest);
    return text;
}

SSession CaptureSession(const CMainFrame& frame)
{
    SSession session;
    const CSplitFrame* pActive = frame.GetActiveFrame();
    for (CSplitFrame* pFrame : frame.GetFrames()) {
        if (static_cast<int>(session.texts.size()) == kSessionTexts)
            break;
        const CZelmoraGuiDoc* pDoc = pFrame->GetDocument();
        if (pDoc->GetTextPathName().empty())
            continue;
        SSessionText text;
        text.path = pDoc->GetTextPathName();
        if (auto* pPane = dynamic_cast<CLinePane*>(pFrame->GetPane(0))) {
            const CLinePane::SPlace place = pPane->GetTopPlace();
            text.nTopEntry = place.nEntry;
            text.nTopByte = place.nByte;
        }
        text.nSplit = std::max(0, pFrame->GetSplitter()->sizes().value(0));
        // A cut value would name another file.
        if (FormatSessionText(text).size() > kMaxProfileValue)
            continue;
        // The index is taken before the push, so it counts kept texts only; an active window that
        // was skipped leaves -1.
        if (pFrame == pActive)
            session.nActive = static_cast<int>(session.texts.size());
        session.texts.push_back(std::move(text));
    }
    return session;
}

void WriteSession(const SSession& session)
{
    // Read before the new count overwrites it: going from 3 texts to 1 empties slots 1 and 2.
    const int nBefore = std::clamp(GetProfileInt(EProfileKey::sessionCount), 0, kSessionTexts);
    const int nCount = static_cast<int>(session.texts.size());
    for (int i = 0; i < nCount; ++i)
        WriteProfileString(SessionTextKey(i), FormatSessionText(session.texts[static_cast<std::size_t>(i)]));
    // The slots of the last session beyond this one's are emptied.
    for (int i = nCount; i < nBefore; ++i)
        WriteProfileString(SessionTextKey(i), "");
    WriteProfileInt(EProfileKey::sessionCount, nCount);
    // Stored one higher, so none (-1) goes out as 0; ReadSession subtracts it again.
    WriteProfileInt(EProfileKey::sessionActive, session.nActive + 1);
}

SSession ReadSession()
{
    SSession session;
    const int nCount = std::clamp(GetProfileInt(EProfileKey::sessionCount), 0, kSessionTexts);
    const int nActive = GetProfileInt(EProfileKey::sessionActive) - 1;
    for (int i = 0; i < nCount; ++i) {
        if (std::optional<SSessionText> text = ParseSessionText(GetProfileString(SessionTextKey(i)))) {
            // Unreadable slots close up: if slot 0 fails and nActive is 1, the active text lands
            // at index 0.
            if (i == nActive)
                session.nActive = static_cast<int>(session.texts.size());
            session.texts.push_back(std::move(*text));
        }
    }
    return session;
}

int ResumeSession(const SSession& session, CDocTemplate& docTemplate, CMainFrame& frame)
{
    int nOpened = 0;
    CSplitFrame* pActive = nullptr;
    for (std::size_t i = 0; i < session.texts.size(); ++i) {
        const SSessionText& text = session.texts[i];
        // Tested before a window is made, so a missing file leaves no empty one behind.
        if (!OpenRegularFile(text.path).IsOpen()) {
            ShowStatusMessage(CZelmoraGuiDoc::CannotOpenMessage(text.path));
            continue;
        }
        CZelmoraGuiDoc* pDoc = docTemplate.OpenDocumentFile(nullptr);
        if (!pDoc)
            continue;
        // Relies on the window just made being the active one.
        CSplitFrame* pFrame = frame.GetActiveFrame();
        if (pFrame && text.nSplit > 0) {
            QSplitter* pSplitter = pFrame->GetSplitter();
            const int nWidth = pSplitter->width() - pSplitter->handleWidth();
            // With 800 pixels to share, a stored 900 becomes 799 and 1. The inner max keeps the
            // upper bound from falling below 1, which std::clamp requires.
            const int nLeft = std::clamp(text.nSplit, 1, std::max(nWidth - 1, 1));
            pSplitter->setSizes({nLeft, std::max(nWidth - nLeft, 1)});
        }
        if (!pDoc->OpenTextFrom(text.path))
            continue;
        ++nOpened;
        if (!pFrame)
            continue;
        if (auto* pPane = dynamic_cast<CLinePane*>(pFrame->GetPane(0))) {
            const CLinePane::SPlace place{text.nTopEntry, text.nTopByte};
            pPane->ScrollToPlace(place);
            // Once more when the pane has its final width (its scroll bar
            // came with the text): a re-wrap keeps only the top row's start.
            QTimer::singleShot(0, pPane, [pPane, place] { pPane->ScrollToPlace(place); });
        }
        if (static_cast<int>(i) == session.nActive)
            pActive = pFrame;
    }
    // Done after the loop, which looks for each new window in the active frame.
    if (pActive)
        frame.GetMdiArea()->setActiveSubWindow(pActive);
    return nOpened;
}
