// Script behaviours over the real script asset class: a behaviour and its script read from a serialized
// file, and the object services scripts reach (destroy, by-name components, tags, property names).

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

using Halvo::GameObject;

namespace
{
// Runs managed test scripts against the real script manager, behaviour lists and delayed calls,
// and checks the native services those scripts call. SetUp loads the fixture assembly, fixes the
// clock and starts recording log entries. The tests then add behaviours, step time with Frame and
// compare what Journal returns with an exact sequence of messages. Managed fixture code reaches
// native code through the Host functions, which are registered as internal calls. The log and
// property name recorders are globals because the callbacks that fill them are plain function
// pointers, so they have to be cleared between uses.
struct LoggedEntry
{
    std::string message;
    int mode;
};
std::vector<LoggedEntry> gLogged;

// The log callback fixes this signature; only the text and the mode are kept. Tests that expect
// silence check that gLogged is empty, so one stray log entry from the engine fails them.
void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode, int)
{
    gLogged.push_back(LoggedEntry{message, mode});
}

// A constant tick count keeps the machine's clock out of the tests. Game time moves by the values
// passed to SetTime, so delays come due on the same frame in every run.
uint64_t FixedTicks()
{
    return 1000;
}

// Treats the managed instance as the engine's wrapper layout to get back to the native object. The
// dynamic_cast gives null when that object is missing or is not a MonoBehaviour, so callers must
// expect null.
MonoBehaviour* BehaviourOf(MonoObject* instance)
{
    return dynamic_cast<MonoBehaviour*>(WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(instance)));
}

void HostDestroyGameObjectImmediate(MonoObject* instance)
{
    // The null check is needed here because the game object is read through the behaviour.
    // HostDestroySelfImmediate can do without it: DestroyImmediateFromScripts is called with null
    // further down and does nothing.
    MonoBehaviour* behaviour = BehaviourOf(instance);
    if (behaviour != nullptr)
        DestroyImmediateFromScripts(behaviour->GetGameObjectPtr());
}

void HostDestroySelfImmediate(MonoObject* instance)
{
    DestroyImmediateFromScripts(BehaviourOf(instance));
}

// Takes the string alone, with no instance before it, so the managed declaration has to be static.
// An undefined name becomes a managed exception, which the fixture's TryTag turns into text.
int HostTagOf(MonoString* name)
{
    return ScriptingStringToTag(name);
}

std::vector<std::string> gPropertyNames;

// Stands in for the shaders' name table. The id is 1000 plus the number of names received so far,
// so the first name gives 1001 and the third 1003; an id therefore also tells how many lookups
// have taken place.
int RecordPropertyName(const char* name)
{
    gPropertyNames.push_back(name);
    return 1000 + static_cast<int>(gPropertyNames.size());
}

