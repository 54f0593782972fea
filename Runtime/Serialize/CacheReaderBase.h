#pragma once
// A source of serialized bytes served one fixed-size block at a time. A block made readable by LockBlock
// stays valid until its matching UnlockBlock; positions and sizes are absolute byte counts. A reader is
// used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();

    // Copies size bytes at position straight from the source into destination, past any block cache.
    // Bytes the source does not hold are written as zeros.
    virtual void ReadDirect(void* destination, size_t position, size_t size) = 0;
    // Makes block `block` readable as [*start, *end); a block past the data may give an empty range.
    // The return value is the reader's own bookkeeping; callers ignore it.
    virtual int LockBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole source as one piece of memory, or null (with an error) when the reader has none.
    virtual uint8_t* GetAddressOfMemory();
    // The bytes [position, position + size) where the source holds them in memory already, so a bulk
    // read may convert them straight into place; null (quietly) when it does not or they lie outside.
    virtual const uint8_t* MappedBytes(size_t position, size_t size);
};
