/*
 * Keeps one kit shape in step with a collider's fields, its game object and the bodies above it. A
 * subclass Create fills a shape description and ends in CreateShape, which searches for a rigid
 * body and puts the shape either on that body's actor or on a new static actor. Everything later
 * hangs on m_Shape: null means nothing to update, and setters then just store the field for the
 * next Create. The actor's userData tells the two cases apart, null for a static actor, and
 * Cleanup, GetAttachedRigidbody and the report group all depend on it. Messages for layer, forced
 * rebuild and transform changes enter through the handlers registered in InitializeClass.
 */
#include "Runtime/Dynamics/Collider.h"

#include <cfloat>
#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/ObjectBounds.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Ray.h"

namespace
{
const char* kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

// Copies the game object's new layer into the shape's group. A collider without a shape needs
// nothing here, because CreateShape reads the layer afresh.
void OnLayersChanged(Object* receiver, int, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    Halvo::GameObject* gameObject = collider->GetGameObjectPtr();
    if (collider->GetShape() != nullptr && gameObject != nullptr)
        collider->GetShape()->setGroup(static_cast<int>(gameObject->GetLayer()));
}

// Create is called directly rather than through Recreate, so a collider that has no shape yet gets
// its chance here too.
void OnForceRecreate(Object* receiver, int, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    if (collider->IsActive() && collider->GetEnabled())
        collider->Create(nullptr);
}

// The message carries the change flags as its integer data. TransformChanged is virtual, so a
// subclass can add its own pose update.
void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(static_cast<int>(data.data));
}
} // namespace

Collider::Collider(MemoryLabel label) : Component(label), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true) {}

Collider::~Collider()
{
    // The subclass part is already gone when this runs, so a subclass that owns more than the
    // shape must release it in its own destructor.
    Collider::Cleanup();
}

int Collider::GetClassID() const
{
    return CLASS_Collider;
}

// Only the fields go back to their defaults here; a live shape receives them from PostLoad or from
// the next Create.
void Collider::Reset()
{
    Component::Reset();
    m_Material = PPtr<PhysicMaterial>();
    m_IsTrigger = false;
    m_Enabled = true;
}

// This and the next three overrides run the one Transfer template of the header with different
// transfer types, so a field added there is written, read, remapped and described alike.
void Collider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Collider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Collider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Collider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// The full condition for owning a shape: enabled, active, and a physics scene to put it in.
// Callers test it before Create so that a disabled or inactive collider stays without one.
bool Collider::ShouldHaveShape()
{
    return m_Enabled && IsActive() && GetPhysicsScene() != nullptr;
}

// Loading may have changed the fields under a live shape, so the material and trigger state are
// pushed to it again. A missing shape is made if there is a scene, and a collider that is now
// disabled or inactive loses its shape.
void Collider::PostLoad(int mode)
{
    Component::PostLoad(mode);
    if (m_Enabled && IsActive())
    {
        if (m_Shape != nullptr)
        {
            // Passing the member to its own setter is not idle: the setter updates the shape's
            // material index even when the reference is unchanged.
            SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        if (m_Shape == nullptr && GetPhysicsScene() != nullptr)
            Create(nullptr);
    }
    else
    {
        Cleanup();
    }
}

// The shape is released before the base class deactivates the component.
void Collider::Deactivate(int mode)
{
    Cleanup();
    Component::Deactivate(mode);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // Cleanup comes before the test, so disabling ends with no shape. When enabling, m_Enabled is
    // already set and ShouldHaveShape sees the new value.
    Cleanup();
    if (ShouldHaveShape())
        Create(nullptr);
}

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        Vector3f min, max;
        m_Shape->getWorldBounds(min, max);
        // AABB takes a centre and a half size: min (0,0,0) and max (2,4,6) give centre (1,2,3) and
        // extent (1,2,3).
        return AABB((min + max) * 0.5f, (max - min) * 0.5f);
    }
    Transform* transform = GetOwnTransform();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Releases the shape and whatever was made just for it. Does nothing without a shape, so it may be
