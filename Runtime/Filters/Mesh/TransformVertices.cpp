#include "Runtime/Filters/Mesh/TransformVertices.h"

#include <cstring>

namespace
{
inline void LoadFloats(const uint8_t* source, float* values, int count)
{
    std::memcpy(values, source, sizeof(float) * static_cast<size_t>(count));
}

inline void StorePoint(const Matrix4x4f& m, const float* p, uint8_t* destination)
{
    const float out[3] = {m.Get(0, 0) * p[0] + m.Get(0, 1) * p[1] + m.Get(0, 2) * p[2] + m.Get(0, 3),
                          m.Get(1, 0) * p[0] + m.Get(1, 1) * p[1] + m.Get(1, 2) * p[2] + m.Get(1, 3),
                          m.Get(2, 0) * p[0] + m.Get(2, 1) * p[1] + m.Get(2, 2) * p[2] + m.Get(2, 3)};
    std::memcpy(destination, out, sizeof(out));
}

inline void StoreDirection(const Matrix4x4f& m, const float* d, uint8_t* destination)
{
    const float out[3] = {m.Get(0, 0) * d[0] + m.Get(0, 1) * d[1] + m.Get(0, 2) * d[2],
                          m.Get(1, 0) * d[0] + m.Get(1, 1) * d[1] + m.Get(1, 2) * d[2],
                          m.Get(2, 0) * d[0] + m.Get(2, 1) * d[1] + m.Get(2, 2) * d[2]};
    std::memcpy(destination, out, sizeof(out));
}
} // namespace

void TransformVertices(const TransformVerticesSource& source, uint8_t* destination, const Matrix4x4f& matrix,
                       uint32_t vertexCount, bool multiStream)
{
    const uint8_t* read[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount];
    const uint32_t sharedStride = source.strides[kShaderChannelVertex];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        read[channel] = source.channels[channel];
        strides[channel] = multiStream ? source.strides[channel] : sharedStride;
    }

    uint8_t* write = destination;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float values[4];
        if (read[kShaderChannelVertex] != nullptr)
        {
            LoadFloats(read[kShaderChannelVertex], values, 3);
            StorePoint(matrix, values, write);
            write += 12;
        }
        if (read[kShaderChannelNormal] != nullptr)
        {
            LoadFloats(read[kShaderChannelNormal], values, 3);
            StoreDirection(matrix, values, write);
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
            LoadFloats(read[kShaderChannelTangent], values, 4);
            StoreDirection(matrix, values, write);
            std::memcpy(write + 12, &values[3], sizeof(float));
            write += 16;
        }
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (read[channel] != nullptr)
                read[channel] += strides[channel];
        }
    }
}
