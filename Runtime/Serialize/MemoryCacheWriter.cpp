#include "Runtime/Serialize/MemoryCacheWriter.h"

#include <cstring>

namespace
{
const size_t kMaxArraySize = dynamic_array<uint8_t>::kCapacityMask;

// The library's copy: inlined, a copy of at most a block became a slow string instruction.
__attribute__((noinline)) void CopyBytes(uint8_t* destination, const uint8_t* source, size_t count)
{
    std::memcpy(destination, source, count);
}
}

MemoryCacheWriter::~MemoryCacheWriter()
{
    // A write that never set its length still leaves every locked block in the array.
    SettleRun();
    if (m_TailBlock != kNoTail)
        SpillTail();
}

size_t MemoryCacheWriter::GetFileLength() const
{
    if (m_TailBlock != kNoTail)
        return (m_TailBlock + 1) * kBlockSize;
    if (m_RunReach != kNoRun)
        return SettledLength();
    if (m_RunBase != kNoRun && m_Data.size() < m_RunBase + kBlockSize)
        return m_RunBase + kBlockSize;
    return m_Data.size();
}

size_t MemoryCacheWriter::SettledLength() const
{
    const size_t needed = (m_RunReach / kBlockSize + 1) * kBlockSize;
    return needed > m_Data.size() ? needed : m_Data.size();
}

void MemoryCacheWriter::SettleReach()
{
    const size_t last = m_RunReach / kBlockSize;
    m_RunReach = kNoRun;
    const size_t needed = (last + 1) * kBlockSize;
    const size_t room = m_Data.capacity();
    if (needed <= room)
    {
        if (m_Data.size() < needed)
            m_Data.resize_uninitialized(needed);
        return;
    }
    // The block holding the reach crosses the room's end: it becomes the tail with what the run left
    // there. Past the room it holds nothing the write can still clear, so it reads as zero.
    const size_t base = last * kBlockSize;
    if (m_Data.size() < base)
        m_Data.resize_uninitialized(base);
    const size_t inRoom = room - base;
    if (inRoom != 0)
        CopyBytes(m_Tail, m_Data.data() + base, inRoom);
    std::memset(m_Tail + inRoom, 0, kBlockSize - inRoom);
    m_TailBlock = last;
}

bool MemoryCacheWriter::LockRunForCursor(size_t block, uint8_t** start, uint8_t** end)
{
    SettleRun();
    if (m_TailBlock != kNoTail || !m_Data.owns_data() || block >= kMaxArraySize / kBlockSize)
        return false;
    const size_t base = block * kBlockSize;
    const size_t room = m_Data.capacity();
    if (base > m_Data.size() || room < base + kBlockSize)
        return false;
    ++m_LockCount;
    m_RunBase = base;
    // The room past the size holds stale bytes, which the cursor writes or has ZeroFill clear.
    if (m_FreshFrom > m_Data.size())
        m_FreshFrom = m_Data.size();
    *start = m_Data.data() + base;
    *end = m_Data.data() + room;
    return true;
}

void MemoryCacheWriter::UnlockRunForCursor(size_t reached)
{
    --m_LockCount;
    m_RunBase = kNoRun;
    m_RunReach = reached;
}

void MemoryCacheWriter::SpillTail()
{
    const size_t base = m_TailBlock * kBlockSize;
    const size_t needed = base + kBlockSize;
    m_TailBlock = kNoTail;
    // Doubling keeps a long write's reallocations logarithmic.
    m_Data.resize_uninitialized(needed, true);
    std::memcpy(m_Data.data() + base, m_Tail, kBlockSize);
}

