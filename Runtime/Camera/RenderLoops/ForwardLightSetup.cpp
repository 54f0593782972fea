/*
 * Chooses and ranks the lights that reach one object, splits them by cost, and hands the result to
 * the graphics device. CollectLightCandidates gathers scored candidates in a scratch block,
 * strongest first. FindForwardLightsForObject sorts these into a main light, additional lights,
 * vertex lights and spherical harmonics (SH), while FindVertexLightsForObject keeps just the
 * strongest few. Both append a variable-sized block to lightBlocks and rewind the scratch, so the
 * two memory blocks must be different ones. The Setup functions later read such blocks and write
 * the device's built-in shader values, which keep their contents from one object to the next.
 */
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "core-math/ColorSpace.h"
#include "core-math/Intersection.h"

namespace
{
// Added for important lights and subtracted for unimportant ones, so the render mode outweighs
// ordinary brightness: a white directional light of intensity 1 without shadows scores 1, or 1001
// when important and -999 when not.
const float kRenderModeScoreOffset = 1000.0f;
// Score distance at which CandidateFade gives up. It equals the render mode offset, so neighbours
// from different render modes usually do not fade into each other: scores 1001, 1 and 0.5 span
// 1000.5 and give no fade.
const float kFadeScoreRange = 1000.0f;
// The renderer kind that never samples light probes.
const int kRendererTypeWithoutProbes = 8;

float Luminance(const ColorRGBAf& color)
{
    // The weights add up to 1, so white of strength 1 scores exactly 1.
    return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
}

// Red, green and blue of the light's colour in the active colour space; alpha as stored.
ColorRGBAf ColorInActiveSpace(const Light& light)
{
    ColorRGBAf color = light.GetColor();
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        color.r = Halvo::GammaToLinearSpace(color.r);
        color.g = Halvo::GammaToLinearSpace(color.g);
        color.b = Halvo::GammaToLinearSpace(color.b);
    }
    return color;
}

// The light's rotation applied to (0, 0, -1): minus the third row of the world-to-light rotation.
Vector3f LightForward(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    return Vector3f(-worldToLight.Get(2, 0), -worldToLight.Get(2, 1), -worldToLight.Get(2, 2));
}

// An unset cookie needs no lookup; a set one counts only while it resolves.
bool HasCookie(const Light& light)
{
    return light.GetCookieInstanceID() != 0 && light.GetCookie() != nullptr;
}

// Makes the same test as the exclusion in CollectLightCandidates except for the light type, so
// callers must rule out area lights themselves.
bool IsAutoBaked(const Light& light)
{
    return light.GetActuallyLightmapped() && light.GetLightmappingMode() == Light::kLightmappingAuto;
}

// Tells how far the candidate at index stands above the next one, as a share of the gap between
// its two neighbours; -1 means no fade. Scores 5, 3, 1 give 2 / 4.001, about 0.5, and 5, 1.1, 1
// give about 0.025. The share nears 0 as a light drops to the score of its successor, so the two
// can swap places without a visible jump. Both neighbours must exist: index runs from 1 to count -
// 2.
float CandidateFade(const LightCandidate* candidates, int index)
{
    const float range = candidates[index - 1].score - candidates[index + 1].score;
    // Written as a negated comparison so that NaN fails too: two neighbours at minus infinity give
    // a NaN range and end here, as does an infinite range.
    if (!(range < kFadeScoreRange))
        return -1.0f;
    // The small addend keeps the division defined when all three scores are equal; the fade is
    // then 0.
    const float fade = (candidates[index].score - candidates[index + 1].score) / (range + 0.001f);
    return std::min(std::max(fade, 0.0f), 1.0f);
}

// Tests the object's local box against the light's cone by carrying the cone's planes into object
// space, which avoids growing the box through a rotation into world space.
bool SpotLightReaches(const Light& light, const AABB& localBounds, const Matrix4x4f& worldMatrix)
{
    const float range = light.GetRange();
    Matrix4x4f projection;
    // The near plane follows the range but stays at or above 0.0001: range 50 gives 0.0005, while
    // anything up to 10 gives the minimum.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 0.00001f, 0.0001f), range);
    Matrix4x4f flip;
    // The projection looks down negative z while the light shines along its positive z, so z is
    // mirrored between the two matrices. Without this the frustum would lie behind the light.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f objectToLightClip = projection * flip * light.GetWorldToLocalMatrix() * worldMatrix;
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(objectToLightClip, planes);
    return IntersectAABBFrustum(localBounds, planes);
}

