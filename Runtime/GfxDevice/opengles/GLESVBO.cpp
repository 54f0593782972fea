#include "Runtime/GfxDevice/opengles/GLESVBO.h"

#include <cstring>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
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
    kArrayTexCoord0 = kClientArrayTexCoord0GLES,
    kManagedArrayCount = kClientArrayCountGLES,
};

uint32_t s_EnabledArrays = 0;
bool s_EnabledArraysKnown = false;
bool s_HasVertexArrayObject = false;

int ArrayOfTarget(int target)
{
    if (target == kVertexCompVertex)
        return kArrayVertex;
    if (target == kVertexCompColor)
        return kArrayColor;
    if (target == kVertexCompNormal)
        return kArrayNormal;
    if (target >= kVertexCompTexCoord0 && target <= kVertexCompTexCoord7)
        return kArrayTexCoord0 + (target - kVertexCompTexCoord0);
    return -1;
}

int DefaultTargetOfChannel(int channel)
{
    static const int kTargets[kShaderChannelCount] = {kVertexCompVertex,    kVertexCompNormal,
                                                      kVertexCompColor,     kVertexCompTexCoord0,
                                                      kVertexCompTexCoord1, kVertexCompTexCoord2};
    return kTargets[channel];
}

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
        gGLES.glNormalPointer(type, stride, pointer);
        break;
    default:
        gGLES.glClientActiveTexture(GL_TEXTURE0 + (array - kArrayTexCoord0));
        gGLES.glTexCoordPointer(components, type, stride, pointer);
        break;
    }
}

void ApplyEnabledArrays(uint32_t wanted)
{
    const uint32_t changed =
        s_EnabledArraysKnown ? (wanted ^ s_EnabledArrays) : ((1u << kManagedArrayCount) - 1);
    static const GLenum kStates[3] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
    for (int array = 0; array < kManagedArrayCount; ++array)
    {
        if (!(changed & (1u << array)))
            continue;
        GLenum state = GL_TEXTURE_COORD_ARRAY;
        if (array < kArrayTexCoord0)
            state = kStates[array];
        else
            gGLES.glClientActiveTexture(GL_TEXTURE0 + (array - kArrayTexCoord0));
        if (wanted & (1u << array))
            gGLES.glEnableClientState(state);
        else
            gGLES.glDisableClientState(state);
    }
    s_EnabledArrays = wanted;
    s_EnabledArraysKnown = true;
}

int TextureUnitCount()
{
    // Units 2 to 7 take part only on hardware with more than two.
    const int units = gGraphicsCaps.maxTexImageUnits;
    return units > 8 ? 8 : (units < 1 ? 1 : units);
}
} // namespace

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
    s_EnabledArraysKnown = false;
}

uint32_t GetEnabledClientArraysGLES()
{
    return s_EnabledArrays;
}

void SetClientArraysGLES(uint32_t mask, const ClientArrayGLES arrays[kClientArrayCountGLES])
{
    const uint32_t wanted = mask & ((1u << (kArrayTexCoord0 + TextureUnitCount())) - 1u);
    for (int array = 0; array < kManagedArrayCount; ++array)
        if (wanted & (1u << array))
            SetArrayPointer(array, arrays[array].pointer, arrays[array].stride, arrays[array].components,
                            arrays[array].type);
    ApplyEnabledArrays(wanted);
}

void EnableClientArraysGLES(uint32_t mask)
{
    ApplyEnabledArrays(mask);
}

