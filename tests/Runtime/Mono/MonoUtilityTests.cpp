/*
 * Tests the bond between engine objects and the managed wrappers that scripts hold, along with the
 * lookups and searches built on it. A wrapper carries an instance id and a cached native pointer;
 * destroying the object clears the pointer but leaves the id, through which a file object can be
 * loaded again. The fixture builds on MonoScriptTest, uses its manager, script list and recorded
 * log, and destroys its own engine objects before the base teardown runs. Further tests cover
 * scriptable objects made with new and searches by type, whose results must ascend by id.
 */
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Runtime/Mono/ScriptAssetTestFixture.h"

namespace
{
// Adds ownership of engine objects to the script fixture: what is on m_Objects at the end of a
// test is destroyed in TearDown.
class ManagedWrapperTest : public MonoScriptTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        // The hooks are global, so a lambda that one test installed must not remain for the next.
        SetScriptBehaviourWrapperHooks(ScriptBehaviourWrapperHooks{nullptr, nullptr});
        MonoScriptTest::TearDown();
    }

    // The cast is unchecked: T has to be the class registered under classID or one of its bases.
    // The object stays on m_Objects until Destroy or the test takes it off.
    template <class T> T* Make(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }

    // Takes the object off the list first, so TearDown does not destroy it again. It must be on
    // the list, because erase does not accept the end iterator that std::find gives for a missing
    // one.
    void Destroy(Object* object)
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        DestroySingleObject(object);
    }

    // The searches take a System.Type object, as a script would pass it, so the class is turned
    // into its reflection object here.
    MonoReflectionType* TypeOf(MonoClass* klass)
    {
        return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    }

    MonoClass* EngineClass(const char* name)
    {
        return mono_class_from_name(m_Manager->GetEngineImage(), "HalvoEngine", name);
    }

    std::vector<Object*> m_Objects;
};

TEST_F(ManagedWrapperTest, OneObjectHasOneWrapperThatKnowsIt)
{
    Camera* camera = Make<Camera>(CLASS_Camera);
    EXPECT_EQ(WrapObjectForScripts(nullptr), nullptr);
    ScriptingObjectWrapper* wrapper = WrapObjectForScripts(camera);
    ASSERT_NE(wrapper, nullptr);
    // Each route to the wrapper, by object or by id, has to end at the same managed object, or
    // scripts would see two references for one camera.
    EXPECT_EQ(WrapObjectForScripts(camera), wrapper);
    EXPECT_EQ(WrapAnyObjectForScripts(camera), wrapper);
    EXPECT_EQ(WrapObjectByInstanceID(camera->GetInstanceID()), wrapper);
    EXPECT_EQ(WrapObjectByInstanceID(camera->GetInstanceID(), true), wrapper);
    // Id 0 stands for no object and so has no wrapper.
    EXPECT_EQ(WrapObjectByInstanceID(0), nullptr);
    EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(wrapper)), EngineClass("Camera"));
    EXPECT_EQ(camera->GetCachedScriptingObject(), wrapper);
    // A handle other than 0 shows that the wrapper is registered with the garbage collector on
    // behalf of the camera.
    EXPECT_NE(camera->GetGCHandle(), 0u);

    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), camera->GetInstanceID());
    EXPECT_EQ(GetNativePointerFromWrapper(wrapper), camera);
    EXPECT_EQ(WrapperToObject(wrapper), camera);
    EXPECT_EQ(WrapperToObject<Camera>(wrapper), camera);
    EXPECT_EQ(WrapperToObject<Halvo::Component>(wrapper), camera);
    // The type asked for is checked against the native object: a camera is a component but not a
    // transform, so this gives null and not a wrong cast.
    EXPECT_EQ(WrapperToObject<Transform>(wrapper), nullptr);

    // A second wrapper cannot take the object: the first attached stays.
    MonoObject* other = CreateWrapperForClassID(CLASS_Camera);
    ASSERT_NE(other, nullptr);
    // The call returns the wrapper that is attached already, not the one passed in, so a caller
    // has to go on with the result. The rejected wrapper is left without an id.
    EXPECT_EQ(ConnectScriptingWrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(other), camera), wrapper);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectWrapper*>(other)), 0);

    // A weakened wrapper that is still referenced comes back rather than a second one being made.
    camera->WeakenScriptingObject();
    // While the wrapper is weak the cached pointer is empty, so the next call has to recover the
    // old wrapper in another way.
    EXPECT_EQ(camera->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(WrapObjectForScripts(camera), wrapper);
    EXPECT_EQ(GetNativePointerFromWrapper(wrapper), camera);
}

