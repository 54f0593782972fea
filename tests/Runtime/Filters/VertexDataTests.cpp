/*
 * Checks where VertexData places channels within streams, what Resize preserves, and how
 * CopyChannels converts between component formats. Channel sets are bit masks in which bit n
 * stands for channel n, and the number given to GetVertexChannelsLayout picks the formats: 0 gives
 * float positions, normals and tangents, while 1 and 2 give narrower ones. The conversion tests
 * write components into one VertexData, copy them into a second with another layout, and read them
 * back from there.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "tests/LogCapture.h"

namespace
{
struct ExpectedChannel
{
    int channel;
    int stream;
    int offset;
};

TEST(VertexDataTest, LayoutFollowsFromChannelsStreamsAndFormats)
{
    struct Case
    {
        const char* what;
        uint32_t channels;
        uint32_t vertices;
        const VertexStreamsLayout* streams;
        std::vector<ExpectedChannel> present;
        uint32_t stride0, stride1, offset1, vertexSize, dataSize;
    };
    // The second case puts 12 + 12 + 16 = 40 bytes per vertex in stream 0 and 4 + 8 + 8 = 20 in
    // stream 1. Three vertices of stream 0 end at 120, stream 1 starts at 128 after padding, and
    // 128 + 3 * 20 = 188 shows that the end of the block is not padded.
    const Case cases[] = {
        {"position, colour, uv0 interleaved",
         0x0D,
         10,
         &kVertexStreamsSingle,
         {{0, 0, 0}, {2, 0, 12}, {3, 0, 16}},
         24,
         0,
         0,
         24,
         240},
        {"all six, skinned split",
         0x3F,
         3,
         &kVertexStreamsSkinned,
         {{0, 0, 0}, {1, 0, 12}, {5, 0, 24}, {2, 1, 0}, {3, 1, 4}, {4, 1, 12}},
         40,
         20,
         128,
         60,
         188},
    };
    for (const Case& c : cases)
    {
        VertexData data;
        data.BuildLayout(c.channels, c.vertices, *c.streams, GetVertexChannelsLayout(0));
        EXPECT_EQ(data.GetChannelMask(), c.channels) << c.what;
        EXPECT_EQ(data.GetStream(0).stride, c.stride0) << c.what;
        EXPECT_EQ(data.GetStream(1).stride, c.stride1) << c.what;
        EXPECT_EQ(data.GetStream(1).offset, c.offset1) << c.what;
        EXPECT_EQ(data.GetVertexSize(), c.vertexSize) << c.what;
        EXPECT_EQ(data.GetDataSize(), c.dataSize) << c.what;
        // Collects the listed channels so that the loop below can require the others to be zeroed.
        uint32_t seen = 0;
        for (const ExpectedChannel& e : c.present)
        {
            EXPECT_EQ(data.GetChannel(e.channel).stream, e.stream) << c.what << " " << e.channel;
            EXPECT_EQ(data.GetChannel(e.channel).offset, e.offset) << c.what << " " << e.channel;
            seen |= 1u << e.channel;
        }
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            if ((seen & (1u << channel)) == 0)
            {
                const ChannelInfo& info = data.GetChannel(channel);
                // The OR is zero only when each of the four fields is zero.
                EXPECT_EQ(info.stream | info.offset | info.format | info.dimension, 0) << c.what << channel;
            }
        EXPECT_EQ(data.GetDataPtr(), nullptr) << "the layout alone allocates nothing";
    }
}

TEST(VertexDataTest, ResizeKeepsDataAndCopiesOnlyCommonChannels)
{
    VertexData data;
    data.Resize(4, 0x09, kVertexStreamsSingle, GetVertexChannelsLayout(0));
    ASSERT_NE(data.GetDataPtr(), nullptr);
    StrideIterator<Vector3f> positions = data.GetPositions();
    for (int i = 0; i < 4; ++i)
        positions[i] = Vector3f(float(i), float(i * 2), float(i * 3));

    // Same layout, more vertices: the block grows where it is, the vertices stay.
    data.Resize(6, 0x09, kVertexStreamsSingle, GetVertexChannelsLayout(0));
    // Taken again after the resize, as an iterator got earlier may refer to the old block.
    // Vertices 4 and 5 were never written, so the first four alone are compared.
    positions = data.GetPositions();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(positions[i].z, float(i * 3)) << i;

    // Another layout: a new block with positions copied, the dropped uv gone, new normals uninitialised.
    data.Resize(6, 0x03, kVertexStreamsSingle, GetVertexChannelsLayout(0));
    EXPECT_EQ(data.GetChannelMask(), 0x03u);
    EXPECT_EQ(data.GetStream(0).stride, 24u);
    positions = data.GetPositions();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(positions[i].y, float(i * 2)) << i;
}

// Moves the sign from bit 31 to bit 15, rebiases the exponent from 127 to 15 and cuts the mantissa
// to its top 10 bits without rounding. For -2 the exponent is 128 - 127 + 15 = 16, which gives
// 0xC000. Nonzero inputs need a rebiased exponent from 1 to 30.
uint16_t FloatToHalfBits(float f)
{
    // Exact for the small values the cases use.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    // Zero has a stored exponent of 0, which would rebias to -112, so it returns early with just
    // its sign.
    if ((bits & 0x7FFFFFFFu) == 0)
        return uint16_t(sign);
    return uint16_t(sign | (uint32_t(exponent) << 10) | ((bits >> 13) & 0x3FFu));
}

TEST(VertexDataTest, CopyConvertsHalfAndByteComponentsToFloats)
{
    VertexData compact;
    compact.Resize(2, 0x23, kVertexStreamsSingle, GetVertexChannelsLayout(2));
    // Level 2: normal and tangent are bytes; make a level-1 normal by hand instead for the half case.
    VertexData half;
    half.Resize(1, 0x03, kVertexStreamsSingle, GetVertexChannelsLayout(1));
    uint16_t* normal = reinterpret_cast<uint16_t*>(half.GetChannelPointer(kShaderChannelNormal));
    const float values[4] = {0.5f, -2.0f, 0.0f, 7.0f};
    for (int i = 0; i < 4; ++i)
        normal[i] = FloatToHalfBits(values[i]);
    VertexData full;
    full.Resize(1, 0x03, kVertexStreamsSingle, GetVertexChannelsLayout(0));
    // Mask 0x02 selects the normal alone. The fourth half, 7, has no place in the three-float
    // normal and is not checked.
    CopyChannels(1, 0x02, half, full);
    const float* n = reinterpret_cast<const float*>(full.GetChannelPointer(kShaderChannelNormal));
    EXPECT_EQ(n[0], 0.5f);
    EXPECT_EQ(n[1], -2.0f);
    EXPECT_EQ(n[2], 0.0f);

    uint8_t* tangent = compact.GetChannelPointer(kShaderChannelTangent);
    // Bytes are unsigned and map to b / 255 * 2 - 1: 0x80 gives 128 / 255 * 2 - 1, about 0.0039,
    // while 0xFF and 0x00 reach exactly 1 and -1.
    tangent[0] = 0x80;
    tangent[1] = 0xFF;
    tangent[2] = 0x00;
    tangent[3] = 0x7F;
    VertexData tangents;
    tangents.Resize(2, 0x23, kVertexStreamsSingle, GetVertexChannelsLayout(0));
    CopyChannels(1, 0x20, compact, tangents);
    const float* t = reinterpret_cast<const float*>(tangents.GetChannelPointer(kShaderChannelTangent));
    EXPECT_NEAR(t[0], 0.0039f, 1e-4f);
    EXPECT_EQ(t[1], 1.0f);
    EXPECT_EQ(t[2], -1.0f);

    // Special halves survive: signed zero, a subnormal, infinity, NaN.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    // The smallest half subnormal is 2^-24, a normal number as a float, so the conversion has to
    // be exact.
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

TEST(VertexDataTest, UnsupportedConversionIsLoggedOnceAndTheOtherChannelsCopy)
{
    VertexData full;
    full.Resize(3, 0x03, kVertexStreamsSingle, GetVertexChannelsLayout(0));
    StrideIterator<Vector3f> positions = full.GetPositions();
    for (int i = 0; i < 3; ++i)
        positions[i] = Vector3f(float(i), 1, 2);
    VertexData half;
    half.Resize(3, 0x03, kVertexStreamsSingle, GetVertexChannelsLayout(1));
    LogCapture capture;
    CopyChannels(3, 0x03, full, half);
    // Float normals to half normals is the unsupported pair. Three vertices still give one
    // message, and the positions, floats on both sides, are copied.
    EXPECT_EQ(capture.CountMessages("Unsupported conversion of vertex formats"), 1u);
    EXPECT_EQ(half.GetPositions()[2].x, 2.0f);

    // Nothing to copy: no message.
    capture.Clear();
    // The same unsupported pair is involved, so a zero count and an empty mask must each be
    // recognised before anything is logged.
    CopyChannels(0, 0x03, full, half);
    CopyChannels(3, 0, full, half);
    EXPECT_TRUE(capture.Entries().empty());
}
} // namespace