class ScriptObjectServicesTest : public ManagerTest
{
protected:
    // Base classes are listed ahead of the classes derived from them, for example Component and
    // Behaviour before Camera and MonoBehaviour. A new entry belongs after its base.
    ScriptObjectServicesTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_Camera, &RegisterClass_Camera},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_TextAsset, &RegisterClass_TextAsset},
                       {CLASS_TimeManager, &RegisterClass_TimeManager},
                       {CLASS_DelayedCallManager, &RegisterClass_DelayedCallManager},
                       {CLASS_MonoManager, &RegisterClass_MonoManager},
                       {CLASS_MonoScript, &RegisterClass_MonoScript},
                       {CLASS_MonoBehaviour, &RegisterClass_MonoBehaviour}})
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
        // Internal calls and copied assemblies outlast a single test, so this block runs once per
        // process, while the managers below are made anew for each test. The internal calls are in
        // place before the fixture assembly is loaded and its methods can run.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            mono_add_internal_call("HalvoTests.ServiceHost::DestroyGameObjectImmediate",
                                   reinterpret_cast<void*>(&HostDestroyGameObjectImmediate));
            mono_add_internal_call("HalvoTests.ServiceHost::DestroySelfImmediate",
                                   reinterpret_cast<void*>(&HostDestroySelfImmediate));
            mono_add_internal_call("HalvoTests.ServiceHost::TagOf", reinterpret_cast<void*>(&HostTagOf));
            ScriptingTestRuntime::CopyIntoManaged(
                AppendPathName(ScriptingTestRuntime::ManagedFolder(), "HalvoEngine.dll"), "HalvoEngine.dll");
            ScriptingTestRuntime::CopyIntoManaged(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"),
                                                  "HalvoTestScripts.dll");
        }
        CreateBehaviourManagers();
        SetMachTickSourceOverride(&FixedTicks);
        // The project folder is global state. It is kept here so that TearDown can put it back for
        // tests outside this fixture.
        m_SavedProjectFolder = GetProjectFolder();
        SetProjectFolder(ScriptingTestRuntime::ProjectFolder());
        m_Mono = MakeManager<MonoManager>(CLASS_MonoManager, ManagerTable::kMonoManager);
        ASSERT_NE(m_Mono, nullptr);
        // The position in this list is the assembly's index: HalvoTestScripts.dll is at 2, the
        // number FixtureClass uses. Adding or removing a name before it means changing that index
        // too.
        m_Mono->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "HalvoTestScripts.dll"});
        {
            // Captures what the reload logs. The inner scope ends the capture before RecordEntry
            // is installed below, so the two do not compete for the log.
            LogCapture quiet;
            ASSERT_EQ(m_Mono->ReloadAssembly(m_Mono->BuildAssemblyLoadMask()), MonoManager::kReloadSucceeded);
        }
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        m_Calls = MakeManager<DelayedCallManager>(CLASS_DelayedCallManager, ManagerTable::kDelayedCallManager);
        ASSERT_NE(m_Time, nullptr);
        ASSERT_NE(m_Calls, nullptr);
        m_Time->SetTime(m_Now);
        SetIsWorldPlaying(true);
        // Empties the managed journal, which lives in the script domain and could hold entries
        // from set-up. The log is cleared and its callback installed last, so a test starts with
        // both records empty.
        Journal();
        gLogged.clear();
        SetLogEntryCallback(&RecordEntry);
    }

    void TearDown() override
    {
        // Stops recording first, so messages logged while objects are being torn down do not land
        // in gLogged.
        SetLogEntryCallback(nullptr);
        dynamic_array<Object*> objects;
        Object::FindObjectsOfType(CLASS_GameObject, &objects, true);
        for (Object* object : objects)
        {
            // Destroying a parent also destroys its children, which may come later in this same
            // list. Looking each one up again by id skips those already gone; the id is still read
            // from the listed pointer.
            if (Object* live = Object::FindLoadedObjectByID(object->GetInstanceID()))
                DestroyObjectChecked(live);
        }
        // Takes what had no game object to go with it. Behaviours go before scripts, so no
        // behaviour outlives the script asset it refers to.
        for (int classID : {CLASS_MonoBehaviour, CLASS_MonoScript})
        {
            objects.clear();
            Object::FindObjectsOfType(classID, &objects, true);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        RunQueuedMainThreadReleases();
        DrainReleasedCoroutines();
        // Removes the table function a test may have installed, so the next test starts without
        // one; PropertyNamesReachTheShadersTable relies on that for its first -1.
        SetPropertyNameToIDFunc(nullptr);
        SetMachTickSourceOverride(nullptr);
        SetProjectFolder(m_SavedProjectFolder);
        ManagerTest::TearDown();
        DestroyBehaviourManagers();
    }

    // A script asset of the fixture class, registered with the script manager and built.
    MonoScript& MakeScript(const char* className, bool build = true)
    {
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
        script->Reset();
        script->SetName(className);
        script->SetClassIdentity(className, "HalvoTests", "HalvoTestScripts.dll");
        if (build)
        {
            // The class, namespace and assembly names are set by now, so building can find the
            // managed class. With build false the asset keeps just those names and is not
            // registered, which is the state the file test writes out.
            script->PostLoad(0);
            m_Mono->GetScripts().Register(script->GetInstanceID());
        }
        return *script;
    }

    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        return *gameObject;
    }

    // Makes a new script asset on each call, so two behaviours of one class do not share an asset.
    // While the world is playing and the object is active, Awake and OnEnable have run by the time
    // this returns. The result is null if the component could not be made; the error text is
    // dropped.
    MonoBehaviour* AddBehaviour(GameObject& gameObject, const char* className)
    {
        std::string error;
        return dynamic_cast<MonoBehaviour*>(
            ProduceComponent(gameObject, CLASS_MonoBehaviour, &MakeScript(className), &error));
    }

    // Plays one player-loop frame of 0.1 seconds: startup calls, Update, delayed calls,
    // LateUpdate, delayed calls again, then end-of-frame calls. A destroy without delay is carried
    // out between Update and LateUpdate, so the order of these lines decides the journals the
    // tests expect.
    void Frame()
    {
        m_Now += 0.1;
        m_Time->Update();
        // Overrides whatever Update worked out from the fixed ticks, so the frame's time is
        // exactly m_Now before any delayed call compares against it.
        m_Time->SetTime(m_Now);
        m_Calls->Update(kRunStartupFrame);
        GetBehaviourManager().Update();
        m_Calls->Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        m_Calls->Update(kRunDynamicFrameRate);
        m_Calls->Update(kEndOfFrame);
    }

    MonoClass* FixtureClass(const char* name)
    {
        return mono_class_from_name(m_Mono->GetAssemblyImage(2), "HalvoTests", name);
    }

    MonoClass* EngineClass(const char* name)
    {
        return mono_class_from_name(m_Mono->GetEngineImage(), "HalvoEngine", name);
    }

    // Calls a static method that takes one string and returns a string or null. The result is cast
    // without a type check, and the method must exist because the lookup is not checked. A null
    // result gives an empty string, and a managed exception fails the test.
    std::string CallStatic(const char* className, const char* methodName, MonoString* argument)
    {
        MonoMethod* method = mono_class_get_method_from_name(FixtureClass(className), methodName, 1);
        void* arguments[] = {argument};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        return result != nullptr ? ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(result)) : "";
    }

    // Returns the messages written since the last call and empties the record, so each expectation
    // covers just the steps since the one before. Tests also call it for that effect alone, to
    // drop messages they do not care about.
    std::string Journal()
    {
        MonoClass* journal = FixtureClass("Journal");
        if (journal == nullptr)
            return "";
        MonoObject* exception = nullptr;
        MonoObject* text =
            mono_runtime_invoke(mono_class_get_method_from_name(journal, "Take", 0), nullptr, nullptr, &exception);
        return text != nullptr ? ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(text)) : "";
    }

    MonoManager* m_Mono = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    // Starts at 1.0 and grows by 0.1 per Frame, so the time is 1.3 after three frames.
    double m_Now = 1.0;
    std::string m_SavedProjectFolder;
};

