// The rows a wrapped text's lines take, as the map keeps them, against a
// plain prefix sum of the same rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "views/row_map.h"

namespace {

struct CRowsCase {
    const char* name;
    std::vector<std::uint32_t> rows;
};

std::vector<std::uint32_t> Repeat(std::size_t n, std::uint32_t (*rowsOf)(std::size_t))
{
    std::vector<std::uint32_t> rows(n);
    for (std::size_t i = 0; i < n; ++i)
        rows[i] = rowsOf(i);
    return rows;
}

TEST(RowMapTest, EveryLineAndRowIsFoundWhereThePrefixSumPutsThem)
{
    const CRowsCase cases[] = {
        {"empty", {}},
        {"oneRowEach", Repeat(1000, [](std::size_t) { return 1u; })},
        {"mixed", Repeat(3000, [](std::size_t i) { return static_cast<std::uint32_t>(1 + i * 7 % 5); })},
        // Lines of 255 rows and more are kept aside; 255 itself is the edge.
        {"tallLines", {1, 254, 255, 256, 1, 100000, 3, 255}},
        {"tallAtBlockEdges", Repeat(1030, [](std::size_t i) { return i % 256 == 255 || i % 256 == 0 ? 700u : 2u; })},
    };
    for (const CRowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowMap map;
        // In pieces, as the pane appends a stretch of lines at a time.
        for (std::size_t at = 0; at < c.rows.size(); at += 333)
            map.Append(std::span(c.rows).subspan(at, std::min<std::size_t>(333, c.rows.size() - at)));
        ASSERT_EQ(map.Lines(), c.rows.size());
        std::uint64_t first = 0;
        for (std::size_t line = 0; line < c.rows.size(); ++line) {
            ASSERT_EQ(map.RowOfLine(line), first) << line;
            // Its first, last and a middle row.
            for (const std::uint64_t row : {first, first + c.rows[line] / 2, first + c.rows[line] - 1})
                ASSERT_EQ(map.LineOfRow(row), line) << row;
            first += c.rows[line];
        }
        EXPECT_EQ(map.Rows(), first);
        EXPECT_EQ(map.RowOfLine(c.rows.size()), first);
        EXPECT_EQ(map.LineOfRow(first), c.rows.size());
    }
}

TEST(RowMapTest, ALongTextCostsAboutAByteALineAndClearGivesItBack)
{
    CRowMap map;
    map.Reserve(1u << 20);
    map.Append(Repeat(1u << 20, [](std::size_t i) { return static_cast<std::uint32_t>(1 + i % 3); }));
    EXPECT_EQ(map.Rows(), std::uint64_t{1u << 20} * 2 - 1);
    EXPECT_LT(map.MemoryBytes(), (std::size_t{1} << 20) * 11 / 10);
    map.Clear();
    EXPECT_EQ(map.Lines(), 0u);
    EXPECT_EQ(map.Rows(), 0u);
    EXPECT_EQ(map.MemoryBytes(), 0u);
}

}  // namespace
