/*
 * Builds the world the object binding tests run in and carries their calls into Mono and back. A
 * test makes native objects with the Make and Add helpers, turns them into managed arguments with
 * Wrap, Text or TypeOf, passes them to Call, and reads the outcome with NativeOf, StringOf and
 * their kin. SetUp extends the base fixture's world, so it runs after the base, and TearDown
 * clears its own state before the base's. Helpers that return a value report trouble with EXPECT
 * or ADD_FAILURE, since gtest's ASSERT needs a void function.
 */
#include "tests/Runtime/ExportGenerated/ObjectBindingFixture.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

using namespace ScriptingTestRuntime;

void ObjectBindingTest::SetUp()
{
    ScriptBehaviourTest::SetUp();
    // The primitives' parts, and the tags the cases name.
    RegisterTestClasses({&RegisterClass_MeshFilter, &RegisterClass_Mesh, &RegisterClass_Collider,
                         &RegisterClass_BoxCollider, &RegisterClass_SphereCollider, &RegisterClass_CapsuleCollider,
                         &RegisterClass_MeshCollider, &RegisterClass_Renderer, &RegisterClass_MeshRenderer,
                         &RegisterClass_Material});
    // The base SetUp ran before the classes above were registered, so the table from class IDs to
    // script classes is built again to take them in.
    m_Mono->RebuildClassIDToScriptingClass();
    RegisterDefaultTagsAndLayers();
    // The list outlives a single test; clearing it at both ends lets a test count its entries from
    // zero.
    ClearDontDestroyOnLoadList();
}

void ObjectBindingTest::TearDown()
{
    ClearDontDestroyOnLoadList();
    ScriptBehaviourTest::TearDown();
}

CallOutcome ObjectBindingTest::Call(const char* method, std::initializer_list<void*> args)
{
    CallOutcome outcome;
    MonoClass* calls = FixtureClass("ObjectCalls");
    // The lookup goes by name and parameter count, so two overloads with equally many parameters
    // can't be told apart here.
    MonoMethod* m = calls != nullptr ? mono_class_get_method_from_name(calls, method, static_cast<int>(args.size()))
                                     : nullptr;
    if (m == nullptr)
    {
        ADD_FAILURE() << "no fixture call " << method;
        return outcome;
    }
    // Mono takes a reference argument as the object pointer itself and a value argument as the
    // address of the value, so callers pass Wrap(x) but &f for a float.
    std::vector<void*> values(args);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(m, nullptr, values.data(), &exception);
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
    // The fixture methods hand a caught exception back as their result, so an exception object
    // here is the outcome; one that escapes the invoke fails the expectation above.
    if (result != nullptr && mono_object_isinst(result, mono_get_exception_class()) != nullptr)
    {
        outcome.exception = ClassFullName(mono_object_get_class(result));
        outcome.message = ExceptionMessage(result);
    }
    else
        outcome.value = result;
    return outcome;
}

Halvo::GameObject& ObjectBindingTest::MakeGameObject(const char* name, Halvo::GameObject* parent)
{
    Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    EXPECT_NE(nullptr, gameObject);
    if (parent != nullptr)
        gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
    return *gameObject;
}

Halvo::Component* ObjectBindingTest::AddEngineComponent(Halvo::GameObject& gameObject, int classID)
{
    std::string error;
    Halvo::Component* component = AddComponent(gameObject, classID, nullptr, &error);
    EXPECT_NE(nullptr, component) << error;
    return component;
}

MonoBehaviour* ObjectBindingTest::AddScript(Halvo::GameObject& gameObject, const char* className)
{
    std::string error;
    MonoBehaviour* behaviour =
        dynamic_cast<MonoBehaviour*>(ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript(className), &error));
    EXPECT_NE(nullptr, behaviour) << error;
    return behaviour;
}

MonoObject* ObjectBindingTest::Wrap(Object* object)
{
    return reinterpret_cast<MonoObject*>(WrapObjectForScripts(object));
}

MonoString* ObjectBindingTest::Text(const char* text)
{
    return text != nullptr ? mono_string_new(mono_domain_get(), text) : nullptr;
}

MonoReflectionType* ObjectBindingTest::TypeOf(const char* engineClass)
{
    MonoClass* klass = mono_class_from_name(m_Mono->GetEngineImage(), "HalvoEngine", engineClass);
    EXPECT_NE(nullptr, klass) << engineClass;
    return klass != nullptr ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}

MonoReflectionType* ObjectBindingTest::FixtureTypeOf(const char* className)
{
    MonoClass* klass = FixtureClass(className);
    EXPECT_NE(nullptr, klass) << className;
    return klass != nullptr ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}

Object* ObjectBindingTest::NativeOf(MonoObject* wrapper)
{
    return WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(wrapper));
}

std::string ObjectBindingTest::StringOf(MonoObject* value)
{
    EXPECT_NE(nullptr, value);
    return value != nullptr ? ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(value)) : "";
}

bool ObjectBindingTest::BoolOf(MonoObject* value)
{
    EXPECT_NE(nullptr, value);
    // A boxed bool: the value sits behind the object header and must be unboxed; a null result
    // reads as false after the failed expectation.
    return value != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(value)) != 0;
}

int ObjectBindingTest::IntOf(MonoObject* value)
{
    EXPECT_NE(nullptr, value);
    return value != nullptr ? *static_cast<int*>(mono_object_unbox(value)) : 0;
}

std::vector<Object*> ObjectBindingTest::ElementsOf(MonoObject* array)
{
    std::vector<Object*> elements;
    EXPECT_NE(nullptr, array);
    MonoArray* managed = reinterpret_cast<MonoArray*>(array);
    // The null test comes first in the condition, so the size is not read from a null array; the
    // result is then empty and the failed expectation above marks it.
    for (uintptr_t i = 0; array != nullptr && i < GetScriptingArraySize(managed); ++i)
        elements.push_back(NativeOf(GetScriptingArrayObjectElement(managed, i)));
    return elements;
}

std::string ObjectBindingTest::ElementClassOf(MonoObject* array)
{
    return array != nullptr ? ClassFullName(mono_class_get_element_class(mono_object_get_class(array))) : "";
}

int ObjectBindingTest::GameObjectCount()
{
    // The search answers how many it found, so no output array is needed.
    return Object::FindObjectsOfType(CLASS_GameObject, nullptr, false);
}
