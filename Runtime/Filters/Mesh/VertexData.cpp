/*
 * Keeps a mesh's vertex attributes in one aligned block that is cut into interleaved streams.
 * BuildLayout turns channel masks and a format table into stream offsets, strides and a block size
 * without touching the block. Resize and TransferRead call it first and allocate afterwards,
 * because AllocateBlock takes its size from m_DataSize. CopyChannels moves attributes between two
 * layouts, converting formats where it can, and Resize uses it to carry old vertices over. The
 * write, type tree and read transfers visit the same fields in the same order, and the read
 * recomputes the layout from the stored masks and formats.
 */
#include "Runtime/Filters/Mesh/VertexData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kVertexDataFile = "Runtime/Filters/Mesh/VertexData";
// A cache line: the channel writers rewrite stream 0 in 64-byte words, which must not straddle lines.
const size_t kBlockAlignment = 64;
// Spare bytes added to every allocation but not counted in m_DataSize, so they are neither copied
// nor serialized.
const size_t kBlockSlack = 16;
// One bit per channel: six channels give 0x3F.
const uint32_t kAllChannels = (1u << kShaderChannelCount) - 1;

// Component sizes by format; formats past the table take no bytes (they never pass the read checks).
uint32_t ComponentSize(uint8_t format)
{
    // Indexed by the format value, so the order must follow the format enumeration. A color counts
    // as one component of four bytes.
    static const uint8_t kSizes[] = {4, 2, 4, 1};
    return format < 4 ? kSizes[format] : 0;
}

// Zero until GetVertexChannelsLayout has run once; read the tables through that function, not
// directly.
VertexChannelsLayout gChannelsLayouts[3];

// The three format tables, filled once before the first use.
struct ChannelsLayoutTables
{
    // Rows are in channel order, so row c describes mask bit c. Each table must have a row for all
    // the channels, since the copies below take the size of the local array.
    ChannelsLayoutTables()
    {
        // 60 bytes per vertex with all channels: 12 + 12 + 4 + 8 + 8 + 16.
        const ChannelFormatDimension level0[] = {{kChannelFormatFloat, 3}, {kChannelFormatFloat, 3},
                                                 {kChannelFormatColor, 1}, {kChannelFormatFloat, 2},
                                                 {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}};
        // 40 bytes per vertex: 12 + 8 + 4 + 4 + 4 + 8. Channel 1 grows to four components, which
        // keeps its size a multiple of four.
        const ChannelFormatDimension level1[] = {{kChannelFormatFloat, 3},   {kChannelFormatFloat16, 4},
                                                 {kChannelFormatColor, 1},   {kChannelFormatFloat16, 2},
                                                 {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 4}};
        // 32 bytes per vertex: 12 + 4 + 4 + 4 + 4 + 4.
        const ChannelFormatDimension level2[] = {{kChannelFormatFloat, 3},   {kChannelFormatByte, 4},
                                                 {kChannelFormatColor, 1},   {kChannelFormatFloat16, 2},
                                                 {kChannelFormatFloat16, 2}, {kChannelFormatByte, 4}};
        std::memcpy(gChannelsLayouts[0], level0, sizeof(level0));
        std::memcpy(gChannelsLayouts[1], level1, sizeof(level1));
        std::memcpy(gChannelsLayouts[2], level2, sizeof(level2));
    }
};

// The serialized records of the layout: ChannelInfo as in memory, StreamInfo with the stride and divider
// before the frequency.
struct SerializedChannel
{
    // The transfers copy m_Channels to and from an array of these with one memcpy, so size and
    // field order must stay identical to ChannelInfo.
    uint8_t stream, offset, format, dimension;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream", 1);
        transfer.Transfer(offset, "offset", 1);
        transfer.Transfer(format, "format", 1);
        transfer.Transfer(dimension, "dimension", 1);
    }
};

struct SerializedStream
{
    // Field order differs from StreamInfo, so the transfers copy streams member by member; a
    // memcpy would mix up the fields.
    uint32_t channelMask, offset;
    uint8_t stride, dividerOp;
    uint16_t frequency;
    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask", 1);
        transfer.Transfer(offset, "offset", 1);
        transfer.Transfer(stride, "stride", 1);
        transfer.Transfer(dividerOp, "dividerOp", 1);
        transfer.Transfer(frequency, "frequency", 1);
    }
};

