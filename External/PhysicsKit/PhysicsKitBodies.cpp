// Dynamic actors: mass frames, body flags, forces, kinematic moves, sleep and the saved body state.

#include <algorithm>
#include <cmath>
#include <vector>

#include <LinearMath/btConvexHullComputer.h>

#include "External/PhysicsKit/PhysicsKitBaselines.h"
#include "External/PhysicsKit/PhysicsKitInternal.h"

namespace physkit
{
namespace
{
// Carries mass, flags, forces, poses and sleep between an actor and its Bullet body. Bullet keeps
// a dynamic body's transform at the centre of mass, so ActorFrame, ChildTransform and SetMassPose
// convert between that frame and the actor's own through m_MassPose. Mass changes end in
// ApplyMassProps and flag changes in SyncBodyFlags, which push the stored members into the body.
// Kinematic moves are only recorded by the move methods and take effect when ApplyKinematicTargets
// runs. Static actors have no btRigidBody, so BodyOf gives null for them and callers return early
// or report zero.
btRigidBody* BodyOf(const Actor& actor, void* object)
{
    return actor.isDynamic() ? static_cast<btRigidBody*>(object) : nullptr;
}

// activate(true) with the usual case kept here: for a body that is already awake it only restarts the
// sleep timer, and Bullet's call (two hops into the shared library) costs more than the force itself.
inline void WakeForForce(btRigidBody& body)
{
    if (body.getActivationState() == ACTIVE_TAG)
        body.setDeactivationTime(0.0f);
    else
        body.activate(true);
}

// The hull's faces fanned into tetrahedra from the origin; signed volumes add up to the enclosed one.
float ConvexHullVolume(const std::vector<Vector3f>& points)
{
    // Fewer than four points enclose nothing, and the early return also keeps points[0] from being
    // read on an empty list.
    if (points.size() < 4)
        return 0.0f;
    btConvexHullComputer hull;
    hull.compute(&points[0].x, sizeof(Vector3f), static_cast<int>(points.size()), 0.0f, 0.0f);
    double volume = 0.0;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        // Each face keeps its first corner a and pairs it with every later edge. A quad a, b, c, d
        // gives the triangles a-b-c and a-c-d, then stops because the edge from d leads back to a.
        while (edge->getTargetVertex() != first->getSourceVertex())
        {
            const btVector3& b = hull.vertices[edge->getSourceVertex()];
            const btVector3& c = hull.vertices[edge->getTargetVertex()];
            // a.(b x c)/6 is signed, so the origin may lie outside the hull: faces on its near
            // side subtract what the far side counts too much. The winding decides only the
            // overall sign, which fabs removes at the end.
            volume += a.dot(b.cross(c)) / 6.0;
            edge = edge->getNextEdgeOfFace();
        }
    }
    return std::isfinite(volume) ? static_cast<float>(std::fabs(volume)) : 0.0f;
}

float ShapeVolume(const Shape& shape)
{
    const float pi = 3.14159265f;
    switch (shape.getType())
    {
    case kShapeBox:
    {
        const Vector3f e = shape.getDimensions();
        // The dimensions are half extents, so (0.5, 0.5, 0.5) gives a volume of 1.
        return 8.0f * e.x * e.y * e.z;
    }
    case kShapeSphere:
    {
        const float r = shape.getRadius();
        return 4.0f / 3.0f * pi * r * r * r;
    }
    case kShapeCapsule:
    {
        const float r = shape.getRadius();
        // The height is the cylinder's alone, without the round ends. Radius 0.5 and height 1 give
        // about 0.785 + 0.524 = 1.309.
        return pi * r * r * shape.getHeight() + 4.0f / 3.0f * pi * r * r * r;
    }
    case kShapeConvexMesh:
        return shape.getMesh() != nullptr ? ConvexHullVolume(shape.getMesh()->getPoints()) : 0.0f;
    case kShapeTriangleMesh:
        // Only kinematic bodies hold one, and their mass moves nothing.
        return 0.0f;
    }
    return 0.0f;
}
} // namespace

