/*
 * Keeps a CPU copy of vertex data: BufferVertexData lays the chosen streams one after another into
 * a single aligned block, and the getters answer pointers or offsets into it. The source layout is
 * first checked and measured in locals, and only then are the members changed. m_BufferedStreams
 * holds offsets within the block, not within the source. m_AllocatedSize doubles as the sign that
 * a block exists, and a later call that needs the same size reuses it. The Check functions test a
 * draw's arguments and log what they refuse.
 */
#include "Runtime/Shaders/BufferedVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const size_t kBufferAlignment = 32;
// Room after the streams, so that reads of the last vertex's padding stay inside the block.
const uint32_t kBufferPadding = 16;

// Rounds up to a multiple of 16: 100 becomes 112, and 112 stays. It works in 64 bits so that the
// sum of several streams cannot wrap before it is compared with the limit.
uint64_t AlignStreamSize(uint64_t size)
{
    return (size + 15) & ~uint64_t(15);
}
} // namespace

BufferedVBO::BufferedVBO() : m_Buffer(nullptr), m_BufferedDataSize(0), m_VertexCount(0), m_AllocatedSize(0)
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_BufferedStreams, 0, sizeof(m_BufferedStreams));
}

BufferedVBO::~BufferedVBO()
{
    UnbufferVertexData();
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // The range test comes first, because m_StreamModes is read with the same index.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_Buffer == nullptr)
        return false;
    const StreamInfo& info = m_BufferedStreams[stream];
    outData.buffer = m_Buffer + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

bool BufferedVBO::BufferVertexData(const VertexBufferData& buffer, const bool bufferModes[3])
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // Done for all channels before anything is stored, because GetChannelDataAndStride later
        // indexes m_BufferedStreams with this number unchecked.
        if (buffer.channels[channel].IsValid() && buffer.channels[channel].stream >= kMaxVertexStreams)
        {
            ErrorString(FormatString("Vertex channel %d names stream %d of %d", channel,
                                     buffer.channels[channel].stream, static_cast<int>(kMaxVertexStreams)));
            return false;
        }
    }
    bool buffered[kMaxVertexStreams];
    uint64_t offsets[kMaxVertexStreams];
    uint64_t runningOffset = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        const uint8_t mode = m_StreamModes[stream];
        // A mode of 3 or more has no entry in bufferModes, so the mode is tested before it serves
        // as an index.
        buffered[stream] = mode < 3 && bufferModes[mode] && buffer.streams[stream].channelMask != 0;
        // For streams of 100 and 60 bytes the first starts at 0, the second at 112, and
        // runningOffset ends at 176.
        offsets[stream] = runningOffset;
        if (!buffered[stream])
            continue;
        if (!IsVertexStreamInside(buffer, stream))
        {
            // Reported the same way as a direct copy would report it.
            CopyVertexStream(buffer, nullptr, stream);
            return false;
        }
        runningOffset += AlignStreamSize(GetVertexStreamSize(buffer, stream));
    }
    // The total must fit a signed 32-bit integer, as GetRuntimeMemorySize answers the size as an
    // int.
    if (runningOffset + kBufferPadding > 0x7fffffffu)
    {
        ErrorString(
            FormatString("Vertex data of %u vertices needs %llu bytes, more than a vertex buffer holds",
                         buffer.vertexCount, static_cast<unsigned long long>(runningOffset)));
        return false;
    }

    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        if (buffered[stream])
        {
            // Mask and stride are taken over as they are; the offset is replaced, since the data
            // gets a new place in this block.
            m_BufferedStreams[stream] = buffer.streams[stream];
            m_BufferedStreams[stream].offset = static_cast<uint32_t>(offsets[stream]);
        }
        else
            std::memset(&m_BufferedStreams[stream], 0, sizeof(StreamInfo));
    }

    // Never 0, because of the padding: even with no stream buffered there is a block, so a size of
    // 0 can mean that none exists.
    const uint32_t requiredSize = static_cast<uint32_t>(runningOffset) + kBufferPadding;
    if (requiredSize != m_AllocatedSize)
    {
        // Frees by the old m_AllocatedSize, so it has to run before the new size is stored.
        UnbufferVertexData();
        m_AllocatedSize = requiredSize;
        m_Buffer =
            static_cast<uint8_t*>(HALVO_MALLOC_ALIGNED(kMemVertexData, requiredSize, kBufferAlignment));
    }
    m_BufferedDataSize = static_cast<uint32_t>(runningOffset);
    m_VertexCount = buffer.vertexCount;

    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (buffered[stream])
            CopyVertexStream(buffer, m_Buffer + m_BufferedStreams[stream].offset, stream);
    return true;
}

