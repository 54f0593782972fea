#pragma once
// The scripting side of the unused-asset collection (GarbageCollectSharedAssets.h): the managed
// collection it runs before marking, and the script behaviour's answers for the script components it
// unloads or keeps. The runtime's start installs them and its stop takes them out again, so a collection
// never reaches a stopped runtime.
//
// Main thread only.

class Object;

// A full collection over every generation of the managed heap; afterwards weak handles to collected
// objects answer null. Does nothing while the runtime is not running.
void CollectManagedGarbage();

// For an unreferenced script component the collection is about to delete: a scriptable object still
// holding its instance gets OnDisable and OnDisableINTERNAL (MonoBehaviour::WillUnloadScriptableObject).
// True when the collection may delete it; anything that is no script behaviour may go.
bool CanScriptComponentBeDeleted(Object& scriptComponent);
// For a script component kept on its game object whose managed instance was collected: binds a new one.
void RebuildScriptComponentInstance(Object& scriptComponent);

void InstallGarbageCollectScriptingHooks();
// Puts the collector's no-runtime defaults back when these hooks are the installed ones.
void UninstallGarbageCollectScriptingHooks();
