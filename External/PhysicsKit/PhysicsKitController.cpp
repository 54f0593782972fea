// Capsule character controllers over Bullet's convex sweeps: collide and slide in three passes.

#include <algorithm>
#include <cmath>
#include <new>

#include "External/PhysicsKit/PhysicsKitBaselines.h"
#include "External/PhysicsKit/PhysicsKitInternal.h"

namespace physkit
{
namespace
{
// Distance kept back from a hit so the next sweep starts outside it.
const float kBackOff = 1e-3f;
// A hit whose normal meets the sweep's direction at a cosine smaller than this is a graze.
const float kGraze = 1e-3f;
// Without a slope limit, a surface this close to vertical (cosine) is still slid down.
const float kSteepestStandable = 0.05f;
// How far past an edge contact, and from how far above and below it, the surface there is probed.
const float kEdgeProbe = 0.005f;
const float kEdgeProbeDepth = 0.05f;
// Passes: which flag a hit sets.
enum
{
    kPassUp = 0,
    kPassSide = 1,
    kPassDown = 2,
};

bool IsFiniteFloat(float v)
{
    return std::isfinite(v);
}

btVector3 ToBtPosition(const double* p)
{
    return btVector3(static_cast<btScalar>(p[0]), static_cast<btScalar>(p[1]), static_cast<btScalar>(p[2]));
}

bool ShapeBlocks(const Shape* shape, uint32_t groups)
{
    return shape != nullptr && !shape->getFlag(kShapeTrigger) && (groups & (1u << shape->getGroup())) != 0;
}

// The slope (normal Y) of the surface an edge or corner contact leads onto: the contact normal of a
// capsule on an edge is its own round side, not the ground's. A short ray down just past the contact, away
// from the capsule's axis, against the object hit alone; 2 when it meets nothing there.
float SurfaceBeyond(const btCollisionObject& object, const btVector3& point, const btVector3& normal)
{
    btVector3 away(-normal.x(), 0.0f, -normal.z());
    if (away.length2() < 1e-12f)
        return 2.0f;
    away.normalize();
    const btVector3 at = point + away * kEdgeProbe;
    const btVector3 from = at + btVector3(0.0f, kEdgeProbeDepth, 0.0f);
    const btVector3 to = at - btVector3(0.0f, kEdgeProbeDepth, 0.0f);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(&object), object.getCollisionShape(),
                                    object.getWorldTransform(), ray);
    // A ray that starts inside the object (a face too steep for the probe) tells nothing.
    if (!ray.hasHit() || !(ray.m_closestHitFraction > 0.0f))
        return 2.0f;
    btVector3 surface = ray.m_hitNormalWorld;
    if (surface.length2() < 1e-12f)
        return 2.0f;
    surface.normalize();
    return surface.y();
}
} // namespace

bool CapsuleControllerDesc::IsValid() const
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) && upDirection == 1 &&
           IsFiniteFloat(slopeLimit) && slopeLimit >= 0.0f && slopeLimit <= 1.0f && IsFiniteFloat(skinWidth) &&
           skinWidth >= 0.0f && IsFiniteFloat(stepOffset) && stepOffset >= 0.0f && IsFiniteFloat(radius) &&
           radius > 0.0f && IsFiniteFloat(height) && height > 0.0f;
}

// What a sweep or an overlap of this controller may meet.
struct Controller::Sweep
{
    static bool Wanted(const Controller& self, const btCollisionObject* object, uint32_t groups)
    {
        if (SceneImpl::IsTriggerObject(object))
            return false;
        const Actor* actor = SceneImpl::ActorOf(object);
        if (actor == nullptr || actor == self.m_Actor)
            return false;
        const Controller* other = self.m_Manager->findController(actor);
        if (other != nullptr && !other->m_Collision)
            return false;
        return (SceneImpl::ObjectGroups(object) & groups) != 0;
    }

    struct Cast : public btCollisionWorld::ClosestConvexResultCallback
    {
        Cast(const Controller& owner, const btVector3& from, const btVector3& to, uint32_t mask)
            : ClosestConvexResultCallback(from, to), self(owner), groups(mask), direction((to - from).normalized())
        {
            // The capsule's rearmost extent along the sweep (its axis is vertical).
            rear = from.dot(direction) -
                   (btFabs(direction.y()) * 0.5f * owner.m_Height + owner.m_Radius + owner.m_SkinWidth);
            vertical = direction.x() == 0.0f && direction.z() == 0.0f;
            axisX = from.x();
            axisZ = from.z();
            reach = owner.m_Radius + owner.m_SkinWidth;
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return Wanted(self, object, groups) && !Behind(*object);
        }

