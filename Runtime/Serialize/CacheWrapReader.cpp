/*
 * Keeps one locked block, or a mapped window over the whole range, as three pointers that the
 * inline reads use directly. A request that does not fit between the cursor and the block's end
 * comes here, is checked against the range and the data, and is then served block by block or
 * through ReadDirect. The absolute position is m_BlockBase plus the cursor's offset from
 * m_BlockStart, so these fields must change together. A failed check sets m_EndOfData and leaves
 * no bytes before m_BlockEnd, which sends later reads to the path that fills in zeros.
 */
#include "Runtime/Serialize/CacheWrapReader.h"

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/DamagedFiles.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kCacheWrapSource = "Runtime/Serialize/CacheWrap";
const int kCorruptedMode = 0x11;

// Most crossings move one 1, 2, 4 or 8-byte value: fixed-size copies instead of a library call.
inline void CopySmall(uint8_t* destination, const uint8_t* source, size_t count)
{
    switch (count)
    {
    // A value that starts exactly at the block's end has a head of 0 bytes.
    case 0:
        break;
    case 1:
        *destination = *source;
        break;
    case 2:
        std::memcpy(destination, source, 2);
        break;
    case 4:
        std::memcpy(destination, source, 4);
        break;
    case 8:
        std::memcpy(destination, source, 8);
        break;
    default:
        std::memcpy(destination, source, count);
        break;
    }
}

size_t AddSaturated(size_t a, size_t b)
{
    // Compares b with the room left above a, so the test itself cannot overflow. With a 64-bit
    // size_t, 100 plus 2^64 - 10 would wrap to 90 and look like a small end; here the result stays
    // at the largest size_t.
    return b > ~size_t(0) - a ? ~size_t(0) : a + b;
}
} // namespace

CacheWrapReader::CacheWrapReader()
    : m_Cursor(nullptr), m_BlockStart(nullptr), m_BlockEnd(nullptr), m_Reader(nullptr), m_Block(kNoBlock),
      m_BlockSize(0), m_BlockBase(0), m_RangeStart(0), m_RangeEnd(0), m_EndOfData(false),
      m_ResourceImage(nullptr)
{
}

CacheWrapReader::~CacheWrapReader()
{
    // A read abandoned without End must not leave its block locked in the reader.
    ReleaseBlock();
}

void CacheWrapReader::Begin(CacheReaderBase& reader, size_t position, size_t size)
{
    // The old block has to be unlocked through the old reader, so this comes before m_Reader is
    // replaced.
    ReleaseBlock();
    m_Reader = &reader;
    m_BlockSize = reader.GetBlockSize();
    m_RangeStart = position;
    m_RangeEnd = AddSaturated(position, size);
    m_EndOfData = false;
    Detach(position);
    if (m_BlockSize == 0)
    {
        LogMessageString(FormatString("The file '%s' cannot be read: its reader has a block size of 0",
                                      reader.GetPathName().c_str()),
                         0, kCacheWrapSource, __LINE__, kLogModeError);
        SetEndOfData();
        return;
    }
    // Locks the first block or maps the window, so the first Read can take the fast path. A start
    // past the end of the data is reported here.
    SetPosition(position);
}

size_t CacheWrapReader::End()
{
    const size_t position = GetPosition();
    if (m_Reader != nullptr)
        CheckBounds(position, 0);
    Detach(position);
    return position;
}

bool CacheWrapReader::CheckBounds(size_t position, size_t size)
{
    // Once a read has failed, later checks fail silently, so the failure is not logged again for
    // every field.
    if (m_EndOfData)
        return false;
    if (m_Reader == nullptr)
    {
        HalvoAssert(m_Reader != nullptr);
        SetEndOfData();
        return false;
    }

    // Saturated so that a huge size from damaged data can never wrap to a small end.
    const size_t end = AddSaturated(position, size);
    const size_t fileLength = m_Reader->GetFileLength();
    if (end <= fileLength && end <= m_RangeEnd && position >= m_RangeStart)
        return true;
    ReportOutOfBounds(position, end, fileLength);
    return false;
}

