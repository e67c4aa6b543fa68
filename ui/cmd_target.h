#pragma once
// One link of the command route: active pane, its document, the document
// window, the main frame, the application. The first target that handles a
// command runs it; enabling is asked along the same route.
//
// A target lists its commands in one table, a row per command: the id, what
// runs it and, when it is not always enabled, what decides that. Running and
// enabling are both answered from the row, so a target cannot run a command
// it shows greyed for want of a rule, nor show one enabled that it never runs.

#include <optional>
#include <span>

// A row of a target's command table. The functions are plain (a captureless
// lambda in the target's table), so a table is constant data.
template <class T>
struct SCommand {
    using Run = void (*)(T&);
    using Enabled = bool (*)(const T&);

    constexpr SCommand(int id, Run runIt, Enabled enabledIt = nullptr) : nID(id), run(runIt), enabled(enabledIt) {}

    int nID;
    Run run;
    Enabled enabled;  // none: enabled whenever handled
};

// What the router asks; only CCommandTable implements it.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs command `nID` and returns true when this target handles it.
    virtual bool OnCommand(int nID) = 0;
    // The enabled state of command `nID` when this target handles it;
    // std::nullopt when it does not.
    virtual std::optional<bool> OnUpdateCommand(int nID) const = 0;

private:
    template <class T>
    friend class CCommandTable;
    CCmdTarget() = default;
};

// The base of a target T; T gives its table as
// `static std::span<const SCommand<T>> Commands()`, each id once.
template <class T>
class CCommandTable : public CCmdTarget {
public:
    bool OnCommand(int nID) final
    {
        const SCommand<T>* pRow = Find(nID);
        if (!pRow)
            return false;
        pRow->run(static_cast<T&>(*this));
        return true;
    }

    std::optional<bool> OnUpdateCommand(int nID) const final
    {
        const SCommand<T>* pRow = Find(nID);
        if (!pRow)
            return std::nullopt;
        return !pRow->enabled || pRow->enabled(static_cast<const T&>(*this));
    }

protected:
    CCommandTable() = default;

private:
    static const SCommand<T>* Find(int nID)
    {
        for (const SCommand<T>& row : T::Commands()) {
            if (row.nID == nID)
                return &row;
        }
        return nullptr;
    }
};