// A level's game object with its script behaviour and the script asset, written by our own writer, read
// back through the persistent manager and woken as a level is: the behaviour binds to the script's class
// while it is read and then runs its messages in order.
TEST_F(ScriptObjectServicesTest, ABehaviourReadFromAFileRunsItsScript)
{
    std::map<std::string, std::vector<uint8_t>> files;
    {
        // Written the way the sample data tool writes it: the script not built, the behaviour unbound.
        SetIsWorldPlaying(false);
        MonoScript& script = MakeScript("LifeCycleRecorder", false);
        GameObject& gameObject = NewGameObject("Scripted");
        std::string error;
        ASSERT_NE(ProduceComponent(gameObject, CLASS_MonoBehaviour, &script, &error), nullptr);
        // The script first: the whole file is read before anything is woken, so the behaviour asks for a
        // script that is read but not yet woken.
        DataFolderWriter writer;
        // Ids in the file are chosen by hand: the script is 1, the game object 2 and its
        // components follow from 3. The Transform was made with the object and takes 3, which
        // leaves 4 for the behaviour.
        writer.AddObject("level", script, 1);
        writer.AddObject("level", gameObject, 2);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            writer.AddObject("level", *gameObject.GetComponentAtIndex(i), 3 + i);
        ASSERT_TRUE(writer.Build(files));
        // The originals have to go before the file is read, otherwise the search below would find
        // two behaviours and could not tell the loaded one from the written one.
        DestroyObjectChecked(&gameObject);
        DestroySingleObject(&script);
        // Playing again before the load, so waking the objects runs their script messages.
        SetIsWorldPlaying(true);
    }
    // Nothing has run while writing: with the world not playing and the script not built, not even
    // the constructor was called.
    EXPECT_EQ(Journal(), "");

    TempFolder folder;
    const std::string path = folder / "level";
    ASSERT_TRUE(WriteBytesToFile(files["level"].data(), files["level"].size(), path));
    {
        PathNamePersistentManager persistent(2);
        // File objects are numbered above the run-time objects made so far, as in the player.
        persistent.SetupInstanceIDCounters();
        dynamic_array<int32_t> pathIDs;
        dynamic_array<InstanceID> ids;
        // Read as a level is, with ids of its own (the objects are the scene's, not the file's), then
        // registered, the file closed, and every object woken kind by kind.
        ASSERT_EQ(persistent.LoadFileCompletely(path, pathIDs, ids, -1, true, nullptr), 0);
        // Objects move from the persistent manager into this queue. Their ids are registered
        // before anything is woken, so references between them can be resolved by id during
        // PostLoadAll.
        AwakeQueue queue;
        persistent.ExtractThreadedObjects(queue);
        queue.RegisterInstanceIDs();
        persistent.UnloadStream(path);
        queue.PostLoadAll(3);
    }
    // One constructor call shows that a single managed instance was made. Start is missing because
    // it waits for the first frame.
    EXPECT_EQ(Journal(), "ctor Awake OnEnable");
    // Reports each entry's text, which tells more than a failed check for an empty list would.
    for (const LoggedEntry& entry : gLogged)
        ADD_FAILURE() << "logged: " << entry.message;

    dynamic_array<Object*> behaviours;
    Object::FindObjectsOfType(CLASS_MonoBehaviour, &behaviours, false);
    ASSERT_EQ(behaviours.size(), 1u);
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(behaviours[0]);
    // The script is found through the reference stored in the behaviour, which shows that the
    // file's id 1 was turned into the run-time id of the loaded script.
    MonoScript* script = dynamic_cast<MonoScript*>(Object::FindLoadedObjectByID(behaviour.GetScript().GetInstanceID()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetClass(), FixtureClass("LifeCycleRecorder"));
    EXPECT_EQ(behaviour.GetClass(), script->GetClass());
    ASSERT_NE(behaviour.GetInstance(), nullptr);
    EXPECT_EQ(mono_object_get_class(behaviour.GetInstance()), script->GetClass());

    Frame();
    EXPECT_EQ(Journal(), "Start Update LateUpdate");
    Frame();
    EXPECT_EQ(Journal(), "Update LateUpdate");
}

TEST_F(ScriptObjectServicesTest, DestroyDisablesAtOnceAndDestroysAtTheNextPass)
{
    GameObject& parent = NewGameObject("parent");
    GameObject& child = NewGameObject("child");
    GameObject& grandchild = NewGameObject("grandchild");
    child.GetTransformPtr()->SetParent(parent.GetTransformPtr());
    grandchild.GetTransformPtr()->SetParent(child.GetTransformPtr());
    MonoBehaviour* parentBehaviour = AddBehaviour(parent, "LifeCycleRecorder");
    MonoBehaviour* childBehaviour = AddBehaviour(child, "LifeCycleRecorder");
    MonoBehaviour* grandchildBehaviour = AddBehaviour(grandchild, "LifeCycleRecorder");
    // Gets Start out of the way, so the journal below holds nothing but the effects of the
    // destroy.
    Frame();
    Journal();
    // The reference to parent dangles once the object is destroyed, so later checks look it up by
    // this id.
    const InstanceID parentID = parent.GetInstanceID();

    // The game object's and its direct children's behaviours go off before the call returns; the
    // grandchild's stay on until the hierarchy goes.
    DestroyFromScripts(parentID, 0.0f);
    EXPECT_EQ(Journal(), "OnDisable OnDisable");
    EXPECT_FALSE(parentBehaviour->GetEnabled());
    EXPECT_FALSE(childBehaviour->GetEnabled());
    EXPECT_TRUE(grandchildBehaviour->GetEnabled());
    EXPECT_NE(Object::FindLoadedObjectByID(parentID), nullptr);
    // Update runs before the delayed calls, so the grandchild still gets its turn. The hierarchy
    // then goes, and no LateUpdate follows. The two behaviours already switched off get OnDestroy
    // without a second OnDisable.
    Frame();
    EXPECT_EQ(Object::FindLoadedObjectByID(parentID), nullptr);
    // The grandchild ran its Update in that frame.
    EXPECT_EQ(Journal(), "Update OnDisable OnDestroy OnDestroy OnDestroy");

    // With a delay nothing changes until it has passed.
    GameObject& later = NewGameObject("later");
    MonoBehaviour* laterBehaviour = AddBehaviour(later, "LifeCycleRecorder");
    const InstanceID laterID = later.GetInstanceID();
    Journal();
    // Two frames have passed, so the time is 1.2 and the destroy is due at 1.45. The next frames
    // reach 1.3 and 1.4, where the object is still there, and 1.5, where it is gone.
    DestroyFromScripts(laterID, 0.25f);
    EXPECT_TRUE(laterBehaviour->GetEnabled());
    Frame();
    Frame();
    EXPECT_NE(Object::FindLoadedObjectByID(laterID), nullptr);
    Frame();
    EXPECT_EQ(Object::FindLoadedObjectByID(laterID), nullptr);

    // A behaviour alone; id 0 and unknown ids do nothing.
    GameObject& owner = NewGameObject("owner");
    MonoBehaviour* alone = AddBehaviour(owner, "LifeCycleRecorder");
    const InstanceID aloneID = alone->GetInstanceID();
    DestroyFromScripts(0, 0.0f);
    DestroyFromScripts(-123456, 0.0f);
    Journal();
    DestroyFromScripts(aloneID, 0.0f);
    EXPECT_EQ(Journal(), "OnDisable");
    Frame();
    EXPECT_EQ(Object::FindLoadedObjectByID(aloneID), nullptr);
    // Destroying a behaviour leaves its game object and the other components in place.
    EXPECT_NE(owner.GetTransformPtr(), nullptr);
    EXPECT_TRUE(gLogged.empty());
}

TEST_F(ScriptObjectServicesTest, DestroyIsRefusedInEditMode)
{
    GameObject& gameObject = NewGameObject("kept");
    // Edit mode covers the call alone. The frame after it runs in play mode, so a destroy that had
    // been queued by mistake would be carried out and noticed.
    SetIsWorldPlaying(false);
    DestroyFromScripts(gameObject.GetInstanceID(), 0.0f);
    SetIsWorldPlaying(true);
    Frame();
    EXPECT_NE(Object::FindLoadedObjectByID(gameObject.GetInstanceID()), nullptr);
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0].message, "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso "
                                  "think twice if you really want to destroy something in edit mode. Since this "
                                  "will destroy objects permanently.");
    EXPECT_EQ(gLogged[0].mode, kLogModeError);
}

