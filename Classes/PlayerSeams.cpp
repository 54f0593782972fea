/*
 * Connects hooks declared by lower engine layers to the functions that fill them, then proves the
 * wiring before the player goes on. One constant table drives both halves: InstallPlayerSeams
 * calls the install functions in it, and later CheckPlayerSeams passes the same table to
 * FindMissingSeams, which asks each row's probe. No result is kept between the two steps; the
 * seams themselves hold the state, so a check reports what is filled at that moment. Checking
 * before the subsystems behind the check-only rows have started would report their seams as
 * missing.
 */
#include "Classes/PlayerSeams.h"

#include <cstdio>
#include <cstring>

#include "Classes/PlayerEntryPoints.h"
#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderState.h"
#include "PlatformDependent/Linux/Periphery/PlayerPauseHook.h"
#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptExecutionOrder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/RenderView.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/SendMessageDelivery.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The lambdas capture nothing, so they convert to the plain function pointers that PlayerSeam
// holds. Where a seam is a struct of hooks, the probe tests one member, so the row says nothing
// about the struct's other members; CameraStepHooks is filled from several places and therefore
// has a row for each member that matters. The name is both the text in the log and the key that
// skip is compared with, so it must stay unique.
const PlayerSeam kPlayerSeams[] = {
    // Installed here, right after the scripting runtime starts.
    {"ShaderBuilderHooks", &InstallShaderBuilder, [] { return GetShaderBuilderHooks().parse != nullptr; }},
    {"WWW::CreateFunction", &InstallPlatformWWW, [] { return WWW::GetCreateFunction() != nullptr; }},
    {"SendMessageDeliveryHook", &InstallSendMessageDelivery,
     [] { return GetSendMessageDeliveryHook() != nullptr; }},
    {"PlayerPauseFunction", [] { SetPlayerPauseFunction(&PlatformSetPaused); },
     [] { return GetPlayerPauseFunction() != nullptr; }},
    {"BeforeLevelReplaceFunction", [] { SetBeforeLevelReplaceFunction(&CloseKeyboardIfOpen); },
     [] { return GetBeforeLevelReplaceFunction() != nullptr; }},
    {"InputStateCleanup", [] { SetInputStateCleanup(&CleanupInputState); },
     [] { return GetInputStateCleanup() != nullptr; }},
    {"ScriptingRuntimeCleanup", [] { SetScriptingRuntimeCleanup(&CleanupPlayerScriptingRuntime); },
     [] { return GetScriptingRuntimeCleanup() != nullptr; }},
    {"RenderObjectCallback", [] { SetRenderObjectCallback(&CallScriptOnRenderObject); },
     [] { return GetRenderObjectCallback() != nullptr; }},
    // Components added to repair a loaded game object go through the checked add.
    {"AddComponentFunction", &InstallGameObjectUtility,
     [] { return Halvo::GetAddComponentFunction() != nullptr; }},

    // Installed with the shader builder (the first row).
    {"CameraStepHooks::setShaderKeyword", nullptr,
     [] { return GetCameraStepHooks().setShaderKeyword != nullptr; }},
    // Installed by the engine's start (PlayerInitEngineNoGraphics).
    {"QualitySettingsServices", nullptr,
     [] { return GetQualitySettingsServices().setAnisotropicMode != nullptr; }},
    // Installed by their classes' initialisers.
    {"CameraStepHooks::findShader", nullptr, [] { return GetCameraStepHooks().findShader != nullptr; }},
    {"CameraStepHooks::renderFlares", nullptr, [] { return GetCameraStepHooks().renderFlares != nullptr; }},
    {"CameraStepHooks::renderGUILayer", nullptr,
     [] { return GetCameraStepHooks().renderGUILayer != nullptr; }},
    {"AnimationClipSampler", nullptr, [] { return GetAnimationClipSampler() != nullptr; }},
    // What the textures and the meshes below the cameras ask of them; filled when the render manager and
    // the mesh renderer classes register.
    {"RenderViewHooks", nullptr, [] { return GetRenderViewHooks().targetPixelSize != nullptr; }},
    {"MeshFilterMeshChangedFunc", nullptr, [] { return GetMeshFilterMeshChangedFunc() != nullptr; }},
    // What the shaders and textures ask of the layers above: filled when the render settings and the
    // material classes start, and by the engine's start for the loading thread's textures. (The shader
    // library's own hooks fill when it starts with the first shader, after the check.)
    {"ActiveFogModeFunc", nullptr, [] { return Glazework::GetActiveFogModeFunc() != nullptr; }},
    {"MaterialPropertiesChangedFunc", nullptr,
     [] { return Glazework::GetMaterialPropertiesChangedFunc() != nullptr; }},
    {"UploadThreadLoadedTexturesFunction", nullptr,
     [] { return GetUploadThreadLoadedTexturesFunction() != nullptr; }},
    {"DynamicBatchingQuery", nullptr, [] { return GetDynamicBatchingQuery() != nullptr; }},
    // Installed by the scripting runtime and its classes.
    {"MonoBehaviourScriptReader", nullptr, [] { return GetMonoBehaviourScriptReader() != nullptr; }},
    {"MonoScriptBehaviourHooks", nullptr, [] { return HasMonoScriptBehaviourHooks(); }},
    {"ScriptBehaviourWrapperHooks", nullptr,
     [] { return GetScriptBehaviourWrapperHooks().getScript != nullptr; }},
    {"ScriptExecutionOrderFunction", nullptr, [] { return GetScriptExecutionOrderFunction() != nullptr; }},
    {"GameObjectExportScriptingHooks", nullptr,
     [] { return GetGameObjectExportScriptingHooks().createScriptForClass != nullptr; }},
    {"GarbageCollectScriptingHooks", nullptr,
     [] { return GetGarbageCollectScriptingHooks().collectManagedGarbage != nullptr; }},
    {"PreloadThreadScriptingHooks", nullptr,
     [] { return GetPreloadThreadScriptingHooks().attachThread != nullptr; }},
    {"ScriptingFrameStartHook", nullptr, [] { return GetScriptingFrameStartHook() != nullptr; }},
    {"SendMouseEventsHook", nullptr, [] { return GetSendMouseEventsHook() != nullptr; }},
    {"AnimationEventDispatcher", nullptr, [] { return GetAnimationEventDispatcher() != nullptr; }},
    {"MonoBehaviourSubsystemHooks::beginGUI", nullptr,
     [] { return GetMonoBehaviourSubsystemHooks().beginGUI != nullptr; }},
    {"MonoBehaviourSubsystemHooks::addImageFilter", nullptr,
     [] { return GetMonoBehaviourSubsystemHooks().addImageFilter != nullptr; }},
};
} // namespace

