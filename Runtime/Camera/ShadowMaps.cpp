/*
 * Renders the shadow map of one light and returns it with the matrices that take world positions
 * into it. RenderShadowMap settles the cascade splits, picks a size that fits video memory, takes
 * a temporary buffer, collects the casters and branches by light type. Directional lights need a
 * fixed order: every cascade is fitted, then the caster masks are set from all the fits, then each
 * cascade is drawn into its own cell of the map. The split data and spheres are written back into
 * the cull data, so later users of that structure see the cascades that were drawn.
 */
#include "Runtime/Camera/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "core-math/AABB.h"
#include "core-math/FrustumGeometry.h"
#include "core-math/Intersection.h"
#include "core-math/Vector4.h"

namespace
{
enum
{
    kFormatDepth = 1,
    kFormatShadowMap = 3
};

// From this much video memory on, the larger map limits apply.
const float kBigVideoMemoryMB = 480.0f;

// Rounds up, so 1000 gives 1024 and 1024 stays; zero and negative values give 1. The bound of 2 to
// the 30th keeps the shift from overflowing an int.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

int LimitSize(int size, int minimum, int limit, int deviceCap)
{
    // A size below the minimum returns the minimum at once, without looking at the two upper
    // limits.
    if (size < minimum)
        return minimum;
    return std::min(size, std::min(limit, deviceCap));
}

int QualityShadowProjection()
{
    QualitySettings* quality = GetQualitySettings();
    // Without quality settings the value is 0, the tight fit; 1 selects the stable sphere fit in
    // FitCascade.
    return quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
}

int QualityShadowCascades()
{
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent().shadowCascades : 1;
}

// Maps clip space -1..1 to texture space 0..1.
Matrix4x4f TextureBiasMatrix()
{
    // Each axis becomes 0.5 * v + 0.5, so -1 gives 0 and 1 gives 1. The remaining elements are not
    // written, so this relies on a new matrix being the identity.
    Matrix4x4f bias;
    bias.Get(0, 0) = bias.Get(1, 1) = bias.Get(2, 2) = 0.5f;
    bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5f;
    return bias;
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    if (Glazework::PropertySheet* global = Glazework::GetGlobalProperties())
        global->SetVector(GetShadowProjectionParamsPropertyID(), Vector4f(0.0f, nearPlane, farPlane, 0.0f));
}

void ClearShadowTarget(GfxDevice& device)
{
    // Colour and depth both start at 1, the farthest value, so texels no caster covers read as
    // unshadowed.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(7, white, 1.0f, 0);
}

void SetupShadowView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetCameraWorldClipPlanes();
}

struct CascadeRecord
{
    bool enabled;
    Matrix4x4f lightToWorld;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Matrix4x4f textureMatrix;
    Vector3f sphereCenter;
    float sphereRadius;
    float nearDistance;
    float farDistance;
    float projectionNear;
    float projectionFar;

    void Reset()
    {
        enabled = false;
        lightToWorld.SetIdentity();
        view.SetIdentity();
        projection.SetIdentity();
        viewProjection.SetIdentity();
        textureMatrix.SetIdentity();
        sphereCenter = Vector3f(0, 0, 0);
        // With this radius the reach computed in SetCasterCascadeMasks is negative, so in the
        // stable mode a cascade that was not fitted loses all its casters.
        sphereRadius = -1e9f;
        nearDistance = farDistance = projectionNear = projectionFar = 0.0f;
    }
};

struct LightAxes
{
    Vector3f x, y, z;
};

