#pragma once
// The forward render loop: per object a subshader, its lights and its usable passes; all (object, pass)
// pairs sorted as 8-byte records; shadow maps of the call; then the sorted passes drawn with their
// lights, lightmaps and shadows through the batch renderer. Run once for the opaque and once for the
// transparent records of a camera; one loop object per render-loop context, its arrays keeping their
// capacity. Main thread, with the drawing context current.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RendererOverrides.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Vector3.h"
#include "core-math/Vector4.h"

class AABB;
class Light;
class RenderTexture;
class SubShader;
struct ForwardLightsBlock;

struct ForwardObjectData
{
    float invScale;
    float lodFade;
    // Byte offset of the object's ForwardLightsBlock in the loop's light blocks.
    uint32_t lightsOffset;
    int32_t subShaderIndex;
};

enum ForwardPassWordBits
{
    kForwardPassIndexMask = 0xFF,
    kForwardPassLightModeShift = 8,
    kForwardPassLightModeMask = 0xFF00,
    kForwardPassFirst = 1u << 24,
    kForwardPassMultiple = 1u << 25
};

struct ForwardPassRecord
{
    int32_t objectIndex;
    uint32_t passWord;

    int GetPassIndex() const { return static_cast<int>(passWord & kForwardPassIndexMask); }
    int GetLightMode() const { return static_cast<int>((passWord & kForwardPassLightModeMask) >> kForwardPassLightModeShift); }
};

// Minimum and maximum corner; empty while min is above max.
struct MinMaxAABB
{
    Vector3f min;
    Vector3f max;

    MinMaxAABB() { Reset(); }
    void Reset();
    bool IsValid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    void Encapsulate(const AABB& box);
    void Expand(float amount);
};

struct ShadowedLightRecord
{
    Matrix4x4f worldToShadow;
    MinMaxAABB receiverBounds;
    Light* light;
    RenderTexture* shadowMap;
};

// What decides whether a pass can join the current batch in both the forward and the vertex-lit loop.
struct LoopBatchState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    const Halvo::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
};

// Equal in every shared field: inverse scale within 1e-6, LOD fade within 1/16, the rest exactly.
bool SameLoopBatchState(const LoopBatchState& a, const LoopBatchState& b);

// Whether a pass can join the current batch.
struct ForwardBatchState : LoopBatchState
{
    int lightMode = 10;
    const ForwardLightsBlock* lights = nullptr;
    int receiveShadows = -1;
};

bool operator==(const ForwardBatchState& a, const ForwardBatchState& b);
inline bool operator!=(const ForwardBatchState& a, const ForwardBatchState& b)
{
    return !(a == b);
}

// The pass filter; requiredOptions bit 0 is soft vegetation.
bool IsForwardPassUsable(bool softVegetation, uint32_t requiredOptions, int lightMode, bool lightmapped, bool useRGBM,
                         bool vertexLitFallback, bool hasAdditionalLights);

// What decides the usable passes of an object's subshader in either loop.
struct PassChoice
{
    bool softVegetation;
    bool lightmapped;
    bool useRGBM;
    // The vertex-lit loop's filter, for that loop and the forward loop's fallback.
    bool vertexLit;
    bool hasAdditionalLights;

    bool IsUsable(uint32_t requiredOptions, int lightMode) const;
};

// Where a loop's pass words keep the pass index, the light mode (shift -1: not kept) and the first-pass and
// multi-pass bits.
struct PassWordLayout
{
    uint32_t indexMask;
    int lightModeShift;
    uint32_t firstBit;
    uint32_t multipleBit;
};

// Fills words with one pass word per usable pass of the subshader, in pass order: the first of them
// marked first, all of them multi-pass when two or more are usable.
void BuildUsablePassWords(const SubShader& subShader, const PassChoice& choice, const PassWordLayout& layout,
                          dynamic_array<uint32_t>& words);

// Appends one (object index, pass word) record per word.
template <class Record>
void AppendPassRecords(dynamic_array<Record>& passes, size_t objectIndex,
                       const dynamic_array<uint32_t>& words)
{
    for (const uint32_t word : words)
    {
        Record& pass = passes.push_back();
        pass.objectIndex = static_cast<int32_t>(objectIndex);
        pass.passWord = word;
    }
}

