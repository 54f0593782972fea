/*
 * Gathers a camera's shadow range, culling planes and fade sphere, measures the screen area a
 * light covers, and hands keywords, cascade borders and fade values to the shaders.
 * SetupShadowCullData and CalculateLightShadowFade take range and sphere from the same two
 * helpers, CalculateShadowDistance and GetShadowFadeSphere, so culling and fading end at the same
 * place. The keywords are global state that holds until the next call changes it, so the two
 * keyword setters write the whole set. The last part blurs a screen-sized shadow map through two
 * hidden materials that are kept between calls until CleanupShadowBlurMaterials destroys them.
 */
#include "Runtime/Camera/Shadows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/HiddenMaterial.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "core-math/AABB.h"
#include "core-math/FrustumGeometry.h"
#include "core-math/Intersection.h"

namespace
{
// Positions in the array of GetShadowKeywords. The two lists must keep the same order, and the
// count has to stay last because it sizes that array.
enum
{
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSoft,
    kShadowsSplitSpheres,
    kShadowsNative,
    kShadowKeywordCount
};

// The array is filled on the first call and reused afterwards, so the names are looked up once,
// when a keyword is first switched.
const int* GetShadowKeywords()
{
    // The registry numbers these names first and in a fixed order, so the indices outlive its clean-ups.
    static const int keywords[kShadowKeywordCount] = {
        ShaderKeyword::Create("SHADOWS_OFF"),    ShaderKeyword::Create("SHADOWS_DEPTH"),
        ShaderKeyword::Create("SHADOWS_SCREEN"), ShaderKeyword::Create("SHADOWS_CUBE"),
        ShaderKeyword::Create("SHADOWS_SOFT"),   ShaderKeyword::Create("SHADOWS_SPLIT_SPHERES"),
        ShaderKeyword::Create("SHADOWS_NATIVE")};
    return keywords;
}

void SetKeyword(int which, bool enabled)
{
    const int index = GetShadowKeywords()[which];
    if (enabled)
        Glazework::EnableGlobalKeyword(index);
    else
        Glazework::DisableGlobalKeyword(index);
}

// Without quality settings the answer is 0, which gives a flat far limit and no fade sphere. Only
// the value 1 turns on the split-sphere keyword, while GetShadowFadeSphere accepts anything but 0.
int QualityShadowProjection()
{
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
}

// Large enough to hold any scene, yet its square, 1e30, still fits a float. A radius above about
// 1.8e19 would square to infinity.
const float kNoFadeSphereRadius = 1e15f;
// Render-texture format 1 holds depth.
const int kDepthRenderTextureFormat = 1;
} // namespace

