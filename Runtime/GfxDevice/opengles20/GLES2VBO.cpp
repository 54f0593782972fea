/*
 * Keeps mesh vertices and indices in OpenGL ES 2.0 buffers and draws from them, or from client
 * memory when the device caps select that for dynamic data. The update calls fill the buffers from
 * CPU data, the map and unmap pair rewrites vertices in place, and both draw calls settle where
 * the indices come from before handing over to the shared draw template through VBOApiGLES20.
 * Captured vertex array objects depend on buffer names and layout, so vertex updates, release and
 * context recreation empty their caches. The attribute enable state is global to the file, not
 * held per buffer object.
 */
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GLESVBOCommonImpl.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Starts as not known, so the mask is not taken as the real GL state until a setup has sent every
// enable and disable.
ArrayEnableStateGLES s_EnabledAttribs = {0, false};
// Written before each array setup and also through SetVertexColorsPresentGLES20, so the getter
// returns whichever write came last.
bool s_VertexColorsPresent = false;
} // namespace

GLES2Functions& VBOApiGLES20::GL()
{
    return gGL;
}

ArrayEnableStateGLES& VBOApiGLES20::EnabledArrays()
{
    return s_EnabledAttribs;
}

// Only sends the GL call. The mask in EnabledArrays() is not touched here, so a caller that
// bypasses the shared setup would leave the two out of step.
void VBOApiGLES20::SetArrayEnabled(int array, bool on)
{
    if (on)
        gGL.glEnableVertexAttribArray(array);
    else
        gGL.glDisableVertexAttribArray(array);
}

bool VBOApiGLES20::HasVertexArrayObject()
{
    return gGraphicsCaps.hasVertexArrayObject;
}

void VBOApiGLES20::BeforeArraySetup(const ChannelAssignments& channels)
{
    s_VertexColorsPresent = channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor;
}

int VBOApiGLES20::TextureUnits()
{
    // The cap matches the managed arrays: units 0 to 7 use locations 3 to 10, and
    // kManagedArrayCount is 11. A device with 16 units therefore still gives 8.
    const int units = gGraphicsCaps.maxTexImageUnits;
    return units > 8 ? 8 : units;
}

