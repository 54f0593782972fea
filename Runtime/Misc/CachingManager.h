#pragma once
// The download cache's process-wide owner and the cache root's folder layout:
//   root = (user Library folder)/"HalvoCache", or the folder SetCacheRootPath chose;
//   root/"Temp"/(GUID) holds one download in progress, marked in use by its locked "__lock" file;
//   root/(cache name) is one cache (DownloadCache.h).
// GetCachingManager makes the manager on first use, from any thread, exactly once; it is never destroyed.
// Initialize and OpenCache replace the current cache and must not run while streams write into it.

#include <cstdint>
#include <string>

class DownloadCache;

class CachingManager
{
public:
    CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Opens the "Shared" cache (no size limit, not per application) and deletes left-over temporary folders.
    void Initialize();
    void Dispose();
    void OpenCache(const std::string& name, int64_t maximumBytes, bool perApplication);
    // Null after Dispose; valid until the next Initialize, OpenCache or Dispose.
    DownloadCache* GetCurrentCache() const { return m_CurrentCache; }

private:
    DownloadCache* m_CurrentCache;
};

CachingManager& GetCachingManager();

// Chooses the cache root; an empty path restores the default below the user Library folder.
void SetCacheRootPath(const std::string& path);
// Empty when there is no user Library folder.
std::string GetCacheRootPath();
// root/subPath; with create the folders are made. Empty when there is no root or the folders cannot be
// made.
std::string GetCachePath(const std::string& subPath, bool create);
// A new, empty folder below root/"Temp", or empty on failure.
std::string CreateTempCacheFolder();
// Deletes every temporary folder whose "__lock" file is not held by a live download.
void CleanupTempFolders();