// Destroying immediately what is still waking would free the behaviour under its own Awake or OnEnable:
// it goes off at once and is destroyed at the next pass, as a destroy without delay is. Elsewhere the
// destruction is immediate.
TEST_F(ScriptObjectServicesTest, DestroyImmediateWaitsOnlyForWhatIsWaking)
{
    GameObject& waking = NewGameObject("waking");
    const InstanceID wakingID = waking.GetInstanceID();
    AddBehaviour(waking, "DestroysItsObjectImmediatelyInAwake");
    // OnDisable comes before "after", so the behaviour was switched off inside the destroy call,
    // and Awake then ran on to its end on a live instance.
    EXPECT_EQ(Journal(), "Awake OnDisable after");
    EXPECT_NE(Object::FindLoadedObjectByID(wakingID), nullptr);
    Frame();
    EXPECT_EQ(Journal(), "OnDestroy");
    EXPECT_EQ(Object::FindLoadedObjectByID(wakingID), nullptr);

    GameObject& enabling = NewGameObject("enabling");
    MonoBehaviour* self = AddBehaviour(enabling, "DestroysItselfImmediatelyInOnEnable");
    const InstanceID selfID = self->GetInstanceID();
    EXPECT_EQ(Journal(), "OnEnable after");
    Frame();
    EXPECT_EQ(Journal(), "OnDestroy");
    EXPECT_EQ(Object::FindLoadedObjectByID(selfID), nullptr);
    // The behaviour asked for itself alone to be destroyed, so its game object stays.
    EXPECT_NE(enabling.GetTransformPtr(), nullptr);

    // Woken when its game object is activated (the activation walk is over by then): the same.
    GameObject& activated = NewGameObject("activated");
    const InstanceID activatedID = activated.GetInstanceID();
    // A behaviour added to an inactive object is not woken, hence the empty journal below;
    // SetActive(true) then wakes it.
    activated.SetActive(false);
    AddBehaviour(activated, "DestroysItsObjectImmediatelyInAwake");
    EXPECT_EQ(Journal(), "");
    activated.SetActive(true);
    EXPECT_EQ(Journal(), "Awake OnDisable after");
    Frame();
    EXPECT_EQ(Journal(), "OnDestroy");
    EXPECT_EQ(Object::FindLoadedObjectByID(activatedID), nullptr);

    GameObject& settled = NewGameObject("settled");
    const InstanceID settledID = settled.GetInstanceID();
    AddBehaviour(settled, "LifeCycleRecorder");
    Journal();
    // Nothing is waking here, so the object is gone when the call returns and no Frame is needed
    // before the checks.
    DestroyImmediateFromScripts(&settled);
    EXPECT_EQ(Object::FindLoadedObjectByID(settledID), nullptr);
    EXPECT_EQ(Journal(), "OnDisable OnDestroy");
    DestroyImmediateFromScripts(nullptr);
    EXPECT_TRUE(gLogged.empty());
}