// called repeatedly, and callers use it freely before a Create or on deactivation.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // The member is cleared first, and the skeleton and actor are fetched while the shape still
    // exists; after the release the shape can no longer be asked for them.
    physkit::Shape* shape = m_Shape;
    m_Shape = nullptr;
    physkit::CCDSkeleton* skeleton = shape->getCCDSkeleton();
    physkit::Actor& actor = shape->getActor();
    // With user data the actor belongs to a rigid body and may carry other shapes, so only this
    // shape goes. Without it the static actor was made for this shape alone and is released whole.
    if (actor.userData != nullptr)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    // The skeleton is released last, once no shape refers to it.
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    if (skeleton != nullptr && sdk != nullptr)
        sdk->releaseCCDSkeleton(*skeleton);
}

// Rebuilds an existing shape and never makes a first one; a collider without a shape is left as it
// is.
void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

// Handles a move to another rigid body. The walk up the hierarchy is made only when bit 0x20 is
// set, and the shape is rebuilt only if the body found differs from the one whose actor carries
// it. Pose updates are left to the subclasses.
void Collider::TransformChanged(int changeFlags)
{
    if (m_Shape != nullptr && (changeFlags & 0x20) != 0 && GetAttachedRigidbody() != FindAttachedRigidbody(nullptr))
        Recreate();
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    Component::SupportedMessagesDidChange(mask);
    // A static actor is the collider's own: its report group follows the game object's scripts.
    if (m_Shape != nullptr && m_Shape->getActor().userData == nullptr)
        m_Shape->getActor().setGroup(ReportGroupFromMask(mask));
}

// The stay bit is tested first and wins: a mask with both bits gives 2, one with only enter and
// exit gives 1, and one with neither gives 0.
int Collider::ReportGroupFromMask(uint32_t mask)
{
    if ((mask & kSupportsCollisionStay) != 0)
        return 2;
    if ((mask & kSupportsCollisionEnterExit) != 0)
        return 1;
    return 0;
}

// The flags set here must match those CreateShape puts in the description, or a rebuilt shape
// would behave differently from an updated one.
void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager, rays are taken to hit triggers, so raycasting is disabled only for a
    // trigger when the manager says otherwise.
    const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    m_Shape->setFlag(physkit::kShapeTrigger, trigger);
    m_Shape->setFlag(physkit::kShapeDisableRaycasting, trigger && !hitTriggers);
    // The attached body, if there is one, recomputes its mass distribution, since the trigger
    // state decides whether a new shape updates the mass in CreateBodyShape.
    RigidbodyMassChanged();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (material != m_Material)
        m_Material = material;
    // This runs even when the reference did not change, which PostLoad needs after the field was
    // loaded directly.
    if (m_Shape != nullptr)
        m_Shape->setMaterial(GetMaterialIndex());
}

// A material whose own index is negative is treated like a missing one and falls back to 0.
int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material.Get();
    if (material == nullptr || material->GetMaterialIndex() < 0)
        return 0;
    return material->GetMaterialIndex();
}

// The answer is the body that carries the shape now, not the one the hierarchy would give;
// TransformChanged compares the two.
Halvo::Component* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Halvo::Component*>(m_Shape->getActor().userData);
}

// The own game object is looked at first, so a body there wins over one on a parent. If that body
// is the ignored one or its object is inactive, the search goes on upwards.
Halvo::Component* Collider::FindAttachedRigidbody(Halvo::Component* ignore) const
{
    // Without the rigid body class there is nothing to find.
    if (Object::ClassIDToRecord(CLASS_Rigidbody) == nullptr)
        return nullptr;
    for (Transform* transform = GetOwnTransform(); transform != nullptr; transform = transform->GetParent())
    {
        Halvo::GameObject* gameObject = transform->GetGameObjectPtr();
        // The loop step still moves to the parent here, so a transform without a game object does
        // not end the search.
        if (gameObject == nullptr)
            continue;
        Halvo::Component* body = gameObject->FindComponentDerivedFrom(CLASS_Rigidbody);
        if (body != nullptr && body != ignore && gameObject->IsActive())
            return body;
    }
    return nullptr;
}

void Collider::RigidbodyMassChanged()
{
    if (Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody()))
        body->UpdateMassDistribution();
}

// The hit record is written only when the ray hits; on false it keeps what the caller had in it.
bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHitRecord& hit) const
{
    if (m_Shape == nullptr)
        return false;
    // Positive infinity is replaced by the largest finite float before the kit sees it. Other
    // distances pass unchanged.
    if (std::isinf(maxDistance) && maxDistance > 0.0f)
        maxDistance = FLT_MAX;
    physkit::RaycastHit kitHit;
    if (!m_Shape->raycast(ray.origin, ray.direction, maxDistance, kitHit))
        return false;
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceIndex = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
    hit.collider = const_cast<Collider*>(this);
    return true;
}

