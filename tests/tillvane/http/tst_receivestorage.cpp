/*
 * Checks ReceiveStorage, which keeps one process-wide block between connections. take(size) hands
 * out a block, and giveBack(block, size, used) returns it along with how many leading bytes were
 * written. A take of the kept block's size gets that block back, one user at a time, while another
 * size gets a fresh zeroed block. A block used beyond keptResidentBytes has its pages released
 * before it is kept, so they read as zeros.
 */
#include "receivestorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// Each test uses sizes of its own: the kept block is shared by the whole process.

TEST(ReceiveStorage, TheBlockGivenBackServesTheNextConnectionOfTheSameSize)
{
    const std::size_t size = 3 * 4096;
    char* first = ReceiveStorage::take(size);
    ASSERT_NE(first, nullptr);
    std::memcpy(first, "request", 7);
    // The third argument counts the bytes written, here the seven of "request".
    ReceiveStorage::giveBack(first, size, 7);

    char* second = ReceiveStorage::take(size);
    EXPECT_EQ(second, first);
    // The kept block is out, so this take gets a different block.
    char* third = ReceiveStorage::take(size);
    EXPECT_NE(third, first) << "a block is handed to one user at a time";
    ReceiveStorage::giveBack(third, size, 0);
    ReceiveStorage::giveBack(second, size, 7);
}

TEST(ReceiveStorage, AnotherSizeGetsAFreshZeroBlockAndTheNewestBlockIsKept)
{
    const std::size_t small = 5 * 4096;
    const std::size_t large = 7 * 4096;
    char* smallBlock = ReceiveStorage::take(small);
    ASSERT_NE(smallBlock, nullptr);
    ReceiveStorage::giveBack(smallBlock, small, 0);

    // A size other than the one given back gets a fresh block, all zeros.
    char* largeBlock = ReceiveStorage::take(large);
    ASSERT_NE(largeBlock, nullptr);
    EXPECT_TRUE(std::all_of(largeBlock, largeBlock + large, [](char c) { return c == 0; }));
    ReceiveStorage::giveBack(largeBlock, large, 0);
    // The large block, given back last, is the one a take of its size returns.
    EXPECT_EQ(ReceiveStorage::take(large), largeBlock);
    ReceiveStorage::giveBack(largeBlock, large, 0);
}

TEST(ReceiveStorage, PagesOfAHeavilyUsedBlockGoBackToTheSystemBeforeItIsKept)
{
    // The block is more than twice the threshold, and one byte past the threshold is written, so
    // giveBack must release its pages.
    const std::size_t size = ReceiveStorage::keptResidentBytes * 2 + 4096;
    const std::size_t touched = ReceiveStorage::keptResidentBytes + 1;
    char* block = ReceiveStorage::take(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', touched);
    ReceiveStorage::giveBack(block, size, touched);

    char* again = ReceiveStorage::take(size);
    ASSERT_EQ(again, block);
    // The same address comes back, yet the written bytes read as zeros.
    EXPECT_TRUE(std::all_of(again, again + touched, [](char c) { return c == 0; }))
        << "the discarded pages read as zeros";
    ReceiveStorage::giveBack(again, size, 0);
}
