#pragma once
// The common base of the OpenGL ES vertex buffers: a CPU copy of every buffered vertex stream in one
// 32-byte-aligned block, each stream starting on 16 bytes. The copy lets the device rebuild its buffers
// after a context loss and lets a stream be handed out for writing.

#include <cstdint>

#include "Runtime/Shaders/VBO.h"

class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    // Hands out the CPU copy of a stream in mode 1 or 2; false for a static stream or without a block.
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    // The data already sits in the CPU copy.
    void UnmapVertexStream(unsigned stream) override;
    int GetRuntimeMemorySize() const override { return static_cast<int>(m_AllocatedSize); }

    // Copies the channels, and those streams whose mode is flagged (bufferModes indexed by stream mode),
    // into the CPU block, reusing the block while its size stays the same. A source whose layout reaches
    // past its data block, or names a stream that does not exist, is refused with an error and nothing
    // changes (answers false).
    bool BufferVertexData(const VertexBufferData& buffer, const bool bufferModes[3]);
    bool BufferAllVertexData(const VertexBufferData& buffer);
    void UnbufferVertexData();

    // Null and stride 0 for an absent channel.
    uint8_t* GetChannelDataAndStride(int channel, uint32_t* outStride) const;
    void GetChannelDataAndStrides(void* outData[kShaderChannelCount],
                                  uint32_t outStrides[kShaderChannelCount]) const;
    // Offsets from the start of the block, for drawing from a device buffer holding a copy of it.
    void GetChannelOffsetsAndStrides(uint32_t outOffsets[kShaderChannelCount],
                                     uint32_t outStrides[kShaderChannelCount]) const;
    // Some stream of the uploaded layout has the mode and holds channels.
    bool HasStreamWithMode(StreamMode mode) const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetBufferedStream(int stream) const { return m_BufferedStreams[stream]; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferedDataSize() const { return m_BufferedDataSize; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetAllocatedSize() const { return m_AllocatedSize; }

protected:
    // Checks of a draw's arguments before GL reads anything: the index range (whole 16-bit indices) against
    // the indices available and the vertex range against the buffered vertices; a custom draw's vertex range
    // against the buffered vertices. Both log an error and answer false when a range falls outside.
    bool CheckDrawRange(uint32_t firstIndexByte, uint32_t indexCount, uint32_t availableIndices,
                        uint32_t firstVertex, uint32_t vertexCount) const;
    bool CheckCustomIndexRange(const void* indices, uint32_t indexCount, uint32_t vertexRangeBegin,
                               uint32_t vertexRangeEnd) const;
    // A topology the draws know (GfxPrimitiveType); logs and answers false for any other.
    static bool CheckTopology(int topology);

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    uint8_t* m_Buffer;
    uint32_t m_BufferedDataSize;
    uint32_t m_VertexCount;
    uint32_t m_AllocatedSize;
};
