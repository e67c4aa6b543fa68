/*
 * Moves one index through a deque of steps; Add cuts off what lies ahead of it and then points it
 * at the new last step.
 */
#include "views/lookup_history.h"

void CLookupHistory::Add(SStep step)
{
    // An empty deque has no shown step to keep.
    if (!m_steps.empty())
        m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_nShown) + 1, m_steps.end());
    m_steps.push_back(std::move(step));
    if (m_steps.size() > kMaxSteps)
        m_steps.pop_front();
    m_nShown = m_steps.size() - 1;
}

const CLookupHistory::SStep* CLookupHistory::Back()
{
    if (!CanGoBack())
        return nullptr;
    return &m_steps[--m_nShown];
}

const CLookupHistory::SStep* CLookupHistory::Forward()
{
    if (!CanGoForward())
        return nullptr;
    return &m_steps[++m_nShown];
}