// Moves the light into the object's space instead of moving the box, so the test is one box
// against one sphere. It relies on the matrix axes having the same length, 1 / invScale, because a
// single factor converts both position and range.
bool PointLightReaches(const Light& light, const AABB& localBounds, const Matrix4x4f& worldMatrix, float invScale)
{
    // The light's position in the object's unscaled local space.
    const Vector3f offset = light.GetWorldPosition() - worldMatrix.GetPosition();
    // Each dot product carries the axis length once, and the local coordinate needs it divided out
    // once more, hence invScale squared below. With scale 2, a light 6 units along the object's x
    // axis gives 12, times 0.25 is 3; a range of 4 becomes 2.
    const Vector3f local(Dot(worldMatrix.GetAxisX(), offset), Dot(worldMatrix.GetAxisY(), offset),
                         Dot(worldMatrix.GetAxisZ(), offset));
    return IntersectAABBSphere(localBounds, local * (invScale * invScale), light.GetRange() * invScale);
}

} // namespace

// Limit on fixed vertex lights for both block builders and SetupVertexLights; a negative device
// value counts as 0.
int GetMaxVertexLights()
{
    return std::max(gGraphicsCaps.maxLights, 0);
}

// Appends the candidates to scratch and returns their count, leaving them there for the caller.
// The caller must note the used size before the call, read the array from that offset, and rewind
// to it when done. Nothing else may be allocated in between, since the entries are read as one
// contiguous array.
int CollectLightCandidates(const LightManager& manager, const AABB& worldBounds, const AABB& localBounds,
                           const Matrix4x4f& worldMatrix, float invScale, uint32_t layerMask, MemoryBlock& scratch,
                           bool excludeAutoBaked)
{
    const uint32_t start = scratch.GetUsedSize();
    int count = 0;
    const ActiveLights& activeLights = manager.GetActiveLights();
    for (const ActiveLight& active : activeLights)
    {
        const Light& light = *active.light;
        const int type = light.GetType();
        // Baked light already reaches such an object through its lightmap or probes, and a
        // candidate would add it a second time. Area lights are not subject to this test.
        if (type != Light::kLightArea && light.GetActuallyLightmapped() && excludeAutoBaked &&
            light.GetLightmappingMode() == Light::kLightmappingAuto)
            continue;
        if ((light.GetCullingMask() & layerMask) == 0)
            continue;
        // The cheap box test first: most objects lie outside most local lights.
        const bool local = type == Light::kLightSpot || type == Light::kLightPoint;
        if (local && !IntersectAABBAABB(active.bounds, worldBounds))
            continue;
        if (!light.IsValidToRender())
            continue;
        if (type == Light::kLightSpot && !SpotLightReaches(light, localBounds, worldMatrix))
            continue;
        if (type == Light::kLightPoint && !PointLightReaches(light, localBounds, worldMatrix, invScale))
            continue;

        // Scores use the stored colour, not the one converted to the active colour space, so the
        // ranking does not depend on that setting.
        float score = light.GetIntensity() * Luminance(light.GetColor());
        if (type == Light::kLightDirectional)
        {
            // Favours a shadow-casting directional light over plain ones: at equal brightness 1 it
            // scores 16.
            if (light.GetShadowType() != kShadowNone)
                score *= 16.0f;
        }
        else if (type == Light::kLightSpot || type == Light::kLightPoint)
        {
            // Distance is measured to the centre of the world box, so a large object may rank a
            // light near its edge low.
            score *= light.AttenuateApprox(SqrMagnitude(worldBounds.GetCenter() - light.GetWorldPosition()));
        }
        if (light.GetRenderMode() == Light::kRenderImportant)
            score += kRenderModeScoreOffset;
        else if (light.GetRenderMode() == Light::kRenderNotImportant)
            score -= kRenderModeScoreOffset;
        // A light with a broken colour or intensity ranks last: the sort needs comparable scores.
        if (std::isnan(score))
            score = -std::numeric_limits<float>::infinity();

        uint32_t offset = 0;
        LightCandidate* candidate = scratch.AllocateArray<LightCandidate>(1, offset);
        candidate->light = active.light;
        candidate->score = score;
        candidate->visible = active.visible;
        ++count;
    }

    // The pointer is fetched only after the last allocation; during the loop the array is known by
    // its offset alone. Candidates of equal score may end up in either order, as std::sort is not
    // stable.
    LightCandidate* candidates = scratch.GetPointer<LightCandidate>(start);
    std::sort(candidates, candidates + count,
              [](const LightCandidate& a, const LightCandidate& b) { return a.score > b.score; });
    return count;
}