// Fits one orthographic light view around a slice of the camera frustum. The width and height come
// from the slice, either its bounding sphere or its part near receivers, while the depth range
// comes from the caster and receiver bounds. An early return leaves the record disabled, and the
// cascade is then not drawn.
void FitCascade(const ShadowCullData& cullData, const MinMaxAABB& receiverBounds, const MinMaxAABB& casterBounds,
                const LightAxes& axes, int cascade, int cellWidth, int cellHeight, CascadeRecord& record)
{
    record.Reset();
    const Camera& camera = *cullData.camera;
    const bool stable = QualityShadowProjection() == 1;
    const float n = cullData.cameraNear;
    const float f = cullData.cameraFar;
    const float D = cullData.shadowDistance;

    Matrix4x4f inverseProjection;
    float k = 1.0f;
    if (stable)
    {
        InvertMatrix4x4Full(camera.CalculateProjectionMatrix(n, f), inverseProjection);
        Vector3f corner;
        inverseProjection.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner);
        const float q = Magnitude(corner) / f;
        const float a = ShadowSphereOffsetFactor(camera);
        const float q2 = q * q;
        // k shortens the range so that the bounding sphere, not the slice, ends at the shadow
        // distance. In units of D the sphere has its centre at depth a and radius 1 - a, and k is
        // the depth at which the frustum corners touch it. With q = 1.25 and a = 0.5 the root is
        // 0.5 and k is 0.5 / 1.5625 = 0.64, so for D = 100 the last slice ends at depth 64.
        k = (a + std::sqrt(q2 * (1.0f - a) * (1.0f - a) - q2 * a * a + a * a)) / q2;
    }
    // t is the shadow range as a fraction of the near to far range: n = 10, f = 1010, D = 110 and
    // k = 1 give 0.1. The negated test also rejects a NaN.
    const float t = (D * k - n) / (f - n);
    if (!(t > 1e-5f))
        return;

    Vector3f corners[8];
    // The stable fit works on corners in view space, the tight fit on corners in world space; the
    // later steps of each branch depend on this.
    CalculateFrustumCorners(stable ? inverseProjection : cullData.clipToWorld, corners);
    Vector3f slice[8];
    // The split fractions cover the shadow range alone, so t scales them to the whole frustum.
    // With t = 0.1 and two cascades, the first slice ends at fraction 0.0333, which for n = 10 and
    // f = 1010 is a distance of about 43.3.
    const float nearFraction = cullData.splitFractions[cascade] * t;
    const float farFraction = cullData.splitFractions[cascade + 1] * t;
    InterpolateFrustumCorners(corners, nearFraction, farFraction, slice);
    record.nearDistance = n + nearFraction * (f - n);
    record.farDistance = n + farFraction * (f - n);

    dynamic_array<Vector3f> fitPoints;
    if (!stable)
    {
        const MinMaxBox receiverBox(receiverBounds.min, receiverBounds.max);
        // The tight fit spends texels only where receivers can be. No points left means that no
        // receiver lies in this slice as seen along the light, so the cascade is dropped.
        ClipHullByBoxAlongDirection(slice, axes.z, receiverBox, fitPoints);
        if (fitPoints.empty())
        {
            record.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            return;
        }
    }

    const Vector3f casterCenter = (casterBounds.min + casterBounds.max) * 0.5f;
    const float casterRadius = Magnitude((casterBounds.max - casterBounds.min) * 0.5f);
    // A reference point behind the casters. The extents below are measured from it and added back
    // to it, so its exact place does not change the result.
    const Vector3f origin0 = casterCenter - axes.z * (1.2f * casterRadius);
    // The depth range must hold the receivers as well as the casters, or one of them would be cut
    // off by the near or far plane.
    MinMaxBox both(casterBounds.min, casterBounds.max);
    both.Encapsulate(receiverBounds.min);
    both.Encapsulate(receiverBounds.max);
    Vector3f boxCorners[8];
    both.GetCorners(boxCorners);
    float depthMin = std::numeric_limits<float>::infinity(), depthMax = -depthMin;
    for (const Vector3f& c : boxCorners)
    {
        const float d = Dot(c - origin0, axes.z);
        depthMin = std::min(depthMin, d);
        depthMax = std::max(depthMax, d);
    }

    float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
    if (stable)
    {
        Vector3f center;
        float radius;
        // The sphere's radius depends on the shape of the slice and not on where the camera looks,
        // so the map covers the same width while the camera turns.
        BoundingSphereOfFrustumCorners(slice, center, radius);
        // View space looks along negative z, hence the absolute value. The sphere may reach past
        // the slice, so the cascade's far distance follows it, up to the shadow distance.
        record.farDistance = std::min(std::fabs(center.z) + radius, D);
        // The centre was found in view space and has to be in world space before it is measured
        // along the light's axes.
        const Vector3f worldCenter = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
        record.sphereCenter = worldCenter;
        record.sphereRadius = radius;
        const float cx = Dot(worldCenter - origin0, axes.x);
        const float cy = Dot(worldCenter - origin0, axes.y);
        xMin = cx - radius;
        xMax = cx + radius;
        yMin = cy - radius;
        yMax = cy + radius;
    }
    else
    {
        for (const Vector3f& p : fitPoints)
        {
            const float px = Dot(p - origin0, axes.x);
            const float py = Dot(p - origin0, axes.y);
            xMin = std::min(xMin, px);
            xMax = std::max(xMax, px);
            yMin = std::min(yMin, py);
            yMax = std::max(yMax, py);
        }
    }
    const float width = xMax - xMin;
    const float height = yMax - yMin;
    Vector3f center = origin0 + axes.x * ((xMin + xMax) * 0.5f) + axes.y * ((yMin + yMax) * 0.5f) +
                      axes.z * ((depthMin + depthMax) * 0.5f);
    // Whole texels only, so a moving camera does not make the shadow edges crawl.
    const double rx = std::fmod(static_cast<double>(Dot(axes.x, center)), static_cast<double>(width) / cellWidth);
    const double ry = std::fmod(static_cast<double>(Dot(axes.y, center)), static_cast<double>(height) / cellHeight);
    // One texel is the width divided by the cell's texels: 20 units over 1000 texels is 0.02. A
    // centre at 5.03 along the axis has a remainder of 0.01 and moves back to 5.02.
    center = center - axes.x * static_cast<float>(rx) - axes.y * static_cast<float>(ry);

    // s is half the depth range, and the view starts 1.1 * s before the centre, leaving a tenth of
    // s free at each end. For a depth of 20, s is 10: the contents lie between 1 and 21, the near
    // plane at 1 and the far plane at 22.
    const float s = (depthMax - depthMin) * 0.5f;
    const Vector3f origin = center - axes.z * (1.1f * s);
    record.projectionNear = 0.1f * s;
    record.projectionFar = 2.2f * s;
    record.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, record.projectionNear,
                               record.projectionFar);
    record.lightToWorld.SetPositionAndBasis(origin, axes.x, axes.y, axes.z);
    Matrix4x4f inverse;
    InvertAffineMatrix4x4(record.lightToWorld, inverse);
    // The light looks along its positive z axis and the projection along negative z, so z is
    // mirrored after the inverse.
    record.view = Matrix4x4f().SetScale(Vector3f(1, 1, -1)) * inverse;
    record.viewProjection = record.projection * record.view;
    record.textureMatrix = TextureBiasMatrix() * record.viewProjection;
    // Set last, so an enabled record has all its matrices filled in.
    record.enabled = true;
}

