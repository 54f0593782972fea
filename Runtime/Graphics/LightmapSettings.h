#pragma once
// The lightmap settings of a level: a level game manager (manager-table slot 21) holding the list of
// lightmaps the level's renderers index into, the level's light probes and the lightmaps mode. The device
// texture ids of the lightmaps are kept in a flat array beside the list, rebuilt after loading and after
// every change of the list, so that the render loops bind a renderer's lightmaps by index without
// resolving references per draw. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/PersistentPointer.h"

class LightProbes;
class Texture2D;

// The stored reference to the level's light probe asset. Light probe sets are not engine objects here,
// so the reference is kept as the file has it and never resolved; the probes themselves are attached at
// run time (LightmapSettings::SetLightProbes).
namespace StoredReference
{
struct LightProbes
{
    static const char* GetClassStringStatic() { return "LightProbes"; }
};
} // namespace StoredReference

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Run time only: not stored, so it stays null for loaded data.
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

// The device texture ids of one lightmap entry; 0 where a reference is null or does not resolve.
struct LightmapTextureIDs
{
    TextureID lightmap;
    TextureID indirect;
    TextureID third;
};

class LightmapSettings : public LevelGameManager
{
public:
    enum
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
        kLightmapsModeCount = 3,
    };

    explicit LightmapSettings(MemoryLabel label);
    ~LightmapSettings() override;

    int GetClassID() const override;
    // Rebuilds the texture ids (the mode is not looked at).
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list and rebuilds the texture ids.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    int GetLightmapsMode() const { return m_LightmapsMode; }
    // A mode outside 0 to 2 is refused (logged).
    void SetLightmapsMode(int mode);
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int space) { m_BakedColorSpace = space; }
    // Appends the entries (all three references) after this list's, up to 254 lightmaps in all (the
    // renderers' index is a byte and 255 means none); what does not fit is dropped with an error. The
    // mode stays this one's. Rebuilds the texture ids unless nothing was appended.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    void AppendLightmaps(const LightmapSettings& other);
    // Resolves every reference (loading through the persistent manager when needed) into the id array.
    void RebuildTextureIDs();
    // The ids by lightmap index, as many as there are entries: what the render loops bind.
    const LightmapTextureIDs* GetLightmapTextureIDs() const { return m_LightmapTextureIDs.data(); }
    int GetLightmapTextureIDCount() const { return static_cast<int>(m_LightmapTextureIDs.size()); }

    // Whether forward rendering uses both lightmaps of dual mode (else only the indirect one nearby).
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }
    // Dual mode with the flag set.
    bool UsesDualLightmapsInForward() const
    {
        return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
    }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }

    // The level's light probes, or null. The settings do not own them: whoever attaches them keeps them
    // alive until they are detached (null) or the settings are gone. Not saved (the stored reference is
    // GetLightProbesReference).
    LightProbes* GetLightProbes() const { return m_LightProbes; }
    void SetLightProbes(LightProbes* probes) { m_LightProbes = probes; }
    PPtr<StoredReference::LightProbes>& GetLightProbesReference() { return m_LightProbesReference; }

    // "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps"; "Unknown" otherwise.
    static const char* GetLightmapsModeName(int mode);

    // m_LightProbes, m_Lightmaps (two references an entry), m_LightmapsMode, m_BakedColorSpace, then
    // m_UseDualLightmapsInForward and alignment.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    enum
    {
        kMaxLightmaps = 254,
    };

    static int GetClassIDStatic() { return CLASS_LightmapSettings; }
    static const char* GetClassStringStatic() { return "LightmapSettings"; }

private:
    std::vector<LightmapTextureIDs> m_LightmapTextureIDs;
    PPtr<StoredReference::LightProbes> m_LightProbesReference;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;
    int m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
    LightProbes* m_LightProbes;
};

template <class TransferFunction> inline void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_LightProbesReference, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

// The manager of slot 21, null when the slot is empty.
LightmapSettings* GetLightmapSettingsPtr();

// The probes of the manager of slot 21, null without the manager or probes.
LightProbes* GetCurrentLightProbes();

// Registers LevelGameManager (and its bases) first when they are missing.
void RegisterClass_LightmapSettings();
