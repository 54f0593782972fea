#pragma once
// The per-vertex attributes of a mesh: up to six channels spread over up to four streams, all in one
// block. The layout follows from four inputs alone (channels, vertex count, the streams' channel masks and
// each channel's format and dimension), so equal inputs give equal offsets, strides and sizes. The block
// is owned; channel pointers stay valid until the next Resize, Deallocate or Swap. Main thread, or a
// skinning job that only reads.

#include <cstddef>
#include <cstdint>

#include "Runtime/Shaders/VertexChannels.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;
class Vector2f;
class Vector3f;
class Vector4f;

// A channel's storage: format and component count; (0, 0) for an absent channel.
struct ChannelFormatDimension
{
    uint8_t format;
    uint8_t dimension;
};

typedef uint32_t VertexStreamsLayout[kMaxVertexStreams];
typedef ChannelFormatDimension VertexChannelsLayout[kShaderChannelCount];

// Every channel interleaved in stream 0, and the skinned split: position, normal and tangent in stream 0
// (which skinning rewrites), colour and both uv sets in stream 1.
extern const VertexStreamsLayout kVertexStreamsSingle;
extern const VertexStreamsLayout kVertexStreamsSkinned;
// Full precision, then the two compact levels (used only on devices with half-float attributes).
const VertexChannelsLayout& GetVertexChannelsLayout(int level);

// A pointer walking one channel: begin + i * stride is vertex i.
template <class T> struct StrideIterator
{
    uint8_t* pointer;
    size_t stride;

    T& operator[](size_t i) const { return *reinterpret_cast<T*>(pointer + i * stride); }
    bool IsNull() const { return pointer == nullptr; }
};

class VertexData
{
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Frees the block; the layout stays (channel pointers then come from a null block).
    void Deallocate();
    void Swap(VertexData& other);
    // A copy of another's layout and bytes.
    void CopyFrom(const VertexData& other);

    // The layout alone; the block is not touched.
    void BuildLayout(uint32_t channels, uint32_t vertexCount, const VertexStreamsLayout& streams,
                     const VertexChannelsLayout& formats);
    // The layout plus a block holding it. An unchanged layout keeps the block in place; otherwise the
    // channels both layouts have are copied over for the vertices both counts have. New vertices and
    // channels are left uninitialised.
    void Resize(uint32_t vertexCount, uint32_t channels, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& formats);

    void GetStreamsLayout(VertexStreamsLayout& out) const;
    void GetChannelsLayout(VertexChannelsLayout& out) const;
    bool ConformsToStreamsLayout(const VertexStreamsLayout& streams) const;
    bool ConformsToChannelsLayout(const VertexChannelsLayout& formats) const;

    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }

    // Null (and stride 0) for an absent channel or a released block. Inline: the channel writers ask for
    // both on every call.
    uint8_t* GetChannelPointer(int channel) const
    {
        if (m_Data == nullptr || channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel))
            return nullptr;
        const ChannelInfo& info = m_Channels[channel];
        return m_Data + m_Streams[info.stream].offset + info.offset;
    }
    size_t GetChannelStride(int channel) const
    {
        if (m_Data == nullptr || channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel))
            return 0;
        return m_Streams[m_Channels[channel].stream].stride;
    }
    template <class T> StrideIterator<T> GetChannel(int channel) const
    {
        StrideIterator<T> it = {GetChannelPointer(channel), GetChannelStride(channel)};
        return it;
    }
    StrideIterator<Vector3f> GetPositions() const { return GetChannel<Vector3f>(kShaderChannelVertex); }

    // Binary and type-tree forms: channel mask, vertex count, six channels, four streams, the block.
    void TransferWrite(BinaryWriteTransfer& transfer);
    // Rebuilds the layout from the stored streams (or from the channel mask at full precision when no
    // stream was stored). A stored layout the engine cannot hold (a format above 3, a dimension above 4, a
    // stride above 255, a stream holding a channel another stream holds) is refused: the vertex data reads
    // as empty and the answer is false. A stored block shorter than the layout is zero-filled at its end
    // (shortBlock, when given, tells).
    bool TransferRead(BinaryReadTransfer& transfer, bool* shortBlock = nullptr);
    void TransferTypeTree(TypeTreeTransfer& transfer);

private:
    void AllocateBlock();

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

// Copies the masked channels of the first vertexCount vertices between two layouts, converting half and
// byte components to floats. Other format pairs log "Unsupported conversion of vertex formats" once per
// channel and leave that channel's destination untouched.
void CopyChannels(uint32_t vertexCount, uint32_t mask, const VertexData& source, VertexData& destination);
void CopyChannels(uint32_t vertexCount, uint32_t mask, const ChannelInfo* sourceChannels,
                  const StreamInfo* sourceStreams, const uint8_t* sourceData, const ChannelInfo* destChannels,
                  const StreamInfo* destStreams, uint8_t* destData);

// IEEE 754 binary16 to binary32, exact (signed zero, subnormals, infinities, NaN).
float HalfToFloat(uint16_t half);
