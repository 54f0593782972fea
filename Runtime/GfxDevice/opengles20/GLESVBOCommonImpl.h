#pragma once
// The drawing both OpenGL ES devices' vertex buffers share. Included by the vertex-buffer sources of each
// device, after that device's GL table header (the GL names below are its own). Api names the table
// (GL()), the enabled-array record (EnabledArrays(), kManagedArrayCount, SetArrayEnabled), whether array
// objects are there (HasVertexArrayObject()), what a draw notes before its arrays are set
// (BeforeArraySetup) and the parts of the array setup: the channels whose absence drops their standard
// target (kStrippedChannelCount), the texture units (TextureUnits()), the end of the arrays a target may
// feed (TargetArrayEnd) and how a target's or texture generation's array is pointed (SetTargetArray,
// SetTexGenArray). Arrays: position 0, colour 1, normal 2, texture unit i at 3 + i.

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLESVBOCommon.h"
#include "Runtime/Shaders/BufferedVBO.h"
#include "Runtime/Shaders/ChannelAssignments.h"

// Enables exactly the arrays of wanted; only enables and disables that change are sent.
template <class Api> void ApplyEnabledArraysGLES(uint32_t wanted)
{
    ArrayEnableStateGLES& state = Api::EnabledArrays();
    const uint32_t changed = state.known ? (wanted ^ state.mask) : ((1u << Api::kManagedArrayCount) - 1);
    for (int array = 0; array < Api::kManagedArrayCount; ++array)
        if (changed & (1u << array))
            Api::SetArrayEnabled(array, (wanted & (1u << array)) != 0);
    state.mask = wanted;
    state.known = true;
}

namespace GLESVBODetail
{
inline int ArrayOfTarget(int target)
{
    if (target == kVertexCompVertex)
        return 0;
    if (target == kVertexCompColor)
        return 1;
    if (target == kVertexCompNormal)
        return 2;
    if (target >= kVertexCompTexCoord0 && target <= kVertexCompTexCoord7)
        return 3 + (target - kVertexCompTexCoord0);
    return -1;
}

// The target a channel feeds in the standard mapping.
inline int DefaultTargetOfChannel(int channel)
{
    static const int kTargets[kShaderChannelCount] = {kVertexCompVertex,    kVertexCompNormal,
                                                      kVertexCompColor,     kVertexCompTexCoord0,
                                                      kVertexCompTexCoord1, kVertexCompTexCoord2};
    return kTargets[channel];
}
} // namespace GLESVBODetail

// Enables exactly the arrays the assignments feed (less the missing channels) and points them at the
// channels; then the texture-coordinate arrays texture generation feeds from position or normal.
template <class Api>
void SetupArraysFromAssignmentsGLES(const ChannelAssignments& channels,
                                    const void* const pointers[kShaderChannelCount],
                                    const uint32_t strides[kShaderChannelCount],
                                    const int components[kShaderChannelCount],
                                    const uint32_t types[kShaderChannelCount], uint32_t missingChannels)
{
    uint32_t targets = channels.GetTargetMap();
    for (int channel = 0; channel < Api::kStrippedChannelCount; ++channel)
        if (missingChannels & (1u << channel))
            targets &= ~(1u << GLESVBODetail::DefaultTargetOfChannel(channel));

    const int units = Api::TextureUnits();
    const int arrayEnd = Api::TargetArrayEnd(units);
    uint32_t wanted = 0;
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if (!(targets & (1u << target)))
            continue;
        const int array = GLESVBODetail::ArrayOfTarget(target);
        const int source = channels.GetSourceForTarget(target);
        // A target fed from a channel the buffer lacks would read from nowhere.
        if (array < 0 || source < 0 || (missingChannels & (1u << source)))
            continue;
        if (array >= arrayEnd)
            continue;
        wanted |= 1u << array;
        Api::SetTargetArray(array, pointers[source], strides[source], components[source], types[source]);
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
            const int array = 3 + unit;
            wanted |= 1u << array;
            Api::SetTexGenArray(array, pointers[channel], strides[channel], components[channel], types[channel]);
        }
    }
    ApplyEnabledArraysGLES<Api>(wanted);
}

