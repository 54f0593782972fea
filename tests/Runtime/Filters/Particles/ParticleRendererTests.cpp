/*
 * Renders particles into a recording vertex buffer and checks the vertices, matrices and stored
 * bytes that result. The fixture replaces the device of the render loop fixture by one whose
 * dynamic buffer copies the drawn chunks, and puts an emitter and a renderer on the same object. A
 * drawing test places particles with Add, calls Draw and inspects the last chunk or the particle
 * array. Tile and cycle fields are written directly, so BuildUVFrames has to run after them and
 * before Draw. The last tests cover scene membership, frame limits and serialization without
 * drawing.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
// Keeps the vertices of every drawn chunk with the view matrix at the draw.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    // Lends zeroed memory for the largest chunk asked for; the pointer is good until the next
    // GetChunk. BeginChunk comes first because the allocation needs this chunk's stride. A caller
    // asking for indices gets null, so this buffer serves modes without indices, such as quads.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override
    {
        if (!BeginChunk(channelMask, maxVertices, maxIndices, mode))
            return false;
        m_Memory.assign(maxVertices * m_LastChunkStride, 0);
        *outVertices = m_Memory.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        m_Mode = mode;
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        EndChunk(actualVertices, actualIndices, m_Mode);
    }
    // Copies the vertices because the next chunk overwrites m_Memory. The count is the one given
    // at release, not the maximum. The copy assumes the layout of ParticleVertex, so the stride is
    // recorded for a test to compare.
    void DrawChunk(const ChannelAssignments&) override
    {
        draws.emplace_back(m_LastChunkVertices);
        std::memcpy(draws.back().data(), m_Memory.data(), m_LastChunkVertices * sizeof(ParticleVertex));
        strides.push_back(m_LastChunkStride);
        modes.push_back(m_Mode);
        // Captured now because the renderer puts the old view back after drawing.
        viewAtDraw = GetGraphicsDevice()->GetViewMatrix();
    }

    std::vector<std::vector<ParticleVertex>> draws;
    std::vector<uint32_t> strides;
    std::vector<RenderMode> modes;
    Matrix4x4f viewAtDraw;

private:
    std::vector<uint8_t> m_Memory;
    // Kept from GetChunk, since ReleaseChunk is not told the mode but EndChunk takes it.
    RenderMode m_Mode = kDrawQuads;
};

class ParticleDevice : public FakeShaderDevice
{
public:
    DynamicVBO* GetDynamicVBO() override { return &vbo; }
    RecordingDynamicVBO vbo;
};

class ParticleRendererTest : public RenderLoopFixture
{
protected:
    ParticleRendererTest()
    {
        RegisterTestClasses({{CLASS_ParticleEmitter, &RegisterClass_ParticleEmitter},
                             {CLASS_EllipsoidParticleEmitter, &RegisterClass_EllipsoidParticleEmitter},
                             {CLASS_ParticleRenderer, &RegisterClass_ParticleRenderer}},
                            ClassStage::kInitialized);
    }

    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        // The old device is destroyed before the new one is built; a single reset with the new
        // pointer would have both alive for a while.
        m_Device.reset();
        m_Device.reset(new ParticleDevice());
        m_Particles = static_cast<ParticleDevice*>(m_Device.get());
        m_Camera = MakePlacedCamera(Vector3f(0, 0, -5));
        m_Manager->SetCurrentCamera(m_Camera);
        Halvo::GameObject* object = MakeObject("particles", Vector3f(0, 0, 0));
        m_Emitter = Make<EllipsoidParticleEmitter>(CLASS_EllipsoidParticleEmitter);
        m_Renderer = Make<ParticleRenderer>(CLASS_ParticleRenderer);
        object->AttachComponent(*m_Emitter);
        object->AttachComponent(*m_Renderer);
        object->Activate();
        // Ten view widths, so the size cap stays out of the way unless a test lowers it.
        m_Renderer->m_MaxParticleSize = 10.0f;
        m_Renderer->BuildUVFrames();
    }

    void TearDown() override
    {
        m_Manager->SetCurrentCamera(nullptr);
        RenderLoopFixture::TearDown();
    }

    // Adds a particle with known values: the spawned one is overwritten whole, which removes its
    // random parts. Energy equals initialEnergy, so its life counts as full. The reference is good
    // until the array changes, so a later Add may end its use.
    Particle& Add(const Vector3f& position, float size)
    {
        m_Emitter->EmitFromScript(1);
        Particle& p = m_Emitter->GetParticles()[m_Emitter->GetParticles().size() - 1];
        p = Particle();
        p.position = position;
        p.size = size;
        p.energy = p.initialEnergy = 1.0f;
        p.color = ColorRGBA32(1, 2, 3, 4);
        return p;
    }

    // One render call under the camera's view; the quads drawn.
    const std::vector<ParticleVertex>& Draw()
    {
        m_Device->SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        ChannelAssignments channels;
        m_Renderer->Render(0, channels);
        EXPECT_FALSE(m_Particles->vbo.draws.empty());
        // The check above does not stop the test, so an empty result is still needed; it is static
        // because the function returns a reference. A reference into draws lasts until the next
        // Draw, which may move the elements.
        static const std::vector<ParticleVertex> none;
        return m_Particles->vbo.draws.empty() ? none : m_Particles->vbo.draws.back();
    }

    ParticleDevice* m_Particles = nullptr;
    Camera* m_Camera = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleRenderer* m_Renderer = nullptr;
};

void ExpectNear(const Vector3f& got, const Vector3f& want, const char* label)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << label;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << label;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << label;
}

// Camera space looks down -z: a camera at z = -5 looking along +z sees world (x, y, 0) at (-x, y, -5).
TEST_F(ParticleRendererTest, ABillboardIsOneSquareOfThirtySixByteVerticesInOneDraw)
{
    // Size 2 gives corners 1 unit from the centre on both axes. The 36 bytes are 12 for the
    // position, 12 for the normal, 4 for the colour and 8 for u and v.
    Add(Vector3f(0, 0, 0), 2.0f);
    const std::vector<ParticleVertex>& quad = Draw();
    ASSERT_EQ(m_Particles->vbo.draws.size(), 1u);
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(m_Particles->vbo.strides[0], 36u);
    EXPECT_EQ(m_Particles->vbo.modes[0], DynamicVBO::kDrawQuads);
    const Vector3f corners[] = {{-1, 1, -5}, {1, 1, -5}, {1, -1, -5}, {-1, -1, -5}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(quad[i].position, corners[i], "corner");
        EXPECT_EQ(quad[i].normal, Vector3f(0, 0, 1));
        EXPECT_EQ(quad[i].color, ColorRGBA32(1, 2, 3, 4).GetUInt32());
        EXPECT_EQ(quad[i].u, uv[i][0]);
        EXPECT_EQ(quad[i].v, uv[i][1]);
    }
    // The camera-space vertices are drawn under an identity view, which is then restored.
    const Matrix4x4f identity;
    EXPECT_EQ(std::memcmp(&m_Particles->vbo.viewAtDraw, &identity, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(std::memcmp(&m_Device->GetViewMatrix(), &m_Camera->GetWorldToCameraMatrix(), sizeof(Matrix4x4f)), 0);
}

TEST_F(ParticleRendererTest, SpriteSheetFramesFollowTheRemainingLife)
{
    m_Renderer->m_XTile = 2;
    m_Renderer->m_YTile = 2;
    // The expected frame is floor((1 - life) * cycles * 4) modulo 4, counted along the rows from
    // the top. Life 0.45 with one cycle gives 0.55 * 4 = 2.2, frame 2, the lower left tile at (0,
    // 0). Life 0.55 with 2.5 cycles gives 0.45 * 10 = 4.5, frame 4, which wraps to 0.
    struct Row
    {
        float cycles;
        float life; // energy / initialEnergy
        float u, v;
    } rows[] = {
        {1.0f, 1.0f, 0.0f, 0.5f},  {1.0f, 0.7f, 0.5f, 0.5f}, {1.0f, 0.45f, 0.0f, 0.0f}, {1.0f, 0.2f, 0.5f, 0.0f},
        {2.5f, 0.55f, 0.0f, 0.5f}, {0.1f, 0.2f, 0.0f, 0.5f},
    };
    for (const Row& row : rows)
    {
        m_Renderer->m_Cycles = row.cycles;
        m_Renderer->BuildUVFrames();
        m_Emitter->ClearParticles();
        Particle& p = Add(Vector3f(0, 0, 0), 1.0f);
        p.energy = row.life;
        const std::vector<ParticleVertex>& quad = Draw();
        ASSERT_EQ(quad.size(), 4u);
        // D carries the frame's (u, v); A its top-left.
        EXPECT_FLOAT_EQ(quad[3].u, row.u) << row.cycles << " " << row.life;
        EXPECT_FLOAT_EQ(quad[3].v, row.v) << row.cycles << " " << row.life;
        EXPECT_FLOAT_EQ(quad[0].v, row.v + 0.5f);
    }
}

TEST_F(ParticleRendererTest, TheSizeCapIsAShareOfTheViewWidthAtTheDepth)
{
    m_Renderer->m_MaxParticleSize = 0.25f;
    for (bool orthographic : {false, true})
    {
        m_Camera->SetOrthographic(orthographic);
        for (float depth : {1.0f, 20.0f})
        {
            m_Emitter->ClearParticles();
            // The camera stands at z = -5, so this puts the particle at the wanted depth.
            Add(Vector3f(0, 0, depth - 5.0f), 100.0f);
            const std::vector<ParticleVertex>& quad = Draw();
            ASSERT_EQ(quad.size(), 4u);
            const float width = quad[1].position.x - quad[0].position.x;
            // Under perspective the view widens in proportion to depth, so the far plane's width
            // is scaled by depth / far; an orthographic view is equally wide at any depth.
            const float viewWidth = orthographic ? m_Camera->GetFarPlaneWorldWidth()
                                                 : m_Camera->GetFarPlaneWorldWidth() * depth / m_Camera->GetFar();
            EXPECT_NEAR(width, std::fmin(100.0f, 0.25f * viewWidth), 1e-3f) << orthographic << " " << depth;
        }
    }
}

TEST_F(ParticleRendererTest, StretchedModesReachBehindOrAheadAndLayTheWidthAcross)
{
    m_Renderer->m_StretchParticles = ParticleRenderer::kStretched;
    m_Renderer->m_LengthScale = 2.0f;
    m_Renderer->m_VelocityScale = 0.0f;
    // With the velocity scale at zero the length is size * m_LengthScale = 1 * 2, whatever the
    // speed.
    for (float speed : {0.5f, 30.0f})
    {
        m_Emitter->ClearParticles();
        Particle& p = Add(Vector3f(0, 0, 0), 1.0f);
        p.velocity = Vector3f(0, speed, 0);
        const std::vector<ParticleVertex>& quad = Draw();
        ASSERT_EQ(quad.size(), 4u);
        // A and D at the particle, B and C two units behind it.
        EXPECT_NEAR(quad[0].position.y - quad[1].position.y, 2.0f, 1e-4f) << speed;
        EXPECT_NEAR(std::fabs(quad[0].position.x - quad[3].position.x), 1.0f, 1e-4f) << speed;
    }
    // Moving along the viewing axis, the forward stretch has no screen extent: the width goes along y.
    m_Renderer->m_StretchParticles = ParticleRenderer::kStretchedForward;
    m_Emitter->ClearParticles();
    Particle& p = Add(Vector3f(0, 0, 0), 1.0f);
    p.velocity = Vector3f(0, 0, 3);
    const std::vector<ParticleVertex>& quad = Draw();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_NEAR(quad[0].position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(quad[0].position.y - quad[3].position.y, 1.0f, 1e-4f);
}

// World z grows away from the camera, so the order wanted is 5, 5, 3, 2, 1, the two fives staying
// as added. Sorting rearranges the emitter's own array; the red channel carries the old index to
// show where each particle went.
TEST_F(ParticleRendererTest, TheSortedModeDrawsBackToFrontKeepingTiesInOrder)
{
    m_Renderer->m_StretchParticles = ParticleRenderer::kSortedBillboard;
    const float depths[] = {1, 5, 3, 5, 2};
    for (int i = 0; i < 5; ++i)
        Add(Vector3f(0, 0, depths[i]), 1.0f).color = ColorRGBA32(static_cast<uint8_t>(i), 0, 0, 255);
    Draw();
    const int order[] = {1, 3, 2, 4, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_Emitter->GetParticles()[i].color.r, order[i]) << i;
}

TEST_F(ParticleRendererTest, SceneMembershipAndBoundsFollowTheEmitter)
{
    EXPECT_FALSE(m_Renderer->IsRenderable()) << "a new renderer waits for particles";
    Renderer::UpdatePendingRenderers();
    EXPECT_FALSE(m_Renderer->IsInScene());
    Add(Vector3f(1, 2, 3), 1.0f);
    // No frame runs here, so the bounds and size limit are set by hand.
    m_Emitter->GetInfo().boundsMin = m_Emitter->GetInfo().boundsMax = Vector3f(1, 2, 3);
    m_Emitter->GetInfo().grownSizeLimit = 1.0f;
    m_Renderer->SetPendingUpdate(true);
    Renderer::UpdatePendingRenderers();
    EXPECT_TRUE(m_Renderer->ShouldBeInScene());
    AABB box;
    m_Renderer->GetWorldAABB(box);
    // The bounds are a single point, so the extent is only the padding: half the diagonal of a
    // unit square, 0.7071, which covers a quad turned to any angle.
    EXPECT_NEAR(box.GetExtent().x, 0.70710677f, 1e-5f);
    EXPECT_NEAR(box.GetCenter().z, 3.0f, 1e-5f);
    m_Emitter->ClearParticles();
    m_Renderer->SetPendingUpdate(true);
    Renderer::UpdatePendingRenderers();
    EXPECT_FALSE(m_Renderer->ShouldBeInScene()) << "an empty emitter leaves the scene";
    EXPECT_FALSE(m_Renderer->IsInScene());
}

TEST_F(ParticleRendererTest, HugeSpriteSheetsAreCappedWithAnError)
{
    LogCapture log;
    // The product is 10000000000, so a plain 32-bit multiplication would overflow before the cap
    // could apply.
    m_Renderer->m_XTile = 100000;
    m_Renderer->m_YTile = 100000;
    m_Renderer->BuildUVFrames();
    EXPECT_EQ(m_Renderer->GetFrameCount(), 65536);
    EXPECT_TRUE(log.HasMessage("more than 65536 frames"));
    // Zero tiles count as one. A sheet of one tile needs no frame table, so its count is 0 and not
    // 1.
    m_Renderer->m_XTile = 1;
    m_Renderer->m_YTile = 0;
    m_Renderer->BuildUVFrames();
    EXPECT_EQ(m_Renderer->GetFrameCount(), 0);
    EXPECT_EQ(m_Renderer->m_YTile, 1);
}
// Copies the bytes, since the offset need not be aligned for a float. The caller must make sure
// that four bytes follow it.
float StoredFloatAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(ParticleRendererTest, TheRendererRoundTripsAndRebuildsItsSheetFramesOnLoad)
{
    ParticleRenderer* source = static_cast<ParticleRenderer*>(Object::CreateByClassID(CLASS_ParticleRenderer, 0, kMemBaseObject, CreateAndRegister));
    source->m_CameraVelocityScale = 1.5f;
    source->m_StretchParticles = 3;
    source->m_LengthScale = 2.5f;
    source->m_VelocityScale = 0.75f;
    source->m_MaxParticleSize = 0.4f;
    source->m_XTile = 4;
    source->m_YTile = 2;
    source->m_Cycles = 3;
    dynamic_array<uint8_t> bytes(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(*source, bytes));
    // The renderer's own fields close the record: five, then the sheet's two tiles and its cycles.
    ASSERT_GE(bytes.size(), 32u);
    // Eight fields of four bytes end the record, so counting from the end does not depend on what
    // the base classes write before them. The integers are checked by their first stored byte,
    // which holds the lowest bits.
    const size_t own = bytes.size() - 32;
    EXPECT_EQ(StoredFloatAt(bytes, own), 1.5f);
    EXPECT_EQ(bytes[own + 4], 3);
    EXPECT_EQ(StoredFloatAt(bytes, own + 8), 2.5f);
    EXPECT_EQ(bytes[own + 20], 4);
    EXPECT_EQ(bytes[own + 24], 2);
    EXPECT_EQ(StoredFloatAt(bytes, own + 28), 3.0f);

    ParticleRenderer* copy = static_cast<ParticleRenderer*>(Object::CreateByClassID(CLASS_ParticleRenderer, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes));
    copy->PostLoad(0);
    EXPECT_EQ(copy->m_CameraVelocityScale, 1.5f);
    EXPECT_EQ(copy->m_StretchParticles, 3);
    EXPECT_EQ(copy->m_LengthScale, 2.5f);
    EXPECT_EQ(copy->m_VelocityScale, 0.75f);
    EXPECT_EQ(copy->m_MaxParticleSize, 0.4f);
    EXPECT_EQ(copy->m_Cycles, 3.0f);
    // 4 * 2 tiles give 8 frames, each 0.25 wide and 0.5 high. Frame 4 is the first of the lower
    // row, so its v is 0.
    ASSERT_EQ(copy->GetFrameCount(), 8);
    // Frames run along a row from the top of the sheet.
    EXPECT_EQ(copy->GetFrames()[1].u, 0.25f);
    EXPECT_EQ(copy->GetFrames()[1].v, 0.5f);
    EXPECT_EQ(copy->GetFrames()[4].v, 0.0f);

    // A stored sheet of no tiles is one whole-texture frame after loading.
    std::memset(bytes.data() + own + 20, 0, 8);
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes));
    copy->PostLoad(0);
    EXPECT_EQ(copy->m_XTile, 1);
    EXPECT_EQ(copy->m_YTile, 1);
    EXPECT_EQ(copy->GetFrameCount(), 0);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}
} // namespace
