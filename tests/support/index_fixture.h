#pragma once
// Test helpers: a temporary folder with its own profile, index files written
// through the storing side of the index classes, and dictionary files.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "index/string_tree_index.h"

struct CPosting {
    std::int32_t offset;
    std::uint32_t lineNumber;
    std::int16_t fileID;
    std::uint8_t type;
};

inline std::unique_ptr<CINode> MakeNode(const std::string& word, std::initializer_list<CPosting> postings)
{
    auto node = std::make_unique<CINode>();
    node->SetWord(word);
    node->m_pOffsets = std::make_unique<COffset>();
    for (const CPosting& p : postings)
        node->m_pOffsets->Add(p.offset, p.lineNumber, p.fileID, p.type);
    return node;
}

inline std::vector<unsigned char> StoreIndex(const CStringTreeIndex& index)
{
    CByteWriter writer;
    index.Serialize(writer);
    return writer.Bytes();
}

inline std::vector<unsigned char> StoreTree(std::unique_ptr<CINode> root)
{
    CStringTreeIndex index;
    index.m_pRoot = std::move(root);
    return StoreIndex(index);
}

// A fresh folder per test, with XDG_CONFIG_HOME pointing into it.
class CTempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmora-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // The folder as an index directory prefix, with its trailing separator.
    std::string Prefix() const { return m_dir.string() + "/"; }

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
};
