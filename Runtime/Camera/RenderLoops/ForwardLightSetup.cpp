#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"

#include "Runtime/Camera/RenderLoops/MemoryBlock.h"

int CollectLightCandidates(const LightManager&, const AABB&, const AABB&, const Matrix4x4f&, float, uint32_t,
                           MemoryBlock&, bool)
{
    return 0;
}

void FindForwardLightsForObject(const LightManager&, const VisibleRendererRecord&, bool, bool, bool, int, bool,
                                const ColorRGBAf&, MemoryBlock& lightBlocks, MemoryBlock&)
{
    uint32_t offset = 0;
    ForwardLightsBlock* block = lightBlocks.AllocateArray<ForwardLightsBlock>(1, offset);
    for (float& c : block->shCoefficients)
        c = 0.0f;
    block->mainLight = nullptr;
    block->addLightCount = 0;
    block->vertexLightCount = 0;
    block->lastAddLightFade = 1.0f;
    block->lastVertexLightFade = 1.0f;
}

void FindVertexLightsForObject(const LightManager&, const VisibleRendererRecord&, bool, MemoryBlock& lightBlocks,
                               MemoryBlock&)
{
    uint32_t offset = 0;
    VertexLightsBlock* block = lightBlocks.AllocateArray<VertexLightsBlock>(1, offset);
    block->lightCount = 0;
    block->padding = 0;
}

void AddLightToSH(float, const VisibleRendererRecord&, const Light&, ForwardLightsBlock&) {}

void SetSHConstants(const float*) {}

void SetupForwardBaseLights(const ForwardLightsBlock&) {}

void SetupForwardAddLight(Light*, float) {}

void SetupVertexLights(int, Light* const*) {}

int GetMaxVertexLights()
{
    return 0;
}
