#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Camera/CullingParameters.h"

namespace
{
// The one byte the table holds without groups: group 0 selects nothing a mask can name.
const uint8_t kNoGroups[1] = {0};
} // namespace

void LODGroupManager::SelectLODs(CullingParameters& parameters)
{
    parameters.lodMasks = m_Masks != nullptr ? m_Masks : kNoGroups;
}

float LODGroupManager::GetLODFade(int, uint32_t lodMask) const
{
    // No group cross-fades yet; a renderer outside a group must not turn the fade keyword on.
    (void)lodMask;
    return 0.999f;
}

void LODGroupManager::SetLODMaskTable(const uint8_t* masks, int groupCount)
{
    m_Masks = groupCount > 0 ? masks : nullptr;
    m_GroupCount = groupCount > 0 ? groupCount : 0;
}

LODGroupManager& GetLODGroupManager()
{
    static LODGroupManager manager;
    return manager;
}
