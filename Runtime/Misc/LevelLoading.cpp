/*
 * Carries a level from its name to a running scene. LoadLevelAsync resolves the files and queues
 * an operation, whose loading-thread half leaves the level's objects in the operation's own awake
 * queue; the main-thread half passes that queue to the replacing, additive or first-level routine.
 * All three register the queued ids before anything looks an object up, and wake ordinary objects
 * after that. The kept-object list, the loaded level index and the before-replace callback are
 * plain globals without a lock, so they belong to the main thread.
 */
#include "Runtime/Misc/LevelLoading.h"

#include <algorithm>
#include <map>
#include <set>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kLevelLoadingSource = "Runtime/Misc/LevelLoading";
// The keep mark of a replacing load: "do not save".
const int kKeepMarkHideFlag = 4;
// DelayedCallManager::Update mask run once a level is loaded.
const int kDelayedCallLevelLoadedMask = 16;
// Of the loading range, the share that reading objects reports; the main-thread step brings the rest.
const float kLoadingProgressShare = 0.9f;

int gLoadedLevelIndex = -1;

// The list is built on first use, so it does not depend on the order in which static objects of
// different source files are initialised.
dynamic_array<InstanceID>& DontDestroyOnLoadList()
{
    static dynamic_array<InstanceID> list(kMemDynamicArray);
    return list;
}

BuildSettings* GetBuildSettingsPtr()
{
    return GetBuildSettings<BuildSettings>();
}

// The name "Arena" gives "BuildPlayer-Arena". ResolveLevelFiles and CanStreamedLevelBeLoaded both
// build the name here, so the file that is tested is also the file that gets loaded.
std::string StreamedLevelFile(const std::string& name)
{
    return "BuildPlayer-" + name;
}

// Objects are looked up again by id: anything queued may have been destroyed meanwhile.
Object* QueuedObject(const AwakeQueue::Item& item)
{
    return Object::FindLoadedObjectByID(item.instanceID);
}

void RunPhysicsAfterLoad()
{
    Object* physics = GetManagerFromTable(ManagerTable::kPhysicsManager);
    if (physics != nullptr)
        physics->PostLoad(0);
}

// Shared by the replacing and first-level loads, once their objects are awake; an additive load
// does not run it. Each service is skipped when its manager does not exist.
void RunLevelLoadedServices()
{
    RunPhysicsAfterLoad();
    DelayedCallManager* delayedCalls = GetDelayedCallManager<DelayedCallManager>();
    if (delayedCalls != nullptr)
        delayedCalls->Update(kDelayedCallLevelLoadedMask);
    QualitySettings* quality = GetQualitySettings<QualitySettings>();
    if (quality != nullptr)
        quality->ApplyCurrentLevel(-1, false);
}

void DestroyLevelManagers()
{
    // Walks the manager table, not all loaded objects, so a manager that is in no slot is left
    // alone. Global managers fail the class test and live on into the next level.
    for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
    {
        Object* manager = GetManagerFromTable(slot);
        if (manager != nullptr && Object::IsDerivedFrom(manager->GetClassID(), CLASS_LevelGameManager))
            DestroyObjectChecked(manager);
    }
}

// Makes room for lightmaps that will be appended to the current list: with 3 lightmaps already
// present, a loaded renderer using index 1 must use 4 afterwards. Works on the queue's objects
// alone, so renderers already in the scene keep their indices.
void ShiftLightmapIndices(AwakeQueue& queue, int shift)
{
    if (shift == 0)
        return;
    const dynamic_array<AwakeQueue::Item>& components =
        queue.GetList(AwakeQueue::kGameObjectAndComponentKind);
    for (size_t i = 0; i < components.size(); ++i)
    {
        Renderer* renderer = DynamicObjectCast<Renderer>(QueuedObject(components[i]));
        // A renderer without a lightmap must stay that way; adding the shift to its index would
        // turn it into a reference to some real lightmap.
        if (renderer != nullptr && renderer->HasLightmapIndex())
            renderer->SetLightmapIndex(renderer->GetLightmapIndex() + shift);
    }

    // Terrains keep their lightmap indices in script; they are told to shift them themselves.
    const dynamic_array<AwakeQueue::Item>& scripts = queue.GetList(AwakeQueue::kScriptBehaviourKind);
    ScriptComponentHost* host = GetScriptComponentHost();
    if (scripts.empty() || host == nullptr)
        return;
    // A terrain is recognised by its script: a behaviour gets the message only if its script is
    // the very object the resource manager knows as "Terrain". Without that resource no behaviour
    // can match, so the loop is skipped.
    Object* terrainScript = ResourceManager::GetResource(GetResourceManager(), CLASS_MonoScript, "Terrain");
    if (terrainScript == nullptr)
        return;
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        Halvo::Component* behaviour = DynamicObjectCast<Halvo::Component>(QueuedObject(scripts[i]));
        if (behaviour == nullptr || host->GetScript(*behaviour) != terrainScript)
            continue;
        MessageData data;
        data.SetInt(shift);
        behaviour->SendMessage(kShiftLightmapIndex, data);
    }
}
} // namespace

