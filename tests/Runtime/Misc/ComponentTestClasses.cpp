/*
 * Supplies the classes, the scripting host and the fixture on which game-object utility tests run.
 * A few C++ classes are registered under many engine class ids, and their overrides write each
 * event to a shared journal before calling the test's hook. The host keeps scripts and managed
 * classes in its own tables and answers the utility's questions from them. Journal, log entries
 * and hook are process-wide, so the fixture clears them before a test, and afterwards destroys
 * what is left and compares the object count.
 */
#include "tests/Runtime/Misc/ComponentTestClasses.h"

#include <algorithm>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/ClassRegistration.h"

namespace
{
// A component on no game object is labelled with a dash, as in "-/MeshFilter", so an event can
// still be recorded after it has lost its owner.
std::string LabelOf(const Halvo::Component& component)
{
    const Halvo::GameObject* gameObject = component.GetGameObjectPtr();
    return std::string(gameObject != nullptr ? gameObject->GetName() : "-") + "/" + component.GetClassName();
}

// The entry is stored before the hook runs, so events the hook itself causes come later in the
// journal. The hook gets the first word only: "Deactivate 3" arrives as "Deactivate", and an event
// without a space arrives whole. Destructors pass false for runHook, which keeps test code from
// working on a component that is already going away.
void Record(Halvo::Component& component, const std::string& event, bool runHook = true)
{
    Journal().push_back(event + " " + LabelOf(component));
    if (runHook && ComponentEventHook())
        ComponentEventHook()(component, event.substr(0, event.find(' ')));
}

// The class id is a template argument, so each instantiation is a plain function that fits the
// factory pointer of RegisterClass while one C++ class serves many ids. The label goes both to the
// allocation and to the object's constructor, and the creation mode is ignored.
template <class T, int kClassID> Object* Produce(MemoryLabel label, ObjectCreationMode)
{
    void* storage =
        AllocateAlignedWithLabel(sizeof(T), alignof(T), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) T(label, kClassID);
}

// The joint id has no entry in the engine's name table, so its name is given here. An abstract
// class still reports the size of T but gets the abstract factory, so no T is made under its id.
template <class T, int kClassID> void Register(int baseClassID, bool isAbstract = false)
{
    Object::RegisterClass(
        kClassID, baseClassID, kClassID == kTestJointClassID ? "Joint" : GetClassNameForID(kClassID),
        static_cast<int>(sizeof(T)), isAbstract ? &ProduceAbstractObject : &Produce<T, kClassID>, isAbstract);
}

void RegisterUtilityTestClasses()
{
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    Register<TestComponent, CLASS_Renderer>(CLASS_Component, true);
    Register<TestComponent, CLASS_MeshRenderer>(CLASS_Renderer);
    Register<TestComponent, CLASS_MeshFilter>(CLASS_Component);
    Register<TestComponent, CLASS_Collider>(CLASS_Component, true);
    Register<TestComponent, CLASS_BoxCollider>(CLASS_Collider);
    Register<TestComponent, CLASS_SphereCollider>(CLASS_Collider);
    Register<TestComponent, CLASS_Rigidbody>(CLASS_Component);
    Register<TestComponent, kTestJointClassID>(CLASS_Component, true);
    Register<TestComponent, CLASS_HingeJoint>(kTestJointClassID);
    Register<TestBehaviour, CLASS_Camera>(CLASS_Behaviour);
    Register<TestBehaviour, CLASS_GUILayer>(CLASS_Behaviour);
    Register<TestBehaviour, CLASS_AudioBehaviour>(CLASS_Behaviour, true);
    Register<TestBehaviour, CLASS_AudioListener>(CLASS_AudioBehaviour);
    Register<TestBehaviour, CLASS_AudioSource>(CLASS_AudioBehaviour);
    Register<TestBehaviour, CLASS_BuiltInAudioFilter>(CLASS_Behaviour, true);
    Register<TestBehaviour, CLASS_AudioLowPassFilter>(CLASS_BuiltInAudioFilter);
    // GetScript and SetScript of the test host cast script components to TestBehaviour without a
    // check, so this id must stay registered with that class.
    Register<TestBehaviour, CLASS_MonoBehaviour>(CLASS_Behaviour);
    Register<TestAsset, CLASS_MonoScript>(CLASS_NamedObject);
    Register<TestAsset, CLASS_AssetBundle>(CLASS_NamedObject);
}

// The cast to Component relies on the callback being registered for a component class; it is
// registered for MeshFilter only.
void RecordMessage(Object* receiver, int, MessageData&)
{
    Record(*static_cast<Halvo::Component*>(receiver), "Message");
}

// Keeps the text, the file, the mode and the instance id. The parameters passed by non-const
// reference are left as they came.
void RecordLogEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int&,
                    int mode, int instanceID)
{
    LoggedEntries().push_back(LoggedEntry{message, file, mode, instanceID});
}

