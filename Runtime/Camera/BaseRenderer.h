#pragma once
// What every culled and drawn object shares: lightmap settings, shadow flags, the visible flag the scene
// keeps, and the lazily refreshed transform info (world matrix and boxes). Renderer components and the
// one-frame intermediate renderers derive from it; the scene and the render loops only see this part.
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/AABB.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Vector4.h"

namespace Halvo
{
class Material;
}
struct ChannelAssignments;

// The world matrix and boxes one draw of a renderer uses.
struct RendererTransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // 1 / uniform scale of the transform; 1 without scale.
    float invScale;
    // The transform-type flags the transform returned with its world matrix.
    int32_t transformType;
};

enum RendererType
{
    kRendererIntermediate = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererLegacyParticle = 4,
    kRendererParticleSystem = 7,
};

// Per-renderer shader property overrides; entries point into a float data area.
struct CustomPropertyEntry
{
    uint32_t nameID;
    uint8_t rows;
    uint8_t columns;
    uint16_t offset;
};

// A renderer's overrides: floats (1 x 1), vectors (1 x 4) and matrices (4 x 4, column-major).
class CustomPropertyBlock
{
public:
    void AddFloat(uint32_t nameID, float value);
    void AddVector(uint32_t nameID, const Vector4f& value);
    void AddMatrix(uint32_t nameID, const Matrix4x4f& value);

    const std::vector<CustomPropertyEntry>& GetEntries() const { return m_Entries; }
    const float* GetValues(const CustomPropertyEntry& entry) const { return m_Data.data() + entry.offset; }

private:
    void Add(uint32_t nameID, uint8_t rows, uint8_t columns, const float* values);

    std::vector<CustomPropertyEntry> m_Entries;
    std::vector<float> m_Data;
};

// Where a pass's property values go (the pass's property sheet); written by ApplyCustomProperties.
class CustomPropertyTarget
{
public:
    virtual ~CustomPropertyTarget() {}
    virtual void SetFloat(uint32_t nameID, float value) = 0;
    virtual void SetVector(uint32_t nameID, const Vector4f& value) = 0;
    virtual void SetMatrix(uint32_t nameID, const Matrix4x4f& value) = 0;
};

// The property name ids one shader pass uses.
struct ShaderPassProperties
{
    std::vector<uint32_t> usedNameIDs;

    bool UsesAny() const { return !usedNameIDs.empty(); }
    bool Uses(uint32_t nameID) const;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual void Render(int subsetIndex, const ChannelAssignments& channels) = 0;
    // Refreshes m_TransformInfo from the renderer's transform and bounds.
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisible = true; }
    virtual void RendererBecameInvisible() { m_IsVisible = false; }
    virtual int GetLayer() const = 0;
    // Added to the sort distance of the render loops.
    virtual float GetSortingOffset() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Halvo::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchIndex() const { return 0; }

    // Refreshes the transform info first when either dirty flag is set, clearing both.
    void GetWorldAABB(AABB& outBox);
    const RendererTransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    bool IsTransformInfoDirty() const { return m_TransformDirty || m_BoundsDirty; }
    void UpdateTransformInfoIfDirty();

    // -1 and 255 mean none; 256 and above (or below -1) are refused and store none (logged).
    void SetLightmapIndex(int index);
    // -1 when none.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    uint8_t GetRendererType() const { return m_RendererKind; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    bool IsVisibleInScene() const { return m_IsVisible; }

    // Takes the block (null drops the overrides).
    void SetCustomProperties(CustomPropertyBlock* block);
    const CustomPropertyBlock* GetCustomProperties() const { return m_PropertyBlock; }
    // False without overrides. Otherwise, when the pass uses properties, writes each override the pass
    // uses into the sheet, then clears the device's texture-combiner cache; true.
    bool ApplyCustomProperties(CustomPropertyTarget& sheet, const ShaderPassProperties& pass, int passIndex) const;

    static const uint8_t kNoLightmap = 255;

protected:
    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererKind;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisible;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    RendererTransformInfo m_TransformInfo;
    // Owned; null when the renderer overrides nothing.
    CustomPropertyBlock* m_PropertyBlock;
};
