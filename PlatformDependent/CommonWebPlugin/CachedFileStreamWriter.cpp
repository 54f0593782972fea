/*
 * Spreads decoded pieces of a web stream over one cache file per entry and publishes them with a
 * single folder rename. The constructor makes and locks the temporary folder, WritePiece fills the
 * entry files, and Finish verifies them, adds the info file and renames the folder. Failures go
 * into the owner's error text, and Finish publishes nothing once an error is set. m_EntryStates is
 * matched to the entries by index, so their order must not change between the first WritePiece and
 * Finish.
 */
#include "PlatformDependent/CommonWebPlugin/CachedFileStreamWriter.h"

#include <algorithm>
#include <cstdio>
#include <sys/file.h>

#include "PlatformDependent/CommonWebPlugin/CRC32.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char kNoSpaceError[] = "Not enough space in cache to write file.";
const char kWriteError[] = "Couldn't write to cache file!";
const char kHeaderError[] = "Couldn't write cache header file.";
const char kRemoveError[] = "Couldn't remove existing cached file.";
const char kMoveError[] = "Couldn't move cache data into place.";
} // namespace

CachedFileStreamWriter::CachedFileStreamWriter(FileStream& owner, const std::string& cacheName,
                                               int cacheVersion)
    : m_Owner(owner), m_OpenEntry(-1), m_CacheName(cacheName), m_CacheVersion(cacheVersion), m_BytesWritten(0)
{
    // The first use of the cache opens it and clears what interrupted downloads left behind.
    GetCachingManager();
    m_TempFolder = CreateTempCacheFolder();
    bool locked = false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of stalling the worker thread. The
    // lock lives with the open file, so m_LockFile has to stay open for as long as the temporary
    // folder is in use.
    if (!m_TempFolder.empty() &&
        m_LockFile.Open(AppendPathName(m_TempFolder, kCacheLockFileName), kWritePermission))
        locked = ::flock(::fileno(m_LockFile.GetHandle()), LOCK_EX | LOCK_NB) == 0;
    // Without its folder and lock the stream cannot be cached: the first data fails and the web stream
    // keeps it in memory.
    if (!locked)
        m_Owner.SetError(kWriteError);
}

CachedFileStreamWriter::~CachedFileStreamWriter()
{
    // After a successful Finish the folder has been renamed, so this path no longer exists and
    // nothing is deleted. Otherwise both files are closed before the folder goes.
    if (!m_TempFolder.empty() && IsDirectoryCreated(m_TempFolder))
    {
        m_DataFile.Close();
        m_LockFile.Close();
        DeleteFileOrDirectory(m_TempFolder);
    }
}

std::string CachedFileStreamWriter::EntryPath(const std::string& name) const
{
    return AppendPathName(m_TempFolder, name);
}

bool CachedFileStreamWriter::EnsureSpace(int64_t bytes)
{
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    if (bytes < 0)
        bytes = 0;
    // MakeRoom runs only when the free space falls short. A negative size was raised to 0 above,
    // so the cast to unsigned cannot turn it into a huge request.
    if (cache == nullptr || (cache->GetFreeSpace() < bytes && !cache->MakeRoom(uint64_t(bytes))))
    {
        m_Owner.SetError(kNoSpaceError);
        return false;
    }
    return true;
}

bool CachedFileStreamWriter::CheckEntryName(const std::vector<FileStreamEntry>& entries,
                                            const std::string& name)
{
    bool repeated = false;
    for (const FileStreamEntry& entry : entries)
        repeated = repeated || entry.name == name;
    if (IsSafeCacheEntryName(name) && !repeated)
        return true;
    // Entry names become file names in the cache: one that could leave the folder or clash is refused.
    char text[160];
    // The name is cut to 100 characters so that the message fits: 23 characters before it, 100, 30
    // after it and the terminator make 154 of the 160 bytes.
    snprintf(text, sizeof(text), "Web stream entry name \"%.100s\" cannot be a cache file name.",
             name.c_str());
    WarningString(text);
    m_Owner.SetError(kWriteError);
    return false;
}

void CachedFileStreamWriter::CloseDataFile()
{
    m_DataFile.Close();
    m_OpenEntry = -1;
}

// Keeps a single entry file open and repeats passes over the entries until none is left waiting or
// a pass gets nowhere. Example with entries [300,500) and [100,300) in that order: the piece 0 to
// 200 leaves the second file open and half full. For the piece 200 to 600, pass one skips the
// first entry because another file is open, then fills and closes the second; pass two opens the
// first and writes its 200 bytes.
void CachedFileStreamWriter::WritePiece(const uint8_t* data, size_t count, int64_t position,
                                        const std::vector<FileStreamEntry>& entries)
{
    if (m_EntryStates.size() != entries.size())
        m_EntryStates.resize(entries.size());
    const int64_t n = static_cast<int64_t>(count);
    std::vector<bool> done(entries.size(), false);
    for (;;)
    {
        bool leftOut = false;
        bool progress = false;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (done[i])
                continue;
            const int64_t start = entries[i].start;
            const int64_t end = entries[i].end;
            // Offset in the piece where this entry's bytes begin. For an entry 100 to 300 and a
            // 400-byte piece at position 0 it is 100, length is min(300, 200) = 200 and
            // filePosition is 0, so the file is complete and gets closed.
            const int64_t a = start > position ? start - position : 0;
            // Empty entries need no open file: the end step makes them.
            if (a >= n || end - position <= 0 || start == end)
            {
                done[i] = true;
                continue;
            }
            if (m_OpenEntry != static_cast<int64_t>(i))
            {
                if (m_OpenEntry >= 0)
                {
                    leftOut = true;
                    continue;
                }
                // A file reopened for a later piece keeps what it already holds.
                const int permission = m_EntryStates[i].opened ? kReadWritePermission : kWritePermission;
                if (!m_DataFile.Open(EntryPath(entries[i].name), permission))
                {
                    m_Owner.SetError(kWriteError);
                    done[i] = true;
                    continue;
                }
                m_EntryStates[i].opened = true;
                m_OpenEntry = static_cast<int64_t>(i);
            }
            const int64_t length = std::min(n - a, (end - position) - a);
            const int64_t filePosition = a + position - start;
            if (length > 0)
            {
                m_DataFile.Write(filePosition, data + a, static_cast<size_t>(length));
                m_BytesWritten += length;
                m_EntryStates[i].written += static_cast<uint32_t>(length);
            }
            done[i] = true;
            progress = true;
            // Closing a filled file frees the one open slot for entries later in this pass or in
            // the next.
            if (filePosition + length == end - start)
                CloseDataFile();
        }
        if (!leftOut)
            return;
        // Another pass would find the same file open, so without this exit the loop would not end.
        if (!progress)
        {
            // Entries that overlap so that two files would have to be open at once cannot be cached.
            m_Owner.SetError(kWriteError);
            return;
        }
    }
}

