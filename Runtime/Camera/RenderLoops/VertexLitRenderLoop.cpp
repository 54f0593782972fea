/*
 * Draws a camera's objects with vertex lighting in two stages that share member arrays.
 * PreparePasses picks a subshader for each object, gathers its lights and writes a sorted list of
 * pass records; DrawPasses then walks that list, sets up state where it changes and joins
 * neighbouring objects with equal state into batches. Pass records refer to objects by index, so
 * the object list must stay as it was between the two stages. Camera renderables are woven in
 * between queues as the walk goes.
 */
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include <cmath>
#include <memory>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/RendererOverrides.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
// RenderSettings.h reads Texture2D without including it.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const PassWordLayout kVertexLitPassWordLayout = {kVertexLitPassIndexMask, -1, kVertexLitPassFirst,
                                                 kVertexLitPassMultiple};

// A null block matches nothing, not even another null one. Blocks at different addresses still
// match when they hold equal lights in the same order, which lets objects with separately gathered
// lights share a batch.
bool SameVertexLights(const VertexLightsBlock* a, const VertexLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a == b)
        return true;
    if (a->lightCount != b->lightCount)
        return false;
    for (int i = 0; i < a->lightCount; ++i)
        if (a->GetLights()[i] != b->GetLights()[i])
            return false;
    return true;
}

// Lightmapped for this loop: the index names an entry of the settings whose main lightmap has a texture.
bool HasUsableLightmap(const LightmapSettings* settings, int lightmapIndex)
{
    if (settings == nullptr)
        return false;
    // Index 255, meaning no lightmap, is turned away here as long as the table has no more than
    // 255 entries.
    if (lightmapIndex < 0 || lightmapIndex >= settings->GetLightmapTextureIDCount())
        return false;
    return settings->GetLightmapTextureIDs()[lightmapIndex].lightmap != 0;
}
} // namespace

bool operator==(const VertexLitBatchState& a, const VertexLitBatchState& b)
{
    // Needed for more than speed: a state with null lights would otherwise be unequal to itself.
    if (&a == &b)
        return true;
    return SameLoopBatchState(a, b) && SameVertexLights(a.lights, b.lights);
}

// Bit 0 of requiredOptions restricts a pass to soft vegetation. Of the remaining passes, a
// lightmapped object with RGBM on takes the Always and VertexLMRGBM modes; an object without a
// lightmap takes Always and Vertex, whatever useRGBM says.
bool IsVertexLitPassUsable(bool softVegetation, uint32_t requiredOptions, int lightMode, bool lightmapped,
                           bool useRGBM)
{
    if ((requiredOptions & 1u) != 0 && !softVegetation)
        return false;
    switch (lightMode)
    {
    case Glazework::kLightModeAlways:
        return true;
    case Glazework::kLightModeVertex:
        return !lightmapped;
    case Glazework::kLightModeVertexLM:
        return lightmapped && !useRGBM;
    case Glazework::kLightModeVertexLMRGBM:
        return lightmapped && useRGBM;
    default:
        return false;
    }
}

// The objects array has to be the one the records were built from, since each record names its
// object by position.
void SortVertexLitPassesOpaque(VertexLitPassRecord* passes, size_t count, const RenderObjectRecord* objects)
{
    forwardsort::SortPasses<forwardsort::OpaqueOrder, VertexLitPassKeys>(passes, count, objects);
}

void SortVertexLitPassesTransparent(VertexLitPassRecord* passes, size_t count, const RenderObjectRecord* objects)
{
    forwardsort::SortPasses<forwardsort::TransparentOrder, VertexLitPassKeys>(passes, count, objects);
}

VertexLitRenderLoop::VertexLitRenderLoop()
    : m_Context(nullptr), m_Objects(nullptr), m_ObjectData(kMemDynamicArray), m_Passes(kMemDynamicArray),
      m_PassWords(kMemDynamicArray), m_BatchStarts(0)
{
    m_ObjectData.reserve(256);
}

void VertexLitRenderLoop::PerformRendering(RenderLoopContext& context, RenderObjectList& objects, bool opaque,
                                           bool deviceFlagRequest)
{
    PreparePasses(context, objects, opaque);
    // Render textures carry no device flag of their own yet.
    const bool deviceFlag = deviceFlagRequest && context.GetCamera().GetTargetTexture() == nullptr;
    DrawPasses(deviceFlag);
}