// Decides which cascades each caster is drawn into. The masks start with all cascades set, and
// each test can only clear bits, so a caster remains in a cascade when no test rules it out.
void SetCasterCascadeMasks(const ShadowCullData& cullData, const CascadeRecord* cascades, int cascadeCount,
                           const LightAxes& axes, ShadowCasterList& casters)
{
    const int projection = QualityShadowProjection();
    // With one tightly fitted cascade the scene cull was already exact enough, and the mask of 1
    // from AddShadowCaster stands.
    if (projection == 0 && cascadeCount == 1)
        return;
    // Four cascades give 16 - 1 = 15, one bit for each.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCasterRecord& caster : casters)
        caster.cascadeMask = all;
    if (projection == 1)
        for (ShadowCasterRecord& caster : casters)
            for (int i = 0; i < cascadeCount; ++i)
            {
                // The distance is measured across the light's direction only, because a caster far
                // up along the light can still throw its shadow into the sphere.
                const Vector3f d = caster.worldBounds->GetCenter() - cascades[i].sphereCenter;
                const float dx = Dot(d, axes.x);
                const float dy = Dot(d, axes.y);
                const float reach = cascades[i].sphereRadius + Magnitude(caster.worldBounds->GetExtent());
                if (std::sqrt(dx * dx + dy * dy) > reach)
                    caster.cascadeMask &= ~(1u << i);
            }
    for (int i = 0; i < cascadeCount; ++i)
    {
        if (!cascades[i].enabled)
            continue;
        Plane frustum[6];
        std::copy(cullData.shadowCullPlanes, cullData.shadowCullPlanes + 6, frustum);
        // The near and far planes are moved to the ends of this cascade. The cascade distances
        // count from the camera, and farPlaneBase turns them into plane distances.
        frustum[4].distance = -cullData.farPlaneBase - cascades[i].nearDistance;
        frustum[5].distance = cascades[i].farDistance + cullData.farPlaneBase;
        // The side planes, the first cascade's near plane and the last one's far plane are
        // skipped, as they bound the whole shadow range and the scene cull has dealt with that.
        // The planes that separate one cascade from the next remain.
        const bool skip[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
        ShadowCasterCullPlanes planes;
        CalculateShadowCasterCullPlanes(frustum, cullData.clipToWorld, Light::kLightDirectional, axes.z, planes, skip);
        for (ShadowCasterRecord& caster : casters)
            if (!IntersectAABBPlanes(*caster.worldBounds, planes.planes, planes.count))
                caster.cascadeMask &= ~(1u << i);
    }
}

void RenderPointShadowMap(GfxDevice& device, RenderTexture& map, const Light& light, const Vector3f& position,
                          ShadowCasterList& casters, const ShadowCasterPartList& parts)
{
    // Each row holds the three axis vectors of one face's view. The view looks against its third
    // axis, so the first row, with (-1, 0, 0) there, looks along positive x.
    static const float kFaces[6][9] = {
        {0, 0, -1, 0, -1, 0, -1, 0, 0}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0},
        {1, 0, 0, 0, 0, -1, 0, 1, 0},   {1, 0, 0, 0, -1, 0, 0, 0, -1}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}};
    const float range = light.GetRange();
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightPositionRange,
                                                  Vector4f(position.x, position.y, position.z, 1.0f / range));
    // The near plane shrinks with small lights: range 10 gives 0.01 and range 0.5 gives 0.005. The
    // far plane lies one percent past the range, so casters at its very edge are not clipped.
    const float nearPlane = std::min(0.01f, 0.01f * range);
    const float farPlane = 1.01f * range;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&map, face);
        ClearShadowTarget(device);
        const float* r = kFaces[face];
        Matrix4x4f view;
        view.SetBasisTransposed(Vector3f(r[0], r[1], r[2]), Vector3f(r[3], r[4], r[5]), Vector3f(r[6], r[7], r[8]));
        // The translation is applied to a point before the rotation, which puts the light at the
        // origin of the face's view.
        view.Translate(-position);
        SetupShadowView(device, projection, view);
        SetShadowProjectionParams(nearPlane, farPlane);
        Plane planes[6];
        ExtractProjectionPlanes(projection * view, planes);
        // The mask is used afresh for each face: 1 draws the caster in this pass, 0 leaves it out.
        // The value 15 sets bits 0 to 3, the places of the four side planes in the plane order;
        // the range was tested when the casters were culled.
        for (ShadowCasterRecord& caster : casters)
            caster.cascadeMask = IntersectAABBPlanesMasked(*caster.worldBounds, planes, 15) ? 1u : 0u;
        RenderShadowCasters(0, casters, parts);
    }
}