// Adds a light to the block's nine coefficients per colour channel, treating it as coming from one
// direction for the whole object. It accumulates, so the coefficients must have been initialised
// first. The weight allows a partial share, as for a light that is fading out of the additional
// lights.
void AddLightToSH(float weight, const VisibleRendererRecord& record, const Light& light, ForwardLightsBlock& block)
{
    const ColorRGBAf color = ColorInActiveSpace(light);
    Vector3f direction;
    float scale;
    if (light.GetType() == Light::kLightDirectional)
    {
        direction = LightForward(light);
        scale = light.GetIntensity();
    }
    else
    {
        const RendererTransformInfo& info = record.transformInfo;
        // Dividing by invScale brings the local half-size to world scale, to be comparable with
        // the range and distance below.
        const Vector3f extent = info.localAABB.GetExtent() * (1.0f / info.invScale);
        const float extentSq = SqrMagnitude(extent);
        const float rangeSq = light.GetRange() * light.GetRange();
        float intensity = light.GetIntensity();
        // A light smaller than the object can light only part of it, so its intensity drops by the
        // ratio of squares: range 1 against a half-diagonal of 2 leaves a quarter.
        if (rangeSq < extentSq)
            intensity *= rangeSq / extentSq;
        const Vector3f toLight = light.GetWorldPosition() - info.worldAABB.GetCenter();
        // Keeps the distance at or above the object's half-diagonal, so a light inside the box
        // does not get an extreme attenuation value.
        const float distanceSq = std::max(SqrMagnitude(toLight), extentSq);
        const float length = Magnitude(toLight);
        // A light at the box centre has no direction. The zero vector avoids a division by zero
        // and cancels the linear terms, leaving the light nearly uniform.
        direction = length > 0.00001f ? toLight / length : Vector3f(0.0f, 0.0f, 0.0f);
        scale = intensity * light.AttenuateApprox(distanceSq);
    }

    const float k = 2.0f * weight * 2.9567930f;
    const float channel[3] = {color.r * scale * k, color.g * scale * k, color.b * scale * k};
    const float x = direction.x;
    const float y = direction.y;
    const float z = direction.z;
    // Real SH basis of three bands, in the order 1, y, z, x, xy, yz, zz, xz, xx - yy.
    // SetSHConstants relies on this order and on the signs. Storage interleaves the channels:
    // green of the zz term is at 6 * 3 + 1 = 19.
    const float basis[9] = {0.282094806f,
                            -0.488602519f * y,
                            0.488602519f * z,
                            -0.488602519f * x,
                            1.0925485f * x * y,
                            -1.0925485f * y * z,
                            0.9461747f * (z * z - 0.33333334f),
                            -1.0925485f * x * z,
                            0.54627424f * (x * x - y * y)};
    for (int j = 0; j < 9; ++j)
        for (int c = 0; c < 3; ++c)
            block.shCoefficients[j * 3 + c] += channel[c] * basis[j];
}

