/*
 * Gives the unused-asset collector its script side as three callbacks: a full managed collection,
 * the question whether a component may be deleted, and the rebinding of a collected instance.
 * Objects that are no MonoBehaviour pass through: they may be deleted and are not rebuilt.
 */
#include "Runtime/Mono/ManagedGarbageCollection.h"

#include <mono/metadata/mono-gc.h>

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntime.h"

void CollectManagedGarbage()
{
    if (!IsMonoInitialized())
        return;
    mono_gc_collect(mono_gc_max_generation());
}

bool CanScriptComponentBeDeleted(Object& scriptComponent)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&scriptComponent);
    return behaviour == nullptr || behaviour->WillUnloadScriptableObject();
}

void RebuildScriptComponentInstance(Object& scriptComponent)
{
    if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&scriptComponent))
        behaviour->RebuildMonoInstance();
}

void InstallGarbageCollectScriptingHooks()
{
    GarbageCollectScriptingHooks hooks;
    hooks.collectManagedGarbage = &CollectManagedGarbage;
    hooks.canBeDeleted = &CanScriptComponentBeDeleted;
    hooks.rebuildMonoInstance = &RebuildScriptComponentInstance;
    SetGarbageCollectScriptingHooks(hooks);
}

void UninstallGarbageCollectScriptingHooks()
{
    // The collection callback stands for the whole set: hooks installed by another owner since
    // then stay in place.
    if (GetGarbageCollectScriptingHooks().collectManagedGarbage == &CollectManagedGarbage)
        SetGarbageCollectScriptingHooks(GarbageCollectScriptingHooks{nullptr, nullptr, nullptr});
}
