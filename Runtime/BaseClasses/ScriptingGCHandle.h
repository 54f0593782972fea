#pragma once
// What the object model needs of the managed runtime: GC handles that keep managed wrappers alive and
// the wrapper's cached native pointer. The scripting host installs its runtime at start-up; until then
// (and in builds without one) the defaults answer "no managed runtime": handles are 0, targets null.

#include <cstdint>

class Object;
struct ScriptingObjectWrapper;

// Filled in by the scripting host. Called on the main thread; the installed runtime must outlive its
// installation.
class ScriptingRuntimeInterface
{
public:
    virtual ~ScriptingRuntimeInterface() {}
    // A strong, pinned handle to the managed object; 0 on failure.
    virtual uint32_t CreateStrongHandle(ScriptingObjectWrapper* wrapper) = 0;
    // A weak handle that tracks resurrection; 0 on failure.
    virtual uint32_t CreateWeakHandle(ScriptingObjectWrapper* wrapper) = 0;
    virtual void FreeHandle(uint32_t handle) = 0;
    // The handle's target; null once collected.
    virtual ScriptingObjectWrapper* GetHandleTarget(uint32_t handle) = 0;
    // Stores the native object pointer cached in the wrapper (null detaches it).
    virtual void SetWrapperCachedPtr(ScriptingObjectWrapper* wrapper, Object* object) = 0;
};

// Null restores the "no managed runtime" defaults.
void SetScriptingRuntimeInterface(ScriptingRuntimeInterface* runtime);
ScriptingRuntimeInterface* GetScriptingRuntimeInterface();

uint32_t CreateScriptingGCHandle(ScriptingObjectWrapper* wrapper);
uint32_t CreateScriptingWeakGCHandle(ScriptingObjectWrapper* wrapper);
// Handle 0 is ignored.
void FreeScriptingGCHandle(uint32_t handle);
ScriptingObjectWrapper* GetScriptingGCHandleTarget(uint32_t handle);
void SetScriptingWrapperCachedPtr(ScriptingObjectWrapper* wrapper, Object* object);
