/*
 * Draws a list of visible objects with forward lighting, in two stages that share the loop's
 * member arrays. PreparePasses chooses a subshader and a light block for each object, gathers the
 * lights that need shadow maps, and fills a sorted list of pass records. DrawPasses then renders
 * those shadow maps, walks the records in order and merges neighbours with equal state into
 * batches. It must follow PreparePasses, whose context and object list are kept by pointer and
 * have to stay alive until drawing ends. The free functions supply the comparisons that decide
 * batching, the packing of usable passes into words, and the shader parameters for shadow
 * receivers.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/Camera/RenderLoops/IntroSort.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/RendererOverrides.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
// RenderSettings.h reads Texture2D without including it.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "core-math/AABB.h"

namespace
{
// Replaceable step that renders one light's shadow map. Null means no real-time shadows:
// PreparePasses then gathers no shadowed lights and RenderLightShadowMap returns null.
RenderShadowMapFunc gRenderShadowMap = &RenderShadowMapForLoop;
const size_t kRendererPrefetchDistance = 8;
// Tells BuildUsablePassWords where the pass index, light mode and the two flags go; DrawPasses
// unpacks the same bits through the pass record.
const PassWordLayout kForwardPassWordLayout = {kForwardPassIndexMask, kForwardPassLightModeShift,
                                               kForwardPassFirst, kForwardPassMultiple};

// Real-time shadows are built in while a shadow-map step is installed.
bool BuildHasShadows()
{
    return gRenderShadowMap != nullptr;
}

// Compares by content, so two objects with separate blocks can still share a batch when they are
// lit alike. Lights are compared by pointer and in order: the same two lights listed the other way
// round count as different.
bool SameLightsBlock(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->addLightCount != b->addLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
    // Additional and vertex lights lie in one array, so a single loop over the sum of both counts
    // covers them. The counts were matched above, so the index is valid for both blocks.
    const int count = a->addLightCount + a->vertexLightCount;
    for (int i = 0; i < count; ++i)
        if (a->GetLights()[i] != b->GetLights()[i])
            return false;
    // A bitwise comparison with no tolerance: the smallest difference in ambient or probe lighting
    // separates the blocks.
    if (std::memcmp(a->shCoefficients, b->shCoefficients, sizeof(a->shCoefficients)) != 0)
        return false;
    return std::fabs(a->lastAddLightFade - b->lastAddLightFade) <= 0.000001f;
}

// -1 marks an ID not looked up yet.
int gShadowMapTextureID = -1;

ShaderPropertyID GetShadowMapTextureID()
{
    if (gShadowMapTextureID == -1)
        gShadowMapTextureID = Glazework::PropertyNameToID("_ShadowMapTexture");
    return gShadowMapTextureID;
}

// Returns null when there are no quality settings; callers then use zero pixel lights and no
// shadows.
const QualitySetting* GetCurrentQuality()
{
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}
} // namespace

// Makes an inverted, empty box: with min at +infinity and max at -infinity, the first Encapsulate
// takes over the given box exactly, with no special case for the first one.
void MinMaxAABB::Reset()
{
    const float inf = std::numeric_limits<float>::infinity();
    min = Vector3f(inf, inf, inf);
    max = Vector3f(-inf, -inf, -inf);
}

void MinMaxAABB::Encapsulate(const AABB& box)
{
    const Vector3f lo = box.GetMin();
    const Vector3f hi = box.GetMax();
    min = Vector3f(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = Vector3f(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
}

// Grows the box by the amount on both sides of each axis. A flat receiver with y from 0 to 0
// becomes -0.01 to 0.01 for an amount of 0.01, so it gains some thickness. An empty box stays
// empty, as its infinities do not change.
void MinMaxAABB::Expand(float amount)
{
    min -= Vector3f(amount, amount, amount);
    max += Vector3f(amount, amount, amount);
}

// Tells whether two draws can share the state that does not depend on the light mode. Identities
// must match exactly, while the scale and the LOD fade have a tolerance.
bool SameLoopBatchState(const LoopBatchState& a, const LoopBatchState& b)
{
    if (a.rendererType != b.rendererType || a.transformType != b.transformType || a.material != b.material ||
        a.shader != b.shader)
        return false;
    if (a.subShaderIndex != b.subShaderIndex || a.passIndex != b.passIndex)
        return false;
    // Fades up to 1/16 apart are treated as equal: 0.50 and 0.55 may share a batch, 0.50 and 0.60
    // may not.
    if (std::fabs(a.invScale - b.invScale) > 0.000001f || std::fabs(a.lodFade - b.lodFade) > 0.0625f)
        return false;
    if (a.lightmapIndex != b.lightmapIndex)
        return false;
    return a.lightmapScaleOffset.x == b.lightmapScaleOffset.x && a.lightmapScaleOffset.y == b.lightmapScaleOffset.y &&
           a.lightmapScaleOffset.z == b.lightmapScaleOffset.z && a.lightmapScaleOffset.w == b.lightmapScaleOffset.w;
}

// Adds the light mode, shadow reception and lights to the shared comparison, with the cheap
// integer tests first and the light blocks last.
bool operator==(const ForwardBatchState& a, const ForwardBatchState& b)
{
    if (&a == &b)
        return true;
    if (a.lightMode != b.lightMode || a.receiveShadows != b.receiveShadows)
        return false;
    if (!SameLoopBatchState(a, b))
        return false;
    // A state without a light block equals nothing but itself, so one that has no lights yet
    // cannot absorb a draw.
    return a.lights != nullptr && b.lights != nullptr && SameLightsBlock(a.lights, b.lights);
}

// Decides whether a pass is drawn for an object. The soft vegetation requirement is checked first
// and so applies to the vertex-lit fallback too. Otherwise base and always passes qualify, and an
// additive pass does so just when the object has additional lights, since it is drawn once for
// each of them.
bool IsForwardPassUsable(bool softVegetation, uint32_t requiredOptions, int lightMode, bool lightmapped, bool useRGBM,
                         bool vertexLitFallback, bool hasAdditionalLights)
{
    if ((requiredOptions & 1u) != 0 && !softVegetation)
        return false;
    // The fallback draws as the vertex-lit loop would.
    if (vertexLitFallback)
        return IsVertexLitPassUsable(softVegetation, requiredOptions, lightMode, lightmapped, useRGBM);
    switch (lightMode)
    {
    case Glazework::kLightModeAlways:
    case Glazework::kLightModeForwardBase:
        return true;
    case Glazework::kLightModeForwardAdd:
        return hasAdditionalLights;
    default:
        return false;
    }
}

bool PassChoice::IsUsable(uint32_t requiredOptions, int lightMode) const
{
    return IsForwardPassUsable(softVegetation, requiredOptions, lightMode, lightmapped, useRGBM, vertexLit,
                               hasAdditionalLights);
}

// Packs the usable passes of a subshader into one word each, in pass order. With a base pass 0 and
// an additive pass 1 on an object with additional lights, two words result: the first carries the
// first flag and both carry the multiple flag. Without additional lights only pass 0 remains, with
// the first flag alone. The list ends up empty if no pass qualifies.
void BuildUsablePassWords(const SubShader& subShader, const PassChoice& choice, const PassWordLayout& layout,
                          dynamic_array<uint32_t>& words)
{
    words.resize_uninitialized(0);
    const int validPasses = subShader.GetValidPassCount();
    int usable = 0;
    // Counting comes before packing because the first word already has to say whether others
    // follow. It stops at two, as more makes no difference to the flag.
    for (int p = 0; p < validPasses && usable < 2; ++p)
    {
        const uint32_t word = subShader.GetPass(p)->GetLightMode();
        // Bit 0 of the word holds the option requirement and bits 16 to 23 the light mode.
        if (choice.IsUsable(word & 1u, static_cast<int>((word >> 16) & 0xFF)))
            ++usable;
    }
    bool first = true;
    // A pass index above the mask would spill into the neighbouring bits, so the loop ends there.
    for (int p = 0; p < validPasses && p <= static_cast<int>(layout.indexMask); ++p)
    {
        const uint32_t word = subShader.GetPass(p)->GetLightMode();
        const int lightMode = static_cast<int>((word >> 16) & 0xFF);
        if (!choice.IsUsable(word & 1u, lightMode))
            continue;
        uint32_t passWord = static_cast<uint32_t>(p);
        // A negative shift means the layout has no room for the light mode, and it is left out.
        if (layout.lightModeShift >= 0)
            passWord |= static_cast<uint32_t>(lightMode) << layout.lightModeShift;
        if (first)
            passWord |= layout.firstBit;
        if (usable >= 2)
            passWord |= layout.multipleBit;
        words.push_back(passWord);
        first = false;
    }
}

void SortForwardPassesOpaque(ForwardPassRecord* passes, size_t count, const RenderObjectRecord* objects)
{
    forwardsort::SortPasses<forwardsort::OpaqueOrder, forwardsort::ForwardPassKeys>(passes, count, objects);
}

void SortForwardPassesTransparent(ForwardPassRecord* passes, size_t count, const RenderObjectRecord* objects)
{
    forwardsort::SortPasses<forwardsort::TransparentOrder, forwardsort::ForwardPassKeys>(passes, count,
                                                                                         objects);
}

// Installs the shadow-map step for all loops, since the pointer is shared by the whole process.
// Passing null turns real-time shadows off from the next PreparePasses on.
void SetRenderShadowMapFunc(RenderShadowMapFunc func)
{
    gRenderShadowMap = func;
}

// Publishes what a shader needs to sample a shadow map: the matrix, the texture, the fade values
// and four sampling offsets. Call it before setting the pass that uses them. With a null map
// everything but the offsets is still written, and the offsets keep their former values.
void SetupShadowReceiverParameters(const Camera& camera, RenderTexture* shadowMap, const Matrix4x4f& worldToShadow,
                                   bool dualLightmaps, float shadowStrength)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& params = device->GetBuiltinParamValues();
    params.SetMatrixParam(kShaderMatWorldToShadow, worldToShadow);
    if (Glazework::PropertySheet* global = Glazework::GetGlobalProperties())
        global->SetTexture(GetShadowMapTextureID(), shadowMap);
    Vector4f shadowData, fadeCenterAndType;
    CalculateLightShadowFade(camera, shadowStrength, shadowData, fadeCenterAndType);
    // The lightmap fade takes the values before the next step clears z and w, so these two uploads
    // must stay in this order.
    params.SetVectorParam(kShaderVecLightmapFade, shadowData);
    if (dualLightmaps)
        shadowData.z = shadowData.w = 0.0f;
    params.SetVectorParam(kShaderVecLightShadowData, shadowData);
    params.SetVectorParam(kShaderVecShadowFadeCenterAndType, fadeCenterAndType);
    if (shadowMap == nullptr)
        return;
    const float w = static_cast<float>(shadowMap->GetDataWidth());
    const float h = static_cast<float>(shadowMap->GetDataHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    // The four offsets point half a texel diagonally from the sample, one per quadrant. For a map
    // 1024 texels wide the x offset is 0.5 / 1024, about 0.000488. The size check above keeps
    // these divisions from dividing by zero.
    params.SetVectorParam(kShaderVecShadowOffsets0 + 0, Vector4f(-0.5f / w, -0.5f / h, 0.0f, 0.0f));
    params.SetVectorParam(kShaderVecShadowOffsets0 + 1, Vector4f(0.5f / w, -0.5f / h, 0.0f, 0.0f));
    params.SetVectorParam(kShaderVecShadowOffsets0 + 2, Vector4f(-0.5f / w, 0.5f / h, 0.0f, 0.0f));
    params.SetVectorParam(kShaderVecShadowOffsets0 + 3, Vector4f(0.5f / w, 0.5f / h, 0.0f, 0.0f));
}

// The null context makes DrawPasses return early until PreparePasses has run.
ForwardRenderLoop::ForwardRenderLoop()
    : m_Context(nullptr), m_Objects(nullptr), m_ObjectData(kMemDynamicArray), m_Passes(kMemDynamicArray),
      m_ShadowedLights(kMemDynamicArray), m_ShadowRangeObjects(kMemDynamicArray),
      m_BatchStarts(0)
{
}

// The reference points into the buffer that PreparePasses rewinds, so it must not be held across
// the next call. The index is the object's place in the list given to the last PreparePasses.
const ForwardLightsBlock& ForwardRenderLoop::GetLightsBlock(int objectIndex) const
{
    return *m_LightBlocks.GetPointer<ForwardLightsBlock>(m_ObjectData[static_cast<size_t>(objectIndex)].lightsOffset);
}

// Runs both stages for one list. The shadow light found by the first stage is handed to the
// second, because the choice depends on the objects in the list.
void ForwardRenderLoop::PerformRendering(RenderLoopContext& context, RenderObjectList& objects, bool opaque,
                                         bool breakBatches, RenderTexture* givenShadowMap, bool deviceFlagRequest)
{
    Light* mainShadowLight = PreparePasses(context, objects, opaque);
    RenderTexture* target = context.GetCamera().GetTargetTexture();
    // Render textures carry no device flag of their own yet.
    const bool deviceFlag = deviceFlagRequest && target == nullptr;
    DrawPasses(mainShadowLight, givenShadowMap, context.m_ShadowCullData, breakBatches, deviceFlag);
}

// Builds the data for DrawPasses and returns the main light that needs a shadow map, or null. Each
// object gets an entry in m_ObjectData even when it has no subshader, so that the index in a pass
// record fits both that array and the object list.
Light* ForwardRenderLoop::PreparePasses(RenderLoopContext& context, RenderObjectList& objects, bool opaque)
{
    const QualitySetting* quality = GetCurrentQuality();
    const ShadowCullData& cullData = context.m_ShadowCullData;
    // Transparent lists gather no shadow lights, so their passes are drawn without real-time
    // shadows. The other conditions cover the build, the platform, the quality level and a shadow
    // distance of zero.
    const bool shadowsOn = opaque && BuildHasShadows() && CheckPlatformSupportsShadows() && quality != nullptr &&
                           quality->shadows != 0 && cullData.shadowDistance > 0.0f;

    m_Context = &context;
    m_Objects = &objects;
    // All results of the previous list are dropped here, so one loop object can serve many lists
    // in turn.
    m_ObjectData.resize_uninitialized(0);
    m_Passes.resize_uninitialized(0);
    m_ShadowedLights.resize_uninitialized(0);
    m_ShadowRangeObjects.resize_uninitialized(0);
    m_MainReceiverBounds.Reset();
    m_LightBlocks.Rewind();
    m_LightScratch.Rewind();

    const bool softVegetation = IsSoftVegetationEnabled();
    RenderSettings* settings = GetRenderSettings();
    const ColorRGBAf ambient =
        settings != nullptr ? settings->GetAmbientInActiveColorSpace() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // Without a light manager (no render settings loaded) nothing is lit but the ambient term.
    LightManager* existingManager = GetLightManagerPtr();
    std::unique_ptr<LightManager> noLights(existingManager == nullptr ? new LightManager() : nullptr);
    const LightManager& lightManager = existingManager != nullptr ? *existingManager : *noLights;
    const int pixelLightCount = quality != nullptr ? quality->pixelLightCount : 0;
    LightmapSettings* lightmaps = GetLightmapSettings();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const bool useRGBM = gGraphicsCaps.supportsRGBMLightmaps && gGraphicsCaps.maxTexUnits >= 3;
    const Matrix4x4f& view = context.m_ViewMatrix;

    // Neighbours mostly share a shader: its subshader depends only on it and on whether the object is
    // lightmapped, and its usable passes also on whether additional lights came.
    struct ShaderChoice
    {
        bool valid = false;
        const Shader* shader = nullptr;
        bool lightmapped = false;
        int subShaderIndex = -1;
        bool vertexLitFallback = false;
        const SubShader* subShader = nullptr;
        bool noAdditionalLights = true;
        // Indexed by whether the object has additional lights, in step with the two lists in
        // m_UsablePassWords.
        bool passesBuilt[2] = {false, false};
    } cache;

    Light* mainShadowLight = nullptr;
    const size_t count = objects.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Renderers lie apart in memory: ask for one a few objects ahead while this one is worked on.
        if (i + kRendererPrefetchDistance < count)
            __builtin_prefetch(objects[i + kRendererPrefetchDistance].visibleRecord->renderer);
        const RenderObjectRecord& object = objects[i];
        const VisibleRendererRecord& visible = *object.visibleRecord;
        BaseRenderer& renderer = *visible.renderer;
        const bool lightmapped = renderer.IsLightmapped();

        ForwardObjectData& data = m_ObjectData.push_back();
        data.invScale = visible.transformInfo.invScale;
        data.lodFade = visible.lodFade;
        data.subShaderIndex = -1;
        // Noted before FindForwardLightsForObject writes its block at the end of the buffer, so
        // this offset is where that block begins.
        data.lightsOffset = m_LightBlocks.GetUsedSize();

        // The remaining inputs, soft vegetation and RGBM support, are fixed for the whole loop and
        // need no place in the key. A list that alternates between two shaders rebuilds the choice
        // for each object.
        if (!cache.valid || object.shader != cache.shader || lightmapped != cache.lightmapped)
        {
            cache.valid = true;
            cache.shader = object.shader;
            cache.lightmapped = lightmapped;
            // The word lists belong to the former shader; clearing both marks makes them be
            // rebuilt when first needed.
            cache.passesBuilt[0] = cache.passesBuilt[1] = false;
            IntShader* intShader = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
            cache.vertexLitFallback = false;
            cache.subShaderIndex = -1;
            if (intShader != nullptr)
            {
                cache.subShaderIndex = intShader->GetSubShaderForPath(kShaderPathForward);
                if (cache.subShaderIndex == -1)
                {
                    // With no forward subshader, the object falls back to a vertex-lit one, picked
                    // by whether it is lightmapped. The index may still be -1 afterwards, and then
                    // the object gets no passes.
                    cache.vertexLitFallback = true;
                    cache.subShaderIndex = intShader->GetSubShaderForPath(lightmapped ? kShaderPathVertexLitLightmapped
                                                                                      : kShaderPathVertexLit);
                }
            }
            // The index test comes first, so a null intShader, which leaves the index at -1, is
            // not dereferenced.
            cache.subShader = cache.subShaderIndex >= 0 && cache.subShaderIndex < intShader->GetSubShaderCount()
                                  ? &intShader->GetSubShader(cache.subShaderIndex)
                                  : nullptr;
            cache.noAdditionalLights =
                !cache.vertexLitFallback && (cache.subShader == nullptr || !cache.subShader->HasForwardAddPass());
        }
        const bool vertexLitFallback = cache.vertexLitFallback;
        const SubShader* subShader = cache.subShader;
        const bool noAdditionalLights = cache.noAdditionalLights;
        data.subShaderIndex = cache.subShaderIndex;

        FindForwardLightsForObject(lightManager, visible, lightmapped, dualLightmaps, vertexLitFallback,
                                   pixelLightCount, noAdditionalLights, ambient, m_LightBlocks, m_LightScratch);
        // The scratch space is needed for one object only; rewinding it here keeps it from growing
        // with the list.
        m_LightScratch.Rewind();
        const ForwardLightsBlock& block = *m_LightBlocks.GetPointer<ForwardLightsBlock>(data.lightsOffset);

        if (shadowsOn && IsObjectWithinShadowRange(cullData, visible.transformInfo.worldAABB))
        {
            m_ShadowRangeObjects.push_back(static_cast<int32_t>(i));
            if (renderer.GetReceiveShadows())
            {
                Light* mainLight = block.mainLight;
                if (mainLight != nullptr && mainLight->GetShadowType() != kShadowNone)
                {
                    // Only one main light gets a shadow map: the first shadow-casting one met in
                    // list order. Receivers under a different main light do not widen the bounds,
                    // and DrawPasses draws their base pass without shadows.
                    if (mainShadowLight == nullptr)
                        mainShadowLight = mainLight;
                    if (mainLight == mainShadowLight)
                        m_MainReceiverBounds.Encapsulate(visible.transformInfo.worldAABB);
                }
                // Additional lights get shadow maps only when the shader's additive pass can use
                // them, which avoids rendering maps that nothing samples.
                if (subShader != nullptr && subShader->GetForwardAddShadows())
                {
                    for (int l = 0; l < block.addLightCount; ++l)
                    {
                        Light* light = block.GetAddLights()[l];
                        if (light->GetShadowType() == kShadowNone)
                            continue;
                        ShadowedLightRecord* found = nullptr;
                        for (ShadowedLightRecord& record : m_ShadowedLights)
                            if (record.light == light)
                                found = &record;
                        // Each light has one record however many objects it reaches; further
                        // receivers just widen its bounds.
                        if (found != nullptr)
                        {
                            found->receiverBounds.Encapsulate(visible.transformInfo.worldAABB);
                            continue;
                        }
                        if (light->GetType() != Light::kLightDirectional)
                        {
                            const Vector3f p = light->GetWorldPosition();
                            const float viewZ =
                                view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
                            // Leaves out lights whose whole range lies beyond the shadow distance.
                            // The view looks down negative z, so -viewZ is the distance ahead.
                            // With a shadow distance of 50, a light 70 ahead with range 15 is
                            // skipped, as 50 < 55, while range 25 keeps it, as 50 is not below 45.
                            // A skipped light still shines, but without shadows.
                            if (cullData.shadowDistance < -viewZ - light->GetRange())
                                continue;
                        }
                        ShadowedLightRecord& record = m_ShadowedLights.push_back();
                        record.worldToShadow = Matrix4x4f();
                        record.receiverBounds.Reset();
                        record.receiverBounds.Encapsulate(visible.transformInfo.worldAABB);
                        record.light = light;
                        record.shadowMap = nullptr;
                    }
                }
            }
        }

        const bool hasAdditionalLights = block.addLightCount != 0;
        // The object keeps its data entry and light block but adds no pass records, so nothing is
        // drawn for it.
        if (subShader == nullptr)
            continue;
        dynamic_array<uint32_t>& words = m_UsablePassWords[hasAdditionalLights ? 1 : 0];
        if (!cache.passesBuilt[hasAdditionalLights ? 1 : 0])
        {
            cache.passesBuilt[hasAdditionalLights ? 1 : 0] = true;
            const PassChoice choice = {softVegetation, lightmapped, useRGBM, vertexLitFallback,
                                       hasAdditionalLights};
            BuildUsablePassWords(*subShader, choice, kForwardPassWordLayout, words);
        }
        AppendPassRecords(m_Passes, i, words);
    }

    if (opaque)
        SortForwardPassesOpaque(m_Passes.data(), m_Passes.size(), objects.data());
    else
    {
        // The sort has to come first, as the reversal below works on runs of neighbouring records.
        SortForwardPassesTransparent(m_Passes.data(), m_Passes.size(), objects.data());
        // Runs that depth alone resolves go nearest first (ForwardPassSort.h).
        forwardsort::ReverseDepthResolvedRecordRuns(m_Passes.data(), m_Passes.size(), objects.data(),
                                                    m_ObjectData.data(), kForwardPassMultiple);
    }
    return mainShadowLight;
}

// Renders the shadow maps, draws the sorted records and restores the scissor state. Additive
// passes are drawn at once, light by light; other passes go through m_Batch, which has to be
// flushed before state it depends on changes.
void ForwardRenderLoop::DrawPasses(Light* mainShadowLight, RenderTexture* givenShadowMap,
                                   const ShadowCullData& cullDataIn, bool breakBatches, bool deviceFlag)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr || m_Context == nullptr)
        return;
    RenderLoopContext& context = *m_Context;
    Camera& camera = context.GetCamera();
    RenderObjectList& objects = *m_Objects;

    m_CameraRenderables.Begin();
    SetNoShadowsKeywords();
    int savedScissor[4];
    device->GetScissorRect(savedScissor);
    const bool savedScissorEnabled = device->IsScissorEnabled();

    const ShadowCullData cullData = cullDataIn;
    const QualitySetting* quality = GetCurrentQuality();
    const bool soft = !gGraphicsCaps.DisableSoftShadows() && quality != nullptr && quality->shadows >= 2 &&
                      cullData.shadowDistance > 0.0f;
    LightmapSettings* lightmaps = GetLightmapSettings();
    const bool dualLightmapsInForward =
        lightmaps != nullptr && lightmaps->UsesDualLightmapsInForward();

    RenderTexture* mainShadowMap = nullptr;
    Matrix4x4f mainWorldToShadow;
    // Worked out before any map is rendered, so the camera's target is set up again below even if
    // every map comes back null.
    const bool shadowsUsed = mainShadowLight != nullptr || !m_ShadowedLights.empty();
    if (mainShadowLight != nullptr)
    {
        if (givenShadowMap != nullptr)
            mainShadowMap = givenShadowMap;
        else
        {
            // The small margin gives flat receivers a volume and keeps surfaces on the border
            // inside the bounds.
            m_MainReceiverBounds.Expand(0.01f);
            mainShadowMap = RenderLightShadowMap(cullData, *mainShadowLight, mainWorldToShadow, m_MainReceiverBounds,
                                                 soft, dualLightmapsInForward);
            if (mainShadowMap == nullptr)
                mainShadowLight = nullptr;
        }
    }
    for (ShadowedLightRecord& record : m_ShadowedLights)
    {
        record.receiverBounds.Expand(0.01f);
        record.shadowMap =
            RenderLightShadowMap(cullData, *record.light, record.worldToShadow, record.receiverBounds, soft, false);
    }
    if (shadowsUsed)
    {
        // Shadow maps are drawn into their own targets, so the camera's target is bound again
        // before any object is drawn.
        camera.SetupRender(kRenderFlagSetRenderTarget);
        SetNoShadowsKeywords();
    }

    device->SetViewMatrix(context.m_ViewMatrix);
    device->SetDeviceFlagC(deviceFlag ? 1 : 0);
    RenderSettings* settings = GetRenderSettings();
    ForwardBatchState batchState;
    int currentQueue = context.m_FirstQueue;
    int reuseCount = 0;
    // Kept across records: a pass that joins a batch uses the channels found when the batch began.
    // If setting the pass gave null, the joined passes are skipped as well.
    const ChannelAssignments* channels = nullptr;
    m_BatchStarts = 0;
    const Rectf& viewport = context.m_RenderRect;
    const bool intoTexture = RenderTexture::GetActive() != nullptr;

    for (const ForwardPassRecord& pass : m_Passes)
    {
        const RenderObjectRecord& object = objects[static_cast<size_t>(pass.objectIndex)];
        const ForwardObjectData& data = m_ObjectData[static_cast<size_t>(pass.objectIndex)];
        const ForwardLightsBlock& block = *m_LightBlocks.GetPointer<ForwardLightsBlock>(data.lightsOffset);
        const VisibleRendererRecord& visible = *object.visibleRecord;
        BaseRenderer& renderer = *visible.renderer;

        if (object.queueIndex > currentQueue)
        {
            // Pending objects must reach the device before the camera's renderables of the queues
            // in between, or the queue order would be broken.
            m_Batch.Flush();
            if (!context.m_SkipCameraRenderables)
                m_CameraRenderables.DrawUpTo(context.m_FirstQueue, object.queueIndex, true);
            currentQueue = object.queueIndex;
        }

        const bool staticBatched = renderer.GetStaticBatchIndex() != 0;
        const int lightMode = pass.GetLightMode();
        const int passIndex = pass.GetPassIndex();
        ForwardBatchState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = visible.transformInfo.transformType;
        state.invScale = data.invScale;
        state.lodFade = data.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShaderIndex = data.subShaderIndex;
        state.lightMode = lightMode;
        state.passIndex = passIndex;
        state.lights = &block;
        const bool receives = shadowsUsed && renderer.GetReceiveShadows() &&
                              IsObjectWithinShadowRange(cullData, visible.transformInfo.worldAABB);
        state.receiveShadows = receives ? 1 : 0;
        state.lightmapIndex = object.lightmapIndex;
        // Static-batched renderers all get the neutral scale and offset, so this field cannot keep
        // them out of a shared batch.
        state.lightmapScaleOffset = staticBatched ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();

        // Decides whether this record can join the open batch. Additive passes always start anew
        // because each is drawn once per light. Objects with several passes, a requested break,
        // and shadow casters while a main map exists do so too unless static-batched. Beyond that,
        // any difference in state starts a new batch.
        const bool newBatch = (!staticBatched && ((pass.passWord & kForwardPassMultiple) != 0 || breakBatches)) ||
                              lightMode == Glazework::kLightModeForwardAdd ||
                              (mainShadowMap != nullptr && !staticBatched && renderer.GetCastShadows()) ||
                              state != batchState;
        if (newBatch)
        {
            m_Batch.Flush();
            batchState = state;
            // Zero marks the first record of a batch, the one that sets up lights, lightmap and
            // pass below; later records rely on that setup.
            reuseCount = 0;
            ++m_BatchStarts;
        }
        else
            ++reuseCount;

        if (settings != nullptr)
            settings->SetupAmbient();
        SetupLODFade(*device, data.lodFade, data.invScale);

        if (ApplyRendererOverrides(renderer, *object.material, passIndex))
        {
            m_Batch.Flush();
            // The overrides hold for this renderer alone. A cleared material cannot match the next
            // record, which therefore starts its own batch, and the zero count makes this record
            // run the full setup again.
            batchState.material = nullptr;
            reuseCount = 0;
        }

        if (lightMode == Glazework::kLightModeForwardAdd)
        {
            for (int l = 0; l < block.addLightCount; ++l)
            {
                Light* light = block.GetAddLights()[l];
                // Only the last light is dimmed by the block's fade. With three additional lights,
                // the first two are drawn at 1.0 and the third at lastAddLightFade.
                const float fade = l == block.addLightCount - 1 ? block.lastAddLightFade : 1.0f;
                SetupForwardAddLight(light, fade);
                const bool directional = light->GetType() == Light::kLightDirectional;
                // A light with limited range touches just part of the screen, so drawing is
                // clipped to its rectangle. A directional light has no such bound.
                if (!directional)
                    SetLightScissorRect(light->GetScreenRect(), viewport, intoTexture, *device);
                bool shadowsSet = false;
                if (receives && light->GetShadowType() != kShadowNone)
                {
                    for (const ShadowedLightRecord& record : m_ShadowedLights)
                    {
                        // A light whose map could not be rendered has a record with a null map,
                        // and is drawn without shadows.
                        if (record.light != light || record.shadowMap == nullptr)
                            continue;
                        SetupShadowReceiverParameters(camera, record.shadowMap, record.worldToShadow, false,
                                                      light->GetShadows().m_Strength);
                        SetShadowsKeywords(light->GetType(), light->GetShadowType(), directional, soft);
                        shadowsSet = true;
                        break;
                    }
                }
                // Set once per light, after the light, shadow parameters and keywords are in
                // place, so that the pass is set up with this light's values.
                const ChannelAssignments* applied =
                    object.material->SetPassWithShader(passIndex, object.shader, data.subShaderIndex);
                if (applied != nullptr)
                {
                    SetObjectMatrixOnDevice(visible.transformInfo.worldMatrix, visible.transformInfo.transformType);
                    renderer.Render(object.subsetIndex, *applied);
                }
                // Undone for each light, so that an unshadowed light after a shadowed one does not
                // inherit its keywords.
                if (shadowsSet)
                    SetNoShadowsKeywords();
                if (!directional)
                    SetOrDisableScissor(savedScissorEnabled, savedScissor, *device);
            }
            continue;
        }

        // Everything in this block is shared by the whole batch, which is why the state comparison
        // has to cover whatever is set here from the object.
        if (reuseCount == 0)
        {
            if (lightMode == Glazework::kLightModeForwardBase)
            {
                device->SetWorldMatrix(Matrix4x4f());
                SetupForwardBaseLights(block);
                if (lightmaps != nullptr)
                    SetupLightmapShaderState(*lightmaps, object.lightmapIndex, state.lightmapScaleOffset, false);
                // The map belongs to one light, so a receiver with another main light must not
                // sample it.
                if (receives && mainShadowMap != nullptr && block.mainLight == mainShadowLight &&
                    mainShadowLight != nullptr)
                {
                    SetupShadowReceiverParameters(camera, mainShadowMap, mainWorldToShadow, false,
                                                  mainShadowLight->GetShadows().m_Strength);
                    SetShadowsKeywords(mainShadowLight->GetType(), mainShadowLight->GetShadowType(), true, soft);
                }
            }
            else if (lightMode >= Glazework::kLightModeVertex && lightMode <= Glazework::kLightModeVertexLMRGBM)
            {
                device->SetWorldMatrix(Matrix4x4f());
                if (lightmaps != nullptr)
                    SetupLightmapShaderState(*lightmaps, object.lightmapIndex, state.lightmapScaleOffset, true);
                SetupVertexLights(block.vertexLightCount, block.GetVertexLights());
            }
            else
            {
                // Passes outside the lit modes get no lights and zero ambient coefficients, so
                // that nothing is left over from the batch before.
                device->DisableLights(0);
                const float zero[kSHCoefficientCount] = {};
                SetSHConstants(zero);
                if (lightmaps != nullptr)
                    SetupLightmapShaderState(*lightmaps, object.lightmapIndex, state.lightmapScaleOffset, false);
            }
            channels = object.material->SetPassWithShader(passIndex, object.shader, data.subShaderIndex);
        }
        if (channels != nullptr)
        {
            m_Batch.Add(&renderer, object.subsetIndex, channels, visible.transformInfo.worldMatrix,
                        visible.transformInfo.transformType);
            // The pass has been set with the shadow keywords on; turning them off here gives the
            // next batch a neutral start.
            if (lightMode == Glazework::kLightModeForwardBase)
                SetNoShadowsKeywords();
        }
    }

    // The last batch may still sample the shadow maps, so it has to be drawn before they are
    // released below.
    m_Batch.Flush();
    SetNoShadowsKeywords();
    SetOrDisableScissor(savedScissorEnabled, savedScissor, *device);
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (buffers != nullptr)
    {
        // A map given by the caller is left alone; only those taken in this call go back to the
        // pool.
        if (mainShadowMap != nullptr && mainShadowMap != givenShadowMap)
            buffers->ReleaseTemporaryBuffer(mainShadowMap);
        for (ShadowedLightRecord& record : m_ShadowedLights)
            if (record.shadowMap != nullptr)
            {
                buffers->ReleaseTemporaryBuffer(record.shadowMap);
                record.shadowMap = nullptr;
            }
    }
    // Covers the queues after the last object drawn. For an empty pass list it draws the whole
    // range.
    if (!context.m_SkipCameraRenderables)
        m_CameraRenderables.DrawUpTo(context.m_FirstQueue, context.m_LastQueue, false);
    m_CameraRenderables.End();
    device->SetDeviceFlagC(0);
    // The camera's renderables may have set a view of their own, so the loop's view matrix is put
    // back for whatever draws next.
    device->SetViewMatrix(context.m_ViewMatrix);
}

// Renders the map for one light and returns it, or null when there is no shadow step or it fails.
// The matrix is written only on success, so the caller's value survives a failure. The map belongs
// to the caller, and DrawPasses releases it after drawing.
RenderTexture* ForwardRenderLoop::RenderLightShadowMap(const ShadowCullData& cullData, Light& light,
                                                       Matrix4x4f& outWorldToShadow, const MinMaxAABB& receiverBounds,
                                                       bool soft, bool dualLightmaps)
{
    GfxDevice* device = GetGraphicsDevice();
    SetShadowsKeywords(light.GetType(), light.GetShadowType(), false, soft);
    if (device != nullptr && m_Context != nullptr)
        device->SetViewMatrix(m_Context->m_ViewMatrix);
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    RenderTexture* shadowMap =
        gRenderShadowMap != nullptr ? gRenderShadowMap(cullData, receiverBounds, !dualLightmaps, light, worldToShadow)
                                    : nullptr;
    // The step fills one matrix per cascade; receivers in this loop are given the first.
    if (shadowMap != nullptr)
        outWorldToShadow = worldToShadow[0];
    if (gGraphicsCaps.hasScreenSpaceShadows && shadowMap != nullptr && light.GetType() == Light::kLightDirectional)
    {
        // This way out leaves the shadow keywords on, and DrawPasses switches them off once all
        // maps are done.
        SetShadowsKeywords(light.GetType(), light.GetShadowType(), false, soft);
        return CollectScreenSpaceShadows(shadowMap, light, worldToShadow, cullData.splitDistances, cullData.splitSpheres,
                                         soft, dualLightmaps);
    }
    SetNoShadowsKeywords();
    return shadowMap;
}

// Returns the map it was given, so the caller has the same single buffer to release on either
// path.
RenderTexture* ForwardRenderLoop::CollectScreenSpaceShadows(RenderTexture* shadowMap, Light&, const Matrix4x4f[4],
                                                            const float[5], const Vector4f[4], bool, bool)
{
    // No device in this engine collects shadows in screen space (both clear hasScreenSpaceShadows), and the
    // collector needs the shadow-map code; the light's own map is sampled directly.
    return shadowMap;
}