void RenderSpotShadowMap(GfxDevice& device, RenderTexture& map, const Light& light, const ShadowCasterList& casters,
                         const ShadowCasterPartList& parts, Matrix4x4f outWorldToShadow[4])
{
    RenderTexture::SetActive(&map);
    ClearShadowTarget(device);
    const Matrix4x4f view = Matrix4x4f().SetScale(Vector3f(1, 1, -1)) * light.GetWorldToLocalMatrix();
    // A near plane in proportion to the range keeps the depth precision alike for small and large
    // lights; a range of 25 puts it at 1.
    const float nearPlane = 0.04f * light.GetRange();
    const float farPlane = light.GetRange();
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, farPlane);
    SetupShadowView(device, projection, view);
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias,
                                                  Vector4f(light.GetShadows().m_Bias, 0.0f, 0.0f, 0.0f));
    // A point goes through the view, the projection and then the bias. A spot light has a single
    // map, so entry 0 is the one filled here.
    outWorldToShadow[0] = TextureBiasMatrix() * projection * view;
    SetShadowProjectionParams(nearPlane, farPlane);
    RenderShadowCasters(0, casters, parts);
}

void RenderDirectionalShadowMap(GfxDevice& device, RenderTexture& map, ShadowCullData& cullData,
                                const MinMaxAABB& receiverBounds, const MinMaxAABB& casterBounds, const Light& light,
                                const LightAxes& axes, ShadowCasterList& casters, const ShadowCasterPartList& parts,
                                Matrix4x4f outWorldToShadow[4])
{
    RenderTexture::SetActive(&map);
    ClearShadowTarget(device);
    const int count = cullData.cascadeCount;
    // Four cascades form a 2 by 2 grid, two lie side by side, and one fills the map. For two, the
    // map is half as high as wide, so a 2048 by 1024 map still has square cells of 1024.
    const int columns = count == 4 || count == 2 ? 2 : 1;
    const int rows = count == 4 ? 2 : 1;
    const int cellWidth = map.GetDataWidth() / columns;
    const int cellHeight = map.GetDataHeight() / rows;
    CascadeRecord cascades[kMaxShadowCascades];
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const int i = row * columns + column;
            FitCascade(cullData, receiverBounds, casterBounds, axes, i, cellWidth, cellHeight, cascades[i]);
            outWorldToShadow[i] = cascades[i].textureMatrix;
            const float r = cascades[i].sphereRadius;
            cullData.splitSpheres[i] = Vector4f(cascades[i].sphereCenter.x, cascades[i].sphereCenter.y,
                                                cascades[i].sphereCenter.z, r * r);
        }
    // This needs the spheres and distances of all cascades, so it sits between the fitting loop
    // and the drawing loop.
    SetCasterCascadeMasks(cullData, cascades, count, axes, casters);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const int i = row * columns + column;
            const CascadeRecord& cascade = cascades[i];
            if (!cascade.enabled)
            {
                // The first loop had already stored a matrix here; it is replaced because the cell
                // holds nothing but the clear value.
                outWorldToShadow[i].SetIdentity();
                continue;
            }
            SetupShadowView(device, cascade.projection, cascade.view);
            // Read after SetupShadowView, as it must be the depth scale of this cascade's
            // projection. Scaling by it makes the bias follow the cascade's own depth range.
            const float p22 = device.GetDeviceProjectionMatrix().Get(2, 2);
            device.GetBuiltinParamValues().SetVectorParam(
                kShaderVecLightShadowBias, Vector4f(-p22 * light.GetShadows().m_Bias, 1.0f, 0.0f, 0.0f));
            SetShadowProjectionParams(cascade.projectionNear, cascade.projectionFar);
            // Shrinks the 0 to 1 coordinates into the cascade's cell. For cascade 3 of 4, row and
            // column are 1, so 0 to 1 becomes 0.5 to 1 on both axes.
            Matrix4x4f atlas;
            atlas.Get(0, 0) = 1.0f / columns;
            atlas.Get(1, 1) = 1.0f / rows;
            atlas.Get(0, 3) = static_cast<float>(column) / columns;
            atlas.Get(1, 3) = static_cast<float>(row) / rows;
            outWorldToShadow[i] = atlas * cascade.textureMatrix;
            int x = column * cellWidth, y = row * cellHeight, w = cellWidth, h = cellHeight;
            // A lone cascade keeps its outer ring clear, so clamped samples past the edge stay unshadowed.
            if (count == 1)
            {
                x += 1;
                y += 1;
                w -= 2;
                h -= 2;
            }
            device.SetViewport(x, y, w, h);
            RenderShadowCasters(i, casters, parts);
        }
}
} // namespace

