/*
 * Lends memory for dynamic vertices and indices, then draws from it. A chunk goes through
 * GetChunk, which reserves for the maximum counts, ReleaseChunk, which hands the rings the real
 * sizes, and DrawChunk, which binds the buffers and draws. Scratch requests go through
 * AcquireSharedBuffer and ReleaseSharedBuffer and use the same client blocks or rings as chunks.
 * The storage mode is fixed in the constructor, and the other methods branch on m_ClientArrays or
 * on null rings.
 */
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GLESVBOCommonImpl.h"
#include "Runtime/GfxDevice/opengles20/StreamBufferRing.h"
#include "Runtime/Shaders/ChannelAssignments.h"

namespace
{
// Overrides the device's own dynamic buffer while not null; not owned.
DynamicGLES2VBO* s_SharedBufferOwner = nullptr;

// Rounds up to a multiple of 1024: 1 gives 1024, 1024 stays 1024 and 1025 gives 2048.
uint32_t RoundUp1024(uint32_t bytes)
{
    return (bytes + 1023) & ~1023u;
}

// Rotating rings are written in place where buffers map by range: one copy, not staging and upload.
StreamBufferRing* NewRing(uint32_t target, uint32_t size, int count, bool map)
{
    return HALVO_NEW(StreamBufferRing, kMemDynamicGeometry)(target, size, count, map, true);
}

// The contents need not survive: a chunk is written after it is handed out.
uint8_t* GrowClientBlock(uint8_t** block, uint32_t* capacity, uint32_t bytes)
{
    // Blocks grow and never shrink. A larger request frees the old block first, so pointers handed
    // out earlier are dead after it.
    if (*capacity < bytes)
    {
        HALVO_FREE(kMemDynamicGeometry, *block);
        *block = static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemDynamicGeometry, bytes, 32));
        *capacity = bytes;
    }
    return *block;
}

DynamicGLES2VBO* GetSharedBufferOwner()
{
    if (s_SharedBufferOwner != nullptr)
        return s_SharedBufferOwner;
    GfxDevice* device = GetGraphicsDevice();
    // The cast is unchecked: the current device's dynamic buffer must be a DynamicGLES2VBO when
    // this is reached.
    return device != nullptr ? static_cast<DynamicGLES2VBO*>(device->GetDynamicVBO()) : nullptr;
}
} // namespace

