#pragma once
// The command route: active pane, its document, the document window, the main
// frame, the application. A command runs on the first target that handles it;
// its enabled state is asked along the same route (a handler without an
// enable rule means enabled, no handler means greyed). A file error escaping
// a command is reported here and goes no further.

#include <functional>
#include <vector>

class CCmdTarget;
class CZelmoraGuiDoc;

struct SCommandRoute {
    std::vector<CCmdTarget*> targets;  // first asked first
    CZelmoraGuiDoc* pActiveDoc = nullptr;
};

class CCommandRouter {
public:
    using RouteProvider = std::function<SCommandRoute()>;

    void SetRouteProvider(RouteProvider provider) { m_routeProvider = std::move(provider); }
    // Called after every command, whatever it did.
    void SetAfterCommand(std::function<void()> afterCommand) { m_afterCommand = std::move(afterCommand); }

    bool IsEnabled(int nID) const;
    // Runs an enabled command; false when nothing ran it.
    bool Execute(int nID);

private:
    SCommandRoute Route() const;

    RouteProvider m_routeProvider;
    std::function<void()> m_afterCommand;
};