// Both arrays need cascadeCount + 1 entries, and the count must be 1, 2 or 4, since no inner
// fractions are set for others. With four cascades each slice is twice as long as the one before:
// from 0 to 150 the splits fall at 10, 30 and 70.
void CalculateShadowSplitDistances(float nearPlane, float farPlane, int cascadeCount, float* outDistances,
                                   float* outFractions)
{
    outDistances[0] = nearPlane;
    outDistances[cascadeCount] = farPlane;
    outFractions[0] = 0.0f;
    outFractions[cascadeCount] = 1.0f;
    if (cascadeCount == 4)
    {
        outFractions[1] = 0.06666667f;
        outFractions[2] = 0.2f;
        outFractions[3] = 0.46666667f;
    }
    else if (cascadeCount == 2)
        outFractions[1] = 0.33333334f;
    for (int i = 1; i < cascadeCount; ++i)
        outDistances[i] = nearPlane + (farPlane - nearPlane) * outFractions[i];
}

int CalculateShadowCascadeCount(int renderer, int qualityCascades)
{
    if (renderer == kGfxRendererOpenGLES20Mobile)
        return 1;
    // Values between the supported counts round down, so 3 gives 2; zero and below give 1.
    if (qualityCascades >= 4)
        return 4;
    return qualityCascades >= 2 ? 2 : 1;
}

