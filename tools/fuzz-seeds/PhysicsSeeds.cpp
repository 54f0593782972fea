/*
 * Turns the default object of each class in kPhysicsFuzzClasses into one file, "class-" plus its
 * index. Classes must be registered and initialised before the loop creates objects, and the first
 * failure ends the run, leaving the files already written.
 */
#include "tools/fuzz-seeds/PhysicsSeeds.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/fuzz/PhysicsFormsFuzzSetup.h"
#include "tools/fuzz-seeds/SeedFile.h"

bool WritePhysicsSeeds(const std::string& folder)
{
    if (Object::ClassIDToRecord(CLASS_Object) == nullptr)
        RegisterClass_Object();
    RegisterClass_PhysicsManager();
    RegisterClass_PhysicMaterial();
    RegisterClass_BoxCollider();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    Object::InitializeAllClasses();
    for (int i = 0; i < kPhysicsFuzzClassCount; ++i)
    {
        Object* object = Object::CreateByClassID(kPhysicsFuzzClasses[i], 0, kMemBaseObject, CreateAndRegister);
        if (object == nullptr)
            return false;
        // The flag choice relies on the table's order: indices 0 and 1 are written with no flags,
        // so colliders have to start at index 2.
        dynamic_array<uint8_t> data(kMemTempOverflow);
        // Colliders are read without their game object reference, as the fuzzer reads them.
        const bool written = WriteObjectToVector(*object, data, i >= 2 ? kCopyThroughMemory : 0u);
        // Destroyed before the result is checked, so a failed write does not leak the object.
        DestroySingleObject(object);
        if (!written)
            return false;
        // The index is the selector, so class-2 starts with byte 2; reordering the table changes
        // what existing seeds mean.
        std::vector<uint8_t> bytes(1, static_cast<uint8_t>(i));
        bytes.insert(bytes.end(), data.begin(), data.end());
        if (!WriteSeedFile(folder, "class-" + std::to_string(i), bytes))
            return false;
    }
    return true;
}
