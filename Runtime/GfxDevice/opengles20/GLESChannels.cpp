/*
 * Translates engine vertex channels and render modes into the GL types, component counts and draw
 * calls that vertex array setup needs. Stored channels are converted from their own format, while
 * chunk vertices use fixed defaults per channel. Quads are drawn as triangles through an index
 * list that is built once and then shared.
 */
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"

#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

int GetDefaultVertexChannelComponents(int channel)
{
    static const int kComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
    // A channel outside the table gives 0 components.
    return channel >= 0 && channel < kShaderChannelCount ? kComponents[channel] : 0;
}

uint32_t GetDefaultVertexChannelGLType(int channel)
{
    return channel == kShaderChannelColor ? kGLTypeUnsignedByte : kGLTypeFloat;
}

void FillChunkVertexArrays(const uintptr_t offsets[kShaderChannelCount], uint32_t stride, ChunkVertexArrays& out)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // The value is passed on unchanged as a pointer, so it may be a real address or a byte
        // offset into a bound buffer.
        out.pointers[channel] = reinterpret_cast<const void*>(offsets[channel]);
        out.strides[channel] = stride;
        out.components[channel] = GetDefaultVertexChannelComponents(channel);
        out.types[channel] = GetDefaultVertexChannelGLType(channel);
    }
}

// Returns the number of triangles: 30 indices as a list give 10, and a strip of 6 vertices gives
// 4. In quad mode 10 vertices make 2 whole quads, so 12 indices are drawn and 4 is returned.
int DrawChunkPrimitives(GLDrawElementsFunction drawElements, GLDrawArraysFunction drawArrays, int renderMode,
                        uint32_t vertices, uint32_t indexCount, const void* indices, const void* quadIndices)
{
    // GL_TRIANGLES, GL_TRIANGLE_STRIP and GL_UNSIGNED_SHORT, as numbers: no GL header of either API here.
    const uint32_t kTriangles = 0x0004;
    const uint32_t kTriangleStrip = 0x0005;
    const uint32_t kUnsignedShort = 0x1403;
    switch (renderMode)
    {
    case DynamicVBO::kDrawIndexedTriangles:
        drawElements(kTriangles, static_cast<int>(indexCount), kUnsignedShort, indices);
        return static_cast<int>(indexCount / 3);
    case DynamicVBO::kDrawTriangleStrip:
        drawArrays(kTriangleStrip, 0, static_cast<int>(vertices));
        return static_cast<int>(vertices) - 2;
    case DynamicVBO::kDrawQuads:
        // Whole quads only: the indices of a partial one would reach past the vertices.
        drawElements(kTriangles, static_cast<int>((vertices / 4) * 6), kUnsignedShort, quadIndices);
        return static_cast<int>((vertices / 4) * 2);
    case DynamicVBO::kDrawIndexedTriangleStrip:
        drawElements(kTriangleStrip, static_cast<int>(indexCount), kUnsignedShort, indices);
        return static_cast<int>(indexCount) - 2;
    default:
        return 0;
    }
}

// Components follow the channel's dimension except for colour, where the dimension is overridden
// with 4.
void VertexChannelFormatToGL(const ChannelInfo& channel, uint32_t* outType, int* outComponents)
{
    *outComponents = channel.dimension;
    switch (channel.format)
    {
    case kChannelFormatFloat:
        *outType = kGLTypeFloat;
        break;
    case kChannelFormatFloat16:
        *outType = kGLTypeHalfFloatOES;
        break;
    case kChannelFormatColor:
        *outType = kGLTypeUnsignedByte;
        *outComponents = 4;
        break;
    case kChannelFormatByte:
        *outType = kGLTypeByte;
        break;
    default:
        *outType = 0;
        // A dimension of 0 marks a channel that is not there, so it gets type 0 without an error.
        if (channel.dimension != 0)
            ErrorString("Vertex channel has invalid type for GLES");
        break;
    }
}

const uint16_t* GetSharedQuadIndices()
{
    // The pointer doubles as the "already built" flag and is set only after the storage is filled.
    static uint16_t* s_Indices = nullptr;
    if (s_Indices == nullptr)
    {
        static uint16_t s_Storage[kQuadIndexListCount];
        for (int quad = 0; quad < kQuadIndexListQuads; ++quad)
        {
            // The last quad starts at vertex 65516 and ends at 65519, so every index fits in 16
            // bits. Quad 1 has v = 4 and yields 5, 6, 4 and 6, 7, 4.
            const uint16_t v = static_cast<uint16_t>(quad * 4);
            uint16_t* out = s_Storage + quad * 6;
            out[0] = static_cast<uint16_t>(v + 1);
            out[1] = static_cast<uint16_t>(v + 2);
            out[2] = v;
            out[3] = static_cast<uint16_t>(v + 2);
            out[4] = static_cast<uint16_t>(v + 3);
            out[5] = v;
        }
        s_Indices = s_Storage;
    }
    return s_Indices;
}