// Reads each half through memcpy because the source is a raw byte position in a vertex, with no
// alignment promised. The destination needs room for count floats.
void ConvertHalfToFloat(const uint8_t* source, float* destination, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint16_t half;
        std::memcpy(&half, source + i * 2, sizeof(half));
        destination[i] = HalfToFloat(half);
    }
}
} // namespace

const VertexStreamsLayout kVertexStreamsSingle = {kAllChannels, 0, 0, 0};
// 0x23 puts channels 0, 1 and 5 in stream 0, and 0x1C puts channels 2, 3 and 4 in stream 1. With
// the level 0 formats the strides are 40 and 20 bytes.
const VertexStreamsLayout kVertexStreamsSkinned = {0x23, 0x1C, 0, 0};

// A level outside 0..2 gets the level 0 table. The function-local static fills the tables on the
// first call, and the language makes that initialization happen once even with concurrent callers.
const VertexChannelsLayout& GetVertexChannelsLayout(int level)
{
    static const ChannelsLayoutTables tables;
    (void)tables;
    return gChannelsLayouts[level >= 0 && level < 3 ? level : 0];
}

// Widens by moving bit fields. The exponent bias goes from 15 to 127, hence the 112 added to
// normal values: 0x3C00 has exponent 15, becomes 127 and gives 1.0. The sign is kept in every
// branch, so negative zero survives.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    // All exponent bits set means infinity or NaN; the float exponent must be all ones too, and
    // the mantissa is kept so a NaN stays a NaN.
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Subnormal: shift the mantissa up until its leading one becomes the implicit bit.
        exponent = 113;
        // Ends because the mantissa is not zero here. For 0x0001 it shifts ten times, leaving
        // exponent 103, which is 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

VertexData::VertexData()
    : m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0)
{
    // A zero dimension marks a channel as absent, so an empty object has to start with cleared
    // records.
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
}

VertexData::~VertexData()
{
    Deallocate();
}

// Frees the block only. The layout, vertex count and m_DataSize stay, so whether data exists must
// be judged by m_Data, as TransferWrite does. Clearing the pointer makes a second call harmless.
void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        HALVO_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
}

// Exchanges ownership of the blocks by pointer; no vertex is copied, and data pointers obtained
// earlier now belong to the other object.
void VertexData::Swap(VertexData& other)
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    std::memcpy(channels, m_Channels, sizeof(channels));
    std::memcpy(m_Channels, other.m_Channels, sizeof(channels));
    std::memcpy(other.m_Channels, channels, sizeof(channels));
    std::memcpy(streams, m_Streams, sizeof(streams));
    std::memcpy(m_Streams, other.m_Streams, sizeof(streams));
    std::memcpy(other.m_Streams, streams, sizeof(streams));
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

void VertexData::CopyFrom(const VertexData& other)
{
    // Without this test a self-copy would free the block it is about to read.
    if (&other == this)
        return;
    Deallocate();
    std::memcpy(m_Channels, other.m_Channels, sizeof(m_Channels));
    std::memcpy(m_Streams, other.m_Streams, sizeof(m_Streams));
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    // A source whose block was released passes on its layout, and this object ends with a null
    // block as well.
    if (other.m_Data != nullptr)
    {
        AllocateBlock();
        std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
}

// Overwrites m_Data without freeing it, so callers release or save the old pointer first.
// m_DataSize must already be set, and the contents are not initialized here.
void VertexData::AllocateBlock()
{
    m_Data = static_cast<uint8_t*>(
        HALVO_MALLOC_ALIGNED(kMemVertexData, m_DataSize + kBlockSlack, kBlockAlignment));
}

// Places channels stream by stream, in channel order within each. For 3 vertices with the skinned
// streams and level 0 formats, stream 0 ends at 3 x 40 = 120, stream 1 starts at 128 and the block
// size is 128 + 60 = 188. Channels that no stream mask names are dropped.
void VertexData::BuildLayout(uint32_t channels, uint32_t vertexCount, const VertexStreamsLayout& streams,
                             const VertexChannelsLayout& formats)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    // End of the last stream placed, in bytes from the block start; empty streams do not move it.
    uint32_t running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        // Also resets dividerOp and frequency, so both are zero in every stream after a build.
        std::memset(&stream, 0, sizeof(stream));
        // A channel already placed in an earlier stream stays there.
        const uint32_t mask = channels & streams[s] & kAllChannels & ~m_CurrentChannels;
        stream.channelMask = mask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            // Offset and stride are stored in single bytes, so the channels of one stream must add
            // up to at most 255 bytes.
            ChannelInfo& channel = m_Channels[c];
            channel.stream = static_cast<uint8_t>(s);
            channel.offset = static_cast<uint8_t>(stride);
            channel.format = formats[c].format;
            channel.dimension = formats[c].dimension;
            stride += formats[c].dimension * ComponentSize(formats[c].format);
        }
        stream.stride = static_cast<uint8_t>(stride);
        // Rounds the start up to a multiple of 16: 120 becomes 128, while 400 stays.
        stream.offset = (running + 15u) & ~15u;
        m_VertexSize += stride;
        running = stream.offset + stride * vertexCount;
    }
    // Stale records of absent channels must go: CopyChannels and the conformance test look at the
    // dimension, and Resize compares the records bytewise.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            std::memset(&m_Channels[c], 0, sizeof(ChannelInfo));
    m_DataSize = running;
}

