// The case host's internal calls (HalvoCases.Host): engine services a managed case needs beyond the
// engine's own API, each reaching the real engine code it names.

#include <cstdint>
#include <memory>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/Services/GameCenterBridge.h"
#include "PlatformDependent/Linux/Services/GameService.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/ManagedGarbageCollection.h"
#include "Runtime/Mono/TrackedHandles.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
std::unique_ptr<LogCapture> gCapture;

MonoString* NewString(const std::string& text)
{
    return mono_string_new(mono_domain_get(), text.c_str());
}

std::string Utf8(MonoString* text)
{
    return text != nullptr ? ScriptingStringToUTF8Lossy(text) : std::string();
}

// Console text and log messages from now on; a capture already running starts over.
void StartCapture()
{
    gCapture.reset();
    gCapture.reset(new LogCapture);
}

MonoString* TakeConsole()
{
    if (!gCapture)
        return NewString("");
    const std::string text = gCapture->Console();
    gCapture->Clear();
    return NewString(text);
}

// Each logged message followed by a line feed.
MonoString* TakeLog()
{
    if (!gCapture)
        return NewString("");
    std::string text;
    for (const LogCapture::Entry& entry : gCapture->Entries())
        text += entry.message + "\n";
    gCapture->Clear();
    return NewString(text);
}

void StopCapture()
{
    gCapture.reset();
}

// Records stand for engine records by address only; the table never reads through them.
MonoObject* TrackedHandleFor(int64_t record, MonoReflectionType* handleClass)
{
    MonoClass* klass = handleClass != nullptr
                           ? mono_class_from_mono_type(mono_reflection_type_get_type(handleClass))
                           : nullptr;
    return GetTrackedHandle(reinterpret_cast<const void*>(static_cast<intptr_t>(record)), klass);
}

void DestroyTrackedRecord(int64_t record)
{
    ReleaseTrackedHandle(reinterpret_cast<const void*>(static_cast<intptr_t>(record)));
}

int TrackedHandleEntries()
{
    return static_cast<int>(GetTrackedHandleCount());
}

void CollectGarbage()
{
    CollectManagedGarbage();
}

int QueuedMainThreadReleases()
{
    return static_cast<int>(GetQueuedMainThreadReleaseCount());
}

// The in-process game service and the bridge as a fresh run has them, with a signed-in player configured.
void ResetGameServices(MonoString* alias, MonoString* playerID)
{
    if (Object::ClassIDToRecord(CLASS_Texture2D) == nullptr)
        RegisterClass_Texture2D();
    RunGameServiceCompletions();
    ClearPlatformMessageQueues();
    ResetGameCenterBridge();
    ResetGameService();
    SetSystemVersion("6.0");
    GetGameServiceConfiguration().localPlayer.alias = Utf8(alias);
    GetGameServiceConfiguration().localPlayer.playerID = Utf8(playerID);
}

// Runs the service's completions and delivers every queued callback, as frames would one by one.
int SettleGameService()
{
    int delivered = 0;
    for (;;)
    {
        RunGameServiceCompletions();
        if (GetQueuedGameCenterCallbackCount() == 0)
            return delivered;
        DispatchGameCenterCallback();
        ++delivered;
    }
}

// Completions only: the callbacks stay queued.
int RunGameServiceCompletionsOnly()
{
    return static_cast<int>(RunGameServiceCompletions());
}

void SetScoresFailed(MonoBoolean failed)
{
    GetGameServiceConfiguration().scoresError.failed = failed != 0;
    GetGameServiceConfiguration().scoresError.localizedDescription = failed != 0 ? "no scores today" : "";
}

void AddDescription(MonoString* identifier)
{
    GameServiceAchievementDescription description;
    description.identifier = Utf8(identifier);
    description.title = description.identifier;
    GetGameServiceConfiguration().descriptions.push_back(description);
}

int LiveLeaderboardHolders()
{
    return GetLiveLeaderboardHolderStateCount();
}

// One update of the component, seconds after the animation clock (the host runs no animation manager).
void AdvanceAnimation(ScriptingObjectWrapper* animation, float seconds)
{
    if (Animation* native = WrapperToObjectOrThrow<Animation>(animation))
        native->UpdateAnimation(GetAnimationGlobalTime() + static_cast<double>(seconds));
}

// A state's blend weight, which scripts cannot read; -1 for no such state.
float AnimationWeight(ScriptingObjectWrapper* animation, MonoString* name)
{
    Animation* native = WrapperToObjectOrThrow<Animation>(animation);
    AnimationState* state = native != nullptr ? native->GetState(ScriptingStringToUTF8(name)) : nullptr;
    return state != nullptr ? state->GetWeight() : -1.0f;
}
} // namespace

void RegisterHostServices()
{
    // Scripts make clips of their own: the class joins the world's list.
    RegisterTestClasses({{CLASS_AnimationClip, &RegisterClass_AnimationClip, &AnimationClip::InitializeClass}},
                        ClassStage::kInitialized);
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"HalvoCases.Host::StartCapture", reinterpret_cast<const void*>(&StartCapture)},
        {"HalvoCases.Host::TakeConsole", reinterpret_cast<const void*>(&TakeConsole)},
        {"HalvoCases.Host::TakeLog", reinterpret_cast<const void*>(&TakeLog)},
        {"HalvoCases.Host::StopCapture", reinterpret_cast<const void*>(&StopCapture)},
        {"HalvoCases.Host::TrackedHandleFor", reinterpret_cast<const void*>(&TrackedHandleFor)},
        {"HalvoCases.Host::DestroyTrackedRecord", reinterpret_cast<const void*>(&DestroyTrackedRecord)},
        {"HalvoCases.Host::TrackedHandleEntries", reinterpret_cast<const void*>(&TrackedHandleEntries)},
        {"HalvoCases.Host::CollectGarbage", reinterpret_cast<const void*>(&CollectGarbage)},
        {"HalvoCases.Host::QueuedMainThreadReleases",
         reinterpret_cast<const void*>(&QueuedMainThreadReleases)},
        {"HalvoCases.Host::ResetGameServices", reinterpret_cast<const void*>(&ResetGameServices)},
        {"HalvoCases.Host::SettleGameService", reinterpret_cast<const void*>(&SettleGameService)},
        {"HalvoCases.Host::RunGameServiceCompletions",
         reinterpret_cast<const void*>(&RunGameServiceCompletionsOnly)},
        {"HalvoCases.Host::SetScoresFailed", reinterpret_cast<const void*>(&SetScoresFailed)},
        {"HalvoCases.Host::AddDescription", reinterpret_cast<const void*>(&AddDescription)},
        {"HalvoCases.Host::LiveLeaderboardHolders", reinterpret_cast<const void*>(&LiveLeaderboardHolders)},
        {"HalvoCases.Host::AdvanceAnimation", reinterpret_cast<const void*>(&AdvanceAnimation)},
        {"HalvoCases.Host::AnimationWeight", reinterpret_cast<const void*>(&AnimationWeight)},
    };
    for (const auto& call : calls)
        mono_add_internal_call(call.name, call.function);
}

void StopHostServices()
{
    gCapture.reset();
    RunGameServiceCompletions();
    ClearPlatformMessageQueues();
    ResetGameCenterBridge();
    ResetGameService();
}