// Class registration is process-wide, so the flag lets the first test do it and later ones return
// at once. The classes are registered first, then the message table is built, then the MeshFilter
// callback is added, and the handlers are built last.
void EnsureUtilityTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({{CLASS_Object, &RegisterUtilityTestClasses}});
    GetMessageHandler().BuildMessageTable();
    RegisterMessageCallback(CLASS_MeshFilter, kLayersChanged, &RecordMessage, 0);
    BuildMessageHandlers();
}
} // namespace

// A function-local static is built on first use, so code running early in the process can already
// record into it. The reference lets tests read and clear the same list.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

std::vector<LoggedEntry>& LoggedEntries()
{
    static std::vector<LoggedEntry> entries;
    return entries;
}

// Handed out by reference so that a test installs a hook by assignment and removes it with
// nullptr. Record tests it first, because calling an empty std::function throws.
std::function<void(Halvo::Component&, const std::string&)>& ComponentEventHook()
{
    static std::function<void(Halvo::Component&, const std::string&)> hook;
    return hook;
}

// Recorded here because virtual calls still reach TestComponent while this body runs, so
// GetClassID answers the registered id. In the base destructor it no longer would.
TestComponent::~TestComponent()
{
    Record(*this, "Destroyed", false);
}

void TestComponent::Deactivate(int mode)
{
    Record(*this, "Deactivate " + std::to_string(mode));
}

void TestComponent::WillDestroyComponent()
{
    Record(*this, "WillDestroy");
}

TestBehaviour::~TestBehaviour()
{
    Record(*this, "Destroyed", false);
}

// The base class runs first, so its part of the deactivation is already done when the entry is
// written and the hook is called.
void TestBehaviour::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    Record(*this, "Deactivate " + std::to_string(mode));
}

void TestBehaviour::WillDestroyComponent()
{
    Record(*this, "WillDestroy");
}

// ---------------------------------------------------------------------------------------------------

ScriptingClass* TestScriptHost::AddClass(const std::string& name, const std::string& engineClassName)
{
    // The address of the ClassInfo is the handle given to callers. Each one sits in its own heap
    // block, so handles stay valid when the vector grows.
    m_Classes.push_back(std::unique_ptr<ClassInfo>(new ClassInfo{name, engineClassName, {}}));
    return reinterpret_cast<ScriptingClass*>(m_Classes.back().get());
}

// The script's asset name and its class name are separate: a class "Player" gives className
// "Player" and fullClassName "Game.Player" whatever the asset is called. Without a class both stay
// as the description starts. The host keeps only a pointer; the fixture's TearDown destroys the
// script objects.
Object& TestScriptHost::AddScript(const std::string& name, ScriptingClass* scriptClass, int scriptType)
{
    Object* script = Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister);
    script->SetName(name.c_str());
    ScriptDescription& description = m_Descriptions[script];
    description.scriptType = scriptType;
    description.scriptClass = scriptClass;
    if (scriptClass != nullptr)
    {
        description.className = Info(scriptClass).name;
        description.fullClassName = "Game." + Info(scriptClass).name;
    }
    m_Scripts.push_back(script);
    return *script;
}

// Compares the description's class name, not the asset's name. The scripts are searched in the
// order they were added, so the first of two with the same class name wins.
Object* TestScriptHost::FindScriptByClassName(const char* className)
{
    for (Object* script : m_Scripts)
    {
        if (m_Descriptions[script].className == className)
            return script;
    }
    return nullptr;
}

Object* TestScriptHost::FindScriptByClass(ScriptingClass* scriptClass)
{
    for (Object* script : m_Scripts)
    {
        if (m_Descriptions[script].scriptClass == scriptClass)
            return script;
    }
    return nullptr;
}

Object* TestScriptHost::GetScript(Halvo::Component& scriptComponent)
{
    return static_cast<TestBehaviour&>(scriptComponent).script;
}

// The script is stored before the callback runs, so code in onSetScript already finds it through
// GetScript.
void TestScriptHost::SetScript(Halvo::Component& scriptComponent, Object* script)
{
    static_cast<TestBehaviour&>(scriptComponent).script = script;
    if (onSetScript)
        onSetScript(scriptComponent);
}

// Answers a copy, so later changes through Description do not reach it. A script the host has not
// seen gets a default description, which then stays in the map.
ScriptDescription TestScriptHost::DescribeScript(Object& script)
{
    return m_Descriptions[&script];
}

// Replaces the caller's list instead of adding to it, and gives just the types entered for this
// class, not what those require in turn.
void TestScriptHost::GetRequiredComponentTypes(ScriptingClass* scriptClass,
                                               std::vector<ScriptingClass*>& types)
{
    types = Info(scriptClass).required;
}