// SetupShadowCullData does not write the cascade count, the resolution shift or the split arrays,
// so those keep the zeros given here until the cascades are worked out.
ShadowCullData::ShadowCullData()
    : camera(nullptr), position(Vector3f::zero()), viewDirection(Vector3f::zero()), viewportWidth(0.0f),
      viewportHeight(0.0f), layerCullSpherical(false), farPlaneBase(0.0f), fadeSphereCenter(Vector3f::zero()),
      fadeSphereRadius(kNoFadeSphereRadius), fadeSphereRadiusSq(kNoFadeSphereRadius * kNoFadeSphereRadius),
      useFadeSphere(false), shadowDistance(0.0f), cameraNear(0.0f), cameraFar(0.0f),
      shadowDistanceFraction(0.0f), cascadeCount(0), resolutionShift(0)
{
    std::fill(layerCullDistances, layerCullDistances + kShadowCullLayerCount, 0.0f);
    // One entry more than there are cascades, since n adjoining ranges have n + 1 borders.
    std::fill(splitDistances, splitDistances + kMaxShadowCascades + 1, 0.0f);
    std::fill(splitFractions, splitFractions + kMaxShadowCascades + 1, 0.0f);
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// Shadows never reach past the camera's far plane, however large the quality setting is.
float CalculateShadowDistance(const Camera& camera)
{
    return std::min(camera.GetFar(), GetShadowDistance());
}

// Share of the shadow distance by which the fade sphere moves ahead of the camera, from 0 to 0.4.
// A narrow view moves it further: 60 degrees gives (1 - 60 / 180) * 0.4, about 0.267, and 180
// degrees or more gives 0.
float ShadowSphereOffsetFactor(const Camera& camera)
{
    const float factor = 1.0f - camera.GetFieldOfView() / 180.0f;
    return std::min(std::max(factor, 0.0f), 1.0f) * 0.4f;
}

// Returns false and leaves both arguments alone when the projection setting is 0, so callers must
// fill them with their fallback first. Otherwise offset and radius add up to the full distance
// straight ahead. At 60 degrees and distance 100 the center lies 26.7 ahead with radius 73.3, so
// the sphere ends 100 in front of the camera and 46.7 behind it.
bool GetShadowFadeSphere(const Camera& camera, Vector3f& inOutCenter, float& inOutRadius)
{
    if (QualityShadowProjection() == 0)
        return false;
    const float distance = CalculateShadowDistance(camera);
    const float offset = ShadowSphereOffsetFactor(camera);
    // The camera looks down its negative Z axis, hence the sign.
    const Vector3f viewDirection = -camera.GetCameraToWorldMatrix().GetAxisZ();
    inOutCenter = camera.GetPosition() + viewDirection * (offset * distance);
    inOutRadius = (1.0f - offset) * distance;
    return true;
}

// The order matters: the shadow distance comes before the fraction and planes that use it, and the
// matrices must be final before the side planes are taken from them.
void SetupShadowCullData(const Camera& camera, const Vector3f& position, ShadowCullData& d)
{
    const Rectf pixelRect = camera.GetPixelRect();
    d.viewportWidth = pixelRect.width;
    d.viewportHeight = pixelRect.height;
    d.shadowDistance = CalculateShadowDistance(camera);
    d.camera = &camera;
    d.position = position;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    d.viewDirection = -cameraToWorld.GetAxisZ();
    d.cameraNear = camera.GetProjectionNear();
    d.cameraFar = camera.GetProjectionFar();
    d.shadowDistanceFraction = d.shadowDistance / d.cameraFar;

    d.worldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4Full(d.worldToClip, d.clipToWorld);

    // A side edge that does not run through the camera position means an oblique or custom projection;
    // shadows are fitted to the plain one instead.
    Vector3f corners[8];
    CalculateFrustumCorners(d.clipToWorld, corners);
    bool rebuild = false;
    // In a plain perspective view, a near corner's offset from the eye, scaled by far over near,
    // lands on the matching far corner. With near 0.5 and far 100 the scale is 200.
    const float farOverNear = d.cameraFar / d.cameraNear;
    for (int edge = 0; edge < 4 && !rebuild; ++edge)
    {
        const Vector3f& nearCorner = corners[edge];
        const Vector3f& farCorner = corners[edge + 4];
        const Vector3f projected = position + (nearCorner - position) * farOverNear;
        // Both sides are squared lengths, so 0.01 allows a miss of a tenth of the edge: on an edge
        // 100 long, the far corner may be up to 10 off.
        if (SqrMagnitude(projected - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            rebuild = true;
    }
    if (rebuild)
    {
        // Both matrices are replaced together so that they remain inverses of each other. The
        // planes below and later users of clipToWorld then describe the same frustum.
        d.worldToClip = camera.CalculateProjectionMatrix(camera.GetNear(), camera.GetFar()) *
                        camera.GetWorldToCameraMatrix();
        InvertMatrix4x4Full(d.worldToClip, d.clipToWorld);
    }

    // Only the four side planes survive from this call; near and far are overwritten just below,
    // so that the far one sits at the shadow distance.
    ExtractProjectionPlanes(d.worldToClip, d.shadowCullPlanes);
    const Vector3f back = cameraToWorld.GetAxisZ();
    const float backDotPosition = Dot(back, cameraToWorld.GetPosition());
    // The normals point inwards, so a plane's value is positive for a point inside. For a point at
    // view depth 20, with near 0.3 and shadow distance 50, plane 4 gives 19.7 and plane 5 gives
    // 30.
    d.shadowCullPlanes[4].Set(-back, backDotPosition - camera.GetNear());
    d.shadowCullPlanes[5].Set(back, d.shadowDistance - backDotPosition);
    // The part of the far plane's distance that depends on the camera alone. Adding a view
    // distance to it gives a far plane at that depth, as is done for the camera planes below.
    d.farPlaneBase = -backDotPosition;
    // The camera set shares the sides and near plane with the shadow set and differs only in its
    // far plane, which is moved out to the camera's own far distance.
    std::copy(d.shadowCullPlanes, d.shadowCullPlanes + kPlaneFrustumCount, d.cameraCullPlanes);
    d.cameraCullPlanes[5].distance = camera.GetFar() + d.farPlaneBase;

    d.fadeSphereCenter = Vector3f::zero();
    float radius = kNoFadeSphereRadius;
    // Center and radius are preset because a false result leaves them untouched; the radius then
    // stays at the huge value that excludes nothing.
    d.useFadeSphere = GetShadowFadeSphere(camera, d.fadeSphereCenter, radius);
    d.fadeSphereRadius = radius;
    d.fadeSphereRadiusSq = radius * radius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + kShadowCullLayerCount,
              d.layerCullDistances);
    d.layerCullSpherical = camera.GetLayerCullSpherical();
}

bool IsObjectWithinShadowRange(const ShadowCullData& d, const AABB& bounds)
{
    // A box whose center is inside the sphere must touch it, so the cheap distance check settles
    // that case. The full test is needed only for boxes centered outside that may still reach in.
    if (d.useFadeSphere)
    {
        if (SqrMagnitude(bounds.GetCenter() - d.fadeSphereCenter) < d.fadeSphereRadiusSq)
            return true;
        return IntersectAABBSphere(bounds, d.fadeSphereCenter, d.fadeSphereRadius);
    }
    // Only the far plane at the shadow distance counts here. Objects beside or behind the camera
    // are in range, as they may still cast into the view.
    return IntersectAABBPlanes(bounds, &d.shadowCullPlanes[5], 1);
}

// Center and radius start as the camera position and the full distance, which stay in force when
// there is no fade sphere. The result is true in every case.
bool CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outShadowData,
                              Vector4f& outFadeCenterAndType)
{
    const float distance = CalculateShadowDistance(camera);
    Vector3f center = camera.GetPosition();
    float radius = distance;
    const bool sphere = GetShadowFadeSphere(camera, center, radius);

    // The light left in full shadow: strength 0.8 gives 0.2.
    outShadowData.x = 1.0f - shadowStrength;
    if (radius > 0.0f)
    {
        outShadowData.y = camera.GetFar() / distance;
        // The fade takes up the last fifth of the shadow distance. z and w form a ramp, d * z + w,
        // that is 0 at its start and 1 at the radius. For radius and distance 100 the start is 80,
        // z is 0.05 and w is -4, so d = 90 gives 0.5.
        const float fadeStart = radius - 0.2f * distance;
        outShadowData.z = 1.0f / (radius - fadeStart);
        outShadowData.w = -fadeStart * outShadowData.z;
    }
    else
    {
        // A zero distance would divide by zero above. With z at 0 and w at 1 the ramp is 1
        // everywhere, so shadows count as fully faded.
        outShadowData.y = std::numeric_limits<float>::infinity();
        outShadowData.z = 0.0f;
        outShadowData.w = 1.0f;
    }
    outFadeCenterAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
    return true;
}

// Corner 0 is the light itself; 1 to 4 go round the square at full range. The cotangent is that of
// the half angle and must not be zero: a 90 degree cone has cotangent 1, so at range 10 the square
// reaches 10 to each side.
void CalculateSpotLightCorners(float range, float spotCotangent, const Matrix4x4f& lightToWorld,
                               Vector3f outCorners[5])
{
    const float halfSize = range / spotCotangent;
    outCorners[0] = lightToWorld.GetPosition();
    outCorners[1] = lightToWorld.MultiplyPoint3(Vector3f(-halfSize, -halfSize, range));
    outCorners[2] = lightToWorld.MultiplyPoint3(Vector3f(halfSize, -halfSize, range));
    outCorners[3] = lightToWorld.MultiplyPoint3(Vector3f(halfSize, halfSize, range));
    outCorners[4] = lightToWorld.MultiplyPoint3(Vector3f(-halfSize, halfSize, range));
}

// The result is in viewport fractions, 0 to 1 across the view. A directional light has no bounds
// and takes the whole of it.
void CalculateLightScreenRect(const Matrix4x4f& worldToClip, int lightType, float range, float spotCotangent,
                              const Matrix4x4f& lightToWorld, Rectf& outRect)
{
    if (lightType == Light::kLightDirectional)
    {
        outRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }

    // At most six quads (a point light's cube) go to the clipper.
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygonCount = 0;
    if (lightType == Light::kLightSpot)
    {
        Vector3f corners[5];
        CalculateSpotLightCorners(range, spotCotangent, lightToWorld, corners);
        // The far square first, then four triangles that meet at the light. The 16 vertices must
        // follow the order and sizes in spotCounts, as the clipper gets one packed list.
        const Vector3f polygons[16] = {corners[1], corners[2], corners[3], corners[4], corners[0], corners[1],
                                       corners[2], corners[0], corners[2], corners[3], corners[0], corners[3],
                                       corners[4], corners[0], corners[4], corners[1]};
        std::copy(polygons, polygons + 16, vertices);
        const uint8_t spotCounts[5] = {4, 3, 3, 3, 3};
        std::copy(spotCounts, spotCounts + 5, counts);
        polygonCount = 5;
    }
    else
    {
        // Only the light's position is used, so the box stays aligned to the world axes however
        // the light is turned. It encloses the sphere of the light's range.
        const Vector3f c = lightToWorld.GetPosition();
        const float r = range;
        Vector3f box[8];
        for (int k = 0; k < 8; ++k)
            box[k] = c + Vector3f((k & 1) ? r : -r, (k & 2) ? r : -r, (k & 4) ? r : -r);
        // Faces by corner index (bit 0 x, bit 1 y, bit 2 z).
        static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = box[kFaces[f][k]];
            counts[f] = 4;
        }
        polygonCount = 6;
    }

    Plane nearPlane = ExtractNearPlane(worldToClip);
    // Lowers the distance by one part in ten thousand whatever its sign: 5 becomes 4.9995 and -5
    // becomes -5.0005. For a plane with an inward normal this moves the cut slightly into the
    // view, away from the exact near plane.
    nearPlane.distance -= 0.0001f * std::fabs(nearPlane.distance);
    MinMaxBox bounds;
    CalculateProjectedPolygonBounds(vertices, counts, polygonCount, nearPlane, worldToClip, bounds);

    const Vector3f& lo = bounds.GetMin();
    const Vector3f& hi = bounds.GetMax();
    // Maps clip space, -1 to 1, to 0 to 1. Bounds from -0.5 to 0.5 in x give a left edge of 0.25
    // and a width of 0.5.
    outRect = Rectf((lo.x + 1.0f) * 0.5f, (lo.y + 1.0f) * 0.5f, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f);
}

