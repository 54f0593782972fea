// The in-memory stream the physics kit cooks into: growth, reads bounded by what was written, and a
// stream over the caller's memory.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Dynamics/MemoryStream.h"

namespace
{
TEST(MemoryStreamTest, StoresGrowByAPageOrByTwiceALargeStore)
{
    // Store size and capacity before it -> capacity after; reaching the capacity exactly grows too.
    const struct
    {
        uint32_t start;
        uint32_t store;
        int capacity;
    } cases[] = {
        {0, 1, 4096},          // empty: one page
        {16, 15, 16},          // 15 of 16: no growth
        {16, 16, 16 + 4096},   // exactly the capacity: grows
        {0, 4096, 4096},       // a page into nothing: one page
        {0, 4097, 8194},       // larger than a page: twice the store
        {100, 10000, 20100},
    };
    for (const auto& c : cases)
    {
        MemoryStream stream(nullptr, c.start);
        std::vector<uint8_t> bytes(c.store, 0xAB);
        stream.storeBuffer(bytes.data(), c.store);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.start << " " << c.store;
        EXPECT_EQ(stream.GetWrittenLength(), static_cast<int>(c.store));
        EXPECT_EQ(std::memcmp(stream.GetBuffer(), bytes.data(), c.store), 0);
    }
}

TEST(MemoryStreamTest, ReadsStopAtTheWrittenLength)
{
    MemoryStream stream(nullptr, 64);
    stream.storeByte(7).storeWord(0x1234).storeDword(0xDEADBEEFu).storeFloat(2.5f).storeDouble(-1.25);
    EXPECT_EQ(stream.readByte(), 7);
    EXPECT_EQ(stream.readWord(), 0x1234);
    EXPECT_EQ(stream.readDword(), 0xDEADBEEFu);
    EXPECT_EQ(stream.readFloat(), 2.5f);
    EXPECT_EQ(stream.readDouble(), -1.25);
    const int end = stream.GetReadPosition();
    EXPECT_EQ(end, stream.GetWrittenLength());
    // The capacity holds 45 more bytes, never written: nothing of them is read.
    EXPECT_EQ(stream.readByte(), 0);
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readDouble(), 0.0);
    uint8_t block[4] = {1, 1, 1, 1};
    EXPECT_FALSE(stream.readBuffer(block, 4));
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(stream.GetReadPosition(), end);

    // A read that would pass the end reads nothing, even what is left.
    stream.storeWord(9);
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readWord(), 9);
    EXPECT_TRUE(stream.readBuffer(block, 0));
}

TEST(MemoryStreamTest, TheCallersMemoryIsUsedUntilTheStreamMustGrow)
{
    uint8_t given[32];
    std::memset(given, 0xEE, sizeof(given));
    {
        MemoryStream stream(given, sizeof(given));
        EXPECT_FALSE(stream.OwnsBuffer());
        stream.storeDword(0x11223344u);
        EXPECT_EQ(stream.GetBuffer(), given);
        uint32_t first;
        std::memcpy(&first, given, 4);
        EXPECT_EQ(first, 0x11223344u);
        // 4 + 28 reaches the 32 bytes: the stream moves to memory of its own and keeps what it had.
        std::vector<uint8_t> more(28, 0x55);
        stream.storeBuffer(more.data(), 28);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(stream.GetBuffer(), given);
        EXPECT_EQ(stream.GetCapacity(), 32 + 4096);
        EXPECT_EQ(stream.readDword(), 0x11223344u);
        EXPECT_EQ(stream.readByte(), 0x55);
    }
    // The stream's end left the caller's memory alone (AddressSanitizer would catch a free of it).
    EXPECT_EQ(given[4], 0xEE);
}
} // namespace