PreloadLevelOperation::PreloadLevelOperation()
    : m_MayActivate(true), m_PreloadList(kMemDynamicArray), m_LevelIndex(-1), m_Mode(kReplaceScene),
      m_CompleteNow(false)
{
}

PreloadLevelOperation::~PreloadLevelOperation() {}

void PreloadLevelOperation::Setup(const std::string& levelFile, const std::string& assetsFile, int levelIndex,
                                  LevelLoadMode mode, bool completeNow)
{
    m_LevelFile = levelFile;
    m_AssetsFile = assetsFile;
    m_LevelIndex = levelIndex;
    m_Mode = mode;
    m_CompleteNow = completeNow;
}

void PreloadLevelOperation::RunOnLoadingThread()
{
    PersistentManager& manager = GetPersistentManager();

    // The preload list is used only if the object with file id 1 in the shared-assets file really
    // is of that class; otherwise m_PreloadList stays empty and the load goes on without it.
    if (!m_AssetsFile.empty() && manager.GetClassIDFromPathAndFileID(m_AssetsFile, 1) == CLASS_PreloadData)
    {
        const InstanceID preloadID = manager.GetInstanceIDFromPathAndFileID(m_AssetsFile, 1);
        manager.LoadObjectByInstanceID(preloadID);
        // Read now, it waits in the thread-loaded list; a reload finds it live instead, owned by the main
        // thread, so it is looked up again and copied under the object lock the main thread deletes under.
        Object* queued = manager.FindThreadedObject(preloadID);
        // Held until the ids are copied out, because a live preload object could otherwise be
        // deleted by the main thread while its asset array is being read.
        LockObjectMutex();
        Object* live = Object::FindLoadedObjectByID(preloadID);
        PreloadData* preload = DynamicObjectCast<PreloadData>(live != nullptr ? live : queued);
        if (preload != nullptr)
        {
            const PreloadData::Assets& assets = preload->GetAssets();
            for (size_t i = 0; i < assets.size(); ++i)
                m_PreloadList.push_back(assets[i].GetInstanceID());
        }
        UnlockObjectMutex();
    }

    // The first scene does not count as adding, so like a replacing load it brings its own level
    // managers.
    const bool addingScene = m_Mode == kAddScene || m_Mode == kAddSceneInBackground;
    dynamic_array<int32_t> levelPathIDs(kMemDynamicArray);
    if (!m_LevelFile.empty())
    {
        // The file pointer belongs to the persistent manager, so the lock is kept for as long as
        // the file is being queried.
        manager.Lock();
        SerializedFile* file = manager.GetSerializedFile(m_LevelFile);
        if (file != nullptr)
        {
            dynamic_array<int32_t> all(kMemDynamicArray);
            file->CollectLoadableObjects(all);
            for (size_t i = 0; i < all.size(); ++i)
            {
                const int classID = file->GetClassID(all[i]);
                // Global managers belong to the whole run: a level never brings its own.
                if (Object::IsDerivedFrom(classID, CLASS_GlobalGameManager))
                    continue;
                // In an additive load the running scene keeps its managers. Lightmap settings are
                // let through because LoadLevelAdditive needs their lightmaps, and it destroys the
                // object after merging them.
                if (Object::IsDerivedFrom(classID, CLASS_LevelGameManager) && addingScene &&
                    classID != CLASS_LightmapSettings)
                    continue;
                levelPathIDs.push_back(all[i]);
            }
        }
        manager.Unlock();
    }

    // One counter spans both reads: its total is the preload entries plus the level objects, and
    // the same loadProgress is passed to LoadObjects here and to the level read below. It writes
    // to a local variable, so other threads see progress only where m_Progress is stored.
    float progress = 0.0f;
    LoadProgress loadProgress(&progress, kLoadingProgressShare,
                              static_cast<int>(m_PreloadList.size() + levelPathIDs.size()));
    manager.LoadObjects(m_PreloadList.data(), static_cast<int>(m_PreloadList.size()), &loadProgress);
    m_Progress.store(progress);

    if (m_LevelFile.empty())
    {
        // Without a level file NeedsMainThreadStep answers false, so the operation has to finish
        // here. Progress is stored before the done flag, so a thread that sees the operation done
        // also reads progress 1.
        manager.WaitForIntegration();
        m_Progress.store(1.0f);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Done.store(true);
        return;
    }

    // The shared assets count for nothing in the progress: their number is only known once they are read.
    dynamic_array<int32_t> assetPathIDs(kMemDynamicArray);
    dynamic_array<InstanceID> assetIDs(kMemDynamicArray);
    if (!m_AssetsFile.empty())
        manager.LoadFileCompletely(m_AssetsFile, assetPathIDs, assetIDs, -1, false, nullptr);
    // Preloaded and shared assets have to leave the thread-loaded list before the level is read;
    // otherwise ExtractThreadedObjects below would sweep them into the level's queue along with
    // the level's own objects.
    manager.WaitForIntegration();

    // One lock covers both the read and the extraction, so ordinary integration on the main thread
    // cannot pick up level objects in between. They must reach m_LoadedObjects together, since the
    // level routines decide when they are registered and woken.
    manager.Lock();
    if (!levelPathIDs.empty())
    {
        dynamic_array<InstanceID> levelIDs(kMemDynamicArray);
        manager.LoadFileCompletely(m_LevelFile, levelPathIDs, levelIDs, static_cast<int>(levelPathIDs.size()),
                                   true, &loadProgress);
    }
    manager.ExtractThreadedObjects(m_LoadedObjects);
    manager.Unlock();
    // The done flag stays unset: the level is only read at this point, and RunOnMainThread reports
    // completion once its objects are live.
    m_Progress.store(kLoadingProgressShare);
}

