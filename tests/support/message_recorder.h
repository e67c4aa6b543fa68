#pragma once
// Takes over the program's message boxes and beep while it lives, recording
// them in order ("beep", or the box's text and icon) instead of blocking in a
// modal box. An optional action runs at each box, as the user's answer would.

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "ui/user_feedback.h"

class CMessageRecorder : public IUserFeedback {
public:
    struct CEvent {
        bool bBeep = false;
        QString strText;
        EMessageIcon icon = EMessageIcon::none;
    };

    CMessageRecorder() : m_pOld(SetUserFeedback(this)) {}
    ~CMessageRecorder() override { SetUserFeedback(m_pOld); }
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    void Beep() override { m_events.push_back({true, {}, EMessageIcon::none}); }
    void ShowMessage(const QString& strText, EMessageIcon icon) override
    {
        m_events.push_back({false, strText, icon});
        if (m_onBox)
            m_onBox();
    }

    // "beep" and "box: <text>" lines, for whole-sequence comparisons.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> log;
        for (const CEvent& e : m_events)
            log.push_back(e.bBeep ? std::string("beep") : "box: " + e.strText.toStdString());
        return log;
    }

    std::vector<CEvent> m_events;
    std::function<void()> m_onBox;

private:
    IUserFeedback* m_pOld;
};
