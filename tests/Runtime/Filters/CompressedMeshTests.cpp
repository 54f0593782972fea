/*
 * Checks that packed bit vectors, compressed meshes and compressed animation curves give back what
 * was put in, within the precision of their bit counts. Some tests read the packed streams
 * directly to pin down the stored layout, while others go through a full write and read of a mesh.
 * Damaged streams are covered too: decompression must report them and keep the undamaged vertices.
 * The tests create meshes by hand and destroy them at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Filters/MeshTestSupport.h"

namespace
{
TEST(PackedBitVectorTest, FloatsAreQuantisedOverTheirRange)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedBitVector packed;
    // Three chunks of one float, 4 bytes apart, in 2 bits each. Two bits give codes 0 to 3, so 0.5
    // scales to 1.5, is stored as 1 and comes back as 1/3.
    packed.PackFloats(values, 1, 4, 3, 2, false);
    EXPECT_EQ(packed.GetRange(), 1.0f);
    EXPECT_EQ(packed.GetStart(), 0.0f);
    ASSERT_EQ(packed.GetData().size(), 1u);
    // 0, 1, 3 in two bits each.
    EXPECT_EQ(packed.GetData()[0], 0x00 | (1 << 2) | (3 << 4));
    float out[3];
    ASSERT_TRUE(packed.UnpackFloats(out, 1, 4));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f / 3.0f);
    EXPECT_EQ(out[2], 1.0f);

    // All equal: every value comes back as the start.
    const float same[] = {2.5f, 2.5f};
    packed.PackFloats(same, 1, 4, 2, 8, true);
    EXPECT_EQ(packed.GetRange(), 0.0f);
    EXPECT_GE(packed.GetBitSize(), 1) << "a zero range keeps at least one bit";
    ASSERT_TRUE(packed.UnpackFloats(out, 1, 4));
    EXPECT_EQ(out[0], 2.5f);
    EXPECT_EQ(out[1], 2.5f);
    // Items past the stored ones are refused.
    EXPECT_FALSE(packed.UnpackFloats(out, 1, 4, 1, 2));
}

TEST(PackedBitVectorTest, IntegersTakeTheBitsOfTheLargest)
{
    const uint32_t values[] = {5, 0, 7};
    PackedBitVector packed;
    packed.PackInts(values, 3);
    EXPECT_EQ(packed.GetBitSize(), 3);
    ASSERT_EQ(packed.GetData().size(), 2u);
    // Values are laid down from the lowest bit: 5 + (0 << 3) + (7 << 6) is 0x1C5, nine bits, which
    // spill into a second byte.
    EXPECT_EQ(packed.GetData()[0], 0xC5);
    EXPECT_EQ(packed.GetData()[1], 0x01);
    uint32_t out[3];
    ASSERT_TRUE(packed.UnpackInts(out));
    EXPECT_EQ(out[2], 7u);
    const uint32_t full[] = {0xFFFFFFFFu, 1};
    packed.PackInts(full, 2);
    EXPECT_EQ(packed.GetBitSize(), 32);
    ASSERT_TRUE(packed.UnpackInts(out));
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    // With no items there is no largest value, and the bit size falls to 0.
    packed.PackInts(values, 0);
    EXPECT_EQ(packed.GetBitSize(), 0);
}

// Sets what a damaged file could claim: items and bit size that the bytes do not back.
template <class Vector> void Forge(Vector& vector, uint32_t items, uint8_t bits)
{
    // Deriving from the vector gives access to its item count and bit size, which are then changed
    // without touching the stored bytes.
    struct Forged : Vector
    {
        void Set(uint32_t n, uint8_t b)
        {
            this->m_NumItems = n;
            this->m_BitSize = b;
        }
    };
    static_cast<Forged&>(vector).Set(items, bits);
}

// Sends the mesh through serialization at the given compression level and reads it into a new
// mesh, which the caller must destroy. The level stays set on the source.
Mesh* CompressAndBack(Mesh& source, int level)
{
    source.SetMeshCompression(level);
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(WriteObjectToVector(source, bytes));
    Mesh* loaded = MakeTestMesh("loaded");
    EXPECT_TRUE(ReadObjectFromVector(*loaded, bytes));
    return loaded;
}

// Every width, odd counts (the last values sit in the stream's final bytes) and a start past item 0.
TEST(PackedBitVectorTest, EveryBitSizeReadsBackWhereverItsValuesStart)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (uint32_t bits = 1; bits <= 32; ++bits)
    {
        // Shifting a 32-bit value by 32 is undefined, so the full width is a case of its own. For
        // 3 bits the top value is 7.
        const uint32_t top = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
        std::vector<uint32_t> ints(1001);
        for (uint32_t& v : ints)
        {
            seed = seed * 1664525u + 1013904223u;
            v = seed & top;
        }
        // The bit size follows the largest value. Planting the top one makes it exactly the width
        // under test, whatever the generator produced.
        ints[500] = top;
        PackedBitVector packed;
        packed.PackInts(ints.data(), ints.size());
        ASSERT_EQ(packed.GetBitSize(), static_cast<int>(bits));
        std::vector<uint32_t> back(ints.size());
        ASSERT_TRUE(packed.UnpackInts(back.data()));
        EXPECT_EQ(back, ints) << bits << " bits";

        // 3-float chunks read as one run and as chunks 16 bytes apart give the same floats.
        std::vector<float> floats(999);
        for (size_t i = 0; i < floats.size(); ++i)
            floats[i] = static_cast<float>(ints[i] % 1000) * 0.25f - 60.0f;
        packed.PackFloats(floats.data(), 3, 12, 333, static_cast<int>(bits), false);
        // One code step in float units. Quantisation may be off by up to a step, and the small
        // constant covers float rounding at the wide sizes, where the step nearly vanishes.
        const float step = packed.GetRange() / static_cast<float>(top);
        std::vector<float> run(floats.size()), chunks(333 * 4, -1.0f);
        ASSERT_TRUE(packed.UnpackFloats(run.data(), 3, 12));
        ASSERT_TRUE(packed.UnpackFloats(chunks.data(), 3, 16));
        for (size_t i = 0; i < floats.size(); ++i)
        {
            // Chunks of three floats lie four floats apart in the second buffer: item 4 is in
            // chunk 1 at position 1, so index 1 * 4 + 1 = 5.
            ASSERT_EQ(run[i], chunks[i / 3 * 4 + i % 3]) << bits << " bits, item " << i;
            ASSERT_NEAR(run[i], floats[i], step * 1.01f + 1e-4f) << bits << " bits, item " << i;
        }
        std::vector<float> tail(4);
        // Items 995 to 998 are the last four, and 995 = 331 * 3 + 2 starts in the middle of a
        // chunk.
        ASSERT_TRUE(packed.UnpackFloats(tail.data(), 1, 4, 995, 4));
        for (size_t i = 0; i < tail.size(); ++i)
            EXPECT_EQ(tail[i], run[995 + i]) << bits << " bits";
    }
}

TEST(CompressedMeshTest, WeightsStoreIn31stsWithTheLastImplied)
{
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    BoneInfluence skin[3] = {};
    const float weights[3][4] = {{0.4f, 0.3f, 0.2f, 0.1f}, {0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}};
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 4; ++k)
        {
            skin[v].weight[k] = weights[v][k];
            skin[v].boneIndex[k] = v * 10 + k;
        }
    mesh->SetBoneWeights(skin, 3);
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    uint32_t stored[6];
    ASSERT_EQ(compressed.m_Weights.GetNumItems(), 6u);
    compressed.m_Weights.UnpackInts(stored);
    // The first vertex scales to 12.4, 9.3 and 6.2 and stores 12, 9 and 6; their sum of 27 leaves
    // 4 for the unstored last weight. The second stops at 15 + 16 = 31, and the third, with no
    // weights at all, is stored as a single 31.
    EXPECT_EQ(std::vector<uint32_t>(stored, stored + 6), (std::vector<uint32_t>{12, 9, 6, 15, 16, 31}));
    // The first vertex needs four bone indices for its three stored weights, because the implied
    // weight has a bone as well.
    EXPECT_EQ(compressed.m_BoneIndices.GetNumItems(), 4u + 2u + 1u);

    Mesh* loaded = CompressAndBack(*mesh, 1);
    const dynamic_array<BoneInfluence>& back = loaded->GetSkin();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_FLOAT_EQ(back[0].weight[2], 6 / 31.0f);
    EXPECT_FLOAT_EQ(back[0].weight[3], 4 / 31.0f);
    EXPECT_EQ(back[0].boneIndex[3], 3);
    EXPECT_FLOAT_EQ(back[1].weight[1], 16 / 31.0f);
    // A vertex without weights comes back fully bound to its first bone, which is 2 * 10 + 0 = 20.
    EXPECT_EQ(back[2].weight[0], 1.0f);
    EXPECT_EQ(back[2].boneIndex[0], 20);
    DestroySingleObject(mesh);
    DestroySingleObject(loaded);
}

TEST(CompressedMeshTest, ChannelsComeBackWithinTheirQuantisation)
{
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    const Vector3f normals[] = {{0, 0, 1}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}};
    const ColorRGBA32 colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    mesh->SetNormals(normals, 3);
    mesh->SetUV(0, uv, 3);
    mesh->SetUV(1, uv, 3);
    mesh->SetColors32(colors, 3);
    Mesh* loaded = CompressAndBack(*mesh, 1);
    EXPECT_EQ(loaded->GetAvailableChannels(), mesh->GetAvailableChannels());
    Vector3f n[3];
    loaded->ExtractChannelFloats(kShaderChannelNormal, &n[0].x, 3);
    // This normal has unit length and a negative z, so the check covers the sign as well as the
    // size.
    EXPECT_NEAR(n[1].x, 0.6f, 0.01f);
    EXPECT_NEAR(n[1].z, -0.8f, 0.01f);
    Vector2f u[3];
    loaded->ExtractUV(1, u);
    EXPECT_NEAR(u[1].x, 1.0f, 1e-3f);
    ColorRGBA32 c[3];
    loaded->ExtractColors32(c);
    // Colours are compared exactly, unlike the quantised normals and UVs.
    EXPECT_EQ(c[2], colors[2]);
    DestroySingleObject(loaded);

    // uv1 without uv0 cannot be compressed.
    LogCapture capture;
    mesh->SetUV(0, nullptr, 0);
    loaded = CompressAndBack(*mesh, 2);
    EXPECT_TRUE(
        capture.HasMessage("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
                           "channel. UVs will be dropped."));
    EXPECT_FALSE(loaded->HasChannel(kShaderChannelTexCoord1));
    DestroySingleObject(loaded);
    DestroySingleObject(mesh);
}

TEST(CompressedMeshTest, DamagedMembersAreRefusedOneByOne)
{
    Mesh* mesh = MakeMeshWithVertices(3, {0, 1, 2});
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(normals, 3);
    CompressedMesh good;
    good.Compress(*mesh, 1);

    // Each case damages one member of a good mesh, then names the word expected in the log and the
    // vertex count that must remain. Only the damaged vertex stream costs the vertices; in the
    // other cases all three survive.
    struct Case
    {
        const char* what;
        void (*damage)(CompressedMesh&);
        const char* member;
        uint32_t vertices;
    };
    const Case cases[] = {
        {"too few normal signs",
         [](CompressedMesh& c) { c.m_NormalSigns.PackInts(static_cast<uint32_t*>(nullptr), 0); }, "normal",
         3},
        {"more index items than bytes", [](CompressedMesh& c) { Forge(c.m_Triangles, 100, 16); }, "index", 3},
        {"a bit size past 32", [](CompressedMesh& c) { Forge(c.m_Vertices, 9, 40); }, "vertex", 0},
        {"weights for more vertices than there are",
         [](CompressedMesh& c)
         {
             // A weight of 31 completes a vertex by itself, so these five describe five vertices
             // for a mesh of three.
             const uint32_t weights[] = {31, 31, 31, 31, 31};
             c.m_Weights.PackInts(weights, 5);
             c.m_BoneIndices.PackInts(weights, 5);
         },
         "skin", 3},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so damage does not add up between cases.
        CompressedMesh damaged = good;
        c.damage(damaged);
        Mesh* target = MakeTestMesh("target");
        LogCapture capture;
        const bool sound = damaged.Decompress(*target);
        EXPECT_FALSE(sound) << c.what;
        EXPECT_TRUE(capture.HasMessage(std::string("Compressed mesh 'target' has damaged ") + c.member))
            << c.what;
        EXPECT_EQ(target->GetVertexCount(), c.vertices) << c.what;
        DestroySingleObject(target);
    }
    DestroySingleObject(mesh);
}

TEST(CompressedAnimationCurveTest, TimesValuesAndSlopesRoundTrip)
{
    typedef Keyframe<Quaternionf> QuaternionKey;
    AnimationCurve<Quaternionf> curve;
    dynamic_array<QuaternionKey> keys;
    curve.SetPreInfinityInternal(1);
    const float times[] = {0.0f, 0.5f, 1.234f};
    for (float t : times)
    {
        QuaternionKey key;
        key.time = t;
        key.value = Quaternionf(0, 0, 0, 1);
        key.inSlope = key.outSlope = Quaternionf(0.5f, -0.5f, 0, 0);
        keys.push_back(key);
    }
    curve.Assign(keys.begin(), keys.end());
    CompressedAnimationCurve compressed;
    compressed.Pack(curve, "Root/Arm");
    uint32_t steps[3];
    ASSERT_TRUE(compressed.m_Times.UnpackInts(steps));
    // Times are stored as gaps in hundredths: 0.5 gives 50, and the remaining 0.734 gives 73. The
    // last key therefore returns at 1.23, not 1.234.
    EXPECT_EQ(std::vector<uint32_t>(steps, steps + 3), (std::vector<uint32_t>{0, 50, 73}));
    // Three keys with four slope components each make 12.
    EXPECT_EQ(compressed.m_Slopes.GetNumItems(), 12u) << "equal slopes store the in-slopes only";

    AnimationCurve<Quaternionf> back;
    std::string path;
    ASSERT_TRUE(compressed.Unpack(back, path));
    ASSERT_EQ(back.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(back.GetKey(2).time, 1.23f);
    EXPECT_NEAR(back.GetKey(1).value.w, 1.0f, 1e-5f);
    // Zero lies between two codes of the 9-bit range, so x comes back slightly off and needs this
    // tolerance.
    EXPECT_NEAR(back.GetKey(1).value.x, 0.0f, 0.004f);
    EXPECT_NEAR(back.GetKey(0).outSlope.x, 0.5f, 0.02f);
    EXPECT_EQ(path, "Root/Arm");
    EXPECT_EQ(back.GetPreInfinityInternal(), 1);

    // The identity's header: w largest and positive; x in 9 bits at 255, y and z in 10 bits at 511.
    PackedQuatVector quats;
    const Quaternionf identity(0, 0, 0, 1);
    quats.PackQuaternions(&identity, 1);
    uint32_t word;
    std::memcpy(&word, quats.GetData().data(), 4);
    EXPECT_EQ(word & 7u, 3u);
    EXPECT_EQ((word >> 3) & 0x1FFu, 255u);
    EXPECT_EQ((word >> 12) & 0x3FFu, 511u);
    const Quaternionf turned(0.6f, -0.8f, 0, 0);
    quats.PackQuaternions(&turned, 1);
    std::memcpy(&word, quats.GetData().data(), 4);
    // The low two bits name the largest component and the third marks it as negative: y is 1, plus
    // 4, makes 5.
    EXPECT_EQ(word & 7u, 5u);

    // One differing out-slope stores both sets; negative times start at 0.
    keys[1].outSlope.y = 0.25f;
    keys[0].time = -0.25f;
    keys[1].time = 0.75f;
    keys.resize_uninitialized(2);
    curve.Assign(keys.begin(), keys.end());
    compressed.Pack(curve, "Root/Arm");
    // Two keys, four components, and both in-slopes and out-slopes make 16.
    EXPECT_EQ(compressed.m_Slopes.GetNumItems(), 16u);
    ASSERT_TRUE(compressed.Unpack(back, path));
    EXPECT_EQ(back.GetKey(0).time, 0.0f);
    // The first key moved from -0.25 to 0, but the gap of 1.0 between the keys is kept, so the
    // second lands at 1.0 instead of 0.75.
    EXPECT_FLOAT_EQ(back.GetKey(1).time, 1.0f);
    EXPECT_NEAR(back.GetKey(1).outSlope.y, 0.25f, 0.02f);
    EXPECT_NEAR(back.GetKey(1).inSlope.y, -0.5f, 0.02f);

    // Stored components whose squares pass 1 leave the largest at 0.
    const Quaternionf big(0.9f, 0.9f, 0.9f, 0.95f);
    quats.PackQuaternions(&big, 1);
    Quaternionf decoded;
    ASSERT_TRUE(quats.UnpackQuaternions(&decoded));
    // w was the largest at 0.95, so it is not stored but rebuilt from what the other squares leave
    // of 1. That remainder is negative here, and the result must be 0, not the root of a negative
    // number.
    EXPECT_EQ(decoded.w, 0.0f);
}
} // namespace