// Every keyword is written, not just the off one, because whatever the previous light switched on
// would otherwise stay on.
void SetNoShadowsKeywords()
{
    SetKeyword(kShadowsOff, true);
    SetKeyword(kShadowsDepth, false);
    SetKeyword(kShadowsScreen, false);
    SetKeyword(kShadowsCube, false);
    SetKeyword(kShadowsSoft, false);
    SetKeyword(kShadowsSplitSpheres, false);
    SetKeyword(kShadowsNative, false);
}

// Native is cleared first and comes back only in the last branch, so screen-space and point light
// shadows never carry it. Soft needs both the caller's consent and a light set to soft shadows.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadows)
{
    SetKeyword(kShadowsOff, false);
    SetKeyword(kShadowsNative, false);
    SetKeyword(kShadowsSoft, softShadows && shadowType == kShadowSoft);
    SetKeyword(kShadowsSplitSpheres, lightType == Light::kLightDirectional && shadowType != kShadowNone &&
                                         QualityShadowProjection() == 1);
    // Screen space wins over the light type. Each branch turns on one of the screen, cube and
    // depth keywords and clears the other two, so a new mode must be cleared in all of them.
    if (screenSpace)
    {
        SetKeyword(kShadowsScreen, true);
        SetKeyword(kShadowsDepth, false);
        SetKeyword(kShadowsCube, false);
    }
    else if (lightType == Light::kLightPoint)
    {
        SetKeyword(kShadowsCube, true);
        SetKeyword(kShadowsDepth, false);
        SetKeyword(kShadowsScreen, false);
    }
    else
    {
        SetKeyword(kShadowsDepth, true);
        SetKeyword(kShadowsCube, false);
        SetKeyword(kShadowsScreen, false);
        if (gGraphicsCaps.hasNativeShadowMap)
            SetKeyword(kShadowsNative, true);
    }
}

