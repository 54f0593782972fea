#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>

#include "Runtime/Allocator/HeldPages.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
const void* At(uintptr_t address)
{
    return reinterpret_cast<const void*>(address);
}
} // namespace

// Counts per page: overlapping ranges, a range across two leaves (a GiB boundary), the mark that stays
// once the last block goes, and addresses past 48 bits that are never held. The addresses are only
// numbers here: nothing is mapped there.
TEST(HeldPagesTest, CountsBlocksPerPageAndRemembersPagesThatHeldOne)
{
    // Far from any heap of the test; the pages stay marked, so a repeated run takes fresh ones.
    static uintptr_t s_Run = 0;
    const uintptr_t leafEdge = (uintptr_t(0x5A5) + 2 * s_Run++) << 30;
    const void* below = At(leafEdge - 4096 - 100);
    EXPECT_EQ(HeldPages::kNeverHeld, HeldPages::Query(below));
    ASSERT_TRUE(HeldPages::Take(below, 4096 + 200)); // three pages, the last in the next leaf
    ASSERT_TRUE(HeldPages::Take(At(leafEdge + 50), 10));
    for (uintptr_t address : {leafEdge - 8192, leafEdge - 1, leafEdge, leafEdge + 99})
        EXPECT_EQ(HeldPages::kHeld, HeldPages::Query(At(address))) << std::hex << address;
    EXPECT_EQ(HeldPages::kNeverHeld, HeldPages::Query(At(leafEdge + 4096)));
    EXPECT_EQ(HeldPages::kNeverHeld, HeldPages::Query(At(leafEdge - 3 * 4096)));

    HeldPages::Give(below, 4096 + 200);
    EXPECT_EQ(HeldPages::kHeldBefore, HeldPages::Query(At(leafEdge - 1)));
    EXPECT_TRUE(HeldPages::IsHeld(At(leafEdge))); // the second block is still there
    HeldPages::Give(At(leafEdge + 50), 10);
    EXPECT_EQ(HeldPages::kHeldBefore, HeldPages::Query(At(leafEdge)));
    EXPECT_FALSE(HeldPages::IsHeld(At(leafEdge)));

    EXPECT_TRUE(HeldPages::Take(At(uintptr_t(1) << 48), 4096));
    EXPECT_EQ(HeldPages::kNeverHeld, HeldPages::Query(At(uintptr_t(1) << 48)));
    EXPECT_EQ(HeldPages::kNeverHeld, HeldPages::Query(At(~uintptr_t(0) - 15)));
}

// A resized block keeps the count of the pages it still covers, gains the new ones and gives the rest:
// growing and shrinking at the same start, sliding over its old range, and moving away from it.
TEST(HeldPagesTest, RetakeChangesOnlyThePagesTheRangesDoNotShare)
{
    static uintptr_t s_Run = 0;
    const uintptr_t base = (uintptr_t(0x6B1) + 2 * s_Run++) << 30;
    const auto page = [base](int n) { return At(base + uintptr_t(n) * 4096 + 8); };
    // A second block on page 3 shows each page's count stays a count, not a flag.
    ASSERT_TRUE(HeldPages::Take(page(3), 16));
    ASSERT_TRUE(HeldPages::Take(page(0), 2 * 4096)); // pages 0-2

    ASSERT_TRUE(HeldPages::Retake(page(0), 2 * 4096, page(0), 5 * 4096)); // grows to pages 0-5
    for (int n = 0; n <= 5; ++n)
        EXPECT_TRUE(HeldPages::IsHeld(page(n))) << n;
    EXPECT_EQ(HeldPages::kNeverHeld, HeldPages::Query(page(6)));

    ASSERT_TRUE(HeldPages::Retake(page(0), 5 * 4096, page(2), 2 * 4096)); // slides to pages 2-4
    EXPECT_EQ(HeldPages::kHeldBefore, HeldPages::Query(page(0)));
    EXPECT_EQ(HeldPages::kHeldBefore, HeldPages::Query(page(1)));
    EXPECT_EQ(HeldPages::kHeldBefore, HeldPages::Query(page(5)));
    for (int n = 2; n <= 4; ++n)
        EXPECT_TRUE(HeldPages::IsHeld(page(n))) << n;

    ASSERT_TRUE(HeldPages::Retake(page(2), 2 * 4096, page(10), 100)); // moves away
    EXPECT_FALSE(HeldPages::IsHeld(page(2)));
    EXPECT_FALSE(HeldPages::IsHeld(page(4)));
    EXPECT_TRUE(HeldPages::IsHeld(page(3))) << "the other block is still there";
    EXPECT_TRUE(HeldPages::IsHeld(page(10)));

    HeldPages::Give(page(10), 100);
    HeldPages::Give(page(3), 16);
    for (int n = 0; n <= 10; ++n)
        EXPECT_FALSE(HeldPages::IsHeld(page(n))) << n;
}

// Low-level blocks hold their pages while they live, through a resize that moves them too.
TEST(HeldPagesTest, LowLevelBlocksHoldTheirPages)
{
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(3 * 4096));
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(HeldPages::IsHeld(block - LowLevelAllocator::kHeaderSize));
    EXPECT_TRUE(HeldPages::IsHeld(block + 3 * 4096 - 1));
    char* grown = static_cast<char*>(LowLevelAllocator::Realloc(block, 64 * 4096));
    ASSERT_NE(nullptr, grown);
    EXPECT_TRUE(HeldPages::IsHeld(grown));
    EXPECT_TRUE(HeldPages::IsHeld(grown + 64 * 4096 - 1));
    char* zeroed = static_cast<char*>(LowLevelAllocator::Calloc(10, 1000));
    ASSERT_NE(nullptr, zeroed);
    EXPECT_TRUE(HeldPages::IsHeld(zeroed + 9999));
    LowLevelAllocator::Free(grown);
    LowLevelAllocator::Free(zeroed);
}

// The kernel's copy reads mapped bytes and answers false for a page that is gone.
TEST(HeldPagesTest, ReadSafelyRefusesUnmappedPages)
{
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    std::memset(page, 0x3C, 4096);
    unsigned char out[16] = {};
    EXPECT_TRUE(HeldPages::ReadSafely(static_cast<char*>(page) + 100, out, sizeof(out)));
    EXPECT_EQ(0x3C, out[15]);
    munmap(page, 4096);
    EXPECT_FALSE(HeldPages::ReadSafely(page, out, sizeof(out)));
    // A copy that stays possible afterwards: the pipe holds nothing left over.
    unsigned char local[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char copy[8] = {};
    EXPECT_TRUE(HeldPages::ReadSafely(local, copy, sizeof(copy)));
    EXPECT_EQ(0, std::memcmp(local, copy, sizeof(copy)));
}
