#pragma once
// The one table of the engine's internal calls: every extern method of the engine assembly is bound by
// name ("HalvoEngine.Time::get_time") to exactly one native. The binding files (Runtime/ExportGenerated)
// each hand over their class group's part; the table is their concatenation in a fixed order.
//
// Registration runs once, when the runtime has made its root domain and before any assembly loads.

#include <cstddef>

struct InternalCallEntry
{
    // "<namespace>.<class>::<member>", as the runtime looks it up.
    const char* name;
    const void* function;
};

// One class group's part of the table.
struct InternalCallGroup
{
    const InternalCallEntry* entries;
    size_t count;
};

// Every entry, in registration order. Valid for the process.
const InternalCallEntry* GetAllInternalCalls(size_t* count);

// Hands every entry to the runtime, without the switch to the GC-safe state except for the natives that may
// wait for a thread running scripts. Main thread, runtime started.
void RegisterAllScriptingInternalCalls();

// The class groups' parts, defined by their binding files.
InternalCallGroup GetBehaviourInternalCalls();
// The update passes' managed loop (Runtime/Mono/ScriptPassRunner.cpp).
InternalCallGroup GetBehaviourPassInternalCalls();
InternalCallGroup GetTimeInternalCalls();
InternalCallGroup GetRandomInternalCalls();
InternalCallGroup GetDebugInternalCalls();
InternalCallGroup GetObjectInternalCalls();
InternalCallGroup GetComponentInternalCalls();
InternalCallGroup GetGameObjectInternalCalls();
InternalCallGroup GetTransformInternalCalls();
InternalCallGroup GetMathInternalCalls();
InternalCallGroup GetCameraInternalCalls();
InternalCallGroup GetRenderLayerInternalCalls();
InternalCallGroup GetScreenInternalCalls();
InternalCallGroup GetFontInternalCalls();
InternalCallGroup GetRenderTextureInternalCalls();
InternalCallGroup GetTextureInternalCalls();
InternalCallGroup GetMeshInternalCalls();
InternalCallGroup GetSkinnedMeshRendererInternalCalls();
// ParticleBindings.cpp: ParticleEmitter (5) and ParticleAnimator (2).
InternalCallGroup GetParticleInternalCalls();
InternalCallGroup GetMaterialInternalCalls();
InternalCallGroup GetRendererInternalCalls();
InternalCallGroup GetPhysicsInternalCalls();
// Joined into the physics group's part.
InternalCallGroup GetCharacterControllerInternalCalls();
InternalCallGroup GetInputInternalCalls();
InternalCallGroup GetApplicationInternalCalls();
InternalCallGroup GetAssetInternalCalls();
InternalCallGroup GetAudioInternalCalls();
InternalCallGroup GetGradientInternalCalls();
InternalCallGroup GetAnimationInternalCalls();
InternalCallGroup GetAnimatorInternalCalls();
InternalCallGroup GetLegacyAnimationInternalCalls();
InternalCallGroup GetGUIInternalCalls();
InternalCallGroup GetGUIStyleInternalCalls();
InternalCallGroup GetWWWInternalCalls();
InternalCallGroup GetGameCenterInternalCalls();

// Parts of the physics group (GetPhysicsInternalCalls gathers them).
InternalCallGroup GetMeshColliderInternalCalls();
