/*
 * Tracks the entries of one on-disk cache, their sizes and ages, and deletes old ones to make
 * room. Open reads the stored expiry and may start a thread that walks the folder, passing each
 * entry to AddEntry, which drops expired ones and records the rest. The records are guarded by
 * m_Mutex and ordered by timestamp, so MakeRoom evicts from the oldest on. m_BytesUsed must equal
 * the sum of the recorded sizes, so records and total are changed together. Each folder describes
 * itself in a small text info file, written and parsed here.
 */
#include "Runtime/Misc/DownloadCache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

#include "PlatformDependent/CommonWebPlugin/SHA1Hex.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Both names are reserved inside cache folders, and IsSafeCacheEntryName refuses them as entry
// names.
const char kCacheInfoFileName[] = "__info";
const char kCacheLockFileName[] = "__lock";

namespace
{
// Info files are a few lines; anything larger is not one of ours and is not read into memory.
const int64_t kMaxInfoFileLength = 1024 * 1024;
// Deeper folders than this are not ours either; the walk stops rather than exhaust the stack.
const int kMaxFolderDepth = 32;

// Atomic because the scan thread reads the time while another thread may replace the clock.
std::atomic<CacheClockFunction> s_Clock(nullptr);

// Lines split at line feeds, empty ones dropped.
std::vector<std::string> ReadInfoLines(const std::string& path)
{
    // A missing, empty, oversized or unreadable file all give an empty list, so callers only have
    // to check the number of lines.
    std::vector<std::string> lines;
    const int64_t length = GetFileLength(path);
    if (length <= 0 || length > kMaxInfoFileLength)
        return lines;
    std::string text;
    if (!ReadStringFromFile(&text, path))
        return lines;
    size_t start = 0;
    // Text without a final line feed still yields its last line. Dropping empty lines moves the
    // later ones up, so the positions the readers use count non-empty lines only.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A decimal parse of the line; 0, and inRange cleared, when the number does not fit.
int64_t ParseNumber(const std::string& line, bool* inRange = nullptr)
{
    // strtoll sets errno only on failure, so an old ERANGE would otherwise look like an overflow.
    // Text after the digits is ignored, and a line without digits counts as 0.
    errno = 0;
    const long long value = std::strtoll(line.c_str(), nullptr, 10);
    const bool fits = errno != ERANGE;
    if (inRange != nullptr)
        *inRange = fits;
    return fits ? static_cast<int64_t>(value) : 0;
}

bool IsRealDirectory(const std::string& path)
{
    struct stat status;
    // lstat looks at the link itself, so a symbolic link to a folder is not taken for a folder.
    return ::lstat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int64_t FolderSize(const std::string& path, int depth)
{
    if (depth > kMaxFolderDepth)
        return 0;
    DIR* directory = ::opendir(PathToAbsolutePath(path).c_str());
    if (directory == nullptr)
        return 0;
    int64_t total = 0;
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = AppendPathName(path, name);
        struct stat status;
        // An item that vanished since the folder was listed is skipped instead of failing the
        // whole sum.
        if (::lstat(PathToAbsolutePath(child).c_str(), &status) != 0)
            continue;
        // Links and special files add nothing, which also keeps the walk from leaving the cache or
        // running in circles.
        if (S_ISDIR(status.st_mode))
            total += FolderSize(child, depth + 1);
        else if (S_ISREG(status.st_mode))
            total += GetFileLength(child);
    }
    ::closedir(directory);
    return total;
}
} // namespace

void SetCacheClock(CacheClockFunction clock)
{
    s_Clock.store(clock);
}

int64_t GetCacheTime()
{
    const CacheClockFunction clock = s_Clock.load();
    return clock != nullptr ? clock() : static_cast<int64_t>(std::time(nullptr));
}

bool IsSafeCacheEntryName(const std::string& name)
{
    // Refusing a leading dot covers "." and "..", and refusing the slash keeps a name from
    // reaching into another folder.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
        return false;
    return name != kCacheInfoFileName && name != kCacheLockFileName;
}

size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames)
{
    std::string text;
    char line[64];
    // The header is three lines: a negative marker, the time and the number of names. Its longest
    // form is well under 64 characters; the names have no such bound and are appended to the
    // string instead.
    snprintf(line, sizeof(line), "-1\n%lld\n%d\n", static_cast<long long>(GetCacheTime()),
             static_cast<int>(fileNames.size()));
    text = line;
    for (const std::string& name : fileNames)
    {
        text += name;
        text += '\n';
    }
    File file;
    if (!file.Open(AppendPathName(folder, kCacheInfoFileName), kWritePermission,
                   kSilentReturnOnOpenFail | kRetryOnOpenFail))
        return 0;
    // The results are kept apart so that Close runs even when the write failed. A success never
    // returns 0, since the header is always there.
    const bool written = file.Write(text.data(), text.size());
    const bool closed = file.Close();
    return written && closed ? text.size() : 0;
}