bool BufferedVBO::BufferAllVertexData(const VertexBufferData& buffer)
{
    const bool all[3] = {true, true, true};
    return BufferVertexData(buffer, all);
}

void BufferedVBO::UnbufferVertexData()
{
    // A second call does nothing, as the size is then 0; the destructor relies on this. Channels,
    // streams and vertex count are left as they were.
    if (m_AllocatedSize != 0)
        HALVO_FREE(kMemVertexData, m_Buffer);
    m_AllocatedSize = 0;
    m_Buffer = nullptr;
}

uint8_t* BufferedVBO::GetChannelDataAndStride(int channel, uint32_t* outStride) const
{
    if (channel < 0 || channel >= kShaderChannelCount || !m_Channels[channel].IsValid() ||
        m_Buffer == nullptr)
    {
        *outStride = 0;
        return nullptr;
    }
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_BufferedStreams[info.stream];
    *outStride = stream.stride;
    return m_Buffer + stream.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(void* outData[kShaderChannelCount],
                                           uint32_t outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        outData[channel] = GetChannelDataAndStride(channel, &outStrides[channel]);
}

void BufferedVBO::GetChannelOffsetsAndStrides(uint32_t outOffsets[kShaderChannelCount],
                                              uint32_t outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        // Stream numbers are checked when buffered; an absent channel may carry any byte.
        const StreamInfo& stream = m_BufferedStreams[info.stream < kMaxVertexStreams ? info.stream : 0];
        outOffsets[channel] = stream.offset + info.offset;
        outStrides[channel] = stream.stride;
    }
}

bool BufferedVBO::HasStreamWithMode(StreamMode mode) const
{
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_StreamModes[stream] == mode && m_Streams[stream].channelMask != 0)
            return true;
    return false;
}

bool BufferedVBO::CheckDrawRange(uint32_t firstIndexByte, uint32_t indexCount, uint32_t availableIndices,
                                 uint32_t firstVertex, uint32_t vertexCount) const
{
    // The byte offset must be even, as an index takes two bytes. From byte 12, 6 indices end at
    // index 12, which 12 available indices just allow. The 64-bit sum cannot wrap.
    if ((firstIndexByte & 1) != 0 ||
        static_cast<uint64_t>(firstIndexByte / 2) + indexCount > availableIndices)
    {
        ErrorString(
            FormatString("Index range of %u indices from byte %u is outside the %u indices of the vertex "
                         "buffer",
                         indexCount, firstIndexByte, availableIndices));
        return false;
    }
    if (static_cast<uint64_t>(firstVertex) + vertexCount > m_VertexCount)
    {
        ErrorString(
            FormatString("Vertex range of %u vertices from vertex %u is outside the %u vertices of the "
                         "vertex buffer",
                         vertexCount, firstVertex, m_VertexCount));
        return false;
    }
    return true;
}

bool BufferedVBO::CheckTopology(int topology)
{
    // Relies on the accepted topologies being consecutive values from kPrimitiveTriangles to
    // kPrimitivePoints.
    if (topology >= kPrimitiveTriangles && topology <= kPrimitivePoints)
        return true;
    ErrorString(FormatString("Vertex buffer draw has unknown topology %d", topology));
    return false;
}

bool BufferedVBO::CheckCustomIndexRange(const void* indices, uint32_t indexCount, uint32_t vertexRangeBegin,
                                        uint32_t vertexRangeEnd) const
{
    // vertexRangeEnd is inclusive: with 100 vertices 99 is the last value allowed, and with none
    // every range is refused. The index values themselves are not read.
    if (indices == nullptr || vertexRangeBegin > vertexRangeEnd || vertexRangeEnd >= m_VertexCount ||
        indexCount > 0x3fffffffu)
    {
        ErrorString(
            FormatString("Custom indices of vertices %u to %u are outside the %u vertices of the vertex "
                         "buffer",
                         vertexRangeBegin, vertexRangeEnd, m_VertexCount));
        return false;
    }
    return true;
}