bool CachedFileStreamWriter::VerifyEntries(const std::vector<FileStreamEntry>& entries)
{
    // WritePiece may not have run for these entries, so the resize gives each one a state to
    // check.
    if (m_EntryStates.size() != entries.size())
        m_EntryStates.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint32_t size = entries[i].end - entries[i].start;
        if (!m_EntryStates[i].opened && size == 0)
        {
            // An empty entry no piece reached still gets its file.
            File empty;
            if (!empty.Open(EntryPath(entries[i].name), kWritePermission) || !empty.Close())
            {
                m_Owner.SetError(kWriteError);
                return false;
            }
            m_EntryStates[i].opened = true;
        }
        // Both counts must match the entry: written adds up the lengths given to Write, while
        // GetFileLength shows what the file really holds.
        if (m_EntryStates[i].written != size || GetFileLength(EntryPath(entries[i].name)) != int64_t(size))
        {
            m_Owner.SetError(kWriteError);
            return false;
        }
    }
    const uint32_t expected = m_Owner.GetExpectedCRC();
    if (expected == 0)
        return true;
    // The data is not in memory: the check reads the entry files back, in directory order.
    uint32_t crc = kCRC32Initial;
    std::vector<uint8_t> buffer(kPieceSize);
    for (const FileStreamEntry& entry : entries)
    {
        File file;
        if (!file.Open(EntryPath(entry.name), kReadPermission))
        {
            m_Owner.SetError(kWriteError);
            return false;
        }
        int64_t at = 0;
        const int64_t size = entry.end - entry.start;
        while (at < size)
        {
            const size_t read = file.Read(at, buffer.data(), buffer.size());
            // A read that yields nothing would otherwise repeat forever; the bytes it leaves out
            // are then absent from the checksum.
            if (read == 0)
                break;
            crc = CRC32Update(crc, buffer.data(), read);
            at += static_cast<int64_t>(read);
        }
    }
    crc = CRC32Final(crc);
    if (crc != expected)
    {
        char text[128];
        snprintf(text, sizeof(text), "CRC Mismatch. Expected %x, got %x. Will not load AssetBundle", expected,
                 crc);
        m_Owner.SetError(text);
        return false;
    }
    return true;
}

void CachedFileStreamWriter::Finish(const std::vector<FileStreamEntry>& entries)
{
    // On an earlier error the temporary folder is left as it is for the destructor to delete.
    if (m_Owner.HasError() || m_TempFolder.empty() || !IsDirectoryCreated(m_TempFolder))
        return;
    // An entry file may still be open if the data ended early; it is closed before VerifyEntries
    // measures and reopens the files.
    CloseDataFile();
    if (!VerifyEntries(entries))
        return;
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr)
    {
        m_Owner.SetError(kMoveError);
        return;
    }
    cache->GetFolderPath(std::string(), true);

    std::vector<std::string> names;
    for (const FileStreamEntry& entry : entries)
        names.push_back(entry.name);
    // Written into the temporary folder so that the rename moves it together with the entries. Its
    // size counts towards the total passed to AddEntry, and 0 is taken as failure.
    const size_t infoBytes = WriteEntryInfo(m_TempFolder, names);
    if (infoBytes == 0)
    {
        m_Owner.SetError(kHeaderError);
        return;
    }
    m_BytesWritten += static_cast<int64_t>(infoBytes);

    const std::string finalFolder =
        cache->GetFolderPath(cache->EntryFolderName(m_CacheName, m_CacheVersion), false);
    if (finalFolder.empty())
    {
        m_Owner.SetError(kMoveError);
        return;
    }
    // rename cannot replace a folder that still holds files, so whatever occupies the final path
    // is removed first.
    if (IsFileCreated(finalFolder) || IsDirectoryCreated(finalFolder))
    {
        if (!DeleteFileOrDirectory(finalFolder))
        {
            m_Owner.SetError(kRemoveError);
            return;
        }
    }
    // The lock file must not travel into the cache, so it is closed and deleted just before the
    // rename.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(m_TempFolder, kCacheLockFileName));
    if (::rename(m_TempFolder.c_str(), finalFolder.c_str()) != 0)
    {
        m_Owner.SetError(kMoveError);
        return;
    }
    // Desktop Linux has no device backup to exclude the entry files from.
    m_FinalFolder = finalFolder;
    ConsolePrintf("%s cached to %s\n", m_CacheName.c_str(), finalFolder.c_str());
    // The cache learns of the folder only after the rename has succeeded.
    cache->AddEntry(finalFolder, m_BytesWritten);
}
