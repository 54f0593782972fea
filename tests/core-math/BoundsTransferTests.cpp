/*
 * Writes a box to a byte buffer, reads it back and describes its layout as a type tree. The raw
 * floats are checked before reading, so an order error made alike by writer and reader would still
 * be found.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "core-math/AABB.h"

TEST(BoundsTransfer, AABBPersistsCentreThenExtent)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCache().Begin(writer);
        transfer.Transfer(box, "m_AABB");
        ASSERT_TRUE(transfer.GetCache().Complete());
    }
    // Two vectors of three 4-byte floats, with no header or padding.
    ASSERT_EQ(bytes.size(), 24u);
    float floats[6];
    std::memcpy(floats, bytes.data(), sizeof(floats));
    // The box was filled with 1 to 6, so each float's value shows its place: centre first, then
    // extent.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(floats[i], static_cast<float>(i + 1));

    AABB back;
    {
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, bytes.size());
        transfer.Transfer(back, "m_AABB");
        // The reader must end exactly after the last byte written.
        EXPECT_EQ(transfer.GetCache().End(), bytes.size());
    }
    EXPECT_EQ(back, box);

    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, &box, static_cast<int>(sizeof(box)));
    treeTransfer.Transfer(box, "Base");
    EXPECT_EQ(tree.m_Type, "AABB");
    // Only the two vectors appear as direct children, in the order they are stored.
    ASSERT_EQ(tree.m_Children.size(), 2u);
    const TypeTree& center = tree.m_Children.front();
    const TypeTree& extent = tree.m_Children.back();
    EXPECT_EQ(center.m_Name, "m_Center");
    EXPECT_EQ(center.m_Type, "Vector3f");
    EXPECT_EQ(extent.m_Name, "m_Extent");
    EXPECT_EQ(extent.m_Type, "Vector3f");
}
