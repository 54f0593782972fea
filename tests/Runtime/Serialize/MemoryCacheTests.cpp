#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
dynamic_array<uint8_t> MakeData(size_t size)
{
    dynamic_array<uint8_t> data;
    for (size_t i = 0; i < size; ++i)
        data.push_back(static_cast<uint8_t>(i * 7 + 1));
    return data;
}

TEST(MemoryCacheReader, BlocksCoverTheArrayAndNothingPastIt)
{
    const dynamic_array<uint8_t> data = MakeData(600);
    MemoryCacheReader reader(data);
    EXPECT_EQ(reader.GetBlockSize(), 256u);
    EXPECT_EQ(reader.GetPathName(), "MemoryStream");
    EXPECT_EQ(reader.GetFileLength(), 600u);
    EXPECT_EQ(reader.GetAddressOfMemory(), data.data());

    struct Case
    {
        size_t block;
        size_t offset;
        size_t length; // 0: null start
    };
    const Case cases[] = {{0, 0, 256}, {1, 256, 256}, {2, 512, 88}, {3, 0, 0}, {~size_t(0) / 2, 0, 0}};
    int locks = 0;
    for (const Case& c : cases)
    {
        uint8_t* start = reinterpret_cast<uint8_t*>(1);
        uint8_t* end = nullptr;
        EXPECT_EQ(reader.LockBlock(c.block, &start, &end), ++locks);
        if (c.length == 0)
            EXPECT_EQ(start, nullptr) << c.block;
        else
        {
            EXPECT_EQ(start, data.data() + c.offset) << c.block;
            EXPECT_EQ(static_cast<size_t>(end - start), c.length) << c.block;
        }
    }
    for (const Case& c : cases)
        reader.UnlockBlock(c.block);
    EXPECT_EQ(reader.GetLockCount(), 0);
}

TEST(MemoryCacheReader, ReadDirectCopiesWhatTheArrayHoldsAndZeroesTheRest)
{
    const dynamic_array<uint8_t> data = MakeData(10);
    MemoryCacheReader reader(data);
    uint8_t out[6];
    reader.ReadDirect(out, 2, 6);
    EXPECT_EQ(std::memcmp(out, data.data() + 2, 6), 0);
    std::memset(out, 0xCC, sizeof(out));
    reader.ReadDirect(out, 7, 6);
    const uint8_t expected[6] = {data[7], data[8], data[9], 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    reader.ReadDirect(out, ~size_t(0) - 2, 6);
    EXPECT_EQ(out[0] | out[5], 0);
}

TEST(MemoryCacheWriter, LockGrowsTheArrayAndSetFileLengthTrimsIt)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter writer(data);
    EXPECT_EQ(writer.GetBlockSize(), 256u);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");

    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    EXPECT_EQ(writer.LockBlock(2, &start, &end), 1);
    EXPECT_EQ(data.size(), 768u);
    EXPECT_EQ(start, data.data() + 512);
    EXPECT_EQ(end - start, 256);
    start[255] = 0xAB;
    writer.UnlockBlock(2);
    EXPECT_EQ(writer.GetLockCount(), 0);

    // A lower block does not shrink the array.
    EXPECT_EQ(writer.LockBlock(0, &start, &end), 1);
    EXPECT_EQ(data.size(), 768u);
    writer.UnlockBlock(0);

    EXPECT_TRUE(writer.SetFileLength(600));
    EXPECT_EQ(data.size(), 600u);
    EXPECT_EQ(data.capacity(), 600u);
    EXPECT_EQ(writer.GetFileLength(), 600u);
    EXPECT_TRUE(writer.SetFileLength(0));
    EXPECT_EQ(data.capacity(), 0u);
}

TEST(MemoryCacheWriter, ABlockBeyondWhatAnArrayHoldsIsRefused)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter writer(data);
    uint8_t* start = reinterpret_cast<uint8_t*>(1);
    uint8_t* end = nullptr;
    writer.LockBlock(~size_t(0) / 256, &start, &end);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(data.size(), 0u);
    writer.UnlockBlock(0);
    EXPECT_FALSE(writer.SetFileLength(size_t(1) << 32));
}
} // namespace
