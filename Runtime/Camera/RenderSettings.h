#pragma once
// The per-level settings of fog, ambient light, the skybox material, halos, flares and the default spot
// cookie (manager-table slot 19, GetRenderSettings from ManagerTable.h). Loading it pushes the fog values
// and the attenuation and halo textures to the device; the render loops read the ambient colour for every
// pass. Its class hooks create the light manager and the built-in textures. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Color.h"

class Texture2D;

class RenderSettings : public LevelGameManager
{
public:
    explicit RenderSettings(MemoryLabel label);
    ~RenderSettings() override;

    int GetClassID() const override;
    void Reset() override;
    // Binds the attenuation and halo textures, applies the fog, switches the device lights off and lets
    // every light pick up the new strengths (unless bit 0 of mode is set).
    void PostLoad(int mode) override;
    // Fog density and halo strength into [0, 1].
    void CheckConsistency() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The active fog mode and the four built-in fog vectors.
    void ApplyFog();
    // "_HaloFalloff": the halo texture, else the built-in falloff.
    void ApplyHaloTexture();
    // m_AmbientLight in the active colour space (alpha unchanged).
    ColorRGBAf GetAmbientInActiveColorSpace() const;
    // The device's ambient: half the active-space ambient, all four channels.
    void SetupAmbient() const;
    // 1 - exp(-(density^2 x distance^2)) with fog on; 0 with it off.
    float CalcFogFactor(float distance) const;
    // m_SpotCookie, else the built-in "Soft.psd"; null when neither resolves.
    Texture2D* GetDefaultSpotCookie();

    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog) { m_Fog = fog; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    void SetLinearFogStart(float start) { m_LinearFogStart = start; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogEnd(float end) { m_LinearFogEnd = end; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    InstanceID GetSpotCookieInstanceID() const { return m_SpotCookie.GetInstanceID(); }
    void SetSpotCookie(Texture2D* cookie) { m_SpotCookie = PPtr<Texture2D>(cookie); }
    InstanceID GetHaloTextureInstanceID() const { return m_HaloTexture.GetInstanceID(); }
    void SetHaloTexture(Texture2D* texture) { m_HaloTexture = PPtr<Texture2D>(texture); }
    InstanceID GetSkyboxMaterialInstanceID() const { return m_SkyboxMaterial; }
    void SetSkyboxMaterialInstanceID(InstanceID material) { m_SkyboxMaterial = material; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The fog mode passes follow when they leave theirs unset: the settings' mode with fog on, else 0
    // (also 0 before any settings applied their fog).
    static int GetActiveFogMode();

    static int GetClassIDStatic() { return CLASS_RenderSettings; }
    static const char* GetClassStringStatic() { return "RenderSettings"; }

    // Class hooks: the "m_Ambient" rename and the light manager; the built-in textures; the light manager
    // goes at cleanup.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    // Held by instance id: the material class is reached through its own header.
    InstanceID m_SkyboxMaterial;
    InstanceID m_DefaultSpotCookie;
};

template <class TransferFunction> inline void RenderSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog");
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientLight, "m_AmbientLight");
    PPtr<Object> skybox(m_SkyboxMaterial);
    transfer.Transfer(skybox, "m_SkyboxMaterial");
    m_SkyboxMaterial = skybox.GetInstanceID();
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

// Registers LevelGameManager (and its bases) first when they are missing.
void RegisterClass_RenderSettings();