// Draws indexCount 16-bit indices from the bound buffers (or client memory) with vbo's arrays: array
// object lookup, array setup, pending device state, the draw, and its statistics. cache may be null.
template <class Api>
void DrawRetainedVBOGLES(const BufferedVBO& vbo, uint32_t vertexBuffer, uint32_t indexBuffer,
                         const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                         int topology, uint32_t vertexCount, VAOCacheGLES* cache)
{
    auto& gl = Api::GL();
    const uint32_t missing = GetMissingChannelsGLES(vbo, channels);
    ArrayEnableStateGLES& enabled = Api::EnabledArrays();
    const ArrayEnableStateGLES saved = enabled;

    GfxDevice* device = GetGraphicsDevice();
    bool fullSetup = true;
    bool vaoBound = false;
    if (Api::HasVertexArrayObject() && cache != nullptr && vertexBuffer != 0)
    {
        if (device->HasTexGenLinearUnits() || device->HasTexGenSphereUnits() || !channels.IsDirectlyWired())
            gl.glBindVertexArrayOES(0);
        else
        {
            VAOCacheGLES::iterator found = cache->find(channels.GetSourceMap());
            if (found != cache->end())
            {
                gl.glBindVertexArrayOES(found->second);
                fullSetup = false;
            }
            else
            {
                gl.glBindVertexArrayOES(0);
                GLuint vao = 0;
                gl.glGenVertexArraysOES(1, &vao);
                cache->insert(std::make_pair(channels.GetSourceMap(), vao));
                // A new array object starts with every array disabled.
                enabled.mask = 0;
                enabled.known = true;
                gl.glBindVertexArrayOES(vao);
            }
            vaoBound = true;
        }
    }

    Api::BeforeArraySetup(channels);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (fullSetup)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        ChunkVertexArrays arrays;
        GetRetainedVertexArraysGLES(vbo, vertexBuffer != 0, arrays);
        SetupArraysFromAssignmentsGLES<Api>(channels, arrays.pointers, arrays.strides, arrays.components,
                                            arrays.types, missing);
    }

    device->SetTexGenAndFixedFunctionState(0);

    const MachSpanTimer timer;
    gl.glDrawElements(GetGLPrimitiveMode(topology), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
    const uint64_t ticks = timer.Elapsed();
    device->GetFrameStats().AddTimedDrawCall(
        GetPrimitiveCount(static_cast<int>(indexCount), static_cast<GfxPrimitiveType>(topology)),
        static_cast<int>(vertexCount), ticks);

    if (vaoBound)
    {
        gl.glBindVertexArrayOES(0);
        enabled = saved;
    }
}

// The released chunk's arrays, its draw in the render mode (indices, or quadIndices for quads) and the
// draw's statistics.
template <class Api>
void DynamicGLESVBOBase::DrawReleasedChunk(const ChannelAssignments& channels, const void* indices,
                                           const void* quadIndices)
{
    ChunkVertexArrays arrays;
    FillChunkVertexArrays(m_ChannelOffsets, m_LastChunkStride, arrays);
    SetupArraysFromAssignmentsGLES<Api>(channels, arrays.pointers, arrays.strides, arrays.components,
                                        arrays.types, channels.GetSourceMap() & ~m_LastChunkChannelMask);

    auto& gl = Api::GL();
    const uint32_t vertices = m_LastChunkVertices;
    const MachSpanTimer timer;
    const int primitives = DrawChunkPrimitives(gl.glDrawElements, gl.glDrawArrays, m_RenderMode, vertices,
                                               m_LastChunkIndices, indices, quadIndices);
    const uint64_t ticks = timer.Elapsed();
    AddDrawStatsGLES(primitives, vertices, ticks);
}