// A wrapper of one class connected to an object of another must never pass as the other class, even
// through its cached pointer.
TEST_F(ManagedWrapperTest, AWrapperConnectedToAnotherClassIsNotTakenForIt)
{
    Transform* transform = Make<Transform>(CLASS_Transform);
    MonoObject* cameraWrapper = CreateWrapperForClassID(CLASS_Camera);
    ASSERT_NE(cameraWrapper, nullptr);
    ScriptingObjectWrapper* wrapper = reinterpret_cast<ScriptingObjectWrapper*>(cameraWrapper);
    // Connecting does not compare classes: a Camera wrapper accepts a Transform here, and the
    // mismatch shows only when a typed object is asked for.
    ASSERT_EQ(ConnectScriptingWrapperToObject(wrapper, transform), wrapper);
    EXPECT_EQ(GetNativePointerFromWrapper(wrapper), transform);
    EXPECT_EQ(WrapperToObject<Camera>(wrapper), nullptr);
    // What the wrapper passes for is decided by the native object behind it, not by its own
    // managed class.
    EXPECT_EQ(WrapperToObject<Transform>(wrapper), transform);

    // Managed objects that are no engine objects have no such fields: they read as nothing.
    ScriptingObjectWrapper* text =
        reinterpret_cast<ScriptingObjectWrapper*>(mono_string_new(mono_domain_get(), "not a wrapper"));
    // At the offsets of a wrapper's fields a string holds unrelated bytes, so the class has to be
    // checked before the id or the pointer is read.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(text), 0);
    EXPECT_EQ(GetNativePointerFromWrapper(text), nullptr);
    EXPECT_EQ(WrapperToObject(text), nullptr);
    EXPECT_EQ(ConnectScriptingWrapperToObject(text, Make<Transform>(CLASS_Transform)), nullptr);
}