void VBOApiGLES20::SetTargetArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type)
{
    // Array 1 is colour, normalized whatever its type, so an unsigned byte of 255 reaches the
    // shader as 1.0. Elsewhere only signed bytes are normalized; floats and half floats are
    // unaffected by the flag.
    const bool normalized = array == 1 || type == kGLTypeByte;
    gGL.glVertexAttribPointer(array, components, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void VBOApiGLES20::SetTexGenArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type)
{
    gGL.glVertexAttribPointer(array, components, type, GL_FALSE, stride, pointer);
}

void ResetVertexAttribStateGLES20()
{
    // Only the known flag drops; the mask keeps its last value, and GetEnabledVertexAttribsGLES20
    // goes on returning it until the next setup.
    s_EnabledAttribs.known = false;
}

uint32_t GetEnabledVertexAttribsGLES20()
{
    return s_EnabledAttribs.mask;
}

bool GetVertexColorsPresentGLES20()
{
    return s_VertexColorsPresent;
}

void SetVertexColorsPresentGLES20(bool present)
{
    s_VertexColorsPresent = present;
}

void SetupVertexAttribsGLES20(const ChannelAssignments& channels,
                              const void* const pointers[kShaderChannelCount],
                              const uint32_t strides[kShaderChannelCount],
                              const int components[kShaderChannelCount],
                              const uint32_t types[kShaderChannelCount], uint32_t missingChannels)
{
    SetupArraysFromAssignmentsGLES<VBOApiGLES20>(channels, pointers, strides, components, types, missingChannels);
}

void DrawVBOInternalGLES20(const BufferedVBO& vbo, uint32_t vertexBuffer, uint32_t indexBuffer,
                           const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                           int topology, uint32_t vertexCount, VAOCacheGLES20* cache)
{
    DrawRetainedVBOGLES<VBOApiGLES20>(vbo, vertexBuffer, indexBuffer, channels, indices, indexCount, topology,
                                      vertexCount, cache);
}

// Creates no GL objects. Every name starts at 0, which the rest of the class reads as "not
// created", and the first update generates what it needs.
GLES2VBO::GLES2VBO()
    : m_ClientIndices(nullptr), m_IndexCount(0), m_CurrentVertexBuffer(0), m_IndexBuffer(0),
      m_VertexBufferUsage(GL_STATIC_DRAW), m_IndexBufferSize(0),
      m_VAOCacheIndexed(MakeVAOCacheGLES()), m_VAOCacheClient(MakeVAOCacheGLES()),
      m_UseVAO(true), m_SourceIndices(nullptr), m_MappedGL(false)
{
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
}

GLES2VBO::~GLES2VBO()
{
    ReleaseGLBuffers();
}

void GLES2VBO::ReleaseGLBuffers()
{
    // The vertex and index names go back to 0 as they are deleted, so a second call, such as the
    // destructor's after an explicit release, does not delete them again.
    DeleteVertexBuffers();
    if (m_IndexBuffer != 0)
    {
        gGL.glDeleteBuffers(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
    }
    EmptyVAOCaches(true);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLES2VBO::DeleteVertexBuffers()
{
    // Slots 1 and 2 are generated and deleted together, so a non-zero slot 1 means that all three
    // names exist. Otherwise only slot 0 can hold one.
    const int count = m_VertexBuffers[1] != 0 ? 3 : 1;
    if (m_VertexBuffers[0] != 0 || m_VertexBuffers[1] != 0)
        gGL.glDeleteBuffers(count, m_VertexBuffers);
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    m_MappedGL = false;
}

// Pass true while the context that made the objects is alive. Pass false after a context loss,
// when the names mean nothing and deleting them could hit objects of the new context.
void GLES2VBO::EmptyVAOCaches(bool deleteNames)
{
    VAOCacheGLES20* caches[2] = {&m_VAOCacheIndexed, &m_VAOCacheClient};
    for (VAOCacheGLES20* cache : caches)
    {
        if (deleteNames)
        {
            for (VAOCacheGLES20::iterator it = cache->begin(); it != cache->end(); ++it)
            {
                GLuint vao = it->second;
                gGL.glBindVertexArrayOES(vao);
                gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
                // The element buffer binding is stored in the vertex array object itself, so it is
                // cleared while the object is bound. Binding object 0 afterwards returns to the
                // default state before the delete.
                gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
                gGL.glBindVertexArrayOES(0);
                gGL.glDeleteVertexArraysOES(1, &vao);
            }
        }
        cache->clear();
    }
}

// Brings the number of GL buffers in line with the current stream modes, three for dynamic and one
// otherwise, then fills each from m_Buffer. It expects m_BufferedDataSize and m_VertexBufferUsage
// to be up to date.
void GLES2VBO::UploadVertexBuffers(bool respecify)
{
    const bool dynamic = IsDynamic();
    const int count = dynamic ? 3 : 1;
    if (m_VertexBuffers[0] == 0)
    {
        gGL.glGenBuffers(count, m_VertexBuffers);
        // A newly generated name has no storage, and glBufferSubData into it would fail, so new
        // buffers force the glBufferData path whatever the caller asked for.
        respecify = true;
    }
    // A buffer that was static and is now dynamic already owns slot 0 and needs just the other two
    // names.
    if (dynamic && m_VertexBuffers[1] == 0)
    {
        gGL.glGenBuffers(2, m_VertexBuffers + 1);
        respecify = true;
    }
    if (!dynamic && m_VertexBuffers[1] != 0)
    {
        gGL.glDeleteBuffers(2, m_VertexBuffers + 1);
        m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    }
    // Every rotating buffer gets the full data, so whichever one a later map or draw selects holds
    // valid vertices.
    for (int i = 0; i < count; ++i)
    {
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
        if (respecify)
            gGL.glBufferData(GL_ARRAY_BUFFER, m_BufferedDataSize, m_Buffer, m_VertexBufferUsage);
        else
            gGL.glBufferSubData(GL_ARRAY_BUFFER, 0, m_BufferedDataSize, m_Buffer);
        // Counted per buffer: 1000 bytes of dynamic data add three uploads and 3000 bytes to the
        // frame statistics.
        AddVertexUploadStatsGLES(m_BufferedDataSize);
    }
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // Has to be read before BufferAllVertexData, because the comparison below needs the size from
    // before the new data was buffered.
    const uint32_t previousSize = m_BufferedDataSize;
    if (!BufferAllVertexData(buffer))
        return;
    // MapVertexStream takes offset, stride and channel mask from m_Streams, so it must describe
    // the layout just buffered.
    std::memcpy(m_Streams, m_BufferedStreams, sizeof(m_Streams));
    const bool dynamic = IsDynamic();
    m_VertexBufferUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // An unchanged size lets the existing storage be overwritten in place; a different size needs
    // new storage.
    const bool respecify = previousSize != m_BufferedDataSize;
    // With client arrays the draw reads the CPU copy, so GL buffers left from an earlier mode are
    // dropped. Name 0 is then what the draw receives.
    if (dynamic && gGraphicsCaps.useClientMemoryDynamicData)
        DeleteVertexBuffers();
    else
    {
        if (m_MappedGL)
        {
            // A stream still mapped through GL: finish it before the buffer is respecified.
            gGL.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentVertexBuffer]);
            gGL.glUnmapBufferOES(GL_ARRAY_BUFFER);
            m_MappedGL = false;
        }
        UploadVertexBuffers(respecify);
    }
    // Reset only after the unmap above, which needs the old index to find the mapped buffer.
    m_CurrentVertexBuffer = 0;
    // The captured objects hold attribute pointers and buffer names of the previous layout, and
    // drawing with them would read the wrong data.
    EmptyVAOCaches(true);
}

// Keeps the caller's index pointer as well as any GL copy. Quad conversion and Recreate read
// through that pointer later, so the memory must stay valid until the next update or the end of
// this object.
void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Keeps the byte size within a signed 32-bit integer: the largest accepted count, 1073741823,
    // makes 2147483646 bytes. A refused update leaves the earlier indices in place.
    if (buffer.count > 0x7fffffffu / 2)
    {
        ErrorString(
            FormatString("Index data of %u indices is larger than an index buffer holds", buffer.count));
        return;
    }
    if (m_IndicesDynamic && gGraphicsCaps.useClientMemoryDynamicData)
    {
        if (m_IndexBuffer != 0)
        {
            gGL.glDeleteBuffers(1, &m_IndexBuffer);
            m_IndexBuffer = 0;
        }
        m_IndexBufferSize = 0;
        m_ClientIndices = static_cast<const uint16_t*>(buffer.indices);
    }
    else
    {
        if (m_IndexBuffer == 0)
            gGL.glGenBuffers(1, &m_IndexBuffer);
        // Null indices give a size of 0, so GetAvailableIndexCount returns 0 even though
        // m_IndexCount records the requested count.
        m_IndexBufferSize = buffer.indices != nullptr ? buffer.count * 2 : 0;
        UploadIndexBuffer(buffer.indices);
        m_ClientIndices = nullptr;
    }
    m_IndexCount = buffer.count;
    m_SourceIndices = static_cast<const uint16_t*>(buffer.indices);
}

