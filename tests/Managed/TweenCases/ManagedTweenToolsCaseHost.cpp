// The case host for the game's animation tools and labels: text meshes, and a reader of an animation
// state's speed and time, which scripts can only set (HalvoCases.Tweens.AnimationStates).

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
// Null comes back both for a null managed reference and for a wrapper whose native pointer is
// null, so the readers need one check. The cast is unchecked: the object passed in must wrap an
// AnimationState.
AnimationState* StateOf(MonoObject* state)
{
    return state != nullptr ? static_cast<AnimationState*>(GetNativePointerField(state)) : nullptr;
}

// -1 for a state that is gone.
float AnimationStates_Speed(MonoObject* state)
{
    AnimationState* record = StateOf(state);
    return record != nullptr ? record->GetSpeed() : -1.0f;
}

// Returns a double where Speed returns a float; the managed declarations must use the same types,
// as Mono passes the values through unconverted.
double AnimationStates_Time(MonoObject* state)
{
    AnimationState* record = StateOf(state);
    return record != nullptr ? record->GetTime() : -1.0;
}

class ManagedTweenToolsCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        // TextMesh brings its own initialize and cleanup functions, which are named in its entry
        // beside the register function.
        RegisterTestClasses({{CLASS_TextMesh, &RegisterClass_TextMesh, &InitializeClass_TextMesh, nullptr,
                              &CleanupClass_TextMesh}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        if (HasFatalFailure())
            return;
        GetMessageHandler().BuildMessageTable();
        BuildMessageHandlers();
        // SetUp runs once per test while internal calls belong to the whole process, so the static
        // flag keeps the registration to the first run.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoCases.Tweens.AnimationStates::Speed",
                                   reinterpret_cast<void*>(&AnimationStates_Speed));
            mono_add_internal_call("HalvoCases.Tweens.AnimationStates::Time",
                                   reinterpret_cast<void*>(&AnimationStates_Time));
        }
    }

    void TearDown() override
    {
        ManagedCaseHost::TearDown();
        // Flushed after the base has torn down, so that text generators still used during the
        // teardown are dropped too.
        TextMeshGenerator2::Flush();
    }
};
} // namespace

TEST_F(ManagedTweenToolsCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
