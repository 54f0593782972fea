/*
 * Supplies the parts of vertex buffer drawing that do not depend on a particular GL API: channel
 * lookup, array descriptions, quad conversion, statistics and the common base of dynamic buffers.
 * Retained buffers get their array pointers from the stream layout, whereas dynamic chunks get
 * theirs by packing the present channels one after another.
 */
#include "Runtime/GfxDevice/opengles20/GLESVBOCommon.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/Shaders/BufferedVBO.h"
#include "Runtime/Shaders/ChannelAssignments.h"

VAOCacheGLES MakeVAOCacheGLES()
{
    return VAOCacheGLES(std::less<uint32_t>(), STLAllocator<std::pair<const uint32_t, uint32_t>>(kMemVertexData));
}

// Collects the channels of all streams and returns the required ones not among them: sources
// 0b0111 with 0b0101 present give 0b0010.
uint32_t GetMissingChannelsGLES(const BufferedVBO& vbo, const ChannelAssignments& channels)
{
    uint32_t present = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        present |= vbo.GetStream(stream).channelMask;
    return channels.GetSourceMap() & ~present;
}

void GetRetainedVertexArraysGLES(const BufferedVBO& vbo, bool inBuffer, ChunkVertexArrays& out)
{
    // GL reads an attribute pointer as an offset while a vertex buffer is bound and as an address
    // otherwise, so inBuffer must match the binding at setup time.
    if (inBuffer)
    {
        uint32_t offsets[kShaderChannelCount];
        vbo.GetChannelOffsetsAndStrides(offsets, out.strides);
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            out.pointers[channel] = reinterpret_cast<const void*>(static_cast<uintptr_t>(offsets[channel]));
    }
    else
    {
        void* addresses[kShaderChannelCount];
        vbo.GetChannelDataAndStrides(addresses, out.strides);
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            out.pointers[channel] = addresses[channel];
    }
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        VertexChannelFormatToGL(vbo.GetChannel(channel), &out.types[channel], &out.components[channel]);
}

uint16_t* ConvertQuadsToTempTrianglesGLES(const uint16_t* source, uint32_t quads)
{
    // Each quad becomes 6 indices of 2 bytes, so 3 quads take 36 bytes. The caller owns the result
    // and frees it under the same memory label.
    const uint32_t bytes = quads * 12;
    uint16_t* triangles = static_cast<uint16_t*>(HALVO_MALLOC_ALIGNED(kMemVertexDataTemp, bytes, 16));
    ConvertQuadsToTriangles(triangles, bytes, source, static_cast<int>(quads));
    return triangles;
}

// Packs channels in index order; absent ones take no space. They get 0, which is also a valid
// offset when base is 0, so the mask decides what is present, not the offset.
void AssignChunkChannelOffsetsGLES(uintptr_t base, uint32_t channelMask, uintptr_t out[kShaderChannelCount])
{
    uintptr_t offset = base;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        out[channel] = 0;
        if (!(channelMask & (1u << channel)))
            continue;
        out[channel] = offset;
        offset += GetDefaultVertexChannelSize(channel);
    }
}

void AddVertexUploadStatsGLES(uint32_t bytes)
{
    // The device is used straight away, so one must exist before any upload is counted.
    GfxDeviceStats& stats = GetGraphicsDevice()->GetFrameStats();
    ++stats.vertexBufferUploads;
    stats.vertexBufferUploadBytes += static_cast<int32_t>(bytes);
}

void AddIndexUploadStatsGLES(uint32_t bytes)
{
    GfxDeviceStats& stats = GetGraphicsDevice()->GetFrameStats();
    ++stats.indexBufferUploads;
    stats.indexBufferUploadBytes += static_cast<int32_t>(bytes);
}

void AddDrawStatsGLES(int primitives, uint32_t vertices, uint64_t ticks)
{
    GetGraphicsDevice()->GetFrameStats().AddTimedDrawCall(primitives, static_cast<int>(vertices), ticks);
}

DynamicGLESVBOBase::DynamicGLESVBOBase() : m_RenderMode(kDrawIndexedTriangles)
{
    std::memset(m_ChannelOffsets, 0, sizeof(m_ChannelOffsets));
}

void DynamicGLESVBOBase::SetReleasedChunkOffsets(bool drawable, uintptr_t base)
{
    // Clearing first means a chunk that cannot be drawn leaves no offsets from the previous one.
    std::memset(m_ChannelOffsets, 0, sizeof(m_ChannelOffsets));
    if (drawable)
        AssignChunkChannelOffsetsGLES(base, m_LastChunkChannelMask, m_ChannelOffsets);
}

bool DynamicGLESVBOBase::StartChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                                    RenderMode mode, void** outVertices, void** outIndices)
{
    *outVertices = nullptr;
    *outIndices = nullptr;
    // On failure both outputs are null and m_RenderMode keeps its old value. On success the
    // outputs are still null, and the caller has to supply the memory.
    if (!BeginChunk(channelMask, maxVertices, maxIndices, mode))
        return false;
    m_RenderMode = mode;
    return true;
}
