#pragma once
// The read cursor over a CacheReaderBase. Serialized data is read in fixed-size blocks: the cursor keeps
// one block of the reader locked and copies small values straight out of it (Read, inline); values that
// straddle a block, bulk ranges and anything outside the byte range handed to Begin take the slow paths
// in CacheWrapReader.cpp. A read outside the range (or the reader's data) is reported once with the
// "is corrupted" message; from then on every read yields zeros and the position no longer moves, so a
// damaged file never reads outside its data. The reader's owner checks the final position from End.
//
// Used as Begin, reads, End by one thread; the reader and the resource images must outlive the read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/ResourceImage.h"

class CacheReaderBase;

class CacheWrapReader
{
public:
    enum : size_t
    {
        kNoBlock = ~size_t(0),
        // No block locked: the reader holds the whole range in memory and the cursor walks it as one
        // window, so no value inside the range ever takes a crossing.
        kMappedWindow = ~size_t(0) - 1,
    };

    CacheWrapReader();
    ~CacheWrapReader();
    CacheWrapReader(const CacheWrapReader&) = delete;
    CacheWrapReader& operator=(const CacheWrapReader&) = delete;

    // Starts reading the range [position, position + size) of reader.
    void Begin(CacheReaderBase& reader, size_t position, size_t size);
    // Releases the locked block and answers the final absolute position.
    size_t End();

    // One value at the cursor: straight from the locked block when it fits, else the block-crossing path.
    // The value is stored through its own type, which cannot alias the cursor, and the slow path answers
    // the new cursor and block end by value: a run of reads inlined into one transfer function carries
    // them in registers instead of reloading them after every value (the cursor is still written back
    // each time, for the slow path and the caller).
    template <class T> void Read(T& value)
    {
        uint8_t* const cursor = m_Cursor;
        // The value's end against the block's end: one add and one compare, and the sum is the new
        // cursor (as integers, since a detached cursor is null).
        const uintptr_t next = reinterpret_cast<uintptr_t>(cursor) + sizeof(T);
        if (next <= reinterpret_cast<uintptr_t>(m_BlockEnd))
        {
            m_Cursor = reinterpret_cast<uint8_t*>(next);
            if constexpr (std::is_same<T, bool>::value)
                std::memcpy(&value, cursor, sizeof(T));
            else
            {
                T read;
                std::memcpy(&read, cursor, sizeof(T));
                value = read;
            }
        }
        else
        {
            const Window window = ReadAcrossBlocksWindow(&value, sizeof(T));
            m_Cursor = window.cursor;
            m_BlockEnd = window.end;
        }
    }

    // Copies count bytes when they lie inside the locked block and answers true; otherwise copies nothing
    // and answers false (the caller then takes a checked path).
    bool ReadInBlock(void* destination, size_t count)
    {
        uint8_t* const cursor = m_Cursor;
        if (count > static_cast<size_t>(m_BlockEnd - cursor))
            return false;
        std::memcpy(destination, cursor, count);
        m_Cursor = cursor + count;
        return true;
    }

    // For a run of small values read in one go: the cursor when count bytes lie inside the locked block,
    // else null (the caller then takes a checked path). *blockOffset is the cursor's offset in the block,
    // which Align skips from. The caller reads at most count bytes and hands the cursor back with Advance.
    const uint8_t* DataInBlock(size_t count, size_t* blockOffset) const
    {
        if (count > static_cast<size_t>(m_BlockEnd - m_Cursor))
            return nullptr;
        *blockOffset = static_cast<size_t>(m_Cursor - m_BlockStart);
        return m_Cursor;
    }
    void Advance(const uint8_t* cursor) { m_Cursor = const_cast<uint8_t*>(cursor); }
    // The cursor and the locked block's end (which never passes the range's end), for a caller that
    // reads several runs before one Advance.
    const uint8_t* GetCursor() const { return m_Cursor; }
    const uint8_t* GetBlockEnd() const { return m_BlockEnd; }

    // How many bytes from the cursor on can still be read without failing a bounds check: up to the
    // range's end or the data's, whichever comes first; 0 once the end-of-data flag is set.
    size_t GetReadableByteCount() const;

    size_t GetPosition() const { return m_BlockBase + static_cast<size_t>(m_Cursor - m_BlockStart); }
    void SetPosition(size_t position);
    void Skip(size_t count);
    // To the next multiple of 4.
    void Align();

    // The slow path of Read: count bytes that may cross blocks; zeros when outside the range.
    void ReadAcrossBlocks(void* destination, size_t count);
    // Bulk read of any length; whole blocks are read straight from the reader, past its cache.
    void ReadRange(void* destination, size_t count);
    // For a bulk read converted on the way: the count bytes at the cursor in memory, the cursor moved
    // past them (as ReadRange leaves it); null, nothing moved, when they are not in memory as one piece.
    // The caller has checked that they lie in the readable bytes.
    const uint8_t* MapRange(size_t count);

    // Answers whether [position, position + size) lies in the data and the range; the first failure is
    // logged and ends the read (see the header note).
    bool CheckBounds(size_t position, size_t size);
    bool IsEndOfData() const { return m_EndOfData; }

    void SetResourceImages(const ResourceImageGroup& images) { m_ResourceImages = images; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }
    // The image that arrays marked as external refer to; null for none.
    void SetResourceImage(ResourceImage* image) { m_ResourceImage = image; }
    ResourceImage* GetResourceImage() const { return m_ResourceImage; }
    // The current image's bytes [offset, offset + size); null with an error when there is no current
    // image or the bytes lie outside it. Valid while the image lives.
    uint8_t* GetResourceImageData(uint64_t offset, uint64_t size = 0);
    // Fills info with offset, size and the current image's path; false with an error without an image.
    bool GetStreamingInfo(uint64_t offset, uint64_t size, StreamingInfo& info);

    CacheReaderBase* GetReader() const { return m_Reader; }
    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }

private:
    struct Window
    {
        uint8_t* cursor;
        uint8_t* end;
    };
    // ReadAcrossBlocks, answering the cursor and block end it leaves.
    Window ReadAcrossBlocksWindow(void* destination, size_t count);

    // Makes the range one window when the reader maps all of it (MappedBytes); false, nothing changed,
    // when it does not.
    bool MapWindow();
    void LockBlockAt(size_t position);
    void ReleaseBlock();
    // Leaves no block locked with the cursor standing at position.
    void Detach(size_t position);
    void SetEndOfData();
    // The failed checks of CheckBounds, each logged in order; ends the read.
    void ReportOutOfBounds(size_t position, size_t end, size_t fileLength);
    void ReportMissingResourceImage();

    uint8_t* m_Cursor;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Reader;
    size_t m_Block;
    size_t m_BlockSize;
    // Absolute position of m_BlockStart; with no block locked, the position itself.
    size_t m_BlockBase;
    size_t m_RangeStart;
    size_t m_RangeEnd;
    bool m_EndOfData;
    ResourceImage* m_ResourceImage;
    ResourceImageGroup m_ResourceImages;
};