// Completes the subclass's description and makes the shape. The caller must have released the old
// shape already, because m_Shape is simply overwritten. On failure m_Shape is left unset, and
// callers test it to learn the outcome.
void Collider::CreateShape(physkit::ShapeDesc& desc, bool setMaterial, Halvo::Component* ignoreRigidbody)
{
    physkit::Scene* scene = GetPhysicsScene();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (scene == nullptr || gameObject == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_IsTrigger)
    {
        // The flags are added with OR, so those the subclass has already put in the description
        // survive.
        desc.flags |= physkit::kShapeTrigger;
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.flags |= physkit::kShapeDisableRaycasting;
    }
    Halvo::Component* body = FindAttachedRigidbody(ignoreRigidbody);
    // Lets code that gets a shape from the kit find its way back to the collider.
    desc.userData = this;
    if (setMaterial)
        desc.materialIndex = GetMaterialIndex();
    desc.group = static_cast<int>(gameObject->GetLayer());
    // Checked before an actor is touched, so a bad description leaves neither the body nor the
    // scene changed.
    if (!desc.IsValid())
    {
        ErrorStringObject(kIllegalParameters, GetInstanceID());
        return;
    }
    if (body != nullptr)
    {
        CreateBodyShape(desc, *static_cast<Rigidbody*>(body));
        return;
    }
    physkit::ActorDesc actorDesc;
    actorDesc.dynamic = false;
    actorDesc.shapes = &desc;
    actorDesc.shapeCount = 1;
    // The null user data marks the actor as the collider's own; Cleanup relies on it to release
    // the whole actor.
    actorDesc.userData = nullptr;
    physkit::Actor* actor = scene->createActor(actorDesc);
    // An actor that came back without exactly one shape counts as a failure and is released, so it
    // does not stay in the scene unowned.
    if (actor == nullptr || actor->getNbShapes() != 1)
    {
        if (actor != nullptr)
            scene->releaseActor(*actor);
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    // m_Shape must be set before PlaceStaticShape, which does its work through that member. The
    // actor description holds no pose, so this call is what puts the shape in place.
    m_Shape = actor->getShapes()[0];
    PlaceStaticShape();
    // Sets the starting report group; SupportedMessagesDidChange keeps it current afterwards.
    actor->setGroup(ReportGroupFromMask(gameObject->GetSupportedMessagesMask()));
}

// Expects m_Shape to be null on entry, since a null m_Shape at the end is what tells failure from
// success.
void Collider::CreateBodyShape(physkit::ShapeDesc& desc, Rigidbody& body)
{
    physkit::CCDSkeleton* skeleton = nullptr;
    // Mode 0 needs no skeleton. Other modes get one, and mode 2 also sets the dynamic against
    // dynamic flag.
    if (body.GetCollisionDetectionMode() != 0)
    {
        skeleton = CreateCCDSkeleton(0.5f);
        desc.ccdSkeleton = skeleton;
        if (body.GetCollisionDetectionMode() == 2)
            desc.flags |= physkit::kShapeDynamicDynamicCCD;
    }
    // The body makes its actor, or brings it back from the inactive-body scene.
    body.CreateActor(true);
    physkit::Actor* actor = body.GetKitActor();
    Transform* own = GetOwnTransform();
    Transform* bodyTransform = body.GetBodyTransform();
    physkit::Pose pose;
    if (actor == nullptr)
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
    else if (own != nullptr && bodyTransform != nullptr && ComputeLocalPose(*own, *bodyTransform, pose))
    {
        // The pose is relative to the body's transform, because the shape moves with the body's
        // actor from now on.
        desc.localPose = pose;
        m_Shape = actor->createShape(desc);
    }
    // With no shape made, Cleanup would never reach the skeleton, so it is released here.
    if (m_Shape == nullptr)
    {
        if (skeleton != nullptr && GetPhysicsKitSdk() != nullptr)
            GetPhysicsKitSdk()->releaseCCDSkeleton(*skeleton);
        return;
    }
    // Class 140 (not in this engine) is left out of mass updates.
    if (!m_IsTrigger && GetClassID() != 140)
        actor->updateMassFromShapes(0.0f, body.GetStoredMass());
}

// Moves the shape without rebuilding it, then handles scale. ScaleChanged comes last because a
// subclass may replace the shape there.
void Collider::UpdatePoseAfterTransformChange(int changeFlags)
{
    if (m_Shape == nullptr)
        return;
    Halvo::Component* body = GetAttachedRigidbody();
    Transform* own = GetOwnTransform();
    if (body != nullptr && own != nullptr)
    {
        Halvo::GameObject* bodyObject = body->GetGameObjectPtr();
        Transform* bodyTransform = bodyObject != nullptr ? bodyObject->GetTransformPtr() : nullptr;
        physkit::Pose pose;
        if (bodyTransform != nullptr && ComputeLocalPose(*own, *bodyTransform, pose))
            m_Shape->setLocalPose(pose);
        // A collider on a child shifts the body's mass when it moves relative to it. On the body's
        // own object the mass is refreshed only if one of the two tested bits is set.
        if (bodyObject != GetGameObjectPtr() || (static_cast<uint32_t>(changeFlags) & 0x80000008u) != 0)
            RigidbodyMassChanged();
    }
    else
    {
        PlaceStaticShape();
    }
    if ((changeFlags & 8) != 0)
        ScaleChanged();
}

void Collider::PlaceCenteredShape(const Vector3f& center, const Quaternionf& turn)
{
    physkit::Pose pose;
    if (m_Shape != nullptr && GetWorldCenterPose(center, turn, pose))
        m_Shape->setGlobalPose(pose);
}

Transform* Collider::GetOwnTransform() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// The scale is made positive per axis, so a mirrored (-2,1,1) gives (2,1,1). Without a transform
// it is (1,1,1).
Vector3f Collider::GetWorldScale() const
{
    Transform* transform = GetOwnTransform();
    return transform != nullptr ? Abs(transform->GetWorldScaleLossy()) : Vector3f(1, 1, 1);
}

bool Collider::GetWorldCenterPose(const Vector3f& center, const Quaternionf& turn, physkit::Pose& out) const
{
    Transform* transform = GetOwnTransform();
    if (transform == nullptr)
        return false;
    out.position = transform->TransformPointUpHierarchy(center);
    // The turn is applied first, in the object's own space, and then the transform's rotation.
    out.rotation = transform->GetRotation() * turn;
    return true;
}

// Expresses the centre and rotation in the body's frame by undoing the body's position and
// rotation, not its scale. With an unrotated body at (10,0,0), a centre at world (12,0,0) gives
// (2,0,0). The output is filled in even when false is returned, so callers must check the result.
bool Collider::ComputeRelativePose(Transform& own, Transform& body, const Vector3f& center, physkit::Pose& out)
{
    const Vector3f position = own.TransformPointUpHierarchy(center);
    const Quaternionf rotation = own.GetRotation();
    const Quaternionf inverse = Inverse(body.GetRotation());
    out.position = RotateVectorByQuat(inverse, position - body.GetPosition());
    out.rotation = inverse * rotation;
    const bool finite = IsFinite(out.position) && std::isfinite(out.rotation.x) && std::isfinite(out.rotation.y) &&
                        std::isfinite(out.rotation.z) && std::isfinite(out.rotation.w);
    if (!finite)
    {
        ErrorString("Invalid parameter because it was infinity or nan.");
        return false;
    }
    return true;
}

MeshFilter* Collider::FindMeshFilter() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return DynamicObjectCast<MeshFilter>(gameObject->FindComponentDerivedFrom(CLASS_MeshFilter));
}

bool Collider::GetObjectBounds(AABB& out) const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !GetObjectBoundsForCollider(*gameObject, out))
        return false;
    const Vector3f& e = out.GetExtent();
    // One non-zero extent is enough, so a flat box such as (1,0,1) still counts.
    return e.x != 0.0f || e.y != 0.0f || e.z != 0.0f;
}

void Collider::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_Collider, kLayersChanged, &OnLayersChanged, 0);
    RegisterMessageCallback(CLASS_Collider, kForceRecreateCollider, &OnForceRecreate, 0);
    // Registered with an integer parameter, which the handler reads as the change flags.
    RegisterMessageCallback(CLASS_Collider, kTransformChanged, &OnTransformChangedMessage, ParameterTypeInt);
}

void RegisterClass_Collider()
{
    // The base class must be registered first, as the record made here names it as parent.
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Collider, CLASS_Component, "Collider", static_cast<int>(sizeof(Collider)),
                          &ProduceAbstractObject, true);
}
