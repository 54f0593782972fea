// The case host of the serving scene and the result overlay: the game scenes' host
// (tests/Managed/GameSceneCaseHost.h).
// HalvoCases.MiniGameHost::AddObjectResource puts an object under a resource path, ::MarkAsPrefab makes a
// hierarchy persistent as a loaded prefab is, ::OneShots counts a source's one-shots, ::UserRoot answers the
// run's user folder.

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>

#include "tests/Managed/GameSceneCaseHost.h"

namespace
{
class ManagedMiniGameCaseHost : public GameSceneCaseHost
{
protected:
    void SetUp() override
    {
        SetUpGameScene("minigame-cases");
        if (HasFatalFailure())
            return;
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoCases.MiniGameHost::AddObjectResource",
                                   reinterpret_cast<void*>(&GameSceneServices::AddObjectResource));
            mono_add_internal_call("HalvoCases.MiniGameHost::MarkAsPrefab",
                                   reinterpret_cast<void*>(&GameSceneServices::MarkAsPrefab));
            mono_add_internal_call("HalvoCases.MiniGameHost::OneShots",
                                   reinterpret_cast<void*>(&GameSceneServices::OneShots));
            mono_add_internal_call("HalvoCases.MiniGameHost::UserRoot",
                                   reinterpret_cast<void*>(&GameSceneServices::UserRoot));
        }
    }

    void TearDown() override { TearDownGameScene(); }
};
} // namespace

TEST_F(ManagedMiniGameCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
