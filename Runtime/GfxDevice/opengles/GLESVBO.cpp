/*
 * Draws retained meshes through the fixed-function client arrays of OpenGL ES 1.1. The
 * VBOApiGLES11 functions supply the GL calls that the shared templates need, and the free
 * functions expose the same array handling to other code. GLESVBO keeps a CPU copy of the
 * vertices, uploads it to a GL buffer unless a stream is dynamic, and passes indices from client
 * memory at each draw. The record of enabled arrays is shared by all users in the process, so code
 * that changes those arrays directly must call ResetClientArrayStateGLES.
 */
#include "Runtime/GfxDevice/opengles/GLESVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLESVBOCommonImpl.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
enum
{
    kArrayVertex = kClientArrayVertexGLES,
    kArrayColor = kClientArrayColorGLES,
    kArrayNormal = kClientArrayNormalGLES,
    // Texture coordinate arrays follow the others, so subtracting this constant from an array
    // number gives the texture unit.
    kArrayTexCoord0 = kClientArrayTexCoord0GLES,
    kManagedArrayCount = kClientArrayCountGLES,
};

ArrayEnableStateGLES s_EnabledArrays = {0, false};
bool s_HasVertexArrayObject = false;

void SetArrayPointer(int array, const void* pointer, uint32_t stride, int components, uint32_t type)
{
    switch (array)
    {
    case kArrayVertex:
        gGLES.glVertexPointer(components, type, stride, pointer);
        break;
    case kArrayColor:
        gGLES.glColorPointer(components, type, stride, pointer);
        break;
    case kArrayNormal:
        // Takes no component count, since a GL normal has three components.
        gGLES.glNormalPointer(type, stride, pointer);
        break;
    default:
        // The texture coordinate pointer applies to the active client unit, so the unit must be
        // selected first.
        gGLES.glClientActiveTexture(GL_TEXTURE0 + (array - kArrayTexCoord0));
        gGLES.glTexCoordPointer(components, type, stride, pointer);
        break;
    }
}

void ApplyEnabledArrays(uint32_t wanted)
{
    ApplyEnabledArraysGLES<VBOApiGLES11>(wanted);
}
} // namespace

GLES11Functions& VBOApiGLES11::GL()
{
    return gGLES;
}

ArrayEnableStateGLES& VBOApiGLES11::EnabledArrays()
{
    return s_EnabledArrays;
}

void VBOApiGLES11::SetArrayEnabled(int array, bool on)
{
    // Indexed by array number, so the order must match the vertex, colour and normal constants.
    static const GLenum kStates[3] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
    GLenum state = GL_TEXTURE_COORD_ARRAY;
    if (array < kArrayTexCoord0)
        state = kStates[array];
    else
        gGLES.glClientActiveTexture(GL_TEXTURE0 + (array - kArrayTexCoord0));
    if (on)
        gGLES.glEnableClientState(state);
    else
        gGLES.glDisableClientState(state);
}

bool VBOApiGLES11::HasVertexArrayObject()
{
    return s_HasVertexArrayObject;
}

int VBOApiGLES11::TextureUnits()
{
    const int units = gGraphicsCaps.maxTexImageUnits;
    // Clamped to the range 1 to 8: a reported 16 gives 8, and 0 gives 1.
    return units > 8 ? 8 : (units < 1 ? 1 : units);
}

void VBOApiGLES11::SetTargetArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type)
{
    SetArrayPointer(array, pointer, stride, components, type);
}

void VBOApiGLES11::SetTexGenArray(int array, const void* pointer, uint32_t stride, int, uint32_t type)
{
    // The caller's component count is ignored: three components are used as the source of
    // generated coordinates.
    SetArrayPointer(array, pointer, stride, 3, type);
}

void SetVertexArrayObjectSupportGLES(bool supported)
{
    s_HasVertexArrayObject = supported;
}

bool HasVertexArrayObjectSupportGLES()
{
    return s_HasVertexArrayObject;
}

void ResetClientArrayStateGLES()
{
    // Only the known flag is cleared, so GetEnabledClientArraysGLES still returns the old mask
    // right after a reset.
    s_EnabledArrays.known = false;
}

uint32_t GetEnabledClientArraysGLES()
{
    return s_EnabledArrays.mask;
}

void SetClientArraysGLES(uint32_t mask, const ClientArrayGLES arrays[kClientArrayCountGLES])
{
    // Drops arrays for texture units beyond the limit. With kArrayTexCoord0 at 3 and 2 units, the
    // mask is (1 << 5) - 1 = 31, which keeps bits 0 to 4.
    const uint32_t wanted = mask & ((1u << (kArrayTexCoord0 + VBOApiGLES11::TextureUnits())) - 1u);
    for (int array = 0; array < kManagedArrayCount; ++array)
        if (wanted & (1u << array))
            SetArrayPointer(array, arrays[array].pointer, arrays[array].stride, arrays[array].components,
                            arrays[array].type);
    ApplyEnabledArrays(wanted);
}

void EnableClientArraysGLES(uint32_t mask)
{
    // Unlike SetClientArraysGLES, this does not trim the mask to the available texture units, so
    // the caller must pass a suitable one.
    ApplyEnabledArrays(mask);
}

void SetupClientArraysGLES(const ChannelAssignments& channels,
                           const void* const pointers[kShaderChannelCount],
                           const uint32_t strides[kShaderChannelCount],
                           const int components[kShaderChannelCount],
                           const uint32_t types[kShaderChannelCount], uint32_t missingChannels)
{
    SetupArraysFromAssignmentsGLES<VBOApiGLES11>(channels, pointers, strides, components, types, missingChannels);
}

