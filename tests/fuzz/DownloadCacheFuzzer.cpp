// libFuzzer target for what the download cache reads back from disk: an entry folder's name (the
// version after its last "@"), its "__info" file and the cache's "__info" file. Every input is laid out
// as a cache below a temporary root (folder name, NUL, entry info bytes, NUL, cache info bytes), read
// through the info readers, opened and scanned as the cache does at start, made room in, and written
// back; then the folders are deleted.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
const char* const kCacheName = "Shared";
std::string gRoot;


int64_t FixedClock()
{
    return 1700000000;
}

// The part of the input up to the next NUL (or its end); at moves past the NUL.
std::string NextPart(const uint8_t* data, size_t size, size_t& at)
{
    const size_t start = at;
    while (at < size && data[at] != 0)
        ++at;
    std::string part(reinterpret_cast<const char*>(data) + start, at - start);
    if (at < size)
        ++at;
    return part;
}

// A folder name that stays one component below the cache folder; the cache itself refuses the rest.
std::string FolderNameFrom(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '_';
    if (name.size() > 200)
        name.resize(200);
    if (name.empty() || name == "." || name == "..")
        name = "entry";
    return name;
}

bool IsHexDigest(const std::string& text)
{
    if (text.size() != 40)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    // Every input makes and deletes folders.
    gRoot = fuzzsetup::MakeFuzzFolder("cache");
    std::atexit([] { DeleteFileOrDirectoryRecursive(gRoot); });
    SetCacheRootPath(gRoot);
    SetCacheClock(&FixedClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    const std::string rawName = NextPart(data, size, at);
    const std::string entryInfo = NextPart(data, size, at);
    const std::string cacheInfo(reinterpret_cast<const char*>(data) + at, size - at);
    const std::string name = FolderNameFrom(rawName);

    const std::string cacheFolder = GetCachePath(kCacheName, true);
    const std::string entryFolder = AppendPathName(cacheFolder, name);
    if (cacheFolder.empty() || !CreateDirectoryRecursive(entryFolder))
        std::abort();
    WriteBytesToFile(cacheInfo.data(), cacheInfo.size(), AppendPathName(cacheFolder, kCacheInfoFileName));
    WriteBytesToFile(entryInfo.data(), entryInfo.size(), AppendPathName(entryFolder, kCacheInfoFileName));
    WriteBytesToFile(data, size < 64 ? size : 64, AppendPathName(entryFolder, "data"));
    // A temporary folder of an interrupted download, locked or not.
    const std::string tempFolder = GetCachePath(AppendPathName("Temp", name), true);
    if (!tempFolder.empty() && (size & 1) != 0)
        WriteBytesToFile("", 0, AppendPathName(tempFolder, kCacheLockFileName));

    int64_t timestamp = -7;
    std::vector<std::string> fileNames;
    if (ReadEntryInfo(entryFolder, &timestamp, &fileNames))
    {
        int64_t again = -7;
        if (!ReadEntryInfo(entryFolder, &again, nullptr) || again != timestamp)
            std::abort();
        for (const std::string& fileName : fileNames)
            if (IsSafeCacheEntryName(fileName) &&
                (fileName.find('/') != std::string::npos || fileName.empty()))
                std::abort();
    }
    int64_t expiry = 12345;
    ReadCacheInfo(cacheFolder, expiry);

    {
        DownloadCache cache;
        cache.SetPerApplication((size & 2) != 0);
        cache.SetMaximumBytes(static_cast<int64_t>(entryInfo.size()) * 3);
        cache.Open(kCacheName, true);
        cache.WaitForScan();
        if (!cache.IsScanDone())
            std::abort();
        cache.AddEntry(entryFolder, GetFolderSizeRecursive(entryFolder));
        int64_t counted = 0;
        for (const CacheEntryRecord& record : cache.GetRecords())
            counted += record.size;
        if (counted != cache.GetBytesUsed())
            std::abort();
        cache.MakeRoom(static_cast<uint64_t>(cacheInfo.size()));
        cache.WriteInfo(true);
        if (!IsHexDigest(cache.EntryFolderName(rawName, static_cast<int>(size) - 100)))
            std::abort();
    }
    CleanupTempFolders();

    DeleteFileOrDirectoryRecursive(AppendPathName(gRoot, kCacheName));
    DeleteFileOrDirectoryRecursive(AppendPathName(gRoot, "Temp"));
    return 0;
}