// The two pass orders over the records of objects (see the loop's algorithm); earlier first.
void SortForwardPassesOpaque(ForwardPassRecord* passes, size_t count, const RenderObjectRecord* objects);
void SortForwardPassesTransparent(ForwardPassRecord* passes, size_t count, const RenderObjectRecord* objects);

// The receiver parameters of one shadow map: matrix, texture, fade vectors and the four sample offsets.
void SetupShadowReceiverParameters(const Camera& camera, RenderTexture* shadowMap, const Matrix4x4f& worldToShadow,
                                   bool dualLightmaps, float shadowStrength);

// Renders a light's shadow map for the receivers; null while no shadow maps are made. Fills the four
// world-to-shadow matrices when it answers a map.
typedef RenderTexture* (*RenderShadowMapFunc)(const ShadowCullData& cullData, const MinMaxAABB& receiverBounds,
                                             bool excludeLightmapped, Light& light, Matrix4x4f outWorldToShadow[4]);
void SetRenderShadowMapFunc(RenderShadowMapFunc func);

class ForwardRenderLoop
{
public:
    ForwardRenderLoop();
    ForwardRenderLoop(const ForwardRenderLoop&) = delete;
    ForwardRenderLoop& operator=(const ForwardRenderLoop&) = delete;

    void PerformRendering(RenderLoopContext& context, RenderObjectList& objects, bool opaque, bool breakBatches,
                          RenderTexture* givenShadowMap, bool deviceFlagRequest);
    // The preparation of PerformRendering: object data, light blocks, usable passes and their sort. The
    // main shadow light, null when none.
    Light* PreparePasses(RenderLoopContext& context, RenderObjectList& objects, bool opaque);
    void DrawPasses(Light* mainShadowLight, RenderTexture* givenShadowMap, const ShadowCullData& cullData,
                    bool breakBatches, bool deviceFlag);
    RenderTexture* RenderLightShadowMap(const ShadowCullData& cullData, Light& light, Matrix4x4f& outWorldToShadow,
                                        const MinMaxAABB& receiverBounds, bool soft, bool dualLightmaps);
    RenderTexture* CollectScreenSpaceShadows(RenderTexture* shadowMap, Light& light,
                                             const Matrix4x4f worldToShadow[4], const float splitDistances[5],
                                             const Vector4f splitSpheres[4], bool soft, bool dualLightmaps);

    // What the last call built, for tests and statistics.
    const dynamic_array<ForwardObjectData>& GetObjectData() const { return m_ObjectData; }
    const dynamic_array<ForwardPassRecord>& GetPasses() const { return m_Passes; }
    const dynamic_array<ShadowedLightRecord>& GetShadowedLights() const { return m_ShadowedLights; }
    const dynamic_array<int32_t>& GetShadowRangeObjects() const { return m_ShadowRangeObjects; }
    const MemoryBlock& GetLightBlocks() const { return m_LightBlocks; }
    const ForwardLightsBlock& GetLightsBlock(int objectIndex) const;
    // Batches started while drawing the last call.
    int GetBatchStartCount() const { return m_BatchStarts; }

private:
    RenderLoopContext* m_Context;
    RenderObjectList* m_Objects;
    dynamic_array<ForwardObjectData> m_ObjectData;
    MemoryBlock m_LightBlocks;
    MemoryBlock m_LightScratch;
    dynamic_array<ForwardPassRecord> m_Passes;
    dynamic_array<ShadowedLightRecord> m_ShadowedLights;
    MinMaxAABB m_MainReceiverBounds;
    dynamic_array<int32_t> m_ShadowRangeObjects;
    // The pass words of the shader PreparePasses is at, without and with additional lights.
    dynamic_array<uint32_t> m_UsablePassWords[2];
    BatchRenderer m_Batch;

    // The camera renderables DrawPasses walks from the lowest key.
    CameraRenderableWalk m_CameraRenderables;
    int m_BatchStarts;
};
