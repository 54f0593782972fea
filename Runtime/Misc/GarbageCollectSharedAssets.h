#pragma once
// Unloading of unused assets: a mark-and-sweep over every live engine object. The roots are the scene's
// game objects, objects with hide flag 4 (never unloaded), asset bundles, the managers of the manager
// table and, when asked, objects still referenced from managed code; references are followed through
// each object's persistent-pointer transfer. What stays unmarked is deleted, then the persistent
// manager closes the files nothing needs any more.
//
// The marks live in the temporary bits of each object's hide-flag word and stay until the next
// collection clears them.
//
// Threading: main thread only. Deletions run under the persistent manager's lock and the object mutex,
// taken in that order, so loading threads never see objects going away.

class Object;

// What the collection needs of the scripting host, which installs them at start-up. Until then there is
// no managed heap: the managed collection does nothing, a script component can always be deleted and
// rebuilding its managed instance does nothing. Installed functions must stay callable while installed.
struct GarbageCollectScriptingHooks
{
    // A full managed collection; afterwards weak handles to collected objects answer null.
    void (*collectManagedGarbage)();
    // Called with unused script components (class id 114 or derived) that lost their game object.
    bool (*canBeDeleted)(Object& scriptComponent);
    // Called with script components on a game object whose managed instance was collected.
    void (*rebuildMonoInstance)(Object& scriptComponent);
};

// Null members fall back to the defaults above. Hooks with a managed collection count as installed; a
// collection that finds managed wrappers while none are installed logs an error naming this seam.
void SetGarbageCollectScriptingHooks(const GarbageCollectScriptingHooks& hooks);
bool AreGarbageCollectScriptingHooksInstalled();
// The installed hooks with the defaults filled in.
GarbageCollectScriptingHooks GetGarbageCollectScriptingHooks();

// Runs one collection and prints the summary line. With includeManagedReferences, objects whose
// managed wrapper survives a managed collection count as roots.
void GarbageCollectSharedAssets(bool includeManagedReferences);
