/*
 * Puts bytes into memory lent by the writer, either one locked block or a run of blocks, and asks
 * for the next piece when the current one is full. Begin starts at block 0, WriteBytes copies what
 * fits and leaves the rest to WriteAcrossBlocks, and Complete releases the memory and sets the
 * file length. m_Written keeps the furthest position reached, brought up to date when the cursor
 * jumps or changes blocks. m_Failed stays set until the next Begin, so an error during the writes
 * shows up in the result of Complete.
 */
#include "Runtime/Serialize/CacheWrapWriter.h"

#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kCacheWrapSource = "Runtime/Serialize/CacheWrap";

// Whether a block starts at position; blocks of a power of two take no division.
bool OnBlockBoundary(size_t position, size_t blockSize)
{
    if ((blockSize & (blockSize - 1)) == 0)
        return (position & (blockSize - 1)) == 0;
    return position % blockSize == 0;
}
} // namespace

CacheWrapWriter::CacheWrapWriter()
    : m_Cursor(nullptr), m_BlockStart(nullptr), m_BlockEnd(nullptr), m_EndSlack(0), m_Block(kNoBlock),
      m_Writer(nullptr), m_BlockBase(0), m_BlockSize(0), m_Written(0), m_Failed(false), m_Open(false)
{
}

CacheWrapWriter::~CacheWrapWriter()
{
    Abandon();
    ReleaseBlock();
}

void CacheWrapWriter::Abandon()
{
    if (!m_Open)
        return;
    m_Open = false;
    const size_t position = GetPosition();
    m_Writer->ZeroFill(position > m_Written ? position : m_Written, ~size_t(0));
}

void CacheWrapWriter::Begin(CacheWriterBase& writer)
{
    // Both calls work on the previous writer, so they must come before m_Writer is replaced.
    Abandon();
    ReleaseBlock();
    m_Writer = &writer;
    m_BlockSize = writer.GetBlockSize();
    m_Failed = false;
    m_Open = true;
    m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
    m_EndSlack = 0;
    m_BlockBase = 0;
    m_Written = 0;
    if (m_BlockSize == 0)
    {
        LogMessageString(FormatString("The file '%s' cannot be written: its writer has a block size of 0",
                                      writer.GetPathName().c_str()),
                         0, kCacheWrapSource, __LINE__, kLogModeError);
        m_Failed = true;
        return;
    }
    LockBlockAt(0);
}

bool CacheWrapWriter::Complete()
{
    if (m_Writer == nullptr)
        return false;
    // Read before the pointers are cleared. This position becomes the file's length even if
    // m_Written lies further on, so a caller that moved back must return to the end first.
    const size_t position = GetPosition();
    ReleaseBlock();
    m_Open = false;
    m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
    m_EndSlack = 0;
    m_BlockBase = position;
    if (position > m_Written)
        m_Written = position;
    const bool lengthSet = m_Writer->SetFileLength(position);
    return lengthSet && !m_Failed;
}

void CacheWrapWriter::SetPosition(size_t position)
{
    if (m_Writer == nullptr || m_BlockSize == 0)
        return;
    // Recorded before the move, since a jump backwards would otherwise lose how far the data
    // reaches.
    const size_t current = GetPosition();
    if (current > m_Written)
        m_Written = current;
    if (!InRun(position))
    {
        const size_t block = position / m_BlockSize;
        if (block != m_Block)
        {
            ReleaseBlock();
            LockBlockAt(block);
        }
    }
    if (position > m_Written)
    {
        // Fills the gap of a forward jump: with 10 bytes written, moving to 20 fills positions 10
        // to 19.
        m_Writer->ZeroFill(m_Written, position);
        m_Written = position;
    }
    StandAt(position);
}

void CacheWrapWriter::StandAt(size_t position)
{
    const size_t offset = position - m_BlockBase;
    if (offset > static_cast<size_t>(m_BlockEnd - m_BlockStart))
    {
        // The writer gave a short block (or none): later bytes are dropped and Complete fails.
        m_Failed = true;
        m_Cursor = m_BlockEnd;
        return;
    }
    m_Cursor = m_BlockStart + offset;
}