void PreloadLevelOperation::RunOnMainThread()
{
    // Textures prepared by the loading thread were uploaded by the preload manager's step that runs this.
    if (m_LevelFile.empty())
    {
        GetPersistentManager().IntegrateAllThreadedObjects();
    }
    else
    {
        // Both additive modes share one routine. Only the replacing one receives the level index;
        // the other two leave the recorded index as it was.
        switch (m_Mode)
        {
        case kReplaceScene:
            LoadLevelReplace(m_LevelFile, m_LevelIndex, m_LoadedObjects);
            break;
        case kAddScene:
        case kAddSceneInBackground:
            LoadLevelAdditive(m_LevelFile, m_LoadedObjects);
            break;
        case kFirstScene:
            LoadMainDataLevel(m_LevelFile, m_LoadedObjects);
            break;
        }
    }
    // Same order as on the loading thread: progress first, done last, so whoever sees the flag
    // finds the finished scene and progress 1.
    m_Progress.store(1.0f);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Done.store(true);
}

bool CanStreamedLevelBeLoaded(const std::string& name)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsMemoryStreamNameLoaded(StreamedLevelFile(name));
}

bool CanStreamedLevelBeLoaded(int index)
{
    return index >= 0 && index < GetLevelCount();
}

// Asked for "Arena" with index -1, a loaded memory file gives "BuildPlayer-Arena" and
// "BuildPlayer-Arena.sharedAssets", and outIndex stays -1 because a streamed level has no place in
// the build settings. Asked for index 3, it skips the streamed lookup and gives that level's file
// with "sharedassets3.assets".
bool ResolveLevelFiles(const std::string& name, int index, std::string& levelPath, std::string& assetPath,
                       int& outIndex)
{
    levelPath.clear();
    assetPath.clear();
    outIndex = -1;
    BuildSettings* settings = GetBuildSettingsPtr();
    if (index == -1)
    {
        if (CanStreamedLevelBeLoaded(name))
        {
            levelPath = StreamedLevelFile(name);
            assetPath = StreamedLevelFile(name) + ".sharedAssets";
            return true;
        }
        // Replaces the -1 with the index found by name, so the code below handles both kinds of
        // request alike and the error text shows the looked-up index.
        index = settings != nullptr ? settings->IndexOfLevelName(name) : -1;
    }

    const std::string levelFile = settings != nullptr ? settings->LevelFileForIndex(index) : std::string();
    // Being listed in the build settings is not enough; the file must exist too, so a missing
    // level is reported now and not halfway through a load.
    if (!levelFile.empty() && IsFileCreated(levelFile))
    {
        levelPath = levelFile;
        assetPath = FormatString("sharedassets%d.assets", index);
        outIndex = index;
        return true;
    }

    LogMessageString(
        FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the build "
                     "settings.\nTo add a level to the build settings use the menu File->Build "
                     "Settings...",
                     name.c_str(), index),
        0, kLevelLoadingSource, __LINE__, kLogModeError, 0);
    return false;
}

