/*
 * Checks cameras, the manager that lists them and mesh renderers without real graphics hardware:
 * viewport and projection arithmetic, list order, serialization, and finally culling and drawing.
 * The drawing cases put shapes into a scene of their own, let the manager's cameras cull and draw
 * them, and then read what a recording device and shader program noted at each draw. The drawing
 * fixture installs its device, scene and program through global setters, so it has to withdraw
 * them before its members are destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SolidColorProgram.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/Serialize/OldFieldNameFile.h"

namespace
{
// RecordRender is a free function with no object to write into, so the names go to file scope.
// CameraTest::SetUp empties the list, otherwise names from an earlier test would show up in the
// next one.
std::vector<std::string> gRendered;

void RecordRender(Camera& camera)
{
    gRendered.push_back(camera.GetName());
}

// One draw as a vertex buffer saw it, with the device state of that moment.
struct RecordedDraw
{
    // Vertices and indices are copies, because the buffer can be refilled or deleted before the
    // test looks at the draw.
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    uint32_t indexCount;
    int topology;
    uint32_t vertexCount;
    int vertexSource;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
    // Compared only by address, to tell whose table the device was using during the draw.
    const BuiltinShaderParamIndices* builtinIndices;
};

// The buffer refers to the device and the device creates the buffer, so the device is declared
// ahead and DrawVBO is defined once both classes are complete.
class RecordingDevice;

// Keeps what it is given and notes each draw with the device's matrices.
class RecordingVBO : public VBO
{
public:
    explicit RecordingVBO(RecordingDevice& device) : m_Device(device) {}
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        // The cast takes the data as tightly packed positions and nothing else. A mesh that also
        // carried normals or colours in this stream would be misread, which the stride check below
        // would report.
        const Vector3f* positions = reinterpret_cast<const Vector3f*>(buffer.data);
        m_Vertices.assign(positions, positions + buffer.vertexCount);
        EXPECT_EQ(buffer.streams[0].stride, sizeof(Vector3f));
        EXPECT_EQ(buffer.channels[kShaderChannelVertex].dimension, 3);
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        const uint16_t* indices = static_cast<const uint16_t*>(buffer.indices);
        // The count is in indices, not bytes: the pointer is already typed as 16-bit, so adding
        // the count steps over whole indices.
        m_Indices.assign(indices, indices + buffer.count);
    }
    void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssignments&, const void*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
        ADD_FAILURE() << "the stand-in draws stored indices";
    }
    // Mapping is refused, so the recorded vertices can only come from UpdateVertexData.
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return 0; }

private:
    RecordingDevice& m_Device;
    std::vector<Vector3f> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

class RecordingDevice : public HeadlessGfxDevice
{
public:
    RecordingDevice() : HeadlessGfxDevice(8, 8) {}
    VBO* CreateVBO() override
    {
        ++created;
        return new RecordingVBO(*this);
    }
    void DeleteVBO(VBO* vbo) override
    {
        // Null is not counted, so created minus deleted is the number of buffers still alive.
        if (vbo != nullptr)
            ++deleted;
        delete vbo;
    }

    int created = 0;
    int deleted = 0;
    std::vector<RecordedDraw> draws;
};

// Takes its snapshot inside the call, since the device's matrices and built-in indices may be
// different again by the next draw.
void RecordingVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                           int topology, uint32_t, uint32_t vertexCount)
{
    // The test meshes have a single submesh whose indices start at the beginning of the buffer, so
    // any other offset would mean the wrong range is being drawn.
    EXPECT_EQ(firstIndexByte, 0u);
    RecordedDraw draw;
    draw.vertices = m_Vertices;
    draw.indices = m_Indices;
    draw.indexCount = indexCount;
    draw.topology = topology;
    draw.vertexCount = vertexCount;
    draw.vertexSource = channels.GetSourceForTarget(kVertexCompVertex);
    draw.world = m_Device.GetWorldMatrix();
    draw.view = m_Device.GetViewMatrix();
    draw.projection = m_Device.GetProjectionMatrix();
    draw.builtinIndices = m_Device.GetBuiltinParamIndices(1);
    m_Device.draws.push_back(draw);
}

// Notes every colour it is asked to bind and then answers with bindable, so a test can make
// binding fail. The colour is noted even when the answer is false.
class RecordingProgram : public SolidColorProgram
{
public:
    // The tests compare the address of this table, never the 5 stored in it.
    RecordingProgram() { m_Indices.mat[kShaderInstanceMatMVP].gpuIndex = 5; }
    bool Bind(const ColorRGBAf& color) override
    {
        colors.push_back(color);
        return bindable;
    }
    const BuiltinShaderParamIndices& GetBuiltinIndices() const override { return m_Indices; }

    bool bindable = true;
    std::vector<ColorRGBAf> colors;

private:
    BuiltinShaderParamIndices m_Indices;
};

using cameratest::Make;

class CameraTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        gRendered.clear();
    }
};

// The tolerance is absolute. Entries around 1 may differ by some 80 float steps, while entries of
// 128 or more have to match exactly, because neighbouring floats are further apart than 1e-5
// there.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

TEST_F(CameraTest, PixelRectScalesTheClippedViewportIntoTheWindow)
{
    struct Case
    {
        Rectf window;
        Rectf viewport;
        Rectf expected;
    };
    // In the third case the window's origin is added after scaling, so x and y stay 10 and 20. In
    // the fourth, x spans -0.5 to 0.5 and is cut to 0 to 0.5, and y spans 0.5 to 1.5 and is cut to
    // 0.5 to 1, giving 400 by 300 at y 300. In the fifth the left edge is kept at 1.5, hence x
    // 1200, and only the width drops to 0.
    const Case cases[] = {
        {Rectf(0, 0, 800, 600), Rectf(0, 0, 1, 1), Rectf(0, 0, 800, 600)},
        {Rectf(0, 0, 800, 600), Rectf(0.5f, 0.25f, 0.5f, 0.5f), Rectf(400, 150, 400, 300)},
        {Rectf(10, 20, 640, 480), Rectf(0, 0, 0.5f, 1), Rectf(10, 20, 320, 480)},
        // Parts outside 0..1 are cut off; a viewport wholly outside is empty.
        {Rectf(0, 0, 800, 600), Rectf(-0.5f, 0.5f, 1, 1), Rectf(0, 300, 400, 300)},
        {Rectf(0, 0, 800, 600), Rectf(1.5f, 0, 1, 1), Rectf(1200, 0, 0, 600)},
    };
    Camera* camera = MakeLooseCamera();
    for (const Case& c : cases)
    {
        m_Manager->SetWindowRect(c.window);
        camera->SetNormalizedViewportRect(c.viewport);
        const Rectf rect = camera->GetPixelRect();
        EXPECT_FLOAT_EQ(rect.x, c.expected.x);
        EXPECT_FLOAT_EQ(rect.y, c.expected.y);
        EXPECT_FLOAT_EQ(rect.width, c.expected.width);
        EXPECT_FLOAT_EQ(rect.height, c.expected.height);
    }
    // A zero-height rectangle answers aspect 1 rather than dividing by zero.
    camera->SetNormalizedViewportRect(Rectf(0, 1.5f, 1, 1));
    // The viewport starts at y 1.5, beyond the 0 to 1 range, so clipping leaves no height while
    // the width is still 800.
    EXPECT_FLOAT_EQ(camera->GetPixelRect().height, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
}

TEST_F(CameraTest, AutomaticProjectionFollowsSettingsAndPixelAspect)
{
    Camera* camera = MakeLooseCamera();
    camera->ResetAspect();
    Matrix4x4f expected;
    // The test sets none of these numbers: the 800 by 600 window, the 60 degrees and the planes at
    // 0.3 and 1000 are what the fixture and a new camera start with.
    expected.SetPerspective(60.0f, 800.0f / 600.0f, 0.3f, 1000.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);
    EXPECT_FALSE(camera->IsProjectionMatrixDirty());

    // Half the width: the aspect is recomputed from the new pixel rectangle.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    // The flags have to be read before GetProjectionMatrix is called again, since that call
    // recomputes the matrix and clears the projection flag.
    EXPECT_TRUE(camera->IsProjectionMatrixDirty());
    EXPECT_TRUE(camera->IsWorldToClipMatrixDirty());
    expected.SetPerspective(60.0f, 400.0f / 600.0f, 0.3f, 1000.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    camera->SetNear(1.0f);
    camera->SetFar(50.0f);
    const float aspect = 400.0f / 600.0f;
    // The orthographic size is half the height: 5 gives -5 to 5 vertically, and with an aspect of
    // 2/3 about -3.33 to 3.33 horizontally.
    expected.SetOrtho(-5.0f * aspect, 5.0f * aspect, -5.0f, 5.0f, 1.0f, 50.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);
}

TEST_F(CameraTest, ExplicitProjectionStaysUntilReset)
{
    Camera* camera = MakeLooseCamera();
    camera->ResetAspect();
    // Held by value, so nothing done to the camera below can change it before the final
    // comparison.
    Matrix4x4f automatic = camera->GetProjectionMatrix();
    Matrix4x4f explicitMatrix;
    explicitMatrix.SetOrtho(-1, 1, -1, 1, 0, 10);
    // Shifts an element that a symmetric projection leaves at 0, so no combination of the camera's
    // own settings could produce this matrix by accident.
    explicitMatrix.Get(0, 2) += 0.25f;

    camera->SetProjectionMatrix(explicitMatrix);
    EXPECT_FALSE(camera->IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera->IsWorldToClipMatrixDirty());
    // Changes that would redo the automatic projection leave the explicit one alone.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    camera->SetFieldOfView(30.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), explicitMatrix);

    // The reset projection is computed from the current settings, so they go back to what the
    // first matrix was built from. With 30 degrees left in place the comparison would fail; the
    // half by half viewport alone would not matter, as its aspect is 4/3 too.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetFieldOfView(60.0f);
    camera->ResetProjectionMatrix();
    EXPECT_TRUE(camera->IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera->IsProjectionMatrixDirty());
    ExpectMatrixNear(camera->GetProjectionMatrix(), automatic);
}

TEST_F(CameraTest, CameraListFollowsEnabledAndActiveState)
{
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    EXPECT_EQ(m_Manager->GetCameras(), Ids({first, second}));

    first->SetEnabled(false);
    EXPECT_EQ(m_Manager->GetCameras(), Ids({second}));
    first->SetEnabled(true);
    // The camera that was enabled again goes behind the other one instead of returning to its old
    // place.
    EXPECT_EQ(m_Manager->GetCameras(), Ids({second, first}));

    // The camera component itself stays enabled here; an inactive game object is enough to take it
    // off the list.
    second->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(m_Manager->GetCameras(), Ids({first}));

    // Adding twice lists once; removing an unlisted camera changes nothing.
    m_Manager->AddCamera(*first);
    m_Manager->RemoveCamera(*second);
    EXPECT_EQ(m_Manager->GetCameras(), Ids({first}));

    // A destroyed camera leaves the list.
    Halvo::GameObject* gameObject = first->GetGameObjectPtr();
    // Detached before it is destroyed, so the game object is not left holding a pointer to a dead
    // component.
    gameObject->RemoveComponentAtIndex(0);
    DestroySingleObject(first);
    EXPECT_TRUE(m_Manager->GetCameras().empty());
}

TEST_F(CameraTest, DrawCamerasRendersInListOrderOffScreenFirst)
{
    SetCameraRenderCallback(&RecordRender);
    Camera* a = MakeCamera("a");
    Camera* b = MakeCamera("b");
    Camera* c = MakeCamera("c");
    RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
    m_Loose.push_back(target);
    target->SetWidth(16);
    target->SetHeight(16);
    b->SetTargetTexture(target);
    // Re-adding (as loading does) moves it to the off-screen list.
    m_Manager->AddCamera(*b);
    (void)a;
    (void)c;

    m_Manager->RenderOffscreenCameras();
    m_Manager->DrawCameras();
    // The name b appears once: the camera left the on-screen list when it was added again, so
    // DrawCameras does not render it a second time, and a and c keep their order.
    EXPECT_EQ(gRendered, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(CameraTest, DefaultRenderFillsThePixelRectOfTheDevice)
{
    HeadlessGfxDevice device(8, 4);
    SetGraphicsDevice(&device);
    // The window has the size of the device, so viewport fractions turn directly into device
    // pixels.
    m_Manager->SetWindowRect(Rectf(0, 0, 8, 4));
    Camera* camera = MakeCamera("left");
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    camera->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));

    m_Manager->DrawCameras();
    // The device is a local variable, so the global pointer to it is cleared before it goes out of
    // scope. The pixels are read from the object itself.
    SetGraphicsDevice(nullptr);

    const ColorRGBA32 red(255, 0, 0, 255);
    // Half of 8 by 4 in each direction is 4 by 2 pixels starting at 0, 0. Comparing the two truth
    // values checks both that these pixels are red and that no others are.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(device.GetPixel(x, y) == red, x < 4 && y < 2) << x << "," << y;
}

TEST_F(CameraTest, FlushCullersLogsOnlyWhileACullingPassRenders)
{
    LogCapture capture;
    Culler::FlushAll();
    EXPECT_TRUE(capture.Entries().empty());
    // Raise and lower must pair up. The depth belongs to no object of this test, so an unmatched
    // raise would make flushes in later tests log as well.
    RaiseRenderingDepth();
    Culler::FlushAll();
    LowerRenderingDepth();
    EXPECT_TRUE(capture.HasMessage("Flushing Culler but we havent completed rendering. Are you setting "
                                   "material.shader inside of a Render call?"));
}

TEST_F(CameraTest, CameraSettingsSurviveAWriteAndRead)
{
    Camera* source = MakeLooseCamera();
    source->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetOrthographic(true);
    source->SetOrthographicSize(7.0f);
    source->SetFieldOfView(45.0f);
    source->SetNear(0.5f);
    source->SetFar(80.0f);
    source->SetDepth(2.0f);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));

    // A new camera starts with other values, such as 60 for the field of view and 1000 for the far
    // plane, so a setting that was not transferred shows up below.
    Camera* copy = MakeLooseCamera();
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_FLOAT_EQ(copy->GetNormalizedViewportRect().y, 0.2f);
    EXPECT_FLOAT_EQ(copy->GetNormalizedViewportRect().height, 0.4f);
    EXPECT_TRUE(copy->IsOrthographic());
    EXPECT_FLOAT_EQ(copy->GetOrthographicSize(), 7.0f);
    EXPECT_FLOAT_EQ(copy->GetFieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(copy->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetFar(), 80.0f);
    EXPECT_FLOAT_EQ(copy->GetDepth(), 2.0f);
}

TEST_F(CameraTest, RendererMaterialsAndLightmapIndex)
{
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    m_Loose.push_back(renderer);
    EXPECT_EQ(renderer->GetMaterialCount(), 0);
    EXPECT_FALSE(renderer->HasLightmapIndex());
    EXPECT_EQ(renderer->GetLightmapIndex(), -1);

    PPtr<Halvo::Material> material;
    // Only the ID is stored and compared; the test never resolves it to a material.
    material.SetInstanceID(1234);
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(material, 2);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(renderer->GetMaterial(2).GetInstanceID(), 1234);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);
    // An index past the end answers with an empty reference, the same as the unassigned slot 0.
    EXPECT_EQ(renderer->GetMaterial(7).GetInstanceID(), 0);

    renderer->SetLightmapIndex(3);
    EXPECT_TRUE(renderer->HasLightmapIndex());
    EXPECT_EQ(renderer->GetLightmapIndex(), 3);
    {
        LogCapture capture;
        renderer->SetMaterial(material, -1);
        // The list does not grow by storing past it.
        renderer->SetMaterial(material, 3);
        renderer->SetLightmapIndex(300);
        // One entry for each refusal: index -1, index 3 in a list of three, and lightmap index
        // 300.
        EXPECT_EQ(capture.Entries().size(), 3u);
    }
    // A refused lightmap index leaves none.
    EXPECT_EQ(renderer->GetLightmapIndex(), -1);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    // Set again because the refused 300 also discarded the earlier 3, and the round trip below
    // needs an index other than -1 to prove anything.
    renderer->SetLightmapIndex(3);

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*renderer, data));
    MeshRenderer* copy = Make<MeshRenderer>(CLASS_MeshRenderer);
    m_Loose.push_back(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetLightmapIndex(), 3);
    ASSERT_EQ(copy->GetMaterialCount(), 3);
    EXPECT_EQ(copy->GetMaterial(2).GetInstanceID(), 1234);

    renderer->SetLightmapIndex(-1);
    EXPECT_FALSE(renderer->HasLightmapIndex());
}
TEST_F(CameraTest, DataStoredUnderTheOldOrthographicNameLoads)
{
    EXPECT_TRUE(IsAllowedNameConversion("Camera", "is ortho graphic", "orthographic"));
    Camera* source = Make<Camera>(CLASS_Camera);
    Camera* loaded = Make<Camera>(CLASS_Camera);
    ASSERT_TRUE(source && loaded);
    source->SetOrthographic(true);
    // Has to start out false, or the check after loading would pass without the field having been
    // read.
    ASSERT_FALSE(loaded->IsOrthographic());
    LogCapture log;
    oldfieldname::ReadFromFileWithOldFieldName(*source, *loaded, "orthographic", "is ortho graphic");
    EXPECT_TRUE(loaded->IsOrthographic());
    EXPECT_FALSE(log.HasMessage("Mismatched serialization")) << log.Console();
    // These two were never put into m_Loose, so the test destroys them itself.
    DestroySingleObject(source);
    DestroySingleObject(loaded);
}
} // namespace

namespace
{
// No corner is more than 1 unit from the origin, so where a shape is placed decides whether it is
// in view.
const Vector3f kTriangle[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
const uint16_t kTriangleIndices[] = {0, 1, 2};
} // namespace

class CameraDrawingTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Manager->SetWindowRect(Rectf(0, 0, 8, 8));
        SetGraphicsDevice(&m_Device);
        m_PreviousScene = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        // These cases check culling and the camera's steps through the flat-colour drawing.
        SetCameraRenderCallback(&DrawVisibleWithSolidColor);
    }
    // The globals point at members of this fixture, so they must be withdrawn before those members
    // are destroyed. The base teardown runs while m_Scene is still installed, so renderers that go
    // away during it still find the scene they joined; only then is the previous scene put back.
    void TearDown() override
    {
        SetSolidColorProgram(nullptr);
        SetGraphicsDevice(nullptr);
        CameraTest::TearDown();
        // Deletes any intermediate renderers that a test left in the scene.
        m_Scene.ClearIntermediateRenderers();
        SetSceneRendererList(m_PreviousScene);
    }

    // The player's frame: renderers join the scene, then the cameras cull and draw.
    void DrawFrame()
    {
        RenderManager::UpdateAllRenderers();
        m_Manager->DrawCameras();
    }

    // A mesh renderer; with triangles its mesh filter names a one-triangle mesh, else a mesh without any.
    Halvo::GameObject* MakeShape(const char* name, const Vector3f& position, bool withFilter, bool withTriangles)
    {
        Halvo::GameObject* gameObject = MakeObject(name, position);
        if (withFilter)
        {
            Mesh* mesh = Make<Mesh>(CLASS_Mesh);
            m_Loose.push_back(mesh);
            // The vertices are set in either case, so a mesh without triangles lacks its indices
            // and nothing else.
            mesh->SetVertices(kTriangle, 3);
            if (withTriangles)
                mesh->SetIndices(kTriangleIndices, 3, 0, kPrimitiveTriangles, kMeshIndices16Bit);
            MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
            gameObject->AttachComponent(*filter);
            filter->SetSharedMesh(mesh);
        }
        gameObject->AttachComponent(*Make<MeshRenderer>(CLASS_MeshRenderer));
        // Comes last, so the object becomes active with its mesh and renderer already in place.
        gameObject->Activate();
        return gameObject;
    }

    RecordingDevice m_Device;
    RecordingProgram m_Program;
    HalvoScene m_Scene;
    HalvoScene* m_PreviousScene = nullptr;
};

TEST_F(CameraDrawingTest, WorldToCameraFlipsZAfterTheTransform)
{
    Camera* camera = MakePlacedCamera(Vector3f(1.0f, 2.0f, -5.0f));
    // The point (1, 2, 0) less the camera position (1, 2, -5) is (0, 0, 5), and flipping z makes
    // it -5. The second point gives (1, 2, 0), which shows that x and y keep their sign.
    const Matrix4x4f view = camera->GetWorldToCameraMatrix();
    // A point in front of the camera lies at negative z in camera space.
    const Vector3f inFront = view.MultiplyPoint3(Vector3f(1.0f, 2.0f, 0.0f));
    EXPECT_NEAR(inFront.x, 0.0f, 1e-5f);
    EXPECT_NEAR(inFront.y, 0.0f, 1e-5f);
    EXPECT_NEAR(inFront.z, -5.0f, 1e-5f);
    const Vector3f rightUp = view.MultiplyPoint3(Vector3f(2.0f, 4.0f, -5.0f));
    EXPECT_NEAR(rightUp.x, 1.0f, 1e-5f);
    EXPECT_NEAR(rightUp.y, 2.0f, 1e-5f);
    EXPECT_NEAR(rightUp.z, 0.0f, 1e-5f);
    // Without a transform the camera stands at the origin.
    EXPECT_EQ(MakeLooseCamera()->GetWorldToCameraMatrix().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraDrawingTest, DrawsEachActiveMeshWithTrianglesThroughTheProgram)
{
    Camera* camera = MakePlacedCamera(Vector3f(0.0f, 0.0f, -5.0f));
    MakeShape("drawn", Vector3f(1.0f, 2.0f, 3.0f), true, true);
    // Each of the next three shapes misses one condition for being drawn: indices, a mesh filter,
    // or an active object.
    MakeShape("no triangles", Vector3f(), true, false);
    MakeShape("no filter", Vector3f(), false, false);
    Halvo::GameObject* inactive = MakeShape("inactive", Vector3f(), true, true);
    inactive->Deactivate(0);
    SetSolidColorProgram(&m_Program);

    DrawFrame();

    // An assertion rather than an expectation, because draws[0] is read straight after it.
    ASSERT_EQ(m_Device.draws.size(), 1u);
    const RecordedDraw& draw = m_Device.draws[0];
    EXPECT_EQ(draw.indices, std::vector<uint16_t>(kTriangleIndices, kTriangleIndices + 3));
    EXPECT_EQ(draw.indexCount, 3u);
    EXPECT_EQ(draw.vertexCount, 3u);
    EXPECT_EQ(draw.vertices[1], kTriangle[1]);
    EXPECT_EQ(draw.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.vertexSource, kShaderChannelVertex);
    EXPECT_EQ(draw.world.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    ExpectMatrixNear(draw.view, camera->GetWorldToCameraMatrix());
    ExpectMatrixNear(draw.projection, camera->GetProjectionMatrix());
    // The device fills the program's own built-ins while it draws, and the default ones afterwards.
    EXPECT_EQ(draw.builtinIndices, &m_Program.GetBuiltinIndices());
    EXPECT_EQ(m_Device.GetBuiltinParamIndices(1), &m_Device.GetDefaultBuiltinParamIndices());
    // The drawn mesh keeps its one buffer for the next frame.
    EXPECT_EQ(m_Device.created, 1);
    EXPECT_EQ(m_Device.deleted, 0);
    ASSERT_EQ(m_Program.colors.size(), 1u);
    EXPECT_EQ(m_Program.colors[0], GetStandInMeshColor());

    // Opaque, depth tested and writing, culling nothing.
    ASSERT_NE(m_Device.GetAppliedBlendState(), nullptr);
    EXPECT_EQ(m_Device.GetAppliedBlendState()->sourceState.srcBlend, kBlendOne);
    EXPECT_EQ(m_Device.GetAppliedBlendState()->sourceState.dstBlend, kBlendZero);
    ASSERT_NE(m_Device.GetAppliedDepthState(), nullptr);
    EXPECT_EQ(m_Device.GetAppliedDepthState()->sourceState.depthWrite, 1);
    EXPECT_EQ(m_Device.GetAppliedDepthState()->sourceState.depthFunc, kFuncLEqual);
    ASSERT_NE(m_Device.GetAppliedRasterState(), nullptr);
    EXPECT_EQ(m_Device.GetAppliedRasterState()->sourceState.cullMode, kCullOff);
}

TEST_F(CameraDrawingTest, WithoutABindableProgramMeshesAreNotDrawn)
{
    MakePlacedCamera(Vector3f(0.0f, 0.0f, -5.0f));
    MakeShape("shape", Vector3f(), true, true);

    DrawFrame();
    // No program is installed for the first frame, and not even a vertex buffer is made for the
    // mesh.
    EXPECT_EQ(m_Device.created, 0);

    // In the second frame there is a program, but its Bind answers false, which must have the same
    // result.
    m_Program.bindable = false;
    SetSolidColorProgram(&m_Program);
    DrawFrame();
    EXPECT_EQ(m_Device.created, 0);
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_EQ(m_Device.GetBuiltinParamIndices(1), &m_Device.GetDefaultBuiltinParamIndices());
    // The clear still happens.
    EXPECT_EQ(m_Device.GetClearCount(), 2);
}

namespace
{
// A one-frame renderer with a fixed box that notes each draw with the device's world matrix, and its own
// deletion.
class DrawnIntermediateRenderer : public IntermediateRenderer
{
public:
    // The log is kept by reference and written to by the destructor as well, so it has to outlive
    // the renderer. The extent of 0.5 makes a box one unit wide around the center.
    DrawnIntermediateRenderer(const Vector3f& center, std::vector<std::string>& log, const char* name)
        : m_Box(center, Vector3f(0.5f, 0.5f, 0.5f)), m_Log(log), m_Name(name)
    {
    }
    ~DrawnIntermediateRenderer() override { m_Log.push_back(m_Name + " deleted"); }
    // Draws no geometry. Reading the device's world matrix at this moment shows whether the caller
    // set this renderer's transform before calling it.
    void Render(int, const ChannelAssignments&) override
    {
        GfxDevice* device = GetGraphicsDevice();
        m_Log.push_back(m_Name + " drawn");
        if (device != nullptr)
            drawnAt.push_back(device->GetWorldMatrix().GetPosition());
    }
    // The local box sits at the origin and the matrix moves it to the center, so the two agree
    // with the world box. A center of (1, 0, 0) gives a world box from 0.5 to 1.5 in x.
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(m_Box.GetCenter());
        m_TransformInfo.worldAABB = m_Box;
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), m_Box.GetExtent());
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = 0;
    }
    int GetMaterialCount() const override { return 0; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(); }

    // Shared by all instances, so a test has to clear it before use.
    static std::vector<Vector3f> drawnAt;

private:
    AABB m_Box;
    std::vector<std::string>& m_Log;
    std::string m_Name;
};
std::vector<Vector3f> DrawnIntermediateRenderer::drawnAt;
} // namespace

// Only what the culler kept is drawn, in the order of the camera's visible list.
TEST_F(CameraDrawingTest, DrawsTheCulledVisibleListInItsOrder)
{
    Camera* camera = MakePlacedCamera(Vector3f(0.0f, 0.0f, -5.0f));
    // The camera at z -5 looks towards larger z. At distance 8, with the default 60 degrees and
    // the square window, the view reaches about 4.6 to either side, so x 0.5 is inside and x 200
    // outside. The shape at z -20 is behind the camera, and z 2000 lies past the default far plane
    // at 1000.
    MakeShape("first", Vector3f(0.5f, 0.0f, 3.0f), true, true);
    MakeShape("behind", Vector3f(0.0f, 0.0f, -20.0f), true, true);
    MakeShape("aside", Vector3f(200.0f, 0.0f, 3.0f), true, true);
    MakeShape("beyond far", Vector3f(0.0f, 0.0f, 2000.0f), true, true);
    MakeShape("second", Vector3f(-0.5f, 0.0f, 2.0f), true, true);
    Halvo::GameObject* hidden = MakeShape("other layer", Vector3f(0.0f, 0.0f, 3.0f), true, true);
    hidden->SetLayer(5);
    // Bit n of the mask stands for layer n. This clears bit 5 alone, so shapes on other layers
    // remain visible.
    camera->SetCullingMask(~(1u << 5));
    SetSolidColorProgram(&m_Program);

    DrawFrame();

    const VisibleRendererList& visible = camera->GetVisibleRenderers();
    ASSERT_EQ(visible.size(), 2u);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    // No two shapes share a position, so comparing positions is enough to tell that draw i belongs
    // to entry i.
    for (size_t i = 0; i < visible.size(); ++i)
        EXPECT_EQ(m_Device.draws[i].world.GetPosition(), visible[i].transformInfo.worldMatrix.GetPosition()) << i;
    // The two in view, whichever order the scene holds them in.
    const Vector3f a = m_Device.draws[0].world.GetPosition();
    const Vector3f b = m_Device.draws[1].world.GetPosition();
    EXPECT_TRUE((a == Vector3f(0.5f, 0.0f, 3.0f) && b == Vector3f(-0.5f, 0.0f, 2.0f)) ||
                (b == Vector3f(0.5f, 0.0f, 3.0f) && a == Vector3f(-0.5f, 0.0f, 2.0f)));
}

// A camera's own intermediate renderers are culled and drawn by it alone and deleted after its render;
// the scene's are drawn by every camera and live until the end of the frame.
TEST_F(CameraDrawingTest, IntermediateRenderersDrawWithTheirCameraAndGoAfterIt)
{
    std::vector<std::string> log;
    DrawnIntermediateRenderer::drawnAt.clear();
    Camera* first = MakePlacedCamera(Vector3f(0.0f, 0.0f, -5.0f), "first");
    Camera* second = MakePlacedCamera(Vector3f(0.0f, 0.0f, -5.0f), "second");
    // The higher depth makes this camera render later, when the first camera's own renderers have
    // already been deleted.
    second->SetDepth(1.0f);
    first->AddIntermediateRenderer(*HALVO_NEW(DrawnIntermediateRenderer, kMemRenderer)(Vector3f(1, 0, 0), log, "own"));
    // At z -50 this one is behind the camera, so it is culled. It must be deleted after the render
    // all the same.
    first->AddIntermediateRenderer(
        *HALVO_NEW(DrawnIntermediateRenderer, kMemRenderer)(Vector3f(0, 0, -50), log, "own behind"));
    m_Scene.AddIntermediateRenderer(*HALVO_NEW(DrawnIntermediateRenderer, kMemRenderer)(Vector3f(0, 1, 0), log, "shared"));
    SetSolidColorProgram(&m_Program);

    DrawFrame();

    // The first camera draws the shared renderer and its own visible one, then deletes both of its
    // own. The second camera, from the same position, draws only the shared one.
    EXPECT_EQ(log, (std::vector<std::string>{"shared drawn", "own drawn", "own deleted", "own behind deleted",
                                             "shared drawn"}));
    ASSERT_EQ(DrawnIntermediateRenderer::drawnAt.size(), 3u);
    // The draws were shared, own, shared, so index 1 is the camera's own renderer.
    EXPECT_EQ(DrawnIntermediateRenderer::drawnAt[1], Vector3f(1, 0, 0));
    EXPECT_TRUE(first->GetIntermediateRenderers().empty());
    // The shared renderer's destructor writes to the local log, so it has to go while the log
    // still exists; waiting for TearDown would be too late.
    m_Scene.ClearIntermediateRenderers();
    EXPECT_EQ(log.back(), "shared deleted");
}
