#pragma once
// Test helper: sets or unsets an environment variable for a scope and puts
// the old value (or its absence) back on every way out.

#include <stdlib.h>

#include <optional>
#include <string>

class CScopedEnv {
public:
    // `value` nullptr unsets the variable.
    CScopedEnv(std::string name, const char* value) : m_name(std::move(name))
    {
        if (const char* old = ::getenv(m_name.c_str()))
            m_old = old;
        Set(value);
    }
    ~CScopedEnv() { Set(m_old ? m_old->c_str() : nullptr); }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    void Set(const char* value) const
    {
        if (value)
            ::setenv(m_name.c_str(), value, 1);
        else
            ::unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};