GLESVBO::GLESVBO()
    : m_VertexBuffer(0), m_VAOCache(MakeVAOCacheGLES())
{
    // Leaves the index pointer null, which makes DrawVBO return early until UpdateIndexData has
    // been called.
    std::memset(&m_IndexRecord, 0, sizeof(m_IndexRecord));
}

GLESVBO::~GLESVBO()
{
    if (m_VertexBuffer != 0)
        gGLES.glDeleteBuffers(1, &m_VertexBuffer);
    EmptyVAOCache(true);
}

void GLESVBO::EmptyVAOCache(bool deleteNames)
{
    // Pass false only when the context that made the names is gone: they are then forgotten
    // without a GL call.
    if (deleteNames)
    {
        for (VAOCacheGLES::iterator it = m_VAOCache.begin(); it != m_VAOCache.end(); ++it)
        {
            GLuint vao = it->second;
            gGLES.glDeleteVertexArraysOES(1, &vao);
        }
    }
    m_VAOCache.clear();
}

void GLESVBO::SendCPUCopy()
{
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    gGLES.glBufferData(GL_ARRAY_BUFFER, m_BufferedDataSize, m_Buffer, GL_STATIC_DRAW);
    // Unbinding matters because a later client pointer would otherwise be taken as an offset into
    // this buffer.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLESVBO::UploadVertexBuffer()
{
    if (m_VertexBuffer == 0)
        gGLES.glGenBuffers(1, &m_VertexBuffer);
    SendCPUCopy();
    AddVertexUploadStatsGLES(m_BufferedDataSize);
}

void GLESVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // On failure the GL buffer and the cached vertex array objects stay as they were.
    if (!BufferAllVertexData(buffer))
        return;
    std::memcpy(m_Streams, m_BufferedStreams, sizeof(m_Streams));
    if (HasStreamWithMode(kStreamModeDynamic))
    {
        // Dynamic streams are not kept in a GL buffer. Dropping the name leaves m_VertexBuffer at
        // 0, which later draws pass on and UnmapVertexStream tests.
        if (m_VertexBuffer != 0)
            gGLES.glDeleteBuffers(1, &m_VertexBuffer);
        m_VertexBuffer = 0;
    }
    else
        UploadVertexBuffer();
    // Cached vertex array objects remember the old buffer and layout, so they must be rebuilt
    // after either branch.
    EmptyVAOCache(true);
}

void GLESVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Copies the record, not the indices it points to, so the caller's index array must stay alive
    // for as long as this object may draw.
    m_IndexRecord = buffer;
}

void GLESVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                      int topology, uint32_t firstVertex, uint32_t vertexCount)
{
    if (m_IndexRecord.indices == nullptr || !CheckTopology(topology))
        return;
    if (!CheckDrawRange(firstIndexByte, indexCount, m_IndexRecord.count, firstVertex, vertexCount) ||
        indexCount == 0)
        return;
    // The offset is in bytes, so it is added before the cast to 16-bit indices: byte 12 is index
    // 6.
    const uint16_t* source = reinterpret_cast<const uint16_t*>(
        static_cast<const uint8_t*>(m_IndexRecord.indices) + firstIndexByte);
    if (topology != kPrimitiveQuads)
    {
        DrawRetainedVBOGLES<VBOApiGLES11>(*this, m_VertexBuffer, 0, channels, source, indexCount, topology,
                                          vertexCount, &m_VAOCache);
        return;
    }
    // Each quad of 4 indices becomes two triangles of 6 in all, so 8 indices give 2 quads and 12
    // triangle indices.
    const uint32_t quads = indexCount / 4;
    uint16_t* triangles = ConvertQuadsToTempTrianglesGLES(source, quads);
    DrawRetainedVBOGLES<VBOApiGLES11>(*this, m_VertexBuffer, 0, channels, triangles, quads * 6,
                                      kPrimitiveTriangles, vertexCount, &m_VAOCache);
    // Can be freed straight after the draw, because GL reads client-side indices during the draw
    // call.
    HALVO_FREE(kMemVertexDataTemp, triangles);
}

void GLESVBO::DrawCustomIndexed(const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                                int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                uint32_t drawVertexCount)
{
    if (!CheckTopology(topology) || indexCount == 0)
        return;
    // The indices come from the caller, so they are checked against the stated vertex range rather
    // than the stored index record.
    if (!CheckCustomIndexRange(indices, indexCount, vertexRangeBegin, vertexRangeEnd))
        return;
    DrawRetainedVBOGLES<VBOApiGLES11>(*this, m_VertexBuffer, 0, channels, indices, indexCount, topology,
                                      drawVertexCount, &m_VAOCache);
}

void GLESVBO::Recreate()
{
    // The old names belong to the lost context.
    m_VertexBuffer = 0;
    EmptyVAOCache(false);
    // The CPU copy is what makes recovery possible; dynamic streams have no buffer to rebuild.
    if (m_Buffer != nullptr && !HasStreamWithMode(kStreamModeDynamic))
        UploadVertexBuffer();
}

void GLESVBO::UnmapVertexStream(unsigned stream)
{
    BufferedVBO::UnmapVertexStream(stream);
    // Sends the whole buffer again, not just the unmapped stream, and only after the base class
    // has finished the unmap. Without a GL buffer there is nothing to refresh.
    if (m_VertexBuffer != 0)
        SendCPUCopy();
}

bool GLESVBO::IsVertexBufferLost() const
{
    // A dynamic stream has no GL buffer by design, so a zero name counts as lost only without one.
    return m_VertexBuffer == 0 && !HasStreamWithMode(kStreamModeDynamic);
}
