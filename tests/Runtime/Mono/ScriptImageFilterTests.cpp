// Script behaviours as the camera's image filters: a filter joins its camera while enabled, and
// OnRenderImage runs after Start with both textures.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptHookJournal.h"

using Halvo::GameObject;

namespace
{
// Kept at namespace scope so that the hook lambdas can reach it without capturing anything. It
// outlives each test, which is why SetUp clears it.
std::vector<std::string> gHookCalls;

std::string HookCalls()
{
    return TakeHookCalls(gHookCalls);
}
} // namespace
// ---------------------------------------------------------------------------------------------------
// Image filters

class ImageFilterTest : public ScriptBehaviourTest
{
protected:
    // Replaces the subsystem hooks with ones that only note their calls, so these tests see when a
    // filter would join or leave without a real filter list being changed.
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        MonoBehaviourSubsystemHooks hooks;
        // Notes the script class and whether the component handed over really is a camera, for
        // example "add ImageFilter camera".
        hooks.addImageFilter = [](MonoBehaviour& behaviour, Halvo::Component& camera) {
            gHookCalls.push_back("add " + std::string(behaviour.GetScriptClassNameOfBehaviour()) +
                                 (camera.GetClassID() == CLASS_Camera ? " camera" : " other"));
        };
        hooks.removeImageFilter = [](MonoBehaviour& behaviour, Halvo::Component&) {
            gHookCalls.push_back("remove " + behaviour.GetScriptClassNameOfBehaviour());
        };
        SetMonoBehaviourSubsystemHooks(hooks);
        gHookCalls.clear();
    }
    void TearDown() override
    {
        // Default hooks go back in before the base tear-down, so that nothing it destroys is still
        // noted in the list.
        SetMonoBehaviourSubsystemHooks(MonoBehaviourSubsystemHooks());
        ScriptBehaviourTest::TearDown();
    }

    // Puts the script on a game object the caller already has, because a filter and its camera
    // must share one. Null if no behaviour could be made.
    MonoBehaviour* AddTo(GameObject& gameObject, const char* className)
    {
        std::string error;
        return dynamic_cast<MonoBehaviour*>(
            ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript(className), &error));
    }
};

TEST_F(ImageFilterTest, FilterJoinsTheCameraWhileEnabled)
{
    GameObject& withCamera = NewGameObject("camera");
    std::string error;
    // The camera has to be there before the script is added: the filter joins while it is being
    // added, as the first note shows.
    ASSERT_NE(ProduceComponent(withCamera, CLASS_Camera, nullptr, &error), nullptr) << error;
    MonoBehaviour* filter = AddTo(withCamera, "ImageFilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(HookCalls(), "add ImageFilter camera");
    // Disabling and enabling go through the same two hooks as adding does, so each switch leaves
    // exactly one note.
    filter->SetEnabled(false);
    EXPECT_EQ(HookCalls(), "remove ImageFilter");
    filter->SetEnabled(true);
    EXPECT_EQ(HookCalls(), "add ImageFilter camera");

    // No OnRenderImage, or no camera: no filter.
    ASSERT_NE(AddTo(withCamera, "StartWithoutUpdate"), nullptr);
    GameObject& plain = NewGameObject("plain");
    ASSERT_NE(AddTo(plain, "ImageFilter"), nullptr);
    EXPECT_EQ(HookCalls(), "");
}

TEST_F(ImageFilterTest, RenderImageRunsStartOnceAndHandsOverBothTextures)
{
    GameObject& withCamera = NewGameObject("camera");
    std::string error;
    ASSERT_NE(ProduceComponent(withCamera, CLASS_Camera, nullptr, &error), nullptr) << error;
    MonoBehaviour* filter = AddTo(withCamera, "ImageFilter");
    ASSERT_NE(filter, nullptr);
    // Bare managed objects are enough here, as the script's notes only tell a texture from null.
    // No native texture stands behind them.
    MonoObject* source = NewManaged(m_Mono->GetCommonClasses().renderTexture);
    MonoObject* destination = NewManaged(m_Mono->GetCommonClasses().renderTexture);
    // No frame has run yet, so Start is still outstanding and is delivered by this call, ahead of
    // OnRenderImage. The second call below finds it done and notes the image alone. A null
    // destination reaches the script as null.
    filter->CallOnRenderImage(source, nullptr);
    EXPECT_EQ(Journal(), "Start image src null");
    filter->CallOnRenderImage(source, destination);
    EXPECT_EQ(Journal(), "image src dst");
    // A script without the method is not called.
    MonoBehaviour* other = AddTo(withCamera, "StartWithoutUpdate");
    Journal();
    // The outstanding Start is delivered even though the script has no OnRenderImage, so "Start"
    // is the only note.
    other->CallOnRenderImage(source, destination);
    EXPECT_EQ(Journal(), "Start");
}

// With the host's own hooks a script with OnRenderImage is a filter of the camera on its game object.
class ScriptImageFilterTest : public ScriptBehaviourTest
{
protected:
    // Googletest constructs the fixture before it calls SetUp, so the classes are requested before
    // the base set-up runs. The test needs them to create a RenderTexture by its class ID.
    ScriptImageFilterTest()
    {
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_RenderTexture, &RegisterClass_RenderTexture}},
                            ClassStage::kInitialized);
    }
};

// Follows one filter through the camera's real list: it joins when added, leaves when disabled,
// joins again when enabled, is called through its entry, and leaves when its game object is
// deactivated.
TEST_F(ScriptImageFilterTest, OnRenderImageJoinsTheCamerasFiltersAndReceivesTheTextures)
{
    GameObject& gameObject = NewGameObject("camera");
    std::string error;
    Camera* camera = dynamic_cast<Camera*>(ProduceComponent(gameObject, CLASS_Camera, nullptr, &error));
    ASSERT_NE(camera, nullptr) << error;
    // A reference to the camera's own list, not a copy, so each check below sees the current state
    // without fetching it again.
    const std::vector<ImageFilterEntry>& filters = camera->GetRenderLoopContext().GetImageFilters().GetFinalFilters();
    MonoBehaviour* filter =
        dynamic_cast<MonoBehaviour*>(ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript("ImageFilter"), &error));
    ASSERT_NE(filter, nullptr) << error;
    // Asserted rather than expected, because the next lines read the first entry and would run
    // past the end of an empty list.
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].behaviour, filter);
    EXPECT_FALSE(filters[0].opaque);
    EXPECT_FALSE(filters[0].transformsToLDR);
    filter->SetEnabled(false);
    EXPECT_TRUE(filters.empty());
    filter->SetEnabled(true);
    ASSERT_EQ(filters.size(), 1u);

    // A native texture this time, unlike the managed objects in the tests above: the entry's
    // callback takes native textures, and the script still has to receive a managed one. The test
    // owns it and destroys it below.
    RenderTexture* source = static_cast<RenderTexture*>(
        Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
    Journal();
    // Nothing is rendered, so the entry's callback is called by hand with the behaviour stored
    // beside it. As with a direct call, the outstanding Start comes first and the null destination
    // stays null.
    filters[0].callback(filters[0].behaviour, source, nullptr);
    EXPECT_EQ(Journal(), "Start image src null");
    DestroySingleObject(source);
    // Leaving the managers with its game object takes it out of the list.
    gameObject.Deactivate(0);
    // The behaviour itself was never disabled here; deactivating its game object is enough to
    // empty the list.
    EXPECT_TRUE(filters.empty());
}
