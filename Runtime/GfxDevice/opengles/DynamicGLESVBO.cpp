/*
 * Streams short-lived geometry from two reusable client memory blocks, one for vertices and one
 * for 16-bit indices. GetChunk hands out room, the caller writes into it, ReleaseChunk states how
 * much was used, and DrawChunk submits the result. The base class tracks the chunk's layout and
 * state, while this class owns the memory.
 */
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLESVBOCommonImpl.h"
#include "Runtime/Shaders/ChannelAssignments.h"

namespace
{
const uint32_t kInitialVertexBytes = 32768;
const uint32_t kInitialIndexBytes = 8096;

// Keeps the contents; null (the old block kept) when the memory cannot be had.
uint8_t* Grow(uint8_t* block, uint32_t* capacity, uint32_t bytes, size_t alignment)
{
    // The capacity never shrinks, so after a few large chunks most requests return here without
    // reallocating.
    if (*capacity >= bytes)
        return block;
    void* grown = ReallocateAlignedWithLabel(block, bytes, alignment, kMemDynamicGeometry,
                                             kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (grown == nullptr)
        return nullptr;
    *capacity = bytes;
    return static_cast<uint8_t*>(grown);
}
} // namespace

DynamicGLESVBO::DynamicGLESVBO()
    : m_QuadIndices(nullptr), m_Vertices(nullptr), m_VertexCapacity(0), m_Indices(nullptr),
      m_IndexCapacity(0)
{
    m_Vertices = static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemDynamicGeometry, kInitialVertexBytes, 32));
    m_VertexCapacity = kInitialVertexBytes;
    m_Indices = static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemDynamicGeometry, kInitialIndexBytes, 4));
    m_IndexCapacity = kInitialIndexBytes;
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    HALVO_FREE(kMemDynamicGeometry, m_Vertices);
    HALVO_FREE(kMemDynamicGeometry, m_Indices);
}

bool DynamicGLESVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                              RenderMode mode, void** outVertices, void** outIndices)
{
    if (!StartChunk(channelMask, maxVertices, maxIndices, mode, outVertices, outIndices))
        return false;
    // A request for 0 vertices still reserves room for 8.
    uint32_t vertexBytes = m_LastChunkStride * (maxVertices != 0 ? maxVertices : 8);
    // Rounds up to a multiple of 8. Adding 4 is enough when the stride is a multiple of 4: 3
    // vertices of 12 bytes take 36, which becomes 40.
    if (vertexBytes % 8 != 0)
        vertexBytes += 4;
    uint8_t* vertices = Grow(m_Vertices, &m_VertexCapacity, vertexBytes, 32);
    if (vertices == nullptr)
    {
        // StartChunk has already succeeded, so the chunk must be called off before reporting
        // failure.
        AbandonChunk();
        return false;
    }
    // Stored before the indices are tried, because growing may have moved the block and the old
    // address would then be stale.
    m_Vertices = vertices;
    *outVertices = m_Vertices;
    if (maxIndices == 0 || !ModeHasIndices(mode))
        return true;
    // Two bytes for each 16-bit index.
    uint8_t* indices = Grow(m_Indices, &m_IndexCapacity, maxIndices * 2, 4);
    if (indices == nullptr)
    {
        AbandonChunk();
        return false;
    }
    m_Indices = indices;
    *outIndices = m_Indices;
    return true;
}

void DynamicGLESVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    const bool drawable = EndChunk(actualVertices, actualIndices, m_RenderMode);
    // Client arrays need real addresses, so the block's own address serves as the base of the
    // stream offsets.
    SetReleasedChunkOffsets(drawable, reinterpret_cast<uintptr_t>(m_Vertices));
}

void DynamicGLESVBO::DrawChunk(const ChannelAssignments& channels)
{
    if (m_LastChunkChannelMask == 0)
        return;
    const void* indices = m_Indices;
    if (m_RenderMode == kDrawQuads)
    {
        // Fetched once and only borrowed; the destructor does not free it.
        if (m_QuadIndices == nullptr)
            m_QuadIndices = GetSharedQuadIndices();
        indices = m_QuadIndices;
    }
    // With a buffer bound, GL would read the pointers as offsets into it, so both bindings are
    // cleared first.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GetGraphicsDevice()->SetTexGenAndFixedFunctionState(0);
    DrawReleasedChunk<VBOApiGLES11>(channels, indices, indices);
}