// The pointer leads to the constant table itself, not to a copy: it stays valid for the whole run
// and the caller must not free it.
const PlayerSeam* GetPlayerSeams(size_t& count)
{
    // Derived from the array, so an added row is counted by itself: with three 8-byte pointers per
    // row, 33 rows give 792 / 24 = 33.
    count = sizeof(kPlayerSeams) / sizeof(kPlayerSeams[0]);
    return kPlayerSeams;
}

// Does not ask first whether a seam is already filled, so a second run repeats each install call.
void InstallPlayerSeams(const char* skip)
{
    for (const PlayerSeam& seam : kPlayerSeams)
    {
        // The match is exact, case included; a name that fits no row, or fits a check-only row,
        // leaves nothing out. Skipping ShaderBuilderHooks affects two rows, because
        // CameraStepHooks::setShaderKeyword is filled by the same install.
        if (seam.install == nullptr || (skip != nullptr && std::strcmp(skip, seam.name) == 0))
            continue;
        seam.install();
    }
}

// Works on the rows it is handed rather than on kPlayerSeams, so it can be run over another table;
// with a count of 0 it reads no row and answers an empty list.
std::vector<std::string> FindMissingSeams(const PlayerSeam* seams, size_t count)
{
    std::vector<std::string> missing;
    // The null test must come before the call: a row without a probe then counts as missing
    // instead of being called through a null pointer.
    for (size_t i = 0; i < count; ++i)
        if (seams[i].installed == nullptr || !seams[i].installed())
            missing.push_back(seams[i].name);
    return missing;
}

bool CheckPlayerSeams(bool list)
{
    size_t count = 0;
    const PlayerSeam* seams = GetPlayerSeams(count);
    if (list)
    {
        // The listing calls the probes directly, so each row of the player's table needs one.
        for (size_t i = 0; i < count; ++i)
            ConsolePrintf("Seam %s: %s\n", seams[i].name,
                          seams[i].installed() ? "installed" : "NOT INSTALLED");
    }
    // The probes run again here whether or not the list was printed, so the answer does not depend
    // on list.
    const std::vector<std::string> missing = FindMissingSeams(seams, count);
    // Goes through all the missing seams before answering, so one failed start names every one of
    // them.
    for (const std::string& name : missing)
        ErrorString(FormatString("The seam %s is not installed", name.c_str()));
    return missing.empty();
}