// The object's transform is actor frame times mass pose, so multiplying by the inverse mass pose
// gives the actor frame back. Without rotation, a body at (0, 5, 0) with its mass centre at (0, 1,
// 0) has its actor at (0, 4, 0).
btTransform BodyAccess::ActorFrame(const Actor& actor)
{
    const btTransform& object = static_cast<const btCollisionObject*>(actor.m_Object)->getWorldTransform();
    if (!actor.isDynamic())
        return object;
    return object * ToBt(actor.getCMassLocalPose()).inverse();
}

// The compound's children are placed relative to the centre of mass, so a shape's actor-local pose
// has to lose the mass pose first. Body transform times child transform then equals actor frame
// times local pose.
btTransform ChildTransform(const Actor& actor, const Pose& localPose)
{
    if (!actor.isDynamic())
        return ToBt(localPose);
    return ToBt(actor.getCMassLocalPose()).inverse() * ToBt(localPose);
}

void ApplyKinematicTargets(SceneImpl& scene)
{
    for (Actor* actor : scene.actors)
    {
        if (!actor->m_HasKinematicTarget)
            continue;
        // Cleared before the flag is tested, so a target left on an actor that is no longer
        // kinematic is dropped instead of being applied later.
        actor->m_HasKinematicTarget = false;
        if (!actor->readBodyFlag(kBodyKinematic))
            continue;
        btRigidBody* body = static_cast<btRigidBody*>(actor->m_Object);
        // The interpolation transform keeps the old pose: Bullet's kinematic step measures the move from it.
        body->setWorldTransform(ToBt(actor->m_KinematicTarget) * ToBt(actor->m_MassPose));
        scene.world.updateSingleAabb(body);
        scene.SyncTriggers(*actor);
    }
}

// ---- Mass ----

void Actor::ApplyMassProps()
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr)
        return;
    // Bullet gets zero mass for a kinematic body, while m_Mass and m_Inertia keep their values for
    // when the flag is cleared.
    if (readBodyFlag(kBodyKinematic))
        body->setMassProps(0.0f, btVector3(0, 0, 0));
    else
        body->setMassProps(m_Mass, ToBt(m_Inertia));
    // setMassProps changes only the local inverse inertia; the world-space tensor the solver uses
    // must be rebuilt from it.
    body->updateInertiaTensor();
}

// Moves the centre of mass inside the actor while the actor and its shapes stay where they are in
// the world. A static actor or a pose that is not finite changes nothing.
void Actor::SetMassPose(const Pose& pose)
{
    if (!m_Dynamic || !IsFinitePose(pose))
        return;
    // Must be taken before m_MassPose changes, because the actor frame is worked out from the old
    // mass pose.
    const btTransform frame = ActorFrame(*this);
    m_MassPose = pose;
    m_MassPose.rotation = NormalizeSafe(pose.rotation);
    btRigidBody* body = static_cast<btRigidBody*>(m_Object);
    const btTransform t = frame * ToBt(m_MassPose);
    // The velocity of the new centre follows the old frame's motion.
    const btVector3 oldCentre = body->getCenterOfMassPosition();
    body->setCenterOfMassTransform(t);
    // A kinematic body's velocity is measured from this transform, so leaving the old centre here
    // would make the shift look like a movement.
    body->setInterpolationWorldTransform(t);
    // The old centre was read before the transform changed. With a spin of (0, 2, 0) and a centre
    // moved by (1, 0, 0), the linear velocity gains (0, 0, -2).
    body->setLinearVelocity(body->getLinearVelocity() + body->getAngularVelocity().cross(t.getOrigin() - oldCentre));
    btCompoundShape* compound = static_cast<btCompoundShape*>(m_Compound);
    // Children are stored relative to the mass frame that just moved. Passing false puts off the
    // compound's bounds, which are recomputed once after the loop.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const Shape* shape = static_cast<const Shape*>(compound->getChildShape(i)->getUserPointer());
        if (shape != nullptr)
            compound->updateChildTransform(i, ChildTransform(*this, shape->getLocalPose()), false);
    }
    compound->recalculateLocalAabb();
    SceneImpl& scene = m_Scene->impl();
    scene.world.updateSingleAabb(body);
    scene.SyncTriggers(*this);
}

