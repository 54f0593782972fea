/*
 * Brings up the script runtime for each binding test and gives the cases ways to call managed
 * fixture methods, read boxed results and pair native objects with managed wrappers. SetUp copies
 * the assemblies into a per-process project folder, points the engine at it, loads them through a
 * script manager and only then starts recording log entries. FixtureClass and EngineClass search
 * the loaded images; CallStatic builds on the first, MakeWrapper on the second and Connect on
 * MakeWrapper, so these need a finished SetUp. The log entries and the saved project folder are
 * file-wide state that SetUp clears and TearDown restores.
 */
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"

#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using namespace ScriptingTestRuntime;

std::vector<LoggedEntry> gLogged;

// The strings arrive by reference, so the entry stores copies that outlive the logging call; the
// parameters without a name are dropped.
void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int&,
                 int mode, int instanceID)
{
    gLogged.push_back(LoggedEntry{message, file, mode, instanceID});
}

const std::string& ProjectFolder()
{
    // The lambda runs once per process, on the first call, and later calls return the same path.
    // The process ID in the name, as in halvo-bindings-4711, keeps test processes that run side by
    // side out of each other's files.
    static const std::string folder = []
    {
        const std::string path =
            AppendPathName(testing::TempDir(), FormatString("halvo-bindings-%d", getpid()));
        CreateDirectory(path);
        CreateDirectory(AppendPathName(path, "Managed"));
        return path;
    }();
    return folder;
}

void CopyIntoManaged(const std::string& source, const std::string& name)
{
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, source)) << source;
    ASSERT_TRUE(
        WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(ProjectFolder(), "Managed/" + name)));
}

std::string gSavedProjectFolder;
} // namespace

// MonoManager and TimeManager are in the list because SetUp creates both by class ID.
BindingTest::BindingTest()
    : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                   {CLASS_GameObject, &RegisterClass_GameObject},
                   {CLASS_Component, &RegisterClass_Component},
                   {CLASS_Behaviour, &RegisterClass_Behaviour},
                   {CLASS_Transform, &RegisterClass_Transform},
                   {CLASS_TimeManager, &RegisterClass_TimeManager},
                   {CLASS_Camera, &RegisterClass_Camera},
                   {CLASS_MonoManager, &RegisterClass_MonoManager}})
{
}

void BindingTest::StartRuntime(void (*registerFixtureNatives)())
{
    if (Start() == nullptr)
        return;
    if (registerFixtureNatives != nullptr)
        registerFixtureNatives();
}

void BindingTest::SetUp()
{
    ManagerTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    for (const char* name : {"HalvoEngine.dll", "HalvoEngine.dll.mdb"})
        CopyIntoManaged(AppendPathName(ManagedFolder(), name), name);
    for (const char* name : {"HalvoBindingScripts.dll", "HalvoBindingScripts.dll.mdb"})
        CopyIntoManaged(FixtureAssemblyPath(name), name);
    gSavedProjectFolder = GetProjectFolder();
    // The assemblies were copied to the Managed folder below this path, so the switch has to come
    // before the reload.
    SetProjectFolder(ProjectFolder());
    m_Manager = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
    ASSERT_NE(m_Manager, nullptr);
    // The position in this list is the index for GetAssemblyImage: FixtureClass asks for 2, the
    // third name. Unused.dll is not copied into the folder, and the reload still has to succeed.
    m_Manager->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "HalvoBindingScripts.dll"});
    {
        LogCapture reload;
        ASSERT_EQ(MonoManager::kReloadSucceeded,
                  m_Manager->ReloadAssembly(m_Manager->BuildAssemblyLoadMask()));
    }
    m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    ASSERT_NE(m_Time, nullptr);
    // Entries left by the previous case go before the callback is installed, so a case starts with
    // an empty log.
    gLogged.clear();
    SetLogEntryCallback(&RecordEntry);
}

void BindingTest::TearDown()
{
    SetLogEntryCallback(nullptr);
    SetProjectFolder(gSavedProjectFolder);
    ManagerTest::TearDown();
    // The handles are freed after the base teardown, so the wrappers stay at their addresses while
    // the native objects connected to them go away.
    for (uint32_t pin : m_Pins)
        mono_gchandle_free(pin);
    m_Pins.clear();
}

MonoClass* BindingTest::FixtureClass(const char* name)
{
    MonoClass* klass = mono_class_from_name(m_Manager->GetAssemblyImage(2), "HalvoBindingTests", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

MonoClass* BindingTest::EngineClass(const char* name)
{
    MonoClass* klass = mono_class_from_name(m_Manager->GetEngineImage(), "HalvoEngine", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

MonoObject* BindingTest::CallStatic(const char* className, const char* methodName, void** args, int argCount)
{
    MonoClass* klass = FixtureClass(className);
    MonoMethod* method =
        klass != nullptr ? mono_class_get_method_from_name(klass, methodName, argCount) : nullptr;
    // The lookup uses the name and the argument count, so it cannot tell apart overloads with
    // equally many parameters.
    if (method == nullptr)
    {
        ADD_FAILURE() << "no fixture method " << className << "." << methodName;
        return nullptr;
    }
    MonoObject* exception = nullptr;
    // Each argument slot holds a pointer to the value for a value type and the object itself for a
    // reference type. A managed exception comes back through the last parameter instead of
    // unwinding through native code.
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
    return result;
}

int BindingTest::UnboxInt(MonoObject* boxed)
{
    EXPECT_NE(nullptr, boxed);
    return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : 0;
}

float BindingTest::UnboxFloat(MonoObject* boxed)
{
    EXPECT_NE(nullptr, boxed);
    return boxed != nullptr ? *static_cast<float*>(mono_object_unbox(boxed)) : 0.0f;
}

ScriptingObjectWrapper* BindingTest::MakeWrapper(MonoClass* klass, int instanceID, Object* cachedPtr)
{
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    EXPECT_NE(nullptr, wrapper);
    if (wrapper == nullptr)
        return nullptr;
    MonoClass* engineObject = EngineClass("Object");
    mono_field_set_value(wrapper, mono_class_get_field_from_name(engineObject, "instanceID"), &instanceID);
    // Mono takes the address of the value to store in a field, hence the pointer to the pointer.
    mono_field_set_value(wrapper, mono_class_get_field_from_name(engineObject, "nativeObject"), &cachedPtr);
    m_Pins.push_back(mono_gchandle_new(wrapper, 1));
    return reinterpret_cast<ScriptingObjectWrapper*>(wrapper);
}

ScriptingObjectWrapper* BindingTest::Connect(Object& object)
{
    MonoClass* klass = m_Manager->ClassIDToScriptingClass(object.GetClassID());
    EXPECT_NE(nullptr, klass);
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectWrapper* wrapper = MakeWrapper(klass, object.GetInstanceID(), &object);
    // The wrapper already holds the object's ID and address; this sets the link in the other
    // direction, from the object to its wrapper.
    object.SetCachedScriptingObject(wrapper);
    return wrapper;
}

const std::vector<LoggedEntry>& BindingTest::Logged() const
{
    return gLogged;
}

void BindingTest::ClearLogged()
{
    gLogged.clear();
}
