/*
 * Hands out write memory and gets the written data into GL buffers in one of three ways, fixed by
 * the constructor: staged and uploaded to the next buffer, mapped through the first buffer, or
 * mapped in place in the next buffer. Acquire records the request and the mapping state, and
 * Release uses them to upload or unmap and to move the ring on. Draws then take the buffer from
 * GetLastName. Storage sizes are tracked per buffer, so a buffer is reallocated only when a
 * request outgrows it.
 */
#include "Runtime/GfxDevice/opengles20/StreamBufferRing.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"

namespace
{
uint32_t RoundUp8(uint32_t size)
{
    // For example 13 becomes 20 and is cut to 16, while 16 becomes 23 and stays 16.
    return (size + 7) & ~7u;
}
} // namespace

StreamBufferRing::StreamBufferRing(uint32_t target, uint32_t size, int count, bool mapFlag, bool mapInPlace)
    : m_Target(target), m_Count(count < 1 ? 1 : count), m_Map(mapFlag),
      m_MapInPlace(!mapFlag && mapInPlace && gGraphicsCaps.hasMapBuffer && gGraphicsCaps.hasMapBufferRange &&
                   gGL.glMapBufferRangeEXT != nullptr),
      m_NextIndex(0), m_LastIndex(-1), m_Staging(nullptr), m_StagingCapacity(0), m_Requested(0),
      m_Mapped(false)
{
    size = RoundUp8(size);
    m_Names = static_cast<uint32_t*>(HALVO_MALLOC(kMemDynamicGeometry, sizeof(uint32_t) * m_Count));
    m_Sizes = static_cast<uint32_t*>(HALVO_MALLOC(kMemDynamicGeometry, sizeof(uint32_t) * m_Count));
    // Staging is also needed with mapFlag when the mapping extension is absent, because Release
    // then uploads from it.
    if (!(m_Map && gGraphicsCaps.hasMapBuffer) && !m_MapInPlace)
    {
        m_Staging = static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemDynamicGeometry, size, 32));
        std::memset(m_Staging, 0, size);
        m_StagingCapacity = size;
    }
    for (int i = 0; i < m_Count; ++i)
        m_Sizes[i] = size;
    // Recreate allocates storage from m_Sizes and fills it from m_Staging, so both must be set by
    // now.
    Recreate();
}

StreamBufferRing::~StreamBufferRing()
{
    gGL.glDeleteBuffers(m_Count, m_Names);
    HALVO_FREE(kMemDynamicGeometry, m_Names);
    HALVO_FREE(kMemDynamicGeometry, m_Sizes);
    HALVO_FREE(kMemDynamicGeometry, m_Staging);
}

void StreamBufferRing::Recreate()
{
    gGL.glGenBuffers(m_Count, m_Names);
    m_NextIndex = 0;
    m_LastIndex = -1;
    m_Mapped = false;
    // This mode gets its storage at each Acquire, so none is made here.
    if (m_Map)
        return;
    for (int i = 0; i < m_Count; ++i)
    {
        gGL.glBindBuffer(m_Target, m_Names[i]);
        // The staging block is at least this large: m_Sizes starts equal to its capacity and grows
        // only to released counts, which never exceed acquired ones. When mapping in place the
        // pointer is null and the contents start undefined.
        gGL.glBufferData(m_Target, m_Sizes[i], m_Staging, GL_STREAM_DRAW);
    }
    gGL.glBindBuffer(m_Target, 0);
}

void* StreamBufferRing::Acquire(uint32_t bytes)
{
    m_Requested = bytes;
    if (m_MapInPlace)
        return MapNextInPlace(bytes);
    if (m_Staging != nullptr && m_StagingCapacity < bytes)
    {
        const uint32_t capacity = RoundUp8(bytes);
        m_Staging =
            static_cast<uint8_t*>(HALVO_REALLOC_ALIGNED(kMemDynamicGeometry, m_Staging, capacity, 32));
        m_StagingCapacity = capacity;
    }
    if (!m_Map)
        return m_Staging;
    gGL.glBindBuffer(m_Target, m_Names[0]);
    if (gGraphicsCaps.hasMapBuffer)
    {
        gGL.glBufferData(m_Target, bytes, nullptr, GL_STREAM_DRAW);
        void* memory = gGL.glMapBufferOES(m_Target, GL_WRITE_ONLY_OES);
        // After a failed mapping this stays false, so Release does not unmap.
        m_Mapped = memory != nullptr;
        return memory;
    }
    // Drops the old storage; the data arrives with Release.
    gGL.glBufferData(m_Target, 0, nullptr, GL_STREAM_DRAW);
    return m_Staging;
}