// Derives mass, centre and inertia from the solid shapes. A positive totalMass is shared out by
// volume and density is then ignored; otherwise each mass is density times volume.
void Actor::updateMassFromShapes(float density, float totalMass)
{
    if (!m_Dynamic)
        return;
    std::vector<const Shape*> solid;
    std::vector<float> volumes;
    float volume = 0.0f;
    for (const Shape* shape : m_Shapes)
        if (shape->m_TriggerObject == nullptr)
        {
            solid.push_back(shape);
            volumes.push_back(std::max(0.0f, ShapeVolume(*shape)));
            volume += volumes.back();
        }
    // With no solid shape there is nothing to derive, so only a valid total mass is taken over and
    // the inertia and mass pose stay.
    if (solid.empty())
    {
        if (totalMass > 0.0f && std::isfinite(totalMass))
            m_Mass = totalMass;
        ApplyMassProps();
        return;
    }
    // Each shape's share: by volume (all alike when none has any), or density times volume.
    std::vector<float> masses(solid.size());
    float mass = 0.0f;
    for (size_t i = 0; i < solid.size(); ++i)
    {
        // A total of 10 over volumes 1 and 3 gives 2.5 and 7.5; with no total, density 2 gives 2
        // and 6.
        if (totalMass > 0.0f)
            masses[i] = volume > 0.0f ? totalMass * volumes[i] / volume : totalMass / solid.size();
        else
            masses[i] = density * volumes[i];
        mass += masses[i];
    }
    // The negated test also catches NaN. The actor then keeps its present mass, or 1 if it has
    // none, split evenly among the shapes.
    if (!(mass > 0.0f) || !std::isfinite(mass))
    {
        mass = m_Mass > 0.0f ? m_Mass : 1.0f;
        for (size_t i = 0; i < solid.size(); ++i)
            masses[i] = mass / solid.size();
    }
    btVector3 centre(0, 0, 0);
    for (size_t i = 0; i < solid.size(); ++i)
        centre += ToBt(solid[i]->getLocalPose().position) * masses[i];
    // Masses 2.5 at x = 0 and 7.5 at x = 4 put the centre at x = 3. The mass is positive here
    // because of the fallback above.
    centre /= mass;
    // Each shape's inertia about its own centre, turned into the actor frame and moved to the common centre.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < solid.size(); ++i)
    {
        const btTransform local = ToBt(solid[i]->getLocalPose());
        btVector3 own(0, 0, 0);
        static_cast<btCollisionShape*>(solid[i]->getBackend())->calculateLocalInertia(masses[i], own);
        const btMatrix3x3& r = local.getBasis();
        // R * diag(own) * R^T: scaled multiplies the columns of the rotation, which turns the
        // shape's diagonal inertia into the actor's axes.
        btMatrix3x3 i3 = r.scaled(own) * r.transpose();
        const btVector3 o = local.getOrigin() - centre;
        const btScalar o2 = o.length2();
        // Parallel axis theorem. A mass of 2 at offset (3, 0, 0) adds nothing about x and 18 about
        // y and z.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                i3[row][col] += masses[i] * ((row == col ? o2 : 0.0f) - o[row] * o[col]);
        for (int row = 0; row < 3; ++row)
            tensor[row] += i3[row];
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Bullet takes only a diagonal inertia, so the tensor is rotated to its principal axes. It
    // becomes diagonal in place, and axes receives the rotation from those axes to the actor
    // frame, which becomes the mass pose's rotation.
    tensor.diagonalize(axes, 0.00001f, 20);
    Pose pose;
    pose.position = FromBt(centre);
    btQuaternion q;
    axes.getRotation(q);
    pose.rotation = Quaternionf(q.x(), q.y(), q.z(), q.w());
    m_Mass = mass;
    m_Inertia = Vector3f(tensor[0][0], tensor[1][1], tensor[2][2]);
    // The pose goes first, so that ApplyMassProps builds the world tensor from the new mass
    // frame's orientation.
    SetMassPose(pose);
    ApplyMassProps();
}

void Actor::setMass(float mass)
{
    if (!m_Dynamic || !(mass > 0.0f) || !std::isfinite(mass))
        return;
    // The inertia keeps its values; only updateMassFromShapes derives both together.
    m_Mass = mass;
    ApplyMassProps();
}

void Actor::setCMassOffsetLocalPosition(const Vector3f& position)
{
    if (!IsFinite(position))
        return;
    Pose pose = m_MassPose;
    pose.position = position;
    SetMassPose(pose);
}

Vector3f Actor::getCMassGlobalPosition() const
{
    if (!m_Dynamic)
        return getGlobalPosition();
    return FromBt(static_cast<btRigidBody*>(m_Object)->getCenterOfMassPosition());
}

void Actor::setMassSpaceInertiaTensor(const Vector3f& inertia)
{
    if (!m_Dynamic || !IsFinite(inertia) || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
        return;
    // A zero component is allowed: Bullet gives it zero inverse inertia, so torque does not turn
    // the body about that axis.
    m_Inertia = inertia;
    ApplyMassProps();
}

void Actor::setLinearDamping(float damping)
{
    btRigidBody* body = BodyOf(*this, m_Object);
    // Bullet sets both dampings in one call, so the other one is passed back unchanged.
    if (body != nullptr && std::isfinite(damping) && damping >= 0.0f)
        body->setDamping(std::min(damping, 1.0f), body->getAngularDamping());
}

float Actor::getLinearDamping() const
{
    btRigidBody* body = BodyOf(*this, m_Object);
    return body != nullptr ? body->getLinearDamping() : 0.0f;
}

void Actor::setAngularDamping(float damping)
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body != nullptr && std::isfinite(damping) && damping >= 0.0f)
        body->setDamping(body->getLinearDamping(), std::min(damping, 1.0f));
}