TEST_F(ScriptObjectServicesTest, ComponentsByEngineOrScriptClassName)
{
    GameObject& gameObject = NewGameObject("holder");
    MonoBehaviour* recorder = AddBehaviour(gameObject, "LifeCycleRecorder");
    MonoBehaviour* derived = AddBehaviour(gameObject, "DerivedRecorder");
    // No behaviour uses this script. It gives the base class a registered script of its own, so
    // the name is known while the one component that matches is the derived behaviour.
    MakeScript("RecorderBase");
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(derived, nullptr);
    MonoObject* transform = reinterpret_cast<MonoObject*>(WrapObjectForScripts(gameObject.GetTransformPtr()));
    ASSERT_NE(transform, nullptr);

    const struct
    {
        const char* name;
        MonoObject* expected;
    } cases[] = {
        {"Transform", transform},
        // An engine base class finds the first component derived from it.
        {"Component", transform},
        {"Behaviour", recorder->GetInstance()},
        {"LifeCycleRecorder", recorder->GetInstance()},
        {"DerivedRecorder", derived->GetInstance()},
        // A script base class finds the behaviours of classes derived from it.
        {"RecorderBase", derived->GetInstance()},
        {"Camera", nullptr},
        {"NoSuchScript", nullptr},
        {"", nullptr},
    };
    // Compares pointers, so a lookup has to return the managed object the component already has; a
    // new wrapper for the same component would fail. Where several components match, the one added
    // first wins, as recorder does for "Behaviour".
    for (const auto& entry : cases)
        EXPECT_EQ(GetComponentByName(gameObject, entry.name), entry.expected) << entry.name;
    EXPECT_EQ(GetComponentByName(gameObject, nullptr), nullptr);
}

