#pragma once
// The two device-independent vertex buffer interfaces. A VBO is a retained vertex and index buffer that a
// mesh fills and draws; the device creates it and keeps it in its registry (GfxDevice::CreateVBO). A
// DynamicVBO is the device's single streaming buffer that immediate drawing, batching, GUI and particles
// take short-lived chunks from. Both belong to the thread that owns the drawing context.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/VertexChannels.h"

struct ChannelAssignments;

// What a mesh hands to VBO::UpdateVertexData. data may be null: only the layout changes then.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* data;
    uint32_t dataSize;
    uint32_t vertexCount;
};

// 16-bit indices for VBO::UpdateIndexData; count is in indices. The pointer stays the caller's.
struct IndexBufferData
{
    void* indices;
    uint32_t count;
    uint32_t hasTopologies; // bit (1 << GfxPrimitiveType) for every topology the submeshes use
};

// A mapped stream: write vertexCount * stride bytes at buffer, then unmap.
struct VertexStreamData
{
    uint8_t* buffer;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertexCount;
};

// Bytes a stream takes: vertex count x stride, in 64 bits so no layout can wrap it.
uint64_t GetVertexStreamSize(const VertexBufferData& buffer, int stream);
// True when the stream lies inside the data block (always true for a null block, which copies nothing).
bool IsVertexStreamInside(const VertexBufferData& buffer, int stream);
// Copies the stream's bytes from the data block to dest; nothing for a null block. A stream reaching past
// the block's size is refused with an error and nothing is copied (answers false).
bool CopyVertexStream(const VertexBufferData& buffer, void* dest, int stream);

class VBO : public GfxRecreatableBuffer
{
public:
    // How a stream may be written after its upload.
    enum StreamMode
    {
        kStreamModeNoAccess = 0, // static: cannot be mapped
        kStreamModeWritePersist = 1,
        kStreamModeDynamic = 2, // streamed, rotated over several device buffers
    };

    VBO();
    // Leaves the device registry when still linked.
    virtual ~VBO();

    // Replaces vertex data and layout.
    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    // Draws a range of the stored indices (a submesh: first byte, count, topology, first vertex, vertex
    // count). A range outside the stored indices is refused with an error.
    virtual void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         int topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    // Draws the stored vertices with caller-owned indices whose values lie in [vertexRangeBegin,
    // vertexRangeEnd]; a range outside the stored vertices is refused with an error.
    virtual void DrawCustomIndexed(const ChannelAssignments& channels, const void* indices,
                                   uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                   uint32_t vertexRangeEnd, uint32_t drawVertexCount) = 0;
    // Rebuilds device buffers from retained data after the context was lost; nothing in the base.
    void Recreate() override {}
    // False for a static stream or when nothing can be mapped; the caller then skips its write.
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const;
    // True when the device copy of the vertices is gone and the owner must upload again.
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool ReturnsFalse11() const { return false; }
    // While true after an upload the owner must keep its vertex (index) memory alive.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void NoOpHook14(bool) {}
    // Set before the first upload.
    virtual void SetVertexStreamMode(unsigned stream, StreamMode mode);
    virtual void SetIndicesDynamic(bool dynamic);
    virtual int GetRuntimeMemorySize() const = 0;

    StreamMode GetVertexStreamMode(unsigned stream) const
    {
        return stream < kMaxVertexStreams ? static_cast<StreamMode>(m_StreamModes[stream])
                                          : kStreamModeNoAccess;
    }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    uint8_t m_StreamModes[kMaxVertexStreams];
    bool m_IsStreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic;
};

// The device's streaming buffer. Protocol: GetChunk, write at most the bounds, ReleaseChunk with the counts
// written, DrawChunk. One chunk at a time; the next GetChunk may reuse the memory of the last.
class DynamicVBO : public GfxRecreatableBuffer
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1, // no indices
        kDrawQuads = 2,         // no indices: four vertices a quad, drawn through the shared quad list
        kDrawIndexedTriangleStrip = 3,
        kRenderModeCount = 4,
    };

    enum
    {
        // The shared quad index list addresses this many quads; larger quad chunks must be split.
        kMaxQuads = 16380,
        kMaxQuadVertices = kMaxQuads * 4,
    };

    DynamicVBO();
    ~DynamicVBO() override {}

    // Vertex memory for maxVertices interleaved vertices of the mask's channels (ascending channel order)
    // and, unless the mode has no indices or maxIndices is 0, index memory for maxIndices 16-bit indices.
    // False: no memory (or a request no draw could serve, logged); the caller skips its drawing.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                          void** outVertices, void** outIndices) = 0;
    // Counts beyond the bounds given to GetChunk are refused with an error and the chunk draws nothing.
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws the last released chunk and adds it to the frame statistics; nothing for an empty chunk.
    virtual void DrawChunk(const ChannelAssignments& channels) = 0;
    // Drops device resources after a context change; nothing in the base.
    void Recreate() override {}

    bool IsLendingChunk() const { return m_LendsChunk; }
    uint32_t GetChunkChannelMask() const { return m_LastChunkChannelMask; }
    uint32_t GetChunkStride() const { return m_LastChunkStride; }
    uint32_t GetLastChunkVertexCount() const { return m_LastChunkVertices; }
    uint32_t GetLastChunkIndexCount() const { return m_LastChunkIndices; }

    static bool ModeHasIndices(RenderMode mode)
    {
        return mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip;
    }

protected:
    // The shared start of GetChunk: marks the chunk lent and stores mask, mode bounds and stride. Refuses
    // (with an error, nothing lent) an unknown mode, a quad chunk the quad list cannot address and a chunk
    // whose bytes no 32-bit size holds. An implementation that then finds no memory calls AbandonChunk.
    bool BeginChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode);
    // The shared start of ReleaseChunk: clears lending and stores the counts; answers false (the chunk's mask
    // becomes 0) when the chunk draws nothing: no vertices, no indices in an indexed mode, or counts beyond
    // the bounds (logged).
    bool EndChunk(uint32_t actualVertices, uint32_t actualIndices, RenderMode mode);
    void AbandonChunk() { m_LendsChunk = false; }

    uint32_t m_LastChunkChannelMask;
    uint32_t m_LastChunkStride;
    uint32_t m_LastChunkVertices;
    uint32_t m_LastChunkIndices;
    bool m_LendsChunk;
    // Bounds of the lent chunk.
    uint32_t m_ChunkMaxVertices;
    uint32_t m_ChunkMaxIndices;
};
