#pragma once
// The command route: active pane, its document, the document window, the main
// frame, the application. A command runs on the first target that handles it;
// its enabled state is asked along the same route (a handler without an
// enable rule means enabled, no handler means greyed). A file error escaping
// a command is reported here and goes no further.
//
// While a text loads, the load pumps the event loop: a command given then
// waits for the load to return and runs after it, in the order given, but for
// those that end or rearrange windows (they run at once; closing stops a load).

#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class CCmdTarget;

struct SCommandRoute {
    std::vector<CCmdTarget*> targets;  // first asked first
};

class CCommandRouter {
public:
    using RouteProvider = std::function<SCommandRoute()>;

    void SetRouteProvider(RouteProvider provider) { m_routeProvider = std::move(provider); }
    // Called after every command, whatever it did.
    void SetAfterCommand(std::function<void()> afterCommand) { m_afterCommand = std::move(afterCommand); }
    // Whether a text load runs somewhere (none asked: never).
    void SetLoadProbe(std::function<bool()> isLoading) { m_isLoading = std::move(isLoading); }

    CCommandRouter();

    bool IsEnabled(int nID) const;
    // Runs an enabled command; false when nothing ran it. During a text load
    // it keeps the command for later and returns true.
    bool Execute(int nID);
    // Commands kept during a load, not yet run.
    std::size_t GetPendingCount() const { return m_pending.size(); }
    // Those that run at once during a load.
    static bool RunsDuringLoad(int nID);

private:
    SCommandRoute Route() const;
    bool Run(int nID);
    void RunPending();
    bool IsLoading() const { return m_isLoading && m_isLoading(); }

    RouteProvider m_routeProvider;
    std::function<void()> m_afterCommand;
    std::function<bool()> m_isLoading;
    std::deque<int> m_pending;
    QTimer m_pendingTimer;  // looks whether the loads returned
    bool m_bRunningPending = false;
};
