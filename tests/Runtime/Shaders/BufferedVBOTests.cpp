/*
 * Checks how a vertex buffer keeps its own copy of vertex data in memory: where each stream lands,
 * when the block is reused, which streams can be mapped and which layouts are refused. The tests
 * fill a Source, hand its data to a TestBufferedVBO through UpdateVertexData or BufferVertexData,
 * then compare the sizes, offsets and bytes the accessors report. The expected numbers follow one
 * rule: a stream takes vertex count times stride bytes, and the next one starts at the following
 * multiple of 16. The last two tests cover CopyVertexStream on its own and the list node that ties
 * a buffer to a registry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/LinkedList.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Shaders/TestVBO.h"

namespace
{
// A source block of the given streams (stride, channel mask), each stream's bytes filled with its number
// plus 1 so the copy shows where every byte went.
struct Source
{
    // Its data pointer refers to the bytes member, so it holds only while this Source lives and
    // bytes is not resized.
    VertexBufferData data;
    std::vector<uint8_t> bytes;

    // Lays the streams end to end without rounding, unlike the buffered copy: 3 vertices with
    // strides 12 and 4 give offsets 0 and 36 and 48 bytes in total. The caller must not pass more
    // streams than data.streams has entries.
    Source(uint32_t vertexCount, const std::vector<std::pair<uint8_t, uint32_t>>& streams)
    {
        // Streams and channels the caller does not name must read as stride 0 and mask 0, so this
        // has to come before the assignments below.
        std::memset(&data, 0, sizeof(data));
        uint32_t offset = 0;
        for (size_t s = 0; s < streams.size(); ++s)
        {
            data.streams[s].stride = streams[s].first;
            data.streams[s].channelMask = streams[s].second;
            data.streams[s].offset = offset;
            offset += vertexCount * streams[s].first;
        }
        // Sized once, before the address is taken further down, because a later resize could move
        // the bytes.
        bytes.resize(offset);
        // With no vertices the vector is empty and data() may be null, which memset must not be
        // given.
        for (size_t s = 0; s < streams.size() && !bytes.empty(); ++s)
            std::memset(bytes.data() + data.streams[s].offset, static_cast<int>(s + 1),
                        vertexCount * streams[s].first);
        // Position in stream 0 at offset 0; colour wherever the caller puts it.
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.data = bytes.empty() ? nullptr : bytes.data();
        data.dataSize = static_cast<uint32_t>(bytes.size());
        data.vertexCount = vertexCount;
    }
};

TEST(BufferedVBOTest, StreamsArePackedOnSixteenBytesWithSixteenBytesOfPadding)
{
    // One source layout and the layout expected after buffering. The offsets entry of a stream
    // without channels is only a placeholder, as the loop leaves such a stream before reading it.
    struct Case
    {
        const char* name;
        uint32_t vertexCount;
        std::vector<std::pair<uint8_t, uint32_t>> streams;
        std::vector<uint32_t> offsets; // buffered offset of each stream
        uint32_t dataSize;
    };
    // Traced for the empty middle stream: 5 x 20 = 100 bytes round up to 112, where stream 2
    // starts, and its 5 x 8 = 40 bytes end at 152, which rounds up to 160. Stream 1 has a stride
    // but no channels, so it takes no room.
    const Case cases[] = {
        // Streams 1 to 3 empty: stream 0's size rounded to 16, plus 16.
        {"one stream", 3, {{12, 1}}, {0}, 48},
        {"one stream exactly aligned", 4, {{12, 1}}, {0}, 48},
        {"two streams", 3, {{12, 1}, {4, 4}}, {0, 48}, 64},
        {"empty middle stream", 5, {{20, 9}, {8, 0}, {8, 8}}, {0, 0, 112}, 160},
        {"no vertices", 0, {{12, 1}}, {0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Source source(c.vertexCount, c.streams);
        TestBufferedVBO vbo;
        vbo.UpdateVertexData(source.data);
        EXPECT_EQ(vbo.GetBufferedDataSize(), c.dataSize);
        // The padding is there even without vertices: that case still allocates 16 bytes, which is
        // why the buffer is expected to be non-null for it too.
        EXPECT_EQ(vbo.GetAllocatedSize(), c.dataSize + 16);
        EXPECT_EQ(vbo.GetRuntimeMemorySize(), static_cast<int>(c.dataSize + 16));
        EXPECT_EQ(vbo.GetVertexCount(), c.vertexCount);
        // Fatal rather than a plain expectation, since the byte loop below reads through this
        // pointer.
        ASSERT_NE(vbo.GetBuffer(), nullptr);
        // The block itself is aligned to 32 bytes, more strictly than the 16 of the streams inside
        // it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.GetBuffer()) % 32, 0u);
        for (size_t s = 0; s < c.streams.size(); ++s)
        {
            const StreamInfo& stream = vbo.GetBufferedStream(static_cast<int>(s));
            // The channel mask decides whether a stream exists. With mask 0 the source's stride is
            // dropped as well, so no stale layout is left behind.
            if (c.streams[s].second == 0)
            {
                EXPECT_EQ(stream.channelMask, 0u);
                EXPECT_EQ(stream.stride, 0u);
                EXPECT_EQ(stream.offset, 0u);
                continue;
            }
            EXPECT_EQ(stream.offset, c.offsets[s]) << "stream " << s;
            EXPECT_EQ(stream.channelMask, c.streams[s].second);
            const uint32_t size = c.vertexCount * c.streams[s].first;
            for (uint32_t i = 0; i < size; ++i)
                ASSERT_EQ(vbo.GetBuffer()[stream.offset + i], s + 1) << "stream " << s << " byte " << i;
        }
    }
}

TEST(BufferedVBOTest, SameSizeReusesTheBlockAndAnotherSizeReplacesIt)
{
    // 4 x 12 = 48 bytes, the same total as the 2 x 24 of the second source.
    Source small(4, {{12, 1}});
    TestBufferedVBO vbo;
    vbo.UpdateVertexData(small.data);
    const uint8_t* block = vbo.GetBuffer();

    // Another layout of the same total size keeps the block and takes the new bytes.
    Source sameSize(2, {{24, 3}});
    // The constructor fills stream 0 of either source with 1, so a different value is needed to
    // tell the new copy from the old one.
    std::memset(sameSize.bytes.data(), 7, sameSize.bytes.size());
    vbo.UpdateVertexData(sameSize.data);
    EXPECT_EQ(vbo.GetBuffer(), block);
    EXPECT_EQ(vbo.GetBuffer()[0], 7);
    EXPECT_EQ(vbo.GetBufferedStream(0).stride, 24u);

    Source large(100, {{12, 1}});
    vbo.UpdateVertexData(large.data);
    // 1200 is already a multiple of 16, so only the padding is added, and byte 1199 checked next
    // is the last one of the data.
    EXPECT_EQ(vbo.GetAllocatedSize(), 1200u + 16u);
    EXPECT_EQ(vbo.GetBuffer()[1199], 1);

    vbo.UnbufferVertexData();
    EXPECT_EQ(vbo.GetBuffer(), nullptr);
    EXPECT_EQ(vbo.GetAllocatedSize(), 0u);
}

TEST(BufferedVBOTest, OnlyStreamsOfFlaggedModesAreBuffered)
{
    // Strides 12, 8 and 4 over 2 vertices. Stream 1 keeps the default mode and is the one expected
    // to be left out.
    Source source(2, {{12, 1}, {8, 8}, {4, 4}});
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.SetVertexStreamMode(2, VBO::kStreamModeDynamic);
    // Indexed by stream mode, not by stream: stream 0 is buffered although entry 0 is false,
    // because its mode is the dynamic one.
    const bool dynamicOnly[3] = {false, false, true};
    ASSERT_TRUE(vbo.BufferVertexData(source.data, dynamicOnly));
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    EXPECT_EQ(vbo.GetBufferedStream(1).channelMask, 0u);
    // Stream 0 takes 2 x 12 = 24 bytes, rounded to 32. The skipped stream 1 leaves no gap, and
    // stream 2's 8 bytes end at 40, giving a data size of 48.
    EXPECT_EQ(vbo.GetBufferedStream(2).offset, 32u);
    EXPECT_EQ(vbo.GetBufferedDataSize(), 48u);
    EXPECT_EQ(vbo.GetBuffer()[32], 3);
}

TEST(BufferedVBOTest, NullDataChangesOnlyTheLayout)
{
    Source source(4, {{12, 1}});
    // The size and streams still describe 48 bytes; only the pointer to them is gone. The block
    // must still be allocated for that layout, 48 plus 16 of padding.
    source.data.data = nullptr;
    TestBufferedVBO vbo;
    vbo.UpdateVertexData(source.data);
    EXPECT_EQ(vbo.GetAllocatedSize(), 64u);
    EXPECT_EQ(vbo.GetBufferedStream(0).stride, 12u);
}

TEST(BufferedVBOTest, MapHandsOutWritableStreamsOnly)
{
    // A stream can be mapped only if its mode allows writing and the buffer holds data; the last
    // case has the right mode but was never filled.
    struct Case
    {
        VBO::StreamMode mode;
        bool buffered;
        bool mapped;
    };
    const Case cases[] = {{VBO::kStreamModeNoAccess, true, false},
                          {VBO::kStreamModeWritePersist, true, true},
                          {VBO::kStreamModeDynamic, true, true},
                          {VBO::kStreamModeDynamic, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " buffered " << c.buffered);
        Source source(3, {{8, 8}, {4, 4}});
        TestBufferedVBO vbo;
        vbo.SetVertexStreamMode(1, c.mode);
        if (c.buffered)
            vbo.UpdateVertexData(source.data);
        VertexStreamData out = {};
        EXPECT_EQ(vbo.MapVertexStream(out, 1), c.mapped);
        EXPECT_EQ(vbo.IsVertexStreamMapped(1), c.mapped);
        if (!c.mapped)
            continue;
        // Stream 0 takes 3 x 8 = 24 bytes, rounded to 32, so stream 1 starts there.
        EXPECT_EQ(out.buffer, vbo.GetBuffer() + 32);
        EXPECT_EQ(out.channelMask, 4u);
        EXPECT_EQ(out.stride, 4u);
        EXPECT_EQ(out.vertexCount, 3u);
        vbo.UnmapVertexStream(1);
        EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
    }
    TestBufferedVBO vbo;
    VertexStreamData out = {};
    // The valid indices end at kMaxVertexStreams - 1, so this one must be turned down without
    // reading a stream entry.
    EXPECT_FALSE(vbo.MapVertexStream(out, kMaxVertexStreams));
}

TEST(BufferedVBOTest, HasStreamWithModeNeedsChannels)
{
    // Stream 1 has a stride but mask 0, so setting its mode to dynamic must not make the buffer
    // count as having a dynamic stream.
    Source source(2, {{12, 1}, {4, 0}});
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(source.data);
    EXPECT_FALSE(vbo.HasStreamWithMode(VBO::kStreamModeDynamic));
    EXPECT_TRUE(vbo.HasStreamWithMode(VBO::kStreamModeNoAccess));
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    EXPECT_TRUE(vbo.HasStreamWithMode(VBO::kStreamModeDynamic));
}

TEST(BufferedVBOTest, ChannelPointersAndOffsetsFollowTheBufferedStreams)
{
    Source source(3, {{12, 1}, {12, 4 | 8}});
    // The fields are stream, offset within the vertex, format and component count. Colour takes
    // the first 4 bytes of stream 1 and the texture coordinate the 8 after it, which makes up the
    // stride of 12.
    source.data.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 4};
    source.data.channels[kShaderChannelTexCoord0] = {1, 4, kChannelFormatFloat, 2};
    TestBufferedVBO vbo;
    vbo.UpdateVertexData(source.data);

    void* data[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount];
    vbo.GetChannelDataAndStrides(data, strides);
    EXPECT_EQ(data[kShaderChannelVertex], vbo.GetBuffer());
    // Stream 0 takes 3 x 12 = 36 bytes, rounded to 48. Colour starts there, and the texture
    // coordinate 4 bytes later at 52.
    EXPECT_EQ(data[kShaderChannelColor], vbo.GetBuffer() + 48);
    EXPECT_EQ(data[kShaderChannelTexCoord0], vbo.GetBuffer() + 52);
    EXPECT_EQ(strides[kShaderChannelTexCoord0], 12u);
    // Absent channels: null and stride 0.
    EXPECT_EQ(data[kShaderChannelNormal], nullptr);
    EXPECT_EQ(strides[kShaderChannelNormal], 0u);
    // Starts at a value that is neither 0 nor a real stride, so the test sees that the call writes
    // 0 for an absent channel.
    uint32_t stride = 99;
    EXPECT_EQ(vbo.GetChannelDataAndStride(kShaderChannelTangent, &stride), nullptr);
    EXPECT_EQ(stride, 0u);

    uint32_t offsets[kShaderChannelCount];
    vbo.GetChannelOffsetsAndStrides(offsets, strides);
    EXPECT_EQ(offsets[kShaderChannelVertex], 0u);
    EXPECT_EQ(offsets[kShaderChannelColor], 48u);
    EXPECT_EQ(offsets[kShaderChannelTexCoord0], 52u);
    EXPECT_EQ(strides[kShaderChannelColor], 12u);
}

// Layouts whose bytes lie outside the given block are refused and the old copy stays as it was.
TEST(BufferedVBOTest, StreamsOutsideTheDataAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t vertexCount, stride, offset, dataSize;
        // The stream the normal channel refers to, or -1 to leave that channel out.
        int badChannelStream;
    };
    // The first case needs 4 x 12 = 48 bytes of 47, the second ends at 40 + 12 = 52 of 48. In the
    // fourth, 0xfffffff0 + 48 wraps to 32 in 32 bits, which would seem to fit in 64. Stream
    // numbers end at 3, so the last case fails on its channel although its bytes fit.
    const Case cases[] = {
        {"one byte short", 4, 12, 0, 47, -1},
        {"offset past the end", 1, 12, 40, 48, -1},
        // 0x20000000 x 8 is 2^32: wraps to 0 in 32 bits.
        {"count times stride wraps", 0x20000000, 8, 0, 64, -1},
        {"offset plus size wraps", 4, 12, 0xfffffff0u, 64, -1},
        {"channel in stream 4", 2, 12, 0, 64, 4},
    };
    std::vector<uint8_t> bytes(64, 5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A valid copy to lose: 2 vertices with bytes of 1, while the refused data holds bytes of
        // 5.
        Source good(2, {{12, 1}});
        TestBufferedVBO vbo;
        vbo.UpdateVertexData(good.data);
        const uint8_t* block = vbo.GetBuffer();

        VertexBufferData bad = {};
        bad.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        if (c.badChannelStream >= 0)
            bad.channels[kShaderChannelNormal] = {static_cast<uint8_t>(c.badChannelStream), 0, 0, 3};
        bad.streams[0] = {1, c.offset, 0, static_cast<uint8_t>(c.stride), 0};
        bad.data = bytes.data();
        bad.dataSize = c.dataSize;
        bad.vertexCount = c.vertexCount;
        LogCapture log;
        vbo.UpdateVertexData(bad);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        EXPECT_EQ(vbo.GetBuffer(), block);
        EXPECT_EQ(vbo.GetVertexCount(), 2u);
        EXPECT_EQ(vbo.GetBuffer()[0], 1);
        // The good layout has no normal channel, so a valid one here would mean the refused layout
        // had been partly taken over.
        EXPECT_FALSE(vbo.GetChannel(kShaderChannelNormal).IsValid());
    }
}

TEST(BufferedVBOTest, CopyVertexStreamRefusesAStreamPastTheData)
{
    std::vector<uint8_t> bytes(32, 9);
    VertexBufferData data = {};
    // Mask 1, offset 8, stride 8. Three vertices end at 8 + 24 = 32, exactly the data size, and a
    // fourth would reach 40.
    data.streams[1] = {1, 8, 0, 8, 0};
    data.data = bytes.data();
    data.dataSize = 32;
    data.vertexCount = 3;
    uint8_t dest[32] = {};
    EXPECT_TRUE(CopyVertexStream(data, dest, 1));
    // The copy starts at the beginning of dest, not at the stream's offset, so 24 bytes are
    // written and byte 24 stays 0.
    EXPECT_EQ(dest[23], 9);
    EXPECT_EQ(dest[24], 0);

    data.vertexCount = 4;
    // Clears the first copy so that a write made despite the refusal would show in dest[0].
    std::memset(dest, 0, sizeof(dest));
    LogCapture log;
    EXPECT_FALSE(CopyVertexStream(data, dest, 1));
    EXPECT_TRUE(
        log.HasMessage("Vertex stream 1 of 32 bytes at offset 8 does not fit in 32 bytes of vertex data"));
    EXPECT_EQ(dest[0], 0);

    // Four vertices still do not fit, yet the call succeeds: null data means there is nothing to
    // copy and takes precedence over the bounds.
    data.data = nullptr;
    EXPECT_TRUE(CopyVertexStream(data, dest, 1));
}

TEST(BufferedVBOTest, DestroyingALinkedVBOLeavesTheRegistry)
{
    LinkedList registry;
    // On the heap so that it can be destroyed while the registry and the second buffer are still
    // alive.
    auto* first = new TestBufferedVBO;
    TestBufferedVBO second;
    registry.PushFront(first->m_DeviceListNode);
    registry.PushFront(second.m_DeviceListNode);
    // The second buffer was pushed in front of it, so the first is at the back. The cast recovers
    // the node type that carries the owner.
    EXPECT_EQ(static_cast<ListNode<GfxRecreatableBuffer>*>(registry.back())->GetData(), first);
    // The destructor has to unlink the node; otherwise the list would keep pointing into freed
    // memory.
    delete first;
    EXPECT_EQ(registry.Size(), 1u);
    EXPECT_EQ(static_cast<ListNode<GfxRecreatableBuffer>*>(registry.back())->GetData(), &second);
}
} // namespace