// The tests are independent, so one failure can log more than once: with a file of 1000 bytes and
// a range ending at 800, an end of 1200 is logged against both limits.
__attribute__((noinline)) void CacheWrapReader::ReportOutOfBounds(size_t position, size_t end,
                                                                  size_t fileLength)
{
    if (end > fileLength)
    {
        LogMessageString(
            FormatString("The file '%s' is corrupted! Remove it and launch halvo again!\n[Position "
                         "out of bounds! %zu > %zu]",
                         m_Reader->GetPathName().c_str(), end, fileLength),
            0, kCacheWrapSource, 260, kCorruptedMode);
        ReportDamagedFile(m_Reader->GetPathName());
        SetEndOfData();
    }
    if (end > m_RangeEnd)
    {
        LogMessageString(
            FormatString("The file '%s' is corrupted! Remove it and launch halvo again!\n[Position "
                         "out of bounds! %zu > %zu]",
                         m_Reader->GetPathName().c_str(), end, m_RangeEnd),
            0, kCacheWrapSource, 269, kCorruptedMode);
        ReportDamagedFile(m_Reader->GetPathName());
        SetEndOfData();
    }
    if (position < m_RangeStart)
    {
        LogMessageString(
            FormatString("The file '%s' is corrupted! Remove it and launch halvo again!\n[Position "
                         "out of bounds! %zu < %zu]",
                         m_Reader->GetPathName().c_str(), end, m_RangeStart),
            0, kCacheWrapSource, 278, kCorruptedMode);
        ReportDamagedFile(m_Reader->GetPathName());
        SetEndOfData();
    }
}

// Turns an absolute position into a cursor: with 4096-byte blocks, position 10000 is offset 1808
// in block 2. The block is locked anew only when it differs from the current one. A failed bounds
// check leaves the cursor where it was.
void CacheWrapReader::SetPosition(size_t position)
{
    if (!CheckBounds(position, 0))
        return;

    // A mapped window holds the whole range (the position is inside it); with no block locked, the
    // reader may map the range now. A reader that does not keeps to its blocks.
    if (m_Block == kMappedWindow || (m_Block == kNoBlock && MapWindow()))
    {
        m_Cursor = m_BlockStart + (position - m_BlockBase);
        return;
    }
    const size_t block = position / m_BlockSize;
    if (block != m_Block)
    {
        ReleaseBlock();
        LockBlockAt(block);
    }
    const size_t offset = position - m_BlockBase;
    if (offset > static_cast<size_t>(m_BlockEnd - m_BlockStart))
    {
        // The reader holds fewer bytes than its file length promises.
        LogMessageString(FormatString("The file '%s' is corrupted! Remove it and launch halvo again!\n[Block "
                                      "%zu holds no data at position %zu]",
                                      m_Reader->GetPathName().c_str(), block, position),
                         0, kCacheWrapSource, __LINE__, kCorruptedMode);
        ReportDamagedFile(m_Reader->GetPathName());
        // Detach stores the position in m_BlockBase, so GetPosition still answers it after the
        // short block is dropped.
        Detach(position);
        SetEndOfData();
        return;
    }
    m_Cursor = m_BlockStart + offset;
}

void CacheWrapReader::Skip(size_t count)
{
    // A skip that lands exactly on the block's end stays there; the next block is locked only when
    // a later read or seek needs it.
    if (count <= static_cast<size_t>(m_BlockEnd - m_Cursor))
    {
        m_Cursor += count;
        return;
    }
    SetPosition(AddSaturated(GetPosition(), count));
}