float Actor::getAngularDamping() const
{
    btRigidBody* body = BodyOf(*this, m_Object);
    return body != nullptr ? body->getAngularDamping() : 0.0f;
}

// ---- Flags ----

void Actor::raiseBodyFlag(uint32_t flags)
{
    const uint32_t before = m_BodyFlags;
    m_BodyFlags |= flags;
    if (m_BodyFlags != before)
        SyncBodyFlags();
}

void Actor::clearBodyFlag(uint32_t flags)
{
    const uint32_t before = m_BodyFlags;
    m_BodyFlags &= ~flags;
    if (m_BodyFlags != before)
        SyncBodyFlags();
}

// Loads a saved or initial body state. m_Mass must already be set, since it is not read from the
// description but is used for the default inertia. Flags go in before velocities, because the
// velocities are masked by the factors that SyncBodyFlags sets.
void Actor::ApplyBodyDesc(const BodyDesc& desc)
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr)
        return;
    m_BodyFlags = desc.flags;
    m_MaxAngularVelocity = desc.maxAngularVelocity;
    m_SleepLinear = desc.sleepLinearVelocity;
    m_SleepAngular = desc.sleepAngularVelocity;
    m_SleepEnergy = desc.sleepEnergyThreshold;
    m_SleepDamping = desc.sleepDamping;
    m_ContactReportThreshold = desc.contactReportThreshold;
    m_CCDMotionThreshold = desc.CCDMotionThreshold;
    m_SolverIterations = desc.solverIterationCount;
    const Vector3f& inertia = desc.massSpaceInertia;
    // All zeros counts as not given. The default is the inertia of a solid unit cube, a sixth of
    // the mass: mass 12 gives 2 on each axis.
    if (IsFinite(inertia) && inertia.x >= 0.0f && inertia.y >= 0.0f && inertia.z >= 0.0f &&
        (inertia.x > 0.0f || inertia.y > 0.0f || inertia.z > 0.0f))
        m_Inertia = inertia;
    else
        m_Inertia = Vector3f(m_Mass, m_Mass, m_Mass) * (1.0f / 6.0f);
    SetMassPose(desc.massLocalPose);
    m_Scene->impl().ApplyBodyParameters(*body);
    if (std::isfinite(desc.linearDamping) && std::isfinite(desc.angularDamping))
        body->setDamping(std::min(1.0f, std::max(0.0f, desc.linearDamping)),
                         std::min(1.0f, std::max(0.0f, desc.angularDamping)));
    if (m_CCDMotionThreshold > 0.0f && std::isfinite(m_CCDMotionThreshold))
        body->setCcdMotionThreshold(m_CCDMotionThreshold);
    SyncBodyFlags();
    // SyncBodyFlags applies the mass only when the kinematic state changes, so the new inertia
    // still has to be pushed here.
    ApplyMassProps();
    if ((m_BodyFlags & kBodyKinematic) == 0)
    {
        if (IsFinite(desc.linearVelocity))
            body->setLinearVelocity(ToBt(desc.linearVelocity) * body->getLinearFactor());
        if (IsFinite(desc.angularVelocity))
            body->setAngularVelocity(ToBt(desc.angularVelocity) * body->getAngularFactor());
        // A counter of zero or less puts the body to sleep, which also clears the velocities set
        // just above.
        if (desc.wakeUpCounter > 0.0f)
            wakeUp(desc.wakeUpCounter);
        else
            putToSleep();
    }
}