        // A vertical sweep moves the capsule along its own axis: what lies farther from that axis than the
        // radius is never met (a wall pressed against, during the rise and the fall). Bullet would still
        // count a pass within its 1 mm tolerance as a hit, a wall's as a graze, an edge's as a touch of
        // something the capsule never reaches.
        bool Beside(const btVector3& low, const btVector3& high) const
        {
            if (!vertical)
                return false;
            const btScalar dx = std::max(std::max(low.x() - axisX, axisX - high.x()), btScalar(0));
            const btScalar dz = std::max(std::max(low.z() - axisZ, axisZ - high.z()), btScalar(0));
            return dx * dx + dz * dz > reach * reach;
        }

        // Everything of the object lies behind the capsule's rear along the sweep: the sweep only leaves
        // it, and its time of impact would be none (the ground left by a rise, a step walked past).
        bool Behind(const btCollisionObject& object) const
        {
            btVector3 low, high;
            object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
            btScalar front = 0;
            for (int i = 0; i < 3; ++i)
                front += direction[i] * (direction[i] > 0 ? high[i] : low[i]);
            return front < rear || Beside(low, high);
        }

        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
            Shape* candidate = SceneImpl::ShapeAt(result.m_hitCollisionObject, child);
            if (!ShapeBlocks(candidate, groups))
                return m_closestHitFraction;
            // A surface the sweep runs along (touching within the back-off) does not stop it.
            const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                        : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                              result.m_hitNormalLocal;
            if (normal.dot(direction) > -kGraze * normal.length())
                return m_closestHitFraction;
            shape = candidate;
            return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
        }

        const Controller& self;
        uint32_t groups;
        btVector3 direction;
        btScalar rear = 0;
        bool vertical = false;
        btScalar axisX = 0, axisZ = 0, reach = 0;
        Shape* shape = nullptr;
    };

    // The deepest overlap of the grown capsule: how far to push it out, along which normal.
    struct Overlap : public btCollisionWorld::ContactResultCallback
    {
        Overlap(const Controller& owner, const btCollisionObject& probe, uint32_t mask)
            : self(owner), me(probe), groups(mask)
        {
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            return Wanted(self, static_cast<const btCollisionObject*>(proxy->m_clientObject), groups);
        }

        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                                 const btCollisionObjectWrapper* wrap1, int, int) override
        {
            const bool meFirst = wrap0->getCollisionObject() == &me;
            const btCollisionObjectWrapper* other = meFirst ? wrap1 : wrap0;
            Shape* shape = static_cast<Shape*>(other->getCollisionShape()->getUserPointer());
            if (!ShapeBlocks(shape, groups))
                return 0;
            const btScalar distance = point.getDistance();
            if (distance < deepest)
            {
                deepest = distance;
                // The normal on B points from B to A.
                push = meFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            }
            return 0;
        }

        const Controller& self;
        const btCollisionObject& me;
        uint32_t groups;
        btScalar deepest = -kBackOff;
        btVector3 push = btVector3(0, 0, 0);
    };
};

void Controller::MakeKinematic(Actor& actor)
{
    // Moved by the controller, never by the solver; it pushes bodies.
    btRigidBody* body = static_cast<btRigidBody*>(actor.m_Object);
    btDiscreteDynamicsWorld& world = actor.getScene().impl().world;
    world.removeRigidBody(body);
    body->setMassProps(0.0f, btVector3(0, 0, 0));
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(btVector3(0, 0, 0));
    world.addRigidBody(body);
}

Controller::~Controller()
{
    delete static_cast<btCapsuleShape*>(m_SweepShape);
}

void Controller::RebuildSweepShape()
{
    delete static_cast<btCapsuleShape*>(m_SweepShape);
    m_SweepShape = new btCapsuleShape(m_Radius + m_SkinWidth, m_Height);
}

void Controller::SyncActor()
{
    Pose pose;
    pose.position = Vector3f(static_cast<float>(m_Position.x), static_cast<float>(m_Position.y),
                             static_cast<float>(m_Position.z));
    pose.rotation = Quaternionf(0, 0, 0, 1);
    m_Actor->setGlobalPose(pose);
}

