/*
 * Transforms a mesh's vertices by one matrix and packs the channels that are present into
 * consecutive records. TransformMeshVertices asks ChooseTransformVerticesPath whether the source
 * is one tightly ordered stream; if so it calls a kernel from a table, otherwise
 * TransformVerticesStrided reads each channel through its own pointer and stride. In that loop
 * positions take the whole matrix, normals and tangents only its upper 3x3 part, and the other
 * channels are copied as bytes.
 */
#include "Runtime/Filters/Mesh/TransformVertices.h"

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/VertexKernels.h"

// Walks the channels in order with the address where the next must start, and gives up at the
// first mismatch. With position, normal, colour and uv0, the normal must start at byte 12, the
// colour at 24 and uv0 at 28; the result is the position-and-normal row with 1 + 2 = 3 extra
// words.
TransformVerticesPath ChooseTransformVerticesPath(const TransformVerticesSource& source, bool multiStream)
{
    const TransformVerticesPath portable = {-1, 0};
    const uint8_t* const* c = source.channels;
    const uint8_t* position = c[kShaderChannelVertex];
    const bool normal = c[kShaderChannelNormal] != nullptr;
    const bool color = c[kShaderChannelColor] != nullptr;
    const bool uv0 = c[kShaderChannelTexCoord0] != nullptr;
    const bool uv1 = c[kShaderChannelTexCoord1] != nullptr;
    const bool tangent = c[kShaderChannelTangent] != nullptr;
    if (multiStream || position == nullptr || (tangent && !normal) || (color && uv1 && !uv0))
        return portable;
    // The kernels read every channel at the position's stride and expect each wanted channel right after
    // the one before; a stream that only looks standard (wider positions, another order) takes the loop.
    const uint32_t stride = source.strides[kShaderChannelVertex];
    const uint8_t* next = position + 12;
    if (normal)
    {
        if (c[kShaderChannelNormal] != next || source.strides[kShaderChannelNormal] != stride)
            return portable;
        next += 12;
    }
    const int sizes[3] = {4, 8, 8};
    const int extraChannels[3] = {kShaderChannelColor, kShaderChannelTexCoord0, kShaderChannelTexCoord1};
    int words = 0;
    for (int i = 0; i < 3; ++i)
    {
        const int channel = extraChannels[i];
        if (c[channel] == nullptr)
            continue;
        if (c[channel] != next || source.strides[channel] != stride)
            return portable;
        next += sizes[i];
        words += sizes[i] / 4;
    }
    // Only the stride is compared, not the address: the kernel receives the tangent's pointer
    // separately.
    if (tangent && source.strides[kShaderChannelTangent] != stride)
        return portable;
    TransformVerticesPath path = {tangent ? kKernelPositionNormalTangent
                                          : (normal ? kKernelPositionNormal : kKernelPosition),
                                  words};
    return path;
}

void TransformMeshVertices(const TransformVerticesSource& source, uint8_t* destination, const Matrix4x4f& matrix,
                           uint32_t vertexCount, bool multiStream)
{
    if (vertexCount == 0)
        return;
    const TransformVerticesPath path = ChooseTransformVerticesPath(source, multiStream);
    if (path.row < 0)
    {
        TransformVerticesStrided(source, destination, matrix, vertexCount);
        return;
    }
    const uint8_t* begin = source.channels[kShaderChannelVertex];
    const uint32_t stride = source.strides[kShaderChannelVertex];
    // Widened first, as the product can exceed 32 bits.
    const uint8_t* end = begin + static_cast<size_t>(vertexCount) * stride;
    // The path check has proved the extra channels contiguous, so the first one present locates
    // the whole run. It stays null when extraWords is 0.
    const uint8_t* extra = nullptr;
    for (int channel : {kShaderChannelColor, kShaderChannelTexCoord0, kShaderChannelTexCoord1})
    {
        if (source.channels[channel] != nullptr)
        {
            extra = source.channels[channel];
            break;
        }
    }
    kTransformVerticesKernels[path.row][path.extraWords](begin, end, extra, matrix.GetPtr(), destination,
                                                          static_cast<int>(stride),
                                                          source.channels[kShaderChannelTangent]);
}

void TransformVerticesStrided(const TransformVerticesSource& source, uint8_t* destination,
                              const Matrix4x4f& matrix, uint32_t vertexCount)
{
    const float* m = matrix.GetPtr();
    float n[9];
    // The first column's length scales all nine values, so a uniform scale cancels: at scale 2 the
    // length is 2 and normals keep their size. At 1e-6 or below the columns are used as they are,
    // which avoids dividing by almost zero.
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float scale = length > 1e-6f ? 1.0f / length : 1.0f;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            n[c * 3 + r] = length > 1e-6f ? m[c * 4 + r] * scale : m[c * 4 + r];

    const uint8_t* read[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        read[channel] = source.channels[channel];
    // Moves only past channels that are present: position, colour and uv0 make records of 12 + 4 +
    // 8 = 24 bytes.
    uint8_t* write = destination;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float values[4];
        float out[4];
        if (read[kShaderChannelVertex] != nullptr)
        {
            std::memcpy(values, read[kShaderChannelVertex], 12);
            // The matrix is column-major, with the translation in elements 12 to 14. Regrouping
            // the sum can change the last bits.
            for (int r = 0; r < 3; ++r)
                out[r] = ((m[12 + r] + m[r] * values[0]) + m[4 + r] * values[1]) + m[8 + r] * values[2];
            std::memcpy(write, out, 12);
            write += 12;
        }
        if (read[kShaderChannelNormal] != nullptr)
        {
            std::memcpy(values, read[kShaderChannelNormal], 12);
            for (int r = 0; r < 3; ++r)
                out[r] = (n[r] * values[0] + n[3 + r] * values[1]) + n[6 + r] * values[2];
            std::memcpy(write, out, 12);
            write += 12;
        }
        if (read[kShaderChannelColor] != nullptr)
        {
            std::memcpy(write, read[kShaderChannelColor], 4);
            write += 4;
        }
        if (read[kShaderChannelTexCoord0] != nullptr)
        {
            std::memcpy(write, read[kShaderChannelTexCoord0], 8);
            write += 8;
        }
        if (read[kShaderChannelTexCoord1] != nullptr)
        {
            std::memcpy(write, read[kShaderChannelTexCoord1], 8);
            write += 8;
        }
        if (read[kShaderChannelTangent] != nullptr)
        {
            std::memcpy(values, read[kShaderChannelTangent], 16);
            for (int r = 0; r < 3; ++r)
                out[r] = (n[r] * values[0] + n[3 + r] * values[1]) + n[6 + r] * values[2];
            out[3] = values[3];
            std::memcpy(write, out, 16);
            write += 16;
        }
        // Absent channels must stay null, since the null test decides for each vertex what is
        // written.
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (read[channel] != nullptr)
                read[channel] += source.strides[channel];
        }
    }
}
