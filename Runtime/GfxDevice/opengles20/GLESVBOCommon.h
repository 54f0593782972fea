#pragma once
// What the vertex buffers of the two OpenGL ES devices do alike: the array objects cached per source
// channel mask, which arrays are enabled, the retained buffer's arrays, quads converted for a draw, the
// chunk layout of the streaming buffers and draw statistics. The drawing itself is parameterised on an
// API description in GLESVBOCommonImpl.h, so this header stays free of GL headers.

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Shaders/VBO.h"

class BufferedVBO;
struct ChannelAssignments;
struct ChunkVertexArrays;

// Source channel mask -> vertex array object name.
typedef std::map<uint32_t, uint32_t, std::less<uint32_t>, STLAllocator<std::pair<const uint32_t, uint32_t>>>
    VAOCacheGLES;
// An empty cache in vertex-data memory.
VAOCacheGLES MakeVAOCacheGLES();

// Which vertex arrays are enabled as last set (bit = array); until known, the next setup sends every
// enable and disable.
struct ArrayEnableStateGLES
{
    uint32_t mask;
    bool known;
};

// The channels the assignments read that no stream of vbo holds.
uint32_t GetMissingChannelsGLES(const BufferedVBO& vbo, const ChannelAssignments& channels);
// The arrays of vbo's stored channels: offsets into its GL buffer when inBuffer, else its CPU copy.
void GetRetainedVertexArraysGLES(const BufferedVBO& vbo, bool inBuffer, ChunkVertexArrays& out);

// quads quads of source as triangle indices in temporary vertex memory (6 a quad); free with
// HALVO_FREE(kMemVertexDataTemp, ...).
uint16_t* ConvertQuadsToTempTrianglesGLES(const uint16_t* source, uint32_t quads);

// A chunk's channels of channelMask laid out one after the other from base at their default sizes; the
// others at 0.
void AssignChunkChannelOffsetsGLES(uintptr_t base, uint32_t channelMask, uintptr_t out[kShaderChannelCount]);

// One upload of bytes into a vertex (index) buffer, in the frame statistics.
void AddVertexUploadStatsGLES(uint32_t bytes);
void AddIndexUploadStatsGLES(uint32_t bytes);

// One draw call of primitives primitives and vertices vertices that took ticks.
void AddDrawStatsGLES(int primitives, uint32_t vertices, uint64_t ticks);

// The streaming buffers' common part: where the released chunk's channels are and how it draws.
class DynamicGLESVBOBase : public DynamicVBO
{
public:
    DynamicGLESVBOBase();

    uintptr_t GetChannelOffset(int channel) const { return m_ChannelOffsets[channel]; }

protected:
    // Clears the outputs and begins a chunk in mode (kept for its release and draw).
    bool StartChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                    void** outVertices, void** outIndices);
    // Clears the channel offsets; for a drawable chunk, lays its channels out from base.
    void SetReleasedChunkOffsets(bool drawable, uintptr_t base);
    // Defined in GLESVBOCommonImpl.h.
    template <class Api>
    void DrawReleasedChunk(const ChannelAssignments& channels, const void* indices, const void* quadIndices);

    uintptr_t m_ChannelOffsets[kShaderChannelCount];
    RenderMode m_RenderMode;
};