void SetupClientArraysGLES(const ChannelAssignments& channels,
                           const void* const pointers[kShaderChannelCount],
                           const uint32_t strides[kShaderChannelCount],
                           const int components[kShaderChannelCount],
                           const uint32_t types[kShaderChannelCount], uint32_t missingChannels)
{
    uint32_t targets = channels.GetTargetMap();
    // No tangent rule here: unit 2 may take any channel.
    for (int channel = 0; channel < kShaderChannelTangent; ++channel)
        if (missingChannels & (1u << channel))
            targets &= ~(1u << DefaultTargetOfChannel(channel));

    const int units = TextureUnitCount();
    uint32_t wanted = 0;
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if (!(targets & (1u << target)))
            continue;
        const int array = ArrayOfTarget(target);
        const int source = channels.GetSourceForTarget(target);
        if (array < 0 || source < 0 || (missingChannels & (1u << source)))
            continue;
        if (array >= kArrayTexCoord0 + units)
            continue;
        wanted |= 1u << array;
        SetArrayPointer(array, pointers[source], strides[source], components[source], types[source]);
    }

    GfxDevice* device = GetGraphicsDevice();
    const uint32_t sources = channels.GetSourceMap();
    const bool linear = device->HasTexGenLinearUnits() && (sources & (1u << kShaderChannelVertex));
    const bool sphere = device->HasTexGenSphereUnits() && (sources & (1u << kShaderChannelNormal));
    if (linear || sphere)
    {
        for (int unit = 0; unit < units; ++unit)
        {
            int channel = -1;
            if (linear && device->IsTexGenObjectOrEyeLinear(unit))
                channel = kShaderChannelVertex;
            else if (sphere && device->IsTexGenSphereMap(unit))
                channel = kShaderChannelNormal;
            if (channel < 0)
                continue;
            const int array = kArrayTexCoord0 + unit;
            wanted |= 1u << array;
            SetArrayPointer(array, pointers[channel], strides[channel], 3, types[channel]);
        }
    }
    ApplyEnabledArrays(wanted);
}

GLESVBO::GLESVBO()
    : m_VertexBuffer(0),
      m_VAOCache(std::less<uint32_t>(), STLAllocator<std::pair<const uint32_t, uint32_t>>(kMemVertexData))
{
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

void GLESVBO::UploadVertexBuffer()
{
    if (m_VertexBuffer == 0)
        gGLES.glGenBuffers(1, &m_VertexBuffer);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    gGLES.glBufferData(GL_ARRAY_BUFFER, m_BufferedDataSize, m_Buffer, GL_STATIC_DRAW);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    GfxDeviceStats& stats = GetGraphicsDevice()->GetFrameStats();
    ++stats.vertexBufferUploads;
    stats.vertexBufferUploadBytes += static_cast<int32_t>(m_BufferedDataSize);
}

void GLESVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    if (!BufferAllVertexData(buffer))
        return;
    std::memcpy(m_Streams, m_BufferedStreams, sizeof(m_Streams));
    if (HasStreamWithMode(kStreamModeDynamic))
    {
        if (m_VertexBuffer != 0)
            gGLES.glDeleteBuffers(1, &m_VertexBuffer);
        m_VertexBuffer = 0;
    }
    else
        UploadVertexBuffer();
    EmptyVAOCache(true);
}

void GLESVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    m_IndexRecord = buffer;
}

