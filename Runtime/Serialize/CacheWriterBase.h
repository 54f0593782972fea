#pragma once
// A destination for serialized bytes written one fixed-size block at a time. A block made writable by
// LockBlock stays valid until its matching UnlockBlock. A writer is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();

    // Declares the final length of the written data; false when the destination cannot hold it.
    virtual bool SetFileLength(size_t length) = 0;
    virtual bool ReservedQuery();
    // Makes block `block` writable as [*start, *end), growing the destination as needed. A null start
    // means the block cannot be written.
    virtual int LockBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockBlock(size_t block) = 0;
    // LockBlock for the write cursor, which writes every byte it passes and zeroes the ones it skips
    // through ZeroFill: a writer may leave the fresh bytes of such a block as they are.
    virtual int LockBlockForCursor(size_t block, uint8_t** start, uint8_t** end);
    // Zeroes the bytes in [from, to) that LockBlockForCursor left as they were; nothing for a writer
    // whose locks always zero.
    virtual void ZeroFill(size_t from, size_t to);
    // For the write cursor: the destination from block `block` on as one writable piece [*start, *end),
    // at least a block long, where it holds that much in memory together; false (nothing locked) when it
    // does not, and the cursor locks block by block. The piece counts as one lock, bytes of it the cursor
    // skips are cleared through ZeroFill, and it stays the cursor's until UnlockRunForCursor.
    virtual bool LockRunForCursor(size_t block, uint8_t** start, uint8_t** end);
    // Ends the piece. reached is the furthest position the cursor stood at in it: the destination then
    // stands as if every block up to the one holding reached had been locked for the cursor and unlocked.
    virtual void UnlockRunForCursor(size_t reached);
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole destination as one piece of memory, or null (with an error) when the writer has none.
    virtual uint8_t* GetAddressOfMemory();
};
