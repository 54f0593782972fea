/*
 * Implements the Sdk object, the process-wide Bullet hooks, and the conversions and descriptor
 * checks used with them. The first CreateSdk installs the contact and child-pair callbacks and the
 * last ReleaseSdk takes them out again. Bullet hands those callbacks its own collision shapes,
 * whose user pointers lead to kit shapes and from there to the actor, the scene, its materials and
 * its group table. The Sdk owns its scenes, pushes parameter changes into them and deletes the
 * remaining ones when it is destroyed.
 */
#include "External/PhysicsKit/PhysicsKit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "External/PhysicsKit/PhysicsKitInternal.h"

namespace physkit
{
namespace
{
bool gCreateFails = false;
// A plain int shared by the whole process, so CreateSdk and ReleaseSdk must not run on two threads
// at once.
int gLiveSdks = 0;
ContactAddedCallback gPreviousContactAdded = nullptr;

// Material combine: 0 average, 1 minimum, 2 multiply, 3 maximum; the larger of two modes wins.
float Combine(int mode, float a, float b)
{
    // For 0.5 and 0.3, mode 0 gives 0.4, mode 1 gives 0.3, mode 2 gives 0.15 and mode 3 gives 0.5.
    // An unlisted mode averages too.
    switch (mode)
    {
    case 1:
        return std::min(a, b);
    case 2:
        return a * b;
    case 3:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

Shape* ShapeOf(const btCollisionShape* shape)
{
    // The cast is unchecked, so the user pointer of a Bullet shape that gets here must be a Shape
    // or null.
    return shape != nullptr ? static_cast<Shape*>(shape->getUserPointer()) : nullptr;
}

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                  int, int)
{
    Shape* s0 = ShapeOf(w0->getCollisionShape());
    Shape* s1 = ShapeOf(w1->getCollisionShape());
    // Leaves the point with the friction and restitution Bullet has already computed for it.
    if (s0 == nullptr || s1 == nullptr)
        return false;
    const Material* m0 = s0->getActor().getScene().getMaterialFromIndex(s0->getMaterial());
    const Material* m1 = s1->getActor().getScene().getMaterialFromIndex(s1->getMaterial());
    // An index that yields no material counts as the default one.
    if (m0 == nullptr)
        m0 = s0->getActor().getScene().getMaterialFromIndex(0);
    if (m1 == nullptr)
        m1 = s1->getActor().getScene().getMaterialFromIndex(0);
    if (m0 == nullptr || m1 == nullptr)
        return false;
    const MaterialDesc& a = m0->getDesc();
    const MaterialDesc& b = m1->getDesc();
    // The flag zeroes only this side's value before combining. Against 0.6 the contact gets 0
    // under minimum or multiply, but 0.3 under average and 0.6 under maximum.
    const float fa = (a.flags & kMaterialDisableFriction) ? 0.0f : a.dynamicFriction;
    const float fb = (b.flags & kMaterialDisableFriction) ? 0.0f : b.dynamicFriction;
    cp.m_combinedFriction = Combine(std::max(a.frictionCombineMode, b.frictionCombineMode), fa, fb);
    cp.m_combinedRestitution =
        Combine(std::max(a.restitutionCombineMode, b.restitutionCombineMode), a.restitution, b.restitution);
    return true;
}

// Child pairs inside compounds: the per-shape group rule.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b)
{
    Shape* s0 = ShapeOf(a);
    Shape* s1 = ShapeOf(b);
    // Only a pair of two kit shapes can be vetoed here.
    if (s0 == nullptr || s1 == nullptr)
        return true;
    return s0->getActor().getScene().getGroupCollisionFlag(s0->getGroup(), s1->getGroup());
}
} // namespace

btTransform ToBt(const Pose& pose)
{
    return btTransform(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                       ToBt(pose.position));
}

Pose FromBt(const btTransform& t)
{
    // Rebuilt from the rotation matrix, so a pose passed through ToBt can come back with the
    // quaternion's sign flipped; it is the same rotation.
    const btQuaternion q = t.getRotation();
    Pose pose;
    pose.position = FromBt(t.getOrigin());
    pose.rotation = Quaternionf(q.x(), q.y(), q.z(), q.w());
    return pose;
}

bool IsFinitePose(const Pose& p)
{
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z) &&
           std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
           std::isfinite(p.rotation.w);
}

bool ShapeDesc::IsValid() const
{
    // A group doubles as a bit number in the 32-bit group masks of the queries, hence the limit of
    // 31.
    if (group < 0 || group > 31 || !IsFinitePose(localPose))
        return false;
    switch (type)
    {
    case kShapeBox:
        // Zero extents pass, so a box may be flat, while spheres and capsules need a radius above
        // zero.
        return std::isfinite(halfExtents.x) && std::isfinite(halfExtents.y) && std::isfinite(halfExtents.z) &&
               halfExtents.x >= 0.0f && halfExtents.y >= 0.0f && halfExtents.z >= 0.0f;
    case kShapeSphere:
        return std::isfinite(radius) && radius > 0.0f;
    case kShapeCapsule:
        return std::isfinite(radius) && radius > 0.0f && std::isfinite(height) && height > 0.0f;
    case kShapeTriangleMesh:
    case kShapeConvexMesh:
        // IsLiveMesh has to come before isConvex, which reads the mesh itself.
        return mesh != nullptr && IsLiveMesh(*mesh) && mesh->isConvex() == (type == kShapeConvexMesh);
    }
    return false;
}

// ---- Sdk ----

Sdk::Sdk()
{
    // The kit's defaults of the tuning values.
    m_Parameters = {{kSkinWidth, 0.025f},
                    {kDefaultSleepLinVelSquared, 0.15f * 0.15f},
                    {kDefaultSleepAngVelSquared, 0.14f * 0.14f},
                    {kBounceThreshold, -2.0f},
                    {kMaxAngularVelocity, 7.0f}};
}

Sdk::~Sdk()
{
    // releaseScene removes the scene from m_Scenes, which is what ends this loop.
    while (!m_Scenes.empty())
        releaseScene(*m_Scenes.back());
}

void Sdk::setParameter(int parameter, float value)
{
    for (auto& entry : m_Parameters)
        if (entry.first == parameter)
        {
            entry.second = value;
            ApplyParameters();
            return;
        }
    // Numbers without a default are kept as well, so getParameter can hand them back.
    m_Parameters.emplace_back(parameter, value);
    ApplyParameters();
}

float Sdk::getParameter(int parameter) const
{
    for (const auto& entry : m_Parameters)
        if (entry.first == parameter)
            return entry.second;
    return 0.0f;
}

void Sdk::ApplyParameters()
{
    for (Scene* scene : m_Scenes)
        scene->impl().ApplyParameters();
}

Scene* Sdk::createScene(float maxTimestep, int maxIterations)
{
    Scene* scene = new Scene();
    // Set early because impl() dereferences m_Impl unchecked.
    scene->m_Impl = new SceneImpl(*this, *scene);
    // The default material at index 0.
    scene->createMaterial(MaterialDesc());
    scene->setTiming(maxTimestep, maxIterations);
    m_Scenes.push_back(scene);
    // setParameter reaches only listed scenes, so values set earlier are pushed to the new one
    // here.
    scene->impl().ApplyParameters();
    return scene;
}

void Sdk::releaseScene(Scene& scene)
{
    m_Scenes.erase(std::remove(m_Scenes.begin(), m_Scenes.end(), &scene), m_Scenes.end());
    delete &scene;
}

CCDSkeleton* Sdk::createCCDSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t* triangles,
                                    int triangleCount)
{
    if (vertexCount < 0 || triangleCount < 0 || (vertexCount > 0 && vertices == nullptr) ||
        (triangleCount > 0 && triangles == nullptr))
        return nullptr;
    CCDSkeleton* skeleton = new CCDSkeleton;
    skeleton->vertices.assign(vertices, vertices + vertexCount);
    // Widened before multiplying: 800 million triangles make 2.4 billion indices, too many for a
    // 32-bit int.
    skeleton->triangles.assign(triangles, triangles + static_cast<size_t>(triangleCount) * 3);
    // With 4 vertices the indices 0 to 3 pass and 4 refuses the whole skeleton. It is not yet
    // counted, so deleting it is enough.
    for (uint32_t index : skeleton->triangles)
        if (index >= static_cast<uint32_t>(vertexCount))
        {
            delete skeleton;
            return nullptr;
        }
    ++m_Skeletons;
    return skeleton;
}

void Sdk::releaseCCDSkeleton(CCDSkeleton& skeleton)
{
    // The Sdk keeps a count and no list, so each skeleton has to be released by whoever created
    // it.
    --m_Skeletons;
    delete &skeleton;
}

Sdk* CreateSdk()
{
    if (gCreateFails)
        return nullptr;
    // Only the step from 0 to 1 hooks Bullet. Hooking again for a second Sdk would save
    // ContactAdded as its own predecessor and lose the earlier callback.
    if (gLiveSdks++ == 0)
    {
        gPreviousContactAdded = gContactAddedCallback;
        gContactAddedCallback = &ContactAdded;
        gCompoundChildShapePairCallback = &ChildPairAllowed;
        gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
        // A body sleeps once it stayed below its sleep speeds for the wake counter.
        gDeactivationTime = kDefaultWakeCounter;
    }
    return new Sdk();
}

void ReleaseSdk(Sdk* sdk)
{
    if (sdk == nullptr)
        return;
    // The scenes go while the hooks are still in place.
    delete sdk;
    if (--gLiveSdks == 0)
    {
        gContactAddedCallback = gPreviousContactAdded;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

void SetCreateSdkFailsForTests(bool fail)
{
    gCreateFails = fail;
}
} // namespace physkit
