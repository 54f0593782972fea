/*
 * Checks how dynamic_array grows, copies, moves and borrows memory, and how STLAllocator carries a
 * memory label into standard containers. Most of the ownership checks read the texture allocator's
 * byte total, run the containers in an inner scope so that their destructors finish, and expect
 * the same total afterwards. This relies on nothing else using that allocator in the meantime.
 * Borrowed memory is a plain local array, which the container may read but must neither write to
 * nor free in these cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "tests/LogCapture.h"

namespace
{
// Texture blocks live in "ALLOC_GFX", where nothing else of the tests allocates.
BaseAllocator* Gfx()
{
    return GetMemoryManager().GetAllocator(kMemTexture);
}
} // namespace

TEST(DynamicArrayTest, PushBackDoublesTheCapacity)
{
    dynamic_array<int> values(kMemTexture);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(kMemTexture, values.get_label());
    // Capacity after each push: a full array doubles, from 0 to 1, 2, 4, 8 and then 16 when the
    // ninth element meets a full 8.
    const uint32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        values.push_back(i * 10);
        EXPECT_EQ(expected[i], values.capacity()) << i;
    }
    // The overload without an argument returns a reference to the new last element, which is
    // assigned here.
    values.push_back() = 90;
    EXPECT_EQ(10u, values.size());
    EXPECT_EQ(0, values.front());
    EXPECT_EQ(90, values.back());
    int sum = 0;
    for (int value : values)
        sum += value;
    // The nine pushes 0 to 80 add up to 360, and the last element brings 90.
    EXPECT_EQ(450, sum);
    values.pop_back();
    EXPECT_EQ(80, values.back());
    EXPECT_TRUE(Gfx()->Contains(values.data()));
}

TEST(DynamicArrayTest, PushBackOfAnOwnElementSurvivesGrowth)
{
    dynamic_array<int> values;
    values.push_back(7);
    // The argument refers into the array's own buffer. Growth at sizes 1, 2 and 4 replaces that
    // buffer, so the value has to be taken before the old memory goes.
    for (int i = 0; i < 6; ++i)
        values.push_back(values[0]);
    EXPECT_EQ(7u, values.size());
    for (int value : values)
        EXPECT_EQ(7, value);
}

TEST(DynamicArrayTest, ResizeFillsAndDoublesOnlyWhenAsked)
{
    struct Case
    {
        // Serves as both the reserved capacity and the initial size, so the array is exactly full
        // before the second resize.
        uint32_t start;
        size_t target;
        bool doubling;
        uint32_t capacity;
    };
    const Case cases[] = {
        {4, 6, true, 8},  // below twice the capacity: doubled
        {4, 6, false, 6}, // exact
        {4, 9, true, 9},  // beyond twice: exact
        {4, 3, true, 4},  // shrinking keeps the buffer
        {0, 5, true, 5},  // nothing to double
    };
    for (const Case& c : cases)
    {
        dynamic_array<int> values;
        values.reserve(c.start);
        values.resize_initialized(c.start, 1);
        values.resize_initialized(c.target, 9, c.doubling);
        EXPECT_EQ(c.capacity, values.capacity()) << c.start << " " << c.target;
        ASSERT_EQ(c.target, values.size());
        // Old elements keep their 1 and only the added ones get 9; for the shrinking case just the
        // first three are left to compare.
        for (size_t i = 0; i < c.target; ++i)
            EXPECT_EQ(i < c.start ? 1 : 9, values[i]);
    }
    dynamic_array<int> raw;
    // The elements hold no defined values after this, so only size and capacity are checked.
    raw.resize_uninitialized(12);
    EXPECT_EQ(12u, raw.size());
    EXPECT_EQ(12u, raw.capacity());
}

TEST(DynamicArrayTest, AssignCopyClearAndRelease)
{
    const size_t before = Gfx()->GetAllocatedBytes();
    {
        const int source[] = {5, 6, 7, 8};
        dynamic_array<int> values(kMemTexture);
        values.assign(source, source + 4);
        EXPECT_EQ(4u, values.size());
        EXPECT_EQ(8, values[3]);
        // Assigning four elements to an empty array allocates exactly four, with no spare
        // capacity.
        EXPECT_EQ(before + 4 * sizeof(int), Gfx()->GetAllocatedBytes());

        dynamic_array<int> copy(values);
        EXPECT_NE(values.data(), copy.data());
        EXPECT_EQ(kMemTexture, copy.get_label());
        // Writing to the copy must leave the source alone; the 50 also marks which buffer is which
        // after the swap below.
        copy[0] = 50;
        EXPECT_EQ(5, values[0]);

        dynamic_array<int> assigned;
        assigned = values;
        EXPECT_EQ(4u, assigned.size());
        assigned.swap(copy);
        EXPECT_EQ(50, assigned[0]);
        EXPECT_EQ(5, copy[0]);

        // Removing index 1 turns 5, 6, 7, 8 into 5, 7, 8, and the insert at the front then gives
        // 4, 5, 7, 8.
        values.erase(values.begin() + 1);
        EXPECT_EQ(7, values[1]);
        values.insert(values.begin(), 4);
        EXPECT_EQ(4, values[0]);
        EXPECT_EQ(4u, values.size());

        const uint32_t capacity = values.capacity();
        values.clear();
        EXPECT_EQ(0u, values.size());
        EXPECT_EQ(capacity, values.capacity());
        // Unlike clear, which keeps the buffer for reuse, this gives it up and leaves a null
        // pointer.
        values.clear_dealloc();
        EXPECT_EQ(nullptr, values.data());
        EXPECT_EQ(0u, values.capacity());
    }
    EXPECT_EQ(before, Gfx()->GetAllocatedBytes());
}

TEST(DynamicArrayTest, AdoptedMemoryIsCopiedOnGrowthAndNeverFreed)
{
    int external[4] = {1, 2, 3, 4};
    const size_t before = Gfx()->GetAllocatedBytes();
    {
        dynamic_array<int> values(kMemTexture);
        // The array points straight at the given range, with capacity equal to its length, and
        // allocates nothing.
        values.assign_external(external, external + 4);
        EXPECT_FALSE(values.owns_data());
        EXPECT_EQ(external, values.data());
        EXPECT_EQ(4u, values.capacity());
        EXPECT_EQ(before, Gfx()->GetAllocatedBytes());

        // The borrowed range is full, so this push doubles 4 to 8 in a buffer of the array's own
        // and copies the elements over.
        values.push_back(5);
        EXPECT_TRUE(values.owns_data());
        EXPECT_NE(external, values.data());
        EXPECT_EQ(8u, values.capacity());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(i + 1, values[i]);
        values[0] = 100;
        EXPECT_EQ(1, external[0]);

        dynamic_array<int> reserved;
        reserved.assign_external(external, external + 4);
        // Reserving beyond the borrowed capacity switches to owned memory just as a push does.
        reserved.reserve(10);
        EXPECT_TRUE(reserved.owns_data());
        EXPECT_EQ(4, reserved[3]);

        // Assigning into an adopted array takes an owned buffer rather than writing into the source.
        const int replacement[] = {9, 9};
        dynamic_array<int> assigned;
        assigned.assign_external(external, external + 4);
        // Two elements would fit the borrowed four, so capacity alone must not decide whether to
        // reuse the buffer.
        assigned.assign(replacement, replacement + 2);
        EXPECT_TRUE(assigned.owns_data());
        EXPECT_EQ(2, external[1]);

        dynamic_array<int> copy;
        copy.assign_external(external, external + 4);
        // Copying a borrowing array copies its elements, so the result does not depend on the
        // lifetime of the external memory.
        dynamic_array<int> deep(copy);
        EXPECT_TRUE(deep.owns_data());
        EXPECT_NE(external, deep.data());
    }
    // Destroying the adopting arrays freed only their own buffers.
    EXPECT_EQ(before, Gfx()->GetAllocatedBytes());
    {
        dynamic_array<int> values;
        values.assign_external(external, external + 4);
        // Only the pointer is dropped here; freeing a local array would be undefined behaviour.
        values.clear_dealloc();
        EXPECT_EQ(nullptr, values.data());
    }
    EXPECT_EQ(3, external[2]);
}

TEST(DynamicArrayTest, ShrinkToFitKeepsTheElementsAndTheLabel)
{
    const size_t before = Gfx()->GetAllocatedBytes();
    {
        dynamic_array<int> values(kMemTexture);
        // Room for 1000 means that the 300 pushes never grow the buffer, leaving 700 unused slots
        // to trim.
        values.reserve(1000);
        for (int i = 0; i < 300; ++i)
            values.push_back(i * 7);
        const size_t grown = Gfx()->GetAllocatedBytes();
        values.shrink_to_fit();
        EXPECT_EQ(300u, values.capacity());
        EXPECT_EQ(300u, values.size());
        EXPECT_LT(Gfx()->GetAllocatedBytes(), grown);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(i * 7, values[i]);
        EXPECT_EQ(kMemTexture, values.get_label());
        // The trimmed array is exactly full, so one more element doubles 300 to 600.
        values.push_back(1);
        EXPECT_EQ(600u, values.capacity());

        values.clear();
        // With no elements left, shrinking releases the buffer entirely instead of keeping a
        // minimal one.
        values.shrink_to_fit();
        EXPECT_EQ(nullptr, values.data());
        EXPECT_EQ(0u, values.capacity());
    }
    EXPECT_EQ(before, Gfx()->GetAllocatedBytes());

    // Adopted memory is neither trimmed nor freed.
    int external[4] = {1, 2, 3, 4};
    dynamic_array<int> adopted;
    adopted.assign_external(external, external + 4);
    // Leaves two unused slots, so an owned buffer would have something to trim here.
    adopted.resize_uninitialized(2);
    adopted.shrink_to_fit();
    EXPECT_EQ(external, adopted.data());
    EXPECT_FALSE(adopted.owns_data());
    EXPECT_EQ(4u, adopted.capacity());
}

TEST(DynamicArrayTest, MoveLeavesTheSourceEmpty)
{
    dynamic_array<int> values(kMemTexture);
    values.resize_initialized(3, 2);
    int* buffer = values.data();
    dynamic_array<int> moved(static_cast<dynamic_array<int>&&>(values));
    // The same address shows that the buffer changed hands without copying elements.
    EXPECT_EQ(buffer, moved.data());
    EXPECT_EQ(0u, values.size());
    EXPECT_EQ(nullptr, values.data());
    dynamic_array<int> target;
    target = static_cast<dynamic_array<int>&&>(moved);
    EXPECT_EQ(buffer, target.data());
    // The label moves with the buffer, replacing the target's default one, so the memory can go
    // back to the allocator it came from.
    EXPECT_EQ(kMemTexture, target.get_label());
}

TEST(STLAllocatorTest, ContainersCarryTheirLabel)
{
    const size_t before = Gfx()->GetAllocatedBytes();
    {
        STLAllocator<int> allocator(kMemTexture);
        std::vector<int, STLAllocator<int>> numbers(allocator);
        numbers.resize(100, 3);
        EXPECT_TRUE(Gfx()->Contains(numbers.data()));
        // Stricter than int itself needs, since 4-byte alignment would do for the element type.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(numbers.data()) % 16);

        typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> LabelledString;
        LabelledString text("a text long enough to leave the small-string buffer",
                            STLAllocator<char>(kMemTexture));
        EXPECT_TRUE(Gfx()->Contains(text.data()));

        std::map<int, int, std::less<int>, STLAllocator<std::pair<const int, int>>> table{
            STLAllocator<std::pair<const int, int>>(kMemTexture)};
        table[1] = 2;
        // The 100 ints alone take 400 bytes, so a strictly larger total shows that the string and
        // the map node are counted too.
        EXPECT_GT(Gfx()->GetAllocatedBytes(), before + 400);

        // Containers convert their allocator to other element types for internal nodes, so the
        // label must survive the conversion.
        STLAllocator<double> rebound(allocator);
        EXPECT_EQ(kMemTexture, rebound.GetLabel());
        // Equality works across element types and depends on the label, as the differing label on
        // the next line shows.
        EXPECT_TRUE(rebound == allocator);
        EXPECT_TRUE(STLAllocator<int>(kMemDefault) != allocator);
        EXPECT_EQ(kMemSTL, STLAllocator<int>().GetLabel());
    }
    EXPECT_EQ(before, Gfx()->GetAllocatedBytes());
}