// Builds the forward block for one object by walking the candidates from strongest to weakest, so
// each kind of slot goes to the strongest lights that qualify. A light that finds no slot ends up
// in the SH, or is dropped on a lightmapped object. The block is allocated at its largest possible
// size and trimmed at the end.
void FindForwardLightsForObject(const LightManager& manager, const VisibleRendererRecord& record, bool lightmapped,
                                bool dualLightmaps, bool vertexLitFallback, int pixelLightCount,
                                bool noAdditionalLights, const ColorRGBAf& ambient, MemoryBlock& lightBlocks,
                                MemoryBlock& scratch)
{
    const RendererTransformInfo& info = record.transformInfo;
    // Masking with 31 keeps the shift within the 32 bits of the layer mask.
    const uint32_t layerMask = 1u << (record.renderer->GetLayer() & 31);

    Renderer* probeRenderer = nullptr;
    const LightProbes* probes = GetCurrentLightProbes();
    if (probes != nullptr && probes->GetCellCount() > 0 &&
        record.renderer->GetRendererType() != kRendererTypeWithoutProbes)
    {
        probeRenderer = dynamic_cast<Renderer*>(record.renderer);
        if (probeRenderer != nullptr && !probeRenderer->GetUseLightProbes())
            probeRenderer = nullptr;
    }
    const bool useProbes = probeRenderer != nullptr;

    const uint32_t scratchStart = scratch.GetUsedSize();
    // Auto-baked lights are left out for lightmapped objects, and for probe-lit ones unless dual
    // lightmaps are in use.
    const int candidateCount =
        CollectLightCandidates(manager, info.worldAABB, info.localAABB, info.worldMatrix, info.invScale, layerMask,
                               scratch, lightmapped || (useProbes && !dualLightmaps));
    const LightCandidate* candidates = scratch.GetPointer<LightCandidate>(scratchStart);

    // Room for every candidate plus the fading light listed twice; trimmed once the lists are known.
    const uint32_t blockOffset = lightBlocks.Allocate(
        static_cast<uint32_t>(sizeof(ForwardLightsBlock) + sizeof(Light*) * (candidateCount + 1)));
    ForwardLightsBlock& block = *lightBlocks.GetPointer<ForwardLightsBlock>(blockOffset);
    // A copy of fixed size compiles to plain stores, cheaper per object than a string fill.
    static const float kNoSH[kSHCoefficientCount] = {};
    std::memcpy(block.shCoefficients, kNoSH, sizeof(kNoSH));
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    Light** lights = block.GetLights();

    // This path has no main light, no additional lights and zero SH; even the ambient colour is
    // left out. With addLightCount at 0, the vertex lights start at the first slot.
    if (vertexLitFallback)
    {
        const int count = std::min(std::min(GetMaxVertexLights(), static_cast<int>(kMaxVertexLightsForObject)),
                                   candidateCount);
        for (int i = 0; i < count; ++i)
            lights[i] = candidates[i].light;
        block.vertexLightCount = count;
        lightBlocks.Rewind(blockOffset + block.GetTotalSize());
        scratch.Rewind(scratchStart);
        return;
    }

    Light* mainLight = manager.GetMainLight();
    if (mainLight != nullptr && (mainLight->GetCullingMask() & layerMask) != 0 && !HasCookie(*mainLight))
    {
        // The same exclusion the candidates went through for probe-lit objects, repeated because
        // the manager's main light does not come from that list.
        const bool bakedForProbes =
            useProbes && !dualLightmaps && mainLight->GetType() != Light::kLightArea && IsAutoBaked(*mainLight);
        if (!bakedForProbes)
            block.mainLight = mainLight;
    }

    // The factor cancels the constant-term factor in SetSHConstants: ambient 0.2 is stored as
    // 0.709, and 0.709 * 0.2821 gives 0.2 again.
    block.shCoefficients[0] = ambient.r * 3.5449078f;
    block.shCoefficients[1] = ambient.g * 3.5449078f;
    block.shCoefficients[2] = ambient.b * 3.5449078f;

    // One more than the forward-base pass takes: the fading additional light may push in at the front.
    Light* vertexLights[kForwardVertexLightCount + 1];
    int vertexCount = 0;
    int fadeIndex = -1;
    for (int i = 0; i < candidateCount; ++i)
    {
        Light* light = candidates[i].light;
        const bool realtime =
            light->GetType() != Light::kLightArea &&
            (!light->GetActuallyLightmapped() || light->GetLightmappingMode() == Light::kLightmappingRealtimeOnly);
        // On a lightmapped object, a light that is baked in any form cannot be promoted to main
        // light below.
        const bool counts = !lightmapped || realtime;
        if (light == block.mainLight && counts)
            continue;

        const int renderMode = light->GetRenderMode();
        // If the manager's main light was not usable, the strongest qualifying directional light
        // takes its place. It must come before the additional-light test, or that light would use
        // up a pixel light slot.
        if (block.mainLight == nullptr && light->GetType() == Light::kLightDirectional &&
            renderMode != Light::kRenderNotImportant && !HasCookie(*light) && counts)
        {
            block.mainLight = light;
            continue;
        }

        // Important lights ignore pixelLightCount but still use up slots: with a limit of 2, three
        // important lights all become additional and automatic ones move on to vertex lights or
        // SH.
        if ((renderMode == Light::kRenderImportant ||
             (renderMode != Light::kRenderNotImportant && block.addLightCount < pixelLightCount)) &&
            !noAdditionalLights)
        {
            // An invisible light that qualifies for this branch is dropped entirely: it takes no
            // slot and does not fall through to vertex lights or SH.
            if (candidates[i].visible)
            {
                lights[block.addLightCount++] = light;
                // Only an automatic light that fills the last slot fades, since an important one
                // keeps its slot regardless of the limit.
                if (block.addLightCount == pixelLightCount && renderMode != Light::kRenderImportant)
                    fadeIndex = i;
            }
        }
        else if (!lightmapped)
        {
            // Vertex slots hold positions, so directional lights go to the SH, as do local lights
            // once the slots are full.
            if (light->GetType() == Light::kLightDirectional || vertexCount >= kForwardVertexLightCount)
                AddLightToSH(1.0f, record, *light, block);
            else
                vertexLights[vertexCount++] = light;
        }
    }

    int last = block.addLightCount + vertexCount - 1;
    // CandidateFade reads both neighbours, so the first and last candidates cannot fade.
    if (fadeIndex > 0 && fadeIndex < candidateCount - 1)
    {
        const float fade = CandidateFade(candidates, fadeIndex);
        if (fade >= 0.0f)
        {
            block.lastAddLightFade = fade;
            // The additional pass draws the light at the fade share, and the rest goes to the SH
            // or a vertex slot so that the total stays the same. A lightmapped object uses
            // neither, so there the light simply dims.
            if (!lightmapped)
            {
                const Light& fading = *candidates[fadeIndex].light;
                if (fading.GetType() == Light::kLightDirectional)
                {
                    AddLightToSH(1.0f - fade, record, fading, block);
                }
                else
                {
                    // Shifts from the back so no entry is overwritten before it is moved; the
                    // array has one spare element for this.
                    for (int v = vertexCount; v > 0; --v)
                        vertexLights[v] = vertexLights[v - 1];
                    vertexLights[0] = lights[block.addLightCount - 1];
                    ++vertexCount;
                    // With all slots taken, the weakest vertex light falls off the end. For 2
                    // additional and 4 vertex lights, last goes from 5 to 4.
                    if (vertexCount == kForwardVertexLightCount + 1)
                    {
                        vertexCount = kForwardVertexLightCount;
                        --last;
                    }
                }
            }
        }
    }

    if (vertexCount > 0 && last > 0 && last < candidateCount - 1)
    {
        const float fade = CandidateFade(candidates, last);
        if (fade >= 0.0f)
            block.lastVertexLightFade = fade;
    }

    for (int v = 0; v < vertexCount; ++v)
        lights[block.addLightCount + v] = vertexLights[v];
    block.vertexLightCount = vertexCount;

    // Probe light is added on top of the ambient term and any lights already accumulated.
    if (useProbes)
    {
        float coefficients[kSHCoefficientCount];
        float weights[4];
        int cell = probeRenderer->GetLastLightProbeTetIndex();
        LightProbes::GetInterpolatedLightProbe(*probes, probeRenderer->GetLightProbeInterpolationPosition(info.worldAABB),
                                               probeRenderer, coefficients, cell, weights);
        for (int j = 0; j < kSHCoefficientCount; ++j)
            block.shCoefficients[j] += coefficients[j];
    }

    // The final size depends on the light counts, so both must be set before this trim. The rewind
    // of the scratch then discards the candidates.
    lightBlocks.Rewind(blockOffset + block.GetTotalSize());
    scratch.Rewind(scratchStart);
}

