#include "tests/Runtime/BaseClasses/ObjectTestClasses.h"

#include "Runtime/BaseClasses/EditorExtension.h"

namespace
{
void RegisterClass_TestCollider()
{
    if (Object::ClassIDToRecord(CLASS_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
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
    static std::vector<int> order;
    return order;
}

void EnsureObjectTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterMaximumClassID(221);
    // Registered out of id order: the registry walks them ascending. Box collider comes before its
    // base, which its register function registers first.
    Object::RegisterClassCallbacks(CLASS_BoxCollider, &RegisterClass_TestBoxCollider, &InitializeBoxCollider,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_Texture, &RegisterClass_TestTexture, &InitializeTexture, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_EditorExtension, &RegisterClass_EditorExtension, nullptr, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(CLASS_NamedObject, &RegisterClass_NamedObject, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_Collider, &RegisterClass_TestCollider, &InitializeCollider, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
}
