/*
 * Turns script behaviours into image filters on cameras and carries the filter callback back into
 * the script. The add hook builds an entry from the behaviour, the shared callback and two class
 * attributes, and the camera keeps it. When the filter runs, the callback wraps both textures and
 * calls the script. Removal builds only the identifying part again, so both sides must use the
 * same behaviour and callback.
 */
#include "Runtime/Mono/ScriptImageFilters.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
// A null texture is passed on to the script as a managed null instead of being wrapped.
MonoObject* WrapTexture(RenderTexture* texture)
{
    return texture != nullptr ? reinterpret_cast<MonoObject*>(WrapObjectForScripts(texture)) : nullptr;
}

void InvokeOnRenderImage(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(behaviour);
    if (script != nullptr)
        script->CallOnRenderImage(WrapTexture(source), WrapTexture(destination));
}

// What a removal compares: the behaviour and its callback.
ImageFilterEntry MakeKey(MonoBehaviour& behaviour)
{
    ImageFilterEntry entry;
    entry.behaviour = &behaviour;
    entry.callback = &InvokeOnRenderImage;
    return entry;
}

ImageFilterEntry MakeEntry(MonoBehaviour& behaviour)
{
    // Starting from MakeKey keeps the added entry and the removal key in step.
    ImageFilterEntry entry = MakeKey(behaviour);
    MonoManager* manager = GetMonoManagerPtr();
    if (manager != nullptr)
    {
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        // The attributes are read when the filter is added. Without a manager both flags keep the
        // entry's defaults.
        entry.transformsToLDR = ScriptSerialization::ClassHasAttribute(behaviour.GetClass(), common.imageEffectTransformsToLDR);
        entry.opaque = ScriptSerialization::ClassHasAttribute(behaviour.GetClass(), common.imageEffectOpaque);
    }
    return entry;
}

void AddScriptImageFilter(MonoBehaviour& behaviour, Halvo::Component& component)
{
    // A component that is not a camera is silently ignored, here and in the removal.
    if (Camera* camera = dynamic_cast<Camera*>(&component))
        camera->AddImageFilter(MakeEntry(behaviour));
}

void RemoveScriptImageFilter(MonoBehaviour& behaviour, Halvo::Component& component)
{
    if (Camera* camera = dynamic_cast<Camera*>(&component))
        camera->RemoveImageFilter(MakeKey(behaviour));
}
} // namespace

void InstallScriptImageFilters()
{
    MonoBehaviourSubsystemHooks hooks = GetMonoBehaviourSubsystemHooks();
    hooks.addImageFilter = &AddScriptImageFilter;
    hooks.removeImageFilter = &RemoveScriptImageFilter;
    SetMonoBehaviourSubsystemHooks(hooks);
}

void UninstallScriptImageFilters()
{
    MonoBehaviourSubsystemHooks hooks = GetMonoBehaviourSubsystemHooks();
    // Clears the pair only while the add hook is still this file's own.
    if (hooks.addImageFilter == &AddScriptImageFilter)
    {
        hooks.addImageFilter = nullptr;
        hooks.removeImageFilter = nullptr;
        SetMonoBehaviourSubsystemHooks(hooks);
    }
}