// Appends a block even when no light reaches the object, with a count of 0. The count is known
// before the allocation here, so the block needs no trimming.
void FindVertexLightsForObject(const LightManager& manager, const VisibleRendererRecord& record,
                               bool excludeAutoBaked, MemoryBlock& lightBlocks, MemoryBlock& scratch)
{
    const RendererTransformInfo& info = record.transformInfo;
    const uint32_t layerMask = 1u << (record.renderer->GetLayer() & 31);
    const uint32_t scratchStart = scratch.GetUsedSize();
    const int candidateCount = CollectLightCandidates(manager, info.worldAABB, info.localAABB, info.worldMatrix,
                                                      info.invScale, layerMask, scratch, excludeAutoBaked);
    const int count =
        std::min(std::min(GetMaxVertexLights(), static_cast<int>(kMaxVertexLightsForObject)), candidateCount);
    const uint32_t offset =
        lightBlocks.Allocate(static_cast<uint32_t>(sizeof(VertexLightsBlock) + sizeof(Light*) * count));
    VertexLightsBlock& block = *lightBlocks.GetPointer<VertexLightsBlock>(offset);
    block.lightCount = count;
    block.padding = 0;
    const LightCandidate* candidates = scratch.GetPointer<LightCandidate>(scratchStart);
    for (int i = 0; i < count; ++i)
        block.GetLights()[i] = candidates[i].light;
    scratch.Rewind(scratchStart);
}

