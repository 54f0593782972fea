/*
 * Checks how a skybox is drawn and stored by swapping the fixture's graphics device for one that
 * records. A six-pass shader has to arrive as vertex buffer chunks, while a two-pass one has to
 * arrive as immediate-mode quads, so each path fills its own list and the other list must stay
 * empty. Both lists only grow during a test, which is why an unchanged size proves that a call
 * drew nothing. Expected geometry comes from kSkyboxVertices, and the expected world matrix from
 * the camera that SetUp places.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
// Keeps the vertices of every drawn chunk with the device matrices at the draw.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    struct Draw
    {
        std::vector<SkyboxVertex> vertices;
        uint32_t channelMask;
        Matrix4x4f world;
    };

    // A failed BeginChunk leaves the outputs and the buffer untouched. On success the caller gets
    // zeroed memory of maxVertices times the chunk's stride, and a null index pointer, so this
    // buffer only serves draws without indices.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override
    {
        if (!BeginChunk(channelMask, maxVertices, maxIndices, mode))
            return false;
        m_Memory.assign(maxVertices * m_LastChunkStride, 0);
        *outVertices = m_Memory.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        // ReleaseChunk isn't given the mode, but EndChunk needs it, so it is kept from here.
        m_Mode = mode;
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        EndChunk(actualVertices, actualIndices, m_Mode);
    }
    void DrawChunk(const ChannelAssignments&) override
    {
        // The draw owns a copy of the vertices, because the next GetChunk overwrites m_Memory.
        Draw draw;
        draw.channelMask = m_LastChunkChannelMask;
        draw.vertices.resize(m_LastChunkVertices);
        // Counts in SkyboxVertex units, so the chunk's stride has to equal sizeof(SkyboxVertex)
        // for the copy to line up.
        std::memcpy(draw.vertices.data(), m_Memory.data(), m_LastChunkVertices * sizeof(SkyboxVertex));
        draw.world = GetGraphicsDevice()->GetWorldMatrix();
        draws.push_back(draw);
    }

    std::vector<Draw> draws;

private:
    std::vector<uint8_t> m_Memory;
    RenderMode m_Mode = kDrawQuads;
};

// Hands out the recording vertex buffer and logs immediate-mode calls. ImmediateBegin opens a new
// entry and the later calls append to the newest one, so a coordinate or vertex sent before any
// ImmediateBegin would call back() on an empty vector.
class SkyDevice : public FakeShaderDevice
{
public:
    struct Immediate
    {
        GfxPrimitiveType type;
        std::vector<Vector3f> texCoords;
        std::vector<Vector3f> vertices;
        Matrix4x4f world;
        Matrix4x4f projection;
    };

    DynamicVBO* GetDynamicVBO() override { return &vbo; }
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        // The matrices are taken at the start of the batch, so they have to be set on the device
        // before ImmediateBegin.
        immediates.push_back({type, {}, {}, GetWorldMatrix(), GetProjectionMatrix()});
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        immediates.back().texCoords.push_back(Vector3f(x, y, z));
    }
    void ImmediateVertex(float x, float y, float z) override { immediates.back().vertices.push_back(Vector3f(x, y, z)); }

    RecordingDynamicVBO vbo;
    std::vector<Immediate> immediates;
};

const char* const kSixSided = R"(Shader "Six Sided" {
SubShader { Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } }
})";
const char* const kTwoPasses = R"(Shader "Two Pass Sky" {
SubShader { Pass { } Pass { } }
})";

class SkyboxTest : public RenderLoopFixture
{
protected:
    SkyboxTest() { RegisterTestClasses({{CLASS_Skybox, &RegisterClass_Skybox}}, ClassStage::kInitialized); }

    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        // The sky device replaces the fixture's for these tests.
        m_Device.reset();
        // The old device was destroyed by the separate reset before this one is constructed. A
        // single reset(new ...) would have both alive for a moment.
        m_Device.reset(new SkyDevice());
        m_Sky = static_cast<SkyDevice*>(m_Device.get());
        // This position is the translation that ExpectSkyWorld looks for, so the two have to
        // change together.
        m_Camera = MakePlacedCamera(Vector3f(1, 2, 3));
        m_Camera->SetFar(1000.0f);
        m_Camera->SetNear(0.5f);
    }

    // Points into m_Device, which owns the object.
    SkyDevice* m_Sky = nullptr;
    Camera* m_Camera = nullptr;
};

// Far 1000 gives a cube of half-size 10000 around the camera.
void ExpectSkyWorld(const Matrix4x4f& world)
{
    // The diagonal holds the cube's scale; column 3 below holds its translation.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(world.Get(i, i), 10000.0f);
    EXPECT_FLOAT_EQ(world.Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(world.Get(1, 3), 2.0f);
    EXPECT_FLOAT_EQ(world.Get(2, 3), 3.0f);
}

TEST_F(SkyboxTest, ASixPassShaderDrawsEachFaceWithItsOwnPassAndCoordinates)
{
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kSixSided));
    // Kept to show, byte for byte, that drawing the sky leaves the device's projection as it was.
    const Matrix4x4f projectionBefore = m_Sky->GetProjectionMatrix();

    Skybox::RenderSkybox(material, *m_Camera);

    ASSERT_EQ(m_Sky->vbo.draws.size(), 6u);
    EXPECT_TRUE(m_Sky->immediates.empty());
    for (int face = 0; face < 6; ++face)
    {
        const RecordingDynamicVBO::Draw& draw = m_Sky->vbo.draws[static_cast<size_t>(face)];
        EXPECT_EQ(draw.channelMask, 9u);
        ASSERT_EQ(draw.vertices.size(), 4u);
        // Face n owns vertices 4n to 4n + 3, so face 5 compares 20 to 23. The byte comparison
        // covers the coordinates as well as the positions.
        EXPECT_EQ(std::memcmp(draw.vertices.data(), &kSkyboxVertices[face * 4], 4 * sizeof(SkyboxVertex)), 0)
            << "face " << face;
        ExpectSkyWorld(draw.world);
    }
    // The device matrices are given back.
    EXPECT_EQ(std::memcmp(m_Sky->GetProjectionMatrix().GetPtr(), projectionBefore.GetPtr(), sizeof(float) * 16), 0);
}

TEST_F(SkyboxTest, OtherPassCountsDrawTheWholeCubePerPassWithTheDirection)
{
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kTwoPasses));

    Skybox::RenderSkybox(material, *m_Camera);

    EXPECT_TRUE(m_Sky->vbo.draws.empty());
    // One batch per pass, each with 6 faces of 4 corners, hence 24 vertices.
    ASSERT_EQ(m_Sky->immediates.size(), 2u);
    for (const SkyDevice::Immediate& immediate : m_Sky->immediates)
    {
        EXPECT_EQ(immediate.type, kPrimitiveQuads);
        ASSERT_EQ(immediate.vertices.size(), 24u);
        // The corner's own position doubles as its lookup direction.
        EXPECT_EQ(immediate.texCoords, immediate.vertices);
        for (size_t i = 0; i < 24; ++i)
            EXPECT_EQ(immediate.vertices[i],
                      Vector3f(kSkyboxVertices[i].x, kSkyboxVertices[i].y, kSkyboxVertices[i].z));
        ExpectSkyWorld(immediate.world);
        // Depth tends to just below the far end: (2, 2) is -0.999999 exactly, (2, 3) -2 times the sky's near.
        uint32_t bits;
        // Compared as bits because EXPECT_FLOAT_EQ would also accept neighbouring floats.
        // 0xBF7FFFEF lies 17 steps of 2^-24 short of -1, which is the float nearest to -0.999999.
        const float depthScale = immediate.projection.Get(2, 2);
        std::memcpy(&bits, &depthScale, sizeof(bits));
        EXPECT_EQ(bits, 0xBF7FFFEFu);
        EXPECT_FLOAT_EQ(immediate.projection.Get(3, 2), -1.0f);
        // With w = -z, a point at distance d gets depth 0.999999 - 0.01 / d. At 10000 that is
        // 0.999998, still below 1, so the far faces aren't clipped.
        EXPECT_FLOAT_EQ(immediate.projection.Get(2, 3), -2.0f * 0.005f);
    }
}

TEST_F(SkyboxTest, TheCameraDrawsItsEnabledSkyboxComponentsMaterialOnlyWhenClearingToSky)
{
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kTwoPasses));
    Skybox* skybox = Make<Skybox>(CLASS_Skybox);
    skybox->Reset();
    skybox->SetMaterial(material);
    m_Camera->GetGameObjectPtr()->AttachComponent(*skybox);

    EXPECT_EQ(m_Camera->GetSkyboxMaterial(), material);
    m_Camera->RenderSkybox();
    EXPECT_EQ(m_Sky->immediates.size(), 2u);

    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->RenderSkybox();
    // Still the 2 batches of the first call: with a solid colour clear the camera adds none.
    EXPECT_EQ(m_Sky->immediates.size(), 2u);

    // A disabled component leaves the render settings' material, and there are none here.
    skybox->SetEnabled(false);
    EXPECT_EQ(m_Camera->GetSkyboxMaterial(), nullptr);
    // A null material is accepted and draws nothing.
    Skybox::RenderSkybox(nullptr, *m_Camera);
    EXPECT_EQ(m_Sky->immediates.size(), 2u);
}
TEST_F(SkyboxTest, TheMaterialReferenceIsSavedAfterTheBehaviourPart)
{
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kTwoPasses));
    Skybox* source = Make<Skybox>(CLASS_Skybox);
    m_Assets.push_back(source->GetInstanceID());
    source->Reset();
    source->SetMaterial(material);

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    Skybox* copy = Make<Skybox>(CLASS_Skybox);
    m_Assets.push_back(copy->GetInstanceID());
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    // The reference resolves to the very same loaded material, not to a second one.
    EXPECT_EQ(copy->GetMaterial(), material);
    EXPECT_TRUE(copy->GetEnabled());

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.m_Type, "Skybox");
    ASSERT_FALSE(tree.m_Children.empty());
    // The material has to stay the last stored field; a field added behind it fails here.
    const TypeTree& last = tree.m_Children.back();
    EXPECT_EQ(last.m_Name, "m_CustomSkybox");
    EXPECT_EQ(last.m_Type, "PPtr<Material>");
}
} // namespace
