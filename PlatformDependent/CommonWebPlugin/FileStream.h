#pragma once
// Where a web stream's data part goes once the header is read. The worker thread feeds it; the main
// thread reads the processed size and re-parses the directory while data arrives (under the directory
// mutex). The memory kinds keep the decoded data in a FileStreamBlockTable; disk-cache kinds are made
// through the factory hook in HalvoWebStream.h.
//
// Decoded data begins with the directory: a big-endian u32 entry count, then per entry a NUL-ended
// name and big-endian u32 start and size; it must lie within the first block of decoded data.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"

class FileStreamBlockTable;

enum FileStreamKind
{
    kCompressedFileStreamMemoryKind = 0,
    kCompressedFileStreamDiskCacheKind = 1,
    kUncompressedFileStreamKind = 2,
    kUncompressedFileStreamDiskCacheKind = 3,
};

struct FileStreamEntry
{
    std::string name;
    // start + size.
    uint32_t end;
    // The table holding the decoded data, or null (disk kinds); owned by the file stream.
    const FileStreamBlockTable* blocks;
    uint32_t start;
};

class FileStream
{
public:
    FileStream();

    // Records a directory entry; start <= end <= GetTotalSize() is checked before the call.
    virtual void AddEntry(const std::string& name, uint32_t start, uint32_t end) = 0;
    virtual ~FileStream();
    // The end step, after the last data.
    virtual void Finish() = 0;
    // Takes the next piece of the data part.
    virtual void Feed(const uint8_t* data, size_t size) = 0;
    virtual int GetKind() const = 0;
    // Expected decoded size, and decoded bytes so far (published after the bytes are stored).
    virtual int64_t GetTotalSize() const = 0;
    virtual int64_t GetProcessedSize() const = 0;
    // The decoded data of the memory kinds; null for the disk kinds and before the first data.
    virtual const FileStreamBlockTable* GetMemoryBlocks() const { return nullptr; }

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool IsMemoryKind() const
    {
        return GetKind() == kCompressedFileStreamMemoryKind || GetKind() == kUncompressedFileStreamKind;
    }

    // Rebuilds the entry list from the directory bytes: 1 when read, 0 (with the error set) when not.
    int ParseDirectory(const uint8_t* bytes, size_t length);
    // Parses the directory from the first decoded block; 1 while there is none yet.
    int ParseDirectoryFromMemory(bool clearNewError);
    void CheckCRC();

    // The failure text; empty while the stream is healthy.
    std::string GetError() const;
    bool HasError() const { return m_HasError.load(std::memory_order_acquire); }
    void SetError(const std::string& error);
    std::vector<FileStreamEntry> GetEntries() const;
    // Copies an entry's decoded bytes; false when it has no memory blocks.
    bool ReadEntry(const FileStreamEntry& entry, std::vector<uint8_t>& bytes) const;
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    // Data was refused for lying past the expected size: the stream cannot have its full length.
    bool HasDroppedData() const { return m_DroppedData.load(std::memory_order_acquire); }

protected:
    std::vector<FileStreamEntry> m_Entries;
    std::string m_Error;
    std::atomic<bool> m_HasError;
    std::atomic<bool> m_DroppedData;
    uint32_t m_ExpectedCRC;
    mutable Mutex m_DirectoryMutex;
};