TEST_F(ManagedWrapperTest, ADestroyedObjectCountsAsNull)
{
    Camera* live = Make<Camera>(CLASS_Camera);
    Camera* doomed = Make<Camera>(CLASS_Camera);
    Camera* alsoDoomed = Make<Camera>(CLASS_Camera);
    ScriptingObjectWrapper* liveWrapper = WrapObjectForScripts(live);
    ScriptingObjectWrapper* doomedWrapper = WrapObjectForScripts(doomed);
    ScriptingObjectWrapper* alsoDoomedWrapper = WrapObjectForScripts(alsoDoomed);
    // Read before the destruction, since doomed points to a dead object afterwards.
    const InstanceID doomedID = doomed->GetInstanceID();
    Destroy(doomed);
    Destroy(alsoDoomed);

    // The id stays, the pointer goes; a run-time id cannot be loaded again.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(doomedWrapper), doomedID);
    EXPECT_EQ(GetNativePointerFromWrapper(doomedWrapper), nullptr);
    EXPECT_EQ(WrapperToObject(doomedWrapper), nullptr);

    // A destroyed object counts as null, so two different destroyed ones are equal although their
    // ids differ. Live objects are equal only when they are the same one.
    struct Case
    {
        const char* label;
        ScriptingObjectWrapper* lhs;
        ScriptingObjectWrapper* rhs;
        bool equal;
    } cases[] = {
        {"null and null", nullptr, nullptr, true},
        {"live and null", liveWrapper, nullptr, false},
        {"null and live", nullptr, liveWrapper, false},
        {"destroyed and null", doomedWrapper, nullptr, true},
        {"destroyed and live", doomedWrapper, liveWrapper, false},
        {"two destroyed", doomedWrapper, alsoDoomedWrapper, true},
        {"live and itself", liveWrapper, liveWrapper, true},
        {"live and another live", liveWrapper, WrapObjectForScripts(Make<Camera>(CLASS_Camera)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareBaseObjects(c.lhs, c.rhs), c.equal) << c.label;
}

// Loads a camera under any positive id it is asked for.
class CameraFile : public PersistentManagerInterface
{
public:
    // Installs itself as the global source of file objects for as long as it lives, so a test
    // turns loading on by declaring a local CameraFile.
    CameraFile() { SetPersistentManagerInterface(this); }
    ~CameraFile() override { SetPersistentManagerInterface(nullptr); }

    Object* ReadObject(int32_t id) override
    {
        // Run-time ids are negative and 0 means no object, so a file can supply neither.
        if (id <= 0)
            return nullptr;
        ++reads;
        return Object::CreateByClassID(CLASS_Camera, id, kMemBaseObject, CreateAndRegister);
    }
    // Runs on the calling thread and counts as a read like the other.
    Object* ReadObjectThreaded(int32_t id) override { return ReadObject(id); }
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}

    // Counts the cameras produced, those a test asks for directly included. Refused ids are not
    // counted.
    int reads = 0;
};

TEST_F(ManagedWrapperTest, AnUnloadedFileObjectIsFoundAgainByItsId)
{
    CameraFile file;
    // A positive id, so CameraFile will produce an object for it each time it is asked.
    const InstanceID fileID = 1000002;
    Object* loaded = file.ReadObject(fileID);
    ASSERT_NE(loaded, nullptr);
    ScriptingObjectWrapper* wrapper = WrapObjectForScripts(loaded);
    // Destroyed directly and not through Destroy, because this object was not put on m_Objects.
    DestroySingleObject(loaded);
    EXPECT_EQ(GetNativePointerFromWrapper(wrapper), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), fileID);

    // The cached pointer is gone, so the lookup falls back on the id and has CameraFile make a new
    // camera under it.
    Object* reloaded = WrapperToObject(wrapper);
    ASSERT_NE(reloaded, nullptr);
    m_Objects.push_back(reloaded);
    EXPECT_EQ(reloaded->GetInstanceID(), fileID);
    // One read is the direct call above, the other was made by WrapperToObject.
    EXPECT_EQ(file.reads, 2);
    // The object can be loaded, so its wrapper does not count as null, unlike that of a destroyed
    // run-time object.
    EXPECT_FALSE(CompareBaseObjects(wrapper, nullptr));

    // The object found again takes its old wrapper back: one object, one wrapper.
    EXPECT_EQ(GetNativePointerFromWrapper(wrapper), reloaded);
    EXPECT_EQ(reloaded->GetCachedScriptingObject(), wrapper);
    EXPECT_EQ(WrapObjectForScripts(reloaded), wrapper);

    // A wrapper of another class that carries the id is never attached to it.
    ScriptingObjectWrapper* foreign = reinterpret_cast<ScriptingObjectWrapper*>(CreateWrapperForClassID(CLASS_Transform));
    // Connected to a transform first, which makes it an ordinary wrapper in use before its fields
    // are changed below.
    ASSERT_EQ(ConnectScriptingWrapperToObject(foreign, Make<Transform>(CLASS_Transform)), foreign);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), reloaded));
    DestroySingleObject(reloaded);
    // Together with the next line this builds a wrapper of one class whose pointer is empty and
    // whose id names an object of another. The id is written straight into the managed object at
    // the field's offset.
    SetScriptingWrapperCachedPtr(foreign, nullptr);
    std::memcpy(reinterpret_cast<char*>(foreign) + GetScriptingWrapperInstanceIDOffset(), &fileID, sizeof(fileID));
    // The id alone is enough to load the camera, but foreign must stay unattached: otherwise
    // scripts would get a Transform wrapper for a camera.
    Object* third = WrapperToObject(foreign);
    ASSERT_NE(third, nullptr);
    m_Objects.push_back(third);
    EXPECT_EQ(GetNativePointerFromWrapper(foreign), nullptr);
    // The camera still has no wrapper after the lookup, so one of its own class is supplied here.
    ScriptingObjectWrapper* own = WrapObjectForScripts(third);
    EXPECT_NE(own, foreign);
    EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(own)), EngineClass("Camera"));
}

