#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Material.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Serialize/OldFieldNameFile.h"

namespace
{
std::vector<std::string> gRendered;

void RecordRender(Camera& camera)
{
    gRendered.push_back(camera.GetName());
}

template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

class CameraTest : public ManagerTest
{
protected:
    CameraTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, nullptr,
                        &Behaviour::CleanupClass},
                       {CLASS_RenderManager, &RegisterClass_RenderManager},
                       {CLASS_Camera, &RegisterClass_Camera},
                       {CLASS_Renderer, &RegisterClass_Renderer},
                       {CLASS_MeshRenderer, &RegisterClass_MeshRenderer}},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Manager = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        gRendered.clear();
    }

    void TearDown() override
    {
        SetCameraRenderCallback(nullptr);
        for (Halvo::GameObject* gameObject : m_GameObjects)
        {
            while (gameObject->GetComponentCount() > 0)
            {
                Halvo::Component* component = gameObject->GetComponentAtIndex(0);
                gameObject->RemoveComponentAtIndex(0);
                DestroySingleObject(component);
            }
            DestroySingleObject(gameObject);
        }
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        DestroySingleObject(m_Manager);
        EXPECT_EQ(GetRenderManagerPtr(), nullptr);
        ManagerTest::TearDown();
    }

    // A camera on an active game object of its own, so it joins the render manager.
    Camera* MakeCamera(const char* name)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        gameObject->SetName(name);
        gameObject->Activate();
        Camera* camera = Make<Camera>(CLASS_Camera);
        gameObject->AttachComponent(*camera);
        return camera;
    }

    Camera* MakeLooseCamera()
    {
        Camera* camera = Make<Camera>(CLASS_Camera);
        m_Loose.push_back(camera);
        return camera;
    }

    std::vector<InstanceID> Ids(std::initializer_list<Camera*> cameras)
    {
        std::vector<InstanceID> ids;
        for (Camera* camera : cameras)
            ids.push_back(camera->GetInstanceID());
        return ids;
    }

    RenderManager* m_Manager = nullptr;
    std::vector<Halvo::GameObject*> m_GameObjects;
    std::vector<Object*> m_Loose;
};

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
    const Case cases[] = {
        {Rectf(0, 0, 800, 600), Rectf(0, 0, 1, 1), Rectf(0, 0, 800, 600)},
        {Rectf(0, 0, 800, 600), Rectf(0.5f, 0.25f, 0.5f, 0.5f), Rectf(400, 150, 400, 300)},
        {Rectf(10, 20, 640, 480), Rectf(0, 0, 0.5f, 1), Rectf(10, 20, 320, 480)},
        // Parts outside 0..1 are cut off; a viewport wholly outside is empty.
        {Rectf(0, 0, 800, 600), Rectf(-0.5f, 0.5f, 1, 1), Rectf(0, 300, 400, 300)},
        {Rectf(0, 0, 800, 600), Rectf(1.5f, 0, 1, 1), Rectf(800, 0, 0, 600)},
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
    // An empty rectangle answers aspect 1 rather than dividing by zero.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
}

TEST_F(CameraTest, AutomaticProjectionFollowsSettingsAndPixelAspect)
{
    Camera* camera = MakeLooseCamera();
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 800.0f / 600.0f, 0.3f, 1000.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);
    EXPECT_FALSE(camera->IsProjectionMatrixDirty());

    // Half the width: the aspect is recomputed from the new pixel rectangle.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_TRUE(camera->IsProjectionMatrixDirty());
    EXPECT_TRUE(camera->IsWorldToClipMatrixDirty());
    expected.SetPerspective(60.0f, 400.0f / 600.0f, 0.3f, 1000.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    camera->SetNear(1.0f);
    camera->SetFar(50.0f);
    const float aspect = 400.0f / 600.0f;
    expected.SetOrtho(-5.0f * aspect, 5.0f * aspect, -5.0f, 5.0f, 1.0f, 50.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);
}

TEST_F(CameraTest, ExplicitProjectionStaysUntilReset)
{
    Camera* camera = MakeLooseCamera();
    Matrix4x4f automatic = camera->GetProjectionMatrix();
    Matrix4x4f explicitMatrix;
    explicitMatrix.SetOrtho(-1, 1, -1, 1, 0, 10);
    explicitMatrix.Get(0, 2) += 0.25f;

    camera->SetProjectionMatrix(explicitMatrix);
    EXPECT_FALSE(camera->IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera->IsWorldToClipMatrixDirty());
    // Changes that would redo the automatic projection leave the explicit one alone.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    camera->SetFieldOfView(30.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), explicitMatrix);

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
    EXPECT_EQ(m_Manager->GetCameras(), Ids({second, first}));

    second->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(m_Manager->GetCameras(), Ids({first}));

    // Adding twice lists once; removing an unlisted camera changes nothing.
    m_Manager->AddCamera(*first);
    m_Manager->RemoveCamera(*second);
    EXPECT_EQ(m_Manager->GetCameras(), Ids({first}));

    // A destroyed camera leaves the list.
    Halvo::GameObject* gameObject = first->GetGameObjectPtr();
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
    b->SetOffScreen(true);
    (void)a;
    (void)c;

    m_Manager->RenderOffScreenCameras();
    m_Manager->DrawCameras();
    EXPECT_EQ(gRendered, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(CameraTest, DefaultRenderFillsThePixelRectOfTheDevice)
{
    HeadlessGfxDevice device(8, 4);
    SetGraphicsDevice(&device);
    m_Manager->SetWindowRect(Rectf(0, 0, 8, 4));
    Camera* camera = MakeCamera("left");
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    camera->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));

    m_Manager->DrawCameras();
    SetGraphicsDevice(nullptr);

    const ColorRGBA32 red(255, 0, 0, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(device.GetPixel(x, y) == red, x < 4 && y < 2) << x << "," << y;
}

TEST_F(CameraTest, FlushCullersLogsOnlyWhileACullingPassRenders)
{
    LogCapture capture;
    FlushCullers();
    EXPECT_TRUE(capture.Entries().empty());
    SetCullingPassRendering(true);
    FlushCullers();
    SetCullingPassRendering(false);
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
    material.SetInstanceID(1234);
    renderer->SetMaterial(material, 2);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(renderer->GetMaterial(2).GetInstanceID(), 1234);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);
    EXPECT_EQ(renderer->GetMaterial(7).GetInstanceID(), 0);

    renderer->SetLightmapIndex(3);
    EXPECT_TRUE(renderer->HasLightmapIndex());
    EXPECT_EQ(renderer->GetLightmapIndex(), 3);
    {
        LogCapture capture;
        renderer->SetMaterial(material, -1);
        renderer->SetLightmapIndex(300);
        EXPECT_EQ(capture.Entries().size(), 2u);
    }
    EXPECT_EQ(renderer->GetLightmapIndex(), 3);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);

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
    ASSERT_FALSE(loaded->IsOrthographic());
    LogCapture log;
    oldfieldname::ReadFromFileWithOldFieldName(*source, *loaded, "orthographic", "is ortho graphic");
    EXPECT_TRUE(loaded->IsOrthographic());
    EXPECT_FALSE(log.HasMessage("Mismatched serialization")) << log.Console();
    DestroySingleObject(source);
    DestroySingleObject(loaded);
}
} // namespace
