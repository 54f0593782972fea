/*
 * Finds the renderers whose shadows can matter to a light and draws them into the current shadow
 * target. CullShadowCasters builds the extra cull planes, fills a context and hands the scene a
 * callback chosen by light type; the callback filters each node with CanCastShadows and its own
 * volume test, and AddShadowCaster appends the survivors to two parallel lists. A record refers to
 * a run of entries in the part list, so the two lists must be passed on together. Between culling
 * and RenderShadowCasters the caller may rewrite each record's cascadeMask to choose what a pass
 * draws.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "core-math/AABB.h"
#include "core-math/Intersection.h"

namespace
{
// These values index the six-plane arrays, kPlaneAxes and the skip flags alike, so their order
// must match the order in which the frustum planes are passed in.
enum
{
    kPlaneLeft = 0,
    kPlaneRight = 1,
    kPlaneBottom = 2,
    kPlaneTop = 3,
    kPlaneNear = 4,
    kPlaneFar = 5
};

// The clip-space centre of each face of the -1 to 1 cube. Adding two of them gives the midpoint of
// the edge the faces share, for example left plus bottom is (-1, -1, 0).
const Vector3f kPlaneAxes[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

// Side planes around the frustum, each pair sharing an edge.
const int kSideOrder[4] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop};

Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& p)
{
    const float* m = clipToWorld.GetPtr();
    const Vector3f v(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    // The perspective divide is left out when w is almost 0, which avoids dividing by zero at the
    // price of an unprojected point.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return std::fabs(w) > 1e-7f ? v * (1.0f / w) : v;
}

// The edge between a side plane and the near or far plane runs along the other side axis.
int EdgeAxisWithSide(int sidePlane)
{
    return sidePlane == kPlaneLeft || sidePlane == kPlaneRight ? kPlaneTop : kPlaneRight;
}

bool IsFull(const ShadowCasterCullPlanes& out)
{
    return out.count >= kMaxShadowCasterCullPlanes;
}
} // namespace

ShadowCasterCullContext::ShadowCasterCullContext()
    : cullData(nullptr), casters(nullptr), parts(nullptr), casterBounds(nullptr), excludeLightmapped(false),
      cullingMask(0), pointPosition(0, 0, 0), pointRange(0)
{
}

void SetupShadowCasterCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, int lightType,
                                 const Vector3f& lightVector, ShadowCasterCullPlanes& out)
{
    const bool skip[6] = {false, false, false, false, false, false};
    CalculateShadowCasterCullPlanes(frustumPlanes, clipToWorld, lightType, lightVector, out, skip);
}

void CalculateShadowCasterCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, int lightType,
                                     const Vector3f& lightVector, ShadowCasterCullPlanes& out,
                                     const bool skipPlane[6])
{
    // Works in three passes: the facing planes, the edges between neighbouring side planes, then
    // the edges of the near and far caps. Each pass returns as soon as the array is full; a
    // missing plane only makes the cull looser, so no caster is lost by it.
    out.count = 0;
    bool facing[6];
    bool valid[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustumPlanes[i];
        valid[i] = true;
        if (lightType == Light::kLightDirectional)
        {
            // For a directional light a face counts as facing when its normal points against the
            // light's direction: normal (1, 0, 0) with direction (-1, 0, 0) gives -1, so that face
            // is kept.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            // d is the light's signed distance from the plane. Within 0.01 of it the face counts
            // as facing but not as valid, so no silhouette plane is built from an edge the light
            // almost touches. With d = -0.005 the plane distance grows by 0.005, and the plane
            // then passes through the light.
            const float d = Dot(plane.normal, lightVector) + plane.distance;
            facing[i] = d > -0.01f;
            if (facing[i])
            {
                valid[i] = d >= 0.01f;
                // A light just behind the face: the face is moved through the light instead of dropped.
                if (d < 0.0f)
                    plane.distance -= d;
            }
        }
        if (facing[i] && !skipPlane[i])
        {
            out.planes[out.count++] = plane;
            if (IsFull(out))
                return;
        }
    }

    for (int i = 0; i < 4; ++i)
    {
        const int a = kSideOrder[i];
        const int b = kSideOrder[(i + 1) % 4];
        // An edge belongs to the silhouette when just one of its two faces is facing the light.
        if (skipPlane[a] || !valid[a] || !valid[b] || facing[a] == facing[b])
            continue;
        // Two side planes meet in an edge that runs from near to far, hence the far axis as the
        // third one.
        AddShadowCasterSilhouettePlane(clipToWorld, frustumPlanes, a, b, kPlaneFar, lightType, lightVector,
                                       out.planes[out.count++]);
        if (IsFull(out))
            return;
    }

    for (int cap = kPlaneNear; cap <= kPlaneFar; ++cap)
    {
        // Only the cap's own flag is tested here, so a caller that skips all four sides still gets
        // the planes through the edges of an unskipped cap.
        if (skipPlane[cap])
            continue;
        for (int i = 0; i < 4; ++i)
        {
            const int side = kSideOrder[i];
            if (!valid[cap] || !valid[side] || facing[cap] == facing[side])
                continue;
            AddShadowCasterSilhouettePlane(clipToWorld, frustumPlanes, cap, side, EdgeAxisWithSide(side), lightType,
                                           lightVector, out.planes[out.count++]);
            if (IsFull(out))
                return;
        }
    }
}

bool AddShadowCasterSilhouettePlane(const Matrix4x4f& clipToWorld, const Plane frustumPlanes[6], int planeA,
                                    int planeB, int thirdAxis, int lightType, const Vector3f& lightVector,
                                    Plane& out)
{
    // The two ends of the edge are found in clip space and then moved to world space. For left and
    // bottom with the far axis they start as (-1, -1, 1) and (-1, -1, -1).
    const Vector3f edge = kPlaneAxes[planeA] + kPlaneAxes[planeB];
    const Vector3f p0 = ClipToWorldPoint(clipToWorld, edge + kPlaneAxes[thirdAxis]);
    const Vector3f p1 = ClipToWorldPoint(clipToWorld, edge - kPlaneAxes[thirdAxis]);
    // A directional light has the same direction at every point; for other lights the direction is
    // taken from one end of the edge, which is enough to span the plane.
    const Vector3f towardsLight = lightType == Light::kLightDirectional ? lightVector : lightVector - p0;
    Vector3f normal = Cross(p1 - p0, towardsLight);
    const float length = Magnitude(normal);
    // A light in line with the edge gives a zero cross product; the normal then stays zero instead
    // of being divided by zero.
    if (length > 0.0f)
        normal = normal * (1.0f / length);
    float distance = -Dot(normal, p0);
    // The cross product may point either way, so the plane is flipped to agree with the sum of the
    // two face normals. Normal and distance must change sign together to describe the same plane.
    if (Dot(normal, frustumPlanes[planeA].normal + frustumPlanes[planeB].normal) < 0.0f)
    {
        normal = -normal;
        distance = -distance;
    }
    out.Set(normal, distance);
    return true;
}

bool CanCastShadows(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& worldBounds)
{
    const BaseRenderer* renderer = node.renderer;
    // This null test comes first because the callbacks dereference node.renderer once this
    // function has returned true.
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    const int layer = renderer->GetLayer();
    if ((context.cullingMask & (1u << (layer & 31))) == 0)
        return false;
    const ShadowCullData& data = *context.cullData;
    const float c = data.layerCullDistances[layer & 31];
    // A layer distance of 0 means the layer has no limit of its own.
    if (c == 0.0f)
        return true;
    // The spherical test compares squares and looks at the centre alone: with c = 50, a box whose
    // centre is 51 away fails (2601 against 2500), however large it is.
    if (data.layerCullSpherical)
        return SqrMagnitude(worldBounds.GetCenter() - data.position) <= c * c;
    // The flat test keeps the direction of the shadow range's far plane, moves it to the layer's
    // distance and tests the whole box.
    const Plane farPlane(data.shadowCullPlanes[kPlaneFar].normal, c + data.farPlaneBase);
    return IntersectAABBPlanes(worldBounds, &farPlane, 1);
}

void AddShadowCaster(const SceneNode& node, const AABB& worldBounds, ShadowCasterCullContext& context, bool grow)
{
    BaseRenderer& renderer = *node.renderer;
    ShadowCasterPartList& parts = *context.parts;
    // The parts of one renderer lie next to each other, from firstPart up to but not including
    // endPart. Materials without a usable pass add nothing, so the run can be shorter than the
    // material count.
    const uint32_t firstPart = static_cast<uint32_t>(parts.size());
    const int materialCount = renderer.GetMaterialCount();
    for (int i = 0; i < materialCount; ++i)
    {
        Halvo::Material* material = renderer.GetMaterial(i);
        if (material == nullptr)
            continue;
        Shader* shader = material->GetShader();
        if (shader == nullptr || shader->GetShadowCasterPass() == nullptr)
            continue;
        ShadowCasterPart& part = parts.push_back();
        part.subsetIndex = renderer.GetSubsetIndex(i);
        part.material = material;
    }
    const uint32_t endPart = static_cast<uint32_t>(parts.size());
    if (endPart == firstPart)
        return;
    ShadowCasterRecord& record = context.casters->push_back();
    // The record keeps the addresses of the scene's node and bounds, so both must stay in place
    // until the casters have been drawn.
    record.node = &node;
    record.worldBounds = &worldBounds;
    record.firstPart = firstPart;
    record.endPart = endPart;
    // Bit 0 alone suits a map with one cascade; maps with more cascades or faces set the mask
    // again before drawing.
    record.cascadeMask = 1;
    if (grow)
        context.casterBounds->Encapsulate(worldBounds);
}

bool CullDirectionalShadowCaster(void* userData, const SceneNode& node, const AABB& worldBounds)
{
    ShadowCasterCullContext& context = *static_cast<ShadowCasterCullContext*>(userData);
    if (!CanCastShadows(context, node, worldBounds))
        return false;
    // Outside the view it may still throw a shadow into it, but the fit only follows what is seen.
    const bool grow = IntersectAABBPlanes(worldBounds, context.cullData->cameraCullPlanes, kPlaneFrustumCount);
    AddShadowCaster(node, worldBounds, context, grow);
    // The result tells that the node passed the culling, even when AddShadowCaster found no shadow
    // pass and recorded nothing.
    return true;
}

bool CullSpotShadowCaster(void* userData, const SceneNode& node, const AABB& worldBounds)
{
    ShadowCasterCullContext& context = *static_cast<ShadowCasterCullContext*>(userData);
    if (!CanCastShadows(context, node, worldBounds) || !IntersectAABBPlanes(worldBounds, context.spotPlanes, 6))
        return false;
    BaseRenderer& renderer = *node.renderer;
    // The transform is refreshed before its matrix and local box are read, as either could be
    // stale.
    renderer.UpdateTransformInfoIfDirty();
    const RendererTransformInfo& info = renderer.GetTransformInfo();
    Plane localPlanes[6];
    // Including the world matrix gives the spot planes in the renderer's own space. The local box
    // fits a rotated object more tightly than its world box, so this second test rejects casters
    // the first one let through.
    ExtractProjectionPlanes(context.spotProjection * context.spotView * info.worldMatrix, localPlanes);
    if (!IntersectAABBPlanes(info.localAABB, localPlanes, 6))
        return false;
    AddShadowCaster(node, worldBounds, context, !node.disable);
    return true;
}

bool CullPointShadowCaster(void* userData, const SceneNode& node, const AABB& worldBounds)
{
    ShadowCasterCullContext& context = *static_cast<ShadowCasterCullContext*>(userData);
    if (!CanCastShadows(context, node, worldBounds) ||
        !IntersectAABBSphere(worldBounds, context.pointPosition, context.pointRange))
        return false;
    AddShadowCaster(node, worldBounds, context, true);
    return true;
}

void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmapped,
                       ShadowCasterList& casters, ShadowCasterPartList& parts, MinMaxAABB& casterBounds)
{
    HalvoScene* scene = GetSceneRendererList();
    Camera* camera = const_cast<Camera*>(cullData.camera);
    if (scene == nullptr || camera == nullptr)
        return;
    const int lightType = light.GetType();
    Matrix4x4f lightToWorld;
    InvertAffineMatrix4x4(light.GetWorldToLocalMatrix(), lightToWorld);
    const Vector3f lightVector =
        lightType == Light::kLightDirectional ? lightToWorld.GetAxisZ() : light.GetWorldPosition();
    ShadowCasterCullPlanes planes;
    SetupShadowCasterCullPlanes(cullData.shadowCullPlanes, cullData.clipToWorld, lightType, lightVector, planes);

    CullingParameters parameters;
    camera->FillCullingParameters(parameters, false, planes.planes, planes.count);

    ShadowCasterCullContext context;
    context.cullData = &cullData;
    context.casters = &casters;
    context.parts = &parts;
    context.casterBounds = &casterBounds;
    context.excludeLightmapped = excludeLightmapped;
    // A renderer must be on a layer that both the camera and the light include.
    context.cullingMask = camera->GetCullingMask() & light.GetCullingMask();
    SceneNodeCallback callback = nullptr;
    switch (lightType)
    {
    case Light::kLightSpot:
        context.spotView = Matrix4x4f().SetScale(Vector3f(1, 1, -1)) * light.GetWorldToLocalMatrix();
        // The near plane here is much closer than the one RenderSpotShadowMap draws with, unless
        // the light's range is tiny, so casters right at the light are still collected.
        context.spotProjection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        ExtractProjectionPlanes(context.spotProjection * context.spotView, context.spotPlanes);
        callback = &CullSpotShadowCaster;
        break;
    case Light::kLightDirectional:
        callback = &CullDirectionalShadowCaster;
        break;
    case Light::kLightPoint:
        context.pointPosition = light.GetWorldPosition();
        context.pointRange = light.GetRange();
        callback = &CullPointShadowCaster;
        break;
    // Other light types have no callback; the lists and bounds stay as they were passed in.
    default:
        return;
    }
    scene->CullScene(parameters, callback, &context, &camera->GetIntermediateRenderers());
}

void RenderShadowCasters(int cascade, const ShadowCasterList& casters, const ShadowCasterPartList& parts)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    // Small index lists stay on the stack.
    enum
    {
        // With a 4-byte int this is 2000 / 4 - 1 = 499, so a list of 500 casters is the first to
        // use the heap.
        kStackIndexCount = 2000 / sizeof(int) - 1
    };
    int stackIndices[kStackIndexCount];
    dynamic_array<int> heapIndices;
    int* indices = stackIndices;
    if (casters.size() > kStackIndexCount)
    {
        // Sized for every caster, since the number with this cascade's bit is not known until the
        // masks have been read.
        heapIndices.resize_uninitialized(casters.size());
        indices = heapIndices.data();
    }
    int count = 0;
    const uint32_t bit = 1u << cascade;
    for (size_t i = 0; i < casters.size(); ++i)
        if (casters[i].cascadeMask & bit)
            indices[count++] = static_cast<int>(i);

    // Drawing changes the device's object matrices, so the caller's world and view are saved here
    // and put back at the end.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    device->ResetTransformStateA(1.0f);
    device->GetFrameStats().shadowCasters += count;
    for (int i = 0; i < count; ++i)
    {
        const ShadowCasterRecord& caster = casters[static_cast<size_t>(indices[i])];
        BaseRenderer& renderer = *caster.node->renderer;
        renderer.UpdateTransformInfoIfDirty();
        const RendererTransformInfo& info = renderer.GetTransformInfo();
        SetObjectMatrixOnDevice(info.worldMatrix, info.transformType);
        for (uint32_t p = caster.firstPart; p < caster.endPart; ++p)
        {
            const ShadowCasterPart& part = parts[p];
            // A null result means the pass could not be set up, and the part is left out.
            if (const ChannelAssignments* channels = part.material->SetShadowCasterPass())
                renderer.Render(part.subsetIndex, *channels);
        }
    }
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}
