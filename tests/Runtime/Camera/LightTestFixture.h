/*
 * Supplies the device and the object factory that the light tests build on. Make creates an object
 * by class ID and stores its instance ID, and the more specific makers go through it, so TearDown
 * can look up what is still alive. SetUp saves the process-wide state before it installs m_Device.
 * TearDown works in a fixed order: components come off, objects go, built-in tables are cleaned
 * up, the device is detached, and then the saved state is written back. Tests read what a light
 * sent from the vectors in m_Device.
 */
#pragma once
// The set-up the light and render-settings suites share: the classes of game objects, transforms,
// textures, lights and render settings registered and initialised, a headless device that records the
// light, ambient and light-switch calls, and the objects a test makes, destroyed after it. The colour
// space, the device caps, the global keywords and the built-in tables are put back afterwards.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/QualitySettings.h"
#include "core-math/ColorSpace.h"
#include "tests/ManagerTest.h"

class LightingDevice : public HeadlessGfxDevice
{
public:
    // The record is held by value, so an earlier entry keeps its numbers when the light later
    // rebuilds its own record.
    struct LightCall
    {
        int index;
        GfxVertexLight record;
    };

    LightingDevice() : HeadlessGfxDevice(64, 64) {}

    void SetLight(int index, const GfxVertexLight& record) override { lights.push_back({index, record}); }
    // Replaces the four values on each call, so only the latest ambient is kept; an empty vector
    // means the call never came. The light and switch-off calls are appended instead, in call
    // order.
    void SetAmbient(const float values[4]) override { ambient.assign(values, values + 4); }
    void DisableLights(int start) override { disabledFrom.push_back(start); }

    std::vector<LightCall> lights;
    std::vector<float> ambient;
    std::vector<int> disabledFrom;
};

class LightFixture : public ManagerTest
{
protected:
    // After the class ID and register function, an entry may name initialise, post-initialise and
    // cleanup callbacks, in that order. Behaviour passes nullptr to skip the middle one.
    LightFixture()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, nullptr,
                        &Behaviour::CleanupClass},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_Texture, &RegisterClass_Texture},
                       {CLASS_Texture2D, &RegisterClass_Texture2D},
                       {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                       {CLASS_Light, &RegisterClass_Light, &Light::InitializeClass},
                       {CLASS_RenderSettings, &RegisterClass_RenderSettings, &RenderSettings::InitializeClass,
                        &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass},
                       {&RegisterClassCallbacks_QualitySettings}},
                      ClassStage::kPostInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
        m_SavedColorSpace = GetActiveColorSpace();
        m_SavedKeywords = Glazework::GetGlobalKeywordSet();
        // Gamma is the base state, in which a light's colour reaches the final colour unconverted;
        // a test that needs linear switches by itself.
        SetActiveColorSpace(kGammaColorSpace);
        SetGraphicsDevice(&m_Device);
    }

    void TearDown() override
    {
        // Game objects let go of their components first, so each goes on its own.
        for (InstanceID id : m_Made)
        {
            // Null when the test has already destroyed the object, which is why IDs are stored and
            // not pointers.
            Object* object = Object::FindLoadedObjectByID(id);
            if (object == nullptr || object->GetClassID() != CLASS_GameObject)
                continue;
            Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(object);
            gameObject->Deactivate(0);
            // Removing index 0 moves the rest down, so the loop ends once the count reaches zero.
            while (gameObject->GetComponentCount() > 0)
                gameObject->RemoveComponentAtIndex(0);
        }
        // Newest first: for a placed light that is the light, then its transform, then the game
        // object.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::FindLoadedObjectByID(*it))
                DestroySingleObject(object);
        m_Made.clear();
        CleanupBuiltinResources();
        CleanupBuiltinTextures();
        // The device is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        SetActiveColorSpace(m_SavedColorSpace);
        Glazework::SetGlobalKeywordSet(m_SavedKeywords);
        ManagerTest::TearDown();
    }

    // The cast is unchecked: classID must be the ID of T or of a class derived from it.
    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    // A reset light on no game object.
    Light* MakeLight(int type)
    {
        Light* light = Make<Light>(CLASS_Light);
        light->Reset();
        light->SetType(type);
        return light;
    }

    // A reset light on an active game object whose transform stands at the position.
    Light* MakePlacedLight(int type, const Vector3f& position)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        transform->SetLocalPosition(position);
        Light* light = Make<Light>(CLASS_Light);
        light->Reset();
        light->SetType(type);
        gameObject->AttachComponent(*light);
        // Activation comes last, so the light joins the light manager's list with its type set and
        // its transform already in position.
        gameObject->Activate();
        return light;
    }

    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1);
        return texture;
    }

    // The settings in their slot, at their defaults.
    RenderSettings* MakeSettings()
    {
        RenderSettings* settings = Make<RenderSettings>(CLASS_RenderSettings);
        settings->Reset();
        SetManagerInTable(ManagerTable::kRenderSettings, settings);
        return settings;
    }

    // Puts a texture into the built-in resources under the name.
    void AddBuiltinTexture(const char* name, Texture2D& texture)
    {
        BuiltinResourceTable& table = GetResourceManager();
        // The number is taken from the size before the insert, so the first entry of an empty
        // table gets 1. The entry goes in at the back and the sort below restores the table's
        // order.
        table.resources.push_back({name, CLASS_Texture2D, static_cast<int32_t>(table.resources.size() + 1),
                                   texture.GetInstanceID()});
        std::sort(table.resources.begin(), table.resources.end());
        table.initialised = true;
    }

    LightingDevice m_Device;

private:
    std::vector<InstanceID> m_Made;
    GraphicsCaps m_SavedCaps;
    int m_SavedColorSpace = kGammaColorSpace;
    ShaderKeywordSet m_SavedKeywords = 0;
};