bool Controller::setPosition(const ExtendedVec3& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    m_Position = position;
    SyncActor();
    return true;
}

bool Controller::setRadius(float radius)
{
    if (!IsFiniteFloat(radius) || !(radius > 0.0f))
        return false;
    m_Radius = radius;
    m_Actor->getShapes()[0]->setRadius(radius);
    RebuildSweepShape();
    return true;
}

bool Controller::setHeight(float height)
{
    if (!IsFiniteFloat(height) || !(height > 0.0f))
        return false;
    m_Height = height;
    m_Actor->getShapes()[0]->setHeight(height);
    RebuildSweepShape();
    return true;
}

void Controller::setStepOffset(float offset)
{
    if (IsFiniteFloat(offset) && offset >= 0.0f)
        m_StepOffset = offset;
}

void Controller::reportSceneChanged()
{
    // Sweeps read the broadphase, which must hold every object's current bounds.
    m_Scene->impl().world.updateAabbs();
}

void Controller::Report(Shape* shape, const double* point, const Vector3f& normal, const Vector3f& dir, float length)
{
    Controller* other = m_Manager->findController(&shape->getActor());
    const void* key = other != nullptr ? static_cast<const void*>(other) : static_cast<const void*>(shape);
    if (m_Callback == nullptr || std::find(m_Touched.begin(), m_Touched.end(), key) != m_Touched.end())
        return;
    m_Touched.push_back(key);
    if (other != nullptr)
    {
        ControllersHit hit = {this, other};
        m_Callback->onControllerHit(hit);
        return;
    }
    ControllerShapeHit hit;
    hit.controller = this;
    hit.shape = shape;
    hit.worldPos = ExtendedVec3(point[0], point[1], point[2]);
    hit.worldNormal = normal;
    hit.dir = dir;
    hit.length = length;
    m_Callback->onShapeHit(hit);
}

void Controller::Recover(double* position, uint32_t groups)
{
    btCollisionWorld& world = m_Scene->impl().world;
    btCollisionObject probe;
    probe.setCollisionShape(static_cast<btCapsuleShape*>(m_SweepShape));
    for (int i = 0; i < 4; ++i)
    {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBtPosition(position)));
        Sweep::Overlap overlap(*this, probe, groups);
        world.contactTest(&probe, overlap);
        if (overlap.push.isZero())
            return;
        const btVector3 step = overlap.push * (-overlap.deepest + kBackOff);
        position[0] += step.x();
        position[1] += step.y();
        position[2] += step.z();
    }
}

