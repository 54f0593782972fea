#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
// Private to this file; tests read it through Logged and HasLogged.
std::vector<ScriptLogEntry> gLogged;

// The strings are copied into the entry, since they arrive by reference and the entry outlives the
// call.
void RecordEntry(const std::string& message, std::string& stackTrace, std::string&, int, std::string& file,
                 int& line, int mode, int instanceID)
{
    gLogged.push_back(ScriptLogEntry{message, mode, instanceID, stackTrace, file, line});
}

// Two readings always differ by zero, so real elapsed time cannot leak into a test; time is
// stepped by Frame instead.
uint64_t FixedTicks()
{
    return 1000;
}

// Indexed by engine message, so the order must match the enum behind kScriptStart and its
// neighbours. Start and Main stand here twice, at 4 and 5 and again at 10 and 11, because Bind
// treats the plain and the coroutine forms as separate messages.
const char* const kMessageNames[kEngineMessageBase] = {
    "Update",  "LateUpdate", "FixedUpdate",   "Awake",        "Start",          "Main",
    "OnRenderObject", "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main",
    "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate", "OnSerializeNetworkView",
    "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead"};

// Mono's lookup by name covers one class only, so the parents are walked here and the most derived
// match wins. A parameter count of -1 accepts any number. A null class gives null.
MonoMethod* FindInHierarchy(MonoClass* klass, const char* name, int parameterCount)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        MonoMethod* method = mono_class_get_method_from_name(current, name, parameterCount);
        if (method != nullptr)
            return method;
    }
    return nullptr;
}

// The script asset stand-in: a class and the message table built from its methods by name.
class FixtureScript : public EditorExtension
{
public:
    explicit FixtureScript(MemoryLabel label) : EditorExtension(label) {}
    // Behaviours refer to their script, so they are released by its ID when it goes.
    ~FixtureScript() override { ReleaseBehavioursOfScript(GetInstanceID()); }
    int GetClassID() const override { return CLASS_MonoScript; }

    // Needs a MonoManager with its assemblies loaded, since the common classes and the method
    // registry come from there. It can be called again with another class: every field is written
    // anew.
    void Bind(MonoClass* klass, int order)
    {
        scriptClass = klass;
        executionOrder = order;
        // Starts from an all-null table, so a new binding keeps nothing of the old one and a
        // script without a class still has a full set of engine entries.
        methods.assign(kEngineMessageBase, nullptr);
        MonoManager& manager = *GetMonoManagerPtr();
        const CommonScriptingClasses& common = manager.GetCommonClasses();
        // 4 means no class, 0 a MonoBehaviour, 1 a ScriptableObject and 2 any other class. The
        // false argument leaves interfaces out of the test.
        scriptType = klass == nullptr ? 4
                     : mono_class_is_subclass_of(klass, common.monoBehaviour, false) ? 0
                     : mono_class_is_subclass_of(klass, common.scriptableObject, false) ? 1
                                                                                       : 2;
        if (klass == nullptr)
            return;
        for (int i = 0; i < kEngineMessageBase; ++i)
        {
            // The two filter messages are looked up with two parameters and the others with none,
            // so an Update that takes an argument is not found.
            const int parameters = i == kScriptRenderImageFilter || i == kScriptAudioFilterRead ? 2 : 0;
            MonoMethod* method = FindInHierarchy(klass, kMessageNames[i], parameters);
            if (method == nullptr)
                continue;
            MonoType* returnType = mono_signature_get_return_type(mono_method_signature(method));
            // Only a return type of exactly IEnumerator counts; a class that implements it does
            // not. If the common class is missing, no method counts as a coroutine.
            const bool coroutine =
                common.iEnumerator != nullptr && mono_class_from_mono_type(returnType) == common.iEnumerator;
            // Leaves the plain entry null for a Start or Main that returns IEnumerator. The other
            // entry of the same name has no such test and still receives the method.
            if (coroutine && (i == kScriptStart || i == kScriptMain))
                continue;
            methods[i] = manager.GetScriptingMethodRegistry().GetMethod(method);
        }
        // Engine messages that reach scripts, once numbered: the method of that name with at most one
        // parameter, at kEngineMessageBase + index.
        for (const MessageIdentifier* identifier : GetRegisteredMessageIdentifiers())
        {
            // A message without a number has a negative index, which would land among the engine
            // entries.
            if (identifier->messageIndex < 0 || !identifier->ReachesScripts())
                continue;
            // Any parameter count is accepted here and checked afterwards. A method with two or
            // more parameters ends the search for this message: a base class is not tried after
            // it.
            MonoMethod* method = FindInHierarchy(klass, identifier->name, -1);
            if (method == nullptr || mono_signature_get_param_count(mono_method_signature(method)) > 1)
                continue;
            // Index 3 goes to kEngineMessageBase + 3, so the table must hold at least
            // kEngineMessageBase + 4 entries.
            const size_t entry = static_cast<size_t>(kEngineMessageBase + identifier->messageIndex);
            // Identifiers may come in any order, so the table grows only when needed, and gaps
            // stay null.
            if (methods.size() <= entry)
                methods.resize(entry + 1, nullptr);
            methods[entry] = manager.GetScriptingMethodRegistry().GetMethod(method);
        }
    }

