/*
 * Checks a table that records which block addresses belong to an owner, held as a tree of four
 * inner levels above bitmap leaves. The tests register and unregister plain numbers and compare
 * the node bytes with sums built from the per-level sizes, so a node kept too long or shared
 * wrongly changes the total. The last test forces node allocations to fail through a countdown
 * that is global to the low-level allocator and has to be disarmed afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/OwnershipBitmap.h"

namespace
{
// The table never dereferences what it registers, so plain numbers stand in for blocks.
const void* Address(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// The cost of one full path, a single inner node on each of the four levels, without the leaf.
// Expected totals add one kLeafNodeBytes per distinct leaf.
const size_t kPathBytes = OwnershipBitmap::GetInnerNodeBytes(0) + OwnershipBitmap::GetInnerNodeBytes(1) +
                          OwnershipBitmap::GetInnerNodeBytes(2) + OwnershipBitmap::GetInnerNodeBytes(3);

// Disarms the failure countdown in its destructor, so that an ASSERT returning early from a test
// cannot leave later allocations failing.
struct FailureReset
{
    ~FailureReset() { LowLevelAllocator::SetFailureCountdownForTests(0); }
};
} // namespace

TEST(OwnershipBitmapTest, NodesLiveExactlyAsLongAsTheirBlocks)
{
    OwnershipBitmap bitmap;
    const uintptr_t base = 0x7f1234560000;
    EXPECT_TRUE(bitmap.IsEmpty());
    ASSERT_TRUE(bitmap.Register(Address(base)));
    EXPECT_EQ(kPathBytes + OwnershipBitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    EXPECT_EQ(size_t(4104), OwnershipBitmap::GetInnerNodeBytes(0));
    EXPECT_EQ(size_t(2056), OwnershipBitmap::GetInnerNodeBytes(3));

    // Same leaf (bits 9-12 pick another word), then a second leaf under the same last inner node.
    ASSERT_TRUE(bitmap.Register(Address(base + 16)));
    ASSERT_TRUE(bitmap.Register(Address(base + 0x1F0)));
    ASSERT_TRUE(bitmap.Register(Address(base + 0x1E00)));
    EXPECT_EQ(kPathBytes + OwnershipBitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    // A leaf covers 0x2000 bytes: base + 0x1E00 above still falls in the first one, while base +
    // 0x2000 is the first address that needs another.
    ASSERT_TRUE(bitmap.Register(Address(base + 0x2000)));
    EXPECT_EQ(kPathBytes + 2 * OwnershipBitmap::kLeafNodeBytes, bitmap.GetNodeBytes());

    EXPECT_TRUE(bitmap.Contains(Address(base + 0x1F0)));
    EXPECT_FALSE(bitmap.Contains(Address(base + 32)));
    EXPECT_FALSE(bitmap.Contains(Address(base + 8))); // not a block start
    EXPECT_FALSE(bitmap.Contains(Address(base + 0x100000)));

    // Freeing the only block of the second leaf frees exactly that leaf.
    ASSERT_TRUE(bitmap.Unregister(Address(base + 0x2000)));
    EXPECT_EQ(kPathBytes + OwnershipBitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    // A second removal has to be refused, although the leaf that held the bit is already gone.
    EXPECT_FALSE(bitmap.Unregister(Address(base + 0x2000)));

    for (uintptr_t offset : {uintptr_t(16), uintptr_t(0x1F0), uintptr_t(0x1E00)})
        ASSERT_TRUE(bitmap.Unregister(Address(base + offset)));
    EXPECT_FALSE(bitmap.IsEmpty());
    // The last block takes its leaf and the whole inner path with it, which brings the byte count
    // to zero.
    ASSERT_TRUE(bitmap.Unregister(Address(base)));
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(size_t(0), bitmap.GetNodeBytes());
}

TEST(OwnershipBitmapTest, BlocksFarApartShareOnlyTheUpperLevels)
{
    OwnershipBitmap bitmap;
    const uintptr_t low = 0x0000100000000000;
    const uintptr_t high = 0x00007ff000000000;
    ASSERT_TRUE(bitmap.Register(Address(low)));
    ASSERT_TRUE(bitmap.Register(Address(high)));
    // The addresses differ in their topmost bits, so one root is shared and the three lower inner
    // levels and the leaf exist twice.
    EXPECT_EQ(OwnershipBitmap::GetInnerNodeBytes(0) +
                  2 * (kPathBytes - OwnershipBitmap::GetInnerNodeBytes(0)) +
                  2 * OwnershipBitmap::kLeafNodeBytes,
              bitmap.GetNodeBytes());
    EXPECT_TRUE(bitmap.Contains(Address(low)));
    EXPECT_TRUE(bitmap.Contains(Address(high)));
    ASSERT_TRUE(bitmap.Unregister(Address(low)));
    // Removing one block also frees the inner nodes that only it used, leaving the cost of a
    // single path.
    EXPECT_EQ(kPathBytes + OwnershipBitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    EXPECT_TRUE(bitmap.Contains(Address(high)));
}

TEST(OwnershipBitmapTest, RefusesWhatItCannotDescribe)
{
    OwnershipBitmap bitmap;
    // The first address that no longer fits in 48 bits. The other refused value, 0x10008, is in
    // range but not a multiple of 16.
    const uintptr_t tooHigh = uintptr_t(1) << 48;
    EXPECT_FALSE(bitmap.Register(Address(tooHigh)));
    EXPECT_FALSE(bitmap.Register(Address(0x10008)));
    EXPECT_FALSE(bitmap.Contains(Address(tooHigh)));
    EXPECT_FALSE(bitmap.Unregister(Address(tooHigh)));
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(OwnershipBitmapTest, FailedNodeAllocationLeavesTheTableUnchanged)
{
    FailureReset reset;
    // A block in another top-level range needs four new nodes; each one in turn fails.
    for (int failAt = 1; failAt <= 4; ++failAt)
    {
        OwnershipBitmap bitmap;
        ASSERT_TRUE(bitmap.Register(Address(0x10000000)));
        const size_t before = bitmap.GetNodeBytes();
        LowLevelAllocator::SetFailureCountdownForTests(failAt);
        EXPECT_FALSE(bitmap.Register(Address(0x00007f0000000000))) << failAt;
        LowLevelAllocator::SetFailureCountdownForTests(0);
        // With failAt at 4, three new nodes exist when the last allocation fails, and all three
        // must be given back.
        EXPECT_EQ(before, bitmap.GetNodeBytes()) << failAt;
        EXPECT_FALSE(bitmap.Contains(Address(0x00007f0000000000)));
        // The table still works: the same block registers once memory is back.
        EXPECT_TRUE(bitmap.Register(Address(0x00007f0000000000)));
        EXPECT_TRUE(bitmap.Unregister(Address(0x00007f0000000000)));
        ASSERT_TRUE(bitmap.Unregister(Address(0x10000000)));
        EXPECT_TRUE(bitmap.IsEmpty());
        EXPECT_EQ(size_t(0), bitmap.GetNodeBytes());
    }
}