DynamicGLES2VBO::DynamicGLES2VBO()
    : m_SmallVertexRing(nullptr), m_LargeVertexRing(nullptr),
      m_SmallIndexRing(nullptr), m_LargeIndexRing(nullptr), m_ChunkVertexRing(nullptr),
      m_ChunkIndexRing(nullptr), m_QuadIndices(GetSharedQuadIndices()), m_QuadIndexBuffer(0),
      m_ClientVertices(nullptr), m_ClientVertexCapacity(0), m_ClientIndices(nullptr),
      m_ClientIndexCapacity(0), m_ClientArrays(gGraphicsCaps.useClientMemoryDynamicData),
      m_ScratchRing(nullptr)
{
    // Client memory wins when both flags are set. The ring pointers then stay null, which Recreate
    // relies on to skip them.
    if (m_ClientArrays)
    {
        GrowClientVertices(8096);
        GrowClientIndices(4096);
    }
    else if (gGraphicsCaps.useMappedDynamicBuffers)
    {
        // Just the small pointers are filled in mapped mode; ChooseStreamBufferRing then gets null
        // for the large ring.
        m_SmallVertexRing = NewRing(GL_ARRAY_BUFFER, 32768, 1, true);
        m_SmallIndexRing = NewRing(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
    }
    else
    {
        m_SmallVertexRing = NewRing(GL_ARRAY_BUFFER, 8096, 32, false);
        m_LargeVertexRing = NewRing(GL_ARRAY_BUFFER, 32768, 32, false);
        m_SmallIndexRing = NewRing(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
        m_LargeIndexRing = NewRing(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
    }
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    // Without this, later scratch requests would reach a destroyed object.
    if (s_SharedBufferOwner == this)
        s_SharedBufferOwner = nullptr;
    HALVO_DELETE(m_SmallVertexRing, kMemDynamicGeometry);
    HALVO_DELETE(m_LargeVertexRing, kMemDynamicGeometry);
    HALVO_DELETE(m_SmallIndexRing, kMemDynamicGeometry);
    HALVO_DELETE(m_LargeIndexRing, kMemDynamicGeometry);
    if (m_QuadIndexBuffer != 0)
        gGL.glDeleteBuffers(1, &m_QuadIndexBuffer);
    HALVO_FREE(kMemDynamicGeometry, m_ClientVertices);
    HALVO_FREE(kMemDynamicGeometry, m_ClientIndices);
}

void* DynamicGLES2VBO::GrowClientVertices(uint32_t bytes)
{
    return GrowClientBlock(&m_ClientVertices, &m_ClientVertexCapacity, bytes);
}

void* DynamicGLES2VBO::GrowClientIndices(uint32_t bytes)
{
    return GrowClientBlock(&m_ClientIndices, &m_ClientIndexCapacity, bytes);
}

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                               RenderMode mode, void** outVertices, void** outIndices)
{
    if (!StartChunk(channelMask, maxVertices, maxIndices, mode, outVertices, outIndices))
        return false;
    // Cleared before memory is taken, so a chunk without indices does not keep the index ring of
    // the chunk before. ReleaseChunk and DrawChunk read null as no ring used.
    m_ChunkVertexRing = nullptr;
    m_ChunkIndexRing = nullptr;
    // A maximum of 0 still reserves room for 8 vertices. With a stride of 24, 100 vertices need
    // 2400 bytes and get 3072.
    const uint32_t vertexBytes = RoundUp1024(m_LastChunkStride * (maxVertices != 0 ? maxVertices : 8));
    if (m_ClientArrays)
        *outVertices = GrowClientVertices(vertexBytes);
    else
    {
        m_ChunkVertexRing = ChooseStreamBufferRing(m_SmallVertexRing, m_LargeVertexRing, vertexBytes);
        *outVertices = m_ChunkVertexRing->Acquire(vertexBytes);
        if (*outVertices == nullptr)
        {
            // StartChunk has already succeeded here, so the chunk must be given up before
            // reporting failure.
            AbandonChunk();
            return false;
        }
    }
    // Vertices alone are enough for such a chunk; *outIndices is not written here.
    if (maxIndices == 0 || !ModeHasIndices(mode))
        return true;
    // Indices are 16 bits wide: 600 of them take 1200 bytes, rounded up to 2048.
    const uint32_t indexBytes = RoundUp1024(maxIndices * 2);
    if (m_ClientArrays)
        *outIndices = GrowClientIndices(indexBytes);
    else
    {
        m_ChunkIndexRing = ChooseStreamBufferRing(m_SmallIndexRing, m_LargeIndexRing, indexBytes);
        *outIndices = m_ChunkIndexRing->Acquire(indexBytes);
    }
    if (*outIndices == nullptr)
    {
        AbandonChunk();
        return false;
    }
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    // Keep this ahead of the releases: their byte counts are read from the m_LastChunk fields
    // after it.
    const bool drawable = EndChunk(actualVertices, actualIndices, m_RenderMode);
    if (!m_ClientArrays)
    {
        if (m_ChunkVertexRing != nullptr)
            m_ChunkVertexRing->Release(m_LastChunkVertices * m_LastChunkStride);
        if (m_ChunkIndexRing != nullptr)
            m_ChunkIndexRing->Release(m_LastChunkIndices * 2);
    }
    // With no buffer bound, GL reads attribute pointers as memory addresses, so client mode starts
    // from the block's address. Ring mode passes 0 as the base.
    SetReleasedChunkOffsets(drawable, m_ClientArrays ? reinterpret_cast<uintptr_t>(m_ClientVertices) : 0);
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssignments& channels)
{
    // An empty channel mask means there is no chunk to draw.
    if (m_LastChunkChannelMask == 0)
        return;
    const uint32_t vertexBuffer =
        m_ClientArrays || m_ChunkVertexRing == nullptr ? 0 : m_ChunkVertexRing->GetLastName();
    uint32_t indexBuffer = 0;
    const void* indices = nullptr;
    // Quads are drawn through one static index list, built on the first quad draw and then reused,
    // in client mode too. The pointer stays null, which means offset 0 in that buffer.
    if (m_RenderMode == kDrawQuads)
    {
        if (m_QuadIndexBuffer == 0)
        {
            gGL.glGenBuffers(1, &m_QuadIndexBuffer);
            gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexListBytes, m_QuadIndices, GL_STATIC_DRAW);
        }
        indexBuffer = m_QuadIndexBuffer;
    }
    else if (m_ClientArrays)
        indices = m_ClientIndices;
    else if (m_ChunkIndexRing != nullptr)
        indexBuffer = m_ChunkIndexRing->GetLastName();

    // Both targets are bound even when the name is 0, as a buffer left bound would turn client
    // addresses into buffer offsets.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Set from this chunk's own mask on each draw, so a chunk without colours does not inherit the
    // answer of the one before.
    SetVertexColorsPresentGLES20((m_LastChunkChannelMask & (1u << kShaderChannelColor)) != 0);
    GetGraphicsDevice()->SetTexGenAndFixedFunctionState(0);
    DrawReleasedChunk<VBOApiGLES20>(channels, indices, nullptr);
}

void DynamicGLES2VBO::Recreate()
{
    // Zero makes the next quad draw build the buffer again; the old name is not deleted. Client
    // blocks are plain memory and need nothing.
    m_QuadIndexBuffer = 0;
    StreamBufferRing* rings[4] = {m_SmallVertexRing, m_LargeVertexRing, m_SmallIndexRing, m_LargeIndexRing};
    for (StreamBufferRing* ring : rings)
        if (ring != nullptr)
            ring->Recreate();
}

void* DynamicGLES2VBO::AcquireSharedBuffer(uint32_t target, uint32_t bytes)
{
    if (m_ClientArrays)
    {
        // These are the blocks chunks use as well, so draw a pending chunk before asking for
        // scratch: its data may be overwritten or freed.
        if (target == GL_ARRAY_BUFFER)
            return GrowClientVertices(RoundUp1024(bytes));
        if (target == GL_ELEMENT_ARRAY_BUFFER)
            return GrowClientIndices(RoundUp1024(bytes));
        return nullptr;
    }
    // One slot remembers the ring until ReleaseSharedBuffer, so pair each acquire with its release
    // before the next. The size goes to the ring as it is, without the rounding of client mode.
    if (target == GL_ARRAY_BUFFER)
        m_ScratchRing = ChooseStreamBufferRing(m_SmallVertexRing, m_LargeVertexRing, bytes);
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        m_ScratchRing = ChooseStreamBufferRing(m_SmallIndexRing, m_LargeIndexRing, bytes);
    if (m_ScratchRing == nullptr)
        return nullptr;
    return m_ScratchRing->Acquire(bytes);
}

uint32_t DynamicGLES2VBO::ReleaseSharedBuffer(uint32_t bytes)
{
    if (m_ClientArrays || m_ScratchRing == nullptr)
        return 0;
    // The slot is emptied first, so a second release without a new acquire returns 0.
    StreamBufferRing* ring = m_ScratchRing;
    m_ScratchRing = nullptr;
    ring->Release(bytes);
    return ring->GetLastName();
}

void* AcquireSharedBufferGLES20(uint32_t target, uint32_t bytes)
{
    DynamicGLES2VBO* owner = GetSharedBufferOwner();
    return owner != nullptr ? owner->AcquireSharedBuffer(target, bytes) : nullptr;
}

uint32_t ReleaseSharedBufferGLES20(uint32_t bytes)
{
    DynamicGLES2VBO* owner = GetSharedBufferOwner();
    return owner != nullptr ? owner->ReleaseSharedBuffer(bytes) : 0;
}

void SetSharedBufferOwnerGLES20(DynamicGLES2VBO* owner)
{
    s_SharedBufferOwner = owner;
}
