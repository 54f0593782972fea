/*
 * Builds and takes down the small running world that the particle tests share. SetUp registers the
 * classes once per process, then creates the time, delayed-call and physics managers and puts them
 * in the manager table; TearDown destroys the game objects first and the managers last. Between
 * the two, tests make objects with the helpers and move time on with Frame. Collision messages
 * reach RecordMessage, which appends to one log shared by all recorders and emptied before each
 * test.
 */
#include "tests/Runtime/Filters/Particles/ParticleWorldFixture.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "tests/ClassRegistration.h"

namespace
{
void RecordMessage(Object* receiver, int, MessageData& data)
{
    ParticleMessageRecorder* recorder = static_cast<ParticleMessageRecorder*>(receiver);
    ParticleMessage entry;
    entry.receiver = recorder->GetGameObjectPtr() != nullptr ? recorder->GetGameObjectPtr()->GetName() : "";
    Object* argument = data.GetObject();
    // An argument of another type, or none, is logged as "(none)". The names are stored as
    // strings, so an entry stays readable after its objects are destroyed.
    entry.argument = argument != nullptr && data.type == CLASS_GameObject ? argument->GetName() : "(none)";
    ParticleMessageRecorder::Log().push_back(entry);
    // The entry is already in the log here, so a callback that destroys objects or inspects the
    // log sees this message.
    if (recorder->onMessage)
        recorder->onMessage();
}

Object* ProduceRecorder(MemoryLabel label, ObjectCreationMode)
{
    return new ParticleMessageRecorder(label);
}

void RegisterRecorder()
{
    Object::RegisterClass(ParticleMessageRecorder::kClassID, CLASS_Component, "ParticleMessageRecorder",
                          sizeof(ParticleMessageRecorder), &ProduceRecorder, false);
}

// Registration lasts for the whole process while SetUp runs for every test, so the static flag
// lets only the first call through. The classes come first, since the message table, the collider
// setup and the recorder's callback are all built on them, and BuildMessageHandlers comes after
// the callback is registered.
void EnsureWorldClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Transform,
                         &RegisterClass_BoxCollider, &RegisterClass_PhysicsManager, &RegisterClass_TimeManager,
                         &RegisterClass_DelayedCallManager, &RegisterClass_EllipsoidParticleEmitter,
                         &RegisterClass_ParticleAnimator, &RegisterClass_WorldParticleCollider, &RegisterRecorder});
    GetMessageHandler().BuildMessageTable();
    Collider::InitializeClass();
    RegisterMessageCallback(ParticleMessageRecorder::kClassID, kParticleCollision, &RecordMessage, CLASS_GameObject);
    BuildMessageHandlers();
}
} // namespace

std::vector<ParticleMessage>& ParticleMessageRecorder::Log()
{
    static std::vector<ParticleMessage> log;
    return log;
}

// Each manager goes into the table right after it is created, and the physics manager is there
// before its PostLoad. The clock is set before the world starts playing, so the first Frame
// measures its delta from 1.0; gtest makes a new fixture object for each test, which brings
// m_Clock back to that value.
void ParticleWorldTest::SetUp()
{
    EnsureWorldClasses();
    ParticleMessageRecorder::Log().clear();
    ResetParticleRandomGenerators();
    InitializePhysics();
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kTimeManager, m_Time);
    m_Delayed = static_cast<DelayedCallManager*>(
        Object::CreateByClassID(CLASS_DelayedCallManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kDelayedCallManager, m_Delayed);
    m_Physics =
        static_cast<PhysicsManager*>(Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kPhysicsManager, m_Physics);
    m_Physics->PostLoad(0);
    m_Time->SetTime(m_Clock);
    SetIsWorldPlaying(true);
}