// All the capabilities are required together, so a device that lacks only cube map rendering gets
// no shadows for other light types either.
bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.shaderCaps >= 20 &&
           gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat] &&
           gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotSupport != 0;
}

// Takes full arrays of four, whatever number of cascades is in use, so unused entries must hold
// defined values. Matrix 0 is not set here.
void SetCascadedShadowShaderParams(const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                   const float splitDistances[kMaxShadowCascades + 1],
                                   const Vector4f splitSpheres[kMaxShadowCascades])
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow1, worldToShadow[1]);
    values.SetMatrixParam(kShaderMatWorldToShadow2, worldToShadow[2]);
    values.SetMatrixParam(kShaderMatWorldToShadow3, worldToShadow[3]);
    // Component i of the two vectors frames cascade i. Borders 0.3, 10, 25, 50, 100 give near
    // (0.3, 10, 25, 50) and far (10, 25, 50, 100), so cascade 1 runs from 10 to 25.
    values.SetVectorParam(kShaderVecLightSplitsNear, Vector4f(splitDistances[0], splitDistances[1],
                                                              splitDistances[2], splitDistances[3]));
    values.SetVectorParam(kShaderVecLightSplitsFar, Vector4f(splitDistances[1], splitDistances[2],
                                                             splitDistances[3], splitDistances[4]));
    // Counts up from the first sphere parameter, so the four sphere ids must stay consecutive in
    // the enum.
    for (int i = 0; i < kMaxShadowCascades; ++i)
        values.SetVectorParam(kShaderVecShadowSplitSpheres0 + i, splitSpheres[i]);
    values.SetVectorParam(kShaderVecShadowSplitSqRadii, Vector4f(splitSpheres[0].w, splitSpheres[1].w,
                                                                 splitSpheres[2].w, splitSpheres[3].w));
}