PreloadLevelOperation* LoadLevelAsync(const std::string& name, int index, bool additive, bool mustCompleteNow)
{
    std::string levelPath;
    std::string assetPath;
    int levelIndex = -1;
    if (!ResolveLevelFiles(name, index, levelPath, assetPath, levelIndex))
        return nullptr;
    return QueueLevelOperation(levelPath, assetPath, levelIndex, additive ? kAddScene : kReplaceScene,
                               mustCompleteNow);
}

PreloadLevelOperation* QueueLevelOperation(const std::string& levelPath, const std::string& assetPath,
                                           int levelIndex, LevelLoadMode mode, bool mustCompleteNow)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    // Must come before Enqueue: once queued, the loading thread may start at any moment, and it
    // reads these fields without a lock.
    operation->Setup(levelPath, assetPath, levelIndex, mode, mustCompleteNow);
    GetPreloadManager().Enqueue(operation);
    return operation;
}

void DontDestroyOnLoad(Object* object)
{
    // Stores the id and not the pointer, so an object destroyed later leaves no dangling entry;
    // LoadLevelReplace drops ids that can no longer be found.
    if (object != nullptr)
        DontDestroyOnLoadList().push_back(object->GetInstanceID());
}

const dynamic_array<InstanceID>& GetDontDestroyOnLoadList()
{
    return DontDestroyOnLoadList();
}

void ClearDontDestroyOnLoadList()
{
    DontDestroyOnLoadList().clear();
}

int GetLoadedLevelIndex()
{
    return gLoadedLevelIndex;
}

void SetLoadedLevelIndex(int index)
{
    gLoadedLevelIndex = index;
}

std::string GetLoadedLevelName()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->LevelNameForIndex(gLoadedLevelIndex) : std::string();
}

int GetLevelCount()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

void RebuildManagerTable(AwakeQueue& queue)
{
    dynamic_array<AwakeQueue::Item> managers(queue.GetList(AwakeQueue::kGameManagerKind));
    // Managers wake in ascending id order, which makes the order the same whatever order they were
    // read in.
    std::sort(managers.begin(), managers.end(),
              [](const AwakeQueue::Item& a, const AwakeQueue::Item& b)
              { return a.instanceID < b.instanceID; });
    for (size_t i = 0; i < managers.size(); ++i)
    {
        Object* manager = QueuedObject(managers[i]);
        if (manager != nullptr)
            manager->PostLoad(3);
    }
    // AwakeLevelObjects later wakes everything still in the queue; clearing this list keeps the
    // managers from being woken a second time.
    queue.ClearList(AwakeQueue::kGameManagerKind);

    // Keyed by exact class id, so an object of a derived class does not fill its base class's
    // slot. The set orders by address, which is why its first element is the one at the lowest
    // address.
    std::map<int, std::set<Object*>> byClass;
    dynamic_array<Object*> loaded(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameManager, &loaded, false);
    for (size_t i = 0; i < loaded.size(); ++i)
        byClass[loaded[i]->GetClassID()].insert(loaded[i]);

    ManagerTable& table = GetManagerTable();
    for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
    {
        // Cleared before anything else, so a slot without a class, or one whose default manager
        // cannot be created, ends up null and does not keep a pointer to a destroyed manager.
        SetManagerInTable(slot, nullptr);
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        std::map<int, std::set<Object*>>::const_iterator found = byClass.find(classID);
        if (found != byClass.end() && !found->second.empty())
        {
            if (found->second.size() > 1)
                LogMessageString("Multiple managers are loaded of type: " + Object::ClassIDToString(classID),
                                 0, kLevelLoadingSource, __LINE__, kLogModeError, 0);
            SetManagerInTable(slot, static_cast<GameManager*>(*found->second.begin()));
            continue;
        }
        Object* created = CreateDefaultManager(classID);
        if (created == nullptr)
            continue;
        SetManagerInTable(slot, static_cast<GameManager*>(created));
    }
}

