/*
 * Keeps one kit actor in step with the component's stored settings, its transform and its
 * colliders. PostLoad is the entry point: it obtains the actor through CreateActor, pushes
 * settings and pose into it and enters the body in the manager's depth list. Setters such as
 * SetDrag store the value first and forward it when there is an actor, while velocities, forces
 * and moves act on the actor alone. Changing scene means saving the body state, releasing the
 * actor and creating another one. Two message callbacks feed transform changes and animator motion
 * into the same actor.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/RootMotionData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kMinimumMass = 1e-7f;

// Script arguments are outside input: Bullet would carry a NaN into the broadphase.
bool Refused(bool finite, const char* what)
{
    // Takes the outcome of the caller's finite test, not the value, and returns the opposite, so
    // true means the caller must stop. Refused(false, "the mass") logs one error and returns true;
    // with true as first argument it is silent and returns false.
    if (!finite)
        ErrorString(std::string("Rigidbody: ") + what + " is not finite and was ignored");
    return !finite;
}

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(static_cast<int>(data.data));
}

void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    // The message holds the address of the motion data, not a copy, so the didApply set by
    // ApplyRootMotion is visible to whoever reads the same data next.
    RootMotionData* motion = reinterpret_cast<RootMotionData*>(data.data);
    if (motion != nullptr)
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*motion);
}

// Returns false and leaves *velocity untouched when the object has no body. A body without an
// actor still counts as found and yields a zero velocity.
bool BodyVelocity(Halvo::GameObject& gameObject, Vector3f* velocity)
{
    Rigidbody* body = DynamicObjectCast<Rigidbody>(gameObject.FindComponentDerivedFrom(CLASS_Rigidbody));
    if (body == nullptr)
        return false;
    *velocity = body->GetVelocity();
    return true;
}

// The colliders whose shapes sit on the actor, collected before anything changes its shape list.
void CollectColliders(const physkit::Actor& actor, std::vector<Collider*>& out)
{
    const int count = actor.getNbShapes();
    physkit::Shape* const* shapes = actor.getShapes();
    for (int i = 0; i < count; ++i)
        if (shapes[i]->userData != nullptr)
            out.push_back(static_cast<Collider*>(shapes[i]->userData));
}
} // namespace

// Creates no actor: until PostLoad runs, the setters only record values in the fields.
// m_AppliedCollisionDetection is kept apart from m_CollisionDetection because a read can change
// the stored mode while the shapes still have the earlier one.
Rigidbody::Rigidbody(MemoryLabel label)
    : Component(label), m_DepthNode(this), m_Actor(nullptr), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f),
      m_InMainScene(false), m_AutomaticMassDistribution(true), m_UseGravity(true), m_IsKinematic(false),
      m_Constraints(0), m_CollisionDetection(0), m_AppliedCollisionDetection(0), m_Interpolate(0),
      m_PoseFollowsTransform(false), m_Interpolation(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
    m_DepthNode.RemoveFromList();
}

int Rigidbody::GetClassID() const
{
    return CLASS_Rigidbody;
}

void Rigidbody::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

Transform* Rigidbody::GetBodyTransform() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// ---- Actor life ----

void Rigidbody::CreateActor(bool inMainScene)
{
    // Asking again for the scene the actor is already in does nothing, so PostLoad can call this
    // on every pass without losing velocities.
    if (m_Actor != nullptr && m_InMainScene == inMainScene)
        return;
    // When the wanted scene does not exist, a present actor stays untouched in the scene it has.
    physkit::Scene* scene = inMainScene ? GetPhysicsScene() : GetInactivePhysicsScene();
    if (scene == nullptr)
        return;
    // These are starting values only. A first creation replaces mass, inertia and damping from the
    // fields further down, and a change of scene overwrites the description through
    // saveBodyToDesc.
    physkit::BodyDesc body;
    body.massLocalPose = physkit::Pose{Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
    body.massSpaceInertia = Vector3f(0, 0, 0);
    body.mass = 0.0f;
    body.wakeUpCounter = physkit::kDefaultWakeCounter;
    body.linearDamping = 0.0f;
    body.angularDamping = 0.05f;
    body.maxAngularVelocity = -1.0f;
    body.CCDMotionThreshold = 0.0f;
    body.flags = physkit::kBodyDefaultFlags;
    body.sleepLinearVelocity = body.sleepAngularVelocity = body.sleepEnergyThreshold = -1.0f;
    body.sleepDamping = 0.0f;
    body.contactReportThreshold = 3.4028235e38f;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    body.solverIterationCount = manager != nullptr ? manager->GetSolverIterationCount() : 6;

    physkit::ActorDesc desc;
    desc.body = &body;
    desc.density = 0.0f;
    desc.group = 0;
    desc.userData = this;
    // The state has to be copied out before ReleaseActor, which destroys the actor and sets
    // m_Actor to null.
    if (m_Actor != nullptr)
    {
        // Velocities, mass, inertia, damping and flags carry over; so does the pose.
        m_Actor->saveBodyToDesc(body);
        desc.globalPose = m_Actor->getGlobalPose();
        ReleaseActor(true);
    }
    else
    {
        body.massSpaceInertia = Vector3f(1, 1, 1);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        if (!m_UseGravity)
            body.flags |= physkit::kBodyDisableGravity;
        if (m_IsKinematic)
            body.flags |= physkit::kBodyKinematic;
        // The mask stops a stray bit in the loaded constraints from switching on an unrelated body
        // flag.
        body.flags |= static_cast<uint32_t>(m_Constraints) & physkit::kBodyFrozen;
    }
    m_Actor = scene->createActor(desc);
    if (m_Actor == nullptr)
        return;
    // Recorded only once the actor exists, since UpdateInterpolationRecord and PostLoad read it to
    // decide whether the body takes part in the main scene.
    m_InMainScene = inMainScene;
    if (inMainScene)
    {
        // The new actor was described with group 0, so its group has to be derived again from the
        // game object's message mask.
        Halvo::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr)
            SupportedMessagesDidChange(gameObject->GetSupportedMessagesMask());
    }
    UpdateInterpolationRecord();
}

// The order matters: colliders are gathered while the actor still has its shapes, cleaned up while
// it still exists, and only then is the actor released. Reattaching comes last and takes only
// colliders that are both active and enabled. The body also leaves the depth list, so a caller
// that creates a new actor must enter it again, as PostLoad does.
void Rigidbody::ReleaseActor(bool reattachColliders)
{
    if (m_Actor == nullptr)
    {
        m_DepthNode.RemoveFromList();
        return;
    }
    std::vector<Collider*> colliders;
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->Cleanup();
    // The member is cleared before the release, so code that looks at this body from here on finds
    // no actor instead of a dangling pointer.
    physkit::Actor* actor = m_Actor;
    m_Actor = nullptr;
    actor->getScene().releaseActor(*actor);
    if (reattachColliders)
        for (Collider* collider : colliders)
            if (collider->IsActive() && collider->GetEnabled())
                collider->Create(this);
    // With m_Actor null this call deletes the interpolation record.
    UpdateInterpolationRecord();
    // The stored mode counts as applied from here on, so SetCollisionDetectionMode returns early
    // when it is given the same value later.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_DepthNode.RemoveFromList();
}

void Rigidbody::PostLoad(int mode)
{
    Component::PostLoad(mode);
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // The actor comes first because the setters below forward their values only to an existing
    // one. An inactive object still gets an actor, in the inactive scene.
    CreateActor(active);
    if ((mode & 1) == 0)
    {
        // Pushing the fields again is needed when CreateActor returned early: an actor that was
        // already in the right scene still has the values from before the load.
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        if (m_Actor != nullptr)
        {
            m_Actor->setLinearDamping(m_Drag);
            m_Actor->setAngularDamping(m_AngularDrag);
        }
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        ApplyConstraints(m_Constraints);
    }
    UpdateInterpolationRecord();
    // Must follow SetIsKinematic, which clears m_PoseFollowsTransform; SetPoseFromTransform sets
    // it again for a kinematic body. An inactive body keeps the pose its actor already has.
    if (active)
        SetPoseFromTransform();
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(physkit::kBodyKinematic))
        m_PoseFollowsTransform = false;
    if ((mode & 8) != 0 && gameObject != nullptr)
    {
        // Colliders already on the subtree attach to this body now.
        MessageData none(0, 0, 0);
        if (Transform* transform = gameObject->GetTransformPtr())
            transform->SendMessageToHierarchy(kForceRecreateCollider, none);
        else
            gameObject->SendMessageToComponents(kForceRecreateCollider, none);
    }
    // Leaves the list before joining it again, because the number of ancestors may have changed
    // since the last load and the body must not stay at its old depth.
    m_DepthNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = GetBodyTransform();
    if (m_Actor != nullptr && m_InMainScene && manager != nullptr && transform != nullptr)
        manager->AddRigidbodyAtDepth(transform->CountAncestors(), m_DepthNode);
}

void Rigidbody::Deactivate(int mode)
{
    // Moves the actor to the inactive scene instead of destroying it, so velocities and mass
    // survive until PostLoad brings it back. With mode 3 the actor stays where it is and only the
    // depth list entry is dropped.
    if (mode != 3)
        CreateActor(false);
    m_DepthNode.RemoveFromList();
    Component::Deactivate(mode);
}

void Rigidbody::CheckConsistency()
{
    Component::CheckConsistency();
    // The negated comparison also catches NaN, which a plain "less or equal" test would let
    // through. A loaded mass of 0, -5 or NaN becomes 1e-7.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::Reset()
{
    Component::Reset();
    // With an actor the defaults go through the setters, so field and actor change together.
    // Without one the fields are written directly, and both collision modes must be set so that
    // they agree.
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        m_AngularDrag = 0.05f;
        m_Actor->setAngularDamping(0.05f);
        m_Drag = 0.0f;
        m_Actor->setLinearDamping(0.0f);
        ApplyConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
    }
    m_Interpolate = 0;
    if (m_Actor != nullptr)
        UpdateInterpolationRecord();
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    Component::SupportedMessagesDidChange(mask);
    if (m_Actor == nullptr)
        return;
    m_Actor->setGroup(Collider::ReportGroupFromMask(mask));
}

// Keeps one rule: a record exists exactly while the mode is nonzero, the body is in the main scene
// with an actor, and there is a manager. Whatever changes one of these for the body must call this
// afterwards. Repeated calls keep the record that is already there.
void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != 0 && m_InMainScene && m_Actor != nullptr && manager != nullptr)
    {
        if (m_Interpolation == nullptr)
        {
            m_Interpolation = new RigidbodyInterpolationRecord;
            m_Interpolation->position = Vector3f(0, 0, 0);
            m_Interpolation->rotation = Quaternionf(0, 0, 0, 1);
            m_Interpolation->body = this;
            m_Interpolation->skip = true;
            m_Interpolation->node.SetData(m_Interpolation);
            // The list head's prev is the tail, so the new record goes to the end of the list.
            LinkedList& list = manager->GetInterpolationList();
            m_Interpolation->node.InsertAfter(*list.prev);
        }
        return;
    }
    delete m_Interpolation;
    m_Interpolation = nullptr;
}

// ---- Settings ----

void Rigidbody::SetMass(float mass)
{
    // A refused value leaves both the field and the actor as they were. With automatic
    // distribution a new mass also recomputes the inertia; after SetCenterOfMass only the mass
    // itself changes.
    if (Refused(std::isfinite(mass), "the mass"))
        return;
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    if (Refused(std::isfinite(drag), "the drag"))
        return;
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (Refused(std::isfinite(drag), "the angular drag"))
        return;
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    // A sleeping body would otherwise stay hanging in place after gravity returns, hence the
    // wake-up. Turning gravity off does not wake it.
    if (use)
    {
        m_Actor->clearBodyFlag(physkit::kBodyDisableGravity);
        m_Actor->wakeUp(physkit::kDefaultWakeCounter);
    }
    else
    {
        m_Actor->raiseBodyFlag(physkit::kBodyDisableGravity);
    }
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(physkit::kBodyKinematic);
        else
            m_Actor->clearBodyFlag(physkit::kBodyKinematic);
    }
    UpdateInterpolationRecord();
    // Cleared for both values of the flag. SetPoseFromTransform or TransformChanged sets it again
    // once a kinematic body takes its pose from the transform.
    m_PoseFollowsTransform = false;
}

bool Rigidbody::GetIsKinematic() const
{
    // Without an actor the stored setting is the answer.
    return m_Actor != nullptr ? m_Actor->readBodyFlag(physkit::kBodyKinematic) : m_IsKinematic;
}

void Rigidbody::ApplyConstraints(int constraints)
{
    const int masked = constraints & physkit::kBodyFrozen;
    if (m_Actor != nullptr)
    {
        // raiseBodyFlag only adds bits, so the old constraints must go first; otherwise an axis
        // that was just freed would stay frozen.
        m_Actor->clearBodyFlag(physkit::kBodyFrozen);
        m_Actor->raiseBodyFlag(static_cast<uint32_t>(masked));
    }
    m_Constraints = masked;
}

void Rigidbody::SetConstraints(int constraints)
{
    ApplyConstraints(constraints);
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compares with the applied mode because loading writes m_CollisionDetection directly. If mode
    // 1 is read while the shapes still have mode 0, PostLoad passes 1 and the shapes must still be
    // rebuilt.
    if (mode == m_AppliedCollisionDetection)
        return;
    // Both fields change before the colliders are recreated, so one that asks the body for its
    // mode meanwhile gets the new value.
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    CollectColliders(*m_Actor, colliders);
    for (Collider* collider : colliders)
        collider->Recreate();
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = static_cast<uint8_t>(mode);
    UpdateInterpolationRecord();
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // The finite test runs first, so a bad value is reported even when there is no actor.
    if (!Refused(IsFinite(velocity), "the velocity") && m_Actor != nullptr)
        m_Actor->setLinearVelocity(velocity);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getLinearVelocity() : Vector3f(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (!Refused(IsFinite(velocity), "the angular velocity") && m_Actor != nullptr)
        m_Actor->setAngularVelocity(velocity);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getAngularVelocity() : Vector3f(0, 0, 0);
}

Vector3f Rigidbody::GetPosition() const
{
    if (m_Actor != nullptr)
        return m_Actor->getGlobalPosition();
    Transform* transform = GetBodyTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor != nullptr)
        return m_Actor->getGlobalOrientation();
    Transform* transform = GetBodyTransform();
    return transform != nullptr ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // Without an actor the centre is not stored and the distribution stays automatic.
    if (Refused(IsFinite(center), "the centre of mass") || m_Actor == nullptr)
        return;
    m_Actor->setCMassOffsetLocalPosition(center);
    m_AutomaticMassDistribution = false;
}

// One shape that is not a trigger is enough to derive centre and inertia from the shapes, scaled
// to m_Mass. With no shapes, or only triggers, the body gets unit inertia and its centre at the
// actor's origin. Does nothing once SetCenterOfMass has turned the automatic distribution off.
void Rigidbody::UpdateMassDistribution()
{
    if (!m_AutomaticMassDistribution || m_Actor == nullptr)
        return;
    const int count = m_Actor->getNbShapes();
    physkit::Shape* const* shapes = m_Actor->getShapes();
    for (int i = 0; i < count; ++i)
        if ((shapes[i]->getFlags() & physkit::kShapeTrigger) == 0)
        {
            m_Actor->updateMassFromShapes(0.0f, m_Mass);
            return;
        }
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(Vector3f(0, 0, 0));
    m_Actor->setMassSpaceInertiaTensor(Vector3f(1, 1, 1));
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

// ---- Forces and moves ----

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // The kit tests the force once for both (a refusal is reported here) and leaves kinematic bodies
    // alone itself.
    if (m_Actor != nullptr && !m_Actor->addForce(force, mode, true))
        Refused(false, "the force");
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr || Refused(IsFinite(force), "the force") || m_Actor->readBodyFlag(physkit::kBodyKinematic))
        return;
    m_Actor->addLocalForce(force, mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor == nullptr || Refused(IsFinite(force) && IsFinite(position), "the force or its position") ||
        m_Actor->readBodyFlag(physkit::kBodyKinematic))
        return;
    m_Actor->addForceAtPos(force, position, mode, true);
}

// Clamps the point to each shape's world box, axis by axis, and keeps the nearest result. For the
// point (5, 0, 0) and a box from -1 to 1 on all axes this gives (1, 0, 0) and a squared distance
// of 16. A point inside a box comes back unchanged with distance 0. Without shapes the centre of
// mass stands in.
Vector3f Rigidbody::ClosestPointOnBounds(const Vector3f& point, float& squaredDistance) const
{
    if (m_Actor == nullptr)
    {
        squaredDistance = 0.0f;
        return point;
    }
    const int count = m_Actor->getNbShapes();
    if (count == 0)
    {
        const Vector3f centre = m_Actor->getCMassGlobalPosition();
        squaredDistance = SqrMagnitude(centre - point);
        return centre;
    }
    physkit::Shape* const* shapes = m_Actor->getShapes();
    Vector3f best = point;
    float bestDistance = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        Vector3f min, max;
        shapes[i]->getWorldBounds(min, max);
        const Vector3f closest(std::min(std::max(point.x, min.x), max.x), std::min(std::max(point.y, min.y), max.y),
                               std::min(std::max(point.z, min.z), max.z));
        const float d = SqrMagnitude(closest - point);
        // The first shape must always be taken: bestDistance starts at 0, and no squared distance
        // is below that.
        if (i == 0 || d < bestDistance)
        {
            best = closest;
            bestDistance = d;
        }
    }
    squaredDistance = bestDistance;
    return best;
}

// Strength comes from the true position, direction from a point lowered by upwardsModifier. Take
// force 100 at (0, 0, 0), radius 4, modifier 2 and a box with x from 1 to 3 and y and z from -1 to
// 1. The nearest point is 1 away, so the falloff is 0.75. Seen from (0, -2, 0) the nearest point
// is (1, -1, 0), so a force of 75 acts there along (1, 1, 0) normalised, lifting the body.
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (Refused(std::isfinite(force) && IsFinite(position) && std::isfinite(radius) && std::isfinite(upwardsModifier),
                "an explosion value") ||
        m_Actor == nullptr)
        return;
    const Vector3f origin = position - Vector3f(0, upwardsModifier, 0);
    float d2 = 0.0f;
    Vector3f closest = ClosestPointOnBounds(position, d2);
    if (upwardsModifier != 0.0f)
    {
        float unused = 0.0f;
        closest = ClosestPointOnBounds(origin, unused);
    }
    float falloff = 1.0f;
    // A radius of about zero or below means no falloff, which also avoids the division. At or
    // beyond the radius the clamp makes the force zero.
    if (radius > 1e-5f)
        falloff = 1.0f - std::min(std::max(std::sqrt(d2) / radius, 0.0f), 1.0f);
    Vector3f dir = closest - origin;
    const float length = Magnitude(dir);
    // When the origin lies inside the bounds the difference is zero and has no direction, so the
    // push goes straight up.
    dir = length > 1e-5f ? dir / length : Vector3f(0, 1, 0);
    AddForceAtPosition(dir * force * falloff, closest, mode);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr || Refused(IsFinite(position), "the position"))
        return;
    // A kinematic body gets a move target, and its pose no longer counts as coming from the
    // transform. Other bodies are placed at once.
    if (m_Actor->readBodyFlag(physkit::kBodyKinematic))
    {
        m_Actor->moveGlobalPosition(position);
        m_PoseFollowsTransform = false;
    }
    else
    {
        m_Actor->setGlobalPosition(position);
    }
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || Refused(IsFinite(rotation), "the rotation"))
        return;
    // The kit normalises it (the identity for a zero quaternion): an unnormalised one would skew the matrix.
    if (m_Actor->readBodyFlag(physkit::kBodyKinematic))
    {
        m_Actor->moveGlobalOrientation(rotation);
        m_PoseFollowsTransform = false;
    }
    else
    {
        m_Actor->setGlobalOrientation(rotation);
    }
}

// ---- Transform and root motion ----

void Rigidbody::SetPoseFromTransform()
{
    Transform* transform = GetBodyTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    physkit::Pose pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    m_Actor->setGlobalPose(pose);
    // A kinematic body is placed and also given the same pose as its move target, so the two
    // agree.
    if (m_Actor->readBodyFlag(physkit::kBodyKinematic))
    {
        m_Actor->moveGlobalPose(pose);
        m_PoseFollowsTransform = true;
    }
}

// Bit 1 marks a new position, bit 2 a new rotation, and bit 8 asks for the whole pose by itself.
// Flags 3 or 8 take the pose, 2 only the rotation, 1 only the position, and 4 alone is ignored.
void Rigidbody::TransformChanged(int changeFlags)
{
    Transform* transform = GetBodyTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const bool kinematic = m_Actor->readBodyFlag(physkit::kBodyKinematic);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The manager's own write-back of simulated poses.
    if (!kinematic && manager != nullptr && !manager->GetTransformMessageEnabled() && !m_Actor->isSleeping())
        return;
    enum
    {
        kNothing,
        kPose,
        kRotation,
        kPosition
    } take = kNothing;
    if (((changeFlags & 1) != 0 && (changeFlags & 2) != 0) || (changeFlags & 8) != 0)
        take = kPose;
    else if ((changeFlags & 2) != 0)
        take = kRotation;
    else if ((changeFlags & 1) != 0)
        take = kPosition;
    if (take == kNothing)
        return;
    physkit::Pose pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    // Bit 16 spares a kinematic body the direct placement, leaving just the move target. Flags 17
    // on such a body therefore only call moveGlobalPosition, while a dynamic body is placed
    // directly in any case.
    const bool teleport = !kinematic || (changeFlags & 16) == 0;
    if (teleport)
    {
        if (take == kPose)
            m_Actor->setGlobalPose(pose);
        else if (take == kRotation)
            m_Actor->setGlobalOrientation(pose.rotation);
        else
            m_Actor->setGlobalPosition(pose.position);
    }
    if (kinematic)
    {
        if (take == kPose)
            m_Actor->moveGlobalPose(pose);
        else if (take == kRotation)
            m_Actor->moveGlobalOrientation(pose.rotation);
        else
            m_Actor->moveGlobalPosition(pose.position);
        m_PoseFollowsTransform = true;
    }
    else if (m_Interpolation != nullptr)
    {
        // Puts the record back in the state a new one starts with, since the body has just been
        // placed by hand.
        m_Interpolation->skip = true;
    }
}

// Blends in the body's own space: sideways and forward speed come from the animation, and only the
// local y axis is mixed with the current velocity by gravityWeight. The didApply check keeps the
// motion from being applied twice.
void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    if (m_Actor == nullptr || motion.didApply)
        return;
    const Quaternionf q = m_Actor->getGlobalOrientation();
    const Vector3f v = m_Actor->getLinearVelocity();
    const TimeManager* time = GetTimeManager<TimeManager>();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Turns the step's displacement into a speed: 0.1 units with an inverse delta of 50 gives 5
    // units per second. Without a time manager the animated speed is zero.
    const Vector3f a = motion.deltaPosition * inverseDelta;
    const float w = motion.gravityWeight;
    const Quaternionf inverse = Inverse(q);
    const Vector3f localV = RotateVectorByQuat(inverse, v);
    const Vector3f localA = RotateVectorByQuat(inverse, a);
    // With weight 0.25, a current local y speed of 4 and an animated one of 0, the result is 0.25
    // * 4 + 0.75 * 0 = 1.
    const Vector3f local(localA.x, w * localV.y + (1.0f - w) * localA.y, localA.z);
    const Vector3f velocity = RotateVectorByQuat(q, local);
    if (!m_Actor->readBodyFlag(physkit::kBodyDisableGravity))
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager != nullptr)
            AddForce(manager->GetGravity() * -(1.0f - w), 0);
    }
    m_Actor->setLinearVelocity(velocity);
    MoveRotation(motion.targetRotation);
    motion.didApply = true;
}

void Rigidbody::InitializeClass()
{
    // Installed before the message check below, so the hook is there even when that check returns
    // early.
    AudioSource::SetBodyVelocityHook(&BodyVelocity);
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_Rigidbody, kTransformChanged, &OnTransformChangedMessage, ParameterTypeInt);
    RegisterMessageCallback(CLASS_Rigidbody, kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                            ParameterTypeAnimatorMoveBuiltin);
}

void RegisterClass_Rigidbody()
{
    // The base class must be registered before a class that names it as its parent.
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Rigidbody, CLASS_Component, "Rigidbody", static_cast<int>(sizeof(Rigidbody)),
                          &ProduceObject<Rigidbody>, false);
}
