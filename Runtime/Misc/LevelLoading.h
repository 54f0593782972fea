#pragma once
// Level loading: a level name or index resolves to its level file and shared-assets file; a level
// operation reads both on the preload thread and makes the new scene live on the main thread, replacing
// the old scene (the managers of the level and every game object not kept by DontDestroyOnLoad),
// adding to it, or loading the first level at start-up.
//
// Threading: PreloadLevelOperation::RunOnLoadingThread runs on the preload thread; everything else here
// belongs to the main thread (level operations integrate inside the preload manager's main-thread step).
// Ownership: the operations returned by LoadLevelAsync and QueueLevelOperation carry one reference for the
// caller, who releases it (AsyncOperation::Release) when done with it.

#include <atomic>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/AwakeQueue.h"

class Object;

enum LevelLoadMode
{
    kReplaceScene = 0,
    kAddScene = 1,
    kFirstScene = 2,
    kAddSceneInBackground = 5,
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Reference count 1 (the creator's), may activate, no level.
    PreloadLevelOperation();

    bool MayActivate() override { return m_MayActivate.load(); }
    void SetMayActivate(bool mayActivate) override { m_MayActivate.store(mayActivate); }

    // Preloads the shared-assets file's preload list, then reads the shared assets and the level's
    // objects (the level's managers only when replacing, its lightmap settings always, global managers
    // never) into the operation's awake queue.
    void RunOnLoadingThread() override;
    // Makes the loaded objects live by the mode; then progress 1 and done.
    void RunOnMainThread() override;
    bool NeedsMainThreadStep() override { return !m_LevelFile.empty(); }
    bool MustCompleteNow() override { return m_CompleteNow; }

    // Set once before the operation is queued.
    void Setup(const std::string& levelFile, const std::string& assetsFile, int levelIndex,
               LevelLoadMode mode, bool completeNow);

    int GetLevelIndex() const { return m_LevelIndex; }
    const std::string& GetLevelFile() const { return m_LevelFile; }
    const std::string& GetAssetsFile() const { return m_AssetsFile; }
    LevelLoadMode GetMode() const { return m_Mode; }
    // The instance ids the preload list named; filled by the loading thread.
    const dynamic_array<InstanceID>& GetPreloadList() const { return m_PreloadList; }

protected:
    ~PreloadLevelOperation() override;

private:
    std::atomic<bool> m_MayActivate;
    dynamic_array<InstanceID> m_PreloadList;
    int m_LevelIndex;
    std::string m_LevelFile;
    std::string m_AssetsFile;
    LevelLoadMode m_Mode;
    bool m_CompleteNow;
    AwakeQueue m_LoadedObjects;
};

// Name and index to files. With index -1 a streamed level of that name wins, then the build settings'
// level of that name. False, with the "couldn't be loaded" error logged, when the level file is not in
// the data folder; the out values are then empty and -1.
bool ResolveLevelFiles(const std::string& name, int index, std::string& levelPath, std::string& assetPath,
                       int& outIndex);
// A memory file "BuildPlayer-<name>" is loaded in the persistent manager.
bool CanStreamedLevelBeLoaded(const std::string& name);
// 0 <= index < GetLevelCount().
bool CanStreamedLevelBeLoaded(int index);

// Resolves the level and queues a replacing or additive load; null (nothing queued) when the level can't
// be resolved. The caller owns one reference of the result.
PreloadLevelOperation* LoadLevelAsync(const std::string& name, int index, bool additive,
                                      bool mustCompleteNow);
// Creates the operation (one reference for the caller) and hands it to the preload manager.
PreloadLevelOperation* QueueLevelOperation(const std::string& levelPath, const std::string& assetPath,
                                           int levelIndex, LevelLoadMode mode, bool mustCompleteNow);

// The object, and everything it references, survive the next replacing loads; an object listed twice is
// kept in the list twice. Null is ignored.
void DontDestroyOnLoad(Object* object);
const dynamic_array<InstanceID>& GetDontDestroyOnLoadList();
// Start-up empties the list.
void ClearDontDestroyOnLoadList();

// The index of the last level loaded without the additive flag; -1 before start-up.
int GetLoadedLevelIndex();
void SetLoadedLevelIndex(int index);
// The build settings' name of the loaded level; empty when none.
std::string GetLoadedLevelName();
// The length of the build settings' level list; 0 without build settings.
int GetLevelCount();

// Fills every manager-table slot from the loaded managers, creating those that are missing; logs
// "Multiple managers are loaded of type: <class>" when a class is loaded more than once (the object at the
// lowest address is used). Wakes and empties the queue's manager list first.
void RebuildManagerTable(AwakeQueue& queue);

// The steps of the level modes, run by the level operation's main-thread step.
void LoadLevelReplace(const std::string& levelPath, int levelIndex, AwakeQueue& queue);
// What the platform runs at the start of every LoadLevelReplace, before the previous level is destroyed;
// null (the default) for nothing.
typedef void (*LevelReplaceFunction)();
void SetBeforeLevelReplaceFunction(LevelReplaceFunction function);
LevelReplaceFunction GetBeforeLevelReplaceFunction();
void DestroyPreviousLevel();
void FinishLoadLevel(const std::string& levelPath, AwakeQueue& queue);
void AwakeLevelObjects(const std::string& levelPath, AwakeQueue& queue);
void LoadLevelAdditive(const std::string& levelPath, AwakeQueue& queue);
void LoadMainDataLevel(const std::string& levelPath, AwakeQueue& queue);

// Restarts the physics and legacy-particle random generators from their fixed seeds (done after every
// replacing load so each level plays the same).
void ResetModuleRandomGenerators();