int CalculateShadowResolutionShift(int shadowResolution)
{
    // Each step of the shift halves the map's side: resolution 3 shifts by 0 and resolution 0 by
    // 3, an eighth of the side. Values outside 0 to 3 are clamped first.
    return 3 - std::min(3, std::max(0, shadowResolution));
}

int64_t EstimateRenderTextureSize(int width, int height, int depth, int colorFormat, int depthFormat,
                                  int dimension, bool mipmaps)
{
    // Colour formats here are 32-bit, or a 16-bit RGB565 / ARGB4444 (formats 4 and 5).
    const int colorBytes = colorFormat == 4 || colorFormat == 5 ? 2 : 4;
    const int depthBytes = depthFormat == 0 ? 0 : (depthFormat == 1 ? 2 : 4);
    // The first factor is widened to 64 bits so that the product cannot overflow an int. A 1024 by
    // 1024 map with 4 colour and 2 depth bytes comes to 6291456 bytes.
    int64_t bytes = static_cast<int64_t>(width) * height * std::max(1, depth) * (colorBytes + depthBytes);
    if (dimension == kTexDimCUBE)
        bytes *= 6;
    // The smaller levels add a quarter, a sixteenth and so on, about a third in total.
    if (mipmaps)
        bytes += bytes / 3;
    return bytes;
}