int GetShadowProjectionParamsPropertyID()
{
    // Not cached: the name registry may be rebuilt, and a user name's id with it.
    return Glazework::PropertyNameToID("_ShadowProjectionParams");
}

void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f outCorners[5])
{
    CalculateSpotLightCorners(light.GetRange(), light.GetCotanHalfSpotAngle(), lightToWorld, outCorners);
}

void CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light,
                              const Matrix4x4f& lightToWorld, Rectf& outRect)
{
    CalculateLightScreenRect(worldToClip, light.GetType(), light.GetRange(), light.GetCotanHalfSpotAngle(),
                             lightToWorld, outRect);
}

namespace
{
Shader* FindMappedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Made when a blur first needs them and kept for later frames.
PPtr<Halvo::Material> gPlainBlurMaterial;
PPtr<Halvo::Material> gRotatedBlurMaterial;

// Copying the bytes reinterprets the value without breaking the aliasing rules, as a pointer cast
// would.
float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Each pair of words is the x and y of one sample offset. They are stored as bit patterns to keep
// the exact floats, and converted on the first call.
const Vector4f* GetBlurOffsets()
{
    static const uint32_t kBits[16] = {0xBF7507EA, 0xBEC68D76, 0xBF4C8BA8, 0x3F740FED, 0x3F70DBF0, 0x3F39EB64,
                                       0x3F196723, 0xBF618FC2, 0xBE93953E, 0xBF5B03B6, 0x3D1EA140, 0x3F63DBC2,
                                       0x3F743FE6, 0xBE05692B, 0xBEE92DDC, 0x3EA26528};
    static Vector4f offsets[8];
    static bool made = false;
    if (!made)
    {
        for (int i = 0; i < 8; ++i)
            offsets[i] = Vector4f(BitsFloat(kBits[2 * i]), BitsFloat(kBits[2 * i + 1]), 0.0f, 0.0f);
        made = true;
    }
    return offsets;
}
} // namespace