// Keeps pointers to the context and the object list, so both must outlive the following
// DrawPasses. Results of an earlier call are dropped first.
void VertexLitRenderLoop::PreparePasses(RenderLoopContext& context, RenderObjectList& objects, bool opaque)
{
    if (GfxDevice* device = GetGraphicsDevice())
        device->ClearTextureCombinerCache();
    m_Context = &context;
    m_Objects = &objects;
    m_ObjectData.resize_uninitialized(0);
    m_Passes.resize_uninitialized(0);
    m_LightBlocks.Rewind();
    m_LightScratch.Rewind();

    const bool softVegetation = IsSoftVegetationEnabled();
    const LightmapSettings* lightmaps = GetLightmapSettings();
    // RGBM decoding is chosen only with more than two texture units: a device with 2 falls back to
    // the other lightmap passes even if it supports the format.
    const bool useRGBM = gGraphicsCaps.supportsRGBMLightmaps && gGraphicsCaps.maxTexUnits > 2;
    // Without a light manager (no render settings loaded) nothing is lit.
    LightManager* existingManager = GetLightManagerPtr();
    std::unique_ptr<LightManager> noLights(existingManager == nullptr ? new LightManager() : nullptr);
    const LightManager& lightManager = existingManager != nullptr ? *existingManager : *noLights;

    const size_t count = objects.size();
    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectRecord& object = objects[i];
        const VisibleRendererRecord& visible = *object.visibleRecord;
        // Pushed before the checks that can skip the object, so that entry i here belongs to
        // object i. A skipped object keeps subshader -1 and gets no pass records, so DrawPasses
        // does not reach it.
        ForwardObjectData& data = m_ObjectData.push_back();
        data.invScale = visible.transformInfo.invScale;
        data.lodFade = visible.lodFade;
        data.subShaderIndex = -1;
        // Read before the lights are gathered, so it marks where this object's block will start.
        // An offset stays meaningful if the buffer moves while growing; a pointer would not.
        data.lightsOffset = m_LightBlocks.GetUsedSize();

        const bool lightmapped = HasUsableLightmap(lightmaps, object.lightmapIndex);
        IntShader* intShader = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
        if (intShader == nullptr)
            continue;
        const int subShaderIndex =
            intShader->GetSubShaderForPath(lightmapped ? kShaderPathVertexLitLightmapped : kShaderPathVertexLit);
        if (subShaderIndex < 0 || subShaderIndex >= intShader->GetSubShaderCount())
            continue;
        data.subShaderIndex = subShaderIndex;
        FindVertexLightsForObject(lightManager, visible, lightmapped, m_LightBlocks, m_LightScratch);
        // The scratch space serves one object at a time and is reused for the next.
        m_LightScratch.Rewind();

        const PassChoice choice = {softVegetation, lightmapped, useRGBM, true, false};
        BuildUsablePassWords(intShader->GetSubShader(subShaderIndex), choice, kVertexLitPassWordLayout,
                             m_PassWords);
        AppendPassRecords(m_Passes, i, m_PassWords);
    }

    if (opaque)
        SortVertexLitPassesOpaque(m_Passes.data(), m_Passes.size(), objects.data());
    else
    {
        SortVertexLitPassesTransparent(m_Passes.data(), m_Passes.size(), objects.data());
        // Runs that depth alone resolves go nearest first (ForwardPassSort.h).
        forwardsort::ReverseDepthResolvedRecordRuns(m_Passes.data(), m_Passes.size(), objects.data(),
                                                    m_ObjectData.data(), kVertexLitPassMultiple);
    }
}