// Picks a size from the screen area the light covers, limits it by device and memory class, then
// halves it until it fits the memory budget. False means that the light gets no map, and out may
// then hold unusable values.
bool CalculateShadowMapSize(int lightType, const Rectf& rect, float viewportWidth, float viewportHeight,
                            int resolutionShift, int cascadeCount, ShadowMapSize& out)
{
    const bool big = gGraphicsCaps.videoMemoryMB >= kBigVideoMemoryMB;
    const int nativeFormat = gGraphicsCaps.hasNativeShadowMap ? kFormatShadowMap : kFormatDepth;
    const int covered = std::max(static_cast<int>(rect.width * viewportWidth), static_cast<int>(rect.height * viewportHeight));
    out.cube = false;
    out.format = nativeFormat;
    switch (lightType)
    {
    case Light::kLightSpot:
        // Twice the covered pixels, rounded up: 500 pixels give 1024, and a shift of 1 makes that
        // 512.
        out.width = LimitSize(NextPowerOfTwo(2 * covered) >> resolutionShift, 16, big ? 2048 : 1024,
                              gGraphicsCaps.maxRenderTextureSize);
        out.height = out.width;
        break;
    case Light::kLightDirectional:
    {
        const int longest = static_cast<int>(std::max(viewportWidth, viewportHeight));
        // A directional map depends on the viewport and not on a light rectangle. A longest side
        // of 1920 gives about 7296, rounded up to 8192, so at shift 0 the limit decides.
        out.width = LimitSize(NextPowerOfTwo(static_cast<int>(longest * 3.8f)) >> resolutionShift, 32,
                              big ? 4096 : 2048, gGraphicsCaps.maxRenderTextureSize);
        // Two cascades sit side by side, so half the height keeps their cells square.
        out.height = cascadeCount == 2 ? out.width / 2 : out.width;
        break;
    }
    case Light::kLightPoint:
        if (!gGraphicsCaps.hasRenderToCubemap)
            return false;
        out.width = LimitSize(NextPowerOfTwo(covered) >> resolutionShift, 16, big ? 1024 : 512,
                              gGraphicsCaps.maxCubeMapSize);
        out.height = out.width;
        out.format = 0;
        out.cube = true;
        break;
    default:
        out.width = out.height = 128;
        break;
    }

    GfxDevice* device = GetGraphicsDevice();
    const int64_t used = device != nullptr ? static_cast<int64_t>(device->GetFrameStats().settings[6]) +
                                                 device->GetFrameStats().settings[7]
                                           : 0;
    // The budget is 30 percent of the memory left, in kilobytes: 512 MB with nothing used gives
    // 157286. It can be zero or negative when more is in use than the card reports.
    const int64_t budget = static_cast<int64_t>(
        0.3 * static_cast<double>(static_cast<int64_t>(gGraphicsCaps.videoMemoryMB * 1024.0f) - used / 1024));
    const int dimension = out.cube ? kTexDimCUBE : kTexDim2D;
    while (EstimateRenderTextureSize(out.width, out.height, 1, out.format, 1, dimension, false) / 1024 >= budget)
    {
        // Tested before the halving, so a side below 10 is halved once more and the loop ends even
        // with a negative budget. A side of 16 goes to 8 and then 4, which the final check
        // refuses.
        const bool last = out.width < 10 || out.height < 10;
        out.width /= 2;
        out.height /= 2;
        if (last)
            break;
    }
    return out.width >= 5 && out.height >= 5;
}

