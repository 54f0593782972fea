/*
 * Holds the device-independent half of the vertex buffers: bounds-checked copying of vertex
 * streams, the per-stream state of a VBO, and the bookkeeping around a DynamicVBO chunk.
 * BeginChunk validates a request and records its bounds; EndChunk later compares the written
 * counts with those bounds and decides whether there is anything to draw. A chunk mask of 0 marks
 * a released chunk that draws nothing.
 */
#include "Runtime/Shaders/VBO.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

uint64_t GetVertexStreamSize(const VertexBufferData& buffer, int stream)
{
    // Widening comes before the multiplication; in 32 bits, 0x10000000 vertices of 32 bytes would
    // wrap to 0 and pass the bounds check.
    return static_cast<uint64_t>(buffer.vertexCount) * buffer.streams[stream].stride;
}

bool IsVertexStreamInside(const VertexBufferData& buffer, int stream)
{
    if (buffer.data == nullptr)
        return true;
    const uint64_t end =
        static_cast<uint64_t>(buffer.streams[stream].offset) + GetVertexStreamSize(buffer, stream);
    // Ending exactly at the block's end is allowed: 100 vertices of 12 bytes at offset 0 fit in
    // 1200 bytes.
    return end <= buffer.dataSize;
}

bool CopyVertexStream(const VertexBufferData& buffer, void* dest, int stream)
{
    if (buffer.data == nullptr)
        return true;
    if (!IsVertexStreamInside(buffer, stream))
    {
        ErrorString(FormatString(
            "Vertex stream %d of %llu bytes at offset %u does not fit in %u bytes of vertex data", stream,
            static_cast<unsigned long long>(GetVertexStreamSize(buffer, stream)),
            buffer.streams[stream].offset, buffer.dataSize));
        return false;
    }
    const size_t size = static_cast<size_t>(GetVertexStreamSize(buffer, stream));
    // An empty stream succeeds without touching dest.
    if (size != 0)
        std::memcpy(dest, buffer.data + buffer.streams[stream].offset, size);
    return true;
}

VBO::VBO() : m_IndicesDynamic(false)
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    // Zero is kStreamModeNoAccess, so each stream starts as static until a mode is set.
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_IsStreamMapped, 0, sizeof(m_IsStreamMapped));
}

VBO::~VBO()
{
    // Unlinks the buffer so that the device's list keeps no pointer to a destroyed object.
    m_DeviceListNode.RemoveFromList();
}

bool VBO::IsVertexStreamMapped(unsigned stream) const
{
    return stream < kMaxVertexStreams && m_IsStreamMapped[stream];
}

void VBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    if (stream < kMaxVertexStreams)
        m_StreamModes[stream] = static_cast<uint8_t>(mode);
}

void VBO::SetIndicesDynamic(bool dynamic)
{
    m_IndicesDynamic = dynamic;
}

DynamicVBO::DynamicVBO()
    : m_LastChunkChannelMask(0), m_LastChunkStride(0), m_LastChunkVertices(0), m_LastChunkIndices(0),
      m_LendsChunk(false), m_ChunkMaxVertices(0), m_ChunkMaxIndices(0)
{
}

bool DynamicVBO::BeginChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode)
{
    if (mode < 0 || mode >= kRenderModeCount)
    {
        ErrorString(FormatString("Dynamic vertex chunk has unknown render mode %d", static_cast<int>(mode)));
        return false;
    }
    // The limit is 16380 * 4 = 65520 vertices; a chunk of exactly that many still passes.
    if (mode == kDrawQuads && maxVertices > kMaxQuadVertices)
    {
        ErrorString(FormatString("Dynamic vertex chunk of %u quad vertices exceeds the %d quads of the quad "
                                 "index list",
                                 maxVertices, static_cast<int>(kMaxQuads)));
        return false;
    }
    const uint32_t stride = GetDefaultVertexStride(channelMask);
    // Room for rounding the sizes up to whole kilobytes must stay below 2 GB.
    const uint64_t kMaxChunkBytes = 0x7fff0000u;
    // Indices take 2 bytes each, hence the factor; both products are formed in 64 bits so that
    // they cannot wrap before the comparison.
    if (static_cast<uint64_t>(stride) * maxVertices > kMaxChunkBytes ||
        static_cast<uint64_t>(maxIndices) * 2 > kMaxChunkBytes)
    {
        ErrorString(
            FormatString("Dynamic vertex chunk of %u vertices of %u bytes and %u indices is too large",
                         maxVertices, stride, maxIndices));
        return false;
    }
    // State changes only after every check has passed, so a refused request leaves the previous
    // chunk's values as they were.
    m_LendsChunk = true;
    m_LastChunkChannelMask = channelMask;
    m_LastChunkStride = stride;
    m_ChunkMaxVertices = maxVertices;
    m_ChunkMaxIndices = ModeHasIndices(mode) ? maxIndices : 0;
    return true;
}

bool DynamicVBO::EndChunk(uint32_t actualVertices, uint32_t actualIndices, RenderMode mode)
{
    // Lending ends before the counts are judged, so a refused release gives the chunk back too.
    m_LendsChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // An empty maximum still reserves room for 8 vertices.
    const uint32_t vertexBound = m_ChunkMaxVertices != 0 ? m_ChunkMaxVertices : 8;
    const bool hasIndices = ModeHasIndices(mode);
    // With a maximum of 0 vertices, 8 are accepted and 9 refused. Index counts matter only in
    // indexed modes.
    if (actualVertices > vertexBound || (hasIndices && actualIndices > m_ChunkMaxIndices))
    {
        ErrorString(
            FormatString("Dynamic vertex chunk released with %u vertices and %u indices, more than the "
                         "%u and %u it was given",
                         actualVertices, actualIndices, vertexBound, m_ChunkMaxIndices));
        m_LastChunkVertices = 0;
        m_LastChunkIndices = 0;
        m_LastChunkChannelMask = 0;
        return false;
    }
    if (actualVertices == 0 || (hasIndices && actualIndices == 0))
    {
        // Only the mask is cleared here: 4 vertices with 0 indices in an indexed mode keep their
        // counts but draw nothing.
        m_LastChunkChannelMask = 0;
        return false;
    }
    return true;
}
