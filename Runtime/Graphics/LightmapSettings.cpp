#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kLightmapSettingsFile = "Runtime/Graphics/LightmapSettings";
}

LightmapSettings::LightmapSettings(MemoryLabel label)
    : LevelGameManager(label), m_LightmapsMode(kSingleLightmapsMode), m_UseDualLightmapsInForward(false),
      m_LightProbes(nullptr)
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

void LightmapSettings::AppendLightmaps(const LightmapSettings& other)
{
    // A copy first: other may be this object.
    const std::vector<LightmapData> appended = other.m_Lightmaps;
    m_Lightmaps.insert(m_Lightmaps.end(), appended.begin(), appended.end());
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
    case kRNMMode:
        return "RNM";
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