// Rounds up with (offset + 3) & ~3, so 13 becomes 16 and 16 stays 16. With a block or window the
// offset counts from m_BlockStart; when detached, the absolute position is rounded instead.
void CacheWrapReader::Align()
{
    if (m_EndOfData)
        return;
    if (m_Block == kNoBlock)
    {
        const size_t position = GetPosition();
        const size_t aligned = AddSaturated(position, 3) & ~size_t(3);
        if (aligned != position)
            SetPosition(aligned);
        return;
    }
    const size_t offset = static_cast<size_t>(m_Cursor - m_BlockStart);
    const size_t aligned = AddSaturated(offset, 3) & ~size_t(3);
    if (aligned <= static_cast<size_t>(m_BlockEnd - m_BlockStart))
        m_Cursor = m_BlockStart + aligned;
    else
        // Past the block's end, which is the range's or the data's end: the bounds check reports it.
        SetPosition(AddSaturated(m_BlockBase, aligned));
}

// Tries a direct step from a full block into the next one, then falls back to a checked loop over
// the blocks. A mapped window is kept out of the direct step because it has no block to unlock and
// its m_Block is a marker, so adding 1 would not give a block index.
void CacheWrapReader::ReadAcrossBlocks(void* destination, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (count == 0)
        return;
    const size_t position = GetPosition();
    size_t done = 0;

    // The common crossing: a full block is locked and the value ends inside the range and the data, so
    // no bounds check can fail. The part in this block is copied and the next block is locked directly,
    // without the general re-seek (bounds checks and a division per step).
    if (m_Block != kNoBlock && m_Block != kMappedWindow &&
        static_cast<size_t>(m_BlockEnd - m_BlockStart) == m_BlockSize && count <= m_BlockSize)
    {
        if (count <= GetReadableByteCount())
        {
            const size_t head = static_cast<size_t>(m_BlockEnd - m_Cursor);
            if (count <= head)
            {
                CopySmall(out, m_Cursor, count);
                m_Cursor += count;
                return;
            }
            CopySmall(out, m_Cursor, head);
            done = head;
            // The head is copied before this point because the block's memory is valid only until
            // UnlockBlock.
            const size_t next = m_Block + 1;
            m_Reader->UnlockBlock(m_Block);
            m_Block = kNoBlock;
            LockBlockAt(next);
            const size_t rest = count - done;
            if (rest <= static_cast<size_t>(m_BlockEnd - m_BlockStart))
            {
                CopySmall(out + done, m_Cursor, rest);
                m_Cursor += rest;
                return;
            }
            // The reader gave the next block fewer bytes than its length promises: the checked loop
            // below reports it from here on.
        }
    }

    // With done above 0, the whole value has already passed the test against the readable bytes.
    // Otherwise it is checked as a whole, so a value that runs past the end comes out as zeros and
    // not half read.
    if (done == 0 && !CheckBounds(position, count))
    {
        std::memset(out, 0, count);
        return;
    }

    while (done < count)
    {
        SetPosition(position + done);
        const size_t available = static_cast<size_t>(m_BlockEnd - m_Cursor);
        // Without this test, a block that gives no bytes would keep the loop running forever,
        // since done would not grow.
        if (!m_EndOfData && available == 0)
        {
            LogMessageString(
                FormatString("The file '%s' is corrupted! Remove it and launch halvo again!\n[Block "
                             "%zu holds no data at position %zu]",
                             m_Reader->GetPathName().c_str(), m_Block, position + done),
                0, kCacheWrapSource, __LINE__, kCorruptedMode);
            ReportDamagedFile(m_Reader->GetPathName());
            SetEndOfData();
        }
        if (m_EndOfData)
        {
            std::memset(out + done, 0, count - done);
            return;
        }
        const size_t chunk = available < count - done ? available : count - done;
        std::memcpy(out + done, m_Cursor, chunk);
        m_Cursor += chunk;
        done += chunk;
    }
}

CacheWrapReader::Window CacheWrapReader::ReadAcrossBlocksWindow(void* destination, size_t count)
{
    ReadAcrossBlocks(destination, count);
    return Window{m_Cursor, m_BlockEnd};
}

