#pragma once
// One cache of downloaded web streams below the cache root: a folder per cached download (one file per
// stream entry plus an "__info" file), an "__info" file for the cache itself, the size accounting against
// a maximum, expiry by age and making room by deleting the least recently written downloads. Opening a
// cache starts a scan thread that registers what is already on disk; the web-stream worker threads add
// entries at the same time, so the accounting and the records sit behind the cache's mutex. The caching
// manager (CachingManager.h) owns the current cache.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct CacheEntryRecord
{
    // The entry folder.
    std::string path;
    int64_t size;
    // The number after the last "@" of the folder name, else 0.
    int version;
    // Seconds since 1970; 0 when the entry's info file is missing or broken.
    int64_t timestamp;
};

// Seconds since 1970 as the cache reads the clock; tests inject one. Null restores the system clock.
typedef int64_t (*CacheClockFunction)();
void SetCacheClock(CacheClockFunction clock);
int64_t GetCacheTime();

// The names the cache keeps for itself inside its folders.
extern const char kCacheInfoFileName[];
extern const char kCacheLockFileName[];

// True when the name is one plain file name that cannot escape or clash with the cache's own files: not
// empty, no '/', not "." or "..", no leading '.', not a bookkeeping name.
bool IsSafeCacheEntryName(const std::string& name);

// Writes folder/"__info" listing the file names, stamped with the current time. Answers the bytes written,
// or 0 when the file could not be opened or written (never logged).
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames);
// Reads entryFolder/"__info": false when missing or malformed. fileNames may be null.
bool ReadEntryInfo(const std::string& entryFolder, int64_t* timestamp, std::vector<std::string>* fileNames);
// Replaces expiryTime with the first line of cacheFolder/"__info" when it can be read.
void ReadCacheInfo(const std::string& cacheFolder, int64_t& expiryTime);
// Sum of the lengths of the regular files below the folder; symbolic links are not followed.
int64_t GetFolderSizeRecursive(const std::string& path);

class DownloadCache
{
public:
    enum
    {
        kDefaultExpiryPeriod = 12960000, // 150 days
    };

    DownloadCache();
    // Stops and joins the scan thread.
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Reads the stored expiry time and, with startScan, registers the folder's entries on a thread.
    void Open(const std::string& name, bool startScan);
    // Writes the cache info file when the cache folder exists; renewExpiry moves the expiry time to now
    // plus the expiry period first.
    void WriteInfo(bool renewExpiry);
    // The path of name/subPath below the cache root; see GetCachePath.
    std::string GetFolderPath(const std::string& subPath, bool create) const;
    // The folder name of a download: 40 lower-case hexadecimal digits.
    std::string EntryFolderName(const std::string& address, int version) const;
    // Registers an entry folder of size bytes, or deletes it when it has expired. A folder already
    // registered is replaced, so it is never counted twice.
    void AddEntry(const std::string& path, int64_t size);
    // Deletes the least recently written entries not in use until needed bytes are free.
    bool MakeRoom(uint64_t needed);

    // Maximum minus used bytes; read without the lock.
    int64_t GetFreeSpace() const;
    int64_t GetBytesUsed() const { return m_BytesUsed.load(std::memory_order_relaxed); }
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(int64_t bytes) { m_MaximumBytes = bytes; }
    bool IsPerApplication() const { return m_PerApplication; }
    void SetPerApplication(bool perApplication) { m_PerApplication = perApplication; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int64_t GetExpiryTime() const { return m_ExpiryTime; }
    int64_t GetExpiryPeriod() const { return m_ExpiryPeriod; }
    // The records in timestamp order (a copy, taken under the lock).
    std::vector<CacheEntryRecord> GetRecords() const;
    bool IsScanDone() const { return m_ScanDone.load(std::memory_order_acquire); }
    // Joins the scan thread without asking it to stop.
    void WaitForScan();

private:
    static void* ScanThreadEntry(void* userData);
    void ScanThread();
    int64_t SubtractUsed(int64_t size);

    bool m_PerApplication;
    std::string m_Name;
    int64_t m_ExpiryTime;
    std::atomic<int64_t> m_BytesUsed;
    int64_t m_MaximumBytes;
    int64_t m_ExpiryPeriod;
    Thread m_ScanThread;
    std::atomic<bool> m_ScanDone;
    mutable Mutex m_Mutex;
    std::multimap<int64_t, CacheEntryRecord> m_Records;
};
