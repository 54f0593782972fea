/*
 * Exercises a fixed-size block pool through its public calls: blocks are allocated, returned and
 * allocated again while the number of bubbles, the chunks that blocks are cut from, is watched.
 * Small bubble sizes make the pool run out after a few blocks, so growth, refusal to grow and
 * reuse are reached quickly. Refused requests are checked through the log as well as the null
 * result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Utilities/MemoryPool.h"
#include "tests/LogCapture.h"

namespace
{
TEST(MemoryPool, SmallBlocksAreRaisedToFourAndLargerRequestsRefused)
{
    // A block size of 2 is raised to 4, so a request for 4 bytes fits and one for 5 is refused
    // with an error.
    MemoryPool pool(false, "Test", 2, 64, kMemPoolAlloc);
    EXPECT_EQ(4u, pool.GetBlockSize());
    LogCapture capture;
    EXPECT_NE(nullptr, pool.Allocate(4));
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(nullptr, pool.Allocate(5));
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("requested larger amount than block size! requested: 5, blocksize: 4",
              capture.Entries()[0].message);
    EXPECT_EQ(kLogTypeError, capture.Entries()[0].type);
    EXPECT_NE(std::string::npos,
              capture.Console().find("(Filename: Runtime/Utilities/MemoryPool Line: 124)"));
}

TEST(MemoryPool, DeallocatedBlocksAreReusedLastInFirstOut)
{
    MemoryPool pool(true, "Test", 24, 4096, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate(24);
    ASSERT_TRUE(a && b && c);
    // Returns a and then c, so c is on top of the free list and comes out first. The null in
    // between must change nothing.
    pool.Deallocate(a);
    pool.Deallocate(c);
    pool.Deallocate(nullptr);
    EXPECT_EQ(c, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
    // Fresh blocks of a bubble come in address order.
    EXPECT_EQ(static_cast<char*>(b) + 24, c);
}

TEST(MemoryPool, GrowsAcrossBubblesWithDistinctUsableBlocks)
{
    // 12-byte blocks are not pointer-aligned: the free links must still work.
    for (int blockSize : {4, 12, 16, 56})
    {
        MemoryPool pool(false, "Test", blockSize, 64, kMemPoolAlloc);
        const int perBubble = pool.GetBlocksPerBubble();
        ASSERT_GT(perBubble, 0);
        std::vector<unsigned char*> blocks;
        // One block more than three bubbles can hold forces a fourth.
        for (int i = 0; i < 3 * perBubble + 1; ++i)
        {
            unsigned char* block = static_cast<unsigned char*>(pool.Allocate());
            ASSERT_NE(nullptr, block);
            // Fills the whole block with its own number. Overlapping blocks, or pool data written
            // into a block in use, would spoil the pattern read back below.
            std::memset(block, i & 0xFF, static_cast<size_t>(blockSize));
            blocks.push_back(block);
        }
        EXPECT_EQ(4u, pool.GetBubbleCount()) << blockSize;
        // A set drops duplicates, so equal sizes mean no address was handed out twice.
        EXPECT_EQ(blocks.size(), std::set<unsigned char*>(blocks.begin(), blocks.end()).size());
        for (size_t i = 0; i < blocks.size(); ++i)
            for (int j = 0; j < blockSize; ++j)
                ASSERT_EQ(i & 0xFF, blocks[i][j]) << "block size " << blockSize << " block " << i;

        // Returned blocks are used up before another bubble is taken.
        for (unsigned char* block : blocks)
            pool.Deallocate(block);
        for (size_t i = 0; i < blocks.size(); ++i)
            ASSERT_NE(nullptr, pool.Allocate());
        EXPECT_EQ(4u, pool.GetBubbleCount());
    }
}

TEST(MemoryPool, NoGrowthAndDeleteAllBubbles)
{
    // A 32-byte bubble holds exactly two 16-byte blocks: the second request still succeeds with
    // growth off, and the third gives null without logging anything.
    MemoryPool pool(false, "Test", 16, 32, kMemPoolAlloc);
    EXPECT_NE(nullptr, pool.Allocate());
    pool.SetMayGrow(false);
    EXPECT_NE(nullptr, pool.Allocate());
    LogCapture capture;
    EXPECT_EQ(nullptr, pool.Allocate());
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(1u, pool.GetBubbleCount());

    // Both blocks are still out here; their memory goes with the bubble, so they must not be used
    // or returned afterwards. The pool itself can grow again.
    pool.DeleteAllBubbles();
    EXPECT_EQ(0u, pool.GetBubbleCount());
    pool.SetMayGrow(true);
    EXPECT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(1u, pool.GetBubbleCount());
}

TEST(MemoryPool, BubbleSmallerThanABlockStillHoldsOne)
{
    // 100 / 236 is 0 in whole numbers, yet a bubble must hold at least one block, so each
    // allocation below takes a bubble of its own.
    MemoryPool pool(false, "Test", 236, 100, kMemPoolAlloc);
    EXPECT_EQ(1, pool.GetBlocksPerBubble());
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_TRUE(a != nullptr && b != nullptr && a != b);
    EXPECT_EQ(2u, pool.GetBubbleCount());
}
} // namespace
