#pragma once
// The pool of temporary render buffers. Users take a buffer of a size and give it back; given-back
// buffers stay pooled for reuse and are dropped once unused for more than a number of frames (the player
// loop collects once per frame with 15). One instance, made at engine start-up; main thread only.

#include <vector>

class RenderBufferManager
{
public:
    RenderBufferManager();
    ~RenderBufferManager();

    // A buffer of the size, reused from the pool when a free one matches. The handle stays valid until
    // the buffer is dropped; -1 for a size below 1 (logged).
    int GetTempBuffer(int width, int height);
    // Gives a buffer back to the pool; an unknown or already free handle is logged and ignored.
    void ReleaseTempBuffer(int handle);

    int GetPooledCount() const { return static_cast<int>(m_Buffers.size()); }
    int GetFreeCount() const;
    // The number of GarbageCollect calls so far.
    int GetFrame() const { return m_Frame; }

    // Advances the pool by one frame, then drops the free buffers not used for more than framesDelay
    // frames. On the instance of InitRenderBufferManager; nothing without one.
    static void GarbageCollect(int framesDelay);
    // Drops every pooled buffer, free or taken. Nothing without an instance.
    static void Cleanup();

private:
    struct Buffer
    {
        int handle;
        int width;
        int height;
        int lastUsedFrame;
        bool taken;
    };

    std::vector<Buffer> m_Buffers;
    int m_Frame;
    int m_NextHandle;
};

// Made once in the engine start-up; a second call changes nothing.
void InitRenderBufferManager();
// Deleted in the engine teardown.
void CleanupRenderBufferManager();
// Null before InitRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManagerPtr();
