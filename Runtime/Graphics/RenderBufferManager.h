#pragma once
// The pool of temporary render textures that cameras, image filters, shadow maps and grab passes take for
// a frame or two. A released texture keeps its surfaces and goes to the end of the free list; the next
// request of the same description (formats, dimension, sRGB, depth-surface option and size) takes the
// oldest such one back with its sampler settings reset. A free texture nobody asked for during 16 counted
// frames is destroyed. The pool owns every texture it handed out or holds; references are instance ids, so
// a texture destroyed elsewhere stops resolving and is skipped. One instance, made at engine start-up; main
// thread only.

#include <cstdint>
#include <list>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/MemoryPool.h"

class RenderTexture;

enum TempBufferDepthFormat
{
    kTempBufferNoDepth = 0,
    kTempBufferDepth24 = 2
};

enum TempBufferReadWrite
{
    kTempBufferReadWriteDefault = 0,
    kTempBufferReadWriteLinear = 1,
    kTempBufferReadWriteSRGB = 2
};

// Request option bits.
enum
{
    kTempBufferCube = 1,
    kTempBufferDiscardContents = 2,
    kTempBufferDepthSurfaceOption = 4,
};

// The size in a request that stands for the current camera's pixel size.
const int kTempBufferCameraSize = -1;

// Nodes of the free list come from one shared fixed-size pool ("mempoolalloc", 32768-byte bubbles), made on
// first use.
template <class T> class FreeBufferNodeAllocator
{
public:
    typedef T value_type;
    FreeBufferNodeAllocator() = default;
    template <class U> FreeBufferNodeAllocator(const FreeBufferNodeAllocator<U>&) {}
    T* allocate(size_t count);
    void deallocate(T* block, size_t count);
    template <class U> bool operator==(const FreeBufferNodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const FreeBufferNodeAllocator<U>&) const { return false; }
};

class RenderBufferManager
{
public:
    enum
    {
        // A free texture released in frame F is destroyed by the call that raises the counter to F + 16.
        kFramesBeforeExpiry = 15,
    };

    RenderBufferManager();
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A pooled texture of the description, else a new one (named "TempBuffer n", never saved, its surfaces
    // made on first use). Width and height of -1 take the current camera's pixel size; without a current
    // camera, or for a cube map that is not a square of a power of two, null. Colour formats 7 and 9 ask
    // for the device's default and default HDR formats; readWriteMode 0 follows the colour space, 1 is
    // linear, 2 sRGB. Valid until released and expired, or until ReleaseAll.
    RenderTexture* AcquireTemporaryBuffer(int width, int height, int depthFormat, int colorFormat,
                                          uint32_t options, int readWriteMode);
    // Gives a texture back; one the pool did not hand out (or got back already) is logged and left alone.
    void ReleaseTemporaryBuffer(RenderTexture* texture);
    // Once per frame, early: advances the counter and destroys the free textures unused for 16 frames.
    void ExpireUnusedBuffers();
    // Destroys every texture of the pool, taken ones first (engine shutdown).
    void ReleaseAll();

    int GetPooledCount() const { return static_cast<int>(m_TakenBuffers.size() + m_FreeBuffers.size()); }
    int GetFreeCount() const { return static_cast<int>(m_FreeBuffers.size()); }
    bool IsTaken(const RenderTexture* texture) const;
    int GetCreatedCount() const { return m_CreatedCount; }
    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    // For tests of the counter's wrap.
    void SetCurrentFrame(uint32_t frame) { m_CurrentFrame = frame; }

    // Forgets every pooled texture without destroying it: the engine teardown calls it under the object
    // lock just before it deletes every never-saved object. Nothing without an instance.
    static void Cleanup();

private:
    struct FreeBuffer
    {
        uint32_t releaseFrame;
        InstanceID texture;
    };
    typedef std::list<FreeBuffer, FreeBufferNodeAllocator<FreeBuffer>> FreeList;
    // The taken ids, ascending and without duplicates: a sorted array, so taking and giving back a pooled
    // texture allocates nothing once it has held as many as are taken at once.
    typedef std::vector<InstanceID> TakenSet;

    FreeList m_FreeBuffers;
    TakenSet m_TakenBuffers;
    int m_CreatedCount;
    uint32_t m_CurrentFrame;
};

// Made once in the engine start-up; a second call changes nothing.
void InitRenderBufferManager();
// Deleted in the engine teardown (after ReleaseAll or Cleanup).
void CleanupRenderBufferManager();
// Null before InitRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManagerPtr();
RenderBufferManager& GetRenderBufferManager();

// The shared node pool of the free lists.
void* AllocateFreeBufferNode(size_t bytes);
void DeallocateFreeBufferNode(void* block, size_t bytes);

template <class T> T* FreeBufferNodeAllocator<T>::allocate(size_t count)
{
    return static_cast<T*>(AllocateFreeBufferNode(sizeof(T) * count));
}

template <class T> void FreeBufferNodeAllocator<T>::deallocate(T* block, size_t count)
{
    DeallocateFreeBufferNode(block, sizeof(T) * count);
}
