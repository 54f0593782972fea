/*
 * Holds a level's ambient light, fog, halo, flare and spot cookie settings and pushes them to the
 * graphics device and the global shader properties. Loading ends in PostLoad, which applies fog
 * and halo texture and then refreshes the lights. The active fog mode is one value shared by all
 * instances, so the settings that applied fog last decide it, and the shader library reads it
 * through a function installed in InitializeClass. Changing a field has no effect on the device
 * until the matching apply or setup method runs.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/ShaderState.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/ColorSpace.h"

namespace
{
// 0 until some settings applied their fog.
int gActiveFogMode = 0;

// Each BeginTransfer needs its EndTransfer, as the pair encloses one node of the tree; fields
// transferred in between become its children.
template <class T>
void TypeTreeBasic(TypeTreeTransfer& transfer, T& field, const char* name, const char* type, uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}

void TypeTreeColor(TypeTreeTransfer& transfer, ColorRGBAf& color, const char* name, uint32_t flags)
{
    transfer.BeginTransfer(name, "ColorRGBA", &color, flags);
    TypeTreeBasic(transfer, color.r, "r", "float", 0);
    TypeTreeBasic(transfer, color.g, "g", "float", 0);
    TypeTreeBasic(transfer, color.b, "b", "float", 0);
    TypeTreeBasic(transfer, color.a, "a", "float", 0);
    transfer.EndTransfer();
}

template <class P>
void TypeTreePPtr(TypeTreeTransfer& transfer, P& field, const char* name, const char* type, uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferPPtr(field);
    transfer.EndTransfer();
}

// The name is looked up once, on first use, and the id is kept for later calls.
ShaderPropertyID LightTextureB0ID()
{
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_LightTextureB0");
    return id;
}

ShaderPropertyID HaloFalloffID()
{
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_HaloFalloff");
    return id;
}

// Colours are stored in gamma space and converted only when the linear colour space is active.
// Alpha is no colour intensity and passes through unchanged.
ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    return ColorRGBAf(Halvo::GammaToLinearSpace(color.r), Halvo::GammaToLinearSpace(color.g),
                      Halvo::GammaToLinearSpace(color.b), color.a);
}
} // namespace

// An id of 0 means none, for both the skybox material and the remembered default cookie.
RenderSettings::RenderSettings(MemoryLabel label)
    : LevelGameManager(label), m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f), m_HaloStrength(0.5f),
      m_FlareStrength(1.0f), m_Fog(false), m_FogMode(3), m_FogColor(0.5f, 0.5f, 0.5f, 1.0f),
      m_LinearFogStart(0.0f), m_LinearFogEnd(300.0f), m_FogDensity(0.01f), m_SkyboxMaterial(0),
      m_DefaultSpotCookie(0)
{
}

RenderSettings::~RenderSettings() = default;

int RenderSettings::GetClassID() const
{
    return CLASS_RenderSettings;
}

// Repeats the constructor's defaults, so the two must be changed together. The skybox, halo
// texture and spot cookie are not assigned here, and the device sees the new fog only after
// ApplyFog.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
}

void RenderSettings::PostLoad(int mode)
{
    LevelGameManager::PostLoad(mode);
    // Global properties are shared by all shaders, so this one assignment serves every material
    // that does not set the texture itself.
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        Glazework::GetGlobalProperties()->SetTexture(LightTextureB0ID(), attenuation);
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GetGraphicsDevice())
        device->DisableLights(0);
    // With bit 0 of mode set, the lights keep their present halos and flares; the fog and halo
    // texture above are applied either way.
    if ((mode & 1) != 0)
        return;
    dynamic_array<Object*> lights(kMemDefaultTemp);
    Object::FindObjectsOfType(CLASS_Light, &lights, false);
    // Existing lights may have built halos and flares from the previous settings, so each is
    // updated again. The cast relies on the search returning only objects of the Light class.
    for (Object* object : lights)
    {
        Light* light = static_cast<Light*>(object);
        light->UpdateHalo();
        light->UpdateFlare();
    }
}

// Clamps to 0..1: a density of 1.5 becomes 1 and -0.2 becomes 0. The argument order also turns a
// NaN into 0, since std::max returns its first argument when the comparison fails.
void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::min(1.0f, std::max(0.0f, m_FogDensity));
    m_HaloStrength = std::min(1.0f, std::max(0.0f, m_HaloStrength));
}

void RenderSettings::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void RenderSettings::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void RenderSettings::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    // The skybox is kept as a bare instance id, so it is wrapped in a PPtr for the transfer and
    // the possibly remapped id is copied back. Without the copy the member would still name the
    // old object.
    PPtr<Object> skybox(m_SkyboxMaterial);
    transfer.Transfer(skybox, "m_SkyboxMaterial", 0x800);
    m_SkyboxMaterial = skybox.GetInstanceID();
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

void RenderSettings::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    TypeTreeBasic(transfer, m_Fog, "m_Fog", "bool", 0x800);
    // The bool takes a single byte; aligning pads it so that the colour after it starts on a
    // boundary.
    transfer.Align();
    TypeTreeColor(transfer, m_FogColor, "m_FogColor", 0x800);
    TypeTreeBasic(transfer, m_FogMode, "m_FogMode", "int", 0x800);
    TypeTreeBasic(transfer, m_FogDensity, "m_FogDensity", "float", 0x800);
    TypeTreeBasic(transfer, m_LinearFogStart, "m_LinearFogStart", "float", 0x800);
    TypeTreeBasic(transfer, m_LinearFogEnd, "m_LinearFogEnd", "float", 0x800);
    TypeTreeColor(transfer, m_AmbientLight, "m_AmbientLight", 0x800);
    // A temporary PPtr describes the reference, while the node is given the address of the member
    // that really stores the id.
    PPtr<Object> skybox(m_SkyboxMaterial);
    transfer.BeginTransfer("m_SkyboxMaterial", "PPtr<Material>", &m_SkyboxMaterial, 0x800);
    transfer.TransferPPtr(skybox);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_HaloStrength, "m_HaloStrength", "float", 0);
    TypeTreeBasic(transfer, m_FlareStrength, "m_FlareStrength", "float", 0);
    TypeTreePPtr(transfer, m_HaloTexture, "m_HaloTexture", PPtr<Texture2D>::GetTypeString(), 0);
    TypeTreePPtr(transfer, m_SpotCookie, "m_SpotCookie", PPtr<Texture2D>::GetTypeString(), 0);
    transfer.EndTransfer();
}

void RenderSettings::ApplyFog()
{
    // Set before the device check, so GetActiveFogMode is right even when there is no device to
    // receive the values.
    gActiveFogMode = m_Fog ? m_FogMode : 0;
    // Values for fog that is off: a linear ramp would begin only at distance 10000, and a density
    // of 0 makes an exponential curve add nothing. They are uploaded as well, so an earlier
    // level's fog does not linger on the device.
    float start = 10000.0f;
    float end = 20000.0f;
    float density = 0.0f;
    if (gActiveFogMode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // The scalar is repeated in all four components, so a shader may read it from any of them.
    values.SetVectorParam(kShaderVecFogStart, Vector4f(start, start, start, start));
    values.SetVectorParam(kShaderVecFogEnd, Vector4f(end, end, end, end));
    values.SetVectorParam(kShaderVecFogDensity, Vector4f(density, density, density, density));
    const ColorRGBAf color = ToActiveColorSpace(m_FogColor);
    values.SetVectorParam(kShaderVecFogColor, Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::ApplyHaloTexture()
{
    // An unset or unresolvable halo texture falls back to the built-in falloff; if that is missing
    // too, the global property keeps its former texture.
    Texture2D* texture = m_HaloTexture.Get();
    if (texture == nullptr)
        texture = GetHaloFalloffTexture();
    if (texture != nullptr)
        Glazework::GetGlobalProperties()->SetTexture(HaloFalloffID(), texture);
}

ColorRGBAf RenderSettings::GetAmbientInActiveColorSpace() const
{
    return ToActiveColorSpace(m_AmbientLight);
}

void RenderSettings::SetupAmbient() const
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    const ColorRGBAf ambient = GetAmbientInActiveColorSpace();
    // All four components are halved after the colour space conversion: the default 0.2 reaches
    // the device as 0.1 in gamma space.
    const float halved[4] = {ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f};
    device->SetAmbient(halved);
}

// The share of fog at a distance, from 0 for clear towards 1 for fully fogged, on a squared
// exponential curve. With density 0.01, distance 100 gives 1 - exp(-1), about 0.63, and distance 0
// gives 0. The curve is the same whatever m_FogMode holds.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

// Tries the assigned cookie, then the built-in one found by an earlier call, and only then loads
// the built-in resource. May return null when that load fails.
Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie.Get())
        return cookie;
    // The built-in cookie is remembered by id and not by pointer, so if it has been destroyed the
    // lookup finds nothing and the resource is fetched again.
    if (m_DefaultSpotCookie != 0)
        if (Texture2D* kept = DynamicObjectCast<Texture2D>(Object::FindObjectByID(m_DefaultSpotCookie)))
            return kept;
    Texture2D* builtin = GetBuiltinResource<Texture2D>("Soft.psd");
    // A failed load stores 0, so the next call tries again.
    m_DefaultSpotCookie = builtin != nullptr ? builtin->GetInstanceID() : 0;
    return builtin;
}

int RenderSettings::GetActiveFogMode()
{
    return gActiveFogMode;
}

// Data saved with the field name m_Ambient is still read into m_AmbientLight. The light manager
// created here lasts until CleanupClass.
void RenderSettings::InitializeClass()
{
    RegisterAllowNameConversion(GetClassStringStatic(), "m_Ambient", "m_AmbientLight");
    Glazework::SetActiveFogModeFunc(&RenderSettings::GetActiveFogMode);
    CreateLightManager();
}

void RenderSettings::PostInitializeClass()
{
    CreateBuiltinTextures();
}

// Undoes InitializeClass in reverse order. Clearing the function and the mode keeps the shader
// library from calling back and a later start from inheriting old fog.
void RenderSettings::CleanupClass()
{
    DestroyLightManager();
    Glazework::SetActiveFogModeFunc(nullptr);
    gActiveFogMode = 0;
}

void RegisterClass_RenderSettings()
{
    // The parent class must be known before this one is registered under it; the check avoids
    // registering it twice.
    if (Object::ClassIDToRecord(CLASS_LevelGameManager) == nullptr)
        RegisterClass_LevelGameManager();
    Object::RegisterClass(CLASS_RenderSettings, CLASS_LevelGameManager, "RenderSettings",
                          static_cast<int>(sizeof(RenderSettings)), &ProduceObject<RenderSettings>, false);
}
