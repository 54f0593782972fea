/*
 * Brings the player up in two stages, before and after a graphics device exists, and takes it down
 * again. The first stage makes the persistent manager, registers the classes and loads five
 * settings managers. The second makes the graphics services, then fills the global slots of the
 * manager table from the main data file or with defaults. The table, the persistent manager
 * pointer and two flags carry state between the stages. ShutdownPlayer and PlayerQuit both stop
 * the services first and delete the persistent manager last, because tearing down the objects
 * still needs it.
 */
#include "Runtime/Misc/PlayerStartup.h"

#include "PlatformDependent/CommonWebPlugin/CachedFileStreamFactory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/DefaultCursor.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"

const char* const kEngineVersion = "4.0.0f7";

namespace
{
const char* const kMainDataFile = "mainData";
const char* const kFirstSharedAssetsFile = "sharedassets0.assets";
// The built-in resources file as files reference it; the bundle keeps it in its Data folder.
const char* const kBuiltinResourcesReference = "library/halvo default resources";
// Persistent manager cache blocks per open file.
const int kPersistentManagerCacheBlocks = 2;
// Hide flags of the shared transform: hidden, not saved, not editable.
const int kDontSaveHideFlag = 4;

// The array order is the load order, and the first failure ends it. A slot's manager sits at local
// id slot + 1, so slot 0 is read from id 1.
const int kPreloadedSlots[] = {
    ManagerTable::kPlayerSettings, ManagerTable::kInputManager,    ManagerTable::kBuildSettings,
    ManagerTable::kRenderManager,  ManagerTable::kQualitySettings,
};

// Owned here: made in the first start-up step and deleted by DeletePersistentManager. Null means
// there is none, so a start after a shutdown makes a new one.
PathNamePersistentManager* gPersistentManager = nullptr;
bool gEngineGraphicsInitialized = false;
// Set once a quit can no longer be called off, cleared by the next start. While it is set, further
// quit and shutdown calls return true at once.
bool gPlayerShutDown = false;
// Neither hook is reset by a shutdown, so a second start keeps them unless the platform sets
// others.
ScriptingRuntimeCleanupFunction gScriptingRuntimeCleanup = nullptr;
InputStateCleanupFunction gInputStateCleanup = nullptr;

// -1 stands for a slot without a class; PlayerLoadGlobalManagers and CheckManagerTable leave such
// a slot null.
int SlotClassID(int slot)
{
    return GetManagerTable().classIDs[slot];
}

// A slot only ever holds a manager of its class: the typed accessors cast without checking.
void StoreInSlot(int slot, Object* object)
{
    GameManager* manager = DynamicObjectCast<GameManager>(object);
    const int classID = SlotClassID(slot);
    // An object of the wrong class is stored as null, so a mismatch also wipes what the slot held
    // before. A subclass of the slot's class passes, and a slot without a class takes any game
    // manager.
    if (manager != nullptr && classID != -1 && !Object::IsDerivedFrom(manager->GetClassID(), classID))
        manager = nullptr;
    GetManagerTable().managers[slot] = manager;
}

// Path and local id give an instance id, and that id gives the object. Null covers both an id of 0
// and an object that cannot be had; PreloadFailureReason tells the cases apart.
Object* LoadFileObject(const std::string& fileName, int32_t localID)
{
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndFileID(fileName, localID);
    return id != 0 ? Object::FindObjectByID(id) : nullptr;
}

// The services a quality level is applied to, as this engine has them. There is no level-of-detail
// manager yet, so those two stay unset.
void QualitySetAnisotropicMode(int mode, bool force)
{
    TextureSettings::SetAnisotropicMode(mode, force);
}

void QualitySetGlobalMipLimit(int limit, bool reload)
{
    Texture::SetGlobalMipLimit(limit, reload);
}

// On false the state is left as the caller passed it.
bool QualityGetScreenState(QualityScreenState& state)
{
    const ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return false;
    state.width = screen->GetWidth();
    state.height = screen->GetHeight();
    state.requestedWidth = screen->GetRequestedWidth();
    state.requestedHeight = screen->GetRequestedHeight();
    state.fullScreen = screen->IsFullscreen();
    state.refreshRate = screen->GetCurrentResolution().refreshRate;
    return true;
}

// The change is queued, not made here, and the request is dropped when there is no screen manager.
void QualityRequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->QueueResolutionRequest(width, height, fullScreen, refreshRate);
}