// The index buffer name and m_IndexBufferSize must be set first. The element binding belongs to
// the bound vertex array object, so none of the captured ones may be bound here.
void GLES2VBO::UploadIndexBuffer(const void* indices)
{
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexBufferSize, indices, GL_STATIC_DRAW);
    AddIndexUploadStatsGLES(m_IndexBufferSize);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

uint32_t GLES2VBO::GetAvailableIndexCount() const
{
    if (m_IndexBuffer != 0)
        return m_IndexBufferSize / 2;
    return m_ClientIndices != nullptr ? m_IndexCount : 0;
}

// Validates the request, picks the index source (GL buffer, client memory or converted quads) and
// then draws. A failed check or zero indices draws nothing.
void GLES2VBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t firstVertex, uint32_t vertexCount)
{
    if (!CheckTopology(topology))
        return;
    // Indices are 16-bit, so byte offset 12 is index 6.
    const uint32_t firstIndex = firstIndexByte / 2;
    // Quads are converted from the CPU indices, so those must exist.
    const uint32_t available =
        topology == kPrimitiveQuads && m_SourceIndices == nullptr ? 0 : GetAvailableIndexCount();
    if (!CheckDrawRange(firstIndexByte, indexCount, available, firstVertex, vertexCount))
        return;
    if (indexCount == 0)
        return;

    const bool clientArrays = gGraphicsCaps.useClientMemoryDynamicData;
    uint32_t indexBuffer = m_IndexBuffer;
    const void* indices = nullptr;
    uint16_t* tempIndices = nullptr;
    uint32_t drawCount = indexCount;
    if (topology == kPrimitiveQuads)
    {
        // A partial quad is dropped: 10 indices give 2 quads, 24 bytes of triangle indices and a
        // draw count of 12.
        const uint32_t quads = indexCount / 4;
        const uint32_t bytes = quads * 12;
        drawCount = quads * 6;
        const uint16_t* source = m_SourceIndices + firstIndex;
        if (clientArrays)
        {
            tempIndices = ConvertQuadsToTempTrianglesGLES(source, quads);
            indexBuffer = 0;
            indices = tempIndices;
        }
        else
        {
            void* scratch = AcquireSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, bytes);
            if (scratch == nullptr)
                return;
            ConvertQuadsToTriangles(static_cast<uint16_t*>(scratch), bytes, source, static_cast<int>(quads));
            // A non-zero name means the indices sit at the start of that buffer, so the pointer
            // becomes offset 0. With name 0 the draw reads the scratch memory directly.
            indexBuffer = ReleaseSharedBufferGLES20(bytes);
            indices = indexBuffer != 0 ? nullptr : scratch;
        }
    }
    else if (indexBuffer != 0)
        indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte));
    else
        indices = reinterpret_cast<const uint8_t*>(m_ClientIndices) + firstIndexByte;

    VAOCacheGLES20* cache = nullptr;
    if (m_UseVAO)
        cache = indexBuffer != 0 ? &m_VAOCacheIndexed : &m_VAOCacheClient;
    // Converted quads draw (and count) as triangles: 6 indices, 2 triangles per quad.
    const int drawTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    DrawVBOInternalGLES20(*this, m_VertexBuffers[m_CurrentVertexBuffer], indexBuffer, channels, indices,
                          drawCount, drawTopology, vertexCount, cache);
    // Freed only after the draw, since client-side indices are read from this memory during the
    // call.
    HALVO_FREE(kMemVertexDataTemp, tempIndices);
}