TEST_F(ManagedWrapperTest, AnUnboundScriptBehaviourHasNoWrapper)
{
    Object* behaviour = Make<Object>(CLASS_MonoBehaviour);
    EXPECT_EQ(WrapObjectForScripts(behaviour), nullptr);
    // The refused wrap must not leave a garbage collector handle behind on the behaviour.
    EXPECT_EQ(behaviour->GetGCHandle(), 0u);
}

TEST_F(ManagedWrapperTest, TrackedReferencesAreKeptByTheirSlot)
{
    MonoClass* klass = EngineClass("TrackedHandle");
    ASSERT_NE(klass, nullptr);
    int native = 7;
    // A slot of 0 means that nothing is tracked yet; the first call stores the wrapper's handle in
    // it.
    uint32_t slot = 0;
    // Without a slot there is nowhere to keep the handle, so no wrapper is made.
    EXPECT_EQ(GetOrCreateTrackedReferenceWrapper(nullptr, klass, &native), nullptr);
    MonoObject* first = GetOrCreateTrackedReferenceWrapper(&slot, klass, &native);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(slot, 0u);
    void* stored = nullptr;
    // A Mono object starts with a header of two pointers, so its first field lies right behind
    // them: offset 16 in a 64-bit process. That field has to hold the native pointer.
    std::memcpy(&stored, reinterpret_cast<char*>(first) + 2 * sizeof(void*), sizeof(stored));
    EXPECT_EQ(stored, &native);
    // With the slot filled, the call returns the wrapper behind the handle instead of making a
    // second one.
    EXPECT_EQ(GetOrCreateTrackedReferenceWrapper(&slot, klass, &native), first);
    // The handle does not go away with the local slot, so the test has to free it.
    FreeScriptingGCHandle(slot);
}