// Keeps the values of vertices and channels that exist both before and after. Added vertices and
// added channels get no values here, so the caller has to fill them.
void VertexData::Resize(uint32_t vertexCount, uint32_t channels, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& formats)
{
    // BuildLayout overwrites the members, and the old records are still needed to find attributes
    // in the old block.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* oldData = m_Data;
    const uint32_t oldChannelMask = m_CurrentChannels;
    const uint32_t oldVertexCount = m_VertexCount;

    BuildLayout(channels, vertexCount, streams, formats);

    // Reallocation keeps bytes at their positions, so it is right only if no stream moved. A
    // single stream stays at offset 0 for any count; with the skinned streams at level 0, going
    // from 10 to 20 vertices moves stream 1 from 400 to 800 and needs the copy below.
    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        m_Data = static_cast<uint8_t*>(
            HALVO_REALLOC_ALIGNED(kMemVertexData, oldData, m_DataSize + kBlockSlack, kBlockAlignment));
        return;
    }
    AllocateBlock();
    if (oldData != nullptr)
    {
        const uint32_t common = vertexCount < oldVertexCount ? vertexCount : oldVertexCount;
        // The mask is the intersection of old and new channels, and the old block is freed only
        // after the copy has read it.
        CopyChannels(common, m_CurrentChannels & oldChannelMask, oldChannels, oldStreams, oldData, m_Channels,
                     m_Streams, m_Data);
        HALVO_FREE(kMemVertexData, oldData);
    }
}

void VertexData::GetStreamsLayout(VertexStreamsLayout& out) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        out[s] = m_Streams[s].channelMask;
}

// Absent channels come out with dimension 0, so passing this table to Resize to add such a channel
// would give it no bytes.
void VertexData::GetChannelsLayout(VertexChannelsLayout& out) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out[c].format = m_Channels[c].format;
        out[c].dimension = m_Channels[c].dimension;
    }
}

// A subset test, not equality: empty streams conform to anything. Channels 0 and 3 together in
// stream 0 (0x09) fit the single layout but not the skinned one, where bit 3 lies outside 0x23.
bool VertexData::ConformsToStreamsLayout(const VertexStreamsLayout& streams) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~streams[s]) != 0)
            return false;
    return true;
}

// Absent channels are ignored; a present one must match in both format and dimension.
bool VertexData::ConformsToChannelsLayout(const VertexChannelsLayout& formats) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension != 0 &&
            (channel.format != formats[c].format || channel.dimension != formats[c].dimension))
            return false;
    }
    return true;
}

void CopyChannels(uint32_t vertexCount, uint32_t mask, const VertexData& source, VertexData& destination)
{
    CopyChannels(vertexCount, mask, source.GetChannels(), source.GetStreams(), source.GetDataPtr(),
                 destination.GetChannels(), destination.GetStreams(), destination.GetDataPtr());
}