    MonoClass* scriptClass = nullptr;
    // Stays -1 until Bind has run.
    int scriptType = -1;
    int executionOrder = 0;
    // A null entry means that the class has no usable method for that message.
    std::vector<ScriptingMethod*> methods;
};

// Lets behaviour code read a FixtureScript without knowing its type. It holds no state, so one
// instance serves every test.
class FixtureScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        // An object of another type is refused, and the view is left untouched.
        FixtureScript* script = dynamic_cast<FixtureScript*>(&object);
        if (script == nullptr)
            return false;
        view.scriptClass = script->scriptClass;
        view.scriptType = script->scriptType;
        // The view borrows the script's own array, so the pointer holds only until the script is
        // bound again or destroyed.
        view.methods = script->methods.data();
        view.methodCount = static_cast<int>(script->methods.size());
        view.executionOrder = script->executionOrder;
        view.scriptName = script->GetName();
        view.className = script->scriptClass != nullptr ? mono_class_get_name(script->scriptClass) : "";
        view.nameSpace = script->scriptClass != nullptr ? mono_class_get_namespace(script->scriptClass) : "";
        return true;
    }
    ScriptingMethod* FindMethodByName(Object& object, const char* name) override
    {
        FixtureScript* script = dynamic_cast<FixtureScript*>(&object);
        if (script == nullptr || script->scriptClass == nullptr)
            return nullptr;
        // Searches the class itself rather than the message table, so methods that are no engine
        // message are found too, whatever their parameters.
        MonoMethod* method = FindInHierarchy(script->scriptClass, name, -1);
        return method != nullptr ? GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(method) : nullptr;
    }
};

FixtureScriptReader gReader;

// Uses the class ID of the script asset, so MakeScript gets a FixtureScript when it creates a
// CLASS_MonoScript object.
void RegisterClass_FixtureScript()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_EditorExtension, "MonoScript", sizeof(FixtureScript),
                          &ProduceObject<FixtureScript>, false);
}

// Reads the native pointer stored inside the managed object at the wrapper's offset. The result
// can be null, and the host functions check it before use.
MonoBehaviour* NativeOf(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return *reinterpret_cast<MonoBehaviour**>(reinterpret_cast<char*>(wrapper) +
                                               GetScriptingWrapperCachedPtrOffset());
}

void HostDisable(MonoObject* wrapper)
{
    if (MonoBehaviour* behaviour = NativeOf(wrapper))
        behaviour->SetEnabled(false);
}

// The scripts' Destroy: the game object's behaviours are disabled at once, the objects go at the next pass.
void HostDestroyGameObject(MonoObject* wrapper)
{
    MonoBehaviour* behaviour = NativeOf(wrapper);
    Halvo::GameObject* gameObject = behaviour != nullptr ? behaviour->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    // The count is read on each pass, and components that are not behaviours are passed over.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (Behaviour* each = dynamic_cast<Behaviour*>(gameObject->GetComponentAtIndex(i)))
            each->SetEnabled(false);
    }
    // A delay of zero still queues the object, so the calling script can finish on a live object.
    DestroyObjectDelayed(gameObject, 0.0f);
}

// The game object is destroyed before the call returns, so the behaviour pointer must not be used
// after it.
void HostDestroyGameObjectImmediate(MonoObject* wrapper)
{
    MonoBehaviour* behaviour = NativeOf(wrapper);
    if (behaviour != nullptr && behaviour->GetGameObjectPtr() != nullptr)
        DestroyObjectChecked(behaviour->GetGameObjectPtr());
}

// Gives the script null when its wrapper has no native behaviour.
MonoObject* HostStartCoroutine(MonoObject* wrapper, MonoObject* routine)
{
    MonoBehaviour* behaviour = NativeOf(wrapper);
    return behaviour != nullptr ? StartCoroutineManaged(*behaviour, routine) : nullptr;
}

// The UTF-8 name is a temporary that lives until InvokeDelayed returns.
void HostInvokeRepeating(MonoObject* wrapper, MonoString* name, float time, float rate)
{
    MonoBehaviour* behaviour = NativeOf(wrapper);
    if (behaviour != nullptr)
        InvokeDelayed(*behaviour, ScriptingStringToUTF8(name).c_str(), time, rate);
}

using ScriptingTestRuntime::CopyIntoManaged;
using ScriptingTestRuntime::ProjectFolder;
} // namespace