TEST_F(ManagedWrapperTest, NewOnAScriptableObjectWarnsAndStillWakesIt)
{
    MonoClass* dataAsset = FixtureClass("DataAsset");
    ASSERT_NE(dataAsset, nullptr);
    const std::string warning =
        "HalvoTests.DataAsset must be instantiated using the ScriptableObject.CreateInstance method instead of "
        "new DataAsset.";

    // Without a script of the class there is nothing to make.
    MonoObject* orphan = mono_object_new(mono_domain_get(), dataAsset);
    MonoObject* exception = nullptr;
    // A managed exception comes back through the last argument and does not unwind into the test,
    // so it has to be checked by hand.
    mono_runtime_invoke(mono_class_get_method_from_name(dataAsset, ".ctor", 0), orphan, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    // The warning about new comes first whether or not a script exists; the second entry tells why
    // no behaviour could be made.
    ASSERT_EQ(gLogged.size(), 2u);
    EXPECT_EQ(gLogged[0].message, warning);
    EXPECT_EQ(gLogged[0].mode, kLogModeWarning);
    EXPECT_EQ(gLogged[1].message, "Instance of DataAsset couldn't be created because there is no script with that name.");
    EXPECT_EQ(gLogged[1].mode, kLogModeError);

    // With one, a script behaviour is made for the instance, bound to it, then reset and post-loaded.
    MonoScript& script = LoadScript("DataAsset");
    m_Manager->GetScripts().Register(script.GetInstanceID());
    // Static, so that the lambda below can write to them without capturing anything.
    static MonoObject* bound = nullptr;
    static MonoScript* boundScript = nullptr;
    // Value-initialised, so the hook that is not assigned here stays null.
    ScriptBehaviourWrapperHooks hooks{};
    hooks.bindExistingInstance = [](Object& behaviour, MonoScript& s, MonoObject* instance)
    {
        bound = instance;
        boundScript = &s;
        // This connection is what lets WrapperToObject find the behaviour from the instance
        // further down.
        ConnectScriptingWrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(instance), &behaviour);
        // Notes the binding in the same list as the behaviour's own calls, so that their order can
        // be compared.
        TestScriptBehaviour::Calls().push_back("Bind");
        return true;
    };
    SetScriptBehaviourWrapperHooks(hooks);
    TestScriptBehaviour::Calls().clear();
    gLogged.clear();
    MonoObject* made = mono_object_new(mono_domain_get(), dataAsset);
    mono_runtime_invoke(mono_class_get_method_from_name(dataAsset, ".ctor", 0), made, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0].message, warning);
    EXPECT_EQ(bound, made);
    EXPECT_EQ(boundScript, &script);
    // The instance has to be bound before Reset and PostLoad run, so the order is checked as well
    // as the calls. The number is the mode handed to PostLoad.
    EXPECT_EQ(TestScriptBehaviour::Calls(), (std::vector<std::string>{"Bind", "Reset", "PostLoad 4"}));
    Object* behaviour = WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(made));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetClassID(), CLASS_MonoBehaviour);
    // The engine made this behaviour on its own, so the fixture has to be told to destroy it.
    m_Objects.push_back(behaviour);

    // An instance the engine already bound is left alone.
    gLogged.clear();
    CreateScriptableObjectFromManaged(made);
    EXPECT_TRUE(gLogged.empty());
}