TEST_F(ScriptObjectServicesTest, TagNamesBecomeNumbersOrTheEngineError)
{
    RegisterDefaultTagsAndLayers();
    // The first user tag has the number 20000, which the "Pickup" case expects. Names are
    // case-sensitive, so "player" is unknown although "Player" is 6.
    RegisterTag(kFirstUserTag, "Pickup");
    const struct
    {
        const char* name;
        const char* answer;
    } cases[] = {
        {"Untagged", "0"},
        {"Player", "6"},
        {"Pickup", "20000"},
        {"player", "HalvoException: Tag: player is not defined!"},
        {"", "HalvoException: Tag:  is not defined!"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(CallStatic("ServiceHost", "TryTag", mono_string_new(mono_domain_get(), entry.name)), entry.answer)
            << entry.name;
    // Registers the defaults again so that "Pickup" does not stay in the global tag table for
    // later tests.
    RegisterDefaultTagsAndLayers();
}

TEST_F(ScriptObjectServicesTest, PropertyNamesReachTheShadersTable)
{
    MonoString* name = mono_string_new(mono_domain_get(), "_MainTex");
    // Without an installed table there is no id to give, so the answer is -1.
    EXPECT_EQ(PropertyNameFromScriptString(name), -1);
    SetPropertyNameToIDFunc(&RecordPropertyName);
    gPropertyNames.clear();
    // A null string is answered without asking the table: the next name still gets 1001, the id of
    // the first lookup.
    EXPECT_EQ(PropertyNameFromScriptString(nullptr), -1);
    EXPECT_EQ(PropertyNameFromScriptString(name), 1001);

    // Long or non-ASCII names take the runtime's conversion and arrive whole.
    const std::string longName = "_" + std::string(300, 'x');
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(mono_domain_get(), longName.c_str())), 1002);
    // The two escaped bytes are one accented letter in UTF-8. The escape ends at the r because r
    // is no hex digit; a letter from a to f there would be read as part of it.
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(mono_domain_get(), "_F\xC3\xA4rbung")), 1003);
    const std::string edge(255, 'y');
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(mono_domain_get(), edge.c_str())), 1004);
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(mono_domain_get(), "")), 1005);
    EXPECT_EQ(gPropertyNames, (std::vector<std::string>{"_MainTex", longName, "_F\xC3\xA4rbung", edge, ""}));
}

