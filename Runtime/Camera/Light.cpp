/*
 * Holds a light's settings and derives from them what the renderer needs: a final colour, cone
 * values, a light texture with its mode and keyword, a halo and a flare. The setters store a field
 * and then run Precalc or the narrower update it needs, so the drawing methods read derived values
 * without recomputing them. Joining the light manager caches the transform, and later transform
 * messages refresh that cache. The record for the device is built lazily: changes only mark it
 * stale, and SetupVertexLight refills it at the next use. Helpers at the top stand between the
 * light and its game object or the manager, either of which may be absent.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ColorSpace.h"

namespace
{
template <class T>
void TypeTreeBasic(TypeTreeTransfer& transfer, T& field, const char* name, const char* type, uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}

// The field is a bare instance ID, so a temporary PPtr carries it into the tree as a pointer. The
// node still gets the address of the real field, not that of the temporary.
void TypeTreePPtr(TypeTreeTransfer& transfer, InstanceID& field, const char* name, const char* type)
{
    transfer.BeginTransfer(name, type, &field, 0);
    PPtr<Object> pointer(field);
    transfer.TransferPPtr(pointer);
    transfer.EndTransfer();
}

ShaderPropertyID LightTexture0ID()
{
    // The name is looked up once, on the first call, and the ID is kept for later binds.
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_LightTexture0");
    return id;
}

// Returns null without a game object or Transform; callers then fall back to the cached position
// or a default direction.
Transform* TransformOf(Light& light)
{
    Halvo::GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
}

bool IsGameObjectActiveAndEnabled(Light& light)
{
    Halvo::GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && light.GetEnabled();
}

uint32_t LayerMaskOf(Light& light)
{
    Halvo::GameObject* gameObject = light.GetGameObjectPtr();
    // A light without a game object counts as being on layer 0, whose mask is bit 0.
    return gameObject != nullptr ? gameObject->GetLayerMask() : 1u;
}

bool IsCubemap(const Texture& texture)
{
    return texture.GetClassID() == CLASS_Cubemap || texture.GetDimension() == kTexDimCUBE;
}

// The light manager's side of joining, leaving and moving. Joining makes the manager when start-up has
// not; the others have nothing to tell a manager that does not exist.
void LightManagerAdd(Light& light)
{
    // A light already linked in a list is not added a second time.
    if (!light.IsInList())
        GetLightManager().AddLight(&light);
}
void LightManagerRemove(Light& light)
{
    // With no manager left to do the unlinking, the light takes itself out of the list.
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(&light);
    else
        light.LinkedListElement::RemoveFromList();
}
void LightManagerUpdateMainLight(Light& light)
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->UpdateMainLight(&light);
}
void LightManagerTransformChanged(Light& light)
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->LightTransformChanged(&light);
}

void OnLightTransformChanged(Object* receiver, int, MessageData&)
{
    // The static cast relies on InitializeClass registering this callback for CLASS_Light.
    static_cast<Light*>(receiver)->TransformChanged();
}
} // namespace

// Gives the factor k in 1 / (1 + k * d * d). A range of 10 gives 25 / 100 = 0.25. The range must
// not be zero; IsValidToRender turns away spot and point lights whose range is close to it.
float LightQuadraticFactor(float range)
{
    return 25.0f / (range * range);
}

// The light's rectangle is given in fractions of the viewport and becomes whole pixels. With an
// 800 by 600 viewport at (100, 50), the rectangle (0.25, 0.5, 0.5, 0.25) becomes (200, 300, 400,
// 150), and on screen its origin moves to (300, 350).
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool intoRenderTexture,
                         GfxDevice& device)
{
    Rectf rect(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
               lightRect.height * viewport.height);
    // Only on screen does the viewport's origin count; in a render texture the rectangle stays
    // relative to zero.
    if (!intoRenderTexture)
    {
        rect.x += viewport.x;
        rect.y += viewport.y;
    }
    RectInt scissor;
    // The origin can be negative, where a plain cast would round towards zero: -0.7 + 0.5 is -0.2,
    // which floor takes to -1 but a cast to 0. Sizes that are not negative need no floor.
    scissor.x = static_cast<int>(std::floor(rect.x + 0.5f));
    scissor.y = static_cast<int>(std::floor(rect.y + 0.5f));
    scissor.width = static_cast<int>(rect.width + 0.5f);
    scissor.height = static_cast<int>(rect.height + 0.5f);
    // Works on the rounded pixel rectangle, so it has to come after the rounding and before the
    // device call.
    FlipRectForRenderTarget(device, scissor);
    device.SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
}

// The rectangle is x, y, width, height in pixels, and is not read when the scissor is disabled.
void SetOrDisableScissor(bool enabled, const int rect[4], GfxDevice& device)
{
    if (enabled)
        device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        device.DisableScissor();
}

// The two cone constants belong to the default angle of 30 degrees: the cotangent of 15 degrees is
// 3.7320508 and one over its cosine is 1.0352762. They must change together with that default,
// here and in Reset. A halo handle of 0 and a flare handle of -1 both mean "none".
Light::Light(MemoryLabel label)
    : Behaviour(label), m_WorldPosition(0.0f, 0.0f, 0.0f), m_Color(1.0f, 1.0f, 1.0f, 1.0f),
      m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f), m_Flare(0), m_CullingMask(0xFFFFFFFFu), m_Intensity(1.0f),
      m_Range(10.0f), m_SpotAngle(30.0f), m_CookieSize(10.0f), m_CotanHalfSpotAngle(3.7320508f),
      m_InvCosHalfSpotAngle(1.0352762f), m_RenderMode(kRenderAuto), m_Lightmapping(kLightmappingAuto),
      m_Type(kLightPoint), m_DrawHalo(false), m_ActuallyLightmapped(false), m_LightTexture(0),
      m_LightTextureMode(kLightTextureNone), m_LightKeyword(1), m_HaloHandle(0), m_FlareHandle(-1),
      m_DeviceRecordValid(false)
{
}

Light::~Light()
{
    // The manager heard of the leave in RemoveFromManager; here only the links go.
    LinkedListElement::RemoveFromList();
}

int Light::GetClassID() const
{
    return CLASS_Light;
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_Lightmapping = kLightmappingAuto;
    m_RenderMode = kRenderAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask = 0xFFFFFFFFu;
    m_DeviceRecordValid = false;
    // Comes last because it derives its results from the fields restored above.
    Precalc();
}

// Without a Transform the earlier matrix and position stay. The matrix leaves out the object's
// scale, so lengths in light space remain world lengths.
void Light::CacheTransform()
{
    if (Transform* transform = TransformOf(*this))
    {
        m_WorldToLocalMatrix = transform->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = transform->GetPosition();
    }
}

void Light::PostLoad(int mode)
{
    Behaviour::PostLoad(mode);
    if ((mode & 1) == 0 && IsGameObjectActiveAndEnabled(*this))
    {
        CacheTransform();
        if (IsAddedToManager())
        {
            LightManagerTransformChanged(*this);
            LightManagerUpdateMainLight(*this);
        }
        UpdateHalo();
        UpdateFlare();
    }
    m_DeviceRecordValid = false;
    // Runs whatever the mode, since the loaded fields feed the derived ones. It also updates the
    // halo and flare again, which removes them if the light is not active.
    Precalc();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Texture* cookie = m_Cookie.Get())
    {
        // A point light needs a cube texture and every other type a texture that is not one. A
        // point light with a flat cookie compares true with false and so loses the cookie.
        const bool cube = IsCubemap(*cookie);
        // A cookie of the wrong kind for the type goes without a word.
        if ((m_Type == kLightPoint) != cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetGLWidth() != cookie->GetGLHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)",
                              GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    // In these float clamps the constant is the first argument, so a NaN fails the comparison and
    // the constant wins: a NaN range becomes 0, a NaN spot angle 179.
    m_Range = std::max(0.0f, m_Range);
    // Keeps the half angle between 0.5 and 89.5 degrees, so neither the sine nor the cosine that
    // Precalc divides by reaches zero.
    m_SpotAngle = std::max(1.0f, std::min(179.0f, m_SpotAngle));
    m_CookieSize = std::max(0.0f, m_CookieSize);
    m_Shadows.m_Bias = std::min(10.0f, std::max(0.0f, m_Shadows.m_Bias));
    m_Shadows.m_Softness = std::min(8.0f, std::max(1.0f, m_Shadows.m_Softness));
    m_Shadows.m_SoftnessFade = std::min(5.0f, std::max(0.1f, m_Shadows.m_SoftnessFade));
    // The shadow maps shift by 3 - resolution: only -1 (follow the quality level) to 3 keeps that defined.
    m_Shadows.m_Resolution = std::min(3, std::max(-1, m_Shadows.m_Resolution));
}

void Light::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Light::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Light::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Behaviour::TransferRemapPPtrs(transfer);
    transfer.Transfer(m_Cookie, "m_Cookie");
    // The flare is stored as a bare ID, so it passes through a temporary pointer and is read back,
    // because the remap may have changed it.
    PPtr<Object> flare(m_Flare);
    transfer.Transfer(flare, "m_Flare");
    m_Flare = flare.GetInstanceID();
}

// Describes the serialized layout by hand. Each BeginTransfer opens a node that the matching
// EndTransfer closes, so the nesting makes the tree: r, g, b and a become children of m_Color. A
// missing EndTransfer would put all later fields under the wrong parent.
void Light::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    TypeTreeBasic(transfer, m_Type, "m_Type", "int", 0x800);
    transfer.BeginTransfer("m_Color", "ColorRGBA", &m_Color, 0x800 | 0x200000);
    TypeTreeBasic(transfer, m_Color.r, "r", "float", 1);
    TypeTreeBasic(transfer, m_Color.g, "g", "float", 1);
    TypeTreeBasic(transfer, m_Color.b, "b", "float", 1);
    TypeTreeBasic(transfer, m_Color.a, "a", "float", 1);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_Intensity, "m_Intensity", "float", 0);
    TypeTreeBasic(transfer, m_Range, "m_Range", "float", 0x800);
    TypeTreeBasic(transfer, m_SpotAngle, "m_SpotAngle", "float", 0x800);
    TypeTreeBasic(transfer, m_CookieSize, "m_CookieSize", "float", 0);
    transfer.BeginTransfer("m_Shadows", "ShadowSettings", &m_Shadows, 0);
    TypeTreeBasic(transfer, m_Shadows.m_Type, "m_Type", "int", 0x800);
    TypeTreeBasic(transfer, m_Shadows.m_Resolution, "m_Resolution", "int", 0);
    TypeTreeBasic(transfer, m_Shadows.m_Strength, "m_Strength", "float", 0);
    TypeTreeBasic(transfer, m_Shadows.m_Bias, "m_Bias", "float", 0);
    TypeTreeBasic(transfer, m_Shadows.m_Softness, "m_Softness", "float", 0);
    TypeTreeBasic(transfer, m_Shadows.m_SoftnessFade, "m_SoftnessFade", "float", 0);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_Cookie", PPtr<Texture>::GetTypeString(), &m_Cookie, 0);
    transfer.TransferPPtr(m_Cookie);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_DrawHalo, "m_DrawHalo", "bool", 0x800);
    TypeTreeBasic(transfer, m_ActuallyLightmapped, "m_ActuallyLightmapped", "bool", 0);
    // Realigns after the two bools, before the pointer that follows.
    transfer.Align();
    TypeTreePPtr(transfer, m_Flare, "m_Flare", "PPtr<Flare>");
    TypeTreeBasic(transfer, m_RenderMode, "m_RenderMode", "int", 0);
    // The mask takes two nodes at the same address: an outer BitField with its own version and an
    // inner m_Bits holding the value.
    transfer.BeginTransfer("m_CullingMask", "BitField", &m_CullingMask, 0);
    transfer.SetVersion(2);
    TypeTreeBasic(transfer, m_CullingMask, "m_Bits", "UInt32", 0x400001);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_Lightmapping, "m_Lightmapping", "int", 0);
    transfer.EndTransfer();
}

void Light::AddToManager()
{
    // Done before joining, so the light enters the manager's list with its current position.
    CacheTransform();
    LightManagerAdd(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    if (LinkedListElement::IsInList())
        LightManagerRemove(*this);
    // Runs even when the light was in no list, since a halo or flare may exist without membership.
    DeleteHaloAndFlare();
}

// Resetting each handle to its "none" value makes a second call harmless and lets the update
// methods create a new record later.
void Light::DeleteHaloAndFlare()
{
    if (m_HaloHandle != 0)
    {
        // If the halo manager is already gone, the handle is simply forgotten.
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::TransformChanged()
{
    // A light outside the manager can skip this, because AddToManager caches the transform when it
    // joins.
    if (IsAddedToManager())
    {
        CacheTransform();
        LightManagerTransformChanged(*this);
        Precalc();
    }
    // Cleared even outside the manager: the record holds a position and direction taken from the
    // Transform.
    m_DeviceRecordValid = false;
}

// This setter, like those for colour and intensity, stores the field, marks the device record
// stale, runs Precalc and then tells the manager, which therefore hears of the change once the
// derived values are up to date.
void Light::SetType(int type)
{
    m_Type = type;
    m_DeviceRecordValid = false;
    Precalc();
    UpdateMainLightIfAdded();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_DeviceRecordValid = false;
    Precalc();
    UpdateMainLightIfAdded();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    m_DeviceRecordValid = false;
    Precalc();
    UpdateMainLightIfAdded();
}

void Light::SetRange(float range)
{
    m_Range = range;
    m_DeviceRecordValid = false;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    m_DeviceRecordValid = false;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    // The device record carries no cookie size or texture, so it stays valid here and in
    // SetCookie.
    Precalc();
}

Texture* Light::GetCookie() const
{
    return m_Cookie.Get();
}

void Light::SetCookie(Texture* cookie)
{
    m_Cookie = PPtr<Texture>(cookie);
    Precalc();
    UpdateMainLightIfAdded();
}

void Light::SetFlareInstanceID(InstanceID flare)
{
    m_Flare = flare;
    UpdateFlare();
}

void Light::SetRenderMode(int mode)
{
    m_RenderMode = mode;
    // No derived value depends on the render mode, so only the main light choice is renewed.
    UpdateMainLightIfAdded();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    UpdateHalo();
}

// A stored value of -1 defers to the current quality level, or to 0 without quality settings. The
// quality value is clamped to 0 to 3, so a level asking for 5 gives 3.
int Light::GetShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettings();
    const int resolution = quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
    // Same undefined shift as a stored value outside the range.
    return std::min(3, std::max(0, resolution));
}

// Rebuilds everything derived from the fields, and has to run after a change to the type, colour,
// intensity, range, cone or cookie. GetLightMatrix, SetLightKeyword and SetPropsToDevice rely on
// its results.
void Light::Precalc()
{
    Texture* cookie = m_Cookie.Get();
    switch (m_Type)
    {
    case kLightSpot:
    {
        Texture* texture = cookie;
        // Without a cookie of its own a spot light takes the scene's default one. If that is
        // missing too the ID is 0 and SetPropsToDevice binds no texture; mode and keyword stay the
        // same in each case.
        if (texture == nullptr)
            if (RenderSettings* settings = GetRenderSettings())
                texture = settings->GetDefaultSpotCookie();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightTextureMode = kLightTextureSpot;
        m_LightKeyword = 0;
        break;
    }
    // Only a cookie gives a directional light a texture. Without one the mode is none, and
    // GetLightMatrix then writes nothing.
    case kLightDirectional:
        m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_LightTextureMode = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureNone;
        m_LightKeyword = cookie != nullptr ? 2 : 1;
        break;
    case kLightPoint:
    {
        // The built-in attenuation texture takes the place of a missing cookie, and keyword 3
        // instead of 4 tells the two cases apart.
        Texture* texture = cookie != nullptr ? cookie : GetBuiltinAttenuationTexture();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightTextureMode = kLightTexturePoint;
        m_LightKeyword = cookie != nullptr ? 4 : 3;
        break;
    }
    // Other types keep the texture, mode and keyword they had before.
    default:
        break;
    }

    // The conversion to linear space must come before the intensity, because the curve is not a
    // straight line. On the sRGB curve 0.5 becomes about 0.21 and intensity 2 makes it 0.43,
    // whereas converting the product 1.0 would give 1.0. Alpha is not converted, but it is scaled
    // by the intensity.
    ColorRGBAf color = m_Color;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = ColorRGBAf(Halvo::GammaToLinearSpace(color.r), Halvo::GammaToLinearSpace(color.g),
                           Halvo::GammaToLinearSpace(color.b), color.a);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
                              color.a * m_Intensity);

    // Turns half the cone angle into radians: 30 degrees gives 15 / 360 * 2 * pi, about 0.2618.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_CotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);

    UpdateHalo();
    // Hands m_FinalColor to the flare, so it must follow the colour step above.
    UpdateFlare();
}

void Light::UpdateMainLightIfAdded()
{
    if (IsAddedToManager())
        LightManagerUpdateMainLight(*this);
}

// Rejects ranges and angles too small for the divisions by range elsewhere in the class. Types
// other than spot and point have no such limit here.
bool Light::IsValidToRender() const
{
    if (m_Type == kLightSpot)
        return !(m_Range < 0.001f || m_SpotAngle < 0.001f);
    if (m_Type == kLightPoint)
        return !(m_Range < 1e-8f);
    return true;
}

// Takes the squared distance, so callers need no square root. With range 10 the result is 1 at the
// light, 1 / 7.25 or about 0.14 at distance 5, and 1 / 26 or about 0.04 at distance 10, so it does
// not reach zero at the range.
float Light::AttenuateApprox(float sqrDistance) const
{
    return 1.0f / (1.0f + LightQuadraticFactor(m_Range) * sqrDistance);
}

void Light::GetVertexLight(GfxVertexLight& record)
{
    record.type = m_Type;
    Transform* transform = TransformOf(*this);
    // Reads the live Transform and uses the cached position only when there is none.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
    const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                                  : Vector3f(0.0f, 0.0f, 1.0f);
    switch (m_Type)
    {
    case kLightSpot:
        record.position[0] = position.x;
        record.position[1] = position.y;
        record.position[2] = position.z;
        record.position[3] = 1.0f;
        record.spotDirection[0] = forward.x;
        record.spotDirection[1] = forward.y;
        record.spotDirection[2] = forward.z;
        record.spotDirection[3] = 0.0f;
        record.spotAngle = m_SpotAngle;
        record.quadAtten = LightQuadraticFactor(m_Range);
        break;
    case kLightDirectional:
        // A directional light puts its forward direction in the position field. The fourth
        // component of 0 marks a direction, where spot and point lights write 1 for a place.
        record.position[0] = forward.x;
        record.position[1] = forward.y;
        record.position[2] = forward.z;
        record.position[3] = 0.0f;
        // A factor of 0 means no falloff with distance, and the angle of -1 lies outside the range
        // of any real cone.
        record.quadAtten = 0.0f;
        record.spotAngle = -1.0f;
        record.spotDirection[0] = 1.0f;
        record.spotDirection[1] = 0.0f;
        record.spotDirection[2] = 0.0f;
        record.spotDirection[3] = 0.0f;
        break;
    case kLightPoint:
        record.position[0] = position.x;
        record.position[1] = position.y;
        record.position[2] = position.z;
        record.position[3] = 1.0f;
        record.spotAngle = -1.0f;
        record.quadAtten = LightQuadraticFactor(m_Range);
        record.spotDirection[0] = 1.0f;
        record.spotDirection[1] = 0.0f;
        record.spotDirection[2] = 0.0f;
        record.spotDirection[3] = 0.0f;
        break;
    // An area light leaves the position, cone and falloff fields as the record held them; colour
    // and range are still written below.
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    record.color = m_FinalColor;
    record.range = m_Range;
}

void Light::SetupVertexLight(int lightIndex)
{
    // The flag spares rebuilding the record at every bind. Any new setting that GetVertexLight
    // reads must clear it when it changes, or the device keeps getting old values.
    if (!m_DeviceRecordValid)
    {
        GetVertexLight(m_DeviceRecord);
        m_DeviceRecordValid = true;
    }
    if (GfxDevice* device = GetGraphicsDevice())
        device->SetLight(lightIndex, m_DeviceRecord);
}

// The products apply from right to left: first into light space, then the scaling, then any
// projection or shift. With no light texture the output is left untouched, so the caller must not
// count on it being filled.
void Light::GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    switch (m_LightTextureMode)
    {
    case kLightTextureSpot:
    {
        Matrix4x4f projection;
        // Makes w equal to 2 * z / cotangent, so that dividing by it maps the cone to -0.5 to 0.5.
        // For a 90 degree cone the cotangent is 1 and w is 2z; a point on the edge has x = z,
        // which gives 0.5.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        const float inverseRange = 1.0f / m_Range;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        out = projection * scale * worldToLight;
        break;
    }
    case kLightTexturePoint:
    {
        Matrix4x4f scale;
        const float inverseRange = 1.0f / m_Range;
        // Scales light space so that a point at the full range lies at length 1.
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        out = scale * worldToLight;
        break;
    }
    case kLightTextureDirectionalCookie:
    {
        Matrix4x4f scale;
        const float inverseSize = 1.0f / m_CookieSize;
        // Flattens depth and maps one cookie width to 0 to 1 together with the shift below. With
        // size 10, x = -5 gives 0, x = 0 gives 0.5 and x = 5 gives 1.
        scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out = translate * scale * worldToLight;
        break;
    }
    default:
        break;
    }
}

void Light::SetLightKeyword()
{
    // Clears all five keywords that Precalc can choose, so that just one of them is on afterwards.
    for (int keyword = 0; keyword <= 4; ++keyword)
        Glazework::DisableGlobalKeyword(keyword);
    Glazework::EnableGlobalKeyword(m_LightKeyword);
}

void Light::SetPropsToDevice(float colorScale) const
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    device->GetBuiltinParamValues().SetVectorParam(
        kShaderVecLightColor0Forward, Vector4f(m_FinalColor.r * colorScale, m_FinalColor.g * colorScale,
                                               m_FinalColor.b * colorScale, m_FinalColor.a * colorScale));
    // The colour above is set in any case; without a texture the global property keeps its
    // previous value.
    if (m_LightTexture == 0)
        return;
    // The texture is held by ID and looked up at each use, so one destroyed since Precalc is not
    // bound.
    Texture* texture = DynamicObjectCast<Texture>(Object::FindObjectByID(m_LightTexture));
    if (texture != nullptr)
        Glazework::GetGlobalProperties()->SetTexture(LightTexture0ID(), texture);
}

void Light::UpdateHalo()
{
    // Without the level's halo manager the light keeps no record.
    HaloManager* halos = GetHaloManager();
    // A halo needs the setting, a manager and an active, enabled light; when one of these fails,
    // the branch below drops an existing record.
    if (m_DrawHalo && halos != nullptr && IsGameObjectActiveAndEnabled(*this))
    {
        RenderSettings* settings = GetRenderSettings();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // No record could be had; the handle stays 0, so the next update tries again.
        if (m_HaloHandle == 0)
            return;
        // The scale already contains alpha, so the halo's own alpha carries it twice. White with
        // alpha 0.5, strength 0.5 and intensity 1 gives a scale of 0.25, colour channels of 0.25
        // and an alpha of 0.125. It starts from m_Color, not the converted m_FinalColor.
        const float scale = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color(
            ColorRGBAf(m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale));
        Transform* transform = TransformOf(*this);
        const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
        halos->UpdateHalo(m_HaloHandle, position, color, strength * m_Range, LayerMaskOf(*this));
    }
    else if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::UpdateFlare()
{
    Object* flare = m_Flare != 0 ? Object::FindObjectByID(m_Flare) : nullptr;
    // The ID could name an object of another class, so the class is checked before it counts as a
    // flare.
    const bool isFlare = flare != nullptr && flare->GetClassID() == kFlareClassID;
    if (isFlare && IsGameObjectActiveAndEnabled(*this))
    {
        Transform* transform = TransformOf(*this);
        const bool directional = m_Type == kLightDirectional;
        Vector3f vector = m_WorldPosition;
        // The vector is a direction for a directional light and a position otherwise; the flag
        // passed along with it tells the flare manager which.
        if (transform != nullptr)
            vector = directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                 : transform->GetPosition();
        FlareManager& flares = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        if (m_FlareHandle == -1)
            return;
        RenderSettings* settings = GetRenderSettings();
        // Without render settings a flare keeps full brightness, whereas a halo falls to strength
        // 0.
        const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
        // Layers 1 and 2 never hide a flare.
        flares.UpdateFlare(m_FlareHandle, m_Flare, vector, directional, brightness, m_FinalColor,
                           LayerMaskOf(*this), 6u);
    }
    else if (m_FlareHandle != -1)
    {
        // Also reached when the light is deactivated or the flare object no longer exists.
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_Light, kTransformChanged, &OnLightTransformChanged, 0);
}

void Light::CleanupClass()
{
    CleanupShadowBlurMaterials();
}

void RegisterClass_Light()
{
    // The base class must be registered before this one names it as parent, and the check avoids
    // registering it twice.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_Light, CLASS_Behaviour, "Light", static_cast<int>(sizeof(Light)),
                          &ProduceObject<Light>, false);
}