void InstallQualitySettingsServices()
{
    // The entries are matched to the fields by position. The first two functions share the
    // signature (int, bool), so swapping them would still compile.
    const QualitySettingsServices services = {
        &QualitySetAnisotropicMode, &QualitySetGlobalMipLimit, &SetLODBiasOfManager, &SetMaximumLODLevelOfManager,
        &QualityGetScreenState,     &QualityRequestResolution};
    SetQualitySettingsServices(&services);
}

// Why the slot could not be preloaded from the file, naming the file.
std::string PreloadFailureReason(const std::string& fileName, int slot, const Object* object)
{
    PersistentManager& persistentManager = GetPersistentManager();
    const std::string path = persistentManager.GetRemappedPath(fileName);
    const int32_t localID = slot + 1;
    std::string expected = Object::ClassIDToString(SlotClassID(slot));
    if (expected.empty())
        expected = FormatString("class %d", SlotClassID(slot));
    const std::string manager = FormatString("Global game manager #%i (%s): ", slot, expected.c_str());
    // The causes are tested from the nearest outwards: an object of the wrong class, then a file
    // that does not open, then an id the file lacks. What remains is an object that is listed but
    // did not load.
    if (object != nullptr)
        return manager + FormatString("the object at local id %d of '%s' is a %s.", localID, path.c_str(),
                                      object->GetClassName().c_str());
    if (persistentManager.GetSerializedFile(fileName) == nullptr)
        return manager + "the file '" + path + "' could not be opened as a serialized file.";
    const int classInFile = persistentManager.GetClassIDFromPathAndFileID(fileName, localID);
    if (classInFile == -1)
        return manager + FormatString("the file '%s' holds no object at local id %d.", path.c_str(), localID);
    return manager + FormatString("the object at local id %d of '%s' (class %d) could not be loaded.",
                                  localID, path.c_str(), classInFile);
}

std::string PreloadGlobalManagersWithReason(const std::string& fileName, std::string* reason)
{
    for (int slot : kPreloadedSlots)
    {
        Object* object = LoadFileObject(fileName, slot + 1);
        StoreInSlot(slot, object);
        const int classID = SlotClassID(slot);
        // StoreInSlot reports nothing, so the class is tested again here. On failure the slots
        // filled before this one keep their managers.
        if (object == nullptr || !Object::IsDerivedFrom(object->GetClassID(), classID))
        {
            if (reason != nullptr)
                *reason = PreloadFailureReason(fileName, slot, object);
            return FormatString("Could not preload global game manager #%i", slot);
        }
    }
    return std::string();
}

void DestroyGameObjects(bool includeDontSave)
{
    // The ids are collected up front because destroying objects changes the set being walked.
    dynamic_array<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(CLASS_GameObject, &ids, true);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Destroying a hierarchy takes its children with it: look every id up again.
        Object* object = Object::FindLoadedObjectByID(ids[i]);
        // Persistent objects are left to the sweeps in DestroyAllObjects.
        if (object == nullptr || object->IsPersistent())
            continue;
        // A bit test, not a comparison: flags of 5 contain the bit (5 & 4 is 4) and are skipped,
        // flags of 3 do not (3 & 4 is 0).
        if (!includeDontSave && (object->GetHideFlags() & kDontSaveHideFlag) != 0)
            continue;
        DestroyObjectChecked(object);
    }
}

// keep answers true for objects that stay.
template <class Predicate> void DeleteLoadedObjects(Predicate keep)
{
    dynamic_array<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(CLASS_Object, &ids, true);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Deleting one object may take others with it. Their ids then find nothing, where a stored
        // pointer would dangle.
        Object* object = Object::FindLoadedObjectByID(ids[i]);
        if (object != nullptr && !keep(*object))
            DeleteObjectNow(object);
    }
}

bool IsGameManagerObject(const Object& object)
{
    return Object::IsDerivedFrom(object.GetClassID(), CLASS_GameManager);
}
} // namespace

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationPath)
{
    // Tested before anything is made, so a wrong data folder fails with no state changed.
    if (!IsFileCreated(AppendPathName(dataFolder, kMainDataFile)))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    gPlayerShutDown = false;
    // A second call without a shutdown in between keeps the existing manager; replacing it would
    // leak the old one.
    if (gPersistentManager == nullptr)
        gPersistentManager =
            HALVO_NEW(PathNamePersistentManager, kMemSerialization)(kPersistentManagerCacheBlocks);
    SetProjectFolder(dataFolder);
    // The built-in resources sit in the data folder the player runs from: the bundle's Data folder in the
    // usual layout, and the named folder when the data lie elsewhere.
    (void)applicationPath;
    // The remap has to stand before the managers are read below, since a file may name the
    // built-in resources by this reference.
    gPersistentManager->SetPathRemap(kBuiltinResourcesReference,
                                     AppendPathName(dataFolder, kBuiltinResourcesDataFolderName));

    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    std::string reason;
    const std::string error = PreloadGlobalManagersWithReason(kMainDataFile, &reason);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        ConsolePrintf("%s\n", reason.c_str());
        return false;
    }
    return true;
}