// Draws this buffer's vertices with indices supplied for this one call. Without client arrays they
// are first copied into a shared index buffer, and if none can be acquired nothing is drawn.
void GLES2VBO::DrawCustomIndexed(const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                                 int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                 uint32_t drawVertexCount)
{
    if (!CheckTopology(topology) || indexCount == 0)
        return;
    if (!CheckCustomIndexRange(indices, indexCount, vertexRangeBegin, vertexRangeEnd))
        return;
    uint32_t indexBuffer = 0;
    const void* drawIndices = indices;
    if (!gGraphicsCaps.useClientMemoryDynamicData)
    {
        const uint32_t bytes = indexCount * 2;
        void* scratch = AcquireSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, bytes);
        if (scratch == nullptr)
            return;
        std::memcpy(scratch, indices, bytes);
        indexBuffer = ReleaseSharedBufferGLES20(bytes);
        drawIndices = indexBuffer != 0 ? nullptr : scratch;
    }
    DrawVBOInternalGLES20(*this, m_VertexBuffers[m_CurrentVertexBuffer], indexBuffer, channels, drawIndices,
                          indexCount, topology, drawVertexCount, m_UseVAO ? &m_VAOCacheClient : nullptr);
}

void GLES2VBO::Recreate()
{
    // The names belong to the lost context.
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    // Cleared without a delete, unlike in ReleaseGLBuffers. m_IndexBufferSize is kept, because it
    // tells the code below whether there was an index buffer to rebuild.
    m_IndexBuffer = 0;
    m_MappedGL = false;
    EmptyVAOCaches(false);
    m_CurrentVertexBuffer = 0;
    // Vertices can only be restored while the CPU copy exists; without it the names stay 0 and
    // IsVertexBufferLost reports the loss.
    if (m_Buffer != nullptr)
    {
        if (!(IsDynamic() && gGraphicsCaps.useClientMemoryDynamicData))
            UploadVertexBuffers(true);
    }
    if (m_IndexBufferSize != 0 && m_SourceIndices != nullptr)
    {
        gGL.glGenBuffers(1, &m_IndexBuffer);
        UploadIndexBuffer(m_SourceIndices);
    }
}