// The last short name is remembered by its characters: a repeat (even another string object) costs no
// lookup, a different name of the same length does, and a reinstalled table looks every name up again.
TEST_F(ScriptObjectServicesTest, ARepeatedPropertyNameIsLookedUpOnce)
{
    SetPropertyNameToIDFunc(&RecordPropertyName);
    gPropertyNames.clear();
    MonoDomain* domain = mono_domain_get();
    MonoString* color = mono_string_new(domain, "_Color");
    EXPECT_EQ(PropertyNameFromScriptString(color), 1001);
    EXPECT_EQ(PropertyNameFromScriptString(color), 1001);
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(domain, "_Color")), 1001);
    // Only the latest name is remembered. "_Colos" replaces "_Color", so the repeat of color below
    // is looked up again and gets 1003.
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(domain, "_Colos")), 1002);
    EXPECT_EQ(PropertyNameFromScriptString(color), 1003);
    // A prefix of the remembered name must not count as a match, so the length is compared too.
    // The empty name is remembered like any other and stays at 1005.
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(domain, "_Colo")), 1004);
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(domain, "")), 1005);
    EXPECT_EQ(PropertyNameFromScriptString(mono_string_new(domain, "")), 1005);
    // Non-ASCII names are converted by the runtime every time.
    MonoString* accented = mono_string_new(domain, "_F\xC3\xA4rbung");
    EXPECT_EQ(PropertyNameFromScriptString(accented), 1006);
    EXPECT_EQ(PropertyNameFromScriptString(accented), 1007);
    SetPropertyNameToIDFunc(&RecordPropertyName);
    EXPECT_EQ(PropertyNameFromScriptString(accented), 1008);
    EXPECT_EQ(PropertyNameFromScriptString(color), 1009);
    // This is the case that proves the reset: color was the last name looked up, so without
    // dropping the remembered one the answer would still be 1009. The recorder is not cleared, so
    // its ids go on to 1010.
    SetPropertyNameToIDFunc(&RecordPropertyName);
    EXPECT_EQ(PropertyNameFromScriptString(color), 1010);
    EXPECT_EQ(gPropertyNames, (std::vector<std::string>{"_Color", "_Colos", "_Color", "_Colo", "",
                                                        "_F\xC3\xA4rbung", "_F\xC3\xA4rbung",
                                                        "_F\xC3\xA4rbung", "_Color", "_Color"}));
}

