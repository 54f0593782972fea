#pragma once
// The pool of temporary render textures. Users take a texture of a size and format and give it back;
// given-back textures stay pooled for reuse by a request of the same size and format, and are destroyed
// once unused for more than a number of frames (the player loop collects once per frame with 15). The
// pooled textures are engine objects that are never saved. One instance, made at engine start-up; main
// thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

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

// The size in a request that stands for the current camera's pixel size (else the window's).
const int kTempBufferCameraSize = -1;

class RenderBufferManager
{
public:
    RenderBufferManager();
    ~RenderBufferManager();

    // A render texture of the size and format: a free pooled one that matches in everything, else a new
    // one. Width and height of -1 take the current camera's pixel size (the render manager's window without
    // a current camera). Null for a size below 1 (logged) or when no render texture can be made.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t options,
                                 int readWrite);
    // Gives a texture back to the pool; one the pool did not give out, or gave back already, is logged and
    // ignored.
    void ReleaseTempBuffer(RenderTexture* texture);

    int GetPooledCount() const { return static_cast<int>(m_Buffers.size()); }
    int GetFreeCount() const;
    // The number of GarbageCollect calls so far.
    int GetFrame() const { return m_Frame; }
    // Whether the texture is one the pool gave out and has not had back.
    bool IsTaken(const RenderTexture* texture) const;

    // Advances the pool by one frame, then destroys the free textures not used for more than framesDelay
    // frames. On the instance of InitRenderBufferManager; nothing without one.
    static void GarbageCollect(int framesDelay);
    // Forgets every pooled texture, free or taken, without destroying it: the engine teardown calls it
    // under the object lock just before it deletes every never-saved object. Nothing without an instance.
    static void Cleanup();

private:
    struct Buffer
    {
        RenderTexture* texture;
        InstanceID textureID;
        int width;
        int height;
        int depthFormat;
        int colorFormat;
        uint32_t options;
        int readWrite;
        int lastUsedFrame;
        bool taken;
    };

    // False when the texture was destroyed behind the pool's back.
    static bool IsAlive(const Buffer& buffer);

    std::vector<Buffer> m_Buffers;
    int m_Frame;
};

// Made once in the engine start-up; a second call changes nothing.
void InitRenderBufferManager();
// Deleted in the engine teardown.
void CleanupRenderBufferManager();
// Null before InitRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManagerPtr();