// Gives write access to one stream, either in the GL buffer or, when there is no buffer or no map
// support, in the CPU copy. Pair it with UnmapVertexStream before drawing.
bool GLES2VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess)
        return false;
    if (IsDynamic() && !gGraphicsCaps.useClientMemoryDynamicData)
    {
        // Steps 0, 1, 2 and back to 0, so each map writes to a different buffer from the one last
        // drawn. Draws use the new index from here on.
        m_CurrentVertexBuffer = (m_CurrentVertexBuffer + 1) % 3;
        // Three rotating buffers do not fit one captured array setup.
        if (m_UseVAO)
        {
            // Nothing turns this on again: once a rotating buffer has been mapped, this object
            // draws without captured setups for the rest of its life.
            m_UseVAO = false;
            EmptyVAOCaches(true);
        }
    }
    else
        m_CurrentVertexBuffer = 0;
    const uint32_t name = m_VertexBuffers[m_CurrentVertexBuffer];
    if (name == 0 || !gGraphicsCaps.hasMapBuffer)
        return BufferedVBO::MapVertexStream(outData, stream);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, name);
    uint8_t* memory = static_cast<uint8_t*>(gGL.glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    if (memory == nullptr)
        return false;
    m_MappedGL = true;
    // The whole buffer is mapped, so the stream's own offset is added. The mapping is write-only
    // and its old contents must not be read.
    outData.buffer = memory + m_Streams[stream].offset;
    outData.channelMask = m_Streams[stream].channelMask;
    outData.stride = m_Streams[stream].stride;
    outData.vertexCount = m_VertexCount;
    UnbufferVertexData();
    m_IsStreamMapped[stream] = true;
    return true;
}

// Finishes whichever kind of map was made. It works on m_CurrentVertexBuffer, so that index must
// not change between map and unmap.
void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_IsStreamMapped[stream] = false;
    const uint32_t name = m_VertexBuffers[m_CurrentVertexBuffer];
    if (name == 0)
        return;
    gGL.glBindBuffer(GL_ARRAY_BUFFER, name);
    if (m_MappedGL)
    {
        gGL.glUnmapBufferOES(GL_ARRAY_BUFFER);
        m_MappedGL = false;
    }
    else if (m_Buffer != nullptr)
        gGL.glBufferSubData(GL_ARRAY_BUFFER, 0, m_BufferedDataSize, m_Buffer);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLES2VBO::IsVertexBufferLost() const
{
    // With dynamic client arrays a zero name is the normal state, not a loss.
    if (IsDynamic() && gGraphicsCaps.useClientMemoryDynamicData)
        return false;
    return m_VertexBuffers[m_CurrentVertexBuffer] == 0;
}

int GLES2VBO::GetRuntimeMemorySize() const
{
    return static_cast<int>(m_BufferedDataSize + m_IndexBufferSize);
}
