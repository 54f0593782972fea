#pragma once
// Which lights light one drawn object, and putting them on the device. Per object the active lights of the
// camera (LightManager.h) that reach it are ranked into candidates, then split into one main light,
// per-pixel additional lights, up to four per-vertex lights and a spherical-harmonics term that also
// carries the ambient colour and, for renderers that use them, the light probes. The render loops keep
// the results in a MemoryBlock, one record per object addressed by offset, and set them up per pass.
// Selection allocates only when a block grows. Main thread, with the drawing context current.

#include <cstdint>

class AABB;
class ColorRGBAf;
class Light;
class LightManager;
class MemoryBlock;
class Matrix4x4f;
struct VisibleRendererRecord;

enum
{
    kSHCoefficientCount = 27,
    // Vertex lights a forward-base pass takes; the vertex-lit fallback may take the device's maximum.
    kForwardVertexLightCount = 4,
    kMaxVertexLightsForObject = 8,
};

// One light that reaches an object, with its rating for that object; built in the scratch block.
struct LightCandidate
{
    Light* light;
    float score;
    bool visible;
};

// One object's chosen lights. The light pointers follow the record in its block: addLightCount additional
// lights, then vertexLightCount vertex lights.
struct ForwardLightsBlock
{
    // Nine coefficients in order, each as red, green, blue.
    float shCoefficients[kSHCoefficientCount];
    // The light of the forward-base pass, or null.
    Light* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    // Weights of the last additional and the last vertex light; 1 is full.
    float lastAddLightFade;
    float lastVertexLightFade;

    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
    Light** GetLights() { return reinterpret_cast<Light**>(this + 1); }
    Light* const* GetAddLights() const { return GetLights(); }
    Light* const* GetVertexLights() const { return GetLights() + addLightCount; }
    // The record with its light list.
    uint32_t GetTotalSize() const
    {
        return static_cast<uint32_t>(sizeof(ForwardLightsBlock) + sizeof(Light*) * (addLightCount + vertexLightCount));
    }
};

// The vertex-lit loop's record: a count, then that many light pointers.
struct VertexLightsBlock
{
    int32_t lightCount;
    int32_t padding;

    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
    Light** GetLights() { return reinterpret_cast<Light**>(this + 1); }
};

// Appends to scratch one candidate per active light of the manager that reaches the object, sorted by
// score, highest first, and answers how many were appended. The candidates start at the scratch block's
// used size on entry. With excludeAutoBaked, lights baked on the automatic mode are left out.
int CollectLightCandidates(const LightManager& manager, const AABB& worldBounds, const AABB& localBounds,
                           const Matrix4x4f& worldMatrix, float invScale, uint32_t layerMask, MemoryBlock& scratch,
                           bool excludeAutoBaked);

// Appends one ForwardLightsBlock for the object to lightBlocks (at its used size on entry); scratch is
// used for the candidates and rewound to where it was. ambient is in the active colour space.
void FindForwardLightsForObject(const LightManager& manager, const VisibleRendererRecord& record, bool lightmapped,
                                bool dualLightmaps, bool vertexLitFallback, int pixelLightCount,
                                bool noAdditionalLights, const ColorRGBAf& ambient, MemoryBlock& lightBlocks,
                                MemoryBlock& scratch);

// Appends one VertexLightsBlock with up to the device's maximum vertex lights (at most 8).
void FindVertexLightsForObject(const LightManager& manager, const VisibleRendererRecord& record,
                               bool excludeAutoBaked, MemoryBlock& lightBlocks, MemoryBlock& scratch);

// Adds the light, scaled by weight, to the block's SH coefficients as seen from the object.
void AddLightToSH(float weight, const VisibleRendererRecord& record, const Light& light, ForwardLightsBlock& block);

// Sets the device's SH vectors (halvo_SHAr ... halvo_SHC) from 27 coefficients.
void SetSHConstants(const float coefficients[kSHCoefficientCount]);

// Device setup for a forward-base pass: SH, the four vertex lights with VERTEXLIGHT_ON, the main light.
void SetupForwardBaseLights(const ForwardLightsBlock& block);
// Device setup for a forward-additional pass of one light drawn at the given fade.
void SetupForwardAddLight(Light* light, float fade);
// Device setup for a vertex-lit pass: fixed-function lights 0 .. n - 1, the rest disabled.
void SetupVertexLights(int lightCount, Light* const* lights);

// The device's maximum fixed-function vertex lights (the caps' maxLights), never below 0.
int GetMaxVertexLights();