void Actor::SyncBodyFlags()
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr)
        return;
    const uint32_t flags = m_BodyFlags;
    // Gravity.
    if ((flags & kBodyDisableGravity) != 0)
    {
        // The flag keeps Bullet from handing the body the world's gravity again; the zero removes
        // what it already has.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(m_Scene->impl().world.getGravity());
    }
    // Frozen axes.
    body->setLinearFactor(btVector3((flags & kBodyFrozenPosX) ? 0.0f : 1.0f, (flags & kBodyFrozenPosY) ? 0.0f : 1.0f,
                                    (flags & kBodyFrozenPosZ) ? 0.0f : 1.0f));
    body->setAngularFactor(btVector3((flags & kBodyFrozenRotX) ? 0.0f : 1.0f, (flags & kBodyFrozenRotY) ? 0.0f : 1.0f,
                                     (flags & kBodyFrozenRotZ) ? 0.0f : 1.0f));
    // Kinematic.
    const bool kinematic = (flags & kBodyKinematic) != 0;
    // The old state is read from the body, because m_BodyFlags already holds the new flags.
    const bool wasKinematic = (body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
    if (kinematic != wasKinematic)
    {
        SceneImpl& scene = m_Scene->impl();
        // Bullet sorts bodies into static and moving sets when they join the world.
        scene.world.removeRigidBody(body);
        if (kinematic)
        {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        else
        {
            body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            // Forced, because setActivationState does not leave DISABLE_DEACTIVATION.
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0.0f);
        }
        m_HasKinematicTarget = false;
        // Must precede addRigidBody: setMassProps sets or clears Bullet's static flag by the mass,
        // and that flag helps decide which set the body joins.
        ApplyMassProps();
        scene.world.addRigidBody(body);
        // Joining the world again resets the body's gravity to the world's.
        if ((flags & kBodyDisableGravity) != 0)
            body->setGravity(btVector3(0, 0, 0));
        scene.RefreshActor(*this);
    }
}

// ---- Forces ----

bool Actor::addForce(const Vector3f& force, int mode, bool wakeup)
{
    if (!IsFinite(force))
        return false;
    // An actor that cannot move freely ignores the force but still reports success; only a force
    // that is not finite returns false.
    if (!movesFreely())
        return true;
    btRigidBody& body = *static_cast<btRigidBody*>(m_Object);
    // In the range test below, a mode under kImpulse wraps to a huge unsigned value and so fails
    // like one over kAcceleration. This needs the three special modes to be consecutive, kImpulse
    // first and kAcceleration last.
    const btVector3 f = ToBt(force);
    // A plain force (0 and every unknown mode) in one test: the mode scripts use.
    if (static_cast<unsigned>(mode) - static_cast<unsigned>(kImpulse) >
        static_cast<unsigned>(kAcceleration - kImpulse))
        body.applyCentralForce(f);
    else if (mode == kImpulse)
        body.applyCentralImpulse(f);
    else if (mode == kVelocityChange)
        body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
    else
        body.applyCentralForce(f * m_Mass);
    if (wakeup)
        WakeForForce(body);
    return true;
}

void Actor::addLocalForce(const Vector3f& force, int mode, bool wakeup)
{
    if (!m_Dynamic || !IsFinite(force))
        return;
    // Turned by the actor's own axes, not the body's, which may be rotated to the principal axes
    // of inertia.
    addForce(FromBt(ActorFrame(*this).getBasis() * ToBt(force)), mode, wakeup);
}

