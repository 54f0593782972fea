#pragma once
// How vertex channels become GL vertex arrays on both OpenGL ES devices: the GL type and component count
// of each channel format, the defaults of interleaved chunk vertices, and the shared list of quad indices.

#include <cstdint>

#include "Runtime/Shaders/VertexChannels.h"

// GL enums as plain numbers, so this header needs no GL header of either API.
enum : uint32_t
{
    kGLTypeByte = 0x1400,         // GL_BYTE
    kGLTypeUnsignedByte = 0x1401, // GL_UNSIGNED_BYTE
    kGLTypeFloat = 0x1406,        // GL_FLOAT
    kGLTypeHalfFloatOES = 0x8D61, // GL_HALF_FLOAT_OES
};

// Component count and GL type of a channel in interleaved chunk vertices.
int GetDefaultVertexChannelComponents(int channel);
uint32_t GetDefaultVertexChannelGLType(int channel);

// GL type and component count of a stored channel. Colour is always four unsigned bytes. An unknown format
// with a non-zero dimension logs "Vertex channel has invalid type for GLES" and gives type 0.
void VertexChannelFormatToGL(const ChannelInfo& channel, uint32_t* outType, int* outComponents);

// The arrays of an interleaved chunk: every channel at its offset with the chunk's stride and the default
// components and type.
struct ChunkVertexArrays
{
    const void* pointers[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount];
    int components[kShaderChannelCount];
    uint32_t types[kShaderChannelCount];
};
void FillChunkVertexArrays(const uintptr_t offsets[kShaderChannelCount], uint32_t stride, ChunkVertexArrays& out);

// Draws a released chunk in a dynamic buffer's render mode (DynamicVBO::RenderMode) through the given API's
// entry points, with 16-bit indices at indices (quad mode: quadIndices, the shared quad list or its buffer
// offset). Answers the primitives drawn; an unknown mode draws nothing.
typedef void (*GLDrawElementsFunction)(uint32_t mode, int count, uint32_t type, const void* indices);
typedef void (*GLDrawArraysFunction)(uint32_t mode, int first, int count);
int DrawChunkPrimitives(GLDrawElementsFunction drawElements, GLDrawArraysFunction drawArrays, int renderMode,
                        uint32_t vertices, uint32_t indexCount, const void* indices, const void* quadIndices);

// GL primitive mode of a topology; quads draw as triangles once converted. Inline: every draw asks.
inline uint32_t GetGLPrimitiveMode(int topology)
{
    // GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS
    static const uint32_t kModes[] = {0x0004, 0x0005, 0x0004, 0x0001, 0x0003, 0x0000};
    return topology >= 0 && topology <= kPrimitivePoints ? kModes[topology] : 0x0004;
}

enum
{
    kQuadIndexListQuads = 16380,
    kQuadIndexListCount = kQuadIndexListQuads * 6,
    kQuadIndexListBytes = kQuadIndexListCount * 2, // 196560
};

// Quad k (vertices 4k to 4k+3) as triangles (v+1, v+2, v) and (v+2, v+3, v). Built on the first call;
// lives for the process. Main thread only.
const uint16_t* GetSharedQuadIndices();
