#pragma once
// Runs an action on every way out of a scope, exceptions included: the busy
// flags and counters that must never stay set.

#include <utility>

template <class Action>
class CScopeExit {
public:
    explicit CScopeExit(Action action) : m_action(std::move(action)) {}
    ~CScopeExit() { m_action(); }
    CScopeExit(const CScopeExit&) = delete;
    CScopeExit& operator=(const CScopeExit&) = delete;

private:
    Action m_action;
};
