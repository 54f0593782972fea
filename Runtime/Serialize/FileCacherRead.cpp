/*
 * Serves a disk file either through a map of cached blocks or by direct reads that bypass the map.
 * LockBlock loads a missing block, stamps it from a rising use counter and raises its lock count;
 * UnlockBlock lowers the count, and eviction picks the unlocked block with the oldest stamp. Both
 * paths fetch bytes through ReadFromDisk, which zeroes whatever the file fails to deliver. The
 * length taken in the constructor bounds every read.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kFileCacheSource = "Runtime/Serialize/FileCache";
const size_t kFallbackBlockSize = 7168;
} // namespace

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, int maxCachedBlocks)
    : m_Cache(std::less<size_t>(), STLAllocator<std::pair<const size_t, CacheBlock>>(kMemFile)),
      m_BlockSize(blockSize), m_MaxCachedBlocks(maxCachedBlocks), m_FileSize(0), m_UseCounter(0)
{
    if (m_BlockSize == 0)
    {
        LogMessageString(
            FormatString("A file cache needs a block size above 0; using %zu", kFallbackBlockSize), 0,
            kFileCacheSource, __LINE__, kLogModeError);
        // GetBlockLength divides by the block size, so zero must not survive construction.
        m_BlockSize = kFallbackBlockSize;
    }
    m_Path = PathToAbsolutePath(path);
    const int64_t length = ::GetFileLength(m_Path);
    m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
    if (!m_File.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
    {
        LogMessageString(FormatString("Could not open file %s for read", m_Path.c_str()), 0, kFileCacheSource,
                         138, kLogModeError);
        // Nothing can be read: every read then stops at the bounds checks.
        m_FileSize = 0;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (CacheMap::iterator it = m_Cache.begin(); it != m_Cache.end(); ++it)
        FreeWithLabel(it->second.data, kMemFile);
    m_Cache.clear();
    m_File.Close();
}

size_t FileCacherRead::GetBlockLength(size_t block) const
{
    // Checked before multiplying, so a huge block number cannot wrap. With 7168-byte blocks and a
    // 10000-byte file, block 0 has 7168 bytes, block 1 has 2832 and block 2 has none.
    if (block > m_FileSize / m_BlockSize)
        return 0;
    const size_t base = block * m_BlockSize;
    return m_FileSize - base < m_BlockSize ? m_FileSize - base : m_BlockSize;
}

int FileCacherRead::LockBlock(size_t block, uint8_t** start, uint8_t** end)
{
    CacheMap::iterator it = m_Cache.find(block);
    const size_t length = GetBlockLength(block);
    if (it == m_Cache.end())
    {
        // Makes room before inserting, hence >= here, while UnlockBlock, which adds nothing, tests
        // with >.
        if (static_cast<int64_t>(m_Cache.size()) >= m_MaxCachedBlocks)
            FreeLeastRecentlyUsedBlock();
        CacheBlock entry;
        entry.data = static_cast<uint8_t*>(
            AllocateAlignedWithLabel(m_BlockSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
        entry.block = block;
        entry.lockCount = 0;
        entry.lastUsed = 0;
        // A block past the file's end still gets a buffer and a lock, but its start equals its
        // end.
        if (length >= 1)
            ReadFromDisk(entry.data, block * m_BlockSize, length);
        it = m_Cache.insert(CacheMap::value_type(block, entry)).first;
    }

    CacheBlock& entry = it->second;
    // Only locking refreshes the stamp, so eviction order follows the last lock, not the last
    // unlock.
    entry.lastUsed = ++m_UseCounter;
    ++entry.lockCount;
    *start = entry.data;
    *end = entry.data + length;
    return entry.lockCount;
}

void FileCacherRead::UnlockBlock(size_t block)
{
    CacheMap::iterator it = m_Cache.find(block);
    // An unlock without a matching lock is ignored, which keeps the count from going negative.
    if (it == m_Cache.end() || it->second.lockCount <= 0)
        return;
    --it->second.lockCount;
    // An unlocked block stays cached while the map is within its maximum, so locking it again
    // needs no disk read. With a maximum of 2 and three blocks locked, the first one fully
    // unlocked is freed here.
    if (it->second.lockCount == 0 && static_cast<int64_t>(m_Cache.size()) > m_MaxCachedBlocks)
        FreeLeastRecentlyUsedBlock();
}

void FileCacherRead::FreeLeastRecentlyUsedBlock()
{
    CacheMap::iterator oldest = m_Cache.end();
    for (CacheMap::iterator it = m_Cache.begin(); it != m_Cache.end(); ++it)
    {
        // Callers hold raw pointers into a locked block's buffer, so it must not be freed.
        if (it->second.lockCount != 0)
            continue;
        if (oldest == m_Cache.end() || it->second.lastUsed < oldest->second.lastUsed)
            oldest = it;
    }
    // With every block locked nothing is freed; the cache shrinks again as blocks are unlocked.
    if (oldest == m_Cache.end())
        return;
    FreeWithLabel(oldest->second.data, kMemFile);
    m_Cache.erase(oldest);
}

void FileCacherRead::ReadDirect(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Subtracting instead of adding position and size avoids overflow. The read goes on after the
    // message: 20 bytes at position 90 of a 100-byte file gives 10 from disk and 10 zeros.
    if (position > m_FileSize || m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", 0, kFileCacheSource, 211, kLogModeOutOfMemory);
    if (size == 0)
        return;
    // Only the bytes the file holds are read; past its end the destination is zeroed.
    const size_t inside =
        position >= m_FileSize ? 0 : (m_FileSize - position < size ? m_FileSize - position : size);
    if (inside != 0)
        ReadFromDisk(out, position, inside);
    if (inside < size)
        std::memset(out + inside, 0, size - inside);
}

void FileCacherRead::ReadFromDisk(uint8_t* destination, size_t position, size_t count)
{
    const size_t read = m_File.IsOpen() ? m_File.Read(static_cast<int64_t>(position), destination, count) : 0;
    if (read == count)
        return;
    // The file shrank or failed after it was opened: never hand out stale or uninitialised bytes.
    std::memset(destination + read, 0, count - read);
    LogMessageString(FormatString("Could not read %zu bytes at position %zu from file %s (%zu bytes read)",
                                  count, position, m_Path.c_str(), read),
                     0, kFileCacheSource, __LINE__, kLogModeError);
}