bool MemoryCacheWriter::SetFileLength(size_t length)
{
    if (length > kMaxArraySize)
        return false;
    if (m_RunReach != kNoRun && length <= SettledLength() && length <= m_Data.capacity())
    {
        // Every byte below the length lies in the room already, as the run left it.
        m_RunReach = kNoRun;
        m_FreshFrom = kNoFresh;
        m_Data.resize_uninitialized(length);
        m_Data.shrink_to_fit();
        return true;
    }
    SettleRun();
    // The cursor has written or zeroed every byte below the length it sets.
    m_FreshFrom = kNoFresh;
    if (m_TailBlock != kNoTail)
    {
        const size_t base = m_TailBlock * kBlockSize;
        m_TailBlock = kNoTail;
        // The array holds every byte below the tail block; the tail holds the block.
        if (length > m_Data.capacity())
            m_Data.reserve(length);
        m_Data.resize_uninitialized(length);
        if (length > base)
        {
            const size_t fromTail = length - base < kBlockSize ? length - base : kBlockSize;
            CopyBytes(m_Data.data() + base, m_Tail, fromTail);
            if (length > base + kBlockSize)
                std::memset(m_Data.data() + base + kBlockSize, 0, length - base - kBlockSize);
        }
    }
    else
    {
        const size_t oldSize = m_Data.size();
        m_Data.resize_uninitialized(length);
        if (length > oldSize)
            std::memset(m_Data.data() + oldSize, 0, length - oldSize);
    }
    // Trim the spare room that block-wise growth left behind.
    m_Data.shrink_to_fit();
    return true;
}

int MemoryCacheWriter::LockBlock(size_t block, uint8_t** start, uint8_t** end)
{
    return Lock(block, start, end, true);
}

int MemoryCacheWriter::LockBlockForCursor(size_t block, uint8_t** start, uint8_t** end)
{
    return Lock(block, start, end, false);
}

void MemoryCacheWriter::ZeroFill(size_t from, size_t to)
{
    SettleRun();
    if (m_FreshFrom == kNoFresh)
        return;
    if (from < m_FreshFrom)
        from = m_FreshFrom;
    // A locked run's bytes past the size lie in the room.
    const size_t arrayEnd = m_RunBase != kNoRun ? m_Data.capacity() : m_Data.size();
    const size_t inArray = to < arrayEnd ? to : arrayEnd;
    if (from < inArray)
        std::memset(m_Data.data() + from, 0, inArray - from);
    if (m_TailBlock != kNoTail)
    {
        const size_t base = m_TailBlock * kBlockSize;
        const size_t first = from > base ? from : base;
        const size_t last = to < base + kBlockSize ? to : base + kBlockSize;
        if (first < last)
            std::memset(m_Tail + (first - base), 0, last - first);
    }
}

int MemoryCacheWriter::Lock(size_t block, uint8_t** start, uint8_t** end, bool zero)
{
    SettleRun();
    *start = nullptr;
    *end = nullptr;
    ++m_LockCount;
    if (block >= kMaxArraySize / kBlockSize)
        return m_LockCount;
    if (m_TailBlock != kNoTail)
    {
        if (block == m_TailBlock)
        {
            *start = m_Tail;
            *end = m_Tail + kBlockSize;
            return m_LockCount;
        }
        // Blocks below the tail lie in the array; one above it needs the array to hold the tail.
        if (block > m_TailBlock)
            SpillTail();
    }
    const size_t base = block * kBlockSize;
    const size_t needed = base + kBlockSize;
    if (m_Data.size() < needed)
    {
        const size_t oldSize = m_Data.size();
        // The block that crosses the end of an owned array's room, with everything before it in place:
        // kept aside until the length is known, which may well fit the room.
        if (needed > m_Data.capacity() && m_Data.owns_data() && base <= oldSize)
        {
            const size_t kept = oldSize - base;
            if (kept != 0)
                CopyBytes(m_Tail, m_Data.data() + base, kept);
            if (zero)
                std::memset(m_Tail + kept, 0, kBlockSize - kept);
            else if (m_FreshFrom > oldSize)
                m_FreshFrom = oldSize;
            m_TailBlock = block;
            *start = m_Tail;
            *end = m_Tail + kBlockSize;
            return m_LockCount;
        }
        // Zeroed, so bytes a write skips never carry old memory; one memset, as a byte loop through the
        // array cannot be turned into one (the bytes could alias the array's own fields). Doubling keeps
        // a long write's reallocations logarithmic.
        m_Data.resize_uninitialized(needed, true);
        if (zero)
            std::memset(m_Data.data() + oldSize, 0, needed - oldSize);
        else if (m_FreshFrom > oldSize)
            m_FreshFrom = oldSize;
    }
    *start = m_Data.data() + base;
    *end = *start + kBlockSize;
    return m_LockCount;
}

void MemoryCacheWriter::UnlockBlock(size_t)
{
    --m_LockCount;
}

std::string MemoryCacheWriter::GetPathName() const
{
    return "MemoryStream";
}
