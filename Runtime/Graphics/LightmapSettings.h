#pragma once
// The lightmap settings of a level: a level game manager (manager-table slot 21) holding the list of
// lightmaps the level's renderers index into and the lightmaps mode. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Texture2D;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

class LightmapSettings : public LevelGameManager
{
public:
    enum
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
        kRNMMode = 3,
        kLightmapsModeCount = 4,
    };

    explicit LightmapSettings(MemoryLabel label);
    ~LightmapSettings() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps) { m_Lightmaps = lightmaps; }
    int GetLightmapsMode() const { return m_LightmapsMode; }
    // A mode outside 0 to 3 is refused (logged).
    void SetLightmapsMode(int mode);
    // Appends other's lightmaps after this one's (an additive load); the mode stays this one's.
    void AppendLightmaps(const LightmapSettings& other);

    // "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"; "Unknown" otherwise.
    static const char* GetLightmapsModeName(int mode);

    // m_Lightmaps, then m_LightmapsMode.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_LightmapSettings; }
    static const char* GetClassStringStatic() { return "LightmapSettings"; }

private:
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;
};

template <class TransferFunction> inline void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
}

// The manager of slot 21, null when the slot is empty.
LightmapSettings* GetLightmapSettingsPtr();

// Registers LevelGameManager (and its bases) first when they are missing.
void RegisterClass_LightmapSettings();
