/*
 * Adds components and creates game objects on behalf of scripts, reaching the managed runtime
 * through a replaceable table of function pointers. A managed type is first resolved to a
 * scripting class, then to an engine class or a script, and AddComponent does the actual work. The
 * table, gHooks, is shared by the functions here and passes through WithDefaults whenever it is
 * set, so its members are called without null checks.
 */
#include "Runtime/Export/GameObjectExport.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kGameObjectExportSource = "Runtime/Export/GameObjectExport";

void NoInternalCalls() {}

// With this default in place AddComponentWithTypeForScripts returns null before it looks for a
// host or a script.
ScriptingClass* NoScriptingType(ScriptingObject*)
{
    return nullptr;
}

Object* NoScriptForClass(ScriptingClass*)
{
    return nullptr;
}

ScriptingObjectWrapper* CachedWrapperOnly(Object& object)
{
    return object.GetCachedScriptingObject();
}

// Fills each null member separately, so a host may install only some of the hooks.
GameObjectExportScriptingHooks WithDefaults(GameObjectExportScriptingHooks hooks)
{
    if (hooks.registerAllInternalCalls == nullptr)
        hooks.registerAllInternalCalls = &NoInternalCalls;
    if (hooks.scriptingTypeFromReflectionType == nullptr)
        hooks.scriptingTypeFromReflectionType = &NoScriptingType;
    if (hooks.createScriptForClass == nullptr)
        hooks.createScriptForClass = &NoScriptForClass;
    if (hooks.wrapObjectForScripts == nullptr)
        hooks.wrapObjectForScripts = &CachedWrapperOnly;
    return hooks;
}

// Starting from an all-null table gives a full set of defaults before a host installs anything.
GameObjectExportScriptingHooks gHooks = WithDefaults(GameObjectExportScriptingHooks());

// The refusal of an add that produced nothing, logged as a plain entry with the game object. The id is
// taken before the add: script code run by the add may destroy the game object.
void LogRefusal(const std::string& error, InstanceID gameObjectID, int line)
{
    if (!error.empty())
        LogMessageString(error, 0, kGameObjectExportSource, line, kLogModeLog, gameObjectID);
}
} // namespace

// Replaces the whole table: a null member brings back the default rather than keeping the function
// installed before.
void SetGameObjectExportScriptingHooks(const GameObjectExportScriptingHooks& hooks)
{
    gHooks = WithDefaults(hooks);
}

// Returns a copy, which a caller can keep and hand back to SetGameObjectExportScriptingHooks to
// restore the earlier state.
GameObjectExportScriptingHooks GetGameObjectExportScriptingHooks()
{
    return gHooks;
}

void RegisterExportedInternalCalls()
{
    RegisterAllInternalCalls();
}

void RegisterAllInternalCalls()
{
    gHooks.registerAllInternalCalls();
}

// Only a null name gets the default; an empty string is passed on as it is.
Halvo::GameObject* CreateGameObjectForScripts(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// Chooses between an engine class and a script behaviour. The host's engine class name decides;
// without a host, or without such a name, the type is treated as a script.
Halvo::Component* AddComponentWithTypeForScripts(Halvo::GameObject& gameObject, ScriptingObject* type,
                                                 bool alwaysCreateScript)
{
    ScriptingClass* scriptClass = gHooks.scriptingTypeFromReflectionType(type);
    if (scriptClass == nullptr)
        return nullptr;

    ScriptComponentHost* host = GetScriptComponentHost();
    const char* engineClassName = host != nullptr ? host->GetEngineClassName(scriptClass) : nullptr;
    int classID;
    Object* script = nullptr;
    if (engineClassName != nullptr)
        classID = Object::StringToClassID(engineClassName);
    else
    {
        classID = CLASS_MonoBehaviour;
        // A loaded script for the class is reused unless the caller insists on a new one.
        if (!alwaysCreateScript && host != nullptr)
            script = host->FindScriptByClass(scriptClass);
        // Reached with no script when a new one was demanded, when there is no host, or when the
        // host's lookup found none.
        if (script == nullptr)
            script = gHooks.createScriptForClass(scriptClass);
    }

    const InstanceID id = gameObject.GetInstanceID();
    std::string error;
    Halvo::Component* component = AddComponent(gameObject, classID, script, &error);
    if (component == nullptr)
        LogRefusal(error, id, 79);
    return component;
}

Halvo::Component* AddComponentByNameForScripts(Halvo::GameObject& gameObject, const char* className)
{
    const InstanceID id = gameObject.GetInstanceID();
    std::string error;
    Halvo::Component* component = AddComponentByName(gameObject, className, &error);
    if (component == nullptr)
        LogRefusal(error, id, 38);
    return component;
}

// The hook takes a reference, so null has to be answered here.
ScriptingObjectWrapper* WrapObjectForScripts(Object* object)
{
    return object != nullptr ? gHooks.wrapObjectForScripts(*object) : nullptr;
}