size_t CacheWrapReader::GetReadableByteCount() const
{
    if (m_EndOfData || m_Reader == nullptr)
        return 0;
    const size_t position = GetPosition();
    const size_t fileLength = m_Reader->GetFileLength();
    // Either end can come first: with a file of 1000 bytes and a range ending at 800, position 750
    // has 50 readable bytes.
    const size_t limit = fileLength < m_RangeEnd ? fileLength : m_RangeEnd;
    return position < m_RangeStart || position > limit ? 0 : limit - position;
}

const uint8_t* CacheWrapReader::MapRange(size_t count)
{
    if (count == 0 || m_Reader == nullptr)
        return nullptr;
    // These bytes belong to the locked block or window, so a pointer into a locked block must be
    // used before the cursor moves to another block.
    if (count <= static_cast<size_t>(m_BlockEnd - m_Cursor))
    {
        const uint8_t* bytes = m_Cursor;
        m_Cursor += count;
        return bytes;
    }
    if (m_EndOfData || count > GetReadableByteCount())
        return nullptr;
    const size_t position = GetPosition();
    const uint8_t* bytes = m_Reader->MappedBytes(position, count);
    if (bytes != nullptr)
        Detach(position + count);
    return bytes;
}

// Splits a long read into a head up to the next block boundary, whole blocks through ReadDirect,
// and a tail. With 4096-byte blocks, 10000 bytes at position 4000 become 96, 8192 and 1712.
void CacheWrapReader::ReadRange(void* destination, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (count == 0)
        return;
    if (count <= static_cast<size_t>(m_BlockEnd - m_Cursor))
    {
        std::memcpy(out, m_Cursor, count);
        m_Cursor += count;
        return;
    }

    const size_t position = GetPosition();
    if (!CheckBounds(position, count))
    {
        std::memset(out, 0, count);
        return;
    }

    size_t done = 0;
    const size_t inBlock = position % m_BlockSize;
    if (inBlock != 0)
    {
        const size_t head = m_BlockSize - inBlock < count ? m_BlockSize - inBlock : count;
        ReadAcrossBlocks(out, head);
        done = head;
    }

    // Whole blocks go straight from the reader into the destination, past its cache.
    const size_t current = position + done;
    const size_t fileLength = m_Reader->GetFileLength();
    const size_t limit = fileLength < position + count ? fileLength : position + count;
    // Reading the head may have set m_EndOfData. No blocks are then read directly, and the last
    // ReadAcrossBlocks fills the rest with zeros.
    const size_t wholeBlocks = !m_EndOfData && limit > current ? (limit - current) / m_BlockSize : 0;
    if (wholeBlocks > 0)
    {
        const size_t bytes = wholeBlocks * m_BlockSize;
        m_Reader->ReadDirect(out + done, current, bytes);
        done += bytes;
        // The locked block is behind the cursor now; the next read locks the block it needs.
        Detach(current + bytes);
    }

    if (done < count)
        ReadAcrossBlocks(out + done, count - done);
}

uint8_t* CacheWrapReader::GetResourceImageData(uint64_t offset, uint64_t size)
{
    if (m_ResourceImage == nullptr)
    {
        ReportMissingResourceImage();
        return nullptr;
    }
    const uint64_t imageSize = m_ResourceImage->GetSize();
    // Subtracting from imageSize avoids an overflow in offset + size. In an image of 100 bytes,
    // offset 90 passes with size 10 and fails with 11; size 0 tests the offset alone.
    if (offset > imageSize || size > imageSize - offset)
    {
        LogMessageString(
            FormatString("Resource data at offset %llu (%llu bytes) lies outside the resource image "
                         "'%s' of %llu bytes",
                         static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size),
                         m_ResourceImage->GetPath().c_str(), static_cast<unsigned long long>(imageSize)),
            0, kCacheWrapSource, __LINE__, kLogModeError);
        return nullptr;
    }
    return m_ResourceImage->GetData() + offset;
}