bool ReadEntryInfo(const std::string& entryFolder, int64_t* timestamp, std::vector<std::string>* fileNames)
{
    const std::vector<std::string> lines = ReadInfoLines(AppendPathName(entryFolder, kCacheInfoFileName));
    // A negative first line marks an entry's info file; the cache's own info file has its expiry
    // time there.
    if (lines.size() < 2 || ParseNumber(lines[0]) >= 0)
        return false;
    if (fileNames != nullptr)
    {
        // The name count is demanded only when the caller wants names, so two lines are enough to
        // learn the timestamp.
        if (lines.size() < 3)
            return false;
        bool inRange = false;
        const int64_t count = ParseNumber(lines[2], &inRange);
        // The count is the file's word: checked against the lines really there before it sizes anything.
        if (!inRange || count < 0 || count > static_cast<int64_t>(lines.size() - 3))
            return false;
        // The names follow the three header lines: six lines in all allow a count of at most 3,
        // and surplus lines are ignored. Neither output is touched before the checks have passed,
        // so a false result leaves them as they were.
        fileNames->assign(lines.begin() + 3, lines.begin() + 3 + count);
    }
    if (timestamp != nullptr)
        *timestamp = ParseNumber(lines[1]);
    return true;
}

void ReadCacheInfo(const std::string& cacheFolder, int64_t& expiryTime)
{
    const std::vector<std::string> lines = ReadInfoLines(AppendPathName(cacheFolder, kCacheInfoFileName));
    // Without a readable file the caller's value stays, which lets Open set a default first.
    if (!lines.empty())
        expiryTime = ParseNumber(lines[0]);
}

int64_t GetFolderSizeRecursive(const std::string& path)
{
    return FolderSize(path, 0);
}

// The scan counts as done from the start, since none is running until Open starts one.
DownloadCache::DownloadCache()
    : m_PerApplication(true), m_ExpiryTime(INT32_MAX), m_BytesUsed(0), m_MaximumBytes(0),
      m_ExpiryPeriod(kDefaultExpiryPeriod), m_ScanDone(true)
{
    m_ScanThread.SetName("DownloadCacheScan");
}

DownloadCache::~DownloadCache()
{
    // m_ScanDone doubles as the stop request, which the scan checks between entries. The wait must
    // follow, because the thread uses this object's members until it ends.
    m_ScanDone.store(true, std::memory_order_release);
    m_ScanThread.WaitForExit(true);
}

void DownloadCache::Open(const std::string& name, bool startScan)
{
    m_Name = name;
    // The default for a cache without an info file; a stored expiry replaces it below.
    m_ExpiryTime = GetCacheTime() + m_ExpiryPeriod;
    const std::string folder = GetFolderPath(std::string(), false);
    if (!folder.empty())
        ReadCacheInfo(folder, m_ExpiryTime);
    if (!startScan)
    {
        m_ScanDone.store(true, std::memory_order_release);
        return;
    }
    // Must be cleared before the thread runs, or the scan would take it as a request to stop.
    m_ScanDone.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        // The total and the records are reset together, as the scan counts everything again from
        // nothing.
        m_BytesUsed.store(0, std::memory_order_relaxed);
        m_Records.clear();
    }
    m_ScanThread.Run(&DownloadCache::ScanThreadEntry, this, 0, -1);
}

void* DownloadCache::ScanThreadEntry(void* userData)
{
    static_cast<DownloadCache*>(userData)->ScanThread();
    return nullptr;
}

void DownloadCache::ScanThread()
{
    const std::string folder = GetFolderPath(std::string(), false);
    std::set<std::string> paths;
    if (!folder.empty())
        GetFolderContents(folder, paths);
    for (const std::string& path : paths)
    {
        // A stop takes effect between entries only, so the size of the folder being measured is
        // still finished.
        if (m_ScanDone.load(std::memory_order_acquire) || m_ScanThread.IsQuitSignaled())
            break;
        // Only real folders are entries: a link is neither followed nor deleted.
        if (IsRealDirectory(path))
            AddEntry(path, GetFolderSizeRecursive(path));
    }
    Mutex::AutoLock lock(m_Mutex);
    // Passing false keeps the expiry that Open determined; a scan alone does not prolong the
    // cache's life.
    WriteInfo(false);
    m_ScanDone.store(true, std::memory_order_release);
}

void DownloadCache::WaitForScan()
{
    // Leaves the stop flag alone, so the scan runs to its natural end, unlike in the destructor.
    m_ScanThread.WaitForExit(false);
}

std::string DownloadCache::GetFolderPath(const std::string& subPath, bool create) const
{
    return GetCachePath(AppendPathName(m_Name, subPath), create);
}