// Both blocks must hold at least vertexCount vertices in their layouts, and must not overlap.
// Channels missing on either side are skipped. An unsupported format pair logs an error and leaves
// that destination channel as it was, while the others are still copied.
void CopyChannels(uint32_t vertexCount, uint32_t mask, const ChannelInfo* sourceChannels,
                  const StreamInfo* sourceStreams, const uint8_t* sourceData, const ChannelInfo* destChannels,
                  const StreamInfo* destStreams, uint8_t* destData)
{
    if (vertexCount == 0 || sourceData == nullptr || destData == nullptr)
        return;
    for (int c = 0; c < kShaderChannelCount && (mask >> c) != 0; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& s = sourceChannels[c];
        const ChannelInfo& d = destChannels[c];
        if (s.dimension == 0 || d.dimension == 0)
            continue;
        // A value of vertex v lies at stream offset + channel offset + v x stride, so both
        // pointers just advance by their own stride.
        const uint8_t* in = sourceData + sourceStreams[s.stream].offset + s.offset;
        uint8_t* out = destData + destStreams[d.stream].offset + d.offset;
        const size_t inStride = sourceStreams[s.stream].stride;
        const size_t outStride = destStreams[d.stream].stride;
        const int common = s.dimension < d.dimension ? s.dimension : d.dimension;
        if (s.format == d.format)
        {
            const uint32_t component = ComponentSize(s.format);
            const size_t copied = component * common;
            // Extra destination components are zeroed: two floats into four copy 8 bytes and clear
            // 8. A narrower destination drops the surplus and clears nothing.
            const size_t zeroed = component * d.dimension - copied;
            for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
            {
                std::memcpy(out, in, copied);
                if (zeroed != 0)
                    std::memset(out + copied, 0, zeroed);
            }
        }
        else if (s.format == kChannelFormatFloat16 && d.format == kChannelFormatFloat)
        {
            for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
            {
                // Components the source lacks stay 0. The buffer holds four floats, so neither
                // dimension may exceed 4.
                float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                ConvertHalfToFloat(in, values, common);
                std::memcpy(out, values, sizeof(float) * d.dimension);
            }
        }
        else if (s.format == kChannelFormatByte && d.format == kChannelFormatFloat)
        {
            for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
            {
                float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                // Maps 0..255 onto -1..1: 0 gives -1, 255 gives 1, and 128 gives about 0.004, as
                // no byte maps exactly to 0.
                for (int i = 0; i < common; ++i)
                    values[i] = in[i] / 255.0f * 2.0f - 1.0f;
                std::memcpy(out, values, sizeof(float) * d.dimension);
            }
        }
        else
            LogMessage("Unsupported conversion of vertex formats", 0, kVertexDataFile, __LINE__,
                       kLogModeError);
    }
}

// Names and order here must match TransferTypeTree and TransferRead; change all three together.
void VertexData::TransferWrite(BinaryWriteTransfer& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    dynamic_array<SerializedChannel> channels(kMemGeometryTemp);
    channels.resize_uninitialized(kShaderChannelCount);
    std::memcpy(channels.data(), m_Channels, sizeof(m_Channels));
    transfer.Transfer(channels, "m_Channels", 1);
    dynamic_array<SerializedStream> streams(kMemGeometryTemp);
    streams.resize_uninitialized(kMaxVertexStreams);
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        streams[s].channelMask = m_Streams[s].channelMask;
        streams[s].offset = m_Streams[s].offset;
        streams[s].stride = m_Streams[s].stride;
        streams[s].dividerOp = m_Streams[s].dividerOp;
        streams[s].frequency = m_Streams[s].frequency;
    }
    transfer.Transfer(streams, "m_Streams", 1);
    // A released block is written empty.
    uint32_t size = m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&size, "m_DataSize", 1);
    transfer.TransferTypelessData(size, m_Data);
}

// Describes the format without values: the arrays are empty, the size is 0 and the data pointer is
// null.
void VertexData::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    dynamic_array<SerializedChannel> channels(kMemGeometryTemp);
    transfer.Transfer(channels, "m_Channels", 1);
    dynamic_array<SerializedStream> streams(kMemGeometryTemp);
    transfer.Transfer(streams, "m_Streams", 1);
    uint32_t size = 0;
    transfer.TransferTypeless(&size, "m_DataSize", 1);
    transfer.TransferTypelessData(size, nullptr);
}