RenderTexture* RenderShadowMap(ShadowCullData& cullData, const MinMaxAABB& receiverBounds, bool excludeLightmapped,
                               Light& light, Matrix4x4f outWorldToShadow[4])
{
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite bounds of this kind are those of an empty box: nothing visible receives shadows, so
    // no map is needed.
    if (receiverBounds.min == Vector3f(inf, inf, inf) || receiverBounds.max == Vector3f(-inf, -inf, -inf))
        return nullptr;
    GfxDevice* device = GetGraphicsDevice();
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    Camera* camera = const_cast<Camera*>(cullData.camera);
    if (device == nullptr || buffers == nullptr || camera == nullptr)
        return nullptr;

    const int lightType = light.GetType();
    cullData.resolutionShift = CalculateShadowResolutionShift(light.GetShadowResolution());
    // An orthographic camera gets a single cascade, as its texels do not grow coarser with
    // distance.
    if (lightType == Light::kLightDirectional && !camera->IsOrthographic())
    {
        cullData.cascadeCount = CalculateShadowCascadeCount(device->GetRenderer(), QualityShadowCascades());
        CalculateShadowSplitDistances(cullData.cameraNear, cullData.shadowDistance, cullData.cascadeCount,
                                      cullData.splitDistances, cullData.splitFractions);
        // The unused splits are placed past the last real one, each a tenth farther. With two
        // cascades up to 100, entry 3 becomes 110, so the list keeps rising.
        for (int i = cullData.cascadeCount + 1; i <= kMaxShadowCascades; ++i)
        {
            cullData.splitDistances[i] = cullData.splitDistances[i - 1] * 1.1f;
            cullData.splitFractions[i] = cullData.splitFractions[i - 1] * 1.1f;
        }
    }
    else
    {
        cullData.cascadeCount = 1;
        cullData.splitDistances[0] = cullData.cameraNear;
        cullData.splitDistances[1] = cullData.shadowDistance;
        cullData.splitFractions[0] = 0.0f;
        cullData.splitFractions[1] = 1.0f;
    }
    // No squared distance is below minus infinity, so a sphere that is not filled in later
    // contains no point.
    for (Vector4f& sphere : cullData.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -inf);
    for (int i = cullData.cascadeCount; i < kMaxShadowCascades; ++i)
        outWorldToShadow[i].SetZero();

    ShadowMapSize size;
    if (!CalculateShadowMapSize(lightType, light.GetScreenRect(), cullData.viewportWidth, cullData.viewportHeight,
                                cullData.resolutionShift, cullData.cascadeCount, size))
        return nullptr;
    // From here on the buffer belongs to this function, and each failing exit must hand it back to
    // the manager.
    RenderTexture* map = buffers->AcquireTemporaryBuffer(size.width, size.height, 1, size.format, size.cube ? 1u : 0u, 1);
    if (map == nullptr)
        return nullptr;
    if (size.cube && map->GetDimension() != kTexDimCUBE)
    {
        // The texture is released before its dimension changes, and the check below then creates
        // it as a cube.
        map->Release();
        map->SetDimension(kTexDimCUBE);
    }
    map->SetFilterMode(size.format == kFormatShadowMap ? 1 : 0);
    if (!map->IsCreated() && !map->Create())
    {
        buffers->ReleaseTemporaryBuffer(map);
        return nullptr;
    }

    MinMaxAABB casterBounds;
    ShadowCasterList casters;
    ShadowCasterPartList parts;
    casters.reserve(64);
    parts.reserve(64);
    IntermediateRendererList& intermediates = camera->GetIntermediateRenderers();
    // Culling may append to the camera's intermediate renderers. The old length is kept so that
    // both later exits can cut the list back to it, the successful one after the casters have been
    // drawn, since records point to the nodes.
    const size_t intermediateCount = intermediates.size();
    // When the camera and the light share no layer, the cull is skipped and the empty list takes
    // the exit below.
    if (cullData.cameraNear < cullData.shadowDistance && (camera->GetCullingMask() & light.GetCullingMask()) != 0)
        CullShadowCasters(light, cullData, excludeLightmapped, casters, parts, casterBounds);
    if (casters.empty())
    {
        intermediates.resize_uninitialized(intermediateCount);
        buffers->ReleaseTemporaryBuffer(map);
        return nullptr;
    }

    const int savedFlag = device->GetDeviceFlagD();
    device->SetDeviceFlagD(0);
    // The bounds stay invalid when every caster was recorded without growing them, for example
    // when all of them lie outside the view. The receivers' box then stands in, so that the fit
    // has finite numbers.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    Matrix4x4f lightToWorld;
    InvertAffineMatrix4x4(light.GetWorldToLocalMatrix(), lightToWorld);
    LightAxes axes = {lightToWorld.GetAxisX(), lightToWorld.GetAxisY(), lightToWorld.GetAxisZ()};
    switch (lightType)
    {
    case Light::kLightPoint:
        RenderPointShadowMap(*device, *map, light, light.GetWorldPosition(), casters, parts);
        break;
    case Light::kLightDirectional:
        RenderDirectionalShadowMap(*device, *map, cullData, receiverBounds, casterBounds, light, axes, casters, parts,
                                   outWorldToShadow);
        break;
    case Light::kLightSpot:
        RenderSpotShadowMap(*device, *map, light, casters, parts, outWorldToShadow);
        break;
    default:
        break;
    }
    intermediates.resize_uninitialized(intermediateCount);
    device->SetDeviceFlagD(savedFlag);
    // The map is returned without being released, so giving the temporary buffer back is up to the
    // caller.
    return map;
}

RenderTexture* RenderShadowMapForLoop(const ShadowCullData& cullData, const MinMaxAABB& receiverBounds,
                                      bool excludeLightmapped, Light& light, Matrix4x4f outWorldToShadow[4])
{
    // The const is cast away because RenderShadowMap writes the cascade count, splits, spheres and
    // resolution shift into the structure. The object passed in must therefore not have been
    // defined const.
    return RenderShadowMap(const_cast<ShadowCullData&>(cullData), receiverBounds, excludeLightmapped, light,
                           outWorldToShadow);
}
