#pragma once
// What the batch renderer needs of particle system renderers before they exist: their render mode and
// their batch drawing of a run of queued draws. Both go through hooks the particle module installs;
// without hooks the mode is 0 and a run draws nothing (no such renderer can be queued yet). Main thread.

#include <cstddef>

class BaseRenderer;
struct BatchInstanceData;
struct ChannelAssignments;

class ParticleSystemRenderer
{
public:
    // Render mode 4 is never batched.
    enum
    {
        kUnbatchedRenderMode = 4,
    };

    typedef int (*RenderModeFunc)(const BaseRenderer& renderer);
    typedef void (*RenderMultipleFunc)(const BatchInstanceData* items, size_t count,
                                       const ChannelAssignments& channels);

    static int GetRenderMode(const BaseRenderer& renderer);
    static void RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssignments& channels);
    // Null hooks restore the defaults.
    static void SetHooks(RenderModeFunc renderMode, RenderMultipleFunc renderMultiple);
};
