#pragma once
// The write cursor over a CacheWriterBase: keeps one block of the writer locked and copies small values
// straight into it (Write, inline); values that reach a block's end take WriteAcrossBlocks. A writer
// that holds its destination in memory may hand the cursor a run of blocks as one piece instead
// (LockRunForCursor): the cursor then treats the piece as its block, crosses no block inside it and may
// stand at its very end, so a value that ends there takes no crossing either. Used as Begin, writes,
// Complete by one thread; the writer must outlive the write.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class CacheWrapWriter
{
public:
    enum : size_t
    {
        kNoBlock = ~size_t(0),
        // The cursor holds a run of the writer's blocks as one piece.
        kRunOfBlocks = ~size_t(0) - 1,
    };

    CacheWrapWriter();
    ~CacheWrapWriter();
    CacheWrapWriter(const CacheWrapWriter&) = delete;
    CacheWrapWriter& operator=(const CacheWrapWriter&) = delete;

    // Starts writing at position 0 of writer.
    void Begin(CacheWriterBase& writer);
    // Releases the locked block and sets the writer's length to the position; false when the writer
    // refuses the length or a block could not be written.
    bool Complete();

    // One value at the cursor: straight into the locked block when it ends before the block's end.
    template <class T> void Write(const T& value)
    {
        if (sizeof(T) < static_cast<size_t>(m_BlockEnd - m_Cursor))
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteAcrossBlocks(&value, sizeof(T));
    }

    size_t GetPosition() const { return m_BlockBase + static_cast<size_t>(m_Cursor - m_BlockStart); }
    void SetPosition(size_t position);

    // For a run of small values written in one go: the cursor when count bytes end before the locked
    // block's end (as Write needs), else null. *blockOffset is the cursor's offset in the block, which
    // Align pads from. The caller writes at most count bytes and hands the cursor back with Advance.
    uint8_t* RoomInBlock(size_t count, size_t* blockOffset)
    {
        if (count >= static_cast<size_t>(m_BlockEnd - m_Cursor) + m_EndSlack)
            return nullptr;
        *blockOffset = static_cast<size_t>(m_Cursor - m_BlockStart);
        return m_Cursor;
    }
    void Advance(uint8_t* cursor) { m_Cursor = cursor; }
    // The cursor and the locked block's end, for a caller that writes several runs before one Advance;
    // both null when no block is locked. count bytes fit at out while count < (end - out) + GetEndSlack():
    // the slack is 1 where the cursor may stand at the very end (a run's end that is no block's end).
    uint8_t* GetCursor() const { return m_Cursor; }
    const uint8_t* GetBlockEnd() const { return m_BlockEnd; }
    size_t GetEndSlack() const { return m_EndSlack; }

    // The slow path of Write: count bytes that may reach into the next block.
    void WriteAcrossBlocks(const void* data, size_t count);
    void WriteBytes(const void* data, size_t count);
    // Pads with zero bytes to the next multiple of 4.
    void Align();

    CacheWriterBase* GetWriter() const { return m_Writer; }
    size_t GetBlockSize() const { return m_BlockSize; }
    // True once a block the writer could not provide dropped bytes.
    bool HasFailed() const { return m_Failed; }

private:
    // The run the writer offers from block on, else the block itself; the cursor at its start.
    void LockBlockAt(size_t block);
    void ReleaseBlock();
    // Whether position lies in the held run: inside it, or at its end where that is no block's end.
    bool InRun(size_t position) const;
    // Leaves the run at its end for the block holding position, which the cursor then stands at.
    void LeaveRun(size_t position);
    // The cursor at position in what is locked; past a short block's end it fails the write.
    void StandAt(size_t position);
    // Zeroes what an unfinished write skipped, so the writer never keeps stale bytes.
    void Abandon();

    uint8_t* m_Cursor;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    // 1 while the cursor may stand at m_BlockEnd, else 0.
    size_t m_EndSlack;
    size_t m_Block;
    CacheWriterBase* m_Writer;
    // Absolute position of m_BlockStart.
    size_t m_BlockBase;
    size_t m_BlockSize;
    // Every byte below this position was written or zeroed; a seek past it zeroes the gap.
    size_t m_Written;
    bool m_Failed;
    // Between Begin and Complete.
    bool m_Open;
};
