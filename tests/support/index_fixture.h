/*
 * Builds trees of words with their postings by hand and turns them into the bytes an index file
 * holds, without any file being read.
 */
#pragma once
// Test helpers: index files written through the storing side of the index
// classes; the temporary folder (CTempDirTest) comes from temp_folder.h.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "index/string_tree_index.h"
#include "support/temp_folder.h"

// One occurrence of a word, in the argument order of COffset::Add.
struct CPosting {
    std::int32_t offset;
    std::uint32_t lineNumber;
    std::int16_t fileID;
    std::uint8_t type;
};

// Postings are added in the order given. The node has no children; the caller links them.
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

// Takes over the whole tree, which is destroyed with the local index on return.
inline std::vector<unsigned char> StoreTree(std::unique_ptr<CINode> root)
{
    CStringTreeIndex index;
    index.m_pRoot = std::move(root);
    return StoreIndex(index);
}