void GLESVBO::Draw(const ChannelAssignments& channels, const void* indices, uint32_t indexCount, int topology,
                   uint32_t vertexCount)
{
    uint32_t present = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        present |= m_Streams[stream].channelMask;
    const uint32_t missing = channels.GetSourceMap() & ~present;
    const uint32_t savedArrays = s_EnabledArrays;
    const bool savedKnown = s_EnabledArraysKnown;

    GfxDevice* device = GetGraphicsDevice();
    bool fullSetup = true;
    bool vaoBound = false;
    if (s_HasVertexArrayObject && m_VertexBuffer != 0)
    {
        if (device->HasTexGenLinearUnits() || device->HasTexGenSphereUnits() || !channels.IsDirectlyWired())
            gGLES.glBindVertexArrayOES(0);
        else
        {
            VAOCacheGLES::iterator found = m_VAOCache.find(channels.GetSourceMap());
            if (found != m_VAOCache.end())
            {
                gGLES.glBindVertexArrayOES(found->second);
                fullSetup = false;
            }
            else
            {
                gGLES.glBindVertexArrayOES(0);
                GLuint vao = 0;
                gGLES.glGenVertexArraysOES(1, &vao);
                m_VAOCache.insert(std::make_pair(channels.GetSourceMap(), vao));
                s_EnabledArrays = 0;
                s_EnabledArraysKnown = true;
                gGLES.glBindVertexArrayOES(vao);
            }
            vaoBound = true;
        }
    }

    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (fullSetup)
    {
        gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
        const void* pointers[kShaderChannelCount];
        uint32_t strides[kShaderChannelCount];
        if (m_VertexBuffer != 0)
        {
            uint32_t offsets[kShaderChannelCount];
            GetChannelOffsetsAndStrides(offsets, strides);
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
                pointers[channel] = reinterpret_cast<const void*>(static_cast<uintptr_t>(offsets[channel]));
        }
        else
        {
            void* addresses[kShaderChannelCount];
            GetChannelDataAndStrides(addresses, strides);
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
                pointers[channel] = addresses[channel];
        }
        uint32_t types[kShaderChannelCount];
        int components[kShaderChannelCount];
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            VertexChannelFormatToGL(m_Channels[channel], &types[channel], &components[channel]);
        SetupClientArraysGLES(channels, pointers, strides, components, types, missing);
    }

    device->SetTexGenAndFixedFunctionState(0);

    const uint64_t start = mach_absolute_time();
    gGLES.glDrawElements(GetGLPrimitiveMode(topology), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                         indices);
    const uint64_t end = mach_absolute_time();
    GfxDeviceStats& stats = device->GetFrameStats();
    stats.AddDrawCall(
        GetPrimitiveCount(static_cast<int>(indexCount), static_cast<GfxPrimitiveType>(topology)),
        static_cast<int>(vertexCount));
    stats.drawTime += end - start;

    if (vaoBound)
    {
        gGLES.glBindVertexArrayOES(0);
        s_EnabledArrays = savedArrays;
        s_EnabledArraysKnown = savedKnown;
    }
}

void GLESVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                      int topology, uint32_t firstVertex, uint32_t vertexCount)
{
    if (m_IndexRecord.indices == nullptr || !CheckTopology(topology))
        return;
    if (!CheckDrawRange(firstIndexByte, indexCount, m_IndexRecord.count, firstVertex, vertexCount) ||
        indexCount == 0)
        return;
    const uint16_t* source = reinterpret_cast<const uint16_t*>(
        static_cast<const uint8_t*>(m_IndexRecord.indices) + firstIndexByte);
    if (topology != kPrimitiveQuads)
    {
        Draw(channels, source, indexCount, topology, vertexCount);
        return;
    }
    const uint32_t quads = indexCount / 4;
    const uint32_t bytes = quads * 12;
    uint16_t* triangles = static_cast<uint16_t*>(HALVO_MALLOC_ALIGNED(kMemVertexDataTemp, bytes, 16));
    ConvertQuadsToTriangles(triangles, bytes, source, static_cast<int>(quads));
    Draw(channels, triangles, quads * 6, kPrimitiveTriangles, vertexCount);
    HALVO_FREE(kMemVertexDataTemp, triangles);
}

void GLESVBO::DrawCustomIndexed(const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                                int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                uint32_t drawVertexCount)
{
    if (!CheckTopology(topology) || indexCount == 0)
        return;
    if (!CheckCustomIndexRange(indices, indexCount, vertexRangeBegin, vertexRangeEnd))
        return;
    Draw(channels, indices, indexCount, topology, drawVertexCount);
}

void GLESVBO::Recreate()
{
    // The old names belong to the lost context.
    m_VertexBuffer = 0;
    EmptyVAOCache(false);
    if (m_Buffer != nullptr && !HasStreamWithMode(kStreamModeDynamic))
        UploadVertexBuffer();
}

void GLESVBO::UnmapVertexStream(unsigned stream)
{
    BufferedVBO::UnmapVertexStream(stream);
    if (m_VertexBuffer == 0)
        return;
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    gGLES.glBufferData(GL_ARRAY_BUFFER, m_BufferedDataSize, m_Buffer, GL_STATIC_DRAW);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLESVBO::IsVertexBufferLost() const
{
    return m_VertexBuffer == 0 && !HasStreamWithMode(kStreamModeDynamic);
}
