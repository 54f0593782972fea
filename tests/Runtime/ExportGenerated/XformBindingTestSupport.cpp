/*
 * Implements the fixture that the transform, math and camera binding tests build on. SetUp
 * registers the extra native classes before the base fixture starts, then creates a render manager
 * with a fixed window. Objects made through Make are remembered by instance ID and destroyed in
 * TearDown before the base fixture goes. The other helpers invoke managed methods for their
 * exceptions and count registered natives.
 */
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

#include <mono/metadata/class.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

void XformBindingTest::SetUp()
{
    // Before the binding fixture loads the assemblies, so these classes find their managed classes too.
    RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                         {CLASS_Light, &RegisterClass_Light},
                         {CLASS_Texture, &RegisterClass_Texture},
                         {CLASS_RenderTexture, &RegisterClass_RenderTexture},
                         {CLASS_RenderManager, &RegisterClass_RenderManager}});
    BindingTest::SetUp();
    m_RenderManager = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
    // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so tests can use
    // m_RenderManager without a check.
    ASSERT_NE(nullptr, m_RenderManager);
    m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
}

// IDs are kept instead of pointers, so an object that a test has already destroyed is simply not
// found and is skipped.
void XformBindingTest::TearDown()
{
    // Children first: the last made goes first.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = Object::FindLoadedObjectByID(*it))
            DestroyObjectChecked(object);
    m_Made.clear();
    BindingTest::TearDown();
}

std::string XformBindingTest::Raised(const char* className, const char* methodName,
                                     std::initializer_list<void*> args)
{
    // Room for ten arguments, with no check for more. The count also selects the overload, since
    // the method is looked up by name and number of parameters.
    void* values[10] = {};
    int count = 0;
    for (void* arg : args)
        values[count++] = arg;
    MonoMethod* method = mono_class_get_method_from_name(FixtureClass(className), methodName, count);
    EXPECT_NE(nullptr, method) << methodName;
    if (method == nullptr)
        return "";
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, values, &exception);
    return exception != nullptr ? ScriptingTestRuntime::ClassFullName(mono_object_get_class(exception)) : "";
}

Halvo::GameObject* XformBindingTest::Make(const char* name, const char* component)
{
    Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", component, nullptr);
    EXPECT_NE(nullptr, gameObject);
    if (gameObject != nullptr)
        m_Made.push_back(gameObject->GetInstanceID());
    return gameObject;
}

// Dereferences the result unchecked, so the object must have a component of exactly this type;
// Make adds one.
Transform& XformBindingTest::TransformOf(Halvo::GameObject& gameObject)
{
    return *gameObject.QueryComponentExactType<Transform>();
}

size_t XformBindingTest::CountNatives(const char* prefix)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    size_t matching = 0;
    // Compares only the prefix's length, so an empty prefix counts all the entries.
    for (size_t i = 0; i < count; ++i)
        matching += std::strncmp(entries[i].name, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
    return matching;
}
