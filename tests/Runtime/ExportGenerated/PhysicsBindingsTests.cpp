// The physics script classes over the real physics world: queries, collider members and the managed
// Collision that collision messages carry.

#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
using Halvo::GameObject;

// Runs scripts against a native physics world. Tests place colliders, then let a Frame run the
// scripts or fill the manager's records by hand and dispatch them, and compare the text the
// scripts wrote to the journal.
class PhysicsBindingsTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        // The classes are registered before the base SetUp, so they are already there when it
        // builds the script world.
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_SphereCollider, &RegisterClass_SphereCollider},
                             {CLASS_CapsuleCollider, &RegisterClass_CapsuleCollider},
                             {CLASS_MeshCollider, &RegisterClass_MeshCollider, &MeshCollider::InitializeClass},
                             {CLASS_Mesh, &RegisterClass_Mesh},
                             {CLASS_PhysicMaterial, &RegisterClass_PhysicMaterial},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager}},
                            ClassStage::kInitialized);
        ScriptBehaviourTest::SetUp();
        // The message tables are filled before the manager and the test's objects exist, so
        // collision messages find their handlers when reports are dispatched.
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        BuildMessageHandlers();
        // Comes before the manager is made and is matched by CleanupPhysics in TearDown.
        InitializePhysics();
        m_Physics = MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
        ASSERT_NE(m_Physics, nullptr);
    }

    void TearDown() override
    {
        dynamic_array<Object*> objects;
        Object::FindObjectsOfType(CLASS_GameObject, &objects, true);
        for (Object* object : objects)
            if (Object* live = Object::FindLoadedObjectByID(object->GetInstanceID()))
                DestroyObjectChecked(live);
        ScriptBehaviourTest::TearDown();
        // The physics world is taken down last, once the colliders that live in it have been
        // destroyed with their game objects.
        CleanupPhysics();
    }

    GameObject& MakeCollider(const char* name, const char* collider, const Vector3f& position)
    {
        // The component names form a list that ends at the null pointer.
        GameObject* gameObject = CreateGameObject(name, "Transform", collider, nullptr);
        gameObject->GetTransformPtr()->SetPosition(position);
        return *gameObject;
    }

    void AddScript(GameObject& gameObject, const char* className)
    {
        std::string error;
        // The assertion ends just this helper, not the test that called it.
        ASSERT_NE(nullptr, ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript(className), &error)) << error;
    }

    PhysicsManager* m_Physics = nullptr;
};

TEST_F(PhysicsBindingsTest, ScriptsQueryTheWorldAndSetColliders)
{
    // With its centre at z = 4.5, a near face half a unit closer lies at 4.0, which fits the 4.00
    // in the journal's first entry.
    MakeCollider("Target", "BoxCollider", Vector3f(0, 0, 4.5f));
    MakeCollider("Ignored", "BoxCollider", Vector3f(10, 0, 5)).SetLayer(2);
    MakeCollider("Capsule", "CapsuleCollider", Vector3f(-10, 0, 0));
    AddBehaviour("PhysicsProbe");
    // The probe does its work within this one frame, so the journal can be compared right after.
    Frame();
    EXPECT_EQ(Journal(), "long True 4.00 Target body True "
                         "zero False True "
                         "test True False "
                         "layer2 False 1 "
                         "empty True 0 "
                         "own True True "
                         "line False True 4.00 "
                         "gravity -2.00 "
                         "size 2.00 4.00 6.00 "
                         "bounds 3.00 "
                         "disabled False "
                         "capsule 3.00 0.25");
    // The script's new gravity is read from the native manager, so the setter is known to have
    // reached it.
    EXPECT_FLOAT_EQ(m_Physics->GetGravity().y, -2.0f);
}

TEST_F(PhysicsBindingsTest, EachSideOfACollisionSeesTheOtherWithTheNormalTurned)
{
    GameObject& a = MakeCollider("A", "SphereCollider", Vector3f(0, 0, 0));
    GameObject& b = MakeCollider("B", "SphereCollider", Vector3f(1, 0, 0));
    AddScript(a, "CollisionJournal");
    AddScript(b, "CollisionJournal");
    Frame();
    // The text is dropped so that the exact comparison below covers the dispatch alone.
    Journal();
    // The record is made by hand, so the result doesn't depend on the solver finding a contact.
    Collision record;
    record.events = 2;
    record.collider[0] = static_cast<Collider*>(a.FindComponentDerivedFrom(CLASS_Collider));
    record.collider[1] = static_cast<Collider*>(b.FindComponentDerivedFrom(CLASS_Collider));
    ContactPointRecord point;
    point.collider[0] = record.collider[0];
    point.collider[1] = record.collider[1];
    point.point = Vector3f(0.5f, 0, 0);
    // Stored once, pointing along +x: A, on side 0, is told 1 and B, on side 1, is told -1.
    point.normal = Vector3f(1, 0, 0);
    record.points.push_back(point);
    m_Physics->GetContactRecords().push_back(record);
    m_Physics->GetTriggerRecords().push_back({1, record.collider[0], record.collider[1]});
    // The dispatch runs with immediate destruction forbidden, and the flag is dropped right after
    // so that it doesn't leak into TearDown, which destroys objects.
    SetDestroyImmediateForbidden(true);
    m_Physics->DispatchReports();
    SetDestroyImmediateForbidden(false);
    // The trigger record was added second but is reported first, and each record gives two
    // messages, side 0 before side 1.
    EXPECT_EQ(Journal(), "A.Trigger B B.Trigger A A.Enter B B 1 1 True B.Enter A A 1 -1 True");
}
// A handler that takes no parameter is called with none: the engine makes no Collision for it.
TEST_F(PhysicsBindingsTest, AParameterlessCollisionHandlerGetsNoCollision)
{
    GameObject& a = MakeCollider("A", "SphereCollider", Vector3f(0, 0, 0));
    GameObject& b = MakeCollider("B", "SphereCollider", Vector3f(1, 0, 0));
    AddScript(a, "QuietCollisionJournal");
    AddScript(b, "QuietCollisionJournal");
    Frame();
    Journal();
    Collision record;
    record.events = 2;
    record.collider[0] = static_cast<Collider*>(a.FindComponentDerivedFrom(CLASS_Collider));
    record.collider[1] = static_cast<Collider*>(b.FindComponentDerivedFrom(CLASS_Collider));
    ContactPointRecord point;
    point.collider[0] = record.collider[0];
    point.collider[1] = record.collider[1];
    point.point = Vector3f(0.5f, 0, 0);
    point.normal = Vector3f(1, 0, 0);
    record.points.push_back(point);
    // Two equal records with two sides each make four handler calls.
    for (int i = 0; i < 2; ++i)
        m_Physics->GetContactRecords().push_back(record);
    SetDestroyImmediateForbidden(true);
    m_Physics->DispatchReports();
    SetDestroyImmediateForbidden(false);
    // The first entry carries no number and the other three carry 0.
    EXPECT_EQ(Journal(), "A.Enter B.Enter 0 A.Enter 0 B.Enter 0");
}

TEST_F(PhysicsBindingsTest, ScriptsSetAMeshCollidersMeshAndConvexSwitch)
{
    // Made without a mesh, which is why the journal starts with none.
    MakeCollider("Rock", "MeshCollider", Vector3f(0, 0, 0));
    AddBehaviour("MeshColliderProbe");
    Frame();
    EXPECT_EQ(Journal(), "none True same True down True Rock convex True cleared True False");
}
} // namespace
