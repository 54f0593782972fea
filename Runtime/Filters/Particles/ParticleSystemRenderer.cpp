/*
 * Forwards render mode queries and batch draws through two function pointers shared by the whole
 * file. SetHooks replaces both at once, so passing null for one drops that hook even when the
 * other is set.
 */
#include "Runtime/Filters/Particles/ParticleSystemRenderer.h"

namespace
{
ParticleSystemRenderer::RenderModeFunc gRenderMode = nullptr;
ParticleSystemRenderer::RenderMultipleFunc gRenderMultiple = nullptr;
} // namespace

int ParticleSystemRenderer::GetRenderMode(const BaseRenderer& renderer)
{
    return gRenderMode != nullptr ? gRenderMode(renderer) : 0;
}

void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* items, size_t count,
                                            const ChannelAssignments& channels)
{
    if (gRenderMultiple != nullptr)
        gRenderMultiple(items, count, channels);
}

void ParticleSystemRenderer::SetHooks(RenderModeFunc renderMode, RenderMultipleFunc renderMultiple)
{
    gRenderMode = renderMode;
    gRenderMultiple = renderMultiple;
}
