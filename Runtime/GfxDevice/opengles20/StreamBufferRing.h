#pragma once
// A ring of GL buffers that streamed data rotates over, so the driver never waits on a buffer a draw still
// reads. Data is written into staging memory (or a mapped buffer) between Acquire and Release; Release
// uploads it into the next buffer of the ring, or, where the ring maps in place, unmaps that buffer after
// the data went straight into it. Main thread, with the context current.

#include <cstdint>

class StreamBufferRing
{
public:
    // target: GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER. size is rounded up to 8 bytes. With mapFlag the
    // ring streams through its first buffer, orphaned and mapped per acquisition when mapping exists.
    // Without it, mapInPlace (honoured with both mapping extensions) has each acquisition map the acquired
    // range of the next buffer, its old contents given up, so the data is written once and not staged.
    StreamBufferRing(uint32_t target, uint32_t size, int count, bool mapFlag, bool mapInPlace = false);
    ~StreamBufferRing();
    StreamBufferRing(const StreamBufferRing&) = delete;
    StreamBufferRing& operator=(const StreamBufferRing&) = delete;

    // Makes the GL names (and their storage) again; the old names are forgotten, not deleted.
    void Recreate();
    // Write memory for bytes bytes, valid until Release; null when mapping fails.
    void* Acquire(uint32_t bytes);
    // Uploads bytes written bytes (0: all acquired); more than acquired is cut to what was acquired.
    void Release(uint32_t bytes);

    // The buffer the last release went to (0 before any).
    uint32_t GetLastName() const { return m_LastIndex >= 0 ? m_Names[m_LastIndex] : 0; }
    // Storage the next release goes to.
    uint32_t GetNextStorageSize() const { return m_Sizes[m_NextIndex]; }
    int GetBufferCount() const { return m_Count; }
    int GetNextIndex() const { return m_NextIndex; }
    int GetLastIndex() const { return m_LastIndex; }
    uint32_t GetName(int index) const { return m_Names[index]; }
    uint32_t GetStorageSize(int index) const { return m_Sizes[index]; }
    bool MapsInPlace() const { return m_MapInPlace; }

private:
    void* MapNextInPlace(uint32_t bytes);

    uint32_t m_Target;
    int m_Count;
    uint32_t* m_Names;
    uint32_t* m_Sizes;
    bool m_Map;
    bool m_MapInPlace;
    int m_NextIndex;
    int m_LastIndex;
    uint8_t* m_Staging;
    uint32_t m_StagingCapacity;
    uint32_t m_Requested;
    bool m_Mapped;
};

// The ring of a small/large pair that should carry a request: the small one when it is alone; else the
// large one when the request is above twice the small ring's next storage, or that double reaches half
// the large ring's next storage.
StreamBufferRing* ChooseStreamBufferRing(StreamBufferRing* small, StreamBufferRing* large, uint32_t bytes);