// A type that stands for an engine class accepts derived classes too: with the engine name
// "Collider", a BoxCollider matches. Other types match only a script component whose script has
// exactly this class; inheritance between managed classes is not modelled.
bool TestScriptHost::IsComponentOfType(Halvo::Component& component, ScriptingClass* type)
{
    const ClassInfo& info = Info(type);
    if (!info.engineClassName.empty())
        return Object::IsDerivedFrom(component.GetClassID(),
                                     Object::StringToClassID(info.engineClassName.c_str()));
    // The class id is tested before GetScript because the cast in there holds only for
    // TestBehaviour objects.
    Object* script = component.GetClassID() == CLASS_MonoBehaviour ? GetScript(component) : nullptr;
    return script != nullptr && m_Descriptions[script].scriptClass == type;
}

// nullptr tells the caller that the type is a script class. Otherwise the pointer leads into the
// host's own entry and lasts only as long as that string is unchanged.
const char* TestScriptHost::GetEngineClassName(ScriptingClass* type)
{
    const ClassInfo& info = Info(type);
    return info.engineClassName.empty() ? nullptr : info.engineClassName.c_str();
}

bool TestScriptHost::IsBeingDestroyed(Halvo::Component& scriptComponent)
{
    return std::find(beingDestroyed.begin(), beingDestroyed.end(), scriptComponent.GetInstanceID()) !=
           beingDestroyed.end();
}

// ---------------------------------------------------------------------------------------------------

void GameObjectUtilityTest::SetUp()
{
    // Registration comes before the count, so objects it may create are part of the starting
    // number and do not show up as leaks.
    EnsureUtilityTestClasses();
    m_LiveAtStart = Object::GetLoadedObjectCount();
    Journal().clear();
    LoggedEntries().clear();
    SetLogEntryCallback(&RecordLogEntry);
    ComponentEventHook() = nullptr;
}

// The callbacks and the hook are removed first, so the destruction below does not run a test's
// code, which may refer to locals that no longer exist.
void GameObjectUtilityTest::TearDown()
{
    SetLogEntryCallback(nullptr);
    ComponentEventHook() = nullptr;
    SetDestroyImmediateForbidden(false);
    SetDestroyGameObjectCallback(nullptr);
    // Whatever a test left behind goes, game objects with their components first.
    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, true);
    // Ids are gathered before anything is destroyed. A pointer would dangle if an object went away
    // together with an earlier one, while its id just finds nothing and is skipped.
    std::vector<InstanceID> ids;
    for (size_t i = 0; i < gameObjects.size(); ++i)
        ids.push_back(gameObjects[i]->GetInstanceID());
    for (InstanceID id : ids)
    {
        Halvo::GameObject* gameObject =
            DynamicObjectCast<Halvo::GameObject>(Object::FindLoadedObjectByID(id));
        if (gameObject != nullptr)
            DestroyGameObjectAndLoadedComponents(*gameObject);
    }
    for (InstanceID id : m_Extra)
        DestroySingleObject(Object::FindLoadedObjectByID(id));
    // Scripts go after the game objects, because script components hold plain pointers to them.
    dynamic_array<Object*> scripts(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_MonoScript, &scripts, false);
    for (size_t i = 0; i < scripts.size(); ++i)
        DestroySingleObject(scripts[i]);
    // Only game objects, tracked objects and scripts are cleared above. Anything else a test
    // makes, such as an asset bundle, has to be tracked or destroyed by the test, or this
    // comparison fails.
    EXPECT_EQ(Object::GetLoadedObjectCount(), m_LiveAtStart) << "objects leaked";
}

Halvo::GameObject& GameObjectUtilityTest::NewGameObject(const char* name)
{
    Halvo::GameObject* gameObject = CreateGameObject(name, nullptr);
    EXPECT_NE(gameObject, nullptr);
    return *gameObject;
}

Halvo::Component& GameObjectUtilityTest::Add(Halvo::GameObject& gameObject, int classID)
{
    std::string error;
    Halvo::Component* component = AddComponent(gameObject, classID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    return *component;
}

// An empty slot is listed as "(null)" instead of being skipped, so positions in the answer match
// component indices.
std::vector<std::string> GameObjectUtilityTest::ComponentNames(Halvo::GameObject& gameObject)
{
    std::vector<std::string> names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Halvo::Component* component = gameObject.GetComponentAtIndex(i);
        names.push_back(component != nullptr ? GetComponentDisplayName(*component) : "(null)");
    }
    return names;
}

Transform& GameObjectUtilityTest::TransformOf(Halvo::GameObject& gameObject)
{
    return *gameObject.GetTransformPtr();
}