float Controller::Pass(double* position, const Vector3f& motionIn, int pass, bool slide, uint32_t groups,
                       float minDistance, uint32_t& flags, float& lastNormalY, double edgeLow, double edgeHigh)
{
    btCollisionWorld& world = m_Scene->impl().world;
    const btConvexShape* shape = static_cast<btCapsuleShape*>(m_SweepShape);
    const btVector3 wanted = ToBt(motionIn);
    btVector3 motion = wanted;
    btVector3 previousNormal(0, 0, 0);
    float covered = 0.0f;
    lastNormalY = 2.0f;
    const float floor = std::max(minDistance, 1e-6f);
    for (int iteration = 0; iteration < 4; ++iteration)
    {
        const btScalar length = motion.length();
        if (!(length >= floor))
            break;
        const btVector3 from = ToBtPosition(position);
        const btVector3 to = from + motion;
        Sweep::Cast cast(*this, from, to, groups);
        world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cast, 0.0f);
        if (!cast.hasHit())
        {
            position[0] += motion.x();
            position[1] += motion.y();
            position[2] += motion.z();
            covered += length;
            break;
        }
        const btVector3 dir = motion / length;
        const btScalar travel = std::max<btScalar>(0.0f, cast.m_closestHitFraction * length - kBackOff);
        position[0] += dir.x() * travel;
        position[1] += dir.y() * travel;
        position[2] += dir.z() * travel;
        covered += travel;
        btVector3 normal = cast.m_hitNormalWorld;
        if (normal.length2() > 1e-12f)
            normal.normalize();
        const double point[3] = {cast.m_hitPointWorld.x(), cast.m_hitPointWorld.y(), cast.m_hitPointWorld.z()};
        const bool walkable = m_SlopeLimit > 0.0f && normal.y() >= m_SlopeLimit;
        if (pass == kPassUp)
            flags |= kControllerCollisionUp;
        else if (pass == kPassDown)
            flags |= kControllerCollisionDown;
        else if (!walkable)
            flags |= kControllerCollisionSides;
        Report(cast.shape, point, FromBt(normal), FromBt(dir), travel);
        // Ground that can be stood on ends the fall; only slopes too steep for that are slid down. The
        // edge of a step climbed onto is ground when the step's top is.
        const float standable = m_SlopeLimit > 0.0f ? m_SlopeLimit : kSteepestStandable;
        float ground = normal.y();
        if (pass == kPassDown && ground < standable && point[1] > edgeLow && point[1] <= edgeHigh &&
            cast.m_hitCollisionObject != nullptr)
        {
            const float beyond = SurfaceBeyond(*cast.m_hitCollisionObject, cast.m_hitPointWorld, normal);
            if (beyond >= standable && beyond <= 1.0f)
                ground = beyond;
        }
        lastNormalY = ground;
        if (!slide || (pass == kPassDown && ground >= standable))
            break;
        // What the surface does not take of the rest of the motion. A slope too steep to walk is slid
        // along as a wall, so the side pass never climbs it.
        btVector3 plane = normal;
        if (pass == kPassSide && m_SlopeLimit > 0.0f && !walkable && plane.y() > 0.0f)
        {
            plane.setY(0.0f);
            if (plane.length2() > 1e-12f)
                plane.normalize();
            else
                plane = normal;
        }
        btVector3 rest = motion - dir * travel;
        const btScalar into = rest.dot(plane);
        if (into < 0.0f)
            rest -= plane * into;
        if (iteration > 0 && rest.dot(previousNormal) < 0.0f)
        {
            btVector3 crease = previousNormal.cross(plane);
            if (crease.length2() > 1e-12f)
            {
                crease.normalize();
                rest = crease * rest.dot(crease);
            }
            else
            {
                rest.setZero();
            }
        }
        // Never back against the wanted motion (no jitter in corners).
        if (rest.dot(wanted) <= 0.0f)
            break;
        previousNormal = plane;
        motion = rest;
    }
    return covered;
}

uint32_t Controller::move(const Vector3f& displacement, uint32_t activeGroups, float minDistance, float)
{
    if (!IsFinite(displacement))
        return 0;
    m_Touched.clear();
    if (!IsFiniteFloat(minDistance) || minDistance < 0.0f)
        minDistance = 0.0f;
    if (!m_Collision)
    {
        m_Position.x += displacement.x;
        m_Position.y += displacement.y;
        m_Position.z += displacement.z;
        SyncActor();
        return 0;
    }
    double start[3] = {m_Position.x, m_Position.y, m_Position.z};
    Recover(start, activeGroups);
    const float vertical = displacement.y;
    const Vector3f side(displacement.x, 0.0f, displacement.z);
    const bool sideways = Magnitude(side) > 0.0f;
    uint32_t flags = 0;
    double position[3];
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The second attempt runs without the step: the first climbed onto a slope too steep to walk.
        const float step = attempt == 0 && sideways && vertical <= 0.0f ? m_StepOffset : 0.0f;
        flags = 0;
        std::copy(start, start + 3, position);
        float normalY = 2.0f;
        float climbed = 0.0f;
        const float rise = std::max(vertical, 0.0f) + step;
        if (rise > 0.0f)
        {
            uint32_t upFlags = 0;
            const float risen = Pass(position, Vector3f(0, rise, 0), kPassUp, false, activeGroups, 0.0f, upFlags, normalY);
            // A ceiling over the step only shortens the step.
            if (vertical > 0.0f)
                flags |= upFlags;
            climbed = std::min(risen, step);
        }
        if (sideways)
            Pass(position, side, kPassSide, true, activeGroups, minDistance, flags, normalY);
        const float fall = std::max(-vertical, 0.0f) + climbed;
        normalY = 2.0f;
        // Edges between where the capsule's bottom started and the top of the step may be stood on.
        const double bottom = start[1] - (0.5 * m_Height + m_Radius + m_SkinWidth);
        if (fall > 0.0f)
            Pass(position, Vector3f(0, -fall, 0), kPassDown, true, activeGroups, attempt == 0 && climbed > 0.0f ? 0.0f : minDistance,
                 flags, normalY, bottom + kBackOff, bottom + climbed + kBackOff);
        const bool steepLanding = m_SlopeLimit > 0.0f && normalY < m_SlopeLimit && normalY <= 1.0f;
        if (!(step > 0.0f && steepLanding && position[1] > start[1] + kBackOff))
            break;
    }
    m_Position = ExtendedVec3(position[0], position[1], position[2]);
    SyncActor();
    return flags;
}

