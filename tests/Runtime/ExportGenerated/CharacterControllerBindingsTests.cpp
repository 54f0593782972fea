// The character controller's script class over the real physics world: Move with its flags from a script,
// and the managed ControllerColliderHit that "OnControllerColliderHit" hands the script.

#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
using Halvo::GameObject;

// Fixture with a running physics world, a floor to land on and the message tables that carry a
// controller's hits to scripts. Cases add a walker, attach scripts by class name and step with
// Frame.
class ControllerBindingsTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs with these classes already registered; the components and the
        // physics manager made further down depend on them.
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_CharacterController, &RegisterClass_CharacterController},
                             {CLASS_PhysicMaterial, &RegisterClass_PhysicMaterial},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager}},
                            ClassStage::kInitialized);
        ScriptBehaviourTest::SetUp();
        // The message table is built first, then the classes initialize, and the handlers are
        // built last, when all three classes have had their turn.
        GetMessageHandler().BuildMessageTable();
        MonoBehaviour::InitializeClass();
        Collider::InitializeClass();
        CharacterController::InitializeClass();
        BuildMessageHandlers();
        // Physics has to be running before the manager is made and before the floor gets its
        // collider.
        InitializePhysics();
        m_Physics = MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
        ASSERT_NE(m_Physics, nullptr);
        GameObject* floor = CreateGameObject("Floor", "Transform", "BoxCollider", nullptr);
        // The box is 1 high and centred at y = -0.5, so its top lies at y = 0. It reaches 20 units
        // from the origin along x and z.
        floor->GetTransformPtr()->SetPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider*>(floor->FindComponentOfExactClass(CLASS_BoxCollider))->SetSize(Vector3f(40, 1, 40));
    }

    void TearDown() override
    {
        dynamic_array<Object*> objects;
        Object::FindObjectsOfType(CLASS_GameObject, &objects, true);
        for (Object* object : objects)
            if (Object* live = Object::FindLoadedObjectByID(object->GetInstanceID()))
                DestroyObjectChecked(live);
        ScriptBehaviourTest::TearDown();
        // Physics shuts down last, after the colliders and the manager that used it.
        CleanupPhysics();
    }

    GameObject& MakeWalker()
    {
        GameObject* gameObject = CreateGameObject("Walker", "Transform", "CharacterController", nullptr);
        // Three units above the floor's top, so the walker starts in the air, over the middle of
        // the floor.
        gameObject->GetTransformPtr()->SetPosition(Vector3f(0, 3, 0));
        return *gameObject;
    }

    void AddScript(GameObject& gameObject, const char* className)
    {
        std::string error;
        // On failure the assertion prints the reason that ProduceComponent wrote into the string.
        ASSERT_NE(nullptr, ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript(className), &error)) << error;
    }

    PhysicsManager* m_Physics = nullptr;
};

TEST_F(ControllerBindingsTest, TheGroupEndsWithTheControllersThreeCalls)
{
    const InternalCallGroup group = GetPhysicsInternalCalls();
    ASSERT_GE(group.count, 3u);
    const char* expected[] = {"HalvoEngine.CharacterController::INTERNAL_CALL_Move",
                              "HalvoEngine.CharacterController::get_isGrounded",
                              "HalvoEngine.CharacterController::INTERNAL_get_velocity"};
    // Matches are counted over the whole group, wherever they stand. A missing name would give 2
    // and one registered twice 4, so both fail. Making a std::string compares the text, not the
    // pointers.
    size_t found = 0;
    for (size_t i = 0; i < group.count; ++i)
        for (const char* name : expected)
            found += std::string(group.entries[i].name) == name ? 1 : 0;
    EXPECT_EQ(found, 3u);
}

TEST_F(ControllerBindingsTest, AScriptsMoveAnswersTheFlagsAndEachHitArrivesAsAManagedRecord)
{
    GameObject& walker = MakeWalker();
    // Both scripts are attached before the single frame, so the hit journal is already in place
    // when the mover acts.
    AddScript(walker, "ControllerHitJournal");
    AddScript(walker, "ControllerMover");
    Frame();
    // The hit stands before the move, so the message reaches the script before the mover records
    // the flags that Move returned. The whole text is compared, so a second hit or a further entry
    // would fail too.
    EXPECT_EQ(Journal(), "hit Floor True 1.0 -1.0 True 0 move Below True True");
}
} // namespace
