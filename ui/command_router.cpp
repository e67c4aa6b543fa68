#include "ui/command_router.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

#include "base/file_exception.h"
#include "base/scope_guard.h"
#include "res/string_table.h"
#include "ui/cmd_target.h"
#include "ui/gui_message.h"
#include "ui/resource.h"
#include "ui/user_feedback.h"

namespace {

// How often kept commands look whether the loads returned.
constexpr int kPendingPollMs = 10;

// What a user does to end a load or to see past it; everything else waits.
constexpr int kRunDuringLoad[] = {
    ID_FILE_CLOSE, ID_APP_EXIT,          ID_NEXT_PANE,      ID_PREV_PANE,
    ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR,
};

}  // namespace

CCommandRouter::CCommandRouter()
{
    m_pendingTimer.setInterval(kPendingPollMs);
    QObject::connect(&m_pendingTimer, &QTimer::timeout, [this] { RunPending(); });
}

bool CCommandRouter::RunsDuringLoad(int nID)
{
    return std::find(std::begin(kRunDuringLoad), std::end(kRunDuringLoad), nID) != std::end(kRunDuringLoad);
}

void CCommandRouter::RunPending()
{
    // One at a time: a kept command's dialog runs the event loop, and the
    // next one waits for it to return, as it would have without the load.
    if (m_bRunningPending)
        return;
    m_bRunningPending = true;
    const CScopeExit done([this] { m_bRunningPending = false; });
    // A command kept here may load a text itself: those after it wait again.
    while (!m_pending.empty() && !IsLoading()) {
        const int nID = m_pending.front();
        m_pending.pop_front();
        Run(nID);
    }
    if (m_pending.empty())
        m_pendingTimer.stop();
}

SCommandRoute CCommandRouter::Route() const
{
    return m_routeProvider ? m_routeProvider() : SCommandRoute{};
}

bool CCommandRouter::IsEnabled(int nID) const
{
    const SCommandRoute route = Route();
    for (const CCmdTarget* pTarget : route.targets) {
        if (const std::optional<bool> enabled = pTarget->OnUpdateCommand(nID))
            return *enabled;
    }
    return false;
}

bool CCommandRouter::Execute(int nID)
{
    // Run inside the load's pump, it would hold the load up (a dialog) or
    // meet a half-read text; and those given earlier go first.
    if ((IsLoading() || !m_pending.empty()) && !RunsDuringLoad(nID)) {
        m_pending.push_back(nID);
        m_pendingTimer.start();
        return true;
    }
    return Run(nID);
}

bool CCommandRouter::Run(int nID)
{
    bool bHandled = false;
    // A shortcut may still meet a state that changed since the last refresh.
    if (IsEnabled(nID)) {
        try {
            for (CCmdTarget* pTarget : Route().targets) {
                if (pTarget->OnCommand(nID)) {
                    bHandled = true;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            bHandled = true;
            ShowMessageBox(QString::fromUtf8(kStrCommandFailure), EMessageIcon::stop);
        }
    }
    if (m_afterCommand)
        m_afterCommand();
    return bHandled;
}
