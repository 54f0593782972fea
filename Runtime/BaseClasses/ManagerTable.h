#pragma once
// The engine's singleton managers, reached by slot number. Slots 0 to 17 hold the global managers
// (kept for the whole run), slots 18 to 22 the level managers (replaced by every non-additive level
// load). An empty slot is null and callers test it; a manager's destructor empties its own slots.
//
// Threading: main thread only, no lock. Returned pointers stay valid until the manager is destroyed
// or its slot is set again.

class Object;
class GameManager;

// Manager classes are defined by their own subsystems; the typed accessors below name them only.
class PlayerSettings;
class InputManager;
class TagManager;
class AudioManager;
class ScriptMapper;
class MonoManager;
class RenderManager;
class TimeManager;
class AnimationManager;
class DelayedCallManager;
class PhysicsManager;
class BuildSettings;
class NotificationManager;
class QualitySettings;
class ResourceManager;
class SceneSettings;
class RenderSettings;
class HaloManager;
class LightmapSettings;

struct ManagerTable
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kRenderManager = 6,
        kTimeManager = 7,
        kAnimationManager = 8,
        kDelayedCallManager = 9,
        kPhysicsManager = 10,
        kBuildSettings = 11,
        kNotificationManager = 12,
        kQualitySettings = 13,
        kResourceManager = 14,
        kNetworkManager = 15,
        kMasterServerInterface = 16,
        kNavMeshLayers = 17,
        kSceneSettings = 18,
        kRenderSettings = 19,
        kHaloManager = 20,
        kLightmapSettings = 21,
        kNavMeshSettings = 22,

        kGlobalManagerCount = 18, // slots 0 to 17
        kFirstLevelManager = 18,  // slots 18 to 22
        kManagerCount = 23,
    };

    constexpr ManagerTable()
        : managers{}, classIDs{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}
    {
    }

    Object* managers[kManagerCount];
    // The class each slot expects; -1 until initialised, and for classes not registered in this build.
    int classIDs[kManagerCount];
};

// The class name expected in a slot ("PlayerSettings" ... "NavMeshSettings"); "" outside 0 to 22.
const char* GetManagerClassName(int slot);

ManagerTable& GetManagerTable();

// Once at start-up, after the engine classes are registered: looks up each slot's class id by name.
void InitializeManagerTable();

// Null for an empty slot. A slot outside 0 to 22 is logged and answers null.
Object* GetManagerFromTable(int slot);
Object* GetManagerSlotPointer(int slot);

// Null clears the slot. Refused (logged) outside 0 to 22, and for a manager whose class is not the
// slot's class or derived from it once the slot's class is known: the typed accessors cast blindly.
void SetManagerInTable(int slot, GameManager* manager);

// True for the whole run in the player; false only for a world that is not playing (edit mode).
bool IsGameRunning();
// For tools and tests that drive a world that is not playing; the player never clears the flag.
void SetIsWorldPlaying(bool playing);

// Typed accessors: the slot's manager cast to its class, null when empty. They are templates only so
// that this header needs no manager class: the cast is compiled where the caller has the class.
template <class T = PlayerSettings> inline T* GetPlayerSettings()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kPlayerSettings));
}
template <class T = InputManager> inline T* GetInputManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kInputManager));
}
template <class T = TagManager> inline T* GetTagManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kTagManager));
}
template <class T = AudioManager> inline T* GetAudioManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kAudioManager));
}
template <class T = ScriptMapper> inline T* GetScriptMapper()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kScriptMapper));
}
template <class T = MonoManager> inline T* GetMonoManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kMonoManager));
}
template <class T = RenderManager> inline T* GetRenderManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kRenderManager));
}
template <class T = TimeManager> inline T* GetTimeManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kTimeManager));
}
template <class T = AnimationManager> inline T* GetAnimationManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kAnimationManager));
}
template <class T = DelayedCallManager> inline T* GetDelayedCallManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kDelayedCallManager));
}
template <class T = PhysicsManager> inline T* GetPhysicsManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kPhysicsManager));
}
template <class T = BuildSettings> inline T* GetBuildSettings()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kBuildSettings));
}
template <class T = NotificationManager> inline T* GetNotificationManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kNotificationManager));
}
template <class T = QualitySettings> inline T* GetQualitySettings()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kQualitySettings));
}
// The game manager of slot 14; the built-in resource table has its own accessor.
template <class T = ResourceManager> inline T* GetResourceManagerFromTable()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kResourceManager));
}
template <class T = SceneSettings> inline T* GetSceneSettings()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kSceneSettings));
}
template <class T = RenderSettings> inline T* GetRenderSettings()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kRenderSettings));
}
template <class T = HaloManager> inline T* GetHaloManager()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kHaloManager));
}
template <class T = LightmapSettings> inline T* GetLightmapSettings()
{
    return static_cast<T*>(GetManagerFromTable(ManagerTable::kLightmapSettings));
}
