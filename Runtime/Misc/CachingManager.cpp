/*
 * Decides where the download cache lives on disk and keeps one current DownloadCache open for the
 * process. GetCachePath is the step shared by the caches and the temporary download folders: it
 * joins a sub-path to the root from GetCacheRootPath and yields an empty string when there is
 * none, which callers must check before touching the disk. The first GetCachingManager call opens
 * the shared cache, whose scan thread then runs by itself, and sweeps the temporary folder. The
 * chosen root has its own mutex because scan threads ask for it too.
 */
#include "Runtime/Misc/CachingManager.h"

#include <cstdint>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char kCacheRootName[] = "HalvoCache";
const char kTempFolderName[] = "Temp";
const char kSharedCacheName[] = "Shared";

struct CacheRootSetting
{
    Mutex mutex;
    std::string path;
};

CacheRootSetting& GetRootSetting()
{
    // The setting and its mutex live in one object, so neither can be used before the other
    // exists.
    static CacheRootSetting setting;
    return setting;
}

// Built before main so worker threads never race on the setting's construction.
const bool s_RootSettingBuilt = (GetRootSetting(), true);
} // namespace

CachingManager::CachingManager() : m_CurrentCache(nullptr) {}

void CachingManager::Initialize()
{
    Dispose();
    OpenCache(kSharedCacheName, INT64_MAX, false);
    CleanupTempFolders();
}

void CachingManager::Dispose()
{
    // The cache's destructor stops its scan thread and waits for it, so this can block for a
    // while. Clearing the pointer makes a second Dispose harmless.
    delete m_CurrentCache;
    m_CurrentCache = nullptr;
}

void CachingManager::OpenCache(const std::string& name, int64_t maximumBytes, bool perApplication)
{
    Dispose();
    DownloadCache* cache = new DownloadCache();
    // The cache name becomes a folder below the root: it must stay one plain folder name.
    const std::string safeName =
        IsSafeCacheEntryName(name) && name != kTempFolderName ? name : kSharedCacheName;
    cache->SetName(safeName);
    // GetFolderPath builds on the cache's name, so the name has to be set before the folder is
    // asked for.
    const std::string folder = cache->GetFolderPath(std::string(), false);
    // Only a folder that already exists gets its expiry renewed, and this must come before Open,
    // which reads the expiry back from that info file.
    if (!folder.empty() && IsDirectoryCreated(folder))
        cache->WriteInfo(true);
    cache->SetMaximumBytes(maximumBytes);
    cache->SetPerApplication(perApplication);
    cache->Open(safeName, true);
    m_CurrentCache = cache;
}

CachingManager& GetCachingManager()
{
    // A function-local static is built exactly once even when worker threads arrive together; later
    // callers wait for the first one's Initialize.
    static CachingManager* manager = []()
    {
        CachingManager* made = new CachingManager();
        made->Initialize();
        return made;
    }();
    return *manager;
}

void SetCacheRootPath(const std::string& path)
{
    CacheRootSetting& setting = GetRootSetting();
    Mutex::AutoLock lock(setting.mutex);
    setting.path = path;
}

std::string GetCacheRootPath()
{
    {
        CacheRootSetting& setting = GetRootSetting();
        Mutex::AutoLock lock(setting.mutex);
        // The path is copied out while the lock is held, so a SetCacheRootPath on another thread
        // cannot change the string halfway through the copy.
        if (!setting.path.empty())
            return setting.path;
    }
    const std::string library = GetSearchPathDirectory(kSearchPathLibraryDirectory);
    if (library.empty())
        return std::string();
    return AppendPathName(library, kCacheRootName);
}

std::string GetCachePath(const std::string& subPath, bool create)
{
    const std::string root = GetCacheRootPath();
    // Without a root a sub-path alone would resolve against the project folder: no cache then.
    if (root.empty())
        return std::string();
    const std::string path = AppendPathName(root, subPath);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string CreateTempCacheFolder()
{
    // A fresh GUID for each call keeps downloads that run at the same time in separate folders.
    GUID guid;
    CreateGUID(guid);
    return GetCachePath(AppendPathName(kTempFolderName, GUIDToString(guid)), true);
}

void CleanupTempFolders()
{
    const std::string temp = GetCachePath(kTempFolderName, false);
    if (temp.empty() || !IsDirectoryCreated(temp))
        return;
    std::set<std::string> paths;
    if (!GetFolderContents(temp, paths))
        return;
    for (const std::string& path : paths)
    {
        const std::string lock = AppendPathName(path, kCacheLockFileName);
        // A folder is spared only when its lock file exists and is in use. One without a lock
        // file, or with a lock nobody holds, is deleted.
        if (IsFileCreated(lock) && IsFileOrDirectoryInUse(lock))
            continue;
        DeleteFileOrDirectory(path);
    }
}
