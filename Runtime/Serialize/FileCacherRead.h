#pragma once
// A reader over a disk file that keeps at most a few blocks in memory, evicting the least recently used
// unlocked one. Locked blocks are never evicted: while every cached block is locked the cache grows past
// its maximum and shrinks back as blocks are unlocked. The file length is taken when the file is opened;
// a file that cannot be opened reads as empty. Used by one thread at a time.

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/File.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t blockSize, int maxCachedBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    // Bytes past the file, or that the file no longer holds, are written as zeros.
    void ReadDirect(void* destination, size_t position, size_t size) override;
    // Answers the block's lock count.
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    size_t GetCachedBlockCount() const { return m_Cache.size(); }
    bool IsBlockCached(size_t block) const { return m_Cache.find(block) != m_Cache.end(); }
    int GetMaxCachedBlocks() const { return m_MaxCachedBlocks; }

private:
    struct CacheBlock
    {
        uint8_t* data;
        size_t block;
        int lockCount;
        uint64_t lastUsed;
    };
    typedef std::map<size_t, CacheBlock, std::less<size_t>, STLAllocator<std::pair<const size_t, CacheBlock>>>
        CacheMap;

    // The bytes of block `block` that lie inside the file.
    size_t GetBlockLength(size_t block) const;
    void FreeLeastRecentlyUsedBlock();
    // Reads count bytes at position; bytes the file does not deliver are zeroed and reported.
    void ReadFromDisk(uint8_t* destination, size_t position, size_t count);

    CacheMap m_Cache;
    size_t m_BlockSize;
    int m_MaxCachedBlocks;
    size_t m_FileSize;
    uint64_t m_UseCounter;
    std::string m_Path;
    File m_File;
};
