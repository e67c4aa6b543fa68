#pragma once
// A window's lookup history: what each lookup left (the result lines, the
// words they mark, the message), so that going back and forth shows it
// again without the index. At most kMaxSteps are kept, the oldest dropped
// first; a step taken after going back drops the steps ahead.

#include <QString>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class CLookupHistory {
public:
    static constexpr std::size_t kMaxSteps = 100;

    struct SStep {
        std::vector<std::string> lines;
        std::vector<std::string> markedWords;
        QString message;
    };

    // The step after the one shown, which it becomes.
    void Add(SStep step);
    bool CanGoBack() const { return m_nShown > 0; }
    bool CanGoForward() const { return m_nShown + 1 < m_steps.size(); }
    // Moves to the step before (after) the one shown and returns it; null
    // when there is none.
    const SStep* Back();
    const SStep* Forward();

    std::size_t GetCount() const { return m_steps.size(); }
    // The step shown, counted from the oldest kept; 0 when there is none.
    std::size_t GetShown() const { return m_nShown; }
    const SStep& GetStep(std::size_t n) const { return m_steps[n]; }

private:
    std::deque<SStep> m_steps;
    std::size_t m_nShown = 0;
};
