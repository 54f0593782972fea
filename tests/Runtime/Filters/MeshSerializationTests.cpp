/*
 * Pins down the byte layout of a written mesh and what reading does with good, compressed and
 * damaged bytes. Write turns a mesh into bytes and Read fills a fresh mesh from them, while
 * StoredLayout computes where a value lies so that a test can inspect or overwrite it in place.
 * Those offsets depend on an empty name and a single submesh, so the tests that use them clear the
 * name before writing. The last test compares the type tree with the same field order and record
 * size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Filters/MeshTestSupport.h"

namespace
{
// Byte offsets in a written mesh with an empty name, one submesh and the given array sizes.
struct StoredLayout
{
    // Left at zero, these describe a mesh without inline arrays, which is also how a compressed
    // mesh is written.
    size_t indexBytes = 0, skin = 0, poses = 0;
    // The name length, the submesh count and the submesh's first byte take 4 bytes apiece, which
    // puts its index count at 12.
    size_t SubMeshIndexCount() const { return 4 + 4 + 4; }
    // Name length and submesh count take 8 bytes and the one submesh record 44, so the compression
    // level follows at 52.
    size_t Compression() const { return 52; }
    // The 4 bytes just before this, at 60, hold the size of the index buffer in bytes.
    size_t Indices() const { return 64; }
    size_t VertexData() const
    {
        // Index bytes are padded to a multiple of 4. Then come a count with 32 bytes per skin
        // entry and a count with 64 bytes per pose. With 6 index bytes, 3 skin entries and 2 poses
        // the sum is 72 + 4 + 96 + 4 + 128 = 304.
        return ((64 + indexBytes + 3) & ~size_t(3)) + 4 + 32 * skin + 4 + 64 * poses;
    }
    size_t VertexCount() const { return VertexData() + 4; }
    // Channel records of 4 bytes start 12 bytes into the vertex data, and the format is the byte
    // at position 2 of a record. With vertex data at 304, channel 0 has its format at 318 and
    // channel 1 at 322.
    size_t ChannelFormat(int channel) const { return VertexData() + 12 + channel * 4 + 2; }
};

// EXPECT is used because the ASSERT macros need a function that returns void. After a failed write
// the test goes on with whatever bytes were produced.
std::vector<uint8_t> Write(Mesh& mesh)
{
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(WriteObjectToVector(mesh, data));
    return std::vector<uint8_t>(data.begin(), data.end());
}

// The target starts out as "unread", so a message that quotes the name shows whether the stored
// one had been read by then. Damaged bytes must give a true result too: the mesh is cut back, and
// the read does not fail. The caller destroys the mesh.
Mesh* Read(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    Mesh* mesh = MakeTestMesh("unread");
    EXPECT_TRUE(ReadObjectFromVector(*mesh, data));
    return mesh;
}

// A failed ASSERT leaves this helper alone, not the test that called it, and the bytes stay as
// they were. memcpy allows an offset of any alignment.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(MeshSerializationTest, NewMeshTakes360BytesAfterItsNameAndReadsBackEqual)
{
    Mesh* mesh = MakeTestMesh("");
    const std::vector<uint8_t> bytes = Write(*mesh);
    // The empty name is its 4-byte length.
    EXPECT_EQ(bytes.size(), 4u + 360u);
    Mesh* loaded = Read(bytes);
    EXPECT_EQ(loaded->GetSubMeshCount(), 1);
    EXPECT_TRUE(loaded->GetIsReadable());
    EXPECT_FALSE(loaded->GetKeepVertices());
    EXPECT_TRUE(loaded->GetIndexBuffer().empty());
    EXPECT_EQ(loaded->GetVertexCount(), 0u);
    EXPECT_EQ(loaded->GetMeshUsageFlags(), 0);
    // Writing the loaded mesh again also covers the stored fields that have no check of their own
    // above.
    EXPECT_EQ(Write(*loaded), bytes);
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
}

TEST(MeshSerializationTest, FilledMeshReadsBackEqualAndIndicesArePadded)
{
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    // MakeMeshWithVertices names the mesh "Test", which would shift the offsets of StoredLayout.
    mesh->SetName("");
    const Vector2f uv[] = {{0, 0}, {1, 0}, {0.5f, 1}};
    mesh->SetUV(0, uv, 3);
    BoneInfluence skin[3] = {};
    skin[2].weight[0] = 1.0f;
    skin[2].boneIndex[0] = 1;
    mesh->SetBoneWeights(skin, 3);
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    mesh->SetBindPoses(poses, 2);
    const std::vector<uint8_t> bytes = Write(*mesh);
    // Three indices take 6 bytes and 2 of padding.
    StoredLayout layout;
    layout.indexBytes = 6;
    layout.skin = 3;
    layout.poses = 2;
    uint32_t count;
    std::memcpy(&count, bytes.data() + layout.Indices() - 4, 4);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(bytes[layout.Indices() + 6], 0);
    EXPECT_EQ(bytes[layout.Indices() + 7], 0);
    std::memcpy(&count, bytes.data() + layout.VertexCount(), 4);
    EXPECT_EQ(count, 3u);
    // The translation of a pose written row by row is the fourth value of each of the first three rows.
    float e03;
    // The poses end where the vertex data begins, so 64 bytes back is poses[1], and its fourth
    // float lies 12 bytes in. At 304 - 64 + 12 = 252 stands the x of the translation, 1.
    std::memcpy(&e03, bytes.data() + layout.VertexData() - 64 + 3 * 4, 4);
    EXPECT_EQ(e03, 1.0f);

    LogCapture capture;
    Mesh* loaded = Read(bytes);
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(loaded->GetVertexCount(), 3u);
    EXPECT_EQ(loaded->GetSkin().size(), 3u);
    EXPECT_EQ(loaded->GetBindPoses()[1].GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(Write(*loaded), bytes);
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
}

TEST(MeshSerializationTest, CompressedMeshIsStoredQuantisedAndInlineDataIsIgnored)
{
    Mesh* mesh = MakeMeshWithVertices(4, {0, 1, 2, 0, 2, 3});
    mesh->SetName("");
    const std::vector<uint8_t> plain = Write(*mesh);
    mesh->SetMeshCompression(2);
    const std::vector<uint8_t> compressed = Write(*mesh);
    // Empty inline index buffer, skin and vertex data.
    StoredLayout layout;
    uint32_t count;
    std::memcpy(&count, compressed.data() + layout.Indices() - 4, 4);
    EXPECT_EQ(count, 0u);
    std::memcpy(&count, compressed.data() + layout.VertexCount(), 4);
    EXPECT_EQ(count, 0u);
    Mesh* loaded = Read(compressed);
    EXPECT_EQ(loaded->GetVertexCount(), 4u);
    EXPECT_EQ(loaded->GetIndexBuffer().size(), 12u);
    Vector3f positions[4];
    loaded->ExtractVertices(positions);
    // The last vertex was (3, 6, 0). Quantising loses precision, so it is compared with a
    // tolerance, while the index buffer must come back at its full 6 * 2 = 12 bytes.
    EXPECT_NEAR(positions[3].y, 6.0f, 1e-3f);

    // A compression level over inline data: the inline data is passed over.
    std::vector<uint8_t> flipped = plain;
    // Nothing but the level changes. The reader then takes the mesh from the compressed part,
    // which a plain write leaves without vertices or indices.
    flipped[StoredLayout().Compression()] = 1;
    Mesh* ignoring = Read(flipped);
    EXPECT_EQ(ignoring->GetVertexCount(), 0u);
    EXPECT_TRUE(ignoring->GetIndexBuffer().empty());
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
    DestroySingleObject(ignoring);
}

TEST(MeshSerializationTest, DamagedDataIsCutBackWithOneErrorNamingTheMesh)
{
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    mesh->SetName("");
    BoneInfluence skin[3] = {};
    mesh->SetBoneWeights(skin, 3);
    const std::vector<uint8_t> bytes = Write(*mesh);
    StoredLayout layout;
    layout.indexBytes = 6;
    layout.skin = 3;

    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        bool byte;
        const char* message;
        uint32_t vertices;
        uint32_t indices;
        size_t skin;
    };
    // An unusable layout leaves no vertices, so indices and weights go as well. A bad index or
    // index count empties the submesh but keeps vertices and skin. With a vertex count of 4 the
    // indices still fit, while the three bone weights no longer match and are dropped. Indices() +
    // 4 is the low byte of the third index on a little-endian machine, so that index turns from 2
    // into 9.
    const Case cases[] = {
        {"a format no reader has", layout.ChannelFormat(0), 7, true, "its vertex layout cannot be used", 0, 0,
         0},
        {"an index past the vertices", layout.Indices() + 4, 9, true, "submesh 0 does not fit", 3, 0, 3},
        {"a submesh past the buffer", layout.SubMeshIndexCount(), 100, false, "submesh 0 does not fit", 3, 0,
         3},
        {"more vertices than the data", layout.VertexCount(), 4, false, "its bone weights do not match", 4, 3,
         0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> damaged = bytes;
        if (c.byte)
            damaged[c.at] = static_cast<uint8_t>(c.value);
        else
            Put32(damaged, c.at, c.value);
        LogCapture capture;
        Mesh* loaded = Read(damaged);
        EXPECT_EQ(capture.Entries().size(), 1u) << c.what;
        // The name is the stored one (empty here).
        EXPECT_TRUE(capture.HasMessage("Mesh '' is damaged:")) << c.what;
        EXPECT_TRUE(capture.HasMessage(c.message)) << c.what;
        EXPECT_EQ(loaded->GetVertexCount(), c.vertices) << c.what;
        EXPECT_EQ(loaded->GetSubMesh(0).indexCount, c.indices) << c.what;
        EXPECT_EQ(loaded->GetSkin().size(), c.skin) << c.what;
        // Everything that reads the data stays inside it.
        loaded->RecalculateBounds();
        loaded->RecalculateNormals();
        DestroySingleObject(loaded);
    }
    DestroySingleObject(mesh);
}

TEST(MeshSerializationTest, TypeTreeNamesTheFieldsInOrder)
{
    Mesh* mesh = MakeTestMesh("");
    TypeTree tree;
    GenerateTypeTree(*mesh, tree);
    EXPECT_EQ(tree.m_Type, "Mesh");
    EXPECT_EQ(tree.m_Version, 8);
    const char* const fields[] = {
        "m_Name",       "m_SubMeshes",     "m_MeshCompression", "m_StreamCompression",
        "m_IsReadable", "m_KeepVertices",  "m_KeepIndices",     "m_IndexBuffer",
        "m_Skin",       "m_BindPose",      "m_VertexData",      "m_CompressedMesh",
        "m_LocalAABB",  "m_MeshUsageFlags"};
    // A wrong count stops the test here, so fields[i++] below cannot run past its 14 names.
    ASSERT_EQ(tree.m_Children.size(), 14u);
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
        EXPECT_EQ(child.m_Name, fields[i++]);
    const TypeTree& subMeshes = *std::next(tree.m_Children.begin());
    // vector -> Array -> (size, data)
    const TypeTree& record = subMeshes.m_Children.front().m_Children.back();
    EXPECT_EQ(record.m_Type, "SubMesh");
    EXPECT_EQ(record.m_Version, 2);
    // StoredLayout builds on these 44 bytes: a change to the record moves the compression level
    // and whatever follows it.
    EXPECT_EQ(record.m_ByteSize, 44);
    DestroySingleObject(mesh);
}
} // namespace