// Repacks the coefficients into seven vectors: three with the linear and constant terms, three
// with the quadratic terms, and one shared by all channels. The first six parameters must be
// numbered consecutively, as they are addressed by offset from kShaderVecSHAr.
void SetSHConstants(const float coefficients[kSHCoefficientCount])
{
    BuiltinShaderParamValues& values = GetGraphicsDevice()->GetBuiltinParamValues();
    for (int c = 0; c < 3; ++c)
    {
        const float* sh = coefficients + c;
        const float c0 = sh[0], c1 = sh[3], c2 = sh[6], c3 = sh[9], c4 = sh[12], c5 = sh[15], c6 = sh[18],
                    c7 = sh[21];
        // Negative factors undo the negative signs of the basis, so light from +y gives a positive
        // y. The zz basis term includes a constant -1/3, which is why c6 also lowers the constant
        // here by a third of its factor in the next vector.
        values.SetVectorParam(kShaderVecSHAr + c, Vector4f(-0.325734973f * c3, -0.325734973f * c1, 0.325734973f * c2,
                                                           0.282094777f * c0 - 0.0788478926f * c6));
        values.SetVectorParam(kShaderVecSHAr + 3 + c, Vector4f(0.273137093f * c4, -0.273137093f * c5,
                                                               0.236543685f * c6, -0.273137093f * c7));
    }
    values.SetVectorParam(kShaderVecSHC, Vector4f(0.136568546f * coefficients[24], 0.136568546f * coefficients[25],
                                                  0.136568546f * coefficients[26], 1.0f));
}