TEST_F(ManagedWrapperTest, ScriptableObjectScriptsAreLookedUpWithTheirReasons)
{
    // Only PlainStart is registered. CoroutineStart therefore fails at the search for a script
    // although its class exists, while PlainStart gets past that step and fails at the check of
    // its base class.
    m_Manager->GetScripts().Register(LoadScript("PlainStart").GetInstanceID());
    struct Case
    {
        MonoClass* klass;
        std::string error;
    } cases[] = {
        {nullptr, "Instance couldn't be created because type was null."},
        {FixtureClass("CoroutineStart"),
         "Instance of CoroutineStart couldn't be created because there is no script with that name."},
        {FixtureClass("PlainStart"),
         "Instance of PlainStart couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const Case& c : cases)
    {
        gLogged.clear();
        EXPECT_EQ(FindScriptForScriptableObject(c.klass), nullptr);
        ASSERT_EQ(gLogged.size(), 1u) << c.error;
        EXPECT_EQ(gLogged[0].message, c.error);
        EXPECT_EQ(gLogged[0].mode, kLogModeError);
    }
}

// A find over a base class walks the list of each derived class: the objects of every list are filtered,
// wrapped where they had no wrapper yet, and come out ascending by id across the lists.
TEST_F(ManagedWrapperTest, FindObjectsOfTypeAscendsAcrossTheListsOfDerivedClasses)
{
    std::vector<InstanceID> components;
    std::vector<InstanceID> colliders;
    std::vector<Halvo::GameObject*> made;
    for (int i = 0; i < 6; ++i)
    {
        Halvo::GameObject* gameObject = CreateGameObjectForScripts(nullptr);
        ASSERT_NE(gameObject, nullptr);
        // Kept apart from m_Objects, because these are destroyed as whole hierarchies at the end
        // of the test.
        made.push_back(gameObject);
        // Cameras and box colliders by turns, so the ids of the three lists interleave.
        const int classID = i % 2 == 0 ? CLASS_Camera : CLASS_BoxCollider;
        Halvo::Component* added = AddComponent(*gameObject, classID, nullptr, nullptr);
        ASSERT_NE(added, nullptr);
        // A search passes over the components of inactive game objects, so each one has to be
        // activated to be found.
        gameObject->Activate();
        // Reads the components from the game object instead of noting only the added one, since
        // those created along with it are found by a search for Component too.
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            components.push_back(gameObject->GetComponentAtIndex(c)->GetInstanceID());
        if (classID == CLASS_BoxCollider)
            colliders.push_back(added->GetInstanceID());
    }
    // Run-time ids fall as objects are made, so the order of collection is not the order in which
    // the search answers.
    std::sort(components.begin(), components.end());
    std::sort(colliders.begin(), colliders.end());
    // The box colliders are the only colliders made here, so a search for either type has to give
    // the same ids.
    const struct
    {
        const char* type;
        const std::vector<InstanceID>& expected;
    } cases[] = {{"Component", components}, {"Collider", colliders}, {"BoxCollider", colliders}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        MonoClass* klass = EngineClass(c.type);
        ASSERT_NE(klass, nullptr);
        MonoArray* found = FindAllObjectsOfType(TypeOf(klass));
        ASSERT_NE(found, nullptr);
        std::vector<InstanceID> ids;
        for (uintptr_t i = 0; i < mono_array_length(found); ++i)
        {
            ScriptingObjectWrapper* wrapper = mono_array_get(found, ScriptingObjectWrapper*, i);
            // Accepts derived classes: a search for Component returns cameras and box colliders,
            // each in a wrapper of its own class.
            EXPECT_NE(mono_object_isinst(reinterpret_cast<MonoObject*>(wrapper), klass), nullptr);
            ids.push_back(GetInstanceIDFromScriptingWrapper(wrapper));
        }
        EXPECT_EQ(ids, c.expected);
    }
    // With their components, which a later find over components would otherwise meet.
    for (Halvo::GameObject* gameObject : made)
        DestroyGameObjectHierarchy(*gameObject);
}

TEST_F(ManagedWrapperTest, FindObjectsOfTypeAscendsByIdAndSkipsWhatIsNotFound)
{
    std::vector<Halvo::GameObject*> made;
    for (int i = 0; i < 5; ++i)
    {
        Halvo::GameObject* gameObject = CreateGameObjectForScripts(nullptr);
        ASSERT_NE(gameObject, nullptr);
        gameObject->Activate();
        m_Objects.push_back(gameObject);
        made.push_back(gameObject);
    }
    // This and the next two lines each exclude one game object for a different reason: inactive,
    // persistent, and hidden by its flags. Only the first and the last of the five remain.
    made[1]->Deactivate(0);
    made[2]->SetIsPersistent(true);
    made[3]->SetHideFlags(4);

    std::vector<InstanceID> expected = {made[0]->GetInstanceID(), made[4]->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    MonoArray* found = FindAllObjectsOfType(TypeOf(EngineClass("GameObject")));
    ASSERT_NE(found, nullptr);
    // The result is an array of the type asked for, with one dimension, so a script can cast it to
    // that array type.
    EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(found)),
              mono_array_class_get(EngineClass("GameObject"), 1));
    std::vector<InstanceID> ids;
    for (uintptr_t i = 0; i < mono_array_length(found); ++i)
        ids.push_back(GetInstanceIDFromScriptingWrapper(mono_array_get(found, ScriptingObjectWrapper*, i)));
    EXPECT_EQ(ids, expected);

    // Components of active game objects are found, of inactive ones not; hide flags pass on to the
    // components, persistence does not.
    MonoArray* components = FindAllObjectsOfType(TypeOf(EngineClass("Component")));
    ASSERT_NE(components, nullptr);
    // Each game object here brings one component. Those of 0, 2 and 4 are found; 1 is inactive and
    // 3 passes its hide flags on.
    EXPECT_EQ(mono_array_length(components), 3u);
    made[2]->SetIsPersistent(false);

    // Many objects, of run-time (negative) and file (positive) ids, still come out ascending; the one
    // no longer persistent is found again.
    expected.push_back(made[2]->GetInstanceID());
    for (int i = 0; i < 300; ++i)
    {
        Halvo::GameObject* gameObject = CreateGameObjectForScripts(nullptr);
        gameObject->Activate();
        m_Objects.push_back(gameObject);
        expected.push_back(gameObject->GetInstanceID());
    }
    // Given out of order and far apart, so the sort has to deal with small and large values: 2,
    // 70000, 4000002.
    for (InstanceID id : {4000002, 2, 70000})
    {
        Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
            Object::CreateByClassID(CLASS_GameObject, id, kMemBaseObject, CreateAndRegister));
        ASSERT_NE(gameObject, nullptr);
        gameObject->Activate();
        m_Objects.push_back(gameObject);
        expected.push_back(id);
    }
    // There are 306 ids now: three of the first five, the 300 just made and the three file ids.
    // The negative ones come first.
    std::sort(expected.begin(), expected.end());
    found = FindAllObjectsOfType(TypeOf(EngineClass("GameObject")));
    ASSERT_NE(found, nullptr);
    ids.clear();
    for (uintptr_t i = 0; i < mono_array_length(found); ++i)
        ids.push_back(GetInstanceIDFromScriptingWrapper(mono_array_get(found, ScriptingObjectWrapper*, i)));
    EXPECT_EQ(ids, expected);

    gLogged.clear();
    // Both refusals return null, not an empty array, and each logs one error of its own.
    EXPECT_EQ(FindAllObjectsOfType(nullptr), nullptr);
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(FixtureClass("PlainClass"))), nullptr);
    ASSERT_EQ(gLogged.size(), 2u);
    EXPECT_EQ(gLogged[0].message, "FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(gLogged[1].message,
              "FindAllObjectsOfType: The type has to be derived from HalvoEngine.Object. Type is PlainClass.");
    EXPECT_EQ(gLogged[1].mode, kLogModeError);
}

