// The case host of the floor: the game scenes' host (tests/Managed/GameSceneCaseHost.h) with the start-up
// manager's server and keyboard.
// HalvoCases.FloorCaseHost::AddTextResource and ::AddObjectResource put assets under a resource path,
// ::UserRoot answers the run's user folder; HalvoCases.FloorExtrasHost::OneShots and ::OneShotClips tell a
// source's one-shots, ::UseDevice stands the case on a device by its model, ::INTERNAL_Velocity reads a body.

#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/Managed/FloorCases/LauncherHostServices.h"
#include "tests/Managed/GameSceneCaseHost.h"

namespace
{
// The device the case stands on, by its hardware model; the empty text restores the default one.
void FloorExtrasHost_UseDevice(MonoString* model)
{
    const std::string text = model != nullptr ? ScriptingStringToUTF8(model) : std::string();
    if (text.empty())
    {
        ResetDeviceProfile();
        return;
    }
    DeviceProfile profile = GetDeviceProfile();
    profile.model = text;
    SetDeviceProfile(profile);
}

// And a body's velocity, which scripts can only set.
void FloorExtrasHost_Velocity(ScriptingObjectWrapper* body, Vector3f* out)
{
    Rigidbody* native = dynamic_cast<Rigidbody*>(WrapperToObject(body));
    *out = native != nullptr ? native->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

class ManagedFloorCaseHost : public GameSceneCaseHost
{
protected:
    void SetUp() override
    {
        SetUpGameScene("floor-cases");
        if (HasFatalFailure())
            return;
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoCases.FloorCaseHost::AddTextResource",
                                   reinterpret_cast<void*>(&GameSceneServices::AddTextResource));
            mono_add_internal_call("HalvoCases.FloorCaseHost::AddObjectResource",
                                   reinterpret_cast<void*>(&GameSceneServices::AddObjectResource));
            mono_add_internal_call("HalvoCases.FloorCaseHost::UserRoot",
                                   reinterpret_cast<void*>(&GameSceneServices::UserRoot));
            // The start-up and menu cases.
            RegisterLauncherHostServices();
            mono_add_internal_call("HalvoCases.FloorExtrasHost::OneShots",
                                   reinterpret_cast<void*>(&GameSceneServices::OneShots));
            mono_add_internal_call("HalvoCases.FloorExtrasHost::OneShotClips",
                                   reinterpret_cast<void*>(&GameSceneServices::OneShotClips));
            mono_add_internal_call("HalvoCases.FloorExtrasHost::UseDevice",
                                   reinterpret_cast<void*>(&FloorExtrasHost_UseDevice));
            mono_add_internal_call("HalvoCases.FloorExtrasHost::INTERNAL_Velocity",
                                   reinterpret_cast<void*>(&FloorExtrasHost_Velocity));
        }
    }

    void TearDown() override
    {
        // The start-up and menu cases' downloads end before the engine goes.
        StopLauncherHostServices();
        TearDownGameScene();
    }
};
} // namespace

TEST_F(ManagedFloorCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
