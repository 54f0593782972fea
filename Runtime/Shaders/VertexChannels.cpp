/*
 * Holds the size tables for default vertex channels and component formats, and turns quad index
 * lists into triangle lists.
 */
#include "Runtime/Shaders/VertexChannels.h"

int GetDefaultVertexChannelSize(int channel)
{
    static const int kSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
    if (channel < 0 || channel >= kShaderChannelCount)
        return 0;
    return kSizes[channel];
}

int GetChannelFormatSize(int format)
{
    static const int kSizes[] = {4, 2, 4, 1};
    if (format < 0 || format > kChannelFormatByte)
        return 0;
    return kSizes[format];
}

uint32_t GetDefaultVertexStride(uint32_t channelMask)
{
    // Position, colour and first texture coordinate add up to 12 + 4 + 8 = 24 bytes, the size of
    // ColorTexVertex.
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += GetDefaultVertexChannelSize(channel);
    return stride;
}

void ConvertQuadsToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* source,
                             int quadCount)
{
    // Six 16-bit indices take 12 bytes, so a 30-byte destination holds two quads and its last 6
    // bytes stay untouched.
    size_t quads = destinationBytes / 12;
    // Clamped before the cast below, which would turn a negative count into a huge one.
    if (quadCount < 0)
        quadCount = 0;
    if (static_cast<size_t>(quadCount) < quads)
        quads = static_cast<size_t>(quadCount);
    for (size_t q = 0; q < quads; ++q)
    {
        const uint16_t* quad = source + q * 4;
        uint16_t* triangles = destination + q * 6;
        triangles[0] = quad[0];
        triangles[1] = quad[1];
        triangles[2] = quad[2];
        triangles[3] = quad[0];
        triangles[4] = quad[2];
        triangles[5] = quad[3];
    }
}
