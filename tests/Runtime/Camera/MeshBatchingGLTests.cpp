/*
 * Checks how BatchRenderer groups queued mesh draws, by counting draw calls, batches and batched
 * objects on a real OpenGL ES 2.0 device. Tests build meshes and renderers, queue them with a
 * matrix and a channel set, flush, and compare the frame statistics. They cover small meshes
 * merged dynamically, meshes too large to merge, submeshes of one shared mesh drawn as a range
 * list, and the cubes of the sample level. Whether dynamic batching is allowed comes from a query
 * function that the fixture installs and later replaces with the previous one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tools/SampleData/SampleMeshObjects.h"

namespace
{
// Read through DynamicBatchingForTests at query time, so a test can change the answer between two
// draws without installing another query.
bool gDynamicBatching = true;

bool DynamicBatchingForTests()
{
    return gDynamicBatching;
}

// The cast is unchecked, so classID must name T or a class derived from it, and that class must
// already be registered.
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

class MeshBatchingGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_GameObject, &RegisterClass_GameObject},
                             {CLASS_Component, &RegisterClass_Component},
                             {CLASS_Renderer, &RegisterClass_Renderer},
                             {CLASS_MeshRenderer, &RegisterClass_MeshRenderer},
                             {CLASS_Transform, &RegisterClass_Transform},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Mesh, &RegisterClass_Mesh}});
        ASSERT_TRUE(GLTest::EnsureContext(kGlesApi20)) << "no OpenGL ES 2.0 context for the test";
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetMainFramebuffer()));
        GfxDeviceGLES20& device = GLTest::GetDevice();
        SetGraphicsDevice(&device);
        device.InvalidateState();
        // The device belongs to GLTest and not to this fixture, so its counters are zeroed here
        // rather than trusted to start at 0.
        device.ResetFrameStats();
        m_Previous = GetDynamicBatchingQuery();
        SetDynamicBatchingQuery(&DynamicBatchingForTests);
        // One test sets this global to false and leaves it so; setting it here keeps the tests
        // independent of their order.
        gDynamicBatching = true;
        // Three channels are bound here. Their number matters to the tests, because the size limit
        // for dynamic batching grows with vertices times channels.
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }

    void TearDown() override
    {
        // Runs while the device is still the current one, since meshes hand their buffers back to
        // it when they are destroyed.
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        SetDynamicBatchingQuery(m_Previous);
        SetGraphicsDevice(nullptr);
    }

    // A strip of vertexCount / 2 - 1 quads as triangles, with normals and uv0.
    Mesh* MakeMesh(int vertexCount, int submeshes = 1)
    {
        std::vector<Vector3f> positions(vertexCount), normals(vertexCount, Vector3f(0, 0, 1));
        std::vector<Vector2f> uv(vertexCount, Vector2f(0, 0));
        // Vertices zigzag between two rows: vertex 5 lands at column 2, row 1, which is (0.02,
        // 0.01, 0).
        for (int i = 0; i < vertexCount; ++i)
            positions[i] = Vector3f(static_cast<float>(i / 2) * 0.01f, static_cast<float>(i % 2) * 0.01f, 0);
        std::vector<uint16_t> indices;
        // Each step shares two vertices with the one before. With 24 vertices q runs from 0 to 20,
        // giving 11 quads and 66 indices.
        for (int q = 0; q + 3 < vertexCount; q += 2)
        {
            const uint16_t a = static_cast<uint16_t>(q);
            indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                           static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3),
                                           static_cast<uint16_t>(a + 2)});
        }
        // An odd count: one more triangle reaches the last vertex, so the submesh spans them all.
        if (vertexCount % 2 == 1)
            indices.insert(indices.end(), {static_cast<uint16_t>(vertexCount - 3),
                                           static_cast<uint16_t>(vertexCount - 2),
                                           static_cast<uint16_t>(vertexCount - 1)});
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetUV(0, uv.data(), uv.size());
        mesh->SetSubMeshCount(static_cast<uint32_t>(submeshes));
        // All submeshes get the same index list, so they cover the same vertices and differ just
        // in their submesh number.
        for (int s = 0; s < submeshes; ++s)
            mesh->SetIndices(indices.data(), indices.size(), static_cast<uint32_t>(s), kPrimitiveTriangles,
                             kMeshIndices16Bit);
        return mesh;
    }

    MeshRenderer* MakeRenderer(Mesh* mesh)
    {
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        m_Loose.push_back(renderer);
        renderer->SetMaterialCount(1);
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    }

    // Draws each renderer through one batch queue; answers the device's draw calls and batches.
    std::pair<int, int> Draw(const std::vector<MeshRenderer*>& renderers, const ChannelAssignments& channels,
                             int subset = 0)
    {
        GfxDeviceGLES20& device = GLTest::GetDevice();
        // Zeroed per call, so the returned numbers, and batchedObjects read after the call,
        // describe this queue alone.
        device.ResetFrameStats();
        BatchRenderer batch;
        float x = -0.9f;
        for (MeshRenderer* renderer : renderers)
        {
            // Starts as identity, and the x offset grows by 0.1 per item from -0.9, so the third
            // renderer sits near -0.7. The items therefore have different matrices, and a merged
            // draw cannot rely on a common one.
            Matrix4x4f m;
            m.Get(0, 3) = x;
            x += 0.1f;
            batch.Add(renderer, subset, &channels, m, 0);
        }
        // The counters must be read after this, because queued items may not have been drawn
        // before it.
        batch.Flush();
        return {device.GetFrameStats().drawCalls, device.GetFrameStats().batches};
    }

    std::vector<Object*> m_Loose;
    ChannelAssignments m_Channels;
    DynamicBatchingQuery m_Previous = nullptr;
};

TEST_F(MeshBatchingGLTest, TenSmallMeshesInAThreeChannelPassMakeOneDynamicBatch)
{
    // 24 vertices with three channels make 72 components per mesh, far below the 900 that still
    // pass in the next test.
    Mesh* mesh = MakeMesh(24);
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 10; ++i)
        renderers.push_back(MakeRenderer(mesh));
    const std::pair<int, int> drawn = Draw(renderers, m_Channels);
    EXPECT_EQ(drawn.first, 1);
    EXPECT_EQ(drawn.second, 1);
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().batchedObjects, 10);

    // Without the build's permission every item draws by itself.
    gDynamicBatching = false;
    EXPECT_EQ(Draw(renderers, m_Channels), std::make_pair(10, 0));
}

TEST_F(MeshBatchingGLTest, LargeMeshesDrawOneByOne)
{
    Mesh* tooMany = MakeMesh(301);
    // Guards the premise of the test: without the extra triangle MakeMesh adds for odd counts, the
    // indices would reach just 300 vertices and the mesh could fall within the limit.
    ASSERT_EQ(tooMany->GetSubMesh(0).vertexCount, 301u);
    // One vertex above the largest mesh that still batches; two separate draws and no batch are
    // expected.
    EXPECT_EQ(Draw({MakeRenderer(tooMany), MakeRenderer(tooMany)}, m_Channels), std::make_pair(2, 0));

    // 300 vertices pass with three channels (900 components), not with four (1200).
    Mesh* edge = MakeMesh(300);
    EXPECT_EQ(Draw({MakeRenderer(edge), MakeRenderer(edge)}, m_Channels), std::make_pair(1, 1));
    // Works on a copy, so m_Channels keeps its three channels. MakeMesh fills no second UV set, so
    // what pushes the mesh over the limit is the number of channels the pass binds, not the data
    // in the mesh.
    ChannelAssignments four = m_Channels;
    four.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    EXPECT_EQ(Draw({MakeRenderer(edge), MakeRenderer(edge)}, four), std::make_pair(2, 0));
}

TEST_F(MeshBatchingGLTest, StaticallyBatchedRunsDrawOneRangeListUpToTheLimit)
{
    Mesh* combined = MakeMesh(24, 3);
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer* renderer = MakeRenderer(combined);
        // Draw passes subset 0 for each renderer, and this list maps that subset to submesh i of
        // the shared mesh. The three items thus name different submeshes of the same mesh, which
        // is what lets them share a range list.
        renderer->SetSubsetIndices(std::vector<uint32_t>(1, static_cast<uint32_t>(i)));
        renderers.push_back(renderer);
    }
    EXPECT_EQ(Draw(renderers, m_Channels), std::make_pair(1, 1));
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().batchedObjects, 3);
    // A run of one is drawn by itself.
    EXPECT_EQ(Draw({renderers[0]}, m_Channels), std::make_pair(1, 0));

    // 3 x 20000 indices: the run stops before 49152.
    std::vector<Vector3f> points(300, Vector3f(0, 0, 0));
    // 20001 divides by 3, so nothing is taken off and each submesh has 20001 indices. Two make
    // 40002, below 49152, while three would make 60003.
    std::vector<uint16_t> indices(20001 - 20001 % 3, 0);
    // Wraps around the 300 points, since the submesh needs many indices but few vertices. The
    // points all lie at the origin, as this test counts calls and reads no pixels.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(i % 300);
    Mesh* huge = Make<Mesh>(CLASS_Mesh);
    m_Loose.push_back(huge);
    huge->SetVertices(points.data(), points.size());
    huge->SetSubMeshCount(3);
    for (uint32_t s = 0; s < 3; ++s)
        huge->SetIndices(indices.data(), indices.size(), s, kPrimitiveTriangles, kMeshIndices16Bit);
    // One renderer per submesh again, so the index total is what ends the run, not a change of
    // mesh.
    std::vector<MeshRenderer*> long3;
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer* renderer = MakeRenderer(huge);
        renderer->SetSubsetIndices(std::vector<uint32_t>(1, static_cast<uint32_t>(i)));
        long3.push_back(renderer);
    }
    // Two share a range list; the third draws by itself.
    EXPECT_EQ(Draw(long3, m_Channels), std::make_pair(2, 1));
}
TEST_F(MeshBatchingGLTest, TheSampleLevelsCubesDrawAsOneDynamicBatch)
{
    const SamplePrimitiveMesh cube = GetSamplePrimitiveMesh("Cube.fbx");
    ASSERT_FALSE(cube.positions.empty());
    Mesh* mesh = Make<Mesh>(CLASS_Mesh);
    m_Loose.push_back(mesh);
    mesh->SetVertices(cube.positions.data(), cube.positions.size());
    mesh->SetNormals(cube.normals.data(), cube.normals.size());
    mesh->SetUV(0, cube.uv.data(), cube.uv.size());
    mesh->SetIndices(cube.triangles.data(), cube.triangles.size(), 0, kPrimitiveTriangles, kMeshIndices16Bit);

    int count = 0;
    const SampleMeshObject* objects = GetSampleMeshObjects(&count);
    const int cubes = GetSampleBatchCubeCount();
    // The loop below reads objects[0] to objects[cubes - 1], so the batch count must not exceed
    // the length of the table.
    ASSERT_LE(cubes, count);
    GfxDeviceGLES20& device = GLTest::GetDevice();
    device.ResetFrameStats();
    BatchRenderer batch;
    std::vector<Transform*> transforms;
    for (int i = 0; i < cubes; ++i)
    {
        // One batch is expected just because these leading entries use the same mesh and share a
        // material; an entry that breaks this is caught here, before the counters are compared.
        ASSERT_STREQ(objects[i].shape.meshName, "Cube.fbx");
        ASSERT_TRUE(objects[i].sharesMaterial);
        Transform* transform = Make<Transform>(CLASS_Transform);
        m_Loose.push_back(transform);
        transform->Reset();
        const float* at = objects[i].shape.position;
        transform->SetLocalPosition(Vector3f(at[0], at[1], at[2]));
        transform->SetLocalScale(Vector3f(objects[i].scale, objects[i].scale, objects[i].scale));
        Matrix4x4f world;
        // Fills world and also returns the transform type, which is queued along with the matrix.
        // The other tests pass 0 there, so this one covers types that come from real, scaled
        // transforms.
        const int type = transform->GetLocalToWorldMatrix(world);
        batch.Add(MakeRenderer(mesh), 0, &m_Channels, world, type);
    }
    batch.Flush();
    // However many cubes the sample table holds, they must end in one draw call, with
    // batchedObjects showing that none was left out.
    EXPECT_EQ(device.GetFrameStats().batches, 1);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
    EXPECT_EQ(device.GetFrameStats().batchedObjects, cubes);
}
} // namespace
