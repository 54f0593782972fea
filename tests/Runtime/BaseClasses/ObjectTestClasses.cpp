/*
 * Registers a small set of engine class ids against the test classes and records the order in
 * which their initialize callbacks run. A derived class's register function looks up its base's
 * record first and registers the base when it is missing, so the chain holds whichever class is
 * reached first. The callbacks append to one vector shared through InitializedClassOrder.
 */
#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

#include "Runtime/BaseClasses/EditorExtension.h"
#include "tests/ClassRegistration.h"

namespace
{
void RegisterClass_TestCollider()
{
    if (Object::ClassIDToRecord(CLASS_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    // The last argument marks the class abstract and goes together with ProduceAbstractObject; the
    // two concrete classes pass false and a real factory.
    Object::RegisterClass(CLASS_Collider, CLASS_EditorExtension, "Collider", sizeof(TestCollider),
                          &ProduceAbstractObject, true);
}

void RegisterClass_TestBoxCollider()
{
    if (Object::ClassIDToRecord(CLASS_Collider) == nullptr)
        RegisterClass_TestCollider();
    Object::RegisterClass(CLASS_BoxCollider, CLASS_Collider, "BoxCollider", sizeof(TestBoxCollider),
                          &ProduceObject<TestBoxCollider>, false);
}

void RegisterClass_TestTexture()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Texture, CLASS_NamedObject, "Texture", sizeof(TestTexture),
                          &ProduceObject<TestTexture>, false);
}

void InitializeTexture()
{
    InitializedClassOrder().push_back(CLASS_Texture);
}
void InitializeBoxCollider()
{
    InitializedClassOrder().push_back(CLASS_BoxCollider);
}
void InitializeCollider()
{
    InitializedClassOrder().push_back(CLASS_Collider);
}
} // namespace

std::vector<int>& InitializedClassOrder()
{
    // Built on first use, so a callback can append before a test has asked for the list.
    static std::vector<int> order;
    return order;
}

// The three engine base classes are listed without an initialize callback, so their ids do not
// appear in InitializedClassOrder.
void EnsureObjectTestClasses()
{
    // Registered out of id order: the registry walks them ascending. Box collider comes before its
    // base, which its register function registers first.
    RegisterTestClasses({{CLASS_BoxCollider, &RegisterClass_TestBoxCollider, &InitializeBoxCollider},
                         {CLASS_Texture, &RegisterClass_TestTexture, &InitializeTexture},
                         {CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_NamedObject, &RegisterClass_NamedObject},
                         {CLASS_Collider, &RegisterClass_TestCollider, &InitializeCollider}});
}
