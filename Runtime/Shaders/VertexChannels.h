#pragma once
// Vertex channels as meshes lay them out and vertex buffers read them: the per-channel and per-stream
// descriptors, the default sizes of chunk vertices and the quad-to-triangle conversion
// the devices share.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6,
};

enum
{
    kMaxVertexStreams = 4,
};

// A chunk vertex of position, colour and first texture coordinate, as the screen-space drawers (GUI
// textures, halos, flares) write them.
struct ColorTexVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(ColorTexVertex) == 24, "position, colour and uv, packed");
const uint32_t kColorTexVertexChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Component formats of a channel.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

// One channel of a vertex layout; present when its dimension is non-zero.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;

    bool IsValid() const { return dimension != 0; }
};

// One stream of a vertex layout; holds nothing when its channel mask is 0.
struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;
    uint16_t frequency;
    uint8_t stride;
    uint8_t dividerOp;
};

// Bytes of a channel in chunk vertices: colour as four bytes, the others as floats. 0 outside 0 to 5.
int GetDefaultVertexChannelSize(int channel);
// Bytes of one component of a channel format; 0 for an unknown format.
int GetChannelFormatSize(int format);
// Sum of the default sizes over the channels of a mask (the stride of interleaved chunk vertices).
uint32_t GetDefaultVertexStride(uint32_t channelMask);

// Writes (a, b, c, a, c, d) for each quad (a, b, c, d): min(destinationBytes / 12, quadCount) quads.
void ConvertQuadsToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* source,
                             int quadCount);
