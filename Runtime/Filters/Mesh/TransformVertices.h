#pragma once
// The CPU vertex transform that dynamic batching writes its chunks with: a mesh's vertices, read channel
// by channel from wherever its streams keep them, written interleaved in ascending channel order with the
// chunk sizes (position 12, normal 12, colour 4, two texture coordinates 8 each, tangent 16 bytes).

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

// Positions become points and normals and tangents (xyz, w kept) directions of the matrix; colours and
// texture coordinates are copied. multiStream says whether the channels come from more than one stream;
// with one stream every channel advances by the position's stride. destination holds vertexCount times
// the stride of the written channels.
void TransformVertices(const TransformVerticesSource& source, uint8_t* destination, const Matrix4x4f& matrix,
                       uint32_t vertexCount, bool multiStream);
