#pragma once
// The OpenGL ES 2.0 streaming buffer. Chunks live in client memory when the device draws dynamic data from
// client arrays; otherwise in rings of GL buffers, a small and a large ring for vertices and for indices
// (or one mapped ring each). The same rings serve the device's scratch requests (immediate mode, quad
// conversion, custom indices). Main thread, context current.

#include <cstdint>

#include "Runtime/GfxDevice/opengles20/GLESVBOCommon.h"

class StreamBufferRing;

class DynamicGLES2VBO : public DynamicGLESVBOBase
{
public:
    // Storage is chosen once from the device flags: client memory (8096 vertex and 4096 index bytes), one
    // mapped ring each, or the small and large rings.
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssignments& channels) override;
    // Forgets the quad index buffer and makes every ring's buffers again.
    void Recreate() override;

    // Scratch memory for target (array or element buffer); null for another target or when none can be had.
    void* AcquireSharedBuffer(uint32_t target, uint32_t bytes);
    // Uploads the scratch; the buffer to draw from, 0 in client-array mode (the memory is the pointer).
    uint32_t ReleaseSharedBuffer(uint32_t bytes);

    bool UsesClientArrays() const { return m_ClientArrays; }
    StreamBufferRing* GetSmallVertexRing() const { return m_SmallVertexRing; }
    StreamBufferRing* GetLargeVertexRing() const { return m_LargeVertexRing; }
    StreamBufferRing* GetSmallIndexRing() const { return m_SmallIndexRing; }
    StreamBufferRing* GetLargeIndexRing() const { return m_LargeIndexRing; }
    // The rings the lent (or last) chunk went to; null in client-array mode.
    StreamBufferRing* GetChunkVertexRing() const { return m_ChunkVertexRing; }
    StreamBufferRing* GetChunkIndexRing() const { return m_ChunkIndexRing; }
    uint32_t GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }
    uint32_t GetClientVertexCapacity() const { return m_ClientVertexCapacity; }
    uint32_t GetClientIndexCapacity() const { return m_ClientIndexCapacity; }

private:
    void* GrowClientVertices(uint32_t bytes);
    void* GrowClientIndices(uint32_t bytes);

    StreamBufferRing* m_SmallVertexRing;
    StreamBufferRing* m_LargeVertexRing;
    StreamBufferRing* m_SmallIndexRing;
    StreamBufferRing* m_LargeIndexRing;
    StreamBufferRing* m_ChunkVertexRing;
    StreamBufferRing* m_ChunkIndexRing;
    const uint16_t* m_QuadIndices;
    uint32_t m_QuadIndexBuffer;
    uint8_t* m_ClientVertices;
    uint32_t m_ClientVertexCapacity;
    uint8_t* m_ClientIndices;
    uint32_t m_ClientIndexCapacity;
    bool m_ClientArrays;
    // The ring the current scratch request went to.
    StreamBufferRing* m_ScratchRing;
};

// Scratch requests of the device, served by its dynamic buffer (or the one set below).
void* AcquireSharedBufferGLES20(uint32_t target, uint32_t bytes);
uint32_t ReleaseSharedBufferGLES20(uint32_t bytes);
// Test seam: the dynamic buffer that serves scratch requests; null returns them to the device's.
void SetSharedBufferOwnerGLES20(DynamicGLES2VBO* owner);
