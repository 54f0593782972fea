/*
 * Builds a running physics world before a test and takes it down afterwards, and records the
 * physics messages that game objects receive. Classes and message handlers are registered once per
 * process, while the kit and the two managers are made afresh for each test. A test makes objects
 * with colliders, attaches recorders with a message mask, steps the manager and then reads one log
 * shared by the recorders. Setup and teardown run in opposite order around the kit, so the
 * managers outlive the colliders, bodies and materials that tests create.
 */
#include "tests/Runtime/Dynamics/PhysicsWorldFixture.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/ClassRegistration.h"

namespace
{
// Serves all the registered physics messages, and the payload type decides what is filled in. A
// collider payload is stored as it is; a collision gives the other collider and the normal at its
// first contact point. With another payload, or a collision without points, the normal stays zero.
void RecordMessage(Object* receiver, int messageIndex, MessageData& data)
{
    PhysicsMessageRecorder* recorder = static_cast<PhysicsMessageRecorder*>(receiver);
    PhysicsMessage entry;
    entry.receiver = recorder->GetName();
    entry.message = GetMessageHandler().GetMessageName(messageIndex);
    entry.collider = nullptr;
    entry.normal = Vector3f(0, 0, 0);
    if (data.type == CLASS_Collider)
        entry.collider = reinterpret_cast<Collider*>(data.data);
    if (data.type == ParameterTypeCollision)
    {
        const Collision& collision = *reinterpret_cast<const Collision*>(data.data);
        entry.collider = collision.GetOtherCollider();
        if (!collision.points.empty())
            entry.normal = collision.GetPointNormal(collision.points[0]);
        // The entry already holds its own copies of the names, and neither the recorder nor the
        // collision is read after this point, so destroying the game object here cannot spoil the
        // log entry.
        if (recorder->m_DestroyOnEnter && entry.message == "OnCollisionEnter")
            DestroyObjectChecked(recorder->GetGameObjectPtr());
    }
    PhysicsMessageRecorder::Log().push_back(entry);
}

Object* ProduceRecorder(MemoryLabel label, ObjectCreationMode)
{
    return new PhysicsMessageRecorder(label);
}

void RegisterRecorder()
{
    Object::RegisterClass(PhysicsMessageRecorder::kClassID, CLASS_Component, "PhysicsMessageRecorder",
                          sizeof(PhysicsMessageRecorder), &ProduceRecorder, false);
}

void EnsureWorldClasses()
{
    // Registration changes process-wide tables, so the later fixtures in the same run must skip
    // it.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Transform,
                         &RegisterClass_Mesh, &RegisterClass_MeshFilter, &RegisterClass_BoxCollider,
                         &RegisterClass_SphereCollider, &RegisterClass_CapsuleCollider, &RegisterClass_MeshCollider,
                         &RegisterClass_PhysicMaterial, &RegisterClass_PhysicsManager, &RegisterClass_TimeManager,
                         &RegisterRecorder, &RegisterClass_Rigidbody});
    // The message table comes first, then the class initialisers and the recorder's callbacks. The
    // handlers are built last, when all the callbacks above are in place.
    GetMessageHandler().BuildMessageTable();
    Collider::InitializeClass();
    Rigidbody::InitializeClass();
    MeshCollider::InitializeClass();
    const MessageIdentifier* messages[] = {&kTriggerEnter, &kTriggerExit, &kTriggerStay, &kCollisionEnter,
                                           &kCollisionExit, &kCollisionStay, &kJointBreak};
    for (const MessageIdentifier* message : messages)
        RegisterMessageCallback(PhysicsMessageRecorder::kClassID, *message, &RecordMessage, 0);
    BuildMessageHandlers();
}
} // namespace

PhysicsMessageRecorder::PhysicsMessageRecorder(MemoryLabel label) : Component(label) {}

int PhysicsMessageRecorder::GetClassID() const
{
    return kClassID;
}

// The function-local static is made on first use and shared by the recorders, so entries from
// different receivers keep their order of arrival. SetUp clears it between tests.
std::vector<PhysicsMessage>& PhysicsMessageRecorder::Log()
{
    static std::vector<PhysicsMessage> log;
    return log;
}

void PhysicsWorldTest::SetUp()
{
    // Classes must be registered before objects can be created by class ID, and the kit is started
    // before the managers exist. PostLoad comes last, with both managers in their slots.
    EnsureWorldClasses();
    PhysicsMessageRecorder::Log().clear();
    InitializePhysics();
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kTimeManager, m_Time);
    m_Physics =
        static_cast<PhysicsManager*>(Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kPhysicsManager, m_Physics);
    m_Physics->PostLoad(0);
}

void PhysicsWorldTest::TearDown()
{
    // Lifts a ban that a test may have left behind, since the cleanup below destroys objects
    // directly.
    SetDestroyImmediateForbidden(false);
    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
    // Destroying one game object can take others with it, such as its children, which would leave
    // pointers in the list dangling. IDs stay valid as keys: the lookup gives null for an object
    // that has already gone.
    std::vector<InstanceID> ids;
    for (Object* object : gameObjects)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
    {
        Halvo::GameObject* gameObject = DynamicObjectCast<Halvo::GameObject>(Object::FindLoadedObjectByID(id));
        if (gameObject != nullptr)
            DestroyGameObjectAndLoadedComponents(*gameObject);
    }
    // The second sweep removes what belongs to no game object, such as loose materials. The
    // managers are left out because they go last, after the kit is down and the slots are empty.
    dynamic_array<Object*> rest(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_Object, &rest, false);
    for (Object* object : rest)
        if (object != m_Physics && object != m_Time)
            DeleteObjectNow(object);
    CleanupPhysics();
    SetManagerInTable(ManagerTable::kPhysicsManager, nullptr);
    SetManagerInTable(ManagerTable::kTimeManager, nullptr);
    DeleteObjectNow(m_Physics);
    DeleteObjectNow(m_Time);
}

// The position is set after the collider exists, so it reaches the shape as a transform change and
// not as a starting pose.
Halvo::GameObject& PhysicsWorldTest::Make(const char* name, const char* collider, const Vector3f& position)
{
    Halvo::GameObject* gameObject = CreateGameObject(name, collider, nullptr);
    EXPECT_NE(gameObject, nullptr);
    gameObject->GetTransformPtr()->SetPosition(position);
    return *gameObject;
}

PhysicsMessageRecorder& PhysicsWorldTest::AddRecorder(Halvo::GameObject& gameObject, uint32_t mask)
{
    PhysicsMessageRecorder* recorder = static_cast<PhysicsMessageRecorder*>(
        Object::CreateByClassID(PhysicsMessageRecorder::kClassID, 0, kMemBaseObject, CreateAndRegister));
    // The mask has to be in place before the game object recomputes its own, because the recorder
    // reports m_Mask as the messages it supports. It starts at 0, which asks for none.
    recorder->m_Mask = mask;
    gameObject.AttachComponent(*recorder);
    gameObject.RecomputeMessageMask();
    return *recorder;
}

// Calls the manager's fixed step directly; the loop does not advance the time manager.
void PhysicsWorldTest::Step(int steps)
{
    for (int i = 0; i < steps; ++i)
        m_Physics->SimulateFixedStep();
}