// Loads the base pass: SH, up to four vertex lights packed one per vector component, and the main
// light. The keyword is global state, so it is switched both ways; otherwise the previous object's
// choice would persist.
void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    GfxDevice& device = *GetGraphicsDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    SetSHConstants(block.shCoefficients);

    const int vertexCount = std::min(static_cast<int>(block.vertexLightCount), static_cast<int>(kForwardVertexLightCount));
    if (vertexCount > 0)
    {
        Light* const* vertexLights = block.GetVertexLights();
        float posX[4], posY[4], posZ[4], atten[4];
        for (int i = 0; i < kForwardVertexLightCount; ++i)
        {
            if (i < vertexCount)
            {
                const Light& light = *vertexLights[i];
                const Vector3f& position = light.GetWorldPosition();
                posX[i] = position.x;
                posY[i] = position.y;
                posZ[i] = position.z;
                // Scaled so that squared distance times this value is 25 at the light's range;
                // range 10 gives 0.25.
                atten[i] = 25.0f / (light.GetRange() * light.GetRange());
                float scale = 2.0f * light.GetIntensity();
                // For a fading additional light placed in slot 0, this is the rest of its
                // strength: a fade of 0.75 leaves 0.25 here. A lone vertex light takes only one of
                // the two branches, never both factors.
                if (i == 0 && block.lastAddLightFade != 1.0f)
                    scale *= 1.0f - block.lastAddLightFade;
                else if (i == vertexCount - 1)
                    scale *= block.lastVertexLightFade;
                const ColorRGBAf color = ColorInActiveSpace(light);
                values.SetVectorParam(kShaderVecLightColor0 + i,
                                      Vector4f(color.r * scale, color.g * scale, color.b * scale, color.a * scale));
            }
            else
            {
                // Unused slots get a black colour, so values from an earlier object cannot light
                // this one.
                posX[i] = posY[i] = posZ[i] = 0.0f;
                atten[i] = 1.0f;
                values.SetVectorParam(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
            }
        }
        values.SetVectorParam(kShaderVec4LightPosX0, Vector4f(posX[0], posX[1], posX[2], posX[3]));
        values.SetVectorParam(kShaderVec4LightPosY0, Vector4f(posY[0], posY[1], posY[2], posY[3]));
        values.SetVectorParam(kShaderVec4LightPosZ0, Vector4f(posZ[0], posZ[1], posZ[2], posZ[3]));
        values.SetVectorParam(kShaderVec4LightAtten0, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        Glazework::EnableGlobalKeyword(kVertexLightOnKeyword);
    }
    else
    {
        Glazework::DisableGlobalKeyword(kVertexLightOnKeyword);
    }

    if (Light* mainLight = block.mainLight)
    {
        const Vector3f forward = LightForward(*mainLight);
        // A w of 0 marks a direction, pointing from the object back towards the light;
        // SetupForwardAddLight uses 1 for a position.
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(forward.x, forward.y, forward.z, 0.0f));
        mainLight->GetLightMatrix(mainLight->GetWorldToLocalMatrix(), values.GetWritableMatrixParam(kShaderMatLightMatrix));
        mainLight->SetLightKeyword();
        mainLight->SetPropsToDevice(1.0f);
    }
    else
    {
        // Only the colour is cleared. Direction, light matrix and light keyword stay as the last
        // light left them.
        values.SetVectorParam(kShaderVecLightColor0Forward, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Loads one additional light for its own pass. The fade scales its strength: 1 is full, and the
// block's lastAddLightFade is the share that matches what the base pass received for the fading
// light.
void SetupForwardAddLight(Light* light, float fade)
{
    BuiltinShaderParamValues& values = GetGraphicsDevice()->GetBuiltinParamValues();
    if (light->GetType() == Light::kLightDirectional)
    {
        const Vector3f forward = LightForward(*light);
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    }
    else
    {
        const Vector3f& position = light->GetWorldPosition();
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    }
    light->GetLightMatrix(light->GetWorldToLocalMatrix(), values.GetWritableMatrixParam(kShaderMatLightMatrix));
    light->SetLightKeyword();
    light->SetPropsToDevice(fade);
}

void SetupVertexLights(int lightCount, Light* const* lights)
{
    // The lower bound makes a negative count behave like an empty list, so the call below starts
    // at slot 0.
    const int count = std::max(std::min(GetMaxVertexLights(), lightCount), 0);
    for (int i = 0; i < count; ++i)
        lights[i]->SetupVertexLight(i);
    // Slots from count on may still hold lights of an earlier object, so they are switched off
    // after the used ones are set.
    GetGraphicsDevice()->DisableLights(count);
}
