#pragma once
// The set-up the camera suites share: the classes of cameras, renderers and meshes registered and
// initialised, a render manager in its slot with an 800 x 600 window, and the game objects and loose
// objects a test makes, destroyed after it (game objects with their components; ones the test destroyed
// itself are skipped).

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "tests/GameObjectTeardown.h"
#include "tests/ManagerTest.h"

namespace cameratest
{
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}
} // namespace cameratest

class CameraFixture : public ManagerTest
{
protected:
    // Extra classes of a suite (its own test components) are registered beside the shared ones.
    explicit CameraFixture(std::initializer_list<TestClass> extraClasses = {})
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, nullptr,
                        &Behaviour::CleanupClass},
                       {CLASS_RenderManager, &RegisterClass_RenderManager},
                       {CLASS_Camera, &RegisterClass_Camera, &Camera::InitializeClass},
                       {CLASS_Renderer, &RegisterClass_Renderer},
                       {CLASS_MeshRenderer, &RegisterClass_MeshRenderer},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_MeshFilter, &RegisterClass_MeshFilter},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_Mesh, &RegisterClass_Mesh},
                       {CLASS_Texture, &RegisterClass_Texture},
                       {CLASS_RenderTexture, &RegisterClass_RenderTexture}},
                      ClassStage::kInitialized)
    {
        if (extraClasses.size() > 0)
            RegisterTestClasses(extraClasses, ClassStage::kInitialized);
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Manager = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    }

    void TearDown() override
    {
        SetCameraRenderCallback(nullptr);
        std::vector<Halvo::GameObject*> remaining;
        for (Halvo::GameObject* gameObject : m_GameObjects)
        {
            if (Object::FindLoadedObjectByID(gameObject->GetInstanceID()) != nullptr)
                remaining.push_back(gameObject);
        }
        DestroyTestGameObjects(remaining);
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        DestroySingleObject(m_Manager);
        EXPECT_EQ(GetRenderManagerPtr(), nullptr);
        ManagerTest::TearDown();
    }

    template <class T> T* Make(int classID) { return cameratest::Make<T>(classID); }

    // A game object with a reset transform at the position, not yet active.
    Halvo::GameObject* MakeObject(const char* name, const Vector3f& position)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        gameObject->SetName(name);
        Transform* transform = Make<Transform>(CLASS_Transform);
        // Unit scale and no rotation; a transform fresh from the factory has scale 0.
        transform->Reset();
        gameObject->AttachComponent(*transform);
        transform->SetLocalPosition(position);
        return gameObject;
    }

    // An enabled (or disabled) camera of the given depth on an active game object of its own, so it joins
    // the render manager.
    Camera* MakeCamera(const char* name, float depth = 0.0f, bool enabled = true)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        gameObject->SetName(name);
        gameObject->Activate();
        Camera* camera = Make<Camera>(CLASS_Camera);
        camera->Reset();
        camera->SetDepth(depth);
        if (!enabled)
            camera->SetEnabled(false);
        gameObject->AttachComponent(*camera);
        return camera;
    }

    // A camera on an active game object with a transform at the position.
    Camera* MakePlacedCamera(const Vector3f& position, const char* name = "camera")
    {
        Halvo::GameObject* gameObject = MakeObject(name, position);
        gameObject->Activate();
        Camera* camera = Make<Camera>(CLASS_Camera);
        gameObject->AttachComponent(*camera);
        return camera;
    }

    // A camera on no game object: never in the render manager.
    Camera* MakeLooseCamera()
    {
        Camera* camera = Make<Camera>(CLASS_Camera);
        m_Loose.push_back(camera);
        return camera;
    }

    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
        m_Loose.push_back(target);
        target->SetWidth(width);
        target->SetHeight(height);
        return target;
    }

    static std::vector<InstanceID> Ids(std::initializer_list<Camera*> cameras)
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
