#pragma once
// Shadow casters: the renderers that can throw shadows into a light's shadow map. They are culled with
// planes bounding the region shadows can fall from into the visible shadow range (the lit frustum faces
// and its silhouette edges), recorded with the materials that have a shadow-caster pass, and drawn with
// those passes into each cube face or cascade they reach. Main thread only.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Plane.h"
#include "core-math/Vector3.h"

class AABB;
class Camera;
class Light;
struct SceneNode;
struct ShadowCullData;
struct MinMaxAABB;
namespace Halvo
{
class Material;
}

enum
{
    kMaxShadowCasterCullPlanes = 10
};

struct ShadowCasterRecord
{
    const SceneNode* node;
    const AABB* worldBounds;
    uint32_t firstPart;
    uint32_t endPart;
    // Bit i: draw into cascade (or face set) i.
    uint32_t cascadeMask;
};

struct ShadowCasterPart
{
    int32_t subsetIndex;
    Halvo::Material* material;
};

typedef dynamic_array<ShadowCasterRecord> ShadowCasterList;
typedef dynamic_array<ShadowCasterPart> ShadowCasterPartList;

struct ShadowCasterCullPlanes
{
    Plane planes[kMaxShadowCasterCullPlanes];
    int count;

    ShadowCasterCullPlanes() : count(0) {}
};

struct ShadowCasterCullContext
{
    const ShadowCullData* cullData;
    ShadowCasterList* casters;
    ShadowCasterPartList* parts;
    MinMaxAABB* casterBounds;
    bool excludeLightmapped;
    // The camera's culling mask and the light's.
    uint32_t cullingMask;
    // Spot lights: the light's view and projection and the six planes of their product.
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    Plane spotPlanes[6];
    // Point lights: the light's sphere.
    Vector3f pointPosition;
    float pointRange;

    ShadowCasterCullContext();
};

// The caster planes for a light of lightType seen through the frustum planes (left, right, bottom, top,
// near, far) of the camera with clipToWorld, no plane skipped. The light vector is the light's forward
// direction for a directional light, else its position.
void SetupShadowCasterCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, int lightType,
                                 const Vector3f& lightVector, ShadowCasterCullPlanes& out);

// The frustum faces that face the light, then the planes through the silhouette edges between a facing and
// a non-facing face; planes whose skip flag is set are not added, at most kMaxShadowCasterCullPlanes.
void CalculateShadowCasterCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, int lightType,
                                     const Vector3f& lightVector, ShadowCasterCullPlanes& out,
                                     const bool skipPlane[6]);

// The plane through the shared edge of frustum planes a and b and the light (its direction for a
// directional light), facing away from the frustum. Always true.
bool AddShadowCasterSilhouettePlane(const Matrix4x4f& clipToWorld, const Plane frustumPlanes[6], int planeA,
                                    int planeB, int thirdAxis, int lightType, const Vector3f& lightVector,
                                    Plane& out);

// The flag, lightmap, layer and layer-distance tests of one candidate.
bool CanCastShadows(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& worldBounds);

// Records the renderer with its materials that have a shadow-caster pass; nothing without one. grow makes
// the caster bounds enclose the renderer's bounds.
void AddShadowCaster(const SceneNode& node, const AABB& worldBounds, ShadowCasterCullContext& context, bool grow);

// Scene callbacks by light type; userData is the ShadowCasterCullContext.
bool CullDirectionalShadowCaster(void* userData, const SceneNode& node, const AABB& worldBounds);
bool CullSpotShadowCaster(void* userData, const SceneNode& node, const AABB& worldBounds);
bool CullPointShadowCaster(void* userData, const SceneNode& node, const AABB& worldBounds);

// Culls the global scene (and the camera's intermediate renderers) for the light's casters into the lists.
void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmapped,
                       ShadowCasterList& casters, ShadowCasterPartList& parts, MinMaxAABB& casterBounds);

// Draws the casters whose mask has bit cascade with their shadow-caster passes.
void RenderShadowCasters(int cascade, const ShadowCasterList& casters, const ShadowCasterPartList& parts);