std::string DownloadCache::EntryFolderName(const std::string& address, int version) const
{
    // The whole address is hashed: two downloads that only share a file name must not share an entry.
    std::string text = address;
    if (m_PerApplication)
    {
        // The application's URL goes into the hash, so the same address gets a different folder in
        // each application.
        if (PlayerSettings* settings = GetPlayerSettings())
            text += settings->GetAbsoluteURL();
    }
    // Version 3 hashes the text with "@3" appended, while version 0 adds nothing.
    if (version != 0)
    {
        char suffix[16];
        snprintf(suffix, sizeof(suffix), "@%d", version);
        text += suffix;
    }
    return SHA1Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void DownloadCache::AddEntry(const std::string& path, int64_t size)
{
    // Entries are deleted later on their record's word: only folders directly in this cache are taken.
    const std::string folder = GetFolderPath(std::string(), false);
    if (folder.empty() || DeleteLastPathNameComponent(path) != folder ||
        !IsSafeCacheEntryName(GetLastPathNameComponent(path)))
        return;
    int64_t timestamp = 0;
    // An entry without a readable info file is kept with timestamp 0, which is exempt from expiry
    // below.
    if (!ReadEntryInfo(path, &timestamp, nullptr))
        timestamp = 0;
    // With a period of 100 at time 1000, an entry stamped 899 is deleted and one stamped 900
    // stays.
    if (timestamp > 0 && timestamp < GetCacheTime() - m_ExpiryPeriod)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    if (size < 0)
        size = 0;
    const std::string name = GetLastPathNameComponent(path);
    const size_t at = name.rfind('@');
    const int version = at != std::string::npos ? std::atoi(name.c_str() + at + 1) : 0;

    Mutex::AutoLock lock(m_Mutex);
    // An entry recorded again replaces its old record, and the old size is taken off first so that
    // it is not counted twice. The search goes through all records because they are keyed by time,
    // not by path.
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
    {
        if (it->second.path == path)
        {
            SubtractUsed(it->second.size);
            m_Records.erase(it);
            break;
        }
    }
    m_BytesUsed.fetch_add(size, std::memory_order_relaxed);
    // The timestamp as key puts entries without a known time first, so they are also the first to
    // be evicted.
    m_Records.insert(std::make_pair(timestamp, CacheEntryRecord{path, size, version, timestamp}));
}

int64_t DownloadCache::SubtractUsed(int64_t size)
{
    // fetch_sub returns the value before the subtraction, so the size is taken off once more to
    // give the new total: 500 less 200 returns 300.
    return m_BytesUsed.fetch_sub(size, std::memory_order_relaxed) - size;
}

int64_t DownloadCache::GetFreeSpace() const
{
    const int64_t used = m_BytesUsed.load(std::memory_order_relaxed);
    // A total at or below zero counts as empty, which also avoids overflow when the maximum is
    // INT64_MAX.
    if (used <= 0)
        return m_MaximumBytes;
    return m_MaximumBytes - used;
}

bool DownloadCache::MakeRoom(uint64_t needed)
{
    Mutex::AutoLock lock(m_Mutex);
    const auto enough = [&]()
    {
        // Free space is negative once the cache is over its limit: a maximum of 1000 with 1200
        // used gives -200. The sign is tested before the cast, which would turn that into a huge
        // unsigned number.
        const int64_t free = GetFreeSpace();
        return free >= 0 && static_cast<uint64_t>(free) >= needed;
    };
    if (enough())
        return true;
    // The test runs before each step, so no more entries are deleted than the request needs.
    for (auto it = m_Records.begin(); it != m_Records.end() && !enough();)
    {
        const std::string& path = it->second.path;
        // A folder that has already disappeared only loses its record. One that is in use or
        // cannot be deleted keeps both record and size, and the next is tried.
        if (!IsDirectoryCreated(path) || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path)))
        {
            SubtractUsed(it->second.size);
            it = m_Records.erase(it);
        }
        else
            ++it;
    }
    // Can still be false after every record was tried, for instance when the request exceeds the
    // maximum.
    return enough();
}

void DownloadCache::WriteInfo(bool renewExpiry)
{
    const std::string folder = GetFolderPath(std::string(), false);
    // The folder is never created here, so a cache that has stored nothing leaves no trace on
    // disk.
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (renewExpiry)
        m_ExpiryTime = GetCacheTime() + m_ExpiryPeriod;
    Mutex::AutoLock lock(m_Mutex);
    // The records are sorted by time, so the first key is the oldest; an empty cache writes 0.
    const int64_t oldest = m_Records.empty() ? 0 : m_Records.begin()->first;
    char text[96];
    const int length =
        snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpiryTime), 1,
                 static_cast<unsigned long long>(oldest));
    File file;
    if (file.Open(AppendPathName(folder, kCacheInfoFileName), kWritePermission,
                  kSilentReturnOnOpenFail | kRetryOnOpenFail))
    {
        file.Write(text, static_cast<size_t>(length));
        file.Close();
    }
}

std::vector<CacheEntryRecord> DownloadCache::GetRecords() const
{
    // The records are copied under the lock, so the caller's list stays valid while the scan or an
    // eviction goes on.
    Mutex::AutoLock lock(m_Mutex);
    std::vector<CacheEntryRecord> records;
    for (const auto& pair : m_Records)
        records.push_back(pair.second);
    return records;
}
