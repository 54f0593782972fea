#pragma once
// The render loops' queue of consecutive draws that share one pass. Draws of the same channel
// assignments and renderer type collect until something else arrives or the loop flushes; a run of
// several goes to its renderer type's batching code, a lone draw is drawn directly. Draws the device
// cannot batch (generated texture coordinates, no position input, other renderer kinds) are drawn at
// once. Main thread only; the channel assignments and renderers must outlive the next Flush.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core-math/Matrix4x4.h"

class BaseRenderer;
struct ChannelAssignments;

// One queued draw.
struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int subsetIndex;
    int xformType;
};

class BatchRenderer
{
public:
    BatchRenderer();

    // Flushes first when the channels (by pointer) or the renderer type differ from the queued draws'.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssignments* channels, const Matrix4x4f& xform,
             int xformType);
    // Draws what is queued and empties the queue.
    void Flush();

    size_t GetQueuedCount() const { return m_BatchInstances.size(); }

private:
    static bool IsBatchable(const BaseRenderer& renderer, const ChannelAssignments& channels);

    std::vector<BatchInstanceData> m_BatchInstances;
    const ChannelAssignments* m_ActiveChannels;
    uint8_t m_ActiveType;
};