// Adding a component by managed type: an engine type adds that engine class, a script type a behaviour.
TEST_F(ScriptObjectServicesTest, EngineTypesNameTheirEngineClass)
{
    // The host answers with an engine class name for types that exist natively and with null for
    // those that need a script. MonoBehaviour is in the second group, although it is declared in
    // the engine assembly.
    ScriptComponentHost* host = GetScriptComponentHost();
    ASSERT_NE(host, nullptr);
    const struct
    {
        MonoClass* type;
        const char* expected;
    } cases[] = {
        {EngineClass("Camera"), "Camera"},
        {EngineClass("Component"), "Component"},
        {EngineClass("Behaviour"), "Behaviour"},
        {EngineClass("MonoBehaviour"), nullptr},
        {FixtureClass("LifeCycleRecorder"), nullptr},
        {nullptr, nullptr},
    };
    for (const auto& entry : cases)
    {
        const char* name = host->GetEngineClassName(reinterpret_cast<ScriptingClass*>(entry.type));
        if (entry.expected == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, entry.expected);
    }

    GameObject& gameObject = NewGameObject("typed");
    // Managed code passes a System.Type, so the class is wrapped in its reflection object here to
    // take the same path.
    ScriptingObject* cameraType = reinterpret_cast<ScriptingObject*>(
        mono_type_get_object(mono_domain_get(), mono_class_get_type(EngineClass("Camera"))));
    Halvo::Component* added = AddComponentWithTypeForScripts(gameObject, cameraType, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetClassID(), CLASS_Camera);
    EXPECT_TRUE(gLogged.empty());
}
// The player loop's mouse-event step reaches the engine assembly's dispatcher once it is loaded; without
// a script manager it does nothing.
TEST_F(ScriptObjectServicesTest, TheMouseEventStepCallsTheScriptsDispatcher)
{
    // The dispatcher method is looked up when the engine assembly loads. Without this check a
    // missing method could let the hook do nothing and the test still pass.
    ASSERT_NE(m_Mono->GetCommonClasses().doSendMouseEvents, nullptr);
    SendMouseEventsHook hook = GetSendMouseEventsHook();
    ASSERT_NE(hook, nullptr);
    hook(0, 1);
    hook(1, 1);
    // An empty log is the evidence that the managed dispatcher ran without an exception being
    // reported.
    EXPECT_TRUE(gLogged.empty());
    // The hook is global and leads into this test's script manager, so it is removed before that
    // manager goes away.
    SetSendMouseEventsHook(nullptr);
}
} // namespace
