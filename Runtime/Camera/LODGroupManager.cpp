/*
 * Holds one record per registered LOD group and picks, for each camera, which LODs are drawn.
 * Masks, fades and records are parallel arrays sharing one index; slot 0 is reserved with an empty
 * mask, and removal fills gaps from the end, telling the moved group its new index. UpdateLODGroup
 * turns screen heights into switch heights once, so SelectLODs only compares them with the view's
 * size at each group. GetLODFade then reads the masks and fades that the latest selection left.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"

namespace
{
LODGroupManager* gManager = nullptr;

LODGroupRecord ZeroRecord()
{
    LODGroupRecord record;
    record.worldReferencePoint = Vector3f(0, 0, 0);
    record.maxSwitchHeightSqr = 0.0f;
    std::fill(record.switchHeights, record.switchHeights + 8, 0.0f);
    record.lodCount = 0;
    record.fadeWidth = 0.0f;
    record.group = nullptr;
    return record;
}

// A height of 0 gives the infinite switch height the division would: that LOD never ends.
float SwitchHeight(float worldSize, float screenHeight)
{
    // Tested apart from the division because a world size of 0 would give 0/0, which is not a
    // number and fails every comparison.
    if (screenHeight == 0.0f)
        return std::numeric_limits<float>::infinity();
    return worldSize / screenHeight;
}

// Needs a non-zero argument, as __builtin_clz is undefined for 0. For 6 it gives 31 - 29 = 2.
int HighestBit(uint32_t bits)
{
    return 31 - __builtin_clz(bits);
}
} // namespace

LODGroupManager::LODGroupManager()
    : m_LODMasks(1, 0), m_LODFades(1, 0.0f), m_Records(1, ZeroRecord()), m_LODBias(1.0f), m_MaximumLODLevel(0),
      m_InjectedMasks(nullptr), m_InjectedCount(0)
{
}

// The three arrays grow together to keep their indices aligned. The new mask is 0, so the group
// selects no LOD until the next SelectLODs.
int LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = static_cast<int>(m_Records.size());
    m_LODMasks.push_back(0);
    m_LODFades.push_back(0.0f);
    m_Records.push_back(ZeroRecord());
    group.SetLODGroupIndex(index);
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
    return index;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    const int last = static_cast<int>(m_Records.size()) - 1;
    // The stored pointer must match too, so an outdated index cannot remove another group's
    // record.
    if (index < 1 || index > last || m_Records[static_cast<size_t>(index)].group != &group)
        return;
    // With groups at 1, 2 and 3, removing 1 moves the record of 3 into slot 1 and tells that
    // group, whose scene nodes follow. Removing the last record needs only the pops.
    if (index != last)
    {
        m_LODMasks[static_cast<size_t>(index)] = m_LODMasks.back();
        m_LODFades[static_cast<size_t>(index)] = m_LODFades.back();
        m_Records[static_cast<size_t>(index)] = m_Records.back();
        if (LODGroup* moved = m_Records[static_cast<size_t>(index)].group)
            moved->SetLODGroupIndex(index);
    }
    m_LODMasks.pop_back();
    m_LODFades.pop_back();
    m_Records.pop_back();
    group.SetLODGroupIndex(-1);
}

// A switch height is the height of the view, in world units, at which the object fills the LOD's
// share of the screen: size 2 at 0.1 gives 20. Entries past lodCount may keep old values;
// selection stops at lodCount.
void LODGroupManager::UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Records.size())
        return;
    LODGroupRecord& record = m_Records[static_cast<size_t>(index)];
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    // The record holds eight heights; loaded data may carry more until its consistency check runs.
    const int count = std::min(group.GetLODCount(), static_cast<int>(LODGroup::kMaximumLODLevels));
    record.lodCount = count;
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        record.switchHeights[i] = SwitchHeight(worldSize, group.GetLOD(i).screenRelativeHeight);
        largest = std::max(largest, record.switchHeights[i]);
    }
    record.maxSwitchHeightSqr = largest * largest;
    record.fadeWidth = 0.0f;
    const float transition = group.GetScreenRelativeTransitionHeight();
    // The band is worked out from LOD 0 and used for every level. Size 1, first height 0.6 and
    // transition 0.1 give 1/0.5 - 1/0.6, about 0.33.
    if (transition > 0.00001f && count > 0)
    {
        const float first = group.GetLOD(0).screenRelativeHeight;
        // At or below the band's width the width would be infinite or negative: no cross-fade then.
        if (first > transition)
            record.fadeWidth = worldSize / (first - transition) - worldSize / first;
    }
}

void LODGroupManager::SetWorldReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Records.size())
        m_Records[static_cast<size_t>(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::SelectLODs(CullingParameters& parameters)
{
    // An injected table replaces the selection completely; the manager's own masks and fades are
    // not updated.
    if (m_InjectedMasks != nullptr)
    {
        parameters.lodMasks = m_InjectedMasks;
        return;
    }
    // The height of the view at distance 1, or at any distance when orthographic. A 60 degree
    // field of view gives about 1.155, so at distance 10 the view is 11.55 high.
    float k = parameters.isOrthographic ? 2.0f * parameters.orthographicSize
                                        : 2.0f * std::tan(parameters.fieldOfView * (3.1415927f / 180.0f) * 0.5f);
    // A bias of 2 halves the apparent view height, so each LOD lasts twice as far.
    k = k / m_LODBias;
    const float kSqr = k * k;
    const uint32_t start = m_MaximumLODLevel;
    const Vector3f position = parameters.lodReferencePosition;
    const size_t count = m_Records.size();
    const LODGroupRecord* records = m_Records.data();
    uint8_t* masks = m_LODMasks.data();
    float* fades = m_LODFades.data();
    const bool orthographic = parameters.isOrthographic;
    // Masks are 8-bit: a start level of 8 or more selects nothing.
    if (start >= 8)
    {
        for (size_t j = 1; j < count; ++j)
        {
            masks[j] = 0;
            fades[j] = 0.0f;
        }
    }
    else
    {
        for (size_t j = 1; j < count; ++j)
        {
            const LODGroupRecord& record = records[j];
            uint8_t mask = 0;
            float fade = 0.0f;
            float visibleSqr = kSqr;
            if (!orthographic)
            {
                const Vector3f d = position - record.worldReferencePoint;
                visibleSqr = kSqr * (d.x * d.x + d.y * d.y + d.z * d.z);
            }
            // Compares squares, so a group past its largest switch height is culled without a
            // square root or a loop.
            if (orthographic || !(visibleSqr > record.maxSwitchHeightSqr))
            {
                // Starts at the maximum LOD level and takes the first level whose switch height
                // exceeds the view height. Bits keep their absolute meaning: with start 1, a close
                // object gets mask 2, not 1.
                uint32_t bit = 1u << start;
                for (int32_t i = static_cast<int32_t>(start); i < record.lodCount; ++i, bit <<= 1)
                {
                    const float height = record.switchHeights[i];
                    if (orthographic ? !(k < height) : !(visibleSqr < height * height))
                        continue;
                    // The root only for the level chosen.
                    const float visible = orthographic ? k : std::sqrt(visibleSqr);
                    const float x = height - visible;
                    // Within the band before its end, a LOD is drawn along with the next one.
                    // Switch height 20, view height 19.9 and width 0.33 leave x = 0.1, so fade is
                    // about 0.3. An infinite switch height never enters the band.
                    if (record.fadeWidth != 0.0f && x < record.fadeWidth)
                    {
                        mask = static_cast<uint8_t>(bit | (bit << 1));
                        fade = x / record.fadeWidth;
                    }
                    else
                    {
                        mask = static_cast<uint8_t>(bit);
                        fade = 1.0f;
                    }
                    break;
                }
            }
            masks[j] = mask;
            fades[j] = fade;
        }
    }
    // Points into m_LODMasks, so it holds only until a group is added or removed, and the next
    // selection overwrites its contents.
    parameters.lodMasks = masks;
}

// Fade for a renderer whose node carries lodMask. With selected mask 6 and stored fade 0.3, a
// renderer in LOD 1 gets 0.3, one in LOD 2 gets 0.7, and one in both stays at 0.999.
float LODGroupManager::GetLODFade(int lodGroup, uint32_t lodMask) const
{
    if (lodMask == 0 || m_InjectedMasks != nullptr || lodGroup < 0 ||
        static_cast<size_t>(lodGroup) >= m_LODMasks.size())
        return 0.999f;
    const uint32_t selected = m_LODMasks[static_cast<size_t>(lodGroup)];
    // Also true when nothing is selected, so the bit operations below always have a non-zero mask.
    if ((selected & lodMask) == selected)
        return 0.999f;
    uint32_t bit = selected;
    if ((selected & (selected - 1)) != 0)
    {
        // Two bits: the lower one is the more detailed LOD, the one that fades out.
        const uint32_t rest = selected & ~(1u << HighestBit(selected));
        bit = 1u << HighestBit(rest);
    }
    float fade = m_LODFades[static_cast<size_t>(lodGroup)];
    if ((lodMask & bit) == 0)
        fade = 1.0f - fade;
    if (fade < 0.0f)
        return 0.0f;
    return std::min(fade, 0.999f);
}

// Counts the reserved slot 0, so it is 1 with no groups registered: the length of the mask table,
// not the number of groups.
int LODGroupManager::GetLODGroupCount() const
{
    return m_InjectedMasks != nullptr ? m_InjectedCount : static_cast<int>(m_Records.size());
}

// Keeps the pointer without copying, so the table must outlive its use here. A count of 0 or less,
// or a null table, returns to the manager's own masks.
void LODGroupManager::SetLODMaskTable(const uint8_t* masks, int groupCount)
{
    m_InjectedMasks = groupCount > 0 ? masks : nullptr;
    m_InjectedCount = groupCount > 0 ? groupCount : 0;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return gManager;
}

LODGroupManager& GetLODGroupManager()
{
    // Stands in while no manager exists; settings made on it do not carry over to one created
    // later.
    static LODGroupManager standIn;
    return gManager != nullptr ? *gManager : standIn;
}

void CreateLODGroupManager()
{
    if (gManager == nullptr)
        gManager = HALVO_NEW(LODGroupManager, kMemRenderer)();
}

void DestroyLODGroupManager()
{
    if (gManager != nullptr)
        HALVO_DELETE(gManager, kMemRenderer);
    gManager = nullptr;
}

// False means the bias was not stored anywhere, so the caller has to set it again once a manager
// exists.
bool SetLODBiasOfManager(float bias)
{
    if (gManager == nullptr)
        return false;
    gManager->SetLODBias(bias);
    return true;
}

bool SetMaximumLODLevelOfManager(int level)
{
    if (gManager == nullptr)
        return false;
    // Negative levels become 0; without the clamp, -1 would turn into a huge unsigned level and
    // select nothing.
    gManager->SetMaximumLODLevel(level < 0 ? 0u : static_cast<uint32_t>(level));
    return true;
}
