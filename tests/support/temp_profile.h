#pragma once
// A temporary folder for one test, with XDG_CONFIG_HOME pointed into it so the
// application profile is the test's own; everything goes when the test ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

class CTempProfile {
public:
    CTempProfile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmora-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a temporary folder";
        m_root = pattern;
        if (const char* old = ::getenv("XDG_CONFIG_HOME"))
            m_oldConfig = old;
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }
    ~CTempProfile()
    {
        if (m_oldConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // Give back any permission a test took away, so the folder can go.
        namespace fs = std::filesystem;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
    }
    CTempProfile(const CTempProfile&) = delete;
    CTempProfile& operator=(const CTempProfile&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path ProfileFile() const { return m_root / "config" / "zelmora" / "ZELMORA.INI"; }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_oldConfig;
};
