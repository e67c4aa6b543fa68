/*
 * Offers a command id to a route of targets, built afresh for each question, until one takes it.
 * Execute asks IsEnabled first, and a disabled command still reaches the after-command hook.
 */
#include "app/command_router.h"

#include <exception>
#include <new>

#include "app/cmd_target.h"
#include "base/file_exception.h"
#include "dialogs/user_feedback.h"
#include "doc/gui_message.h"
#include "doc/zelmora_gui_doc.h"
#include "res/string_table.h"

SCommandRoute CCommandRouter::Route() const
{
    return m_routeProvider ? m_routeProvider() : SCommandRoute{};
}

bool CCommandRouter::IsEnabled(int nID) const
{
    const SCommandRoute route = Route();
    if (route.pActiveDoc && route.pActiveDoc->IsCommandBlocked(nID))
        return false;
    for (const CCmdTarget* pTarget : route.targets) {
        // An answer of false also ends the search; only an empty optional passes the question on.
        if (const std::optional<bool> enabled = pTarget->OnUpdateCommand(nID))
            return *enabled;
    }
    return false;
}

bool CCommandRouter::Execute(int nID)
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
            // bad_alloc is itself a std::exception, so it needs this earlier clause to reach the
            // caller.
            throw;
        } catch (const std::exception&) {
            // A target that failed still counts as having run the command.
            bHandled = true;
            ShowMessageBox(QString::fromUtf8(kStrCommandFailure), EMessageIcon::stop);
        }
    }
    if (m_afterCommand)
        m_afterCommand();
    return bHandled;
}