// Runs on what PreparePasses left behind. A record either starts a batch, with full lightmap,
// light and pass set-up, or joins the current one and is merely added.
void VertexLitRenderLoop::DrawPasses(bool deviceFlag)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr || m_Context == nullptr)
        return;
    RenderLoopContext& context = *m_Context;
    RenderObjectList& objects = *m_Objects;

    m_CameraRenderables.Begin();
    device->SetViewMatrix(context.m_ViewMatrix);
    VertexLitBatchState batchState;
    int reuseCount = 0;
    int currentQueue = context.m_FirstQueue;
    // Outlives each iteration because objects joining a batch reuse the channels from its last
    // pass set-up.
    const ChannelAssignments* channels = nullptr;
    m_BatchStarts = 0;
    device->SetDeviceFlagC(deviceFlag ? 1 : 0);
    SetCombinerReuse();
    RenderSettings* settings = GetRenderSettings();
    const LightmapSettings* lightmaps = GetLightmapSettings();

    for (const VertexLitPassRecord& pass : m_Passes)
    {
        const RenderObjectRecord& object = objects[static_cast<size_t>(pass.objectIndex)];
        const ForwardObjectData& data = m_ObjectData[static_cast<size_t>(pass.objectIndex)];
        const VertexLightsBlock& block = *m_LightBlocks.GetPointer<VertexLightsBlock>(data.lightsOffset);
        const VisibleRendererRecord& visible = *object.visibleRecord;
        BaseRenderer& renderer = *visible.renderer;

        // On going from queue 2000 to 2450, the pending batch is drawn first, then the camera
        // renderables with keys up to and including 2450, then the objects of 2450. The flush
        // keeps earlier objects from landing after those renderables, which also run with combiner
        // reuse off.
        if (object.queueIndex > currentQueue)
        {
            m_Batch.Flush();
            ClearCombinerReuse();
            if (!context.m_SkipCameraRenderables)
                m_CameraRenderables.DrawUpTo(context.m_FirstQueue, object.queueIndex, true);
            SetCombinerReuse();
            reuseCount = 0;
            currentQueue = object.queueIndex;
        }

        const bool staticBatched = renderer.GetStaticBatchIndex() != 0;
        const int passIndex = pass.GetPassIndex();
        VertexLitBatchState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = visible.transformInfo.transformType;
        state.invScale = data.invScale;
        state.lodFade = data.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShaderIndex = data.subShaderIndex;
        state.passIndex = passIndex;
        state.lights = &block;
        state.lightmapIndex = object.lightmapIndex;
        // Static-batched renderers get scale 1 and offset 0 in place of their own tiling, so
        // differing tilings do not split their batch.
        state.lightmapScaleOffset = staticBatched ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();

        // The combiners of another lightmap must not be taken for this one's.
        if (state.lightmapIndex != batchState.lightmapIndex)
            device->ClearTextureCombinerCache();

        // Suppose A starts a batch, B has equal state and C differs: B raises reuseCount to 1 and
        // is only added, then C flushes A and B and resets it to 0. A pass word with the multiple
        // bit starts a batch each time unless the renderer is static-batched.
        if ((!staticBatched && (pass.passWord & kVertexLitPassMultiple) != 0) || state != batchState)
        {
            m_Batch.Flush();
            batchState = state;
            reuseCount = 0;
            ++m_BatchStarts;
        }
        else
            ++reuseCount;

        // The device holds an identity matrix here; each object's own matrix travels with it into
        // the batch.
        device->SetWorldMatrix(Matrix4x4f());
        if (settings != nullptr)
            settings->SetupAmbient();
        SetupLODFade(*device, data.lodFade, data.invScale);

        // Overrides change the material's sheet for this object alone, so it leaves the batch and
        // goes through the full set-up below. Clearing the remembered material keeps the next
        // object from being matched to this state.
        if (ApplyRendererOverrides(renderer, *object.material, passIndex))
        {
            m_Batch.Flush();
            reuseCount = 0;
            batchState.material = nullptr;
        }
        else if (reuseCount > 0)
        {
            // Null channels mean the batch's pass could not be set, so its followers are dropped
            // along with its first object.
            if (channels != nullptr)
                m_Batch.Add(&renderer, object.subsetIndex, channels, visible.transformInfo.worldMatrix,
                            visible.transformInfo.transformType);
            continue;
        }

        // Reached only by the first object of a batch or by one with overrides; the others have
        // already continued.
        if (lightmaps != nullptr)
            SetupLightmapShaderState(*lightmaps, object.lightmapIndex, state.lightmapScaleOffset, true);
        SetupVertexLights(block.lightCount, block.GetLights());
        channels = object.material->SetPassWithShader(passIndex, object.shader, data.subShaderIndex);
        if (channels != nullptr)
            m_Batch.Add(&renderer, object.subsetIndex, channels, visible.transformInfo.worldMatrix,
                        visible.transformInfo.transformType);
    }

    // The last batch has no successor to flush it, and it must be drawn before the combiner and
    // device flags are put back.
    m_Batch.Flush();
    ClearCombinerReuse();
    device->SetDeviceFlagC(0);
    device->SetViewMatrix(context.m_ViewMatrix);
    // Draws what the queue changes left over. The limit is exclusive: with a last queue of 2501,
    // key 2500 is still drawn and 2501 is not.
    if (!context.m_SkipCameraRenderables)
        m_CameraRenderables.DrawUpTo(context.m_FirstQueue, context.m_LastQueue, false);
    m_CameraRenderables.End();
}
