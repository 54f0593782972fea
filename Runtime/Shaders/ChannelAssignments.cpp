/*
 * Records which mesh channel feeds each vertex input, as a per-target table with one bit mask for
 * targets and one for sources. Bind and Unbind keep the table, the target mask and the
 * directly-wired flag in step, while ParseChannelName turns a shader's channel name into the
 * source number that Bind takes.
 */
#include "Runtime/Shaders/ChannelAssignments.h"

#include <cctype>
#include <cstring>

#include "Runtime/Shaders/VertexChannels.h"

void ChannelAssignments::Reset()
{
    m_TargetMap = 0;
    m_SourceMap = 0;
    for (int8_t& channel : m_Channels)
        channel = -1;
    m_DirectlyWired = true;
}

bool ChannelAssignments::IsDefaultPair(int source, int target)
{
    // Indexed by source channel: TANGENT, source 5, has kVertexCompTexCoord2 as its standard
    // target.
    static const int kDefaultTarget[kShaderChannelCount] = {kVertexCompVertex,    kVertexCompNormal,
                                                            kVertexCompColor,     kVertexCompTexCoord0,
                                                            kVertexCompTexCoord1, kVertexCompTexCoord2};
    return source >= 0 && source < kShaderChannelCount && kDefaultTarget[source] == target;
}

void ChannelAssignments::Bind(int source, int target)
{
    if (source < 0 || source >= kShaderChannelCount || target < 0 || target >= kVertexCompCount)
        return;
    m_Channels[target] = static_cast<int8_t>(source);
    m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
    // One odd pair clears the flag, and a later standard pair does not set it again.
    if (!IsDefaultPair(source, target))
        m_DirectlyWired = false;
}

void ChannelAssignments::Unbind(int target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = -1;
    // The removed pair may have been the only odd one, so the flag is worked out again from what
    // is left.
    m_DirectlyWired = true;
    for (int t = 0; t < kVertexCompCount; ++t)
        if (m_Channels[t] >= 0 && !IsDefaultPair(m_Channels[t], t))
            m_DirectlyWired = false;
}

int ParseChannelName(const char* name)
{
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                            "TEXCOORD", "TEXCOORD1", "TANGENT"};
    if (name == nullptr)
        return -1;
    char upper[16];
    size_t length = std::strlen(name);
    if (length >= sizeof(upper))
        return -1;
    // The loop runs to i == length so the terminator is copied too; the check above leaves room
    // for it.
    for (size_t i = 0; i <= length; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    // Sub-programs bind channels by the hundred: the length sorts most names out before any compare.
    static const size_t kLengths[kShaderChannelCount] = {6, 6, 5, 8, 9, 7};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (length == kLengths[channel] && std::memcmp(upper, kNames[channel], length) == 0)
            return channel;
    return -1;
}