// On success the source goes back to the buffer manager and the caller gets a different temporary
// buffer. On any early exit the source itself comes back, still held. The caller should therefore
// go on with the returned pointer only and release that one.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, int shadowType, float farPlane, float softness,
                                   float softnessFade)
{
    (void)shadowType;
    GfxDevice* device = GetGraphicsDevice();
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (source == nullptr || device == nullptr || buffers == nullptr)
        return source;
    Halvo::Material* material = GetOrMakeHiddenMaterial(
        gRotatedBlurMaterial, [] { return FindMappedShader("Hidden/Shadow-ScreenBlurRotated"); });
    // The rotated blur is preferred, with its radius cut to 0.8 of the setting. If its material,
    // shader or hardware support is lacking, the plain blur runs at full softness.
    Shader* rotatedShader = material != nullptr ? material->GetShader() : nullptr;
    if (rotatedShader != nullptr && rotatedShader->IsSupported())
        softness *= 0.8f;
    else
        material = GetOrMakeHiddenMaterial(gPlainBlurMaterial,
                                           [] { return FindMappedShader("Hidden/Shadow-ScreenBlur"); });
    // Without either blur shader there is nothing to blur with: the shadows stay hard.
    if (material == nullptr)
        return source;

    // Dividing by the far plane turns view distances into fractions of the depth range, so
    // farPlane must not be zero. With far 100 and a fade of 1 the values are 0.002 and 0.04.
    if (Glazework::PropertySheet* global = Glazework::GetGlobalProperties())
        global->SetVector(Glazework::PropertyNameToID("halvo_ShadowBlurParams"),
                          Vector4f(0.2f / farPlane, 4.0f * softnessFade / farPlane, 0.0f, 0.0f));
    source->SetFilterMode(0);
    RenderTexture* destination = buffers->AcquireTemporaryBuffer(kTempBufferCameraSize, kTempBufferCameraSize,
                                                        kTempBufferNoDepth, 0, 0, kTempBufferReadWriteDefault);
    if (destination == nullptr)
        return source;
    RenderTexture::SetActive(destination);
    // Saved after the last early return, so each path that changes the flag also reaches the line
    // that restores it.
    const int savedFlag = device->GetDeviceFlagD();
    device->SetDeviceFlagD(0);

    float area = 1.0f;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        const Rectf& window = manager->GetWindowRect();
        area = (window.width / 640.0f) * (window.height / 480.0f);
    }
    // Widens the blur on larger windows, relative to 640 by 480, within 1 to 2. A window of 800 by
    // 600 gives 1.5625, 1280 by 960 would give 4 and is held at 2, and 320 by 240 stays at 1.
    const float areaFactor = area < 1.0f ? 1.0f : std::min(2.0f, area);

    // The texel size converts the radius from pixels to texture coordinates, separately per axis
    // so that the blur stays round on a map that is not square.
    const float sx = softness * areaFactor * source->GetTexelSizeX();
    const float sy = softness * areaFactor * source->GetTexelSizeY();
    const Vector4f* offsets = GetBlurOffsets();
    char name[] = "_BlurOffsets0";
    for (int i = 0; i < 8; ++i)
    {
        // Overwrites the digit just before the terminating zero, giving _BlurOffsets0 to
        // _BlurOffsets7. This works for single digits only, so more than ten offsets would need
        // another way to build the name.
        name[sizeof(name) - 2] = static_cast<char>('0' + i);
        material->SetColor(Glazework::PropertyNameToID(name),
                           ColorRGBAf(offsets[i].x * sx, offsets[i].y * sy, 0.0f, 0.0f));
    }
    // The destination is already current.
    Blit(source, destination, material, 0, false);

    // Must follow the blit, which still reads the source; once released, the buffer may be handed
    // out again.
    buffers->ReleaseTemporaryBuffer(source);
    device->SetDeviceFlagD(savedFlag);
    return destination;
}

// Covers both materials, since either may exist depending on which shader the blur ended up using.
void CleanupShadowBlurMaterials()
{
    DestroyHiddenMaterial(gPlainBlurMaterial);
    DestroyHiddenMaterial(gRotatedBlurMaterial);
}
