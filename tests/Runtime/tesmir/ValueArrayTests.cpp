/*
 * Tests value arrays, in which a constant lists each value's id, type and index, and a separate
 * array object stores the numbers grouped by type. Small constants are built in place, arrays are
 * created from them on a heap, and creation, copying by id, blending, adding and weighted sums are
 * checked against hand-computed results. An array is read through the constant it was created
 * from, since the constant tells which slot belongs to which value. The last test covers id lookup
 * and the shared plug table, including its first use from several threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include <zlib.h>

#include "Runtime/tesmir/ValueArray.h"

using namespace tesmir;

namespace
{
// Keeps the descriptions and the constant that points at them together. The vector must not grow
// or be replaced after construction, because the constant refers to its storage.
struct Constant
{
    std::vector<ValueConstant> values;
    ValueArrayConstant constant;

    Constant(std::initializer_list<ValueConstant> list) : values(list)
    {
        constant.m_Count = static_cast<uint32_t>(values.size());
        // An empty vector may return any pointer from data(), so null is set explicitly.
        constant.m_ValueArray.Set(values.empty() ? nullptr : values.data());
    }
};

// The index counts within the storage of the value's own type, not within the constant: in these
// tests type 1 selects the floats and type 3 the ints.
ValueConstant V(uint32_t id, uint32_t type, uint32_t index)
{
    ValueConstant v;
    v.m_ID = id;
    v.m_Type = type;
    v.m_Index = index;
    return v;
}

// Computes the checksum with zlib, independently of the plug table; the terminating zero is not
// included.
uint32_t Crc(const char* name)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name))));
}
} // namespace

TEST(ValueArray, CreateCountsByTypeAndZeroes)
{
    HalvoTesmirAllocator heap(kMemAnimation);
    Constant empty({});
    ValueArray* none = CreateValueArray(empty.constant, heap);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_BoolCount + none->m_IntCount + none->m_FloatCount + none->m_VectorCount, 0u);
    EXPECT_TRUE(none->m_BoolValues.IsNull() && none->m_IntValues.IsNull() && none->m_FloatValues.IsNull() &&
                none->m_VectorValues.IsNull());
    DestroyValueArray(none, heap);
    DestroyValueArray(nullptr, heap);

    // Seven values but only five slots: two floats, one vector, one int and one bool. The
    // remaining two have types without storage and raise no count.
    Constant mixed({V(1, 1, 0), V(2, 0, 0), V(3, 3, 0), V(4, 4, 0), V(5, 1, 1), V(6, 2, 0), V(7, 6, 0)});
    EXPECT_TRUE(IndicesInRange(mixed.constant));
    ValueArray* values = CreateValueArray(mixed.constant, heap);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_VectorCount, 1u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_BoolCount, 1u);
    EXPECT_EQ(values->m_FloatValues[1], 0.0f);
    EXPECT_EQ(values->m_VectorValues[0].w, 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_VectorValues.Get()) % 16, 0u);
    DestroyValueArray(values, heap);

    // Two floats give slots 0 and 1, so index 2 lies past the end.
    Constant outOfRange({V(1, 1, 0), V(2, 1, 2)});
    EXPECT_FALSE(IndicesInRange(outOfRange.constant));
}

TEST(ValueArray, CopyByIdMarksAndTypes)
{
    HalvoTesmirAllocator heap(kMemAnimation);
    Constant source({V(10, 1, 0), V(20, 1, 1), V(30, 2, 0), V(40, 3, 0)});
    Constant destination({V(20, 3, 0), V(30, 2, 0), V(10, 1, 0), V(40, 3, 1)});
    ValueArray* from = CreateValueArray(source.constant, heap);
    ValueArray* to = CreateValueArray(destination.constant, heap);
    from->m_FloatValues[0] = 1.5f;
    from->m_FloatValues[1] = 2.5f;
    from->m_IntValues[0] = 9;
    to->m_IntValues[0] = 7;
    // Starts at 5, which is neither mark, so an entry left unwritten would be noticed.
    float marks[4] = {5, 5, 5, 5};
    // With no list, the four source values are taken in order. Marks follow the destination order:
    // id 20 changes from float to int and gets 0, while id 40 matches and moves from int slot 0 to
    // int slot 1.
    ValueArrayCopyById(&source.constant, *from, nullptr, 4, &destination.constant, *to, marks);
    EXPECT_EQ(to->m_IntValues[0], 7) << "same id, another type: nothing copied";
    EXPECT_EQ(marks[0], 0.0f);
    EXPECT_EQ(marks[1], 1.0f) << "a type without storage copies nothing but is marked";
    EXPECT_EQ(to->m_FloatValues[0], 1.5f);
    EXPECT_EQ(marks[2], 1.0f);
    EXPECT_EQ(to->m_IntValues[1], 9);
    EXPECT_EQ(marks[3], 1.0f);
    // A list picks the source values.
    from->m_FloatValues[0] = 4.0f;
    // List entries are positions in the source constant, not ids: position 0 is id 10, whose 4.0
    // lands in the destination's float slot 0.
    const int32_t list[] = {0};
    ValueArrayCopyById(&source.constant, *from, list, 1, &destination.constant, *to, nullptr);
    EXPECT_EQ(to->m_FloatValues[0], 4.0f);
    DestroyValueArray(from, heap);
    DestroyValueArray(to, heap);
}

TEST(ValueArray, BlendAddAndWeightedSum)
{
    HalvoTesmirAllocator heap(kMemAnimation);
    Constant c({V(1, 1, 0), V(2, 1, 1), V(3, 3, 0)});
    ValueArray* dst = CreateValueArray(c.constant, heap);
    ValueArray* src = CreateValueArray(c.constant, heap);
    dst->m_FloatValues[0] = 1.0f;
    dst->m_FloatValues[1] = 2.0f;
    dst->m_IntValues[0] = 1;
    src->m_FloatValues[0] = 5.0f;
    src->m_FloatValues[1] = 6.0f;
    src->m_IntValues[0] = 8;
    ValueArrayBlend(c.constant, *dst, *src, 0.0f, nullptr, nullptr);
    EXPECT_EQ(dst->m_FloatValues[0], 1.0f);
    // One byte per value in the constant's order; the int's byte is set, so its unchanged value is
    // not due to the mask.
    const uint8_t mask[] = {1, 0, 1};
    ValueArrayBlend(c.constant, *dst, *src, 1.0f, nullptr, mask);
    EXPECT_EQ(dst->m_FloatValues[0], 5.0f);
    EXPECT_EQ(dst->m_FloatValues[1], 2.0f) << "masked out";
    EXPECT_EQ(dst->m_IntValues[0], 1) << "ints are never blended";
    const float weights[] = {0.5f, 1.0f, 1.0f};
    // The overall weight multiplies each value's own weight: 5 + 5 * 2 * 0.5 = 10 and 2 + 6 * 2 *
    // 1 = 14.
    ValueArrayAdd(c.constant, *dst, *src, 2.0f, weights, nullptr);
    EXPECT_EQ(dst->m_FloatValues[0], 10.0f);
    EXPECT_EQ(dst->m_FloatValues[1], 14.0f);

    // Two inputs, the second lacking value 2: the default stands in for its share.
    Constant partial({V(1, 1, 0)});
    ValueArray* second = CreateValueArray(partial.constant, heap);
    second->m_FloatValues[0] = 3.0f;
    ValueArray* defaults = CreateValueArray(c.constant, heap);
    defaults->m_FloatValues[1] = 100.0f;
    ValueArray* out = CreateValueArray(c.constant, heap);
    const ValueArrayConstant* constants[] = {&c.constant, &partial.constant};
    const ValueArray* inputs[] = {src, second};
    const float inputWeights[] = {0.25f, 0.75f};
    float sums[3] = {9, 9, 9};
    // Each input is read through the constant at the same position. Value 1 becomes 1.25 + 2.25 =
    // 3.5; value 2 becomes 1.5 + 75 = 76.5, with the default 100 taking the missing input's
    // weight.
    ValueArrayWeightedSum(constants, inputs, inputWeights, 2, c.constant, *defaults, *out, sums);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 5.0f * 0.25f + 3.0f * 0.75f);
    EXPECT_FLOAT_EQ(out->m_FloatValues[1], 6.0f * 0.25f + 100.0f * 0.75f);
    EXPECT_EQ(sums[0], 1.0f);
    EXPECT_EQ(sums[2], 0.0f) << "an int value has no sum";
    // With no inputs the result is cleared to zero, not filled from the defaults.
    ValueArrayWeightedSum(constants, inputs, inputWeights, 0, c.constant, *defaults, *out, sums);
    EXPECT_EQ(out->m_FloatValues[1], 0.0f);
    EXPECT_EQ(sums[1], 0.0f);
    for (ValueArray* v : {dst, src, second, defaults, out})
        DestroyValueArray(v, heap);
}

TEST(ValueArray, LookupAndPlugIds)
{
    Constant c({V(7, 1, 0), V(8, 1, 1), V(7, 3, 0)});
    EXPECT_EQ(FindValueIndex(&c.constant, 7), 0) << "the first of two";
    EXPECT_EQ(FindValueIndex(&c.constant, 9), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 7), -1);

    // First use from several threads at once builds one table.
    std::vector<const PlugIdEntry*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i]() { seen[i] = GetPlugIdTable(); });
    for (std::thread& t : threads)
        t.join();
    for (const PlugIdEntry* table : seen)
        EXPECT_EQ(table, seen[0]);
    // A plug id is the CRC-32 of the plug's name.
    EXPECT_EQ(GetPlugId(92), Crc("PositionX"));
    EXPECT_EQ(GetPlugId(101), Crc("ScaleZ"));
    EXPECT_EQ(GetPlugId(43), Crc("GravityWeight"));
    EXPECT_STREQ(GetPlugIdTable()[0].name, "T");
    EXPECT_STREQ(GetPlugIdTable()[67].name, "LeftFoot.WeightT");
    EXPECT_EQ(GetPlugXformLane(95), 4);
    EXPECT_EQ(GetPlugXformLane(101), 10);
}
