/*
 * Captures draw calls in memory so that a test can compare them with expected values. The device
 * creates and owns the static buffers and holds one dynamic buffer by value, and both kinds keep a
 * reference back to it. Their draw methods read the world matrix through that reference and append
 * a record to the device's shared draw list. A dynamic draw depends on order: GetChunk, then
 * ReleaseChunk, then DrawChunk, because the last one copies only as much as the release counted.
 * The draw bodies stand below the device class because they need its complete type.
 */
#pragma once
// A device double for the batching suites: the in-memory device with vertex buffers and a dynamic buffer
// that record what they are asked to draw, with the device's world matrix at each draw.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"

// Which fields are filled depends on the draw: custom-indexed draws leave vertices empty, dynamic
// chunks leave the range at 0, and DrawVBO leaves both lists empty.
struct RecordedBatchDraw
{
    std::vector<uint16_t> indices;
    std::vector<uint8_t> vertices;
    int topology = -1;
    // DrawVBO stores the first index byte and the index count in this pair, while
    // DrawCustomIndexed stores the vertex range it was given.
    uint32_t rangeBegin = 0;
    uint32_t rangeEnd = 0;
    uint32_t vertexCount = 0;
    uint32_t targetMap = 0;
    Matrix4x4f world;
};

// Declared ahead because the buffers refer to the device, while the device holds a dynamic buffer
// by value and so needs that class complete first.
class BatchingTestDevice;

// Custom-indexed draws are recorded; one stream of mappable memory when the test says so.
class RecordingBatchVBO : public VBO
{
public:
    explicit RecordingBatchVBO(BatchingTestDevice& device) : m_Device(device) {}

    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        ++vertexUploads;
        vertexCount = buffer.vertexCount;
        layout = buffer;
        // The layout is kept beyond the call, so it must not go on pointing into the caller's
        // memory; the bytes are copied to vertexBytes instead.
        layout.data = nullptr;
        // A null block changes only the layout.
        if (buffer.data != nullptr)
            vertexBytes.assign(buffer.data, buffer.data + buffer.dataSize);
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        const uint16_t* indices = static_cast<const uint16_t*>(buffer.indices);
        storedIndices.assign(indices, indices + buffer.count);
    }
    void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override
    {
        // A refusal leaves outData and mapCount untouched, so mapCount counts successful maps
        // only.
        if (!mappable || stream != 0)
            return false;
        ++mapCount;
        outData.buffer = mapped.data();
        outData.channelMask = 1;
        outData.stride = mappedStride;
        // Counts whole vertices: 24 bytes at stride 12 give 2. A stride of 0 gives no vertices
        // instead of a division by zero.
        outData.vertexCount = mappedStride == 0 ? 0 : static_cast<uint32_t>(mapped.size() / mappedStride);
        return true;
    }
    void UnmapVertexStream(unsigned) override { ++unmapCount; }
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return 0; }

    bool mappable = false;
    std::vector<uint8_t> mapped;
    uint32_t mappedStride = 0;
    int mapCount = 0;
    int unmapCount = 0;
    uint32_t vertexCount = 0;
    int vertexUploads = 0;
    VertexBufferData layout = {};
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> storedIndices;

private:
    BatchingTestDevice& m_Device;
};

// Hands out chunk memory of the requested bounds and records the released chunk when drawn.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(BatchingTestDevice& device) : m_Device(device) {}

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override
    {
        chunkMask = channelMask;
        chunkMode = mode;
        // The fill makes bytes that a batch leaves unwritten stand out, where zeros could pass for
        // real data. The pointers handed out hold until the next GetChunk, which may reallocate
        // both vectors.
        m_Vertices.assign(static_cast<size_t>(maxVertices) * GetDefaultVertexStride(channelMask), 0xCD);
        m_Indices.assign(maxIndices, 0xCDCD);
        *outVertices = m_Vertices.data();
        *outIndices = m_Indices.data();
        // The pointers are set even when the chunk is refused, so a caller has to go by the return
        // value and not by a null check.
        return grant;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        // Only the counts are stored; what was written stays in m_Vertices and m_Indices until
        // DrawChunk copies it.
        releasedVertices = actualVertices;
        releasedIndices = actualIndices;
    }
    void DrawChunk(const ChannelAssignments& channels) override;

    bool grant = true;
    uint32_t chunkMask = 0;
    RenderMode chunkMode = kDrawQuads;
    uint32_t releasedVertices = 0;
    uint32_t releasedIndices = 0;

