#pragma once
// The level-of-detail selection the scene's culling asks for. There are no LOD groups yet: every renderer
// has mask 0, so the table is consulted only for nodes that a caller put in a group (tests do). Main thread.

#include <cstdint>

struct CullingParameters;

class LODGroupManager
{
public:
    // Points the parameters' LOD masks at the table for this cull (one byte per LOD group).
    void SelectLODs(CullingParameters& parameters);
    // The fade of a renderer in group lodGroup with mask lodMask; 0.999 outside any group, so fading stays off.
    float GetLODFade(int lodGroup, uint32_t lodMask) const;
    // Groups beyond the table's size select no level.
    int GetLODGroupCount() const { return m_GroupCount; }
    // The table that the next culls use; null with 0 restores "no groups". The caller keeps it alive.
    void SetLODMaskTable(const uint8_t* masks, int groupCount);

private:
    const uint8_t* m_Masks = nullptr;
    int m_GroupCount = 0;
};

LODGroupManager& GetLODGroupManager();
