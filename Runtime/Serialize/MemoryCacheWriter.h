#pragma once
// A CacheWriterBase that writes into a byte array owned by the caller, in 256-byte blocks; the array
// grows as blocks are locked and takes its final length from SetFileLength. The array must outlive the
// writer and must not be touched by others while the writer uses it.
//
// An array reused for writes of the same length already has the room for the data but not for the
// last, partial block: that block is written in the writer's own tail buffer and copied in when the
// length is set, so such a write never reallocates (the array ends exactly as if it had grown).
//
// The write cursor takes the array's whole room as one run (LockRunForCursor), so a write that fits in
// the room crosses no block: the blocks it passed are settled when the run ends, or not at all when the
// length is set straight after, and the array ends exactly as with block-by-block locks.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum : size_t
    {
        kBlockSize = 256
    };

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data)
        : m_Data(data), m_LockCount(0), m_TailBlock(kNoTail), m_FreshFrom(kNoFresh), m_RunBase(kNoRun),
          m_RunReach(kNoRun)
    {
    }
    ~MemoryCacheWriter() override;

    // False when the length is more than a byte array can hold.
    bool SetFileLength(size_t length) override;
    // A null start when the block would grow the array past what it can hold.
    int LockBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockBlock(size_t block) override;
    // Grows like LockBlock without zeroing the new bytes: the cursor writes them or has ZeroFill clear them.
    int LockBlockForCursor(size_t block, uint8_t** start, uint8_t** end) override;
    // Zeroes the bytes in [from, to) that cursor locks added; the array's own bytes stay.
    void ZeroFill(size_t from, size_t to) override;
    // The room from the block on, when no tail block is out, the array owns its storage and the block
    // starts inside the array with a whole block of room.
    bool LockRunForCursor(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockRunForCursor(size_t reached) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetPathName() const override;
    // While the cursor holds a run, the blocks past its first count once the run ends.
    size_t GetFileLength() const override;

    int GetLockCount() const { return m_LockCount; }

private:
    static const size_t kNoTail = ~size_t(0);
    static const size_t kNoFresh = ~size_t(0);
    static const size_t kNoRun = ~size_t(0);

    int Lock(size_t block, uint8_t** start, uint8_t** end, bool zero);

    // Grows the array the way a lock of the tail block would have, and moves the tail into it.
    void SpillTail();
    // The array's length once the ended run is settled.
    size_t SettledLength() const;
    // Brings an ended run's blocks into the array or the tail, as their own locks would have.
    void SettleRun()
    {
        if (m_RunReach != kNoRun)
            SettleReach();
    }
    void SettleReach();

    dynamic_array<uint8_t>& m_Data;
    int m_LockCount;
    // The block held in m_Tail instead of the array, or kNoTail.
    size_t m_TailBlock;
    // Where the bytes added by cursor locks (and not zeroed) begin, or kNoFresh.
    size_t m_FreshFrom;
    // The locked run's first byte, or kNoRun; the room past the array's size is the run's too.
    size_t m_RunBase;
    // The furthest position of an ended run not yet settled, or kNoRun.
    size_t m_RunReach;
    alignas(16) uint8_t m_Tail[kBlockSize];
};