// The answer ascends by id whatever order the objects were made in: made ascending, made descending (as
// run-time ids fall), or neither, with a few and with enough objects for the radix sort.
TEST_F(ManagedWrapperTest, FindObjectsOfTypeAscendsWhateverTheCreationOrder)
{
    std::vector<InstanceID> many;
    // 7919 and 200 share no factor, so the remainder takes each value from 0 to 199 once. That
    // gives 200 distinct even ids from 1000 to 1398 in scattered order, beginning 1000, 1238,
    // 1076.
    for (int i = 0; i < 200; ++i)
        many.push_back(1000 + (i * 7919) % 200 * 2);
    const struct
    {
        const char* name;
        std::vector<InstanceID> made;
    } cases[] = {
        {"ascending", {2, 4, 6, 8}},
        {"descending", {80, 60, 40, 20}},
        {"one", {12}},
        {"neither", {50, 10, 90, 30, 70}},
        {"neither, many", many},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Object*> made;
        for (InstanceID id : c.made)
        {
            Halvo::GameObject* gameObject = static_cast<Halvo::GameObject*>(
                Object::CreateByClassID(CLASS_GameObject, id, kMemBaseObject, CreateAndRegister));
            ASSERT_NE(gameObject, nullptr);
            // Objects created by class id are activated by hand, since the search leaves inactive
            // ones out.
            gameObject->Activate();
            m_Objects.push_back(gameObject);
            made.push_back(gameObject);
        }
        // A sorted copy of the ids; c.made keeps the order of creation.
        std::vector<InstanceID> expected = c.made;
        std::sort(expected.begin(), expected.end());
        MonoArray* found = FindAllObjectsOfType(TypeOf(EngineClass("GameObject")));
        ASSERT_NE(found, nullptr);
        std::vector<InstanceID> ids;
        for (uintptr_t i = 0; i < mono_array_length(found); ++i)
            ids.push_back(GetInstanceIDFromScriptingWrapper(mono_array_get(found, ScriptingObjectWrapper*, i)));
        EXPECT_EQ(ids, expected);
        // Destroyed after each case, so the next search finds only its own objects and the same
        // ids are free to be used again.
        for (Object* object : made)
            Destroy(object);
    }
}
} // namespace
