#pragma once
// Test helpers: a fresh folder of its own (under $TMPDIR, default /tmp), with
// XDG_CONFIG_HOME pointed into it so that the application profile is the
// folder's, never the user's; the folder and the variable go back as they
// were when it ends. CTempDirTest gives a test one for its whole run.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scoped_env.h"

class CTempFolder {
public:
    CTempFolder() : m_root(Make()), m_config(m_root / "config"), m_xdg("XDG_CONFIG_HOME", m_config.c_str()) {}
    ~CTempFolder()
    {
        // Give back any permission a test took away, so the folder can go.
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::string Path(std::string_view name) const { return (m_root / name).string(); }
    // The folder as an index directory prefix, with its trailing separator.
    std::string Prefix() const { return m_root.string() + "/"; }
    // What XDG_CONFIG_HOME names, and the application profile in it.
    const std::filesystem::path& ConfigHome() const { return m_config; }
    std::filesystem::path ProfileFolder() const { return m_config / "zelmora"; }
    std::filesystem::path ProfileFile() const { return ProfileFolder() / "ZELMORA.INI"; }

private:
    static std::filesystem::path Make()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmora-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a temporary folder";
        return pattern;
    }

    std::filesystem::path m_root;
    std::filesystem::path m_config;
    CScopedEnv m_xdg;
};

// A fresh CTempFolder for each test.
class CTempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.emplace();
        m_dir = m_folder->Root();
    }
    void TearDown() override { m_folder.reset(); }

    std::string Path(const std::string& name) const { return m_folder->Path(name); }
    std::string Prefix() const { return m_folder->Prefix(); }
    std::filesystem::path ProfileFolder() const { return m_folder->ProfileFolder(); }
    std::filesystem::path ProfileFile() const { return m_folder->ProfileFile(); }

    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // wdxindex.ini mapping FileID i to the given dictionary names.
    void WriteDescriptor(const std::vector<std::string>& dictionaries) const
    {
        std::string text = "[FileID]\n";
        for (std::size_t i = 0; i < dictionaries.size(); ++i)
            text += std::to_string(i) + "=" + Path(dictionaries[i]) + "\n";
        WriteFile("wdxindex.ini", text);
    }

    std::filesystem::path m_dir;

private:
    std::optional<CTempFolder> m_folder;
};
