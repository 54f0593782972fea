#pragma once
// The level-of-detail selection the scene's culling asks for: one compact record per registered LOD group,
// and per camera cull the selected LOD bits and cross-fade of each. Entry 0 is reserved (mask 0 always),
// so renderers of a disabled group (index 0) are never drawn. The LODGroup class hooks make and destroy
// the manager; the quality settings write its bias and maximum level. Main thread only.

#include <cstdint>
#include <vector>

#include "core-math/Vector3.h"

struct CullingParameters;
class LODGroup;

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float maxSwitchHeightSqr;
    // The visible world height below which LOD i is used.
    float switchHeights[8];
    int32_t lodCount;
    float fadeWidth;
    LODGroup* group;
};

class LODGroupManager
{
public:
    LODGroupManager();

    // Appends a record for the group, sets its index and fills the record; returns the index.
    int AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last record moves into the group's slot (its group told its new index); the group gets -1.
    void RemoveLODGroup(LODGroup& group);
    // Fills the record from the group's first eight LODs and its transition height.
    void UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void SetWorldReferencePoint(int index, const Vector3f& worldReferencePoint);

    // Selects every group's LOD bits and fade for the camera and points the parameters' LOD masks at them.
    void SelectLODs(CullingParameters& parameters);
    // The fade of a renderer in group lodGroup with mask lodMask; 0.999 outside any group or while every
    // selected LOD is one of the renderer's.
    float GetLODFade(int lodGroup, uint32_t lodMask) const;

    // Records including the reserved one (or the injected table's size).
    int GetLODGroupCount() const;
    const LODGroupRecord& GetRecord(int index) const { return m_Records[static_cast<size_t>(index)]; }
    uint8_t GetLODMask(int index) const { return m_LODMasks[static_cast<size_t>(index)]; }
    float GetLODFadeValue(int index) const { return m_LODFades[static_cast<size_t>(index)]; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    uint32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(uint32_t level) { m_MaximumLODLevel = level; }

    // A fixed table the next culls use instead of the selection (tests and benchmarks); null with 0 ends
    // it. The caller keeps it alive.
    void SetLODMaskTable(const uint8_t* masks, int groupCount);

private:
    std::vector<uint8_t> m_LODMasks;
    std::vector<float> m_LODFades;
    std::vector<LODGroupRecord> m_Records;
    float m_LODBias;
    uint32_t m_MaximumLODLevel;
    const uint8_t* m_InjectedMasks;
    int m_InjectedCount;
};

// The manager the LODGroup class made; null before its class hook ran and after its cleanup.
LODGroupManager* GetLODGroupManagerPtr();
// That manager, or an empty stand-in (no groups) while there is none, so culling always has one.
LODGroupManager& GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
// The quality settings' LOD services; false, writing nothing, while no manager exists.
bool SetLODBiasOfManager(float bias);
bool SetMaximumLODLevelOfManager(int level);