void Actor::addForceAtPos(const Vector3f& force, const Vector3f& position, int mode, bool wakeup)
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr || (m_BodyFlags & kBodyKinematic) != 0 || !IsFinite(force) || !IsFinite(position))
        return;
    // Bullet wants the point relative to the centre of mass in world axes; a force at the centre
    // has a zero arm and gives no spin.
    const btVector3 arm = ToBt(position) - body->getCenterOfMassPosition();
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case kImpulse:
        body->applyImpulse(f, arm);
        break;
    case kVelocityChange:
        // The mass cancels Bullet's division by it: with mass 4, a change of 3 becomes an impulse
        // of 12 and moves the centre by 3. The spin still depends on the inertia.
        body->applyImpulse(f * m_Mass, arm);
        break;
    case kAcceleration:
        body->applyForce(f * m_Mass, arm);
        break;
    default:
        body->applyForce(f, arm);
        break;
    }
    if (wakeup)
        WakeForForce(*body);
}

// ---- Poses ----

void Actor::setGlobalPosition(const Vector3f& position)
{
    Pose pose = getGlobalPose();
    pose.position = position;
    setGlobalPose(pose);
}

void Actor::setGlobalOrientation(const Quaternionf& rotation)
{
    if (!IsFinite(rotation))
        return;
    Pose pose = getGlobalPose();
    pose.rotation = NormalizeSafe(rotation);
    setGlobalPose(pose);
}

void Actor::moveGlobalPose(const Pose& pose)
{
    // Only records the target, so a later call before ApplyKinematicTargets replaces an earlier
    // one.
    if (!m_Dynamic || (m_BodyFlags & kBodyKinematic) == 0 || !IsFinitePose(pose))
        return;
    m_KinematicTarget = pose;
    m_KinematicTarget.rotation = NormalizeSafe(pose.rotation);
    m_HasKinematicTarget = true;
}

void Actor::moveGlobalPosition(const Vector3f& position)
{
    // Starts from a pending target, so a position and an orientation set one after the other
    // combine instead of the second undoing the first.
    Pose pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.position = position;
    moveGlobalPose(pose);
}

void Actor::moveGlobalOrientation(const Quaternionf& rotation)
{
    Pose pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.rotation = rotation;
    moveGlobalPose(pose);
}

// ---- Sleep and the saved state ----

void Actor::wakeUp(float wakeCounter)
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr)
        return;
    body->activate(true);
    // The wake counter runs down while Bullet's timer runs up, so one is the default minus the
    // other. A counter at or above kDefaultWakeCounter starts the timer at zero.
    if ((m_BodyFlags & kBodyKinematic) == 0 && std::isfinite(wakeCounter))
        body->setDeactivationTime(std::max(0.0f, kDefaultWakeCounter - wakeCounter));
}

void Actor::putToSleep()
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr || (m_BodyFlags & kBodyKinematic) != 0)
        return;
    // Sleep stops the body fully, so it does not resume its old motion on waking.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void Actor::saveBodyToDesc(BodyDesc& desc) const
{
    btRigidBody* body = BodyOf(*this, m_Object);
    if (body == nullptr)
        return;
    desc.massLocalPose = m_MassPose;
    desc.massSpaceInertia = m_Inertia;
    desc.mass = m_Mass;
    desc.linearVelocity = FromBt(body->getLinearVelocity());
    desc.angularVelocity = FromBt(body->getAngularVelocity());
    // Reverses the conversion in wakeUp. Zero stands for asleep, and ApplyBodyDesc puts such a
    // body back to sleep.
    desc.wakeUpCounter = isSleeping() ? 0.0f : std::max(0.0f, kDefaultWakeCounter - body->getDeactivationTime());
    desc.linearDamping = body->getLinearDamping();
    desc.angularDamping = body->getAngularDamping();
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.CCDMotionThreshold = m_CCDMotionThreshold;
    desc.flags = m_BodyFlags;
    desc.sleepLinearVelocity = m_SleepLinear;
    desc.sleepAngularVelocity = m_SleepAngular;
    desc.sleepEnergyThreshold = m_SleepEnergy;
    desc.sleepDamping = m_SleepDamping;
    desc.contactReportThreshold = m_ContactReportThreshold;
    desc.solverIterationCount = m_SolverIterations;
}

// ---- Baselines ----

void BaselineApplyCentralForce(Actor& actor, const Vector3f& force)
{
    // Leaves the sleep state alone, unlike addForce with wakeup, so only the force itself is
    // measured.
    btRigidBody* body = BodyOf(actor, actor.m_Object);
    if (body != nullptr)
        body->applyCentralForce(ToBt(force));
}
} // namespace physkit