// A level held in memory is not unloaded, because CanStreamedLevelBeLoaded looks for exactly that
// file and the level could otherwise not be loaded again.
void AwakeLevelObjects(const std::string& levelPath, AwakeQueue& queue)
{
    PersistentManager& manager = GetPersistentManager();
    // The objects were read with ids of their own, so the file is no longer needed once they are.
    if (!manager.IsMemoryStreamNameLoaded(levelPath))
        manager.UnloadStream(levelPath);
    queue.PostLoadAll(3);
}

// Works in two stages, first collecting ids and then destroying. Deleting a root also deletes its
// children, so pointers gathered beforehand could dangle, while an id can be looked up again just
// before use.
void DestroyPreviousLevel()
{
    Culler::FlushAll();

    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, true);
    dynamic_array<InstanceID> doomed(kMemDynamicArray);
    dynamic_array<InstanceID> roots(kMemDynamicArray);
    for (size_t i = 0; i < gameObjects.size(); ++i)
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(gameObjects[i]);
        // LoadLevelReplace sets this flag on what must survive before calling here, so a call
        // without that step spares only persistent objects and those already flagged.
        if (gameObject->IsPersistent() || (gameObject->GetHideFlags() & kKeepMarkHideFlag) != 0)
            continue;
        doomed.push_back(gameObject->GetInstanceID());
        Transform* transform = gameObject->GetTransformPtr();
        // An object without a transform has no parent to go with, so it counts as a root.
        if (transform == nullptr || transform->GetParent() == nullptr)
            roots.push_back(gameObject->GetInstanceID());
    }
    // Roots first, so children go with their hierarchy; the second pass catches the rest.
    for (size_t i = 0; i < roots.size(); ++i)
        DestroyObjectChecked(Object::FindLoadedObjectByID(roots[i]));
    for (size_t i = 0; i < doomed.size(); ++i)
    {
        Object* gameObject = Object::FindLoadedObjectByID(doomed[i]);
        if (gameObject != nullptr)
            DestroyObjectChecked(gameObject);
    }

    DestroyLevelManagers();

    GameManager* physics = GetGameManager(ManagerTable::kPhysicsManager);
    if (physics != nullptr)
        physics->RecreateScene();
}

// The order matters: ids are registered first because RebuildManagerTable finds the queued
// managers by id, and the managers are in place before the level's other objects wake and may ask
// for them.
void FinishLoadLevel(const std::string& levelPath, AwakeQueue& queue)
{
    queue.RegisterInstanceIDs();
    RebuildManagerTable(queue);
    AwakeLevelObjects(levelPath, queue);
    // Runs after the new objects are live, so that they act as roots: an asset used by both the
    // old and the new level stays loaded, and one that only the old level used is deleted.
    GarbageCollectSharedAssets(true);

    TextMeshGenerator2::Flush();
    RenderTexture::ReleaseAll();
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr)
        device->InvalidateState();

    GarbageCollectScriptingHooks scripting = GetGarbageCollectScriptingHooks();
    if (scripting.collectManagedGarbage != nullptr)
        scripting.collectManagedGarbage();

    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    ParticleEmitter::UpdateAllEmitters();
    RenderManager::UpdateAllRenderers();

    RunLevelLoadedServices();
}

void ResetModuleRandomGenerators()
{
    ResetColliderRandomGenerator();
    ResetParticleRandomGenerators();
}

namespace
{
LevelReplaceFunction gBeforeLevelReplace = nullptr;
}

void SetBeforeLevelReplaceFunction(LevelReplaceFunction function)
{
    gBeforeLevelReplace = function;
}

LevelReplaceFunction GetBeforeLevelReplaceFunction()
{
    return gBeforeLevelReplace;
}

