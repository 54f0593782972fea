/*
 * Forwards handle and wrapper operations to the one installed scripting runtime. Without a runtime
 * every operation does nothing or answers 0 or null, so callers need no check of their own.
 */
#include "Runtime/BaseClasses/ScriptingGCHandle.h"

namespace
{
ScriptingRuntimeInterface* gScriptingRuntime = nullptr;
}

void SetScriptingRuntimeInterface(ScriptingRuntimeInterface* runtime)
{
    gScriptingRuntime = runtime;
}

ScriptingRuntimeInterface* GetScriptingRuntimeInterface()
{
    return gScriptingRuntime;
}

uint32_t CreateScriptingGCHandle(ScriptingObjectWrapper* wrapper)
{
    // Handle 0 means no handle, which the free and target functions below accept.
    if (gScriptingRuntime == nullptr || wrapper == nullptr)
        return 0;
    return gScriptingRuntime->CreateStrongHandle(wrapper);
}

uint32_t CreateScriptingWeakGCHandle(ScriptingObjectWrapper* wrapper)
{
    if (gScriptingRuntime == nullptr || wrapper == nullptr)
        return 0;
    return gScriptingRuntime->CreateWeakHandle(wrapper);
}

void FreeScriptingGCHandle(uint32_t handle)
{
    // Handles belong to the runtime that made them, so they must be freed while it is still
    // installed; afterwards this call does nothing.
    if (gScriptingRuntime == nullptr || handle == 0)
        return;
    gScriptingRuntime->FreeHandle(handle);
}

ScriptingObjectWrapper* GetScriptingGCHandleTarget(uint32_t handle)
{
    if (gScriptingRuntime == nullptr || handle == 0)
        return nullptr;
    return gScriptingRuntime->GetHandleTarget(handle);
}

void SetScriptingWrapperCachedPtr(ScriptingObjectWrapper* wrapper, Object* object)
{
    if (gScriptingRuntime == nullptr || wrapper == nullptr)
        return;
    gScriptingRuntime->SetWrapperCachedPtr(wrapper, object);
}