ScriptBehaviourTest::ScriptBehaviourTest()
    : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                   {CLASS_GameObject, &RegisterClass_GameObject},
                   {CLASS_Component, &RegisterClass_Component},
                   {CLASS_Behaviour, &RegisterClass_Behaviour},
                   {CLASS_Transform, &RegisterClass_Transform},
                   {CLASS_Camera, &RegisterClass_Camera},
                   {CLASS_TimeManager, &RegisterClass_TimeManager},
                   {CLASS_DelayedCallManager, &RegisterClass_DelayedCallManager},
                   {CLASS_MonoManager, &RegisterClass_MonoManager},
                   {CLASS_MonoScript, &RegisterClass_FixtureScript},
                   {CLASS_MonoBehaviour, &RegisterClass_MonoBehaviour}})
{
}

void ScriptBehaviourTest::SetUp()
{
    ManagerTest::SetUp();
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    // Internal calls belong to the runtime, which outlives a single test, so registering them once
    // per process is enough.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        // The string must match the namespace, class and method declared in managed code, and it
        // must be known before a script first calls the method.
        mono_add_internal_call("HalvoTests.Host::Disable", reinterpret_cast<void*>(&HostDisable));
        mono_add_internal_call("HalvoTests.Host::DestroyGameObject", reinterpret_cast<void*>(&HostDestroyGameObject));
        mono_add_internal_call("HalvoTests.Host::DestroyGameObjectImmediate",
                               reinterpret_cast<void*>(&HostDestroyGameObjectImmediate));
        mono_add_internal_call("HalvoTests.Host::InvokeRepeating", reinterpret_cast<void*>(&HostInvokeRepeating));
        mono_add_internal_call("HalvoTests.Host::StartCoroutine", reinterpret_cast<void*>(&HostStartCoroutine));
        CopyIntoManaged(AppendPathName(ScriptingTestRuntime::ManagedFolder(), "HalvoEngine.dll"), "HalvoEngine.dll");
    }
    // Assemblies listed before SetUp runs are kept; the default is added only to an empty list.
    if (m_ScriptAssemblies.empty())
        m_ScriptAssemblies.push_back(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"));
    // Two names come first, so the first script assembly has index 2, where FixtureClassIn looks.
    // A second one would be at 3 and has to be reached another way.
    std::vector<std::string> names{"HalvoEngine.dll", "Unused.dll"};
    for (const std::string& path : m_ScriptAssemblies)
    {
        const std::string name = GetLastPathNameComponent(path);
        // Once per process: every load of a name reads the same file.
        if (!IsFileCreated(AppendPathName(ProjectFolder(), "Managed/" + name)))
        {
            CopyIntoManaged(path, name);
            // Mono keeps debug symbols beside the assembly under its full name plus .mdb; they
            // supply files and lines for stack traces.
            if (IsFileCreated(path + ".mdb"))
                CopyIntoManaged(path + ".mdb", name + ".mdb");
        }
        names.push_back(name);
    }
    CreateBehaviourManagers();
    // Set before the TimeManager is made, so no reading of the real clock gets into it.
    SetMachTickSourceOverride(&FixedTicks);
    SetProjectFolder(ProjectFolder());
    m_Mono = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
    ASSERT_NE(m_Mono, nullptr);
    // The names go in before the load mask is built from them.
    m_Mono->SetAssemblyNames(names);
    ASSERT_EQ(m_Mono->ReloadAssembly(m_Mono->BuildAssemblyLoadMask()), MonoManager::kReloadSucceeded);
    m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    m_Calls = MakeManager<DelayedCallManager>(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
    ASSERT_NE(m_Time, nullptr);
    ASSERT_NE(m_Calls, nullptr);
    m_Now = 1.0;
    m_Time->SetTime(m_Now);
    // The reader is in place before the host and before any script or behaviour is made.
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    // The text is dropped; the call is made for its effect on the managed journal.
    Journal();
    // Emptied just before recording begins, so entries from SetUp or an earlier test do not count.
    gLogged.clear();
    SetLogEntryCallback(&RecordEntry);
}

void ScriptBehaviourTest::TearDown()
{
    // Recording stops first, so what the destruction below logs stays out of the list.
    SetLogEntryCallback(nullptr);
    // Everything the test made goes before the managers.
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, true);
    for (Object* object : objects)
    {
        Halvo::GameObject* gameObject = dynamic_cast<Halvo::GameObject*>(Object::FindLoadedObjectByID(object->GetInstanceID()));
        if (gameObject != nullptr)
            DestroyObjectChecked(gameObject);
    }
    objects.clear();
    // Behaviours on game objects went with their owners; this pass takes those that are left. It
    // comes before the scripts, whose destructor releases behaviours still bound to them.
    Object::FindObjectsOfType(CLASS_MonoBehaviour, &objects, true);
    for (Object* object : objects)
        DestroySingleObject(object);
    objects.clear();
    Object::FindObjectsOfType(CLASS_MonoScript, &objects, true);
    for (Object* object : objects)
        DestroySingleObject(object);
    // Destroying objects can queue releases and let go of coroutines, so both queues are emptied
    // while the Mono manager still exists.
    RunQueuedMainThreadReleases();
    DrainReleasedCoroutines();
    // The host and the reader go only after the last behaviour and script.
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    SetMachTickSourceOverride(nullptr);
    ManagerTest::TearDown();
    // Created before the other managers in SetUp, and destroyed after them here.
    DestroyBehaviourManagers();
}