bool InitializeEngine()
{
    // Comes first because the steps below allocate. DestroyAllObjects makes the matching
    // ThreadCleanup call.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    Thread::mainThreadId = Thread::GetCurrentThreadID();

    // All classes have to be registered before InitializeAllClasses goes through them, and before
    // any object is produced from a file.
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    GetMessageHandler().BuildMessageTable();
    InitializeManagerTable();
    RegisterDefaultTagsAndLayers();

    InitRenderBufferManager();
    InitScreenManager();
    InitGUIManager();
    // Before the quality settings are loaded: their post-load applies the chosen level.
    InstallQualitySettingsServices();
    // Downloads asked to be cached are written into the download cache as they arrive.
    InstallDiskCacheFileStreams();
    // Textures read on the loading thread are uploaded in the preload manager's integration step.
    SetUploadThreadLoadedTexturesFunction(&ProcessPendingTextureUploads);

    // Runs once the hooks above are installed, so an initializer can count on them. The
    // post-initializers wait for InitializeEngineGraphics.
    Object::CallClassInitializers();
    return true;
}

std::string PreloadGlobalManagers(const std::string& fileName)
{
    return PreloadGlobalManagersWithReason(fileName, nullptr);
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string error = PlayerLoadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Made last, so a failed start returns without it. DestroyAllObjects destroys it.
    Renderer::CreateIdentityTransform();
    return true;
}

bool InitializeEngineGraphics()
{
    // TearDownEngine clears the flag, so a start after a full teardown does the work again instead
    // of returning here.
    if (gEngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersion);
    CreateJobScheduler();
    Object::CallClassPostInitializers();
    // The built-in and default textures, as the render settings' graphics initialisation makes them.
    InitializeBuiltinTextures();
    BuildMessageHandlers();
    InitializeBuiltinResources();
    gEngineGraphicsInitialized = true;
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return gEngineGraphicsInitialized;
}

std::string PlayerLoadGlobalManagers(const std::string& fileName)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // The preloaded slots are visited again and must yield the same objects: a second instance
    // would make CheckManagerTable report too many.
    for (int slot = 0; slot < ManagerTable::kGlobalManagerCount; ++slot)
    {
        // The file is asked for the class first, which decides between loading and making a
        // default. Slot 2 asks for local id 3; an answer of -1 means no object there, so a default
        // is made.
        const int classInFile = persistentManager.GetClassIDFromPathAndFileID(fileName, slot + 1);
        const int slotClass = SlotClassID(slot);
        if (slotClass == -1)
        {
            GetManagerTable().managers[slot] = nullptr;
            continue;
        }
        // An object that is no global manager counts as missing and gives a default. A global
        // manager of another slot's class passes this test but fails the load just below.
        if (classInFile >= 0 && Object::IsDerivedFrom(classInFile, CLASS_GlobalGameManager))
        {
            Object* object = LoadFileObject(fileName, slot + 1);
            if (object == nullptr || !Object::IsDerivedFrom(object->GetClassID(), slotClass))
                return FormatString("Could not load global game manager #%i\n", slot);
            StoreInSlot(slot, object);
            continue;
        }
        // The file holds no manager for this slot: a default one.
        Object* object = CreateDefaultManager(slotClass);
        if (object == nullptr)
            return FormatString("Could not load global game manager #%i\n", slot);
        StoreInSlot(slot, object);
    }

    // The check rebuilds the table from the loaded objects, so an entry stored above survives only
    // when exactly one manager matches its class.
    const std::string error = CheckManagerTable();
    if (!error.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", error.c_str());
    persistentManager.SetupInstanceIDCounters();
    return std::string();
}

std::string CheckManagerTable()
{
    dynamic_array<Object*> managers;
    Object::FindObjectsOfType(CLASS_GameManager, &managers, true);

    std::string text;
    ManagerTable& table = GetManagerTable();
    for (int slot = 0; slot < ManagerTable::kManagerCount; ++slot)
    {
        // Cleared first, so a slot with no match or several stays null. With two matches the count
        // is 2, nothing is stored, and a global slot adds its text; a slot past the global ones
        // stays null silently.
        table.managers[slot] = nullptr;
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (size_t i = 0; i < managers.size(); ++i)
        {
            // Subclasses count as matches too, so a manager and one derived from it would make
            // two.
            if (Object::IsDerivedFrom(managers[i]->GetClassID(), classID))
            {
                found = managers[i];
                ++count;
            }
        }
        if (count == 1)
            table.managers[slot] = found;
        else if (slot < ManagerTable::kGlobalManagerCount)
            text += (count > 1 ? " Too many instances of " : " Missing ") + Object::ClassIDToString(classID);
    }
    return text;
}

