#pragma once
// The CPU vertex transform that dynamic batching writes its chunks with: a mesh's vertices, read channel
// by channel from wherever its streams keep them, written packed in ascending channel order with the
// chunk sizes (position 12, normal 12, colour 4, two texture coordinates 8 each, tangent 16 bytes).
// Channels are full precision (three-float positions and normals, a colour word, two-float texture
// coordinates, four-float tangents). Any thread; the memory is the caller's.

#include <cstdint>

#include "Runtime/Shaders/VertexChannels.h"
#include "core-math/Matrix4x4.h"

// Where each channel's first vertex is read and how far apart vertices lie; a null pointer: the channel
// is not written.
struct TransformVerticesSource
{
    const uint8_t* channels[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount];
};

// The dispatcher. One interleaved stream in the standard order (each wanted channel right after the one
// before it, all at the position's stride) goes to a vector kernel; anything else, or multiStream, to the
// portable loop. The kernel scales normals and tangents with the matrix; the loop divides them by the
// length of the matrix's first column (the batcher has the device renormalise when matrices scale).
// destination holds vertexCount records of the written channels.
void TransformMeshVertices(const TransformVerticesSource& source, uint8_t* destination, const Matrix4x4f& matrix,
                           uint32_t vertexCount, bool multiStream);
// The portable loop: every channel advances by its own stride.
void TransformVerticesStrided(const TransformVerticesSource& source, uint8_t* destination,
                              const Matrix4x4f& matrix, uint32_t vertexCount);

// The batcher's entry, kept under its first name.
inline void TransformVertices(const TransformVerticesSource& source, uint8_t* destination, const Matrix4x4f& matrix,
                              uint32_t vertexCount, bool multiStream)
{
    TransformMeshVertices(source, destination, matrix, vertexCount, multiStream);
}

// Which path TransformMeshVertices takes for these inputs: the kernel's row (VertexKernelChannels) and
// extra word count, or row -1 for the portable loop.
struct TransformVerticesPath
{
    int row;
    int extraWords;
};
TransformVerticesPath ChooseTransformVerticesPath(const TransformVerticesSource& source, bool multiStream);
