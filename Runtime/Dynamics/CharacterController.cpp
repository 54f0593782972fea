/*
 * Moves an upright kit capsule and carries the result back to the game object's transform. Create
 * obtains the capsule from the shared manager gManager, so the manager must be initialized first.
 * During a move the kit calls gHitReport, which queues the touched shapes. Move then sends them as
 * messages, stores flags and velocity, and writes the transform with this class's own transform
 * callback switched off. ApplyRootMotion adds gravity to the animator's step and goes through the
 * same Move. A transform change from elsewhere takes the other direction: TransformChanged
 * repositions the capsule and clears the fall speed.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicsManager.h"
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
// Serves the kit from the C library, not the engine's memory manager.
class ControllerManagerAllocator : public physkit::ControllerAllocator
{
public:
    void* malloc(size_t size) override { return std::malloc(size); }
    void* realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void free(void* block) override { std::free(block); }
};

// The pending hit records of the move under way.
class ControllerHitReport : public physkit::ControllerHitReport
{
public:
    // Hits are just queued here, so no script runs while the kit is inside its move. Objects that
    // would not handle the message cost no record.
    int onShapeHit(const physkit::ControllerShapeHit& hit) override
    {
        // This is the component pointer that Create put in the descriptor's userData.
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->userData);
        Halvo::GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || hit.shape == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return physkit::kControllerActionNone;
        ControllerColliderHitRecord record;
        record.controller = controller;
        record.collider = static_cast<Collider*>(hit.shape->userData);
        record.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y),
                                static_cast<float>(hit.worldPos.z));
        record.normal = hit.worldNormal;
        record.moveDirection = hit.dir;
        record.moveLength = hit.length;
        pending.push_back(record);
        return physkit::kControllerActionNone;
    }

    // Controllers touching controllers are not reported.
    int onControllerHit(const physkit::ControllersHit&) override { return physkit::kControllerActionNone; }

    // One list serves all controllers. Move empties it before the kit call and swaps it out
    // afterwards, so a handler that calls Move again does not disturb the records being sent.
    std::vector<ControllerColliderHitRecord> pending;
};

ControllerManagerAllocator gAllocator;
ControllerHitReport gHitReport;
// Null before initialization and after cleanup. Create and Cleanup both test it.
physkit::ControllerManager* gManager = nullptr;
ControllerColliderHitConverter gConverter = nullptr;
// Points into the local hit list of Move, so it must not be kept after the handler returns.
const ControllerColliderHitRecord* gDispatching = nullptr;

physkit::ExtendedVec3 ToExtended(const Vector3f& v)
{
    return physkit::ExtendedVec3(v.x, v.y, v.z);
}

// The receiver is cast without a check. That relies on InitializeClass registering this function
// for CLASS_CharacterController.
void OnAnimatorMove(Object* receiver, int, MessageData& data)
{
    RootMotionData* motion = static_cast<RootMotionData*>(data.GetPointer());
    if (motion != nullptr)
        static_cast<CharacterController*>(receiver)->ApplyRootMotion(*motion);
}
} // namespace

// With no converter installed the message is still sent, with a null hit object.
void SetControllerColliderHitConverter(ControllerColliderHitConverter converter)
{
    gConverter = converter;
}

// A repeated call keeps the existing manager and its controllers.
void InitializeCharacterControllerManager()
{
    if (gManager == nullptr)
        gManager = physkit::CreateControllerManager(gAllocator);
}

void CleanupCharacterControllerManager()
{
    if (gManager == nullptr)
        return;
    // Components that outlive the kit forget their controllers instead of releasing them later.
    for (int i = 0; i < gManager->getNbControllers(); ++i)
        if (CharacterController* owner = static_cast<CharacterController*>(gManager->getController(i)->userData))
            owner->ForgetKitController();
    // The owners must have dropped their pointers by now. Otherwise a component destroyed later
    // could hand a freed controller to a newly created manager.
    physkit::ReleaseControllerManager(gManager);
    gManager = nullptr;
    gHitReport.pending.clear();
}

physkit::ControllerManager* GetCharacterControllerManager()
{
    return gManager;
}

CharacterController::CharacterController(MemoryLabel label)
    : Collider(label), m_Controller(nullptr), m_MinMoveDistance(0.0f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f),
      m_StepOffset(0.3f), m_Height(2.0f), m_Radius(0.3f), m_Center(Vector3f::zero()), m_FallSpeed(0.0f),
      m_Velocity(Vector3f::zero()), m_CollisionFlags(0)
{
}

CharacterController::~CharacterController()
{
    // Releases the kit controller and clears m_Shape before the Collider destructor runs.
    CharacterController::Cleanup();
}

int CharacterController::GetClassID() const
{
    return CLASS_CharacterController;
}

// Sets the stored fields alone. The fit to the bounds is in ApplyReset, and a live kit controller
// is not touched here.
void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f::zero();
}

void CharacterController::ApplyReset()
{
    Collider::ApplyReset();
    AABB box;
    if (!GetObjectBounds(box))
    {
        m_Radius = 0.5f;
        m_Height = 2.0f;
        return;
    }
    // A capsule centred on the transform that reaches the far side of the bounds.
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    m_Radius = std::max(c.x + e.x, c.z + e.z);
    // Bounds centred at (0, 1, 0) with extents (0.5, 1, 0.25) reach up to y 2. They give height 4
    // and radius 0.5.
    m_Height = 2.0f * (c.y + e.y);
}

void CharacterController::PostLoad(int mode)
{
    // Always rebuilt, so stored changes reach the kit.
    if (IsActive() && GetPhysicsScene() != nullptr)
        Create(nullptr);
    Collider::PostLoad(mode);
}

// The negated comparison also sends a NaN limit to 0.
float CharacterController::GetKitSlopeLimit() const
{
    // From 90 degrees on every slope is walkable, also where the cosine turns positive again (past 270).
    if (!(m_SlopeLimit < 90.0f))
        return 0.0f;
    // Converts degrees to radians before the cosine: 45 gives about 0.707 and 60 gives 0.5. The
    // clamp to 0 catches angles below -90, where the cosine turns negative.
    return std::max(0.0f, std::cos(m_SlopeLimit * 2.0f * 3.14159265358979f / 360.0f));
}

float CharacterController::GetWorldRadius() const
{
    const Vector3f s = GetWorldScale();
    // The floor keeps a zero scale from giving the kit a zero radius.
    return std::max(1e-5f, m_Radius * std::max(s.x, s.z));
}

float CharacterController::GetWorldHeight() const
{
    const Vector3f s = GetWorldScale();
    const float r = m_Radius * std::max(s.x, s.z);
    // The caps are taken off the full height. At unit scale the defaults, height 2 and radius 0.3,
    // leave 1.4. Height 0.5 with the same radius would leave -0.1 and is raised to 1e-5.
    return std::max(1e-5f, std::max(1e-5f, std::fabs(s.y * m_Height)) - 2.0f * r);
}

Vector3f CharacterController::GetWorldCenter() const
{
    Transform* transform = GetOwnTransform();
    return transform != nullptr ? transform->TransformPointUpHierarchy(m_Center) : m_Center;
}

// Without a controller there is nothing to update, because Create reads the same two functions
// when it builds one.
void CharacterController::ApplyDimensions()
{
    if (m_Controller == nullptr)
        return;
    m_Controller->setRadius(GetWorldRadius());
    m_Controller->setHeight(GetWorldHeight());
}

void CharacterController::Create(Halvo::Component*)
{
    physkit::Scene* scene = GetPhysicsScene();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    // Leaving here keeps an existing controller as it was, since Cleanup has not run yet.
    if (scene == nullptr || gManager == nullptr || gameObject == nullptr)
        return;
    physkit::CapsuleControllerDesc desc;
    desc.position = ToExtended(GetWorldCenter());
    desc.upDirection = 1;
    desc.slopeLimit = GetKitSlopeLimit();
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gHitReport;
    desc.interactionMode = 2;
    desc.climbingMode = 1;
    desc.userData = this;
    desc.radius = GetWorldRadius();
    desc.height = GetWorldHeight();
    // The old controller is released before its pointer is overwritten, or it would stay in the
    // manager with nobody to release it.
    Cleanup();
    m_Controller = gManager->createController(*scene, desc);
    // Cleanup has already cleared m_Shape, so a refused descriptor leaves the component without a
    // shape, and Move answers 0.
    if (m_Controller == nullptr)
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
                          "to fix it.",
                          GetInstanceID());
        return;
    }
    physkit::Actor* actor = m_Controller->getActor();
    m_Shape = actor->getShapes()[0];
    // Lets onShapeHit get from a touched kit shape back to its collider, also when another
    // controller touches this one's shape.
    m_Shape->userData = this;
    m_Shape->setGroup(static_cast<int>(gameObject->GetLayer()));
    m_Controller->setCollision(true);
}

void CharacterController::Cleanup()
{
    // Without a manager the pointer is dropped and nothing is released. A second call finds null
    // and does nothing.
    if (m_Controller != nullptr && gManager != nullptr)
        gManager->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::ForgetKitController()
{
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::ScaleChanged()
{
    ApplyDimensions();
}

bool CharacterController::ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out)
{
    return ComputeRelativePose(own, body, Vector3f::zero(), out);
}

void CharacterController::TransformChanged(int changeFlags)
{
    Collider::TransformChanged(changeFlags);
    if (m_Controller == nullptr)
        return;
    // Bit 8 leads to new sizes and bit 1 to a new position. Both can be set in one call.
    if ((changeFlags & 8) != 0)
        ApplyDimensions();
    if ((changeFlags & 1) != 0)
    {
        m_Controller->setPosition(ToExtended(GetWorldCenter()));
        // The capsule was placed from outside, so speed gathered while falling must not carry over
        // to the new place.
        m_FallSpeed = 0.0f;
    }
}

void CharacterController::PlaceStaticShape()
{
    // The capsule stays upright on the controller's own actor: only its position follows.
    if (m_Controller != nullptr)
        m_Controller->setPosition(ToExtended(GetWorldCenter()));
}

physkit::CCDSkeleton* CharacterController::CreateCCDSkeleton(float)
{
    return nullptr;
}

AABB CharacterController::GetBounds()
{
    if (m_Controller == nullptr)
        return Collider::GetBounds();
    const Vector3f s = GetWorldScale();
    const float e = std::max(1e-5f, std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z))));
    return AABB(GetWorldCenter(), Vector3f(e, e, e));
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyDimensions();
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    // The height has to follow as well: at unit scale and height 2, a radius going from 0.3 to 0.5
    // shortens the straight part from 1.4 to 1.
    ApplyDimensions();
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    // Without a controller the value waits in the field until Create passes it on.
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

const ControllerColliderHitRecord* CharacterController::GetDispatchingHit()
{
    return gDispatching;
}

int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    if (!IsFinite(motion))
    {
        // The kit would carry the NaN into the controller's position and the broadphase.
        ErrorStringObject("Invalid parameter because it was infinity or nan.", GetInstanceID());
        return 0;
    }
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    // With all bits set no group is masked out. This stays in force when the object or the physics
    // manager is missing, or when the layer lies beyond the matrix.
    uint32_t groups = 0xFFFFFFFFu;
    if (gameObject != nullptr && physics != nullptr)
    {
        const std::vector<uint32_t>& matrix = physics->GetLayerCollisionMatrix();
        const uint32_t layer = gameObject->GetLayer();
        if (layer < matrix.size())
            groups = matrix[layer];
    }
    // Taken before the move, as the velocity below is worked out from the distance really covered.
    const physkit::ExtendedVec3 before = m_Controller->getPosition();
    m_Controller->reportSceneChanged();
    gHitReport.pending.clear();
    const int flags = static_cast<int>(m_Controller->move(motion, groups, m_MinMoveDistance, 1.0f));

    // Handlers may destroy or deactivate things: destruction waits until the dispatch is done.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    // The previous state is saved and put back instead of plain false. When a handler calls Move
    // again, the inner call then leaves destruction forbidden for the outer one.
    SetDestroyImmediateForbidden(true);
    std::vector<ControllerColliderHitRecord> hits;
    // Takes the records out of the shared list, because a nested Move clears that list while this
    // loop is still running.
    hits.swap(gHitReport.pending);
    for (const ControllerColliderHitRecord& hit : hits)
    {
        if (gameObject == nullptr)
            break;
        MessageData data;
        data.SetControllerColliderHit(gConverter != nullptr ? gConverter(hit) : nullptr);
        // Set just for the send, so GetDispatchingHit answers null again once the handlers are
        // done.
        gDispatching = &hit;
        gameObject->SendMessageToComponents(kControllerColliderHit, data);
        gDispatching = nullptr;
        if (m_Controller == nullptr)
        {
            // A handler released the controller (deactivated the object): the rest is dropped.
            SetDestroyImmediateForbidden(wasForbidden);
            // The caller gets the flags of the move, but m_CollisionFlags, m_Velocity and the
            // transform are not updated on this path.
            return flags;
        }
    }
    SetDestroyImmediateForbidden(wasForbidden);

    m_CollisionFlags = flags;
    // Landing ends the fall. Without this, gravity would keep adding up while the character
    // stands, and stepping off a ledge would start at a high speed.
    if ((flags & physkit::kControllerCollisionDown) != 0 && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    // Read after the handlers have run, so whatever they did to the controller's position counts
    // too.
    const physkit::ExtendedVec3 after = m_Controller->getFilteredPosition();
    const TimeManager* time = GetTimeManager<TimeManager>();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    const Vector3f achieved(static_cast<float>(after.x - before.x), static_cast<float>(after.y - before.y),
                            static_cast<float>(after.z - before.z));
    // This is the achieved speed, not the requested one. Covering 0.1 units in a 0.02 second step
    // gives 0.1 x 50 = 5 units per second, and a blocked move gives less. Without a time manager
    // the factor is 1.
    m_Velocity = achieved * inverseDelta;

    Transform* transform = GetOwnTransform();
    if (transform != nullptr)
    {
        // The controller already stands there: its own transform message would teleport it back.
        MessageHandler& handler = GetMessageHandler();
        const int message = kTransformChanged.messageIndex;
        const bool listening = message >= 0 && handler.HasMessageCallback(CLASS_CharacterController, message);
        // The callback is switched off for the class, so nothing between here and the matching
        // call may return early. If TransformChanged did run for this write, it would also clear
        // m_FallSpeed, and gravity could not build up from one move to the next.
        if (listening)
            handler.SetMessageCallbackEnabled(CLASS_CharacterController, message, false);
        const Vector3f target(static_cast<float>(after.x), static_cast<float>(after.y), static_cast<float>(after.z));
        // Places the transform so that its local point m_Center lands on the capsule's position.
        // With centre (0, 1, 0), no rotation and unit scale, a target of (3, 1, 0) puts the
        // transform at (3, 0, 0).
        transform->SetPositionOfLocalPoint(target, m_Center);
        if (listening)
            handler.SetMessageCallbackEnabled(CLASS_CharacterController, message, true);
    }
    return flags;
}

void CharacterController::ApplyRootMotion(RootMotionData& motion)
{
    const TimeManager* time = GetTimeManager<TimeManager>();
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float gravity = physics != nullptr ? physics->GetGravity().y : -9.81f;
    // Gravity adds to the speed first, and the step below uses the new value. With a 0.02 second
    // step and -9.81 the speed is -0.1962 after the first call and -0.3924 after the second,
    // unless Move clears it on landing. Without a time manager the delta is 0 and nothing is
    // added.
    m_FallSpeed += delta * gravity;
    // Clamped to 0..1 so that the two shares below add up to 1. A NaN weight becomes 0.
    const float w = std::min(1.0f, std::max(0.0f, motion.gravityWeight));
    Vector3f step = motion.deltaPosition;
    // Weight 1 replaces the animated y by the fall, weight 0 keeps the animated y alone. With
    // weight 0.5, fall speed -0.1962, delta 0.02 and an animated y of 0.1, the step is -0.001962 +
    // 0.05 = 0.048038.
    step.y = w * (delta * m_FallSpeed) + step.y * (1.0f - w);
    Move(step);
    if (Transform* transform = GetOwnTransform())
        transform->SetRotation(motion.targetRotation);
    // Set even when Move had no controller to move.
    motion.didApply = true;
}

void CharacterController::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void CharacterController::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void CharacterController::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

// The root node is opened by hand so that version 2 can be set on it before the fields are added.
// BeginTransfer and EndTransfer must stay paired.
void CharacterController::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

void CharacterController::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kAnimatorMoveBuiltin.messageIndex < 0)
        return;
    // Connects the animator's message to OnAnimatorMove, and through it to ApplyRootMotion.
    RegisterMessageCallback(CLASS_CharacterController, kAnimatorMoveBuiltin, &OnAnimatorMove,
                            ParameterTypeAnimatorMoveBuiltin);
}

void RegisterClass_CharacterController()
{
    // The base class record has to exist before a class that names it as its parent is registered.
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_Collider();
    Object::RegisterClass(CLASS_CharacterController, CLASS_Collider, "CharacterController",
                          static_cast<int>(sizeof(CharacterController)), &ProduceObject<CharacterController>, false);
}