void ParticleWorldTest::TearDown()
{
    SetIsWorldPlaying(false);
    m_Delayed->ClearAll();
    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false);
    // Ids are collected instead of pointers because destroying one game object may take others
    // with it. Looking each id up again avoids using a pointer to an object that has already gone.
    std::vector<InstanceID> ids;
    for (Object* object : gameObjects)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        if (Halvo::GameObject* gameObject = DynamicObjectCast<Halvo::GameObject>(Object::FindLoadedObjectByID(id)))
            DestroyGameObjectAndLoadedComponents(*gameObject);
    CleanupPhysics();
    // The table entries are cleared before the managers are deleted, so no entry points to a
    // deleted manager.
    SetManagerInTable(ManagerTable::kPhysicsManager, nullptr);
    SetManagerInTable(ManagerTable::kDelayedCallManager, nullptr);
    SetManagerInTable(ManagerTable::kTimeManager, nullptr);
    DeleteObjectNow(m_Physics);
    DeleteObjectNow(m_Delayed);
    DeleteObjectNow(m_Time);
    // An emitter still listed here was left behind by the test, for example a loose one that was
    // not destroyed.
    EXPECT_EQ(ParticleEmitter::GetEmitterListSize(), 0u);
}

Halvo::GameObject& ParticleWorldTest::MakeEmitterObject(const char* name, const Vector3f& position, bool animator,
                                                        bool collider)
{
    // The component names end at the first nullptr. Without an animator its own slot ends the
    // list, and the last argument is not reached.
    Halvo::GameObject* gameObject = CreateGameObject(name, "EllipsoidParticleEmitter", animator ? "ParticleAnimator" : nullptr,
                                                     nullptr);
    EXPECT_NE(gameObject, nullptr);
    if (collider)
        AddComponentByName(*gameObject, "WorldParticleCollider", nullptr);
    gameObject->GetTransformPtr()->SetPosition(position);
    // The emitter was created before the object moved, so it is snapped to the position only now.
    EmitterOf(*gameObject).SnapEmitterPosition();
    return *gameObject;
}

// This and the two getters below dereference the query result unchecked, so the object must have
// the component. AnimatorOf, for one, needs an object made with animator set.
EllipsoidParticleEmitter& ParticleWorldTest::EmitterOf(Halvo::GameObject& gameObject)
{
    return *gameObject.QueryComponentExactType<EllipsoidParticleEmitter>();
}

ParticleAnimator& ParticleWorldTest::AnimatorOf(Halvo::GameObject& gameObject)
{
    return *gameObject.QueryComponentExactType<ParticleAnimator>();
}

WorldParticleCollider& ParticleWorldTest::ColliderOf(Halvo::GameObject& gameObject)
{
    return *gameObject.QueryComponentExactType<WorldParticleCollider>();
}

Halvo::GameObject& ParticleWorldTest::MakeFloor(const char* name)
{
    Halvo::GameObject* floor = CreateGameObject(name, "BoxCollider", nullptr);
    EXPECT_NE(floor, nullptr);
    // The box is one unit high, so a centre at -0.5 puts the top at -0.5 + 0.5 = 0.
    floor->GetTransformPtr()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    return *floor;
}

ParticleMessageRecorder& ParticleWorldTest::AddRecorder(Halvo::GameObject& gameObject)
{
    ParticleMessageRecorder* recorder = static_cast<ParticleMessageRecorder*>(
        Object::CreateByClassID(ParticleMessageRecorder::kClassID, 0, kMemBaseObject, CreateAndRegister));
    gameObject.AttachComponent(*recorder);
    // The recorder is attached by hand, so the mask is recomputed once it is on the object.
    gameObject.RecomputeMessageMask();
    return *recorder;
}

void ParticleWorldTest::Frame(float dt, bool update)
{
    // SetTime takes the absolute time, so the delta comes from moving the clock: after SetUp at
    // 1.0, Frame(0.5f) sets 1.5. With update false the time moves but the emitters do not run.
    m_Clock += dt;
    m_Time->SetTime(m_Clock);
    if (update)
        ParticleEmitter::UpdateAllEmitters();
}
