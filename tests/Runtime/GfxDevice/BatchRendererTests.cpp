/*
 * Checks how BatchRenderer queues draws and when it sends them out. Add collects draws that share
 * channels and renderer type; a change in either, or a call to Flush, empties the queue. A run of
 * several particle draws goes to the particle hook, while a lone draw goes to its renderer's
 * Render with the world matrix already on the device. The counting renderers and the hooks write
 * to global records, which SetUp clears, and the tests compare these after each step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "tests/Runtime/GfxDevice/BatchingTestDevice.h"

namespace
{
struct RenderCall
{
    int renderer;
    int subset;
    // Kept as a pointer so a test can check that the very same assignments object arrived.
    const ChannelAssignments* channels;
    Matrix4x4f world;
};

// Global because the hooks are lambdas without captures and the renderers share one record; the
// order of entries is the order of drawing.
std::vector<RenderCall> gRenderCalls;
// Runs the particle batch drawing was handed: their lengths.
std::vector<size_t> gParticleRuns;
// The hook reports this mode for whichever particle renderer is asked about.
int gParticleRenderMode = 0;

// Records its draws with the world matrix the device had.
class CountingRenderer : public BaseRenderer
{
public:
    // The type is a parameter so that one class can stand for mesh, particle and intermediate
    // renderers.
    CountingRenderer(int id, uint8_t type) : BaseRenderer(type), m_Id(id) {}
    void Render(int subsetIndex, const ChannelAssignments& channels) override
    {
        // The matrix is read from the device at the moment of drawing, which proves that it was
        // set before Render was called.
        gRenderCalls.push_back({m_Id, subsetIndex, &channels, GetGraphicsDevice()->GetWorldMatrix()});
    }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(); }

private:
    int m_Id;
};

Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    // Row 0, column 3 holds the x offset, so this one element is enough to tell which draw a
    // record belongs to.
    m.Get(0, 3) = x;
    return m;
}

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGraphicsDevice(&m_Device);
        gRenderCalls.clear();
        gParticleRuns.clear();
        gParticleRenderMode = 0;
        ParticleSystemRenderer::SetHooks(
            [](const BaseRenderer&) { return gParticleRenderMode; },
            [](const BatchInstanceData*, size_t count, const ChannelAssignments&) { gParticleRuns.push_back(count); });
        // Three sets of inputs: positions alone, positions with normals, and normals without
        // positions. The first two differ but can both be batched; the third cannot.
        m_Positions.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Other.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Other.Bind(kShaderChannelNormal, kVertexCompNormal);
        m_NoPositions.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
    void TearDown() override
    {
        // The hooks and the device pointer are reset because m_Device is a member and goes away
        // with the fixture.
        ParticleSystemRenderer::SetHooks(nullptr, nullptr);
        SetGraphicsDevice(nullptr);
    }

    BatchingTestDevice m_Device;
    ChannelAssignments m_Positions;
    ChannelAssignments m_Other;
    ChannelAssignments m_NoPositions;
};

TEST_F(BatchRendererTest, OtherChannelsFlushTheQueuedRunFirst)
{
    // Particle renderers: their runs go to a hook this suite records. A run of mesh renderers goes to the
    // mesh renderer's own batching, which needs real meshes (its GL suite covers it).
    CountingRenderer a(1, kRendererParticleSystem);
    CountingRenderer b(2, kRendererParticleSystem);
    CountingRenderer c(3, kRendererParticleSystem);
    BatchRenderer batch;
    // The two draws differ in subset (0 and 2) and in transform type, yet stay in one run, as
    // channels and renderer type are the same.
    batch.Add(&a, 0, &m_Positions, Translation(1), kNoScaleTransform);
    batch.Add(&b, 2, &m_Positions, Translation(2), kUniformScaleTransform);
    EXPECT_EQ(batch.GetQueuedCount(), 2u);
    EXPECT_TRUE(gParticleRuns.empty());
    EXPECT_TRUE(gRenderCalls.empty());

    batch.Add(&c, 0, &m_Other, Translation(3), kNoScaleTransform);
    // The two queued draws went out as one run before the new channels were queued.
    EXPECT_EQ(gParticleRuns, (std::vector<size_t>{2}));
    EXPECT_TRUE(gRenderCalls.empty());
    EXPECT_EQ(batch.GetQueuedCount(), 1u);

    // A lone item draws straight through its renderer with its own matrix and channels.
    batch.Flush();
    ASSERT_EQ(gRenderCalls.size(), 1u);
    EXPECT_EQ(gRenderCalls[0].renderer, 3);
    EXPECT_EQ(gRenderCalls[0].channels, &m_Other);
    EXPECT_FLOAT_EQ(gRenderCalls[0].world.Get(0, 3), 3.0f);
    EXPECT_EQ(batch.GetQueuedCount(), 0u);
    // Flushing an empty queue draws nothing, so both records keep their sizes.
    batch.Flush();
    EXPECT_EQ(gRenderCalls.size(), 1u);
    EXPECT_EQ(gParticleRuns, (std::vector<size_t>{2}));
}

TEST_F(BatchRendererTest, RunsGoToTheirTypesBatchingAndALoneItemDrawsDirectly)
{
    CountingRenderer p1(1, kRendererParticleSystem);
    CountingRenderer p2(2, kRendererParticleSystem);
    CountingRenderer mesh(3, kRendererMesh);
    BatchRenderer batch;
    batch.Add(&p1, 0, &m_Positions, Translation(1), kNoScaleTransform);
    batch.Add(&p2, 0, &m_Positions, Translation(2), kNoScaleTransform);
    // A change of renderer type flushes too.
    batch.Add(&mesh, 0, &m_Positions, Translation(3), kNoScaleTransform);
    EXPECT_EQ(gParticleRuns, (std::vector<size_t>{2}));
    EXPECT_TRUE(gRenderCalls.empty());

    // Adding a particle draw behind the mesh draw flushes the mesh as a lone item, and the Flush
    // below then sends the particle draw. That makes two direct draws, mesh first, and no second
    // particle run.
    batch.Add(&p1, 0, &m_Positions, Translation(4), kNoScaleTransform);
    batch.Flush();
    // The mesh draw and the lone particle draw go straight to their renderers.
    EXPECT_EQ(gParticleRuns, (std::vector<size_t>{2}));
    ASSERT_EQ(gRenderCalls.size(), 2u);
    EXPECT_EQ(gRenderCalls[0].renderer, 3);
    EXPECT_EQ(gRenderCalls[1].renderer, 1);
    EXPECT_FLOAT_EQ(gRenderCalls[1].world.Get(0, 3), 4.0f);
}

TEST_F(BatchRendererTest, UnbatchableDrawsGoOutAtOnce)
{
    // Each row sets one condition that rules out batching and leaves the others at values that
    // allow it.
    struct Case
    {
        const char* name;
        uint8_t type;
        bool texGenLinear;
        bool texGenSphere;
        int particleMode;
        bool positions;
    } cases[] = {
        {"generated linear coordinates", kRendererMesh, true, false, 0, true},
        {"generated sphere coordinates", kRendererMesh, false, true, 0, true},
        {"no position input", kRendererMesh, false, false, 0, false},
        {"particles in render mode 4", kRendererParticleSystem, false, false, 4, true},
        {"an intermediate renderer", kRendererIntermediate, false, false, 0, true},
    };
    for (const Case& c : cases)
    {
        gRenderCalls.clear();
        m_Device.texGenLinear = c.texGenLinear;
        m_Device.texGenSphere = c.texGenSphere;
        gParticleRenderMode = c.particleMode;
        CountingRenderer renderer(1, c.type);
        const ChannelAssignments* channels = c.positions ? &m_Positions : &m_NoPositions;
        // A new batch per case means nothing queued earlier can cause the draw.
        BatchRenderer batch;
        batch.Add(&renderer, 5, channels, Translation(7), kNoScaleTransform);
        // The count and the record are checked before Flush, because a queued lone item would also
        // end up in Render, just later. The Flush afterwards must not draw it a second time.
        EXPECT_EQ(batch.GetQueuedCount(), 0u) << c.name;
        ASSERT_EQ(gRenderCalls.size(), 1u) << c.name;
        EXPECT_EQ(gRenderCalls[0].subset, 5) << c.name;
        EXPECT_FLOAT_EQ(gRenderCalls[0].world.Get(0, 3), 7.0f) << c.name;
        batch.Flush();
        EXPECT_EQ(gRenderCalls.size(), 1u) << c.name;
    }
    EXPECT_TRUE(gParticleRuns.empty());
}

TEST_F(BatchRendererTest, ObjectMatrixReachesTheDeviceWithItsType)
{
    Matrix4x4f mirrored = Translation(5);
    // A scale of -1 on x mirrors the object, which matches the odd negative flag passed below.
    mirrored.Get(0, 0) = -1;
    SetObjectMatrixOnDevice(mirrored, kOddNegativeScaleTransform | kNonUniformScaleTransform);
    EXPECT_TRUE(CompareApproximately(m_Device.GetWorldMatrix(), mirrored));
    // The two flags are split: the normalization mode receives the non-uniform scale bit alone,
    // and the odd negative bit turns up as the backface setting.
    EXPECT_EQ(m_Device.GetNormalizationMode(), static_cast<NormalizationMode>(kNonUniformScaleTransform));
    EXPECT_TRUE(m_Device.GetBackface());
    // Without a device nothing happens.
    SetGraphicsDevice(nullptr);
    SetObjectMatrixOnDevice(Matrix4x4f(), kNoScaleTransform);
    // The device is put back so its matrix can be read; it must still be the mirrored one from the
    // first call.
    SetGraphicsDevice(&m_Device);
    EXPECT_TRUE(CompareApproximately(m_Device.GetWorldMatrix(), mirrored));
}
} // namespace