// ---- Manager ----

Controller* ControllerManager::createController(Scene& scene, const CapsuleControllerDesc& desc)
{
    if (!desc.IsValid())
        return nullptr;
    ShapeDesc shape;
    shape.type = kShapeCapsule;
    shape.radius = desc.radius;
    shape.height = desc.height;
    ActorDesc actorDesc;
    actorDesc.dynamic = true;
    actorDesc.globalPose.position = Vector3f(static_cast<float>(desc.position.x), static_cast<float>(desc.position.y),
                                             static_cast<float>(desc.position.z));
    actorDesc.shapes = &shape;
    actorDesc.shapeCount = 1;
    Actor* actor = scene.createActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    Controller::MakeKinematic(*actor);

    void* memory = m_Allocator.malloc(sizeof(Controller));
    if (memory == nullptr)
    {
        scene.releaseActor(*actor);
        return nullptr;
    }
    Controller* controller = new (memory) Controller();
    controller->m_Manager = this;
    controller->m_Scene = &scene;
    controller->m_Actor = actor;
    controller->m_Position = desc.position;
    controller->m_Radius = desc.radius;
    controller->m_Height = desc.height;
    controller->m_SlopeLimit = desc.slopeLimit;
    controller->m_SkinWidth = desc.skinWidth;
    controller->m_StepOffset = desc.stepOffset;
    controller->m_InteractionMode = desc.interactionMode;
    controller->m_ClimbingMode = desc.climbingMode;
    controller->m_Callback = desc.callback;
    controller->userData = desc.userData;
    controller->RebuildSweepShape();
    m_Controllers.push_back(controller);
    return controller;
}

void ControllerManager::releaseController(Controller& controller)
{
    auto it = std::find(m_Controllers.begin(), m_Controllers.end(), &controller);
    if (it == m_Controllers.end())
        return;
    m_Controllers.erase(it);
    controller.m_Scene->releaseActor(*controller.m_Actor);
    controller.~Controller();
    m_Allocator.free(&controller);
}

Controller* ControllerManager::getController(int index) const
{
    return index >= 0 && index < getNbControllers() ? m_Controllers[static_cast<size_t>(index)] : nullptr;
}

Controller* ControllerManager::findController(const Actor* actor) const
{
    for (Controller* controller : m_Controllers)
        if (controller->m_Actor == actor)
            return controller;
    return nullptr;
}

void ControllerManager::purgeControllers()
{
    while (!m_Controllers.empty())
        releaseController(*m_Controllers.back());
}

ControllerManager::~ControllerManager()
{
    purgeControllers();
}

bool BaselineControllerSweep(const Controller& controller, const Vector3f& motion)
{
    struct SkipSelf : public btCollisionWorld::ClosestConvexResultCallback
    {
        SkipSelf(const btVector3& from, const btVector3& to, const Actor* self)
            : ClosestConvexResultCallback(from, to), actor(self)
        {
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            return SceneImpl::ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != actor;
        }
        const Actor* actor;
    };
    const double position[3] = {controller.m_Position.x, controller.m_Position.y, controller.m_Position.z};
    const btVector3 from = ToBtPosition(position);
    const btVector3 to = from + ToBt(motion);
    SkipSelf callback(from, to, controller.m_Actor);
    controller.m_Scene->impl().world.convexSweepTest(static_cast<btCapsuleShape*>(controller.m_SweepShape),
                                                     btTransform(btQuaternion::getIdentity(), from),
                                                     btTransform(btQuaternion::getIdentity(), to), callback, 0.0f);
    return callback.hasHit();
}

ControllerManager* CreateControllerManager(ControllerAllocator& allocator)
{
    return new ControllerManager(allocator);
}

void ReleaseControllerManager(ControllerManager* manager)
{
    delete manager;
}
} // namespace physkit
