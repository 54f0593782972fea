#pragma once
// The lightmap settings of a level: a level game manager (manager-table slot 21) holding the list of
// lightmaps the level's renderers index into and the lightmaps mode. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentPointer.h"

class LightProbes;
class Texture2D;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
        transfer.Transfer(m_ThirdLightmap, "m_ThirdLightmap");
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

    // Whether forward rendering uses both lightmaps of dual mode (else only the indirect one nearby).
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }

    // The level's light probes, or null. The settings do not own them: whoever attaches them keeps them
    // alive until they are detached (null) or the settings are gone. Not saved.
    LightProbes* GetLightProbes() const { return m_LightProbes; }
    void SetLightProbes(LightProbes* probes) { m_LightProbes = probes; }

    // "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"; "Unknown" otherwise.
    static const char* GetLightmapsModeName(int mode);

    // m_Lightmaps, m_LightmapsMode, then m_UseDualLightmapsInForward.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_LightmapSettings; }
    static const char* GetClassStringStatic() { return "LightmapSettings"; }

private:
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;
    bool m_UseDualLightmapsInForward;
    LightProbes* m_LightProbes;
};

template <class TransferFunction> inline void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

// The manager of slot 21, null when the slot is empty.
LightmapSettings* GetLightmapSettingsPtr();

// The probes of the manager of slot 21, null without the manager or probes.
LightProbes* GetCurrentLightProbes();

// Registers LevelGameManager (and its bases) first when they are missing.
void RegisterClass_LightmapSettings();
