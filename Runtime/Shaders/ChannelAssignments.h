#pragma once
// Which mesh channel feeds which vertex input of the active program. Filled when a pass or a program is
// set up and read by every vertex buffer draw.

#include <cstdint>

// Vertex inputs (targets) a channel can feed.
enum VertexComponent
{
    kVertexCompNone = -1,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord2 = 7,
    kVertexCompTexCoord7 = 12,
    kVertexCompCount = 29,
};

struct ChannelAssignments
{
public:
    ChannelAssignments() { Reset(); }

    // Nothing bound; the mapping counts as default.
    void Reset();
    // Feeds target from source channel; both must be in range (else nothing changes).
    void Bind(int source, int target);
    // The source mask keeps the channel: other targets may still read it.
    void Unbind(int target);

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    // The channel feeding a target, -1 when unbound or out of range.
    int GetSourceForTarget(int target) const
    {
        return target >= 0 && target < kVertexCompCount ? m_Channels[target] : -1;
    }
    // True while every binding is a standard pair: array setup may then be captured once per source mask.
    bool IsDirectlyWired() const { return m_DirectlyWired; }

    static bool IsDefaultPair(int source, int target);

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};

// Channel number of a shader channel name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
// "TANGENT", any case); -1 for any other name.
int ParseChannelName(const char* name);
