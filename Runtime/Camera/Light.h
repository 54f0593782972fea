#pragma once
// The scene light: its persistent settings, the values the render loops derive from them (the colour in
// the active colour space times the intensity, the spot-cone terms, the light texture, its matrix mode
// and keyword), a cached device light record for the fixed-function and vertex paths, its halo and flare
// records, and its place in the light manager's list (the LinkedListElement base) while it is enabled
// and active. Main thread only.

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector3.h"

class GfxDevice;
class Texture;

// How a light casts shadows; the same order in memory and on file.
struct ShadowSettings
{
    enum
    {
        kShadowNone = 0,
        kShadowHard = 1,
        kShadowSoft = 2,
    };

    int32_t m_Type;       // 0 none, 1 hard, 2 soft
    int32_t m_Resolution; // -1 follows the quality level's shadowResolution
    float m_Strength;
    float m_Bias;
    float m_Softness;
    float m_SoftnessFade;

    ShadowSettings() { Reset(); }
    void Reset()
    {
        m_Type = kShadowNone;
        m_Resolution = -1;
        m_Strength = 1.0f;
        m_Bias = 0.05f;
        m_Softness = 4.0f;
        m_SoftnessFade = 1.0f;
    }

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

class Light : public Behaviour, public LinkedListElement
{
public:
    enum LightType
    {
        kLightSpot = 0,
        kLightDirectional = 1,
        kLightPoint = 2,
        kLightArea = 3 // no real-time device data is derived for it
    };
    // m_RenderMode: how much the light wants per-pixel lighting.
    enum RenderMode
    {
        kRenderAuto = 0,
        kRenderImportant = 1,   // always per pixel
        kRenderNotImportant = 2 // never per pixel
    };
    // m_Lightmapping.
    enum LightmappingMode
    {
        kLightmappingRealtimeOnly = 0,
        kLightmappingAuto = 1,
        kLightmappingBakedOnly = 2
    };
    // How GetLightMatrix maps world space to the light texture.
    enum LightTextureMode
    {
        kLightTextureSpot = 0,
        kLightTexturePoint = 1,
        kLightTextureDirectionalCookie = 2,
        kLightTextureNone = 3
    };

    explicit Light(MemoryLabel label);
    // Unlinks from the light list without telling the light manager.
    ~Light() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Joins and leaves the light manager and the halo and flare managers.
    void AddToManager() override;
    void RemoveFromManager() override;
    // The transform moved: re-caches the matrix and position while added; the device record goes stale.
    void TransformChanged();

    // Persistent fields.
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Stores the colour, marks the device record stale, derives again and re-rates the main light.
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    // The cookie's texture; null when unset or it no longer resolves.
    Texture* GetCookie() const;
    InstanceID GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    void SetCookie(Texture* cookie);
    // The flare is held by instance id; the flare class comes with the flare manager.
    InstanceID GetFlareInstanceID() const { return m_Flare; }
    void SetFlareInstanceID(InstanceID flare);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool baked) { m_ActuallyLightmapped = baked; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo);
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    ShadowSettings& GetWritableShadows() { return m_Shadows; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    // The stored resolution, or the quality level's (0 to 3) when it is -1.
    int GetShadowResolution() const;

    // Derived and cached values.
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // m_Color in the active colour space, every channel (alpha included) times the intensity.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    // Instance id of the texture bound as _LightTexture0; 0 none.
    InstanceID GetLightTexture() const { return m_LightTexture; }
    int GetLightTextureMode() const { return m_LightTextureMode; }
    // 0 "SPOT", 1 "DIRECTIONAL", 2 "DIRECTIONAL_COOKIE", 3 "POINT", 4 "POINT_COOKIE".
    int GetLightKeyword() const { return m_LightKeyword; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    // Normalized viewport rectangle of the light's influence for the current camera.
    const Rectf& GetScreenRect() const { return m_ScreenRect; }
    void SetScreenRect(const Rectf& rect) { m_ScreenRect = rect; }
    // Cleared by every change the device's light record must follow.
    bool IsDeviceRecordValid() const { return m_DeviceRecordValid; }
    void SetDeviceRecordValid() { m_DeviceRecordValid = true; }

    // Recomputes every derived value, then the halo and flare.
    void Precalc();
    // Asks the light manager to re-rate this light when it is added.
    void UpdateMainLightIfAdded();
    // False for spot and point lights too small to light anything.
    bool IsValidToRender() const;
    // The vertex paths' attenuation at a squared distance.
    float AttenuateApprox(float sqrDistance) const;
    void GetVertexLight(GfxVertexLight& record);
    // Rebuilds the cached record when stale and hands it to the device as light index.
    void SetupVertexLight(int lightIndex);
    // Maps world space to the light texture; mode "none" leaves out as it was.
    void GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // Only this light's keyword of the five light keywords stays set in the global set.
    void SetLightKeyword();
    // _LightColor0 = final colour x colourScale; binds the light texture as _LightTexture0.
    void SetPropsToDevice(float colorScale) const;
    void UpdateHalo();
    void UpdateFlare();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Light; }
    static const char* GetClassStringStatic() { return "Light"; }

    // Registers the "OnTransformChanged" handler.
    static void InitializeClass();
    // Destroys the shadow blur's materials.
    static void CleanupClass();

private:
    void CacheTransform();
    void DeleteHaloAndFlare();

    Matrix4x4f m_WorldToLocalMatrix;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    InstanceID m_Flare;
    PPtr<Texture> m_Cookie;
    uint32_t m_CullingMask;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int32_t m_RenderMode;
    int32_t m_Lightmapping;
    int32_t m_Type;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    InstanceID m_LightTexture;
    int32_t m_LightTextureMode;
    int32_t m_LightKeyword;
    int32_t m_HaloHandle;
    int32_t m_FlareHandle;
    GfxVertexLight m_DeviceRecord;
    bool m_DeviceRecordValid;
    Rectf m_ScreenRect;
};

template <class TransferFunction> inline void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_SpotAngle, "m_SpotAngle");
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo");
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    transfer.Align();
    PPtr<Object> flare(m_Flare);
    transfer.Transfer(flare, "m_Flare");
    m_Flare = flare.GetInstanceID();
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_Bits");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}
// 25 / range^2: the same curve's factor for the fixed-function and vertex paths.
float LightQuadraticFactor(float range);
// Scissors the device to the light's rectangle (normalized) inside the camera viewport (pixels).
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool intoRenderTexture,
                         GfxDevice& device);
// The rectangle is x, y, width, height.
void SetOrDisableScissor(bool enabled, const int rect[4], GfxDevice& device);

// Registers Behaviour (and its bases) first when they are missing.
void RegisterClass_Light();