private:
    BatchingTestDevice& m_Device;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

class BatchingTestDevice : public HeadlessGfxDevice
{
public:
    // The dynamic buffer receives a device that is still being constructed, which works because
    // its constructor only stores the reference.
    BatchingTestDevice() : HeadlessGfxDevice(4, 4), dynamic(*this) {}
    ~BatchingTestDevice() override
    {
        for (VBO* vbo : m_Made)
            delete vbo;
    }

    VBO* CreateVBO() override
    {
        RecordingBatchVBO* vbo = new RecordingBatchVBO(*this);
        m_Made.push_back(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        for (size_t i = 0; i < m_Made.size(); ++i)
        {
            // A pointer that is not in the list, null included, is ignored. Taking it off the list
            // keeps the destructor from deleting the buffer a second time.
            if (m_Made[i] == vbo)
            {
                m_Made.erase(m_Made.begin() + static_cast<long>(i));
                delete vbo;
                return;
            }
        }
    }
    DynamicVBO* GetDynamicVBO() override { return hasDynamic ? &dynamic : nullptr; }
    size_t GetLiveVBOCount() const { return m_Made.size(); }
    bool HasTexGenLinearUnits() const override { return texGenLinear; }
    bool HasTexGenSphereUnits() const override { return texGenSphere; }

    RecordingDynamicVBO dynamic;
    bool hasDynamic = true;
    bool texGenLinear = false;
    bool texGenSphere = false;
    std::vector<RecordedBatchDraw> draws;

private:
    std::vector<VBO*> m_Made;
};

inline void RecordingBatchVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte,
                                       uint32_t indexCount, int topology, uint32_t firstVertex, uint32_t vertexCount)
{
    RecordedBatchDraw draw;
    draw.topology = topology;
    draw.rangeBegin = firstIndexByte;
    draw.rangeEnd = indexCount;
    draw.vertexCount = vertexCount;
    draw.targetMap = channels.GetTargetMap();
    draw.world = m_Device.GetWorldMatrix();
    (void)firstVertex;
    m_Device.draws.push_back(draw);
}

inline void RecordingBatchVBO::DrawCustomIndexed(const ChannelAssignments& channels, const void* indices,
                                                 uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                                 uint32_t vertexRangeEnd, uint32_t drawVertexCount)
{
    RecordedBatchDraw draw;
    const uint16_t* list = static_cast<const uint16_t*>(indices);
    draw.indices.assign(list, list + indexCount);
    draw.topology = topology;
    draw.rangeBegin = vertexRangeBegin;
    draw.rangeEnd = vertexRangeEnd;
    draw.vertexCount = drawVertexCount;
    draw.targetMap = channels.GetTargetMap();
    draw.world = m_Device.GetWorldMatrix();
    m_Device.draws.push_back(draw);
}

inline void RecordingDynamicVBO::DrawChunk(const ChannelAssignments& channels)
{
    RecordedBatchDraw draw;
    draw.indices.assign(m_Indices.begin(), m_Indices.begin() + releasedIndices);
    // The stride follows from the channel mask given to GetChunk: 7 vertices of position and
    // normal at 24 bytes copy 168 bytes. The released counts must not exceed the requested bounds,
    // or the copies would run past the vectors.
    const size_t bytes = static_cast<size_t>(releasedVertices) * GetDefaultVertexStride(chunkMask);
    draw.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + static_cast<long>(bytes));
    draw.topology = static_cast<int>(chunkMode);
    draw.vertexCount = releasedVertices;
    draw.targetMap = channels.GetTargetMap();
    draw.world = m_Device.GetWorldMatrix();
    m_Device.draws.push_back(draw);
}