// A class name that the test assembly lacks still gives a script, bound to no class and so of type
// 4.
Object* ScriptBehaviourTest::MakeScript(const char* className, int executionOrder)
{
    return MakeScriptOfClass(FixtureClass(className), className, executionOrder);
}

// Takes the class and the name separately, so a script can have a null class or a name that
// differs from its class. The script stays registered until TearDown finds it.
Object* ScriptBehaviourTest::MakeScriptOfClass(MonoClass* klass, const char* name, int executionOrder)
{
    FixtureScript* script = static_cast<FixtureScript*>(
        Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->SetName(name);
    script->Bind(klass, executionOrder);
    return script;
}

Halvo::GameObject& ScriptBehaviourTest::NewGameObject(const char* name)
{
    Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
        Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister));
    InitNewGameObject(*gameObject, name);
    return *gameObject;
}

// Each call makes a new game object named after the class, and a new script. The result is null
// when the component could not be made.
MonoBehaviour* ScriptBehaviourTest::AddBehaviour(const char* className, Halvo::GameObject** gameObject)
{
    Halvo::GameObject& owner = NewGameObject(className);
    // Handed out before the component is added, so the caller has the game object even if that
    // fails.
    if (gameObject != nullptr)
        *gameObject = &owner;
    std::string error;
    Halvo::Component* component = ProduceComponent(owner, CLASS_MonoBehaviour, MakeScript(className), &error);
    return dynamic_cast<MonoBehaviour*>(component);
}

// Runs one frame in a fixed order: startup calls, updates, delayed calls, late updates, delayed
// calls again, end-of-frame calls, then the releases. Fixed updates are not run here.
void ScriptBehaviourTest::Frame()
{
    // SetUp leaves the time at 1.0, so the first frame runs at about 1.1 and the second at about
    // 1.2.
    m_Now += 0.1;
    m_Time->Update();
    // Comes after the manager's own update, so the frame sees m_Now and not a time worked out from
    // ticks.
    m_Time->SetTime(m_Now);
    m_Calls->Update(kRunStartupFrame);
    GetBehaviourManager().Update();
    m_Calls->Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    // The same mode runs a second time, so the late updates are also followed by a pass over
    // delayed calls.
    m_Calls->Update(kRunDynamicFrameRate);
    m_Calls->Update(kEndOfFrame);
    // Left to the end, when the scripts of this frame have finished.
    RunQueuedMainThreadReleases();
    DrainReleasedCoroutines();
}

// Calls the static method Take of the test assembly's Journal class and returns its text. A
// missing class and a null result both give an empty string.
std::string ScriptBehaviourTest::Journal()
{
    MonoClass* journal = FixtureClass("Journal");
    if (journal == nullptr)
        return "";
    MonoMethod* take = mono_class_get_method_from_name(journal, "Take", 0);
    // With this slot to receive it, an exception thrown by Take is stored here instead of passing
    // through native code.
    MonoObject* exception = nullptr;
    MonoObject* text = mono_runtime_invoke(take, nullptr, nullptr, &exception);
    return text != nullptr ? ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(text)) : "";
}

MonoClass* ScriptBehaviourTest::FixtureClass(const char* name)
{
    return FixtureClassIn("HalvoTests", name);
}

MonoClass* ScriptBehaviourTest::FixtureClassIn(const char* nameSpace, const char* name)
{
    // Also gives null when the manager was not made or the script assembly did not load.
    return m_Mono != nullptr && m_Mono->GetAssemblyImage(2) != nullptr
               ? mono_class_from_name(m_Mono->GetAssemblyImage(2), nameSpace, name)
               : nullptr;
}

// Returns the live list, not a copy: later entries show up in it, and the next SetUp empties it.
const std::vector<ScriptLogEntry>& ScriptBehaviourTest::Logged() const
{
    return gLogged;
}

// Message and mode must both match exactly in the same entry; the instance, stack trace and file
// are ignored.
bool ScriptBehaviourTest::HasLogged(const std::string& message, int mode) const
{
    for (const ScriptLogEntry& entry : gLogged)
    {
        if (entry.message == message && entry.mode == mode)
            return true;
    }
    return false;
}
