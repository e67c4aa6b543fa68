/*
 * Follows one pattern of numbers through a memory block as it is built, moved into a new block and
 * moved over an existing one. Later checks rely on the values written near the start, so the order
 * of the steps matters.
 */
#include "base/large_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

TEST(LargeBlockTest, IsZeroFilledWritableAndMovesItsMemory)
{
    // Larger than a huge page and not a multiple of one.
    constexpr std::size_t kCount = (std::size_t{5} << 20) / sizeof(std::uint32_t) + 3;
    // The size is 5242880 / 4 + 3 = 1310723 values, or 5242892 bytes.
    CLargeBlock block(kCount * sizeof(std::uint32_t));
    ASSERT_EQ(block.Bytes(), kCount * sizeof(std::uint32_t));
    std::uint32_t* values = block.As<std::uint32_t>();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values) % alignof(std::uint64_t), 0u);
    EXPECT_TRUE(std::all_of(values, values + kCount, [](std::uint32_t v) { return v == 0; }));
    for (std::size_t i = 0; i < kCount; ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761u);

    CLargeBlock moved(std::move(block));
    EXPECT_EQ(block.Bytes(), 0u);
    EXPECT_EQ(block.As<std::uint32_t>(), nullptr);
    // The same address shows that the memory itself changed hands and was not copied.
    ASSERT_EQ(moved.As<std::uint32_t>(), values);
    EXPECT_EQ(moved.As<std::uint32_t>()[kCount - 1], static_cast<std::uint32_t>((kCount - 1) * 2654435761u));

    // A small block (from the heap) gives its memory back when assigned over.
    CLargeBlock assigned(64);
    EXPECT_TRUE(std::all_of(assigned.As<char>(), assigned.As<char>() + 64, [](char c) { return c == 0; }));
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Bytes(), kCount * sizeof(std::uint32_t));
    EXPECT_EQ(assigned.As<std::uint32_t>()[7], static_cast<std::uint32_t>(7 * 2654435761u));
    EXPECT_EQ(CLargeBlock().As<char>(), nullptr);
    // A block of no bytes is allowed.
    EXPECT_EQ(CLargeBlock(0).Bytes(), 0u);
}

}  // namespace