bool CacheWrapReader::GetStreamingInfo(uint64_t offset, uint64_t size, StreamingInfo& info)
{
    if (m_ResourceImage == nullptr)
    {
        ReportMissingResourceImage();
        return false;
    }
    info.offset = offset;
    info.size = size;
    info.path = m_ResourceImage->GetPath();
    return true;
}

void CacheWrapReader::ReportMissingResourceImage()
{
    const std::string path = m_Reader != nullptr ? m_Reader->GetPathName() : std::string();
    LogMessageString("Resource image for '" + path + "' couldn't be loaded!", 0, kCacheWrapSource, 82,
                     kLogModeError);
}

// Takes a block index and leaves the cursor at the block's start. The previous block is not
// released here, so callers must have done that first.
void CacheWrapReader::LockBlockAt(size_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Reader->LockBlock(block, &start, &end);
    m_Block = block;
    m_BlockBase = block * m_BlockSize;
    if (start == nullptr || end < start)
        end = start;
    // Every block ends at the range's end, so reads past the range always take the checked path.
    const size_t limit = m_RangeEnd > m_BlockBase ? m_RangeEnd - m_BlockBase : 0;
    // With 4096-byte blocks and a range ending at 10000, block 2 starts at 8192 and is cut to 1808
    // bytes.
    if (static_cast<size_t>(end - start) > limit)
        end = start + limit;
    m_BlockStart = start;
    m_BlockEnd = end;
    m_Cursor = start;
}

bool CacheWrapReader::MapWindow()
{
    // From the block holding the range's start, so offsets in the window keep the word boundaries Align
    // and the string nodes count from.
    const size_t base = (m_BlockSize & (m_BlockSize - 1)) == 0 ? m_RangeStart & ~(m_BlockSize - 1)
                                                               : m_RangeStart - m_RangeStart % m_BlockSize;
    // With 4096-byte blocks and a range start of 5000 the base is 4096, so the window also holds
    // 904 bytes before the range. The bounds check in SetPosition keeps the cursor out of them.
    const size_t fileLength = m_Reader->GetFileLength();
    const size_t limit = fileLength < m_RangeEnd ? fileLength : m_RangeEnd;
    if (limit <= base)
        return false;
    const uint8_t* bytes = m_Reader->MappedBytes(base, limit - base);
    if (bytes == nullptr)
        return false;
    // The reader never writes through the window; the cursor's pointers are shared with locked blocks.
    m_Block = kMappedWindow;
    m_BlockBase = base;
    m_BlockStart = const_cast<uint8_t*>(bytes);
    m_BlockEnd = m_BlockStart + (limit - base);
    m_Cursor = m_BlockStart;
    return true;
}

// A mapped window was never locked in the reader, so it is only forgotten. The pointers keep their
// old values, so Detach or LockBlockAt must follow before the next read.
void CacheWrapReader::ReleaseBlock()
{
    if (m_Block == kMappedWindow)
    {
        m_Block = kNoBlock;
        return;
    }
    if (m_Block == kNoBlock)
        return;
    m_Reader->UnlockBlock(m_Block);
    m_Block = kNoBlock;
}

// With all three pointers null the cursor's offset is 0, so m_BlockBase alone gives the position.
void CacheWrapReader::Detach(size_t position)
{
    ReleaseBlock();
    m_Cursor = nullptr;
    m_BlockStart = nullptr;
    m_BlockEnd = nullptr;
    m_BlockBase = position;
}

// The cursor does not move and a locked block stays locked, so End can still answer the position
// and release the block.
void CacheWrapReader::SetEndOfData()
{
    m_EndOfData = true;
    // Every later read misses the fast path and yields zeros from the checked one.
    m_BlockEnd = m_Cursor;
}
