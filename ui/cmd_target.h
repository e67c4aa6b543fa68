#pragma once
// One link of the command route: active pane, its document, the document
// window, the main frame, the application. The first target that handles a
// command runs it; enabling is asked along the same route.

#include <optional>

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs command `nID` and returns true when this target handles it.
    virtual bool OnCommand(int nID)
    {
        (void)nID;
        return false;
    }

    // The enabled state of command `nID` when this target handles it;
    // std::nullopt when it does not. A handled command without an enable
    // rule answers true.
    virtual std::optional<bool> OnUpdateCommand(int nID) const
    {
        (void)nID;
        return std::nullopt;
    }
};
