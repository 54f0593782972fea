#pragma once
// The script-side game-object helpers: creating a game object for the managed constructor and adding
// components by managed type or by class name, with failures turned into log entries and null results;
// and the entry point that registers every internal call with the scripting runtime.
//
// What these need of the managed runtime comes through GameObjectExportScriptingHooks, which the
// scripting host installs at start-up; script lookups go through the ScriptComponentHost of the
// game-object utility. Until both are installed there is no managed runtime: no type resolves to a
// class, no script can be made, wrappers are only the ones already cached, and registering the internal
// calls does nothing.
//
// Threading: main thread only. Installed functions must stay callable while installed. Returned wrappers
// are the runtime's managed objects; the engine does not own them.

#include "Runtime/Misc/GameObjectUtility.h"

struct ScriptingObject;        // any managed object (here a System.Type), opaque to the engine
struct ScriptingObjectWrapper; // the managed object that stands for an engine object

struct GameObjectExportScriptingHooks
{
    // Registers every internal call of the engine with the scripting runtime.
    void (*registerAllInternalCalls)();
    // The scripting class of a System.Type object; null for null or a type without one.
    ScriptingClass* (*scriptingTypeFromReflectionType)(ScriptingObject* type);
    // A new script object (class id 115) bound to the class, in the script cache and woken; null on failure.
    Object* (*createScriptForClass)(ScriptingClass* scriptClass);
    // The object's managed wrapper: the cached one, else a new one.
    ScriptingObjectWrapper* (*wrapObjectForScripts)(Object& object);
};

// Null members fall back to the defaults described above.
void SetGameObjectExportScriptingHooks(const GameObjectExportScriptingHooks& hooks);
// The installed hooks with the defaults filled in.
GameObjectExportScriptingHooks GetGameObjectExportScriptingHooks();

// Called once by the scripting host right after it creates its root domain.
void RegisterExportedInternalCalls();
void RegisterAllInternalCalls();

// A game object named name ("New Game Object" for null) with a Transform; null when game objects cannot
// be made.
Halvo::GameObject* CreateGameObjectForScripts(const char* name);
// The new component of the managed type, or null when nothing was added. An engine component type adds
// that class; any other type adds a script behaviour running the type's script (a new script object when
// alwaysCreateScript is set or none is loaded). A refusal is logged with the game object; a type without
// a scripting class logs nothing. The binding hands scripts WrapObjectForScripts of the answer.
Halvo::Component* AddComponentWithTypeForScripts(Halvo::GameObject& gameObject, ScriptingObject* type,
                                                 bool alwaysCreateScript);
// The new component of the engine or script class name (null counts as empty), or null when nothing was
// added; a refusal is logged with the game object.
Halvo::Component* AddComponentByNameForScripts(Halvo::GameObject& gameObject, const char* className);
// The object's managed wrapper through the installed hooks; null for null, and without a scripting
// runtime for an object that has no cached wrapper.
ScriptingObjectWrapper* WrapObjectForScripts(Object* object);
