#pragma once
// Test helpers: an index folder read back through the loading side of the
// index classes, with the checks every index file must pass, and a snapshot
// of a folder's entries.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/file_handle.h"
#include "index/string_tree_index.h"
#include "support/file_util.h"

struct CStored {
    std::int32_t offset;
    std::uint32_t lineNumber;
    std::int16_t fileID;
    std::uint8_t type;
    auto operator<=>(const CStored&) const = default;
};

inline void PrintTo(const CStored& p, std::ostream* os)
{
    *os << "{" << p.offset << ", " << p.lineNumber << ", " << p.fileID << ", " << int(p.type) << "}";
}

using CWordPostings = std::map<std::string, std::vector<CStored>>;

inline char SuffixFor(const std::string& word)
{
    const auto b = static_cast<unsigned char>(word.at(0));
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b);
    return (b >= '0' && b <= '9') ? '_' : '#';
}

// Reads one index file with CStringTreeIndex::Load and checks what the file
// must be: the bytes that the storing side of the index classes gives for
// the tree it holds, balanced, each word in the file of its first byte, every
// node with postings. `inOrder` gets the words in the tree's order (the order
// itself is checked against literal lists by the tests).
inline void LoadIndexFile(const std::filesystem::path& path, char suffix, CWordPostings& words,
                          std::vector<std::string>* pInOrder = nullptr)
{
    CFileHandle fd(::open(path.c_str(), O_RDONLY));
    ASSERT_TRUE(fd.IsOpen()) << path;
    CByteReader reader(fd.Get(), path.string());
    CStringTreeIndex index;
    ASSERT_TRUE(index.Load(reader)) << path;
    struct stat st {};
    ASSERT_EQ(::fstat(fd.Get(), &st), 0);
    EXPECT_EQ(reader.Consumed(), static_cast<std::uint64_t>(st.st_size)) << path << ": bytes after the root node";
    CByteWriter stored;
    index.Serialize(stored);
    const std::string bytes(stored.Bytes().begin(), stored.Bytes().end());
    EXPECT_TRUE(bytes == ReadText(path)) << path << ": not the bytes that CStringTreeIndex stores";

    // In-order walk with an explicit stack, noting each node's depth.
    std::vector<std::pair<const CINode*, std::size_t>> stack;
    std::vector<std::string> inOrder;
    std::size_t height = 0;
    const CINode* node = index.m_pRoot.get();
    std::size_t depth = 1;
    while (node != nullptr || !stack.empty()) {
        while (node != nullptr) {
            stack.emplace_back(node, depth);
            node = node->m_pLess.get();
            ++depth;
        }
        std::tie(node, depth) = stack.back();
        stack.pop_back();
        height = std::max(height, depth);
        const std::string word(node->Word());
        EXPECT_EQ(SuffixFor(word), suffix) << path << ": " << word;
        EXPECT_TRUE(node->m_pOffsets && node->m_pOffsets->m_count > 0) << word;
        std::vector<CStored>& postings = words[word];
        EXPECT_TRUE(postings.empty()) << word << " stored twice";
        for (std::uint32_t i = 0; node->m_pOffsets && i < node->m_pOffsets->m_count; ++i) {
            const COffset& o = *node->m_pOffsets;
            postings.push_back({o.m_offsets[i], o.m_lineNumbers[i], o.m_fileIDs[i], o.m_types[i]});
        }
        inOrder.push_back(word);
        node = node->m_pGreater.get();
        ++depth;
    }
    std::size_t balanced = 0;
    while ((std::size_t{1} << balanced) <= inOrder.size())
        ++balanced;
    EXPECT_LE(height, balanced) << path << ": " << inOrder.size() << " words";
    if (pInOrder)
        *pInOrder = std::move(inOrder);
}

// The words of one index file in the tree's order.
inline std::vector<std::string> StoredOrder(const std::filesystem::path& path)
{
    CWordPostings words;
    std::vector<std::string> inOrder;
    LoadIndexFile(path, path.filename().string().back(), words, &inOrder);
    return inOrder;
}

// Every index file of the folder, loaded.
inline CWordPostings LoadIndex(const std::filesystem::path& dir)
{
    CWordPostings words;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 9 && name.starts_with("$$TMP$$.") && entry.is_regular_file())
            LoadIndexFile(entry.path(), name.back(), words);
    }
    return words;
}

// Name -> content of every entry in a folder (folders and symbolic links
// marked as such), to show that a run changed nothing.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_symlink()) {
            entries[name] = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
        } else if (entry.is_directory()) {
            entries[name] = "<folder>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}
