/*
 * Checks that a mesh keeps its normals and texture coordinates at one a vertex, that they survive
 * writing and reading back, and that they reach the vertex buffer interleaved with the positions.
 * The tests build their meshes through one helper from the same four-vertex arrays and destroy
 * them by hand at the end. The serialization test edits the written bytes directly, so it depends
 * on the two channels being the last things a mesh writes. The buffer test installs a graphics
 * device for the whole process and has to take it out again after the mesh is gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/BatchingTestDevice.h"

namespace
{
// Registers the classes before asking for one by its ID. The caller owns the mesh and ends it with
// DestroySingleObject.
Mesh* MakeMesh()
{
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_Mesh});
    return static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
}

// A unit square. Every vertex has a normal and a texture coordinate of its own, so data landing on
// the wrong vertex shows up in the comparisons.
const Vector3f kVertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
const Vector3f kNormals[] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)};
const Vector2f kUV[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
const uint16_t kQuad[] = {0, 1, 2, 0, 2, 3};

TEST(MeshChannelsTest, NormalsAndTextureCoordinatesComeOneAVertex)
{
    LogCapture capture;
    Mesh* mesh = MakeMesh();
    mesh->SetName("Quad");
    mesh->SetVertices(kVertices, 4);
    EXPECT_EQ(mesh->GetAvailableChannels(), 1u << kShaderChannelVertex);
    EXPECT_TRUE(mesh->SetNormals(kNormals, 4));
    EXPECT_TRUE(mesh->SetUV(kUV, 4));
    EXPECT_EQ(mesh->GetAvailableChannels(),
              (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0));
    EXPECT_TRUE(capture.Entries().empty());

    // A refused set does not keep the four normals from before: the channel ends up empty.
    EXPECT_FALSE(mesh->SetNormals(kNormals, 3));
    EXPECT_TRUE(mesh->GetNormals().empty());
    EXPECT_TRUE(capture.HasMessage("Mesh 'Quad': 3 normals do not match its 4 vertices."));
    EXPECT_FALSE(mesh->SetUV(kUV, 2));
    EXPECT_TRUE(mesh->GetUV().empty());
    EXPECT_TRUE(capture.HasMessage("Mesh 'Quad': 2 texture coordinates do not match its 4 vertices."));
    // None at all is always fine.
    EXPECT_TRUE(mesh->SetNormals(nullptr, 4));

    // Other vertex counts drop channels that no longer fit.
    EXPECT_TRUE(mesh->SetNormals(kNormals, 4));
    EXPECT_TRUE(mesh->SetUV(kUV, 4));
    // The same count again keeps both channels, although the positions were set anew; only the
    // step to three vertices below drops them.
    mesh->SetVertices(kVertices, 4);
    EXPECT_EQ(mesh->GetNormals().size(), 4u);
    mesh->SetVertices(kVertices, 3);
    EXPECT_TRUE(mesh->GetNormals().empty());
    EXPECT_TRUE(mesh->GetUV().empty());
    DestroySingleObject(mesh);
}

TEST(MeshChannelsTest, ChannelsReadBackAndOlderDataLoadsWithoutThem)
{
    Mesh* mesh = MakeMesh();
    mesh->SetName("Quad");
    mesh->SetVertices(kVertices, 4);
    mesh->SetTriangles(kQuad, 6);
    dynamic_array<uint8_t> bare;
    ASSERT_TRUE(WriteObjectToVector(*mesh, bare));
    mesh->SetNormals(kNormals, 4);
    mesh->SetUV(kUV, 4);
    dynamic_array<uint8_t> full;
    ASSERT_TRUE(WriteObjectToVector(*mesh, full));

    LogCapture capture;
    Mesh* loaded = MakeMesh();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, full));
    ASSERT_EQ(loaded->GetNormals().size(), 4u);
    EXPECT_FLOAT_EQ(loaded->GetNormals()[3].z, -1.0f);
    ASSERT_EQ(loaded->GetUV().size(), 4u);
    EXPECT_FLOAT_EQ(loaded->GetUV()[2].y, 1.0f);

    // Data of a mesh without the channels, as written before they existed: it ends after the triangles.
    ASSERT_GE(bare.size(), 8u);
    dynamic_array<uint8_t> old;
    // With both channels empty, the last 8 bytes are two element counts of 4 bytes each, both
    // zero. Cutting them leaves data that stops right after the triangles.
    old.assign(bare.begin(), bare.end() - 8);
    // Read into the mesh that still holds four normals and coordinates from the full data, so the
    // empty channels below show that a load clears what the data lacks.
    ASSERT_TRUE(ReadObjectFromVector(*loaded, old));
    EXPECT_EQ(loaded->GetVertexCount(), 4u);
    EXPECT_EQ(loaded->GetTriangles().size(), 6u);
    EXPECT_TRUE(loaded->GetNormals().empty());
    EXPECT_TRUE(loaded->GetUV().empty());
    EXPECT_TRUE(capture.Entries().empty());

    // Stored normals of another count than the vertices are dropped, logged.
    Mesh* mismatched = MakeMesh();
    mismatched->SetName("Odd");
    mismatched->SetVertices(kVertices, 3);
    mismatched->SetNormals(kNormals, 3);
    dynamic_array<uint8_t> three;
    ASSERT_TRUE(WriteObjectToVector(*mismatched, three));
    // Going to four vertices drops the three normals, so this write ends in two zero counts like
    // the bare one.
    mismatched->SetVertices(kVertices, 4);
    dynamic_array<uint8_t> vertices4;
    ASSERT_TRUE(WriteObjectToVector(*mismatched, vertices4));
    // Splice: four vertices with the three normals of the first write.
    dynamic_array<uint8_t> spliced;
    const size_t normalsAt4 = vertices4.size() - 8;
    // Backwards from the end: 4 bytes of empty coordinate count, 36 bytes of normals, 4 bytes of
    // normal count. The copy therefore starts at the count of three and takes 44 bytes in all.
    const size_t normalsAt3 = three.size() - 8 - 3 * sizeof(Vector3f);
    spliced.assign(vertices4.begin(), vertices4.begin() + normalsAt4);
    for (size_t i = normalsAt3; i < three.size(); ++i)
        spliced.push_back(three[i]);
    ASSERT_TRUE(ReadObjectFromVector(*loaded, spliced));
    EXPECT_EQ(loaded->GetVertexCount(), 4u);
    EXPECT_TRUE(loaded->GetNormals().empty());
    EXPECT_TRUE(capture.HasMessage("3 normals do not match its 4 vertices"));
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
    DestroySingleObject(mismatched);
}

TEST(MeshChannelsTest, VertexBufferInterleavesTheChannelsAndFollowsChanges)
{
    BatchingTestDevice device;
    Mesh* mesh = MakeMesh();
    mesh->SetVertices(kVertices, 4);
    mesh->SetTriangles(kQuad, 6);
    mesh->SetNormals(kNormals, 4);
    mesh->SetUV(kUV, 4);
    // No device: no buffer.
    EXPECT_EQ(mesh->GetSharedVBO(), nullptr);

    SetGraphicsDevice(&device);
    RecordingBatchVBO* vbo = static_cast<RecordingBatchVBO*>(mesh->GetSharedVBO());
    ASSERT_NE(vbo, nullptr);
    // Asking again without a change gives the same buffer and, as the next line shows, no second
    // upload.
    EXPECT_EQ(mesh->GetSharedVBO(), vbo);
    EXPECT_EQ(vbo->vertexUploads, 1);
    const VertexBufferData& layout = vbo->layout;
    EXPECT_EQ(layout.vertexCount, 4u);
    // 12 bytes of position, 12 of normal and 8 of texture coordinate.
    EXPECT_EQ(layout.streams[0].stride, 32u);
    EXPECT_EQ(layout.streams[0].channelMask, mesh->GetAvailableChannels());
    const struct
    {
        int channel;
        uint8_t offset;
        uint8_t dimension;
    } expected[] = {{kShaderChannelVertex, 0, 3}, {kShaderChannelNormal, 12, 3}, {kShaderChannelTexCoord0, 24, 2}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(layout.channels[e.channel].stream, 0) << e.channel;
        EXPECT_EQ(layout.channels[e.channel].offset, e.offset) << e.channel;
        EXPECT_EQ(layout.channels[e.channel].dimension, e.dimension) << e.channel;
        EXPECT_EQ(layout.channels[e.channel].format, kChannelFormatFloat) << e.channel;
    }
    float vertex3[8];
    ASSERT_EQ(vbo->vertexBytes.size(), 4u * 32u);
    // The last vertex starts at byte 96. Its eight floats are position (0, 1, 0), normal (0, 0,
    // -1) and coordinate (0, 1).
    std::memcpy(vertex3, vbo->vertexBytes.data() + 3 * 32, sizeof(vertex3));
    const float expected3[8] = {0, 1, 0, 0, 0, -1, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(vertex3[i], expected3[i]) << i;
    EXPECT_EQ(vbo->storedIndices, (std::vector<uint16_t>(kQuad, kQuad + 6)));

    // A change uploads again, without normals now: positions and uv, 20 bytes a vertex.
    mesh->SetNormals(nullptr, 0);
    EXPECT_EQ(mesh->GetSharedVBO(), vbo);
    EXPECT_EQ(vbo->vertexUploads, 2);
    EXPECT_EQ(vbo->layout.streams[0].stride, 20u);
    // The coordinates move up from offset 24 to 12, into the place the normals left.
    EXPECT_EQ(vbo->layout.channels[kShaderChannelTexCoord0].offset, 12u);
    EXPECT_FALSE(vbo->layout.channels[kShaderChannelNormal].IsValid());

    // The buffer goes back to its device with the mesh.
    EXPECT_EQ(device.GetLiveVBOCount(), 1u);
    DestroySingleObject(mesh);
    EXPECT_EQ(device.GetLiveVBOCount(), 0u);
    // The device is a local of this test, so the global pointer must not outlive it.
    SetGraphicsDevice(nullptr);
}
} // namespace