void StreamBufferRing::Release(uint32_t bytes)
{
    if (bytes == 0 || bytes > m_Requested)
        bytes = m_Requested;
    if (m_MapInPlace)
    {
        // The data is in the buffer already: the next buffer becomes the one to draw from.
        m_LastIndex = m_NextIndex;
        m_NextIndex = m_NextIndex + 1 < m_Count ? m_NextIndex + 1 : 0;
        // Unmapping acts on the bound buffer, and GL refuses draws from a buffer that is still
        // mapped.
        gGL.glBindBuffer(m_Target, m_Names[m_LastIndex]);
        if (m_Mapped)
            gGL.glUnmapBufferOES(m_Target);
        m_Mapped = false;
    }
    else if (m_Map)
    {
        gGL.glBindBuffer(m_Target, m_Names[0]);
        if (m_Mapped)
            gGL.glUnmapBufferOES(m_Target);
        else if (m_Staging != nullptr)
            gGL.glBufferData(m_Target, bytes, m_Staging, GL_STREAM_DRAW);
        m_Mapped = false;
        m_NextIndex = 0;
        m_LastIndex = 0;
    }
    else
    {
        m_LastIndex = m_NextIndex;
        m_NextIndex = m_NextIndex + 1 < m_Count ? m_NextIndex + 1 : 0;
        gGL.glBindBuffer(m_Target, m_Names[m_LastIndex]);
        // Storage is reallocated only when too small; otherwise it is kept and its front
        // overwritten.
        if (m_Sizes[m_LastIndex] < bytes)
        {
            gGL.glBufferData(m_Target, bytes, m_Staging, GL_STREAM_DRAW);
            m_Sizes[m_LastIndex] = bytes;
        }
        else
            gGL.glBufferSubData(m_Target, 0, bytes, m_Staging);
    }
    // With a buffer left bound, GL would read later client pointers as offsets into it.
    gGL.glBindBuffer(m_Target, 0);
    m_Requested = 0;
}

// A request of 0 maps the whole current storage, as GL rejects an empty range. The ring index
// moves only in Release, so an abandoned acquisition reuses the same buffer.
void* StreamBufferRing::MapNextInPlace(uint32_t bytes)
{
    // A buffer grows, as a release above its storage grows it elsewhere, before it is mapped.
    const uint32_t length = bytes != 0 ? bytes : m_Sizes[m_NextIndex];
    gGL.glBindBuffer(m_Target, m_Names[m_NextIndex]);
    // An acquisition that was given up without a release left this buffer mapped.
    if (m_Mapped)
        gGL.glUnmapBufferOES(m_Target);
    if (m_Sizes[m_NextIndex] < length)
    {
        gGL.glBufferData(m_Target, length, nullptr, GL_STREAM_DRAW);
        m_Sizes[m_NextIndex] = length;
    }
    // Giving up the whole buffer lets a driver still drawing from it hand out fresh storage, not wait.
    void* memory =
        gGL.glMapBufferRangeEXT(m_Target, 0, length, GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_BUFFER_BIT_EXT);
    m_Mapped = memory != nullptr;
    return memory;
}

StreamBufferRing* ChooseStreamBufferRing(StreamBufferRing* small, StreamBufferRing* large, uint32_t bytes)
{
    if (large == nullptr)
        return small;
    if (small == nullptr)
        return large;
    // Widened to 64 bits so the doubling cannot wrap. With a small storage of 32768 and a large
    // one of 262144, a request of 60000 goes to the small ring and one of 70000 to the large,
    // since the double is 65536.
    const uint64_t twiceSmall = 2ull * small->GetNextStorageSize();
    if (twiceSmall < bytes || twiceSmall >= large->GetNextStorageSize() / 2)
        return large;
    return small;
}
