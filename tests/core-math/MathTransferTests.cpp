/*
 * Checks how the math types are stored: the bytes they write, what they read back, and the type
 * tree that describes their fields. WriteField and ReadField run a value through the binary
 * transfers in memory, and TreeOf runs the same kind of Transfer call through the type tree
 * builder and flattens the result to text lines. Bytes and tree are compared with literal values
 * because both form a stored format, where a changed order, size or flag would break existing
 * data. Gradient is the special case, since reading it also repairs its key counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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
#include "core-math/Color.h"
#include "core-math/Gradient.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"
#include "core-math/Vector4.h"
#include "tests/LogCapture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Takes a non-const reference, as Transfer does, so temporaries can't be passed. The order is
// fixed: Begin binds the cache to the writer, Transfer writes, and Complete has to succeed before
// the bytes in out are copied.
template <class T> Bytes WriteField(T& data)
{
    dynamic_array<uint8_t> out;
    MemoryCacheWriter writer(out);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    transfer.Transfer(data, "field");
    EXPECT_TRUE(transfer.GetCache().Complete());
    return Bytes(out.begin(), out.end());
}

// The bytes are copied into a dynamic_array because the reader works on one. Returns what End
// reports, which the callers compare with the byte count to see that reading consumed exactly what
// was written.
template <class T> size_t ReadField(const Bytes& bytes, T& data)
{
    dynamic_array<uint8_t> in;
    in.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader reader(in);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, in.size());
    transfer.Transfer(data, "field");
    return transfer.GetCache().End();
}

template <class T> std::vector<float> AsFloats(const Bytes& bytes)
{
    // Integer division drops a trailing partial float. The copy through memcpy avoids reading
    // floats from a byte buffer that may not be aligned for them.
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

// One line per node: depth, name, type, byte size, meta flags (hex).
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // Room enough for a 32-bit value, which takes at most 8 hex digits and the terminator.
    char flags[16];
    std::snprintf(flags, sizeof(flags), "%x", node.m_MetaFlag);
    out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_Name + " " + node.m_Type + " " +
                  std::to_string(node.m_ByteSize) + " " + flags);
    // Parents come before their children and siblings keep their order, so a line's index follows
    // from the number of fields ahead of it.
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, out);
}

template <class T> std::vector<std::string> TreeOf(T& data)
{
    // The root is named "Base" and gets the object's address and size; the nodes below it come
    // from the Transfer call.
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &data, static_cast<int>(sizeof(T)));
    transfer.Transfer(data, "Base");
    std::vector<std::string> out;
    Flatten(tree, 0, out);
    return out;
}
} // namespace

TEST(MathTransfer, ValueTypesWriteTheirComponentsInOrder)
{
    // Different numbers per component, so two swapped fields would show up.
    Vector2f v2(1, 2);
    Vector3f v3(1, 2, 3);
    Vector4f v4(1, 2, 3, 4);
    Quaternionf q(1, 2, 3, 4);
    ColorRGBAf color(1, 2, 3, 4);
    Rectf rect(1, 2, 3, 4);
    EXPECT_EQ(AsFloats<float>(WriteField(v2)), (std::vector<float>{1, 2}));
    EXPECT_EQ(AsFloats<float>(WriteField(v3)), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(AsFloats<float>(WriteField(v4)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(AsFloats<float>(WriteField(q)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(AsFloats<float>(WriteField(color)), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(AsFloats<float>(WriteField(rect)), (std::vector<float>{1, 2, 3, 4}));

    EXPECT_EQ(TreeOf(q), (std::vector<std::string>{"Base Quaternionf 16 0", "  x float 4 0", "  y float 4 0",
                                                   "  z float 4 0", "  w float 4 0"}));
    EXPECT_EQ(TreeOf(color)[0], "Base ColorRGBA 16 0");
    EXPECT_EQ(TreeOf(rect)[3], "  width float 4 0");
}

TEST(MathTransfer, MatrixPersistsRowByRow)
{
    float data[16];
    // Each element holds its own memory index, so the stored order can be read off the values: 0,
    // 4, 8, 12, then 1, 5, 9, 13.
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<float>(i);
    Matrix4x4f m(data);
    const std::vector<float> written = AsFloats<float>(WriteField(m));
    ASSERT_EQ(written.size(), 16u);
    // Row 0 first: memory indices 0, 4, 8, 12.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(written[static_cast<size_t>(row * 4 + column)], m.Get(row, column));

    const std::vector<std::string> tree = TreeOf(m);
    ASSERT_EQ(tree.size(), 17u);
    EXPECT_EQ(tree[0], "Base Matrix4x4f 64 0");
    EXPECT_EQ(tree[1], "  e00 float 4 0");
    EXPECT_EQ(tree[2], "  e01 float 4 0");
    EXPECT_EQ(tree[5], "  e10 float 4 0");
    EXPECT_EQ(tree[16], "  e33 float 4 0");

    Matrix4x4f back;
    const Bytes bytes = WriteField(m);
    EXPECT_EQ(ReadField(bytes, back), bytes.size());
    EXPECT_TRUE(CompareApproximately(m, back, 1e-7f));
}

TEST(MathTransfer, Color32IsOneLittleEndianWord)
{
    // Red is the lowest byte of the word 0x44332211, which little-endian storage puts first.
    ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    const Bytes bytes = WriteField(c);
    EXPECT_EQ(bytes, (Bytes{0x11, 0x22, 0x33, 0x44}));
    ColorRGBA32 back;
    EXPECT_EQ(ReadField(Bytes{0xA1, 0xB2, 0xC3, 0xD4}, back), 4u);
    EXPECT_EQ(back, ColorRGBA32(0xA1, 0xB2, 0xC3, 0xD4));
    EXPECT_EQ(TreeOf(c), (std::vector<std::string>{"Base ColorRGBA 4 0", "  rgba UInt32 4 1"}));
}

TEST(MathTransfer, GradientLayoutRoundTripAndTree)
{
    Gradient g;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        // Red and alpha change with the index, and the two time lists use different steps, so a
        // shifted or swapped element changes the bytes checked below. The largest time, 14000,
        // fits 16 bits.
        g.m_Keys[i] = ColorRGBA32(static_cast<uint8_t>(i), 1, 2, static_cast<uint8_t>(100 + i));
        g.m_ColorTimes[i] = static_cast<uint16_t>(1000 * i);
        g.m_AlphaTimes[i] = static_cast<uint16_t>(2000 * i);
    }
    g.m_NumColorKeys = 5;
    g.m_NumAlphaKeys = 3;
    const Bytes bytes = WriteField(g);
    // 8 words, 16 half-words, 2 bytes, aligned to 4.
    ASSERT_EQ(bytes.size(), 68u);
    // Keys take bytes 0 to 31, colour times 32 to 47, alpha times 48 to 63 and the counts 64 and
    // 65. Two zero bytes then pad 66 up to 68. A time of 2000 is 0x07D0, low byte first.
    EXPECT_EQ(bytes[4 * 3], 3);         // key3.r
    EXPECT_EQ(bytes[4 * 3 + 3], 103);   // key3.a
    EXPECT_EQ(bytes[32 + 2 * 2], 0xD0); // ctime2 = 2000, low byte
    EXPECT_EQ(bytes[32 + 2 * 2 + 1], 0x07);
    EXPECT_EQ(bytes[48 + 2 * 1], 0xD0); // atime1 = 2000
    EXPECT_EQ(bytes[64], 5);
    EXPECT_EQ(bytes[65], 3);
    EXPECT_EQ(bytes[66], 0);
    EXPECT_EQ(bytes[67], 0);

    Gradient back;
    EXPECT_EQ(ReadField(bytes, back), 68u);
    // Writing the copy again compares every stored field at once. The counts 5 and 3 are within 2
    // to 8, so the repair on reading has nothing to change.
    EXPECT_EQ(WriteField(back), bytes);

    const std::vector<std::string> tree = TreeOf(g);
    ASSERT_EQ(tree.size(), 1u + 8 * 2 + 8 + 8 + 2);
    // The size 66 is the sum of the fields without the two padding bytes, unlike the 68 bytes in
    // the stream.
    EXPECT_EQ(tree[0], "Base Gradient 66 8000");
    EXPECT_EQ(tree[1], "  key0 ColorRGBA 4 1");
    EXPECT_EQ(tree[2], "    rgba UInt32 4 1");
    EXPECT_EQ(tree[15], "  key7 ColorRGBA 4 1");
    EXPECT_EQ(tree[17], "  ctime0 UInt16 2 1");
    EXPECT_EQ(tree[25], "  atime0 UInt16 2 1");
    EXPECT_EQ(tree[32], "  atime7 UInt16 2 1");
    EXPECT_EQ(tree[33], "  m_NumColorKeys UInt8 1 1");
    // The alignment after the counts marks the last field.
    EXPECT_EQ(tree[34], "  m_NumAlphaKeys UInt8 1 4001");
}

TEST(MathTransfer, GradientReadRepairsKeyCounts)
{
    Gradient stored;
    stored.m_Keys[0] = ColorRGBA32(9, 8, 7, 6);
    stored.m_Keys[1] = ColorRGBA32(1, 1, 1, 1);
    stored.m_NumColorKeys = 1;
    stored.m_NumAlphaKeys = 2;
    stored.m_AlphaTimes[1] = 40000;
    Gradient back;
    ReadField(WriteField(stored), back);
    EXPECT_EQ(back.m_NumColorKeys, 2);
    // Repairing the colour side copies the whole of key 0, alpha included: alpha becomes 6 rather
    // than the stored 1, though the alpha count was valid. The alpha times stay untouched.
    EXPECT_EQ(back.m_Keys[1], ColorRGBA32(9, 8, 7, 6));
    EXPECT_EQ(back.m_ColorTimes[0], 0);
    EXPECT_EQ(back.m_ColorTimes[1], 65535);
    // The alpha side had two keys and is kept as stored.
    EXPECT_EQ(back.m_AlphaTimes[1], 40000);

    // Damaged counts are cut to eight and reported.
    stored.m_NumColorKeys = 9;
    stored.m_NumAlphaKeys = 255;
    // Opened ahead of the write and the read, so a message from either one is captured.
    LogCapture capture;
    ReadField(WriteField(stored), back);
    EXPECT_EQ(back.m_NumColorKeys, 8);
    EXPECT_EQ(back.m_NumAlphaKeys, 8);
    EXPECT_TRUE(
        capture.HasMessage("Gradient has 9 colour keys and 255 alpha keys; at most 8 of each are used."));
}
