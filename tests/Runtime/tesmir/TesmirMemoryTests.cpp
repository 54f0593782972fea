/*
 * Checks the memory layer beneath the tesmir records: typed allocation, the heap allocator, the
 * chained arena, self-relative pointers and the starting values of a muscle clip. A recording
 * allocator turns calls into text and passes allocation and release on to a real heap, so a test
 * can compare the exact call order and still use the memory. Records built through an allocator go
 * back to that same allocator before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/tesmir/ClipMuscle.h"
#include "Runtime/tesmir/OffsetPtr.h"
#include "Runtime/tesmir/TesmirMemory.h"

using namespace tesmir;

namespace
{
// Records every call the typed operations make, serving from the engine heap behind it.
class RecordingAllocator : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        // Noted before forwarding, so a request shows up in the list even when the heap cannot
        // serve it.
        calls.push_back("Allocate " + std::to_string(size) + " " + std::to_string(align));
        return m_Heap.Allocate(size, align);
    }
    void Deallocate(void* p) override
    {
        calls.push_back("Deallocate");
        m_Heap.Deallocate(p);
    }
    // Keeps only the byte total, element count, alignment and type text; the last two arguments
    // are dropped, so the expected strings do not depend on them.
    void CountAllocation(size_t bytes, size_t count, size_t align, const char* type, const char*,
                         int) override
    {
        calls.push_back("Count " + std::to_string(bytes) + " " + std::to_string(count) + " " +
                        std::to_string(align) + " " + type);
    }
    std::vector<std::string> calls;

private:
    HalvoTesmirAllocator m_Heap{kMemAnimation};
};

// Mixes 4-byte fields with offset pointers, which gives the record a stricter alignment than the 4
// that the tests ask for.
struct Node
{
    int32_t value = 0;
    OffsetPtr<Node> next;
    uint32_t count = 0;
    OffsetPtr<float> values;
};
} // namespace

TEST(TesmirMemory, AlignAddressAndTypedAllocation)
{
    RecordingAllocator allocator;
    // Rounds up to the next multiple of 16: 0x1001 becomes 0x1010, while 0x1010 is already a
    // multiple and stays.
    EXPECT_EQ(allocator.AlignAddress(reinterpret_cast<void*>(0x1001), 16), reinterpret_cast<void*>(0x1010));
    EXPECT_EQ(allocator.AlignAddress(reinterpret_cast<void*>(0x1010), 16), reinterpret_cast<void*>(0x1010));

    EXPECT_EQ(memory::AllocateArray<float>(allocator, 0, 4), nullptr);
    EXPECT_TRUE(allocator.calls.empty()) << "zero elements call nothing";

    xform* transforms = memory::AllocateArray<xform>(allocator, 2, 16);
    ASSERT_NE(transforms, nullptr);
    EXPECT_EQ(transforms[1].q.w, 1.0f) << "transforms start as the identity";
    EXPECT_EQ(transforms[1].s.x, 1.0f);
    ValueConstant* constant = memory::Construct<ValueConstant>(allocator, 4);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_Type, 6u);
    // The count is reported before the memory is requested. Two transforms of 48 bytes make 96,
    // and one value constant takes 16.
    const std::vector<std::string> expected = {"Count 96 2 16 unknow", "Allocate 96 16",
                                               "Count 16 1 4 unknow", "Allocate 16 4"};
    EXPECT_EQ(allocator.calls, expected);
    // A record holding 64-bit offsets gets its own alignment whatever the caller asks.
    Node* node = memory::Construct<Node>(allocator, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % alignof(Node), 0u);
    memory::Free(allocator, node);
    memory::Free(allocator, constant);
    memory::Free(allocator, transforms);
    memory::Free<Node>(allocator, nullptr);
    // Four calls up to the comparison, a count and an allocation for the node, then three
    // deallocations make nine; the null free adds none.
    EXPECT_EQ(allocator.calls.size(), 9u) << "a null record frees nothing";
}

TEST(TesmirMemory, HeapAllocatorKeepsTheRawAddressBeforeTheResult)
{
    HalvoTesmirAllocator heap(kMemAnimation);
    for (size_t align : {size_t(4), size_t(16), size_t(64)})
    {
        uint8_t* p = static_cast<uint8_t*>(heap.Allocate(40, align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        // The slot just below the result holds the address the underlying allocation returned,
        // which need not be aligned itself.
        uint8_t* raw = static_cast<uint8_t*>(reinterpret_cast<void**>(p)[-1]);
        // The slot must lie wholly inside the raw block, or storing the address would write before
        // it.
        EXPECT_LE(raw + sizeof(void*), p);
        // Upper limit of the padding: with 8-byte pointers and alignment 16, the result lies at
        // most 23 bytes past the raw address.
        EXPECT_LE(p - raw, static_cast<ptrdiff_t>(align + sizeof(void*) - 1));
        // Fills the whole requested size, so a block that is too short can show up as heap damage,
        // while the slot below stays intact for the release.
        std::memset(p, 0xAB, 40);
        heap.Deallocate(p);
    }
    heap.Deallocate(nullptr);
}

TEST(TesmirMemory, ChainedAllocatorBlocks)
{
    // Ordinary blocks hold 256 bytes. Releasing an unused arena and reserving zero bytes must both
    // leave it without a block.
    memory::ChainedAllocator arena(256);
    arena.Release();
    EXPECT_EQ(arena.GetRoot(), nullptr);
    arena.Reserve(0);
    EXPECT_EQ(arena.GetRoot(), nullptr);

    void* small = arena.Allocate(16, 16);
    ASSERT_NE(small, nullptr);
    const memory::ChainedAllocator::Block* first = arena.GetRoot();
    EXPECT_EQ(first->size, 256u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first->data) % 16, 0u);
    // Larger than a block: one block of exactly that many bytes.
    ASSERT_NE(arena.Allocate(1000, 4), nullptr);
    EXPECT_EQ(arena.GetCurrent()->size, 1000u);
    EXPECT_EQ(first->next, arena.GetCurrent());
    // What no longer fits starts an ordinary block.
    ASSERT_NE(arena.Allocate(8, 4), nullptr);
    EXPECT_EQ(arena.GetCurrent()->size, 256u);
    // The current block has at most 248 of its 256 bytes left, so the reservation adds a block of
    // the full 5000.
    arena.Reserve(5000);
    EXPECT_EQ(arena.GetCurrent()->size, 5000u);
    arena.Release();
    EXPECT_EQ(arena.GetRoot(), nullptr);
    EXPECT_EQ(arena.GetCurrent(), nullptr);
    ASSERT_NE(arena.Allocate(4, 4), nullptr);
    EXPECT_EQ(arena.GetRoot(), arena.GetCurrent()) << "a new first block after the release";
}

TEST(TesmirMemory, OffsetPointersSurviveByteCopies)
{
    OffsetPtr<Node> none;
    // Null is stored as offset 0, so a pointer whose bytes are all zero reads as null.
    none.Set(nullptr);
    EXPECT_EQ(none.GetOffset(), 0);
    EXPECT_EQ(none.Get(), nullptr);

    // A two-record tree with an array, in one block, copied byte for byte elsewhere.
    struct Tree
    {
        Node root;
        Node leaf;
        float values[3];
    };
    Tree tree;
    tree.root.value = 1;
    tree.leaf.value = 2;
    tree.values[0] = 1.5f;
    tree.values[2] = 3.5f;
    tree.root.next.Set(&tree.leaf);
    tree.root.count = 3;
    tree.root.values.Set(tree.values);
    Tree copy;
    // The offsets are distances from the pointer's own address, so they stay valid only because
    // the pointers and their targets move together in one block.
    std::memcpy(static_cast<void*>(&copy), &tree, sizeof(Tree));
    // Must resolve to the leaf of the copy; an absolute address would still lead to the original
    // tree.
    EXPECT_EQ(copy.root.next.Get(), &copy.leaf);
    EXPECT_EQ(copy.root.next->value, 2);
    EXPECT_EQ(copy.root.values.Get(), copy.values);
    EXPECT_EQ(copy.root.values[2], 3.5f);

    // Records in separate heap blocks, however far apart, resolve too.
    HalvoTesmirAllocator heap(kMemAnimation);
    Node* a = memory::Construct<Node>(heap, 4);
    Node* b = memory::Construct<Node>(heap, 4);
    a->next.Set(b);
    EXPECT_EQ(a->next.Get(), b);
    memory::Free(heap, a);
    memory::Free(heap, b);
}

TEST(TesmirMemory, NewMuscleClipValues)
{
    ClipMuscleConstant clip;
    // The assertion leaves the test at the first wrong entry instead of reporting the whole array.
    for (int i = 0; i < kClipIndexCount; ++i)
        ASSERT_EQ(clip.m_IndexArray[i], -1);
    EXPECT_EQ(clip.m_StopTime, 1.0f);
    EXPECT_TRUE(clip.m_KeepOriginalPositionY);
    EXPECT_FALSE(clip.m_HeightFromFeet);
    EXPECT_TRUE(clip.m_Clip.IsNull());
    EXPECT_EQ(clip.m_DeltaPose.m_RootX.q.w, 1.0f);
    EXPECT_EQ(clip.m_DeltaPose.m_LeftHandPose.m_GrabX.s.z, 1.0f);
    EXPECT_EQ(clip.m_DeltaPose.m_DoFArray[51], 0.0f);
}