void StartFirstLevel()
{
    ClearDontDestroyOnLoadList();
    SetLoadedLevelIndex(0);
    AwakeQueue queue;
    RebuildManagerTable(queue);
    PreloadLevelOperation* operation =
        QueueLevelOperation(kMainDataFile, kFirstSharedAssetsFile, 0, kFirstScene, true);
    // Blocks until the queued load is done, which makes the start synchronous. The reference to
    // the operation is given back after the wait, not before.
    GetPreloadManager().WaitUntilIdle();
    if (operation != nullptr)
        operation->Release();
    // Reset after the load, so the time spent loading lies before the new start of the clock.
    TimeManager* timeManager = GetTimeManager<TimeManager>();
    if (timeManager != nullptr)
        timeManager->ResetTime();
}

namespace
{
// The quit request and the quit message; false when nothing was loaded to send it to.
bool SendQuitMessage()
{
    // The player settings slot serves as the sign that start-up got as far as loading the
    // managers.
    if (GetManagerTable().managers[ManagerTable::kPlayerSettings] == nullptr)
        return false;
    // The request is set before the message goes out, so a handler can clear it and PlayerQuit can
    // read the result afterwards.
    InputManager* input = GetInputManager<InputManager>();
    if (input != nullptr)
        input->SetQuitRequested(true);

    MessageData data;
    SendMessageToEveryone(kApplicationQuit, data);
    return true;
}

// What follows the quit message once the quit goes on.
void StopPlayerServices()
{
    GameManager* network = static_cast<GameManager*>(GetManagerFromTable(ManagerTable::kNetworkManager));
    if (network != nullptr)
        network->ResetNetworkState();
    GameManager* masterServer =
        static_cast<GameManager*>(GetManagerFromTable(ManagerTable::kMasterServerInterface));
    if (masterServer != nullptr)
        masterServer->ResetNetworkState();

    ScreenManager* screen = GetScreenManager();
    if (screen != nullptr)
    {
        // The cursor as the system had it: shown, free and not held.
        screen->SetShowCursor(true);
        screen->SetCursorInWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }

    // The loading thread is stopped while the objects still exist; both callers destroy the
    // preload manager itself afterwards.
    PreloadManager* preload = GetPreloadManagerPtr();
    if (preload != nullptr)
        preload->StopThread();
}

void DeletePersistentManager()
{
    if (gPersistentManager != nullptr)
    {
        // The label has to match the one given to HALVO_NEW. Clearing the pointer makes a repeated
        // call harmless.
        HALVO_DELETE(gPersistentManager, kMemSerialization);
        gPersistentManager = nullptr;
    }
}

void CleanupScriptingRuntime()
{
    if (gScriptingRuntimeCleanup != nullptr)
        gScriptingRuntimeCleanup();
}
} // namespace

bool SendQuitNotification()
{
    // The request is not read back here, so a handler that clears it cannot hold up this path,
    // unlike an unforced PlayerQuit.
    if (SendQuitMessage())
        StopPlayerServices();
    return true;
}

bool ShutdownPlayer()
{
    if (gPlayerShutDown)
        return true;
    // Set before the quit message, so a quit asked for by a handler of that message returns at
    // once instead of starting a second teardown.
    gPlayerShutDown = true;

    SetPlayerPause(kPausedWhileInactive);
    SendQuitNotification();
    DestroyPreloadManager();
    PlayerPrefs::Sync();
    // The persistent manager must outlive this call: DestroyAllObjects locks it and detaches
    // managers from their files.
    TearDownEngine();
    CleanupScriptingRuntime();
    DeletePersistentManager();
    return true;
}

