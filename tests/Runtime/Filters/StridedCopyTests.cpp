/*
 * Checks the copy that spreads tightly packed values over vertices lying a stride apart. The first
 * test compares CopyValuesToStride with a reference built by one memcpy per value, over many
 * layouts, counts and start offsets. The second compares the form with the size as a template
 * argument with the form that takes it at run time. The last goes through Mesh, overwriting
 * channels of an interleaved stream one after another and reading them back to see that no write
 * spills into a neighbour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/StridedCopy.h"
#include "tests/Runtime/Filters/MeshTestSupport.h"

namespace
{
// Describes where one value sits in each vertex. Offset plus valueBytes must not exceed stride, or
// a value would run into the next vertex and, at the last one, past the end of the block.
struct StridedLayoutCase
{
    size_t stride, offset, valueBytes;
};

// Every layout, count and block alignment gives the bytes of one memcpy per value, with the channel's
// neighbours untouched and nothing read or written past the values or the last vertex (the buffers are
// exactly sized, so the sanitizers see any stray access). The wide path takes the 24- and 32-byte
// layouts in steps of eight vertices; the others and the remainders go value by value.
TEST(StridedCopyTest, EveryLayoutMatchesOneValueAtATime)
{
    const StridedLayoutCase layouts[] = {
        {24, 0, 12},  {24, 12, 4}, {24, 16, 8},  {32, 0, 12},
        {32, 12, 12}, {32, 24, 8}, // wide where the CPU has it
        {24, 4, 12},  {24, 12, 8}, {20, 8, 12},  {16, 4, 12},
        {40, 20, 16}, {36, 32, 4},                           // value by value
        {12, 0, 12},  {6, 2, 4},   {26, 14, 12}, {10, 1, 6}, // one run; odd strides
    };
    // The counts lie on both sides of the eight-vertex step: 7 is all remainder, 8 is one full
    // step, 9 is a step and one left over, and 401 is fifty steps and one. Zero must leave the
    // block unchanged.
    const size_t counts[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 400, 401};
    // Bytes in front of the first vertex, which change the alignment the copy starts from. They
    // are also compared, so a write before the start is noticed.
    const size_t shifts[] = {0, 4, 16, 36};
    for (const StridedLayoutCase& layout : layouts)
        for (size_t count : counts)
            for (size_t shift : shifts)
            {
                SCOPED_TRACE(testing::Message()
                             << "stride " << layout.stride << " offset " << layout.offset << " size "
                             << layout.valueBytes << " count " << count << " shift " << shift);
                // Both fill patterns multiply by an odd number, so a byte value repeats only after
                // 256 bytes. A value taken from the wrong vertex or a shifted write therefore
                // shows up as a difference.
                std::vector<uint8_t> values(count * layout.valueBytes);
                for (size_t i = 0; i < values.size(); ++i)
                    values[i] = static_cast<uint8_t>(i * 7 + 1);
                std::vector<uint8_t> block(shift + count * layout.stride);
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = static_cast<uint8_t>(0xA0 ^ (i * 13));
                // Copied before the call, so the expected block keeps the original neighbours and
                // only the values change. With shift 4, stride 24 and offset 12, the value of
                // vertex 1 goes to byte 4 + 24 + 12 = 40.
                std::vector<uint8_t> expected(block);
                for (size_t v = 0; v < count; ++v)
                    std::memcpy(&expected[shift + v * layout.stride + layout.offset],
                                &values[v * layout.valueBytes], layout.valueBytes);
                CopyValuesToStride(block.data() + shift, layout.stride, layout.offset, values.data(),
                                   layout.valueBytes, count);
                ASSERT_EQ(expected, block);
            }
}

// The size-typed form the mesh writers use takes the same paths.
TEST(StridedCopyTest, TypedFormMatchesTheSizedOne)
{
    // Nothing, less than one step of eight, exactly one step, and three steps with three vertices
    // left over.
    for (size_t count : {size_t(0), size_t(5), size_t(8), size_t(27)})
    {
        std::vector<uint8_t> values(count * 12);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<uint8_t>(i + 3);
        // Both blocks start from the same fill, so the 12 bytes behind each value have to come out
        // equal as well.
        std::vector<uint8_t> typed(count * 24, 0x5C), sized(typed);
        CopyValuesToStride<12>(typed.data(), 24, 0, values.data(), count);
        CopyValuesToStride(sized.data(), 24, 0, values.data(), 12, count);
        EXPECT_EQ(sized, typed) << count;
    }
}

// Rewriting one channel of the interleaved layouts keeps the others, for the mixes scripts use.
TEST(StridedCopyTest, MeshChannelRewritesKeepTheOtherChannels)
{
    EnsureMeshTestClasses();
    for (bool withNormals : {false, true})
        for (size_t count : {size_t(4), size_t(37), size_t(400)})
        {
            SCOPED_TRACE(testing::Message() << "normals " << withNormals << " count " << count);
            Mesh* mesh = MakeTestMesh();
            std::vector<Vector3f> positions(count), normals(count), moved(count);
            std::vector<Vector2f> uv(count), uvMoved(count);
            std::vector<ColorRGBA32> colours(count), coloursMoved(count);
            // The replacement values differ from the first ones at every index, even at 0, where
            // the position goes from (0, 0, 0) to (0, 0.5, 0). A rewrite that did nothing would be
            // caught.
            for (size_t i = 0; i < count; ++i)
            {
                const float f = static_cast<float>(i);
                positions[i] = Vector3f(f, f * 2, f * 3);
                moved[i] = Vector3f(-f, 0.5f, f * 4);
                normals[i] = Vector3f(0, 1, f);
                uv[i] = Vector2f(f * 0.25f, 1 - f);
                uvMoved[i] = Vector2f(f + 0.5f, -f);
                colours[i] = ColorRGBA32(uint8_t(i), uint8_t(i * 3), 7, 255);
                coloursMoved[i] = ColorRGBA32(9, uint8_t(i * 5), uint8_t(i), 128);
            }
            mesh->SetVertices(positions.data(), count);
            if (withNormals)
                mesh->SetNormals(normals.data(), count);
            else
                mesh->SetColors32(colours.data(), count);
            mesh->SetUV(0, uv.data(), count);
            // Positions take 12 bytes and UVs 8; colours add 4 for a stride of 24, normals add 12
            // for 32. These are the two strides the wide path handles.
            EXPECT_EQ(mesh->GetVertexData().GetStream(0).stride, 24u + (withNormals ? 8u : 0u));

            std::vector<Vector3f> readPositions(count), readNormals(count);
            std::vector<Vector2f> readUV(count);
            std::vector<ColorRGBA32> readColours(count);
            // Only the positions are rewritten before the UVs are read, so a changed UV here can
            // only come from that write.
            mesh->SetVertices(moved.data(), count);
            mesh->ExtractUV(0, readUV.data());
            for (size_t i = 0; i < count; ++i)
                ASSERT_TRUE(readUV[i].x == uv[i].x && readUV[i].y == uv[i].y) << i;
            mesh->SetUV(0, uvMoved.data(), count);
            if (withNormals)
            {
                mesh->SetNormals(moved.data(), count);
                // Reads the normals as three floats a vertex straight into the Vector3f array,
                // which works because its elements are three packed floats.
                mesh->ExtractChannelFloats(kShaderChannelNormal, &readNormals[0].x, 3);
            }
            else
            {
                mesh->SetColors32(coloursMoved.data(), count);
                mesh->ExtractColors32(readColours.data());
            }
            // Positions and UVs are read after the last channel write, so damage from any of the
            // three rewrites shows in the comparison below.
            mesh->ExtractVertices(readPositions.data());
            mesh->ExtractUV(0, readUV.data());
            for (size_t i = 0; i < count; ++i)
            {
                ASSERT_TRUE(readPositions[i] == moved[i]) << i;
                ASSERT_TRUE(readUV[i].x == uvMoved[i].x && readUV[i].y == uvMoved[i].y) << i;
                if (withNormals)
                    ASSERT_TRUE(readNormals[i] == moved[i]) << i;
                else
                    ASSERT_TRUE(readColours[i] == coloursMoved[i]) << i;
            }
            DestroySingleObject(mesh);
        }
}
} // namespace