// Returns false for a layout it cannot accept, leaving the object with no channels, vertices or
// block. A block shorter than its layout still succeeds and is reported through shortBlock, which
// may be null. A block written as released has stored size 0, so with a nonempty layout it comes
// back all zero and flagged.
bool VertexData::TransferRead(BinaryReadTransfer& transfer, bool* shortBlock)
{
    if (shortBlock != nullptr)
        *shortBlock = false;
    Deallocate();
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    dynamic_array<SerializedChannel> channels(kMemGeometryTemp);
    transfer.Transfer(channels, "m_Channels", 1);
    dynamic_array<SerializedStream> streams(kMemGeometryTemp);
    transfer.Transfer(streams, "m_Streams", 1);

    if (channels.size() == kShaderChannelCount)
        std::memcpy(m_Channels, channels.data(), sizeof(m_Channels));
    if (streams.size() == kMaxVertexStreams)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            m_Streams[s].channelMask = streams[s].channelMask;
            m_Streams[s].offset = streams[s].offset;
            m_Streams[s].stride = streams[s].stride;
            m_Streams[s].dividerOp = streams[s].dividerOp;
            m_Streams[s].frequency = streams[s].frequency;
        }
    }
    else
        std::memset(m_Streams, 0, sizeof(m_Streams));

    // What the layout rule cannot hold: channels outside the six, one channel in two streams, formats and
    // dimensions the engine has no reader for, more vertices than 16-bit indices reach.
    bool valid = m_VertexCount <= 65535u;
    // Collects the masks seen so far to detect overlap: 0x03 followed by 0x06 shares bit 1 and is
    // rejected.
    uint32_t streamUnion = 0;
    VertexStreamsLayout streamMasks;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        streamMasks[s] = m_Streams[s].channelMask;
        valid = valid && (streamMasks[s] & ~kAllChannels) == 0 && (streamMasks[s] & streamUnion) == 0;
        streamUnion |= streamMasks[s];
    }
    // Without any stream mask, m_CurrentChannels decides which channels exist, and the layout
    // falls back to one stream with the level 0 formats.
    const uint32_t present = streamUnion != 0 ? streamUnion : m_CurrentChannels;
    valid = valid && (present & ~kAllChannels) == 0;
    VertexChannelsLayout formats;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        formats[c].format = m_Channels[c].format;
        formats[c].dimension = m_Channels[c].dimension;
        if ((present & (1u << c)) != 0 && streamUnion != 0)
            valid = valid && formats[c].format <= kChannelFormatByte && formats[c].dimension >= 1 &&
                    formats[c].dimension <= 4;
    }
    // Offsets, strides and the block size are computed anew, replacing the stored ones. A rejected
    // layout is built with zero vertices, so its count never enters the size.
    if (streamUnion != 0)
        BuildLayout(streamUnion, valid ? m_VertexCount : 0, streamMasks, formats);
    else
        BuildLayout(valid ? m_CurrentChannels : 0, valid ? m_VertexCount : 0, kVertexStreamsSingle,
                    GetVertexChannelsLayout(0));
    // Four components of at most four bytes keep every stride far below the 255 a stream can describe.
    for (int s = 0; s < kMaxVertexStreams && valid; ++s)
    {
        // Summed again in 32 bits because the stride in the stream record has already been
        // narrowed to one byte.
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if ((m_Streams[s].channelMask & (1u << c)) != 0)
                stride += formats[c].dimension * ComponentSize(formats[c].format);
        valid = stride <= 255u;
    }

    uint32_t storedSize = 0;
    transfer.TransferTypeless(&storedSize, "m_DataSize", 1);
    if (!valid)
    {
        // The payload is still passed through the transfer, with no destination, before the layout
        // is emptied.
        transfer.TransferTypelessData(storedSize, nullptr);
        BuildLayout(0, 0, kVertexStreamsSingle, GetVertexChannelsLayout(0));
        return false;
    }
    // The layout decides what is read through it: a longer stored block is read whole, a shorter one is
    // zero-filled past its end.
    const uint32_t layoutSize = m_DataSize;
    // For a layout of 188 bytes, a stored 120 leaves 68 bytes to clear, while a stored 200 raises
    // m_DataSize to 200 so the read below fits.
    m_DataSize = storedSize > layoutSize ? storedSize : layoutSize;
    AllocateBlock();
    if (storedSize < m_DataSize)
    {
        std::memset(m_Data + storedSize, 0, m_DataSize - storedSize);
        if (shortBlock != nullptr)
            *shortBlock = true;
    }
    transfer.TransferTypelessData(storedSize, m_Data);
    return true;
}