void LoadLevelReplace(const std::string& levelPath, int levelIndex, AwakeQueue& queue)
{
    // The platform closes what the old level opened (the on-screen keyboard) before its objects go.
    if (gBeforeLevelReplace != nullptr)
        gBeforeLevelReplace();

    // What DontDestroyOnLoad keeps: the listed objects and everything they reference.
    dynamic_array<InstanceID>& kept = DontDestroyOnLoadList();
    InstanceIDSet keep;
    // Dead entries are replaced by the last one, and i does not advance, so the moved entry is
    // checked next. With ids 7, 9, 12 and 7 gone, the list becomes 12, 9 and 12 is examined at
    // position 0. The order of the list is therefore not kept.
    for (size_t i = 0; i < kept.size();)
    {
        const InstanceID id = kept[i];
        if (Object::FindLoadedObjectByID(id) == nullptr && !IsObjectAvailableFromPersistentManager(id))
        {
            kept[i] = kept.back();
            kept.pop_back();
            continue;
        }
        // An entry may be known to the persistent manager without being loaded, so this lookup is
        // not limited to loaded objects as the test above is.
        Object* object = Object::FindObjectByID(id);
        if (object != nullptr)
            CollectPPtrs(*object, keep);
        ++i;
    }
    // Marks are set only after the whole set is collected, and come off again right after the old
    // level is destroyed; left on, they would shield these objects from later unloading and from
    // the next replacing load.
    for (InstanceID id : keep)
    {
        Object* object = Object::FindLoadedObjectByID(id);
        if (object != nullptr)
            object->SetHideFlags(object->GetHideFlags() | kKeepMarkHideFlag);
    }

    DestroyPreviousLevel();

    for (InstanceID id : keep)
    {
        Object* object = Object::FindLoadedObjectByID(id);
        if (object != nullptr)
            object->SetHideFlags(object->GetHideFlags() & ~kKeepMarkHideFlag);
    }

    // Set before the new objects wake, so code that asks for the loaded level during waking gets
    // the new index and not the old one.
    gLoadedLevelIndex = levelIndex;
    FinishLoadLevel(levelPath, queue);

    MessageData data;
    // Listeners get the index of the new level, which is -1 for a streamed level.
    data.SetInt(levelIndex);
    SendMessageToEveryone(kLevelWasLoaded, data);

    // Comes after waking and after the message, so random numbers drawn in either do not shift the
    // sequence the level starts with.
    ResetModuleRandomGenerators();

    TimeManager* time = GetTimeManager<TimeManager>();
    if (time != nullptr)
        time->MarkLevelLoaded();
}

// Leaves the manager table, the loaded level index and the existing objects alone. The only
// manager the loading thread lets through is the lightmap settings, so what remains after waking
// is to merge those into the current ones.
void LoadLevelAdditive(const std::string& levelPath, AwakeQueue& queue)
{
    queue.RegisterInstanceIDs();
    AwakeLevelObjects(levelPath, queue);

    LightmapSettings* loaded = nullptr;
    const dynamic_array<AwakeQueue::Item>& managers = queue.GetList(AwakeQueue::kGameManagerKind);
    for (size_t i = 0; i < managers.size() && loaded == nullptr; ++i)
        loaded = DynamicObjectCast<LightmapSettings>(QueuedObject(managers[i]));
    if (loaded == nullptr)
        return;

    LightmapSettings* current = GetLightmapSettings<LightmapSettings>();
    // Merging needs lightmaps to add and a different settings object to add them to. If the modes
    // differ, the current mode wins and a warning is logged, but the lightmaps are appended all
    // the same.
    if (!loaded->GetLightmaps().empty() && current != nullptr && current != loaded)
    {
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
            LogMessageString(
                FormatString("The loaded level has a different lightmaps mode than the current one. "
                             "Current: %s. Loaded: %s. Will use: %s.",
                             LightmapSettings::GetLightmapsModeName(current->GetLightmapsMode()),
                             LightmapSettings::GetLightmapsModeName(loaded->GetLightmapsMode()),
                             LightmapSettings::GetLightmapsModeName(current->GetLightmapsMode())),
                0, kLevelLoadingSource, __LINE__, kLogModeWarning, 0);
        // The shift is the number of lightmaps before appending: with 3 present and 2 loaded, the
        // new ones land at 3 and 4. Taken after AppendLightmaps, the size would already include
        // them and every index would be too high.
        ShiftLightmapIndices(queue, static_cast<int>(current->GetLightmaps().size()));
        current->AppendLightmaps(*loaded);
    }
    // The loaded settings only carried the lightmaps here; the manager table goes on using the
    // current object.
    if (loaded != current)
        DestroyObjectChecked(loaded);
}

// Start-up counterpart of LoadLevelReplace: there is no earlier level, so no game objects are
// destroyed, no unused assets are collected and no level-loaded message is sent. The loaded level
// index is not set here either; SetLoadedLevelIndex exists for that.
void LoadMainDataLevel(const std::string& levelPath, AwakeQueue& queue)
{
    // The defaults made before the first load give way to the level's own.
    DestroyLevelManagers();
    queue.RegisterInstanceIDs();
    RebuildManagerTable(queue);
    AwakeLevelObjects(levelPath, queue);
    RunLevelLoadedServices();
}