bool PlayerQuit(bool cleanup, bool forced)
{
    if (gPlayerShutDown)
        return true;
    // Set before the message so handlers already see the quitting state; a cancelled quit puts it
    // back below.
    SetPlayerQuitting(true);
    if (SendQuitMessage())
    {
        InputManager* input = GetInputManager<InputManager>();
        // Read after the message. Unforced with the request cleared, the quit ends here with
        // false; forced, or with the request still set, it goes on. Nothing has been stopped yet,
        // so the player can simply run on.
        if (!forced && input != nullptr && !input->GetQuitRequested())
        {
            SetPlayerQuitting(false);
            return false;
        }
        StopPlayerServices();
    }
    // Set only past the point of cancelling, so a cancelled quit can be asked for again.
    gPlayerShutDown = true;
    DestroyPreloadManager();
    PlayerPrefs::Sync();
    // Without cleanup the engine's objects are left as they are, but the preferences are still
    // synced and the persistent manager still deleted.
    if (cleanup)
    {
        TearDownEngine();
        CleanupScriptingRuntime();
    }
    if (gInputStateCleanup != nullptr)
        gInputStateCleanup();
    DeletePersistentManager();
    return true;
}

void SetInputStateCleanup(InputStateCleanupFunction cleanup)
{
    gInputStateCleanup = cleanup;
}

InputStateCleanupFunction GetInputStateCleanup()
{
    return gInputStateCleanup;
}

void SetScriptingRuntimeCleanup(ScriptingRuntimeCleanupFunction cleanup)
{
    gScriptingRuntimeCleanup = cleanup;
}

ScriptingRuntimeCleanupFunction GetScriptingRuntimeCleanup()
{
    return gScriptingRuntimeCleanup;
}

bool IsPlayerShutDown()
{
    return gPlayerShutDown;
}

void TearDownEngine()
{
    GfxDevice* device = GetGraphicsDevice();
    // Rendering is finished first, before the objects it may draw from are destroyed.
    if (device != nullptr)
        device->FinishRendering();
    TextMeshGenerator2::Flush();
    DestroyAllObjects();
    CleanupBuiltinTextures();

    ClearRegisteredMessageIdentifiers();
    // Class cleanup waits until DestroyAllObjects has removed the instances.
    Object::CleanupAllClasses();
    // The table's instance ids belong to the persistent manager that goes next.
    CleanupBuiltinResources();
    CleanupRenderBufferManager();
    CleanupGUIManager();
    DestroyJobScheduler();
    CleanupCursorState();
    // The services reach for the screen manager, so they are taken out before it is released.
    SetQualitySettingsServices(nullptr);
    ReleaseScreenManager();
    SetLogCallback(nullptr, false);
    gEngineGraphicsInitialized = false;
}

void DestroyAllObjects()
{
    // Two passes: ordinary game objects go first, those with the don't-save flag after them.
    DestroyGameObjects(false);
    DestroyGameObjects(true);

    Renderer::DestroyIdentityTransform();

    // Loading takes the persistent manager's lock before the object lock; detaching the managers below
    // needs both, so they are taken in that one order here too.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager != nullptr)
        persistentManager->Lock();
    LockObjectMutex();
    TextMeshGenerator2::Flush();
    RenderBufferManager::Cleanup();
    RenderTexture::ClearActive();

    // The sweeps go from the least to the most depended upon: plain objects, then those flagged
    // don't-save, then the managers.
    DeleteLoadedObjects(
        [](const Object& object)
        { return IsGameManagerObject(object) || (object.GetHideFlags() & kDontSaveHideFlag) != 0; });
    DeleteLoadedObjects([](const Object& object) { return IsGameManagerObject(object); });

    ManagerTable& table = GetManagerTable();
    // Managers go in reverse slot order, down to slot 1. The final sweep, which keeps nothing,
    // takes whatever is left.
    for (int slot = ManagerTable::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = table.managers[slot];
        if (manager == nullptr)
            continue;
        // Detaching needs the instance id, so it comes before the delete. The slot is also cleared
        // first, so a lookup during the delete does not find a dying manager.
        if (persistentManager != nullptr)
            persistentManager->DetachObjectFromFile(manager->GetInstanceID(), 0);
        table.managers[slot] = nullptr;
        DeleteObjectNow(manager);
    }

    DeleteLoadedObjects([](const Object&) { return false; });

    WaitForScreenshotThread();
    // Released in the reverse of the order in which the locks were taken.
    UnlockObjectMutex();
    if (persistentManager != nullptr)
        persistentManager->Unlock();

    GetMemoryManager().ThreadCleanup();
}

Transform* GetSharedHiddenTransform()
{
    return Renderer::GetIdentityTransform();
}

bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    return settings != nullptr && settings->GetRunInBackground();
}

void SetRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = GetPlayerSettings<PlayerSettings>();
    if (settings != nullptr)
        settings->SetRunInBackground(runInBackground);
    // Resumes even when there are no settings to store the value in. Passing false changes the
    // setting alone and does not pause the player.
    if (runInBackground)
        SetPlayerPause(kNotPaused);
}
