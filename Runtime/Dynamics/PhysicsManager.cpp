/*
 * Sets up the physics kit, holds the global physics settings and runs the fixed step. The kit and
 * its two scenes are file-level pointers made by InitializePhysics, while the manager object keeps
 * the settings and pushes them to the main scene after loading. A fixed step records poses for
 * interpolation, simulates, writes the new poses to the transforms and then dispatches contact
 * reports; InterpolateBodies later places transforms between steps for display. Without a kit the
 * settings are still held, but nothing is simulated.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Rand.h"
#include "core-math/Ray.h"

namespace
{
// Seeded with a constant here and on reset, so the sequence repeats from run to run.
Rand gColliderRandom(1);
ClosestHitAnswer gClosestHitAnswer = nullptr;
physkit::Sdk* gSdk = nullptr;
physkit::Scene* gScene = nullptr;
physkit::Scene* gInactiveScene = nullptr;

const float kDefaultMinPenetration = 0.01f;

void CreateScenes()
{
    // Made once and kept: RecreateScene clears just gScene, so a rebuild finds this scene still
    // there.
    if (gInactiveScene == nullptr)
        gInactiveScene = gSdk->createScene(1.0f / 60.0f, 8);
    gScene = gSdk->createScene(1.0f / 60.0f, 8);
    gScene->setGravity(Vector3f(0, -9.81f, 0));
    // Each simulate advances by exactly the time given.
    gScene->setTiming(1.0f, 8);
    // Report groups: 0 nothing, 1 start and end, 2 start, end and touch.
    static const uint32_t kReportFlags[3] = {0, 6, 14};
    // The flags of both groups are joined, so a pair reports as much as its more demanding member:
    // groups 0 and 1 give 6, groups 1 and 2 give 14, and two actors of group 0 give nothing.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            gScene->setActorGroupPairFlags(i, j, kReportFlags[i] | kReportFlags[j]);
    // Holds until ApplyLayerMatrix runs, which sets this pair from the layer matrix like the
    // others.
    gScene->setGroupCollisionFlag(3, 3, false);
    // Materials 1 and 2 stay taken: one without friction or bounce, one with friction disabled.
    physkit::MaterialDesc slippery;
    slippery.dynamicFriction = slippery.staticFriction = 0.0f;
    slippery.restitution = 0.0f;
    slippery.dirOfAnisotropy = Vector3f(1, 0, 0);
    gScene->createMaterial(slippery);
    physkit::MaterialDesc frictionless;
    frictionless.flags = physkit::kMaterialDisableFriction;
    gScene->createMaterial(frictionless);
}

struct SavedMaterial
{
    PhysicMaterial* material;
    physkit::MaterialDesc desc;
};

// Must run while the scene still exists, since releasing a kit material needs it. Afterwards no
// listed material points into the scene. One that had no kit material is listed too, with a
// default description; PostLoad puts its fields over that on attaching.
std::vector<SavedMaterial> DetachAllMaterials()
{
    std::vector<SavedMaterial> saved;
    dynamic_array<Object*> materials;
    Object::FindObjectsOfType(CLASS_PhysicMaterial, &materials, false);
    for (Object* object : materials)
    {
        SavedMaterial entry;
        entry.material = static_cast<PhysicMaterial*>(object);
        entry.material->DetachFromScene(entry.desc);
        saved.push_back(entry);
    }
    return saved;
}

bool IsFiniteFloat(float value)
{
    return std::isfinite(value);
}
} // namespace

physkit::Sdk* GetPhysicsKitSdk()
{
    return gSdk;
}

physkit::Scene* GetPhysicsScene()
{
    return gScene;
}

physkit::Scene* GetInactivePhysicsScene()
{
    return gInactiveScene;
}

void InitializePhysics()
{
    // Installed before the kit is created, so it is there even if creation fails; with no scene
    // its Raycast returns 0.
    InstallPhysXRaycast();
    gSdk = physkit::CreateSdk();
    if (gSdk == nullptr)
    {
        LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeOutOfMemory);
        return;
    }
    gSdk->setParameter(98, 0.0f);
    CreateScenes();
    InitializeCharacterControllerManager();
}

void CleanupPhysics()
{
    // The service goes first, so callers that fetch it from now on get null rather than one that
    // queries a scene about to be released.
    RemovePhysXRaycast();
    if (gSdk == nullptr)
        return;
    CleanupCharacterControllerManager();
    // Materials and reports let go while the scene is alive. The saved descriptions are dropped,
    // because no new scene follows.
    DetachAllMaterials();
    PhysicsManager::RemoveReports();
    gSdk->releaseScene(*gScene);
    gSdk->releaseScene(*gInactiveScene);
    // The null pointers tell material and manager destructors that run later that there is nothing
    // left to release.
    gScene = gInactiveScene = nullptr;
    physkit::ReleaseSdk(gSdk);
    gSdk = nullptr;
}

PhysicsManager::PhysicsManager(MemoryLabel label)
    : GlobalGameManager(label), m_DefaultMaterialObject(nullptr), m_TransformMessagesEnabled(true),
      m_SmoothedFrameDelta(0.0f), m_HasSmoothedFrameDelta(false)
{
    SetDefaults();
    dynamic_array<int> colliderClasses;
    // The list is taken once, here, so collider classes must be registered before the manager is
    // made; a later one would not be silenced by SetTransformMessageEnabled.
    Object::FindAllDerivedClasses(CLASS_Collider, &colliderClasses, true);
    m_ColliderClassIDs.assign(colliderClasses.begin(), colliderClasses.end());
    if (gSdk == nullptr)
        return;
    gSdk->setParameter(physkit::Sdk::kSkinWidth, kDefaultMinPenetration);
    gSdk->setParameter(8, 1.0f);
    gSdk->setParameter(73, 0.01f);
    ApplyDefaultMaterial();
    InstallReports();
}

PhysicsManager::~PhysicsManager()
{
    // The reports write into this manager's lists.
    if (gScene != nullptr)
        RemoveReports();
}

void PhysicsManager::SetDefaults()
{
    // The fields alone are set, which also works without a kit. A matrix of all ones lets every
    // pair of layers collide.
    m_Gravity = Vector3f(0, -9.81f, 0);
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_SolverIterationCount = 6;
    m_RaycastsHitTriggers = true;
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

int PhysicsManager::GetClassID() const
{
    return CLASS_PhysicsManager;
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (gSdk == nullptr)
        return;
    m_Gravity = Vector3f(0, -9.81f, 0);
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    gSdk->setParameter(physkit::Sdk::kSkinWidth, kDefaultMinPenetration);
    gScene->setGravity(m_Gravity);
    ApplyLayerMatrix();
}

void PhysicsManager::PostLoad(int mode)
{
    GlobalGameManager::PostLoad(mode);
    if (gScene == nullptr)
        return;
    gScene->setGravity(m_Gravity);
    ApplyLayerMatrix();
    // Kit material 0 is shared, so a manager object that is not the one in use must not overwrite
    // it when it loads.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

bool PhysicsManager::CheckFinite(float value, const char* name)
{
    // On false the caller skips its setParameter, so the kit keeps the value it had.
    if (IsFiniteFloat(value))
        return true;
    ErrorString(std::string("The physics setting ") + name + " is not a finite number; the default is kept.");
    return false;
}

// The five tuning values live in the kit; they go through locals, converted both ways.
template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // A local takes the value, so a non-finite gravity from a file never reaches m_Gravity.
    Vector3f gravity = m_Gravity;
    transfer.Transfer(gravity, "m_Gravity", 2048);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 2048);

    // Without a kit these starting values are what gets written.
    float bounce = 0.0f, sleepVelocity = 0.0f, sleepAngular = 0.0f, maxAngular = 0.0f, minPenetration = 1.0f;
    if (gSdk != nullptr)
    {
        // The kit keeps the threshold negated and the sleep speeds squared. A bounce threshold of
        // 2 is stored as -2 and a sleep speed of 0.5 as 0.25; both are turned back here, so saving
        // and loading give the same numbers. The max keeps a negative parameter out of the square
        // root.
        bounce = -gSdk->getParameter(physkit::Sdk::kBounceThreshold);
        sleepVelocity = std::sqrt(std::max(0.0f, gSdk->getParameter(physkit::Sdk::kDefaultSleepLinVelSquared)));
        sleepAngular = std::sqrt(std::max(0.0f, gSdk->getParameter(physkit::Sdk::kDefaultSleepAngVelSquared)));
        maxAngular = gSdk->getParameter(physkit::Sdk::kMaxAngularVelocity);
        minPenetration = gSdk->getParameter(physkit::Sdk::kSkinWidth);
    }
    transfer.Transfer(bounce, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngular, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngular, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    int iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");

    // Writing, remapping and the type tree stop here; just a read goes on to correct the fields
    // and change the kit.
    if (!TransferFunction::IsReading())
        return;
    // A short matrix from a file would be read past its end when applied: pad it to 32 entries.
    if (m_LayerCollisionMatrix.size() < kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    else if (m_LayerCollisionMatrix.size() > kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount);
    // A bad gravity leaves the old one in place. CheckFinite is handed a NaN merely to report the
    // error under this name.
    if (IsFinite(gravity))
        m_Gravity = gravity;
    else
        CheckFinite(std::nanf(""), "m_Gravity");
    // Gravity and the layer matrix are not sent to the scene here; PostLoad does that.
    if (gSdk == nullptr)
        return;
    if (CheckFinite(bounce, "m_BounceThreshold"))
        gSdk->setParameter(physkit::Sdk::kBounceThreshold, -bounce);
    // The kit keeps the squares: a finite speed whose square overflows is refused too.
    if (CheckFinite(sleepVelocity * sleepVelocity, "m_SleepVelocity"))
        gSdk->setParameter(physkit::Sdk::kDefaultSleepLinVelSquared, sleepVelocity * sleepVelocity);
    // A speed of 1e20 is finite, for example, but its square is beyond the float range and becomes
    // infinite.
    if (CheckFinite(sleepAngular * sleepAngular, "m_SleepAngularVelocity"))
        gSdk->setParameter(physkit::Sdk::kDefaultSleepAngVelSquared, sleepAngular * sleepAngular);
    if (CheckFinite(maxAngular, "m_MaxAngularVelocity"))
        gSdk->setParameter(physkit::Sdk::kMaxAngularVelocity, maxAngular);
    if (CheckFinite(minPenetration, "m_MinPenetrationForPenalty"))
        gSdk->setParameter(physkit::Sdk::kSkinWidth, minPenetration);
    // Clamped to 1 to 100: a stored 0 becomes 1 and 250 becomes 100.
    m_SolverIterationCount = std::min(100, std::max(1, iterations));
}

void PhysicsManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // A non-finite vector is ignored without a message, and both the field and the scene keep the
    // old gravity.
    if (!IsFinite(gravity))
        return;
    m_Gravity = gravity;
    if (gScene != nullptr)
        gScene->setGravity(gravity);
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix)
{
    m_LayerCollisionMatrix = matrix;
    // Extra rows are cut and missing ones filled with ones, so a layer without a row collides with
    // all others of a higher index and with itself.
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    ApplyLayerMatrix();
}

bool PhysicsManager::GetLayersCollide(int i, int j) const
{
    // The range check also keeps the shift below within 32 bits.
    if (i < 0 || j < 0 || i >= kLayerCount || j >= kLayerCount)
        return false;
    // Row i, bit j: with row 2 at 0xFFFFFFF7, bit 3 is clear and layers 2 and 3 do not collide.
    // Asking for (3, 2) reads row 3 instead, so the answers agree only if the matrix is symmetric.
    return (m_LayerCollisionMatrix[static_cast<size_t>(i)] & (1u << j)) != 0;
}

void PhysicsManager::ApplyLayerMatrix()
{
    if (gScene == nullptr)
        return;
    // Each pair is set once, from the row of the lower layer: bit 5 of row 2 decides for layers 2
    // and 5, and bit 2 of row 5 is not read. Starting at j = i includes a layer against itself.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            gScene->setGroupCollisionFlag(i, j, GetLayersCollide(i, j));
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // Resolved even without a scene, so the cached object follows the reference.
    m_DefaultMaterialObject = m_DefaultMaterial.Get();
    if (gScene == nullptr)
        return;
    // A default material that has no kit material yet gets the fixed values below for now; its own
    // PostLoad copies it into material 0 once it has one.
    if (m_DefaultMaterialObject != nullptr && m_DefaultMaterialObject->GetKitMaterial() != nullptr)
    {
        m_DefaultMaterialObject->CopyToDefaultMaterial();
        return;
    }
    physkit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0.0f;
    desc.dynamicFrictionV = desc.staticFrictionV = 0.0f;
    desc.dirOfAnisotropy = Vector3f(1, 0, 0);
    desc.flags = 0;
    desc.frictionCombineMode = desc.restitutionCombineMode = 0;
    gScene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

// Turns transform messages to collider classes off while physics itself moves transforms, so
// colliders do not take those moves for changes made from outside. Calls do not nest: one enable
// undoes any number of disables.
void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    MessageHandler& handler = GetMessageHandler();
    const int message = kTransformChanged.messageIndex;
    if (!enabled)
    {
        // Only the classes that listen now are switched back on later.
        if (m_TransformMessagesEnabled)
        {
            // Filled on the first disable only. A repeated one keeps this list, so the classes
            // silenced at first are still the ones restored.
            m_SilencedClassIDs.clear();
            for (int classID : m_ColliderClassIDs)
                if (handler.HasMessageCallback(classID, message))
                    m_SilencedClassIDs.push_back(classID);
        }
        for (int classID : m_SilencedClassIDs)
            handler.SetMessageCallbackEnabled(classID, message, false);
    }
    else
    {
        for (int classID : m_SilencedClassIDs)
            handler.SetMessageCallbackEnabled(classID, message, true);
        m_SilencedClassIDs.clear();
    }
    m_TransformMessagesEnabled = enabled;
}

// Sorts bodies into lists by hierarchy depth, so that SimulateFixedStep can write parents before
// their children. Depths at or beyond the last list share it after an error, and there the order
// is simply that of insertion.
void PhysicsManager::AddRigidbodyAtDepth(int depth, LinkedListElement& node)
{
    if (depth >= kDepthListCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    if (depth < 0)
        depth = 0;
    LinkedList& list = m_DepthLists[depth];
    // The head's prev is the last node, so the new node goes to the end; a head without one takes
    // it directly.
    node.InsertAfter(list.prev != nullptr ? *list.prev : list);
}

// Replaces the display poses left by InterpolateBodies with the actors' real ones. Sleeping bodies
// are passed over, and transform messages are not silenced here.
void PhysicsManager::WriteBodyPosesToTransforms()
{
    TraceServiceCall("PhysicsManager::WriteBodyPosesToTransforms");
    for (LinkedListElement* e = m_InterpolationList.next; e != &m_InterpolationList; e = e->next)
    {
        RigidbodyInterpolationRecord* record = static_cast<ListNode<RigidbodyInterpolationRecord>*>(e)->GetData();
        physkit::Actor* actor = record->body->GetKitActor();
        Transform* transform = record->body->GetBodyTransform();
        if (actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        transform->SetPositionAndRotation(actor->getGlobalPosition(), actor->getGlobalOrientation());
    }
}

void PhysicsManager::PreRenderUpdate()
{
    TraceServiceCall("PhysicsManager::PreRenderUpdate");
    const TimeManager* time = GetTimeManager<TimeManager>();
    if (time != nullptr)
        SmoothFrameDelta(time->GetDeltaTime());
}

void PhysicsManager::SmoothFrameDelta(float frameDelta)
{
    // The first frame is taken as it is, since blending from 0 would take hundreds of frames to
    // catch up. Later frames count 1%: a smoothed 0.02 and a frame of 0.12 give 0.0198 + 0.0012 =
    // 0.021.
    if (!m_HasSmoothedFrameDelta)
    {
        m_SmoothedFrameDelta = frameDelta;
        m_HasSmoothedFrameDelta = true;
    }
    else
    {
        m_SmoothedFrameDelta = m_SmoothedFrameDelta * 0.99f + frameDelta * 0.01f;
    }
}

void PhysicsManager::SimulateFixedStep()
{
    TraceServiceCall("PhysicsManager::SimulateFixedStep");
    if (gSdk == nullptr || gScene == nullptr)
        return;
    for (LinkedListElement* e = m_InterpolationList.next; e != &m_InterpolationList; e = e->next)
    {
        RigidbodyInterpolationRecord* record = static_cast<ListNode<RigidbodyInterpolationRecord>*>(e)->GetData();
        // From this step on the body has a start pose to blend from, so InterpolateBodies may move
        // it again.
        record->skip = false;
        physkit::Actor* actor = record->body->GetKitActor();
        if (record->body->GetInterpolationMode() == 1 && actor != nullptr)
        {
            // Must be read before simulate: this is the old end of the blend, and the actor itself
            // supplies the new end afterwards.
            record->position = actor->getGlobalPosition();
            record->rotation = actor->getGlobalOrientation();
        }
    }
    gInactiveScene->flushCaches();
    const TimeManager* time = GetTimeManager<TimeManager>();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    gScene->simulate(dt);
    gScene->flushStream();
    // Poses and velocities are read after this call, when the results of the step are in.
    gScene->fetchResults();

    // The moves below come from the kit, so colliders must not hear of them as transform changes.
    SetTransformMessageEnabled(false);
    // Shallow lists come first. Moving a parent carries its children along, so a child written
    // before its parent would be dragged off its simulated pose.
    for (LinkedList& list : m_DepthLists)
        for (LinkedListElement* e = list.next; e != &list; e = e->next)
        {
            PhysicsBody* body = static_cast<ListNode<PhysicsBody>*>(e)->GetData();
            physkit::Actor* actor = body->GetKitActor();
            Transform* transform = body->GetBodyTransform();
            // A body whose pose follows its transform is left out, as the transform leads there.
            if (actor == nullptr || transform == nullptr || actor->isSleeping() || body->PoseFollowsTransform())
                continue;
            transform->SetPositionAndRotation(actor->getGlobalPosition(), actor->getGlobalOrientation());
            Halvo::GameObject* gameObject = transform->GetGameObjectPtr();
            if (gameObject != nullptr && (gameObject->GetSupportedMessagesMask() & 0x20) != 0)
            {
                // The message holds the address of this local, so receivers must read it during
                // the call and not keep the pointer.
                Vector3f velocity = actor->getLinearVelocity();
                MessageData data(ParameterTypeVelocityChange, reinterpret_cast<intptr_t>(&velocity), 0);
                gameObject->SendMessageToComponents(kDidVelocityChange, data);
            }
        }
    SetTransformMessageEnabled(true);

    // Reports go out after the transforms are written and collider messages are back on, so
    // handlers see the new poses and their own moves reach the colliders. Immediate destruction is
    // barred meanwhile, as later reports may still name the objects.
    SetDestroyImmediateForbidden(true);
    DispatchReports();
    SetDestroyImmediateForbidden(false);
}

void PhysicsManager::InterpolateBodies()
{
    TraceServiceCall("PhysicsManager::InterpolateBodies");
    if (m_InterpolationList.empty())
        return;
    const TimeManager* time = GetTimeManager<TimeManager>();
    if (time == nullptr)
        return;
    MessageHandler& handler = GetMessageHandler();
    SetTransformMessageEnabled(false);
    // Remembered so that a callback that was already off is not switched on at the end.
    // Rigidbodies are silenced as well as colliders, because a display pose must not be taken for
    // a real move.
    const bool bodiesListen = handler.HasMessageCallback(CLASS_Rigidbody, kTransformChanged.messageIndex);
    handler.SetMessageCallbackEnabled(CLASS_Rigidbody, kTransformChanged.messageIndex, false);
    // The time passed since the last fixed step. Mode 2 uses it unclamped.
    const float dtRaw =
        static_cast<float>(time->GetCurTime()) - static_cast<float>(time->GetFixedClock().clockTime);
    const float fixed = time->GetFixedDeltaTime();
    // With 0.005 s passed of a 0.02 s step, t is 0.25: a body that went from 1 to 2 is shown at
    // 1.25. A fixed step of 0 gives 1, the current pose.
    const float t = std::min(1.0f, std::max(0.0f, fixed > 0.0f ? dtRaw / fixed : 1.0f));
    for (LinkedListElement* e = m_InterpolationList.next; e != &m_InterpolationList; e = e->next)
    {
        RigidbodyInterpolationRecord* record = static_cast<ListNode<RigidbodyInterpolationRecord>*>(e)->GetData();
        physkit::Actor* actor = record->body->GetKitActor();
        Transform* transform = record->body->GetBodyTransform();
        // A record marked skip waits for the next fixed step, which stores its start pose and
        // clears the mark.
        if (record->skip || actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        const Vector3f current = actor->getGlobalPosition();
        const Quaternionf currentRotation = actor->getGlobalOrientation();
        const int mode = record->body->GetInterpolationMode();
        // Mode 1 blends from the stored pose to the current one, so the display trails the
        // simulation by up to one step.
        if (mode == 1)
        {
            transform->SetPositionAndRotation(current * t + record->position * (1.0f - t),
                                              Slerp(record->rotation, currentRotation, t));
        }
        else if (mode == 2)
        {
            // Mode 2 runs ahead of the last step instead: at velocity 4 and 0.005 s, the body is
            // shown 0.02 further on.
            const Vector3f position = current + actor->getLinearVelocity() * dtRaw;
            const Vector3f w = actor->getAngularVelocity();
            const float length = Magnitude(w);
            Quaternionf rotation = currentRotation;
            // A slower spin is left out, as dividing by its length would give no reliable axis.
            if (length > 1e-5f)
            {
                // A quaternion holds half the turning angle: a spin of 2 rad/s over 0.01 s turns
                // by 0.02, so a is 0.01. Dividing by length makes w a unit axis, scaled by the
                // sine.
                const float a = length * dtRaw * 0.5f;
                const Vector3f axis = w * (std::sin(a) / length);
                Quaternionf turn(axis.x, axis.y, axis.z, std::cos(a));
                const float turnLength = Magnitude(turn);
                turn = turnLength < 1e-5f ? Quaternionf() : turn / turnLength;
                // The turn multiplies from the left because the angular velocity is in world
                // space.
                rotation = turn * currentRotation;
            }
            transform->SetPositionAndRotation(position, rotation);
        }
    }
    SetTransformMessageEnabled(true);
    if (bodiesListen)
        handler.SetMessageCallbackEnabled(CLASS_Rigidbody, kTransformChanged.messageIndex, true);
}

void PhysicsManager::RecreateScene()
{
    TraceServiceCall("PhysicsManager::RecreateScene");
    // Refused while actors, joints or skeletons exist, since they would be left pointing into the
    // released scene.
    if (gSdk == nullptr || gScene == nullptr || gScene->getNbActors() != 0 || gScene->getNbJoints() != 0 ||
        gSdk->getNbCCDSkeletons() != 0)
        return;
    std::vector<SavedMaterial> saved = DetachAllMaterials();
    RemoveReports();
    gSdk->releaseScene(*gScene);
    gScene = nullptr;
    // Takes its two fixed materials before the saved ones are attached, so those slots stay taken
    // in the new scene too.
    CreateScenes();
    InstallReports();
    for (SavedMaterial& entry : saved)
        entry.material->AttachToScene(entry.desc);
    // Comes last: the new scene needs gravity and layer flags again, and copying the default
    // material requires its kit material to be attached already.
    PostLoad(0);
}

void PhysicsManager::RefreshScene()
{
    TraceServiceCall("PhysicsManager::RefreshScene");
    if (gScene == nullptr)
        return;
    // A step of zero length, whose results are fetched without writing transforms or dispatching
    // reports.
    gScene->simulate(0.0f);
    gScene->flushCaches();
    gScene->flushStream();
    gScene->fetchResults();
}

bool PhysicsManager::RaycastAny(const Ray& ray, float maxDistance, int layerMask)
{
    TraceServiceCall("PhysicsManager::RaycastAny");
    if (gScene == nullptr)
        return false;
    // An endless ray is given the largest finite float as its length, as in RaycastClosest.
    if (std::isinf(maxDistance) && maxDistance > 0.0f)
        maxDistance = FLT_MAX;
    return gScene->raycastAnyShape(ray.origin, ray.direction, maxDistance, static_cast<uint32_t>(layerMask));
}

bool PhysicsManager::RaycastClosest(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit)
{
    // Checked before the scene, so an installed answer works without physics.
    if (gClosestHitAnswer != nullptr)
        return gClosestHitAnswer(ray, maxDistance, layerMask, hit);
    if (gScene == nullptr)
        return false;
    // Endless rays reach as far as the kit's largest float.
    if (std::isinf(maxDistance) && maxDistance > 0.0f)
        maxDistance = FLT_MAX;
    // The kit fills a local, so a miss leaves the caller's record untouched.
    physkit::RaycastHit kitHit;
    if (!gScene->raycastClosestShape(ray.origin, ray.direction, maxDistance, static_cast<uint32_t>(layerMask),
                                     kitHit))
        return false;
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceIndex = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
    hit.collider = static_cast<Collider*>(kitHit.shape->userData);
    return true;
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& centre, float radius, int layerMask)
{
    // The result lives in a member that the next call overwrites, so a caller who needs it longer
    // must copy it.
    m_OverlapResult.clear();
    if (gScene == nullptr)
        return m_OverlapResult;
    std::vector<physkit::Shape*> shapes;
    gScene->overlapSphereShapes(centre, radius, physkit::kAllShapes, static_cast<uint32_t>(layerMask), shapes);
    // The scene query gives candidates and each shape then checks itself against the sphere.
    // Shapes that carry no collider are left out.
    for (physkit::Shape* shape : shapes)
        if (shape->checkOverlapSphere(centre, radius) && shape->userData != nullptr)
            m_OverlapResult.push_back(static_cast<Collider*>(shape->userData));
    return m_OverlapResult;
}

Halvo::Component* PhysicsManager::GetAttachedBody(const Collider& collider) const
{
    return collider.GetAttachedRigidbody();
}

void PhysicsManager::SetClosestHitAnswerForTests(ClosestHitAnswer answer)
{
    gClosestHitAnswer = answer;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return GetPhysicsManager<PhysicsManager>();
}

void ResetColliderRandomGenerator()
{
    TraceServiceCall("ResetColliderRandomGenerator");
    // The same seed as at start-up, so the sequence begins again.
    gColliderRandom.SetSeed(1);
}

Rand& GetColliderRandomGenerator()
{
    return gColliderRandom;
}

void RegisterClass_PhysicsManager()
{
    // The base class needs its record before a class that names it as parent is registered.
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_PhysicsManager, CLASS_GlobalGameManager, "PhysicsManager",
                          static_cast<int>(sizeof(PhysicsManager)), &ProduceObject<PhysicsManager>, false);
    // Old settings carry the misspelt name of the bounce threshold.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
}