void CacheWrapWriter::WriteAcrossBlocks(const void* data, size_t count)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (m_Writer == nullptr || m_BlockSize == 0)
    {
        m_Failed = true;
        return;
    }
    size_t done = 0;
    while (true)
    {
        const size_t available = static_cast<size_t>(m_BlockEnd - m_Cursor);
        const size_t chunk = available < count - done ? available : count - done;
        if (chunk != 0)
            std::memcpy(m_Cursor, in + done, chunk);
        m_Cursor += chunk;
        const size_t position = GetPosition();
        done += chunk;
        // Returns only with room left. Data that exactly fills a block goes on to lock the next
        // one, so the cursor does not rest at a full block's end. With 4096-byte blocks, 10 bytes
        // at 4090 are written as 6 and 4.
        if (done == count && chunk < available)
            return;
        const size_t before = m_Block;
        if (m_Block == kRunOfBlocks)
        {
            // The run's end: a value that ends there stands there, unless a block ends there too (the
            // cursor then moves on, as at any block's end).
            if (done == count && InRun(position))
                return;
            LeaveRun(position);
        }
        // The value reaches the block's end: continue in the block that holds the next byte, which
        // after a full block is simply the next one (no division on this path of every long write).
        else if (m_Block != kNoBlock && static_cast<size_t>(m_BlockEnd - m_BlockStart) == m_BlockSize &&
                 position == m_BlockBase + m_BlockSize)
        {
            if (position > m_Written)
                m_Written = position;
            ReleaseBlock();
            LockBlockAt(before + 1);
        }
        else
            SetPosition(position);
        if (done == count)
            return;
        if (m_Block == before || m_BlockEnd == m_Cursor)
        {
            // No progress is possible in a block the writer cannot provide.
            m_Failed = true;
            return;
        }
    }
}

void CacheWrapWriter::WriteBytes(const void* data, size_t count)
{
    if (count == 0)
        return;
    // The comparison is strict, so data that fills a block exactly takes the slow path and moves
    // on. With 16 bytes left, 16 fail at a slack of 0 but pass at 1, which is set for a run that
    // ends inside a block.
    if (count < static_cast<size_t>(m_BlockEnd - m_Cursor) + m_EndSlack)
    {
        std::memcpy(m_Cursor, data, count);
        m_Cursor += count;
        return;
    }
    WriteAcrossBlocks(data, count);
}

void CacheWrapWriter::Align()
{
    // The negated offset modulo 4 is the padding: offset 5 gives 3 and offset 8 gives 0. It is
    // computed once because Write may change the block.
    const size_t padding = static_cast<size_t>(m_BlockStart - m_Cursor) & 3;
    const uint8_t zero = 0;
    for (size_t i = 0; i < padding; ++i)
        Write(zero);
}

bool CacheWrapWriter::InRun(size_t position) const
{
    if (m_Block != kRunOfBlocks || position < m_BlockBase)
        return false;
    const size_t length = static_cast<size_t>(m_BlockEnd - m_BlockStart);
    const size_t offset = position - m_BlockBase;
    // The run's end counts as inside only when no block ends there. With 4096-byte blocks, a run
    // of 10000 bytes from 0 includes position 10000, but one of 8192 bytes does not include 8192.
    return offset < length || (offset == length && !OnBlockBoundary(position, m_BlockSize));
}

void CacheWrapWriter::LeaveRun(size_t position)
{
    if (position > m_Written)
        m_Written = position;
    ReleaseBlock();
    LockBlockAt(position / m_BlockSize);
    StandAt(position);
}

void CacheWrapWriter::LockBlockAt(size_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    if (m_Writer->LockRunForCursor(block, &start, &end))
    {
        m_Block = kRunOfBlocks;
        m_BlockBase = block * m_BlockSize;
        m_BlockStart = start;
        m_BlockEnd = end;
        m_Cursor = start;
        m_EndSlack = OnBlockBoundary(m_BlockBase + static_cast<size_t>(end - start), m_BlockSize) ? 0 : 1;
        return;
    }
    m_EndSlack = 0;
    m_Writer->LockBlockForCursor(block, &start, &end);
    m_Block = block;
    m_BlockBase = block * m_BlockSize;
    if (start == nullptr || end < start)
        end = start;
    m_BlockStart = start;
    m_BlockEnd = end;
    m_Cursor = start;
}

void CacheWrapWriter::ReleaseBlock()
{
    if (m_Block == kNoBlock)
        return;
    if (m_Block == kRunOfBlocks)
    {
        // The writer is told how far the data reaches, so the cursor must still point into the run
        // when this is called.
        const size_t position = GetPosition();
        m_Writer->UnlockRunForCursor(position > m_Written ? position : m_Written);
    }
    else
        m_Writer->UnlockBlock(m_Block);
    m_Block = kNoBlock;
}
