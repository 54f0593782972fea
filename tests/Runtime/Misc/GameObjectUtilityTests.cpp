/*
 * Tests the functions that add, remove, destroy, message and look up game objects and components,
 * run against test component classes. The fixture makes the objects and records component events
 * in a shared journal. An event hook lets a test call back into the utility in the middle of a
 * deactivation or destruction. Refused adds are mostly checked through a null result and an error
 * string, refused destroys through the captured log and whether the object is still alive. The
 * journal, the hook, the forbidden flag and the installed functions are shared state, so the tests
 * clear or restore them around the call under test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Misc/ComponentTestClasses.h"

using Halvo::Component;
using Halvo::GameObject;

namespace
{
// Comparing two of these checks order as well as content, which is how both component order and
// event order are tested.
typedef std::vector<std::string> Names;

// Expected from three different routes: destroying a game object from its own component's
// WillDestroy, destroying a sibling component at that same moment, and destroying a script
// component whose destruction the host reports as begun.
const char* const kMultipleTimes = "Destroying object multiple times. Don't use DestroyImmediate on the same "
                                   "object in OnDisable or OnDestroy.";
// Expected both when the target itself is mid-deactivation and when only a descendant of the
// target is.
const char* const kGameObjectActivating =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// The last logged message is an error from the utility's source location showing that instance id.
void ExpectLoggedFromUtility(const std::string& message, InstanceID shown)
{
    // A fatal assertion leaves only this helper, not the calling test. It is needed because back()
    // on an empty list is undefined behaviour.
    ASSERT_FALSE(LoggedEntries().empty()) << message;
    const LoggedEntry& entry = LoggedEntries().back();
    EXPECT_EQ(entry.message, message);
    EXPECT_EQ(entry.file, "Runtime/Misc/GameObjectUtility") << message;
    EXPECT_EQ(entry.mode, kLogModeError) << message;
    // Callers pass 0 for refusals that are logged without pointing at an object.
    EXPECT_EQ(entry.instanceID, shown) << message;
}

// ---------------------------------------------------------------------------------------------------
// Adding

TEST_F(GameObjectUtilityTest, AddComponentAddsWhatItRequiresFirstInOrder)
{
    // Each expected list holds the requirements ahead of the requested class. HingeJoint asks for
    // one class and ends up with three components: Transform, then Rigidbody, then the joint.
    // Transform needs nothing and appears just once.
    const struct
    {
        int classID;
        Names expected;
    } cases[] = {
        {CLASS_GUILayer, {"Transform", "Camera", "GUILayer"}},
        {CLASS_MeshRenderer, {"Transform", "MeshRenderer"}},
        {CLASS_HingeJoint, {"Transform", "Rigidbody", "HingeJoint"}},
        {CLASS_Transform, {"Transform"}},
    };
    for (const auto& c : cases)
    {
        GameObject& gameObject = NewGameObject("G");
        // Starting from a non-empty string proves that a successful add clears the error; an empty
        // one would pass even if it were left untouched.
        std::string error = "stale";
        Component* component = AddComponent(gameObject, c.classID, nullptr, &error);
        ASSERT_NE(component, nullptr) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(component->GetClassID(), c.classID);
        EXPECT_EQ(component->GetGameObjectPtr(), &gameObject);
        EXPECT_EQ(ComponentNames(gameObject), c.expected);
    }
    // What is already there is not added again.
    GameObject& withCamera = NewGameObject("C");
    // The Camera is put there by hand, so GUILayer finds its requirement met and the total stays
    // at three components instead of four.
    Add(withCamera, CLASS_Camera);
    Add(withCamera, CLASS_GUILayer);
    EXPECT_EQ(ComponentNames(withCamera), (Names{"Transform", "Camera", "GUILayer"}));
}

TEST_F(GameObjectUtilityTest, AddComponentRefusalsAnswerNullWithTheirText)
{
    // Every row sets up its present classes and then asks for one that must be refused. The
    // Collider row also fixes the order of the checks: Collider is abstract, yet with a
    // BoxCollider present the "already added" text wins over the abstract one.
    const struct
    {
        const char* what;
        std::vector<int> present;
        int classID;
        const char* expected;
    } cases[] = {
        {"second camera",
         {CLASS_Camera},
         CLASS_Camera,
         "Can't add component 'Camera' to G because such a component is already added to the game object!"},
        {"second box collider",
         {CLASS_BoxCollider},
         CLASS_BoxCollider,
         "Can't add component 'BoxCollider' to G because such a component is already added to the game "
         "object!"},
        {"base of a present class",
         {CLASS_BoxCollider},
         CLASS_Collider,
         "Can't add component 'Collider' to G because such a component is already added to the game object!"},
        {"not a component",
         {},
         CLASS_GameObject,
         "Can't add component because 'GameObject' is not derived from Component."},
        {"asset class",
         {},
         CLASS_MonoScript,
         "Can't add component because 'MonoScript' is not derived from Component."},
        {"abstract",
         {CLASS_Transform},
         CLASS_Renderer,
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is "
         "derived from "
         "'Renderer' instead."},
        {"script without a host",
         {},
         CLASS_MonoBehaviour,
         "Can't add script behaviour because the script couldn't be found."},
    };
    for (const auto& c : cases)
    {
        GameObject& gameObject = NewGameObject("G");
        for (int present : c.present)
            Add(gameObject, present);
        // Counted after the set-up, so it includes a Transform that came along with the present
        // classes. An equal count afterwards shows that a refused add leaves nothing behind,
        // requirements included.
        const int before = gameObject.GetComponentCount();
        std::string error;
        // Created after the set-up adds, so anything it captures comes from the refused call.
        LogCapture log;
        EXPECT_EQ(AddComponent(gameObject, c.classID, nullptr, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
        EXPECT_EQ(gameObject.GetComponentCount(), before) << c.what;
        EXPECT_TRUE(log.Entries().empty()) << c.what << ": refusals are the caller's to report";
        // A null error string is fine.
        EXPECT_EQ(AddComponent(gameObject, c.classID, nullptr, nullptr), nullptr) << c.what;
    }
}

TEST_F(GameObjectUtilityTest, ClassesAllowedMoreThanOnceCanRepeat)
{
    GameObject& gameObject = NewGameObject("G");
    Add(gameObject, CLASS_AudioSource);
    Add(gameObject, CLASS_AudioSource);
    Add(gameObject, CLASS_HingeJoint);
    Add(gameObject, CLASS_HingeJoint);
    // Both joints share a single Rigidbody: the second HingeJoint finds the one that the first
    // brought in. The two AudioSources stand side by side because that class may repeat.
    EXPECT_EQ(ComponentNames(gameObject),
              (Names{"Transform", "AudioSource", "AudioSource", "Rigidbody", "HingeJoint", "HingeJoint"}));
}

TEST_F(GameObjectUtilityTest, GeneratedPrefabRefusesComponents)
{
    GameObject& gameObject = NewGameObject("Prefab");
    // The refusal is tested with the persistent flag and the hide flags set together; neither is
    // tried alone here.
    gameObject.SetIsPersistent(true);
    gameObject.SetHideFlags(8);
    std::string error;
    // MeshFilter is a class that an ordinary empty game object accepts, so the refusal comes from
    // the state of the object and not from the class.
    EXPECT_EQ(AddComponent(gameObject, CLASS_MeshFilter, nullptr, &error), nullptr);
    EXPECT_EQ(error,
              "Can't add component 'MeshFilter' to Prefab because the game object is a generated prefab and "
              "can only be modified through an AssetPostprocessor.");
    // Clears the persistent flag again, so the object does not leave the test marked as
    // persistent.
    gameObject.SetIsPersistent(false);
}

TEST_F(GameObjectUtilityTest, AbstractMissingRequirementFailsTheWholeAdd)
{
    GameObject& gameObject = NewGameObject("Speaker");
    std::string error;
    LogCapture log;
    // The filter needs a class that is abstract, with AudioListener and AudioSource as its usable
    // forms. The utility does not pick one for the caller, so the add fails. This text is looked
    // for in the log, unlike the plain refusals, which arrive in the error string.
    EXPECT_EQ(AddComponent(gameObject, CLASS_AudioLowPassFilter, nullptr, &error), nullptr);
    EXPECT_EQ(log.CountMessages("Adding component failed. Add required component of type 'AudioListener' or "
                                "'AudioSource' to the game object 'Speaker' first."),
              1u);
    // Not even the Transform is there, although a successful add of the same filter ends with one.
    // A failed requirement must not leave a half-built object.
    EXPECT_EQ(gameObject.GetComponentCount(), 0);

    // Called directly, the check writes its text to the error string. It names the concrete
    // classes that would satisfy the abstract one.
    EXPECT_FALSE(CheckRequiredComponentClass(gameObject, CLASS_Collider, &error));
    EXPECT_EQ(error,
              "Adding component failed. Add required component of type 'BoxCollider' or 'SphereCollider' to "
              "the game object 'Speaker' first.");
    // BoxCollider is missing as well, but it is concrete, so an add could create it itself and the
    // check passes.
    EXPECT_TRUE(CheckRequiredComponentClass(gameObject, CLASS_BoxCollider, &error));

    // Any concrete form is enough: with the listener present, the same filter that failed above is
    // accepted.
    Add(gameObject, CLASS_AudioListener);
    Add(gameObject, CLASS_AudioLowPassFilter);
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "AudioListener", "AudioLowPassFilter"}));
}

TEST_F(GameObjectUtilityTest, AddComponentByName)
{
    // The "HalvoEngine." prefix is dropped before the lookup, which is why the error for
    // "HalvoEngine.NoSuch" quotes only 'NoSuch'. The "%s%n" row makes sure a name is put into the
    // message as plain text and is never itself used as a format.
    const struct
    {
        const char* name;
        const char* added;
        const char* expectedError;
    } cases[] = {
        {"BoxCollider", "BoxCollider", ""},
        {"HalvoEngine.BoxCollider", "BoxCollider", ""},
        {"HalvoEngine.GUILayer", "GUILayer", ""},
        {"NoSuchThing", nullptr, "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"HalvoEngine.NoSuch", nullptr, "Can't add component because class 'NoSuch' doesn't exist!"},
        {"", nullptr, "Can't add component because class '' doesn't exist!"},
        {"%s%n", nullptr, "Can't add component because class '%s%n' doesn't exist!"},
        {"GameObject", nullptr, "Can't add component because 'GameObject' is not derived from Component."},
        {"HalvoEngine.MonoScript", nullptr,
         "Can't add component because 'MonoScript' is not derived from Component."},
        // No host installed: no script class is known.
        {"Mover", nullptr, "Can't add component because class 'Mover' doesn't exist!"},
    };
    for (const auto& c : cases)
    {
        GameObject& gameObject = NewGameObject("G");
        std::string error;
        Component* component = AddComponentByName(gameObject, c.name, &error);
        EXPECT_EQ(error, c.expectedError) << c.name;
        if (c.added == nullptr)
            EXPECT_EQ(component, nullptr) << c.name;
        else
        {
            // Fatal, because the next line dereferences the component.
            ASSERT_NE(component, nullptr) << c.name;
            EXPECT_EQ(component->GetClassName(), c.added);
        }
    }
    GameObject& gameObject = NewGameObject("N");
    std::string error;
    // A null name is handled like an empty one and gives the same text with empty quotes.
    EXPECT_EQ(AddComponentByName(gameObject, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class '' doesn't exist!");
}

TEST_F(GameObjectUtilityTest, CreateGameObjectAddsEachNameAndLogsFailures)
{
    LogCapture log;
    // The list of names ends at the null pointer. A name that fails does not stop the ones after
    // it: NoSuch is logged and BoxCollider is still added, then the second BoxCollider is refused
    // as a duplicate.
    GameObject* player = CreateGameObject("Player", "MeshRenderer", "NoSuch", "HalvoEngine.BoxCollider",
                                          "BoxCollider", static_cast<const char*>(nullptr));
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->GetName(), "Player");
    EXPECT_TRUE(player->IsActive());
    EXPECT_EQ(ComponentNames(*player), (Names{"Transform", "MeshRenderer", "BoxCollider"}));
    EXPECT_EQ(log.CountMessages("Can't add component because class 'NoSuch' doesn't exist!"), 1u);
    EXPECT_EQ(
        log.CountMessages("Can't add component 'BoxCollider' to Player because such a component is already "
                          "added to the game object!"),
        1u);
    // One entry for each of the two failing names and nothing else, so the names that worked
    // logged nothing.
    EXPECT_EQ(log.Entries().size(), 2u);

    // With no names at all the object stays bare. Creation alone does not add a Transform.
    GameObject* empty = CreateGameObject("Empty", nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetComponentCount(), 0);
}

TEST_F(GameObjectUtilityTest, InstalledIntoTheConsistencyRepair)
{
    // Makes the utility's add the one behind AddComponentForRepair. The repair then gets
    // requirements added too, as the Camera below GUILayer shows.
    InstallGameObjectUtility();
    GameObject& gameObject = NewGameObject("Repaired");
    Component* component = Halvo::AddComponentForRepair(gameObject, CLASS_GUILayer);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "Camera", "GUILayer"}));
    {
        LogCapture log;
        // The repair call takes no error string, so along this route the refusal is logged as well
        // as answered with null.
        EXPECT_EQ(Halvo::AddComponentForRepair(gameObject, CLASS_Camera), nullptr);
        EXPECT_TRUE(log.HasMessage("because such a component is already added"));
    }
    // The installed function outlives the test body, so it is taken out again before other tests
    // run.
    Halvo::SetAddComponentFunction(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Removing

TEST_F(GameObjectUtilityTest, CanRemoveComponentRefusesWhileOthersDependOnIt)
{
    GameObject& gameObject = NewGameObject("G");
    // Brings the Camera along, which is then fetched by its exact class. The Rigidbody arrives the
    // same way with the first joint.
    Component& guiLayer = Add(gameObject, CLASS_GUILayer);
    Component& camera = *gameObject.FindComponentOfExactClass(CLASS_Camera);
    Add(gameObject, CLASS_HingeJoint);
    Component& secondJoint = Add(gameObject, CLASS_HingeJoint);
    Component& rigidbody = *gameObject.FindComponentOfExactClass(CLASS_Rigidbody);

    std::string error;
    EXPECT_FALSE(CanRemoveComponent(camera, &error));
    EXPECT_EQ(error, "Can't remove Camera because GUILayer depends on it");
    // Each dependent component is named, not each class, so two joints give "HingeJoint,
    // HingeJoint".
    EXPECT_FALSE(CanRemoveComponent(rigidbody, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint, HingeJoint depends on it");
    // Transform has a text of its own that tells the caller to destroy the game object; the
    // message does not list dependents.
    EXPECT_FALSE(CanRemoveComponent(TransformOf(gameObject), &error));
    EXPECT_EQ(error,
              "Can't destroy Transform component. If you want to destroy the game object please call "
              "'Destroy' on the game object instead. Destroying the transform component is not allowed.");
    // The string still holds the Transform text at this point, so finding it empty shows that an
    // allowed removal clears it.
    EXPECT_TRUE(CanRemoveComponent(guiLayer, &error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(CanRemoveComponent(secondJoint, &error));

    // A component its game object does not list: false, no text.
    TestComponent* loose = static_cast<TestComponent*>(
        Object::CreateByClassID(CLASS_MeshFilter, 0, kMemBaseObject, CreateAndRegister));
    Track(*loose);
    // False with an empty string is a distinct answer. The stale text must be wiped even though
    // there is no reason to report.
    error = "stale";
    EXPECT_FALSE(CanRemoveComponent(*loose, &error));
    EXPECT_EQ(error, "");
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentChecksDependenciesUnlessSkipped)
{
    GameObject& gameObject = NewGameObject("G");
    Add(gameObject, CLASS_GUILayer);
    Component* camera = gameObject.FindComponentOfExactClass(CLASS_Camera);
    const InstanceID cameraID = camera->GetInstanceID();
    {
        LogCapture log;
        // Runs the same dependency check as CanRemoveComponent, but the caller gets no error
        // string, so the text goes to the log with the id of the camera it refused to destroy.
        DestroyObjectChecked(camera);
        EXPECT_EQ(log.CountMessages("Can't remove Camera because GUILayer depends on it"), 1u);
        ExpectLoggedFromUtility("Can't remove Camera because GUILayer depends on it", cameraID);
        EXPECT_TRUE(IsAlive(cameraID));
        EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "Camera", "GUILayer"}));
    }
    // Drops the events of the set-up and the refused attempt, so the list below belongs to the
    // forced destroy alone.
    Journal().clear();
    // The second argument skips the dependency check. GUILayer stays behind without the Camera it
    // needs.
    DestroyObjectChecked(camera, true);
    EXPECT_FALSE(IsAlive(cameraID));
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "GUILayer"}));
    // The order matters to receivers: deactivation and WillDestroy still see the owner G, while at
    // Destroyed the component has already left it and shows "-".
    EXPECT_EQ(Journal(), (Names{"Deactivate 2 G/Camera", "WillDestroy G/Camera", "Destroyed -/Camera"}));

    Component* guiLayer = gameObject.FindComponentOfExactClass(CLASS_GUILayer);
    // Nothing depends on GUILayer, so the default, checked call goes through.
    DestroyObjectChecked(guiLayer);
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform"}));
}

TEST_F(GameObjectUtilityTest, ComponentOfAnInactiveOrDetachedOwnerIsNotDeactivated)
{
    GameObject& gameObject = NewGameObject("G");
    Component& filter = Add(gameObject, CLASS_MeshFilter);
    // Turns the owner off first and discards the events of doing so. The component has then
    // already been deactivated and must not hear it a second time from the destroy.
    gameObject.Deactivate(0);
    Journal().clear();
    DestroyObjectChecked(&filter);
    EXPECT_EQ(Journal(), (Names{"WillDestroy G/MeshFilter", "Destroyed -/MeshFilter"}));

    // A component without an owner shows "-" in both entries. With no active game object behind
    // it, it gets no Deactivate either.
    Object* loose = Object::CreateByClassID(CLASS_MeshFilter, 0, kMemBaseObject, CreateAndRegister);
    const InstanceID looseID = loose->GetInstanceID();
    Journal().clear();
    DestroyObjectChecked(loose);
    EXPECT_FALSE(IsAlive(looseID));
    EXPECT_EQ(Journal(), (Names{"WillDestroy -/MeshFilter", "Destroyed -/MeshFilter"}));
}

TEST_F(GameObjectUtilityTest, ComponentDestroyedByItsOwnDeactivationIsNotTouchedAgain)
{
    GameObject& gameObject = NewGameObject("G");
    Component& filter = Add(gameObject, CLASS_MeshFilter);
    const InstanceID id = filter.GetInstanceID();
    bool fired = false;
    // The nested destroy deactivates the same component again, which runs this hook again. Setting
    // the flag before the call is what stops an endless recursion.
    ComponentEventHook() = [&](Component& component, const std::string& event)
    {
        if (event == "Deactivate" && !fired)
        {
            fired = true;
            DestroyObjectChecked(&component);
        }
    };
    // When control returns from the hook, the component has already been destroyed by the nested
    // call. The outer call has to notice that before it touches the pointer again.
    DestroyObjectChecked(&filter);
    EXPECT_FALSE(IsAlive(id));
    // The two Deactivate entries come from the outer and the nested call. WillDestroy and
    // Destroyed appear once, so the outer call stopped after its deactivation.
    EXPECT_EQ(Journal(), (Names{"Deactivate 2 G/MeshFilter", "Deactivate 2 G/MeshFilter",
                                "WillDestroy G/MeshFilter", "Destroyed -/MeshFilter"}));
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform"}));
}

// ---------------------------------------------------------------------------------------------------
// Destroying game objects

TEST_F(GameObjectUtilityTest, DestroyOrderAndMessages)
{
    // The tree is P > R > (A > A1, B). Only R is destroyed; P is there to show that the parent
    // survives and loses its child.
    GameObject& parent = NewGameObject("P");
    Add(parent, CLASS_Transform);
    GameObject& root = NewGameObject("R");
    Add(root, CLASS_MeshFilter);
    GameObject& childA = NewGameObject("A");
    Add(childA, CLASS_MeshFilter);
    GameObject& childB = NewGameObject("B");
    Add(childB, CLASS_MeshFilter);
    GameObject& grandchild = NewGameObject("A1");
    Add(grandchild, CLASS_MeshFilter);
    ASSERT_TRUE(TransformOf(root).SetParent(&TransformOf(parent)));
    ASSERT_TRUE(TransformOf(childA).SetParent(&TransformOf(root)));
    ASSERT_TRUE(TransformOf(childB).SetParent(&TransformOf(root)));
    ASSERT_TRUE(TransformOf(grandchild).SetParent(&TransformOf(childA)));
    // Ids are saved up front because the references are dead once the destroy returns, while an id
    // can still be looked up.
    const InstanceID ids[] = {root.GetInstanceID(), childA.GetInstanceID(), childB.GetInstanceID(),
                              grandchild.GetInstanceID()};

    // The callback writes to the same journal as the components, so its place among their events
    // can be checked.
    SetDestroyGameObjectCallback([](GameObject& gameObject)
                                 { Journal().push_back(std::string("Callback ") + gameObject.GetName()); });
    // Discards what adding and parenting recorded.
    Journal().clear();
    LogCapture log;
    DestroyObjectChecked(&root);

    // Three complete passes over the tree, not one pass per object: every component is deactivated
    // before the first callback, and every one is told before the first is destroyed. Unlike a
    // component destroyed on its own, these still show their owner in the Destroyed entry.
    EXPECT_EQ(Journal(), (Names{
                             // Deactivation, children first.
                             "Deactivate 3 A1/MeshFilter",
                             "Deactivate 3 A/MeshFilter",
                             "Deactivate 3 B/MeshFilter",
                             "Deactivate 3 R/MeshFilter",
                             // Pre-order: callback, then the components are told.
                             "Callback R",
                             "WillDestroy R/MeshFilter",
                             "Callback A",
                             "WillDestroy A/MeshFilter",
                             "Callback A1",
                             "WillDestroy A1/MeshFilter",
                             "Callback B",
                             "WillDestroy B/MeshFilter",
                             // Post-order destruction.
                             "Destroyed A1/MeshFilter",
                             "Destroyed A/MeshFilter",
                             "Destroyed B/MeshFilter",
                             "Destroyed R/MeshFilter",
                         }));
    for (InstanceID id : ids)
        EXPECT_FALSE(IsAlive(id));
    // The surviving parent must not keep a link to the destroyed root.
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GameObjectUtilityTest, GameObjectDestroyRefusals)
{
    // Two rows destroy the game object again from inside its own destroy, at different stages; the
    // third destroys it from outside while immediate destroys are forbidden.
    enum When
    {
        kFromOnDisable,
        kFromOnDestroy,
        kWhileForbidden,
    };
    const struct
    {
        When when;
        const char* expected;
        // False for the nested call during WillDestroy, whose message is expected with id 0
        // instead of the id of the game object.
        bool showsGameObject;
    } cases[] = {
        {kFromOnDisable, kGameObjectActivating, true},
        {kFromOnDestroy, kMultipleTimes, false},
        {kWhileForbidden,
         "Destroying GameObjects immediately is not permitted during physics trigger/contact or animation "
         "event "
         "callbacks. You must use Destroy instead.",
         true},
    };
    for (const auto& c : cases)
    {
        GameObject& gameObject = NewGameObject("G");
        Add(gameObject, CLASS_MeshFilter);
        const InstanceID id = gameObject.GetInstanceID();
        int nested = 0;
        ComponentEventHook() = [&](Component& component, const std::string& event)
        {
            // Maps the row to the journal event at which the nested destroy is made. The forbidden
            // row matches neither event, so its hook does nothing.
            const bool now = (c.when == kFromOnDisable && event == "Deactivate") ||
                             (c.when == kFromOnDestroy && event == "WillDestroy");
            // The counter does two jobs: only the first matching event makes the nested call, and
            // a final value of 1 proves that the event came exactly once.
            if (now && nested++ == 0)
                DestroyObjectChecked(component.GetGameObjectPtr());
        };
        LogCapture log;
        if (c.when == kWhileForbidden)
        {
            // The flag is global, so it is raised just around the one call. Here there is no outer
            // destroy to finish the work and the object stays alive.
            SetDestroyImmediateForbidden(true);
            DestroyObjectChecked(&gameObject);
            SetDestroyImmediateForbidden(false);
            EXPECT_TRUE(IsAlive(id));
        }
        else
        {
            // The nested attempt is refused, but it must not cancel the destroy that is already
            // running.
            DestroyObjectChecked(&gameObject);
            EXPECT_EQ(nested, 1) << c.expected;
            EXPECT_FALSE(IsAlive(id)) << "the outer destroy completes";
        }
        EXPECT_EQ(log.CountMessages(c.expected), 1u) << c.expected;
        // Together with the count above: the refusal is logged once and the outer destroy adds no
        // message of its own.
        EXPECT_EQ(log.Entries().size(), 1u) << c.expected;
        ExpectLoggedFromUtility(c.expected, c.showsGameObject ? id : 0);
        // The hook captures this round's locals by reference, so it must be gone before they leave
        // scope.
        ComponentEventHook() = nullptr;
    }
}

TEST_F(GameObjectUtilityTest, HierarchyWithAnActivatingDescendantIsNotDestroyed)
{
    // The root is never itself being activated or deactivated here. Only its child is, which is
    // what separates this case from the refusal on the target itself.
    GameObject& root = NewGameObject("R");
    Add(root, CLASS_Transform);
    GameObject& child = NewGameObject("C");
    Component& filter = Add(child, CLASS_MeshFilter);
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(root)));
    const InstanceID rootID = root.GetInstanceID();
    const InstanceID childID = child.GetInstanceID();
    // The child's OnDisable destroys its root while the child is being deactivated.
    ComponentEventHook() = [&](Component& component, const std::string& event)
    {
        if (&component == &filter && event == "Deactivate")
            DestroyObjectChecked(&root);
    };
    {
        LogCapture log;
        // Deactivating the child runs the hook, which tries to destroy the root. That destroy
        // meets the child in mid-deactivation and gives up; the message carries the id of the
        // child that blocked it, not of the root that was asked for.
        child.Deactivate(0);
        EXPECT_EQ(log.CountMessages(kGameObjectActivating), 1u);
        ExpectLoggedFromUtility(kGameObjectActivating, childID);
    }
    EXPECT_TRUE(IsAlive(rootID));
    EXPECT_TRUE(IsAlive(childID));
    // The refusal comes before any part of the tree is changed: both objects are alive and still
    // linked.
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(root));

    // With the hook removed and the child's deactivation finished, the identical call succeeds and
    // takes the whole tree.
    ComponentEventHook() = nullptr;
    DestroyObjectChecked(&root);
    EXPECT_FALSE(IsAlive(rootID));
    EXPECT_FALSE(IsAlive(childID));
}

TEST_F(GameObjectUtilityTest, ComponentDestroyRefusals)
{
    enum When
    {
        kWhileDeactivating,
        kWhileOwnerIsDestroyed,
        kWhileForbidden,
    };
    // Which object the logged error points at: none, the owning game object or the component
    // itself. It differs by reason, so each row states it.
    enum Shows
    {
        kNoID,
        kGameObjectID,
        kComponentID,
    };
    const struct
    {
        When when;
        const char* expected;
        Shows shows;
    } cases[] = {
        {kWhileDeactivating, "Cannot destroy Component while GameObject is being activated or deactivated.",
         kGameObjectID},
        {kWhileOwnerIsDestroyed, kMultipleTimes, kNoID},
        {kWhileForbidden,
         "Destroying components immediately is not permitted during physics trigger/contact or animation "
         "event "
         "callbacks. You must use Destroy instead.",
         kComponentID},
    };
    for (const auto& c : cases)
    {
        GameObject& gameObject = NewGameObject("G");
        // The filter is the trigger and the box the victim. The filter was added first, so the box
        // is still alive when the filter's event arrives.
        Component& filter = Add(gameObject, CLASS_MeshFilter);
        Component& box = Add(gameObject, CLASS_BoxCollider);
        const InstanceID boxID = box.GetInstanceID();
        bool fired = false;
        ComponentEventHook() = [&](Component& component, const std::string& event)
        {
            if (&component != &filter || fired)
                return;
            if ((c.when == kWhileDeactivating && event == "Deactivate") ||
                (c.when == kWhileOwnerIsDestroyed && event == "WillDestroy"))
            {
                // Set before the nested call, so the box is attacked only once even if further
                // events reach the filter.
                fired = true;
                DestroyObjectChecked(&box);
                // Checked inside the callback, since in the owner-destroyed row the box does go
                // away later, together with its game object.
                EXPECT_TRUE(IsAlive(boxID)) << c.expected;
            }
        };
        LogCapture log;
        if (c.when == kWhileDeactivating)
        {
            gameObject.Deactivate(0);
            // Transform, MeshFilter and BoxCollider: the refused destroy left the list whole.
            EXPECT_EQ(gameObject.GetComponentCount(), 3);
        }
        else if (c.when == kWhileOwnerIsDestroyed)
            DestroyObjectChecked(&gameObject);
        else
        {
            SetDestroyImmediateForbidden(true);
            // Nothing depends on the box, so the forbidden flag is the only reason for this
            // refusal.
            DestroyObjectChecked(&box);
            SetDestroyImmediateForbidden(false);
            EXPECT_TRUE(IsAlive(boxID));
        }
        EXPECT_EQ(log.CountMessages(c.expected), 1u) << c.expected;
        EXPECT_EQ(log.Entries().size(), 1u) << c.expected;
        // The game object is read only in the row that shows its id, the deactivation one, where
        // it is still alive. In the owner-destroyed row the reference is already dead, and the
        // expression goes to 0 without touching it.
        const InstanceID shown = c.shows == kGameObjectID  ? gameObject.GetInstanceID()
                                 : c.shows == kComponentID ? boxID
                                                           : 0;
        ExpectLoggedFromUtility(c.expected, shown);
        // Drops the references to this round's components and flag before the next round creates
        // its own.
        ComponentEventHook() = nullptr;
    }
}

TEST_F(GameObjectUtilityTest, OtherObjects)
{
    Object* bundle = Object::CreateByClassID(CLASS_AssetBundle, 0, kMemBaseObject, CreateAndRegister);
    Track(*bundle);
    {
        LogCapture log;
        // Asset bundles are refused whatever the state. The pointer stays valid after the call,
        // which is why its id can still be read below.
        DestroyObjectChecked(bundle);
        EXPECT_EQ(log.CountMessages(
                      "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle "
                      "to destroy an asset bundle."),
                  1u);
        EXPECT_TRUE(IsAlive(bundle->GetInstanceID()));
        ExpectLoggedFromUtility(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
            "destroy an asset bundle.",
            bundle->GetInstanceID());
    }
    TestScriptHost host;
    // A script asset is neither a component nor a game object. None of their refusals apply and it
    // is simply destroyed.
    Object& script = host.AddScript("Asset", nullptr);
    const InstanceID scriptID = script.GetInstanceID();
    DestroyObjectChecked(&script);
    EXPECT_FALSE(IsAlive(scriptID));
    // Null is accepted and does nothing.
    DestroyObjectChecked(nullptr);
}

TEST_F(GameObjectUtilityTest, DestroyGameObjectAndLoadedComponentsLoadsNothing)
{
    // Stands in for the loader for the length of this test: it registers itself when constructed
    // and unregisters when destroyed, so it is also taken out if an assertion ends the test early.
    struct CountingManager : PersistentManagerInterface
    {
        CountingManager() { SetPersistentManagerInterface(this); }
        ~CountingManager() override { SetPersistentManagerInterface(nullptr); }
        // The comma expression counts the attempt and then answers null, as if the object could
        // not be read.
        Object* ReadObject(int32_t) override { return ++reads, nullptr; }
        Object* ReadObjectThreaded(int32_t) override { return ++reads, nullptr; }
        int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
        void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override
        {
            fileID = pathID = 0;
        }
        void MakeObjectUnpersistent(int32_t) override {}
        int reads = 0;
    } manager;

    GameObject& gameObject = NewGameObject("G");
    Component& filter = Add(gameObject, CLASS_MeshFilter);
    // Lands at index 2 of the component list, after Transform at 0 and MeshFilter at 1. That is
    // the entry switched over to an id below.
    Component& box = Add(gameObject, CLASS_BoxCollider);
    const InstanceID ids[] = {gameObject.GetInstanceID(), filter.GetInstanceID(), box.GetInstanceID(),
                              TransformOf(gameObject).GetInstanceID()};
    // One entry resolved only by id, one naming an object that is not in memory.
    gameObject.GetComponentList()[2].component.SetInstanceID(box.GetInstanceID());
    GameObject::ComponentPair missing;
    missing.classID = CLASS_MeshRenderer;
    // This id belongs to no object in memory, so an attempt to resolve it by loading would show up
    // in the read counter.
    missing.component.SetInstanceID(424242);
    gameObject.GetComponentList().push_back(missing);

    Journal().clear();
    // The box entry holds only an id but its object is in memory, so it must be found and
    // destroyed. The missing entry has to be passed over without asking the loader.
    DestroyGameObjectAndLoadedComponents(gameObject);
    for (InstanceID id : ids)
        EXPECT_FALSE(IsAlive(id));
    EXPECT_EQ(manager.reads, 0);
    // Deleted, never told.
    EXPECT_EQ(Journal(), (Names{"Destroyed G/MeshFilter", "Destroyed G/BoxCollider"}));
}

// ---------------------------------------------------------------------------------------------------
// Script components, through the host

class ScriptComponentTest : public GameObjectUtilityTest
{
protected:
    // As a fixture member it is built anew for each test, so classes, scripts and requirements
    // registered in one test do not reach the next.
    TestScriptHost host;
};

TEST_F(ScriptComponentTest, ScriptRefusalTexts)
{
    // Rows that share a type differ only in a flag, which shows the order of the checks. With type
    // 1 the editor flag decides between the editor text and the MonoBehaviour text; with type 5
    // the interface flag decides between the interface and the abstract text. The last two rows
    // share type 0 and fail on a missing or a generic class.
    const struct
    {
        int type;
        bool editor;
        bool hasClass;
        bool isInterface;
        bool isGeneric;
        const char* expected;
    } cases[] = {
        {4, false, true, false, false,
         "Can't add script behaviour Mover. The scripts file name does not match the name of the class "
         "defined in "
         "the script!"},
        {1, true, true, false, false,
         "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be "
         "outside "
         "the 'Editor' folder."},
        {5, false, true, true, false, "Can't add script behaviour Mover. The script can't be an interface!"},
        {5, false, true, false, false,
         "Can't add script behaviour Mover. The script class can't be abstract!"},
        {-1, false, true, false, false,
         "Script Mover has not finished compilation yet. Please wait until compilation of the script has "
         "finished and "
         "try again."},
        {1, false, true, false, false,
         "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {2, false, true, false, false,
         "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {0, false, false, false, false,
         "Can't add script behaviour 'Mover'. The script needs to derive from MonoBehaviour!"},
        {0, false, true, false, true,
         "Can't add script behaviour 'Mover'. Generic MonoBehaviours are not supported."},
    };
    ScriptingClass* mover = host.AddClass("Mover");
    for (const auto& c : cases)
    {
        Object& script = host.AddScript("Mover", c.hasClass ? mover : nullptr, c.type);
        // This is a reference to the host's own record, so the flags set here are what the add
        // sees. They must be written before AddComponent is called.
        ScriptDescription& description = host.Description(script);
        description.isEditorScript = c.editor;
        description.classIsInterface = c.isInterface;
        description.classIsGeneric = c.isGeneric;
        GameObject& gameObject = NewGameObject("G");
        std::string error;
        EXPECT_EQ(AddComponent(gameObject, CLASS_MonoBehaviour, &script, &error), nullptr) << c.expected;
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(gameObject.GetComponentCount(), 0);
    }
    GameObject& gameObject = NewGameObject("G");
    std::string error;
    // A null script gets the same text as adding a script behaviour with no host installed at all.
    EXPECT_EQ(AddComponent(gameObject, CLASS_MonoBehaviour, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add script behaviour because the script couldn't be found.");
}

TEST_F(ScriptComponentTest, ScriptThatDestroysItsComponentWhileAddedAnswersNull)
{
    Object& script = host.AddScript("Suicidal", host.AddClass("Suicidal"));
    // Runs while AddComponent is still at work, with the component already created. The add must
    // find out that it is gone and answer null, not a dangling pointer.
    host.onSetScript = [](Component& component) { DestroyObjectChecked(&component); };
    GameObject& gameObject = NewGameObject("G");
    std::string error;
    EXPECT_EQ(AddComponent(gameObject, CLASS_MonoBehaviour, &script, &error), nullptr);
    // The destroyed component is off the list too, so the failed add leaves the object empty.
    EXPECT_EQ(gameObject.GetComponentCount(), 0);

    // A script that keeps its component: the same add answers it.
    host.onSetScript = nullptr;
    // The same script and object now succeed, so the null above was due to the destruction alone.
    Component* component = AddComponent(gameObject, CLASS_MonoBehaviour, &script, &error);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(static_cast<TestBehaviour*>(component)->script, &script);
}

TEST_F(ScriptComponentTest, DeclaredRequirementsAreAddedFirstAndSkippedWhenUnavailable)
{
    ScriptingClass* seat = host.AddClass("Seat");
    ScriptingClass* cushion = host.AddClass("Cushion");
    // The second argument ties a script-side class to an engine class, so requiring it adds the
    // engine's Rigidbody and not a script component.
    ScriptingClass* rigidbody = host.AddClass("Rigidbody", "Rigidbody");
    ScriptingClass* transform = host.AddClass("Transform", "Transform");
    // Never given a script through AddScript, so there is nothing to attach for it. Like the null
    // entry in the list, it is skipped and the add goes on.
    ScriptingClass* noScript = host.AddClass("Unbuilt");
    ScriptingClass* camera = host.AddClass("Camera", "Camera");
    // Cushion requires Seat back: the pair must not add each other forever.
    host.Info(seat).required = {transform, rigidbody, nullptr, noScript, cushion, camera};
    host.Info(cushion).required = {seat};
    Object& seatScript = host.AddScript("Seat", seat);
    host.AddScript("Cushion", cushion);

    GameObject& gameObject = NewGameObject("G");
    Add(gameObject, CLASS_Transform);
    // Brings a Camera, so two of Seat's requirements, Transform and Camera, are already met before
    // Seat is added.
    Add(gameObject, CLASS_GUILayer);
    std::string error;
    Component* added = AddComponent(gameObject, CLASS_MonoBehaviour, &seatScript, &error);
    ASSERT_NE(added, nullptr) << error;
    // Only Rigidbody and Cushion are new, both ahead of Seat. Cushion's own demand for Seat did
    // not produce an extra one, so the circle ends after a single pass.
    EXPECT_EQ(ComponentNames(gameObject),
              (Names{"Transform", "Camera", "GUILayer", "Rigidbody", "Cushion (Script)", "Seat (Script)"}));

    // A second script component is no refusal.
    ASSERT_NE(AddComponentByName(gameObject, "Seat", &error), nullptr) << error;
    // Six from before plus the second Seat. Its requirements are all present now, so nothing else
    // is added.
    EXPECT_EQ(gameObject.GetComponentCount(), 7);
}

TEST_F(ScriptComponentTest, FailedDeclaredRequirementIsLoggedAndSkipped)
{
    // Tied to the abstract engine class Collider, a requirement that cannot be created.
    ScriptingClass* collider = host.AddClass("Collider", "Collider");
    ScriptingClass* rigidbody = host.AddClass("Rigidbody", "Rigidbody");
    ScriptingClass* wheel = host.AddClass("Wheel");
    host.Info(wheel).required = {collider, rigidbody};
    Object& script = host.AddScript("Wheel", wheel);
    GameObject& gameObject = NewGameObject("Car");
    LogCapture log;
    // There is no error string here, and the add itself succeeds. The log is where the failed
    // requirement shows up.
    ASSERT_NE(AddComponent(gameObject, CLASS_MonoBehaviour, &script, nullptr), nullptr);
    EXPECT_EQ(
        log.CountMessages("Cannot add component of type 'Collider' because it is abstract. Add component of "
                          "type that is derived from 'Collider' instead."),
        1u);
    // A declared requirement that fails is passed over, while the later Rigidbody and the script
    // itself still arrive. This differs from an engine class, whose abstract requirement makes the
    // whole add fail.
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "Rigidbody", "Wheel (Script)"}));
}

TEST_F(ScriptComponentTest, RemovingWhatAScriptDeclaresIsRefused)
{
    ScriptingClass* seat = host.AddClass("Seat");
    ScriptingClass* cushion = host.AddClass("Cushion");
    ScriptingClass* rigidbody = host.AddClass("Rigidbody", "Rigidbody");
    host.Info(seat).required = {rigidbody, cushion};
    Object& seatScript = host.AddScript("Seat", seat);
    Object& cushionScript = host.AddScript("Cushion", cushion);
    GameObject& gameObject = NewGameObject("G");
    // Adds Rigidbody and Cushion by way of Seat's requirements, so both have a dependent from the
    // start.
    ASSERT_NE(AddComponent(gameObject, CLASS_MonoBehaviour, &seatScript, nullptr), nullptr);
    Component* body = gameObject.FindComponentOfExactClass(CLASS_Rigidbody);
    Component* firstCushion = FindComponentForScriptClass(gameObject, CLASS_MonoBehaviour, &cushionScript);
    ASSERT_NE(firstCushion, nullptr);
    EXPECT_EQ(GetComponentDisplayName(*firstCushion), "Cushion (Script)");

    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because Seat (Script) depends on it");
    EXPECT_FALSE(CanRemoveComponent(*firstCushion, &error));
    EXPECT_EQ(error, "Can't remove Cushion (Script) because Seat (Script) depends on it");

    // With two cushions either one may go.
    ASSERT_NE(AddComponent(gameObject, CLASS_MonoBehaviour, &cushionScript, nullptr), nullptr);
    EXPECT_TRUE(CanRemoveComponent(*firstCushion, &error));
    EXPECT_EQ(error, "");
    DestroyObjectChecked(firstCushion);
    // Cushion now stands after Seat: the remaining one is the second, added later, and the first
    // is gone.
    EXPECT_EQ(ComponentNames(gameObject),
              (Names{"Transform", "Rigidbody", "Seat (Script)", "Cushion (Script)"}));
}

TEST_F(ScriptComponentTest, ScriptComponentWhoseDestructionBegunIsRefused)
{
    Object& script = host.AddScript("Mover", host.AddClass("Mover"));
    GameObject& gameObject = NewGameObject("G");
    Component* component = AddComponent(gameObject, CLASS_MonoBehaviour, &script, nullptr);
    ASSERT_NE(component, nullptr);
    // The host now reports this component as already on its way out, without any destroy having
    // been run on it.
    host.beingDestroyed.push_back(component->GetInstanceID());
    LogCapture log;
    DestroyObjectChecked(component);
    EXPECT_EQ(log.CountMessages(kMultipleTimes), 1u);
    // The refused call left the component in place. The list also shows that a script without
    // declared requirements brings no Transform.
    EXPECT_EQ(ComponentNames(gameObject), (Names{"Mover (Script)"}));
}

TEST_F(ScriptComponentTest, NamesAndLookups)
{
    ScriptingClass* mover = host.AddClass("Mover");
    // Script and class names differ on purpose, so the checks below can tell which of the two each
    // function uses.
    Object& script = host.AddScript("MoverScript", mover);
    GameObject& gameObject = NewGameObject("Hero");
    Component& box = Add(gameObject, CLASS_BoxCollider);
    // Looked up by class name, "Mover", not by the script's name.
    Component* behaviour = AddComponentByName(gameObject, "Mover", nullptr);
    ASSERT_NE(behaviour, nullptr);

    EXPECT_EQ(GetObjectDescription(nullptr), "null");
    EXPECT_EQ(GetObjectDescription(&box), "Hero (HalvoEngine.BoxCollider)");
    // Descriptions use the full class name, here "Game.Mover", whereas the display name below uses
    // the script's name, "MoverScript".
    EXPECT_EQ(GetObjectDescription(behaviour), "Hero (Game.Mover)");
    EXPECT_EQ(GetObjectDescription(&gameObject), "Hero (HalvoEngine.GameObject)");
    EXPECT_EQ(GetComponentDisplayName(box), "BoxCollider");
    EXPECT_EQ(GetComponentDisplayName(*behaviour), "MoverScript (Script)");

    // A base class finds a derived component: asking for Collider answers the BoxCollider.
    EXPECT_EQ(FindComponentForScriptClass(gameObject, CLASS_Collider, nullptr), &box);
    EXPECT_EQ(FindComponentForScriptClass(gameObject, CLASS_MonoBehaviour, &script), behaviour);
    // The object does have a script component, but without a script to compare it with there is no
    // match.
    EXPECT_EQ(FindComponentForScriptClass(gameObject, CLASS_MonoBehaviour, nullptr), nullptr);
    Object& other = host.AddScript("Other", host.AddClass("Other"));
    EXPECT_EQ(FindComponentForScriptClass(gameObject, CLASS_MonoBehaviour, &other), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Messages and tags

TEST_F(GameObjectUtilityTest, SendMessageToEveryoneReachesActiveGameObjectsByAscendingID)
{
    // Ids fall: made later means a smaller id, so the message reaches C first.
    GameObject& a = NewGameObject("A");
    Add(a, CLASS_MeshFilter);
    GameObject& b = NewGameObject("B");
    Add(b, CLASS_MeshFilter);
    GameObject& c = NewGameObject("C");
    Add(c, CLASS_MeshFilter);
    GameObject& inactive = NewGameObject("Off");
    Add(inactive, CLASS_MeshFilter);
    // Made last, so it would be the first receiver if it were active. Its absence from the result
    // shows that inactive objects are left out.
    inactive.Deactivate(0);
    const InstanceID aID = a.GetInstanceID();
    // The first receiver destroys A, which is then skipped.
    ComponentEventHook() = [&](Component&, const std::string& event)
    {
        // C's message destroys A before its turn comes. The alive check keeps B's message from
        // trying it a second time.
        if (event == "Message" && IsAlive(aID))
            DestroyObjectChecked(Object::FindLoadedObjectByID(aID));
    };
    Journal().clear();
    MessageData data;
    SendMessageToEveryone(kLayersChanged, data);
    Names messages;
    for (const std::string& entry : Journal())
    {
        // Destroying A writes its own events to the journal, so only the entries that start with
        // the 8 characters of "Message " are kept.
        if (entry.compare(0, 8, "Message ") == 0)
            messages.push_back(entry);
    }
    EXPECT_EQ(messages, (Names{"Message C/MeshFilter", "Message B/MeshFilter"}));
}

TEST_F(GameObjectUtilityTest, TagLookupsFollowActivationOrder)
{
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    GameObject& untagged = NewGameObject("Untagged");
    GameObject& other = NewGameObject("Other");
    second.SetTag(7);
    // First is switched off, tagged while inactive and switched on again. It therefore counts as
    // activated after Second, although it was created earlier.
    first.Deactivate(0);
    first.SetTag(7);
    other.SetTag(9);
    first.Activate();
    (void)untagged;

    EXPECT_EQ(FindGameObjectWithTag(7), &second);
    EXPECT_EQ(FindGameObjectWithTag(9), &other);
    // Tag 0 finds nothing, although Untagged is active and was never given another tag.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(12), nullptr);
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(7, found);
    // Activation order, not creation order: Second comes before First.
    EXPECT_EQ(found, (std::vector<GameObject*>{&second, &first}));
    found.clear();
    FindGameObjectsWithTag(0, found);
    EXPECT_TRUE(found.empty());
    // An inactive object drops out of the lookup, which leaves First as the only match for 7.
    second.Deactivate(0);
    EXPECT_EQ(FindGameObjectWithTag(7), &first);
}

TEST_F(GameObjectUtilityTest, MainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject& noCamera = NewGameObject("NoCamera");
    // The main camera lookup goes by tag 5 in this test. This object has the tag but no camera, so
    // it must be passed over and not end the search.
    noCamera.SetTag(5);
    GameObject& disabled = NewGameObject("Disabled");
    Behaviour& disabledCamera = static_cast<Behaviour&>(Add(disabled, CLASS_Camera));
    // The tag is right but the camera is disabled, so it is no candidate until it is enabled
    // further down.
    disabledCamera.SetEnabled(false);
    disabled.SetTag(5);
    GameObject& untaggedCamera = NewGameObject("Untagged");
    // An enabled camera without the tag does not count either. All three near misses together
    // still give null.
    Add(untaggedCamera, CLASS_Camera);
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject& main = NewGameObject("Main");
    Component& camera = Add(main, CLASS_Camera);
    main.SetTag(5);
    EXPECT_EQ(FindMainCamera(), &camera);
    disabledCamera.SetEnabled(true);
    // Both tagged cameras are enabled now. The one on the object made and activated earlier wins,
    // so the answer moves away from Main.
    EXPECT_EQ(FindMainCamera(), &disabledCamera);
}

TEST_F(GameObjectUtilityTest, ResetAndPostLoadAndInitNewGameObject)
{
    GameObject& gameObject = NewGameObject("Named");
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_STREQ(gameObject.GetName(), "Named");
    // A layer other than 0, so that the reset has something to undo.
    gameObject.SetLayer(3);
    ResetAndPostLoad(gameObject);
    EXPECT_EQ(gameObject.GetLayer(), 0u);
}
} // namespace
