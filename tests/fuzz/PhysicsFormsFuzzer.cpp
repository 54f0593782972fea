// libFuzzer target for the stored forms of the physics manager, physic materials and the box, sphere and
// capsule colliders: the first byte picks the class, the rest is read as its data. Whatever the numbers
// (NaN, infinities, short layer matrices, negative sizes), loading, making the shapes, a fixed step and
// the queries neither crash nor hand the kit a non-finite value it would spread.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "core-math/Ray.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tests/fuzz/PhysicsFormsFuzzSetup.h"

namespace
{
PhysicsManager* gManager = nullptr;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Setup()
{
    fuzzsetup::InitializeFuzzerThread();
    RegisterClass_Object();
    RegisterClass_GameObject();
    RegisterClass_Transform();
    RegisterClass_PhysicsManager();
    RegisterClass_PhysicMaterial();
    RegisterClass_BoxCollider();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    Object::InitializeAllClasses();
    GetMessageHandler().BuildMessageTable();
    Collider::InitializeClass();
    BuildMessageHandlers();
    InitializePhysics();
    gManager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kPhysicsManager, gManager);
}

void Exercise()
{
    gManager->SimulateFixedStep();
    RaycastHitRecord hit = {};
    gManager->RaycastClosest(Ray(Vector3f(0, 5, -5), Normalize(Vector3f(0, -1, 1))), INFINITY, -1, hit);
    gManager->OverlapSphere(Vector3f(0, 0, 0), 2.0f, -1);
    physkit::Sdk* sdk = GetPhysicsKitSdk();
    for (int parameter : {1, 2, 3, 4, 7})
        Require(std::isfinite(sdk->getParameter(parameter)));
    Require(IsFinite(GetPhysicsScene()->getGravity()));
    Require(gManager->GetLayerCollisionMatrix().size() == 32u);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        Setup();
        ready = true;
    }
    if (size < 1)
        return 0;
    const int classID = kPhysicsFuzzClasses[data[0] % kPhysicsFuzzClassCount];
    dynamic_array<uint8_t> bytes(kMemTempOverflow);
    bytes.assign(data + 1, data + size);
    if (classID == CLASS_PhysicsManager)
    {
        ReadObjectFromVector(*gManager, bytes);
        gManager->PostLoad(0);
        Exercise();
        return 0;
    }
    if (classID == CLASS_PhysicMaterial)
    {
        Object* material = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
        ReadObjectFromVector(*material, bytes);
        material->PostLoad(0);
        gManager->SetDefaultMaterial(static_cast<PhysicMaterial*>(material));
        Exercise();
        gManager->SetDefaultMaterial(PPtr<PhysicMaterial>());
        DestroySingleObject(material);
        return 0;
    }
    Halvo::GameObject* gameObject = CreateGameObject("Fuzzed", "Transform", nullptr);
    std::string error;
    Halvo::Component* collider = AddComponent(*gameObject, classID, nullptr, &error);
    if (collider != nullptr)
    {
        // The reading keeps the component's own game object reference out of the fuzzed bytes' reach.
        Halvo::GameObject* owner = collider->GetGameObjectPtr();
        ReadObjectFromVector(*collider, bytes, kCopyThroughMemory);
        Require(collider->GetGameObjectPtr() == owner);
        collider->PostLoad(8);
        gameObject->GetTransformPtr()->SetLocalScale(Vector3f(2, 0, -1));
        Exercise();
    }
    DestroyObjectChecked(gameObject);
    return 0;
}
