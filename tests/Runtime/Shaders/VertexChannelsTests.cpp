/*
 * Pins down the helpers that describe vertex layouts: channel and format sizes, primitive counts,
 * quad-to-triangle index conversion, the table that binds source channels to targets, and channel
 * name parsing. Several tests walk a table of inputs and expected values and print the failing
 * input. The tests share no data with each other, but the wind zone test looks at one global list
 * and expects it to be empty when it runs.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "Runtime/Shaders/WindZoneList.h"

namespace
{
TEST(VertexChannelsTest, SizesOfChannelsAndFormats)
{
    // Bytes per channel, indexed by channel number. They add up to 60, the stride expected below
    // for the mask 0x3f with all six bits set.
    const int channelSizes[] = {12, 12, 4, 8, 8, 16};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        EXPECT_EQ(GetDefaultVertexChannelSize(channel), channelSizes[channel]) << channel;
    // Numbers just outside the range, on either side, have size 0.
    EXPECT_EQ(GetDefaultVertexChannelSize(6), 0);
    EXPECT_EQ(GetDefaultVertexChannelSize(-1), 0);
    const int formatSizes[] = {4, 2, 4, 1};
    for (int format = 0; format < 4; ++format)
        EXPECT_EQ(GetChannelFormatSize(format), formatSizes[format]) << format;
    EXPECT_EQ(GetChannelFormatSize(4), 0);
    EXPECT_EQ(GetDefaultVertexStride(0x3f), 60u);
    // The stride sums the channels whose bits are set: 12 bytes for the position plus 4 for the
    // colour.
    EXPECT_EQ(GetDefaultVertexStride((1 << kShaderChannelVertex) | (1 << kShaderChannelColor)), 16u);
}

TEST(VertexChannelsTest, PrimitiveCountsPerTopology)
{
    struct Case
    {
        // An int rather than the enumeration, so that the table can also hold 6 and -1, which must
        // count no primitives.
        int topology;
        int count;
        int primitives;
    };
    // Incomplete primitives are dropped: 13 triangle indices still give 13 / 3 = 4. A quad counts
    // as two triangles, so 7 indices hold one whole quad and give 2. Strips share vertices: 6
    // indices make 6 - 2 = 4 triangles, and 5 make 4 lines.
    const Case cases[] = {{kPrimitiveTriangles, 12, 4},
                          {kPrimitiveTriangles, 13, 4},
                          {kPrimitiveTriangleStrip, 6, 4},
                          {kPrimitiveQuads, 8, 4},
                          {kPrimitiveQuads, 7, 2},
                          {kPrimitiveLines, 9, 4},
                          {kPrimitiveLineStrip, 5, 4},
                          {kPrimitivePoints, 5, 5},
                          {6, 12, 0},
                          {-1, 12, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.count, static_cast<GfxPrimitiveType>(c.topology)), c.primitives)
            << c.topology << " " << c.count;
}

TEST(VertexChannelsTest, QuadsBecomeTwoTrianglesAsFarAsTheyFit)
{
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Case
    {
        // Room in the output, in bytes. One converted quad takes six 16-bit indices, 12 bytes.
        size_t bytes;
        int quadCount;
        int converted;
    };
    // 36 bytes hold exactly three quads, 35 only two whole ones and 11 none. With 48 bytes the
    // quad count is the limit instead, and a zero or negative count writes nothing.
    const Case cases[] = {{36, 3, 3}, {35, 3, 2}, {48, 2, 2}, {11, 3, 0}, {36, 0, 0}, {36, -1, 0}};
    for (const Case& c : cases)
    {
        // Larger than the 18 indices of three quads, so the check after the loop can still read
        // out[18]. The 0xffff fill is no index of the source, so any write there shows.
        uint16_t out[20];
        for (uint16_t& index : out)
            index = 0xffff;
        ConvertQuadsToTriangles(out, c.bytes, quads, c.quadCount);
        for (int q = 0; q < c.converted; ++q)
        {
            // Quad q uses vertices 4q to 4q + 3 and is split along the diagonal from the first to
            // the third: quad 1 becomes 4, 5, 6 and 4, 6, 7.
            const uint16_t v = static_cast<uint16_t>(q * 4);
            const uint16_t expected[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                          v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(out[q * 6 + i], expected[i]) << "bytes " << c.bytes << " quad " << q;
        }
        EXPECT_EQ(out[c.converted * 6], 0xffff) << "bytes " << c.bytes << ": written past the fitting quads";
    }
}

TEST(ChannelAssignmentsTest, DefaultMappingHoldsOnlyForStandardPairs)
{
    ChannelAssignments assignments;
    // An empty table counts as directly wired, and a target without a binding reports source -1.
    EXPECT_TRUE(assignments.IsDirectlyWired());
    EXPECT_EQ(assignments.GetSourceForTarget(kVertexCompVertex), -1);
    assignments.Bind(kShaderChannelVertex, kVertexCompVertex);
    assignments.Bind(kShaderChannelNormal, kVertexCompNormal);
    assignments.Bind(kShaderChannelTangent, kVertexCompTexCoord2);
    EXPECT_TRUE(assignments.IsDirectlyWired());
    // The two masks are numbered differently: the same three bindings set bits 1, 3 and 7 by
    // target, but bits 0, 1 and 5 by source channel.
    EXPECT_EQ(assignments.GetTargetMap(), (1u << 1) | (1u << 3) | (1u << 7));
    EXPECT_EQ(assignments.GetSourceMap(), (1u << 0) | (1u << 1) | (1u << 5));

    // Texture coordinate 0 on unit 1 is not standard; unbinding it restores the default mapping, and the
    // source stays in the mask.
    assignments.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord1);
    EXPECT_FALSE(assignments.IsDirectlyWired());
    EXPECT_EQ(assignments.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelTexCoord0);
    assignments.Unbind(kVertexCompTexCoord1);
    EXPECT_TRUE(assignments.IsDirectlyWired());
    EXPECT_EQ(assignments.GetSourceForTarget(kVertexCompTexCoord1), -1);
    EXPECT_EQ(assignments.GetTargetMap() & (1u << kVertexCompTexCoord1), 0u);
    EXPECT_NE(assignments.GetSourceMap() & (1u << kShaderChannelTexCoord0), 0u);

    // Out-of-range pairs change nothing.
    const uint32_t targets = assignments.GetTargetMap();
    assignments.Bind(6, kVertexCompVertex);
    assignments.Bind(kShaderChannelVertex, kVertexCompCount);
    EXPECT_EQ(assignments.GetTargetMap(), targets);

    assignments.Reset();
    EXPECT_EQ(assignments.GetTargetMap(), 0u);
    EXPECT_EQ(assignments.GetSourceMap(), 0u);
    EXPECT_TRUE(assignments.IsDirectlyWired());
    // Fixes the object's size, so a member change that alters it fails here even if the behaviour
    // stays the same.
    EXPECT_EQ(sizeof(ChannelAssignments), 40u);
}

TEST(ChannelAssignmentsTest, ChannelNamesIgnoreCase)
{
    struct Case
    {
        const char* name;
        int channel;
    };
    // The whole name has to match: "texcoord" is channel 3, yet "TEXCOORD0" is unknown. Null,
    // empty and overlong names all give -1.
    const Case cases[] = {{"VERTEX", 0},
                          {"normal", 1},
                          {"Color", 2},
                          {"texcoord", 3},
                          {"TEXCOORD1", 4},
                          {"tangent", 5},
                          {"TEXCOORD0", -1},
                          {"", -1},
                          {"COLOUR", -1},
                          {nullptr, -1},
                          {"VERTEXVERTEXVERTEX", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseChannelName(c.name), c.channel) << (c.name ? c.name : "null");
}

TEST(WindZoneListTest, StartsEmptyAndIsOneList)
{
    LinkedList& list = GetWindZoneList();
    EXPECT_TRUE(list.empty());
    // The list is circular, so an empty one has its own head as successor.
    EXPECT_EQ(list.next, &list);
    EXPECT_EQ(&GetWindZoneList(), &list);
}
} // namespace
