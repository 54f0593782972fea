/*
 * Keeps a level's lightmap list and a parallel array of device texture ids in step. Loading,
 * replacing and appending all end in RebuildTextureIDs, which turns the references into ids, so
 * index i means the same lightmap in both arrays. The serialization overrides share one field
 * order through the Transfer template. The free functions at the end reach the settings through
 * the manager table and register the class.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kLightmapSettingsFile = "Runtime/Graphics/LightmapSettings";
}

// New settings start in dual mode with the forward flag off, so UsesDualLightmapsInForward answers
// false until the flag is set or loaded.
LightmapSettings::LightmapSettings(MemoryLabel label)
    : LevelGameManager(label), m_LightmapsMode(kDualLightmapsMode), m_BakedColorSpace(0),
      m_UseDualLightmapsInForward(false), m_LightProbes(nullptr)
{
}

LightmapSettings::~LightmapSettings() = default;

int LightmapSettings::GetClassID() const
{
    return CLASS_LightmapSettings;
}

void LightmapSettings::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void LightmapSettings::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void LightmapSettings::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void LightmapSettings::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void LightmapSettings::SetLightmapsMode(int mode)
{
    if (mode < 0 || mode >= kLightmapsModeCount)
    {
        LogMessage("Lightmaps mode out of range.", 0, kLightmapSettingsFile, __LINE__, kLogModeError,
                   GetInstanceID());
        return;
    }
    m_LightmapsMode = mode;
}

void LightmapSettings::PostLoad(int mode)
{
    // The ids are built here because TransferRead fills only the list and leaves the id array as
    // it was.
    LevelGameManager::PostLoad(mode);
    RebuildTextureIDs();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDs();
}

void LightmapSettings::RebuildTextureIDs()
{
    // assign resizes the array and zeroes each entry, so no id of an earlier, longer list
    // survives. The ids written below are a snapshot of this moment.
    m_LightmapTextureIDs.assign(m_Lightmaps.size(), LightmapTextureIDs{0, 0, 0});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& data = m_Lightmaps[i];
        // Each reference is turned into a pointer once, so the null test and the id read below
        // work on the same result.
        const Texture2D* lightmap = data.m_Lightmap;
        const Texture2D* indirect = data.m_IndirectLightmap;
        const Texture2D* third = data.m_ThirdLightmap;
        m_LightmapTextureIDs[i].lightmap = lightmap != nullptr ? lightmap->GetTextureID() : 0;
        m_LightmapTextureIDs[i].indirect = indirect != nullptr ? indirect->GetTextureID() : 0;
        m_LightmapTextureIDs[i].third = third != nullptr ? third->GetTextureID() : 0;
    }
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    // A copy first: the entries may be this object's own.
    const std::vector<LightmapData> appended = lightmaps;
    const int count = static_cast<int>(m_Lightmaps.size());
    int add = static_cast<int>(appended.size());
    if (count + add > kMaxLightmaps)
    {
        // With 250 entries present and 10 more offered, fits is 4. SetLightmaps and Transfer do
        // not apply the limit, so count may already lie above it; fits is then 0 rather than
        // negative.
        const int fits = kMaxLightmaps - count > 0 ? kMaxLightmaps - count : 0;
        LogMessageString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                      "Appending only %i lightmaps. Objects that use lightmaps past that limit "
                                      "won't get proper lightmaps.",
                                      add, static_cast<int>(kMaxLightmaps), fits),
                         0, kLightmapSettingsFile, __LINE__, kLogModeError, GetInstanceID());
        add = fits;
    }
    // Covers an empty input as well as a full list; the ids still match, so no rebuild is needed.
    if (add <= 0)
        return;
    // Inserting a vector's own range into itself is undefined, and the overload below passes
    // other.m_Lightmaps, which is this very list when other is this object. The range therefore
    // comes from the copy.
    m_Lightmaps.insert(m_Lightmaps.end(), appended.begin(), appended.begin() + add);
    RebuildTextureIDs();
}

void LightmapSettings::AppendLightmaps(const LightmapSettings& other)
{
    AppendLightmaps(other.m_Lightmaps);
}

const char* LightmapSettings::GetLightmapsModeName(int mode)
{
    switch (mode)
    {
    case kSingleLightmapsMode:
        return "Single Lightmaps";
    case kDualLightmapsMode:
        return "Dual Lightmaps";
    case kDirectionalLightmapsMode:
        return "Directional Lightmaps";
    // Can be reached with a loaded mode, since Transfer stores the value without the range check
    // of SetLightmapsMode.
    default:
        return "Unknown";
    }
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return GetLightmapSettings<LightmapSettings>();
}

LightProbes* GetCurrentLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

void RegisterClass_LightmapSettings()
{
    if (Object::ClassIDToRecord(CLASS_LevelGameManager) == nullptr)
        RegisterClass_LevelGameManager();
    Object::RegisterClass(CLASS_LightmapSettings, CLASS_LevelGameManager, "LightmapSettings",
                          static_cast<int>(sizeof(LightmapSettings)), &ProduceObject<LightmapSettings>,
                          false);
}
