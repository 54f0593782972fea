/*
 * Gathers consecutive draws with the same channel assignments and renderer type and submits each
 * run together. Add closes the current run when either key changes, then draws the item at once or
 * queues a copy of its data. Flush draws the queue with the remembered keys and resets them. The
 * last run stays queued until someone calls Flush.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ChannelAssignments.h"

namespace
{
const size_t kInitialBatchCapacity = 128;

void DrawSingle(const BatchInstanceData& item, const ChannelAssignments& channels)
{
    SetObjectMatrixOnDevice(item.xform, item.xformType);
    item.renderer->Render(item.subsetIndex, channels);
}
} // namespace

BatchRenderer::BatchRenderer() : m_ActiveChannels(nullptr), m_ActiveType(0)
{
    m_BatchInstances.reserve(kInitialBatchCapacity);
}

bool BatchRenderer::IsBatchable(const BaseRenderer& renderer, const ChannelAssignments& channels)
{
    // Generated texture coordinates depend on the object's own matrix, which a batch no longer has.
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr && (device->HasTexGenLinearUnits() || device->HasTexGenSphereUnits()))
        return false;
    if ((channels.GetTargetMap() & (1u << kVertexCompVertex)) == 0)
        return false;
    const uint8_t type = renderer.GetRendererType();
    if (type == kRendererMesh)
        return true;
    return type == kRendererParticleSystem &&
           ParticleSystemRenderer::GetRenderMode(renderer) != ParticleSystemRenderer::kUnbatchedRenderMode;
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssignments* channels,
                        const Matrix4x4f& xform, int xformType)
{
    if (renderer == nullptr || channels == nullptr)
        return;
    const uint8_t type = renderer->GetRendererType();
    if (channels != m_ActiveChannels || type != m_ActiveType)
    {
        // Flush must run before the new keys are stored: it draws the old run with the old keys,
        // then resets both.
        Flush();
        m_ActiveChannels = channels;
        m_ActiveType = type;
    }

    if (!IsBatchable(*renderer, *channels))
    {
        SetObjectMatrixOnDevice(xform, xformType);
        renderer->Render(subsetIndex, *channels);
        return;
    }

    BatchInstanceData item;
    item.xform = xform;
    item.renderer = renderer;
    item.subsetIndex = subsetIndex;
    item.xformType = xformType;
    m_BatchInstances.push_back(item);
}

void BatchRenderer::Flush()
{
    const size_t count = m_BatchInstances.size();
    // A lone draw skips the batching code and sets its own matrix.
    if (count == 1)
        DrawSingle(m_BatchInstances[0], *m_ActiveChannels);
    else if (count > 1)
    {
        if (m_ActiveType == kRendererParticleSystem)
            ParticleSystemRenderer::RenderMultiple(m_BatchInstances.data(), count, *m_ActiveChannels);
        else if (m_ActiveType == kRendererMesh)
            MeshRenderer::RenderMultiple(m_BatchInstances.data(), count, *m_ActiveChannels);
    }
    // Clearing a vector keeps its capacity, so later runs reuse the memory.
    m_BatchInstances.clear();
    // Add rejects null channels, so after this reset the next draw always counts as a change and
    // stores its own keys.
    m_ActiveChannels = nullptr;
    m_ActiveType = 0;
}
