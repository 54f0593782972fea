/*
 * Drives the script-side calls of game objects from C++ and checks them against the native
 * objects. In each test the fixture makes native objects, Wrap gives their managed wrappers, and
 * Call runs a managed helper by name and returns its value together with any exception raised.
 * Value arguments go in as addresses of locals, while strings, types and wrappers go in as object
 * pointers. Results are turned back into native pointers before they are compared, so the checks
 * are about identity and not about equal contents. Refusals are seen either as an exception or as
 * an entry in the log.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/ExportGenerated/ObjectBindingFixture.h"

namespace
{
// TEST_F takes the suite name from its first argument, so the alias gives these tests a suite of
// their own on the shared fixture.
typedef ObjectBindingTest GameObjectBindingsTest;

// Full class names as CallOutcome::exception holds them; a call that raised nothing has an empty
// string there.
const char* const kNullReference = "System.NullReferenceException";
const char* const kEngineError = "HalvoEngine.HalvoException";

// mono_value_box copies the number into a new managed object, so the address of the parameter need
// not outlive the call.
MonoObject* Boxed(int value)
{
    return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
}

TEST_F(GameObjectBindingsTest, TagsByName)
{
    Halvo::GameObject& player = MakeGameObject("Player");
    MonoObject* wrapper = Wrap(&player);
    EXPECT_EQ("Untagged", StringOf(Call("GetTag", {wrapper}).value));

    // A name that is no tag raises in all four, and changes nothing.
    for (const CallOutcome& refused :
         {Call("CompareTag", {wrapper, Text("Nope")}), Call("SetTag", {wrapper, Text("Nope")}),
          Call("FindWithTag", {Text("Nope")}), Call("FindAllWithTag", {Text("Nope")})})
    {
        // The name asked for is part of the message, so one expected text fits the searches, which
        // take no object, as well as the calls on the wrapper.
        EXPECT_EQ(kEngineError, refused.exception);
        EXPECT_EQ("Tag: Nope is not defined!", refused.message);
    }
    // Read on the native side, so the check does not lean on the GetTag call: the refused SetTag
    // must have left the old number in place.
    EXPECT_EQ(static_cast<uint32_t>(kUntaggedTag), player.GetTag());

    EXPECT_EQ("", Call("SetTag", {wrapper, Text("Player")}).exception);
    EXPECT_EQ(static_cast<uint32_t>(kPlayerTag), player.GetTag());
    EXPECT_EQ("Player", StringOf(Call("GetTag", {wrapper}).value));
    EXPECT_TRUE(BoolOf(Call("CompareTag", {wrapper, Text("Player")}).value));
    EXPECT_FALSE(BoolOf(Call("CompareTag", {wrapper, Text("Finish")}).value));

    // A tag number without a name.
    player.SetTag(12345);
    // The number had to be set natively, because the SetTag call takes a name and refuses one that
    // is not defined. Reading it back raises instead of giving an empty name.
    const CallOutcome unnamed = Call("GetTag", {wrapper});
    EXPECT_EQ(kEngineError, unnamed.exception);
    EXPECT_EQ("GameObject has undefined tag!", unnamed.message);
}

// The first joined is found first; activating again moves an object behind the others. Untagged and
// unused tags find nothing, as an empty array.
TEST_F(GameObjectBindingsTest, FindingByTag)
{
    Halvo::GameObject& first = MakeGameObject("First");
    Halvo::GameObject& second = MakeGameObject("Second");
    first.SetTag(kPlayerTag);
    second.SetTag(kPlayerTag);
    EXPECT_EQ(&first, NativeOf(Call("FindWithTag", {Text("Player")}).value));
    EXPECT_EQ((std::vector<Object*>{&first, &second}), ElementsOf(Call("FindAllWithTag", {Text("Player")}).value));
    // Deactivating takes the object out of the tag's list and activating appends it again, so the
    // order goes from first, second to second, first.
    first.Deactivate(0);
    first.Activate();
    EXPECT_EQ(&second, NativeOf(Call("FindWithTag", {Text("Player")}).value));
    const CallOutcome both = Call("FindAllWithTag", {Text("Player")});
    // The element comparison alone would accept an array of a more general class, so the array's
    // own type is checked as well.
    EXPECT_EQ("HalvoEngine.GameObject", ElementClassOf(both.value));
    EXPECT_EQ((std::vector<Object*>{&second, &first}), ElementsOf(both.value));

    for (const char* tag : {"Untagged", "Finish"})
    {
        // The two searches answer differently when nothing matches: the single one gives null, the
        // other an array of length 0. That is why the array is asserted to exist before its size
        // is read.
        EXPECT_EQ(nullptr, Call("FindWithTag", {Text(tag)}).value) << tag;
        const CallOutcome none = Call("FindAllWithTag", {Text(tag)});
        ASSERT_NE(nullptr, none.value) << tag;
        EXPECT_EQ(0u, ElementsOf(none.value).size()) << tag;
    }
}

TEST_F(GameObjectBindingsTest, LayersOutsideTheRangeAreRefused)
{
    const char* const kRangeError =
        "A game object can only be in one layer. The layer needs to be in the range [0...31]";
    Halvo::GameObject& gameObject = MakeGameObject("Layered");
    // The rows share one object and build on each other: a refused value leaves the layer of the
    // row before. So 32, -1 and INT_MIN still read 31, and INT_MAX reads the 0 set just ahead of
    // it.
    const struct
    {
        int layer;
        int expected;
    } cases[] = {{5, 5}, {31, 31}, {32, 31}, {-1, 31}, {INT_MIN, 31}, {0, 0}, {INT_MAX, 0}};
    for (const auto& c : cases)
    {
        // The call takes a pointer to a mutable int, which the const row cannot give.
        int layer = c.layer;
        const size_t logged = Logged().size();
        EXPECT_EQ(c.expected, IntOf(Call("SetLayer", {Wrap(&gameObject), &layer}).value)) << c.layer;
        const bool refused = c.layer < 0 || c.layer > 31;
        // A refusal adds exactly one entry and an accepted layer none. It is an assertion because
        // the checks below read the last entry and need it to be the one from this call.
        ASSERT_EQ(logged + (refused ? 1 : 0), Logged().size()) << c.layer;
        if (refused)
        {
            EXPECT_EQ(kRangeError, Logged().back().message);
            // The entry may carry further mode bits, so the error bit is masked out before
            // comparing.
            EXPECT_EQ(kLogModeError, Logged().back().mode & kLogModeError);
        }
    }
}

TEST_F(GameObjectBindingsTest, CreatingGameObjects)
{
    // The constructors: a null name gives "New Game Object"; the listed types are added in order, one that
    // cannot be added (a second Transform) is skipped.
    const struct
    {
        // Kept apart from the expected name because a null name is replaced by the default one.
        const char* name;
        bool withComponents;
        const char* expectedName;
    } cases[] = {{nullptr, false, "New Game Object"}, {"Named", false, "Named"}, {"Built", true, "Built"}};
    for (const auto& c : cases)
    {
        // Mono reads a bool argument through a pointer to a single byte, so the flag is held in a
        // MonoBoolean.
        MonoBoolean with = c.withComponents ? 1 : 0;
        const CallOutcome made = Call("Create", {Text(c.name), &with});
        Halvo::GameObject* gameObject = dynamic_cast<Halvo::GameObject*>(NativeOf(made.value));
        ASSERT_NE(nullptr, gameObject) << c.expectedName;
        EXPECT_EQ(Wrap(gameObject), made.value) << "the constructed object is the game object's one wrapper";
        EXPECT_EQ(c.expectedName, std::string(gameObject->GetName()));
        // With the type list the count is 3: the Transform that the object starts with, the
        // BoxCollider and the Camera. The second Transform does not count, and without the list
        // the Transform is alone.
        ASSERT_EQ(c.withComponents ? 3 : 1, gameObject->GetComponentCount());
        EXPECT_EQ(CLASS_Transform, gameObject->GetComponentClassIDAtIndex(0));
        if (c.withComponents)
        {
            EXPECT_EQ(CLASS_BoxCollider, gameObject->GetComponentClassIDAtIndex(1));
            EXPECT_EQ(CLASS_Camera, gameObject->GetComponentClassIDAtIndex(2));
        }
    }

    // Primitives: a value outside the enumeration makes nothing.
    for (int type : {5, -1, INT_MIN})
    {
        // The count would reveal an object that was created but not returned, which the null
        // result by itself would hide.
        const int before = GameObjectCount();
        EXPECT_EQ(nullptr, Call("Primitive", {&type}).value) << type;
        EXPECT_EQ(before, GameObjectCount()) << type;
    }
    int cube = 3;
    Halvo::GameObject* made = dynamic_cast<Halvo::GameObject*>(NativeOf(Call("Primitive", {&cube}).value));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("Cube", std::string(made->GetName()));
    // The right name would also fit an empty object, so the collider shows that the primitive's
    // components were really added.
    EXPECT_NE(nullptr, made->FindComponentOfExactClass(CLASS_BoxCollider));
}

TEST_F(GameObjectBindingsTest, FindByPath)
{
    Halvo::GameObject& root = MakeGameObject("Root");
    Halvo::GameObject& child = MakeGameObject("Child", &root);
    Halvo::GameObject& leaf = MakeGameObject("Leaf", &child);
    // A leading slash ties the path to an object without a parent: "/Root" is found, "/Child" is
    // not. Without the slash the path may start lower down, as "Child/Leaf" does. Names have to
    // match whole, so "Roo" does not find "Root".
    const struct
    {
        const char* path;
        Object* expected;
    } cases[] = {{"Root", &root},        {"/Root", &root},          {"Root/Child/Leaf", &leaf},
                 {"Child/Leaf", &leaf},  {"/Child", nullptr},       {"", nullptr},
                 {"Root/Nope", nullptr}, {"Roo", nullptr},          {nullptr, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, NativeOf(Call("Find", {Text(c.path)}).value)) << (c.path ? c.path : "(null)");
}

TEST_F(GameObjectBindingsTest, Activity)
{
    Halvo::GameObject& parent = MakeGameObject("Parent");
    Halvo::GameObject& child = MakeGameObject("Child", &parent);
    MonoBoolean off = 0;
    MonoBoolean on = 1;
    // SetActive and the active setter act alike on the object itself.
    for (int how : {0, 1})
    {
        Call("Activate", {Wrap(&parent), &how, &off});
        EXPECT_EQ("000", StringOf(Call("Activity", {Wrap(&parent)}).value)) << how;
        // The first digit is the object's own flag and the other two follow its ancestors as well.
        // The child therefore reads 100 while its parent is off and 111 once the parent is on
        // again.
        EXPECT_EQ("100", StringOf(Call("Activity", {Wrap(&child)}).value)) << how;
        Call("Activate", {Wrap(&parent), &how, &on});
        EXPECT_EQ("111", StringOf(Call("Activity", {Wrap(&child)}).value)) << how;
    }
    // The value 2 picks the recursive form, which clears the child's own flag too. Switching on
    // the parent alone would then leave the child off, so the way back is recursive as well.
    int recursively = 2;
    Call("Activate", {Wrap(&parent), &recursively, &off});
    EXPECT_FALSE(child.IsSelfActive());
    Call("Activate", {Wrap(&parent), &recursively, &on});
    EXPECT_EQ("111", StringOf(Call("Activity", {Wrap(&child)}).value));

    // No static flags are kept.
    EXPECT_EQ("00", StringOf(Call("Static", {Wrap(&parent)}).value));
}

// Every instance call refuses a destroyed game object with the empty null reference; the static searches
// and the unsupported animation calls do not look at it.
TEST_F(GameObjectBindingsTest, DeadGameObjectRaisesEverywhere)
{
    // The wrapper is fetched while the object is alive; after the destruction only the managed
    // half is left, as in a script that kept an old reference.
    MonoObject* dead = Wrap(&MakeGameObject("Gone"));
    DestroyObjectChecked(NativeOf(dead));
    int layer = 3;
    MonoBoolean flag = 1;
    // The same 0 selects the first form in the Activate, Send and Animate helpers; for Animate
    // that is the sampling of a clip.
    int how = 0;
    // The tag calls get a name that is no tag on purpose. Had the tag been looked up first, they
    // would raise the engine's tag error, so the null reference shows that the object is checked
    // before its arguments.
    const std::vector<CallOutcome> outcomes = {
        Call("Member", {dead, Text("transform")}),
        Call("Member", {dead, Text("hingeJoint")}),
        Call("Member", {dead, Text("layer")}),
        Call("Member", {dead, Text("isStaticBatchable")}),
        Call("Static", {dead}),
        Call("Activity", {dead}),
        Call("Activate", {dead, &how, &flag}),
        Call("SetLayer", {dead, &layer}),
        Call("GetTag", {dead}),
        Call("SetTag", {dead, Text("Nope")}),
        Call("CompareTag", {dead, Text("Nope")}),
        Call("GetComponent", {dead, TypeOf("Camera")}),
        Call("GetComponentNamed", {dead, Text("Camera")}),
        Call("GetComponents", {dead, TypeOf("Camera")}),
        Call("Add", {dead, Text("Camera")}),
        Call("AddType", {dead, TypeOf("Camera")}),
        Call("Send", {dead, &how, Text("Hear"), nullptr}),
        Call("Animate", {dead, &how}),
    };
    // The index printed on failure counts the calls above from 0, so case 10 is CompareTag.
    for (size_t i = 0; i < outcomes.size(); ++i)
    {
        EXPECT_EQ(kNullReference, outcomes[i].exception) << "case " << i;
        EXPECT_EQ("", outcomes[i].message) << "case " << i;
    }

    // PlayAnimation and StopAnimation only log, whatever the object.
    for (int call : {1, 2})
    {
        EXPECT_EQ("", Call("Animate", {dead, &call}).exception);
    }
    EXPECT_TRUE(HasLogged("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();", kLogModeError));
    EXPECT_TRUE(HasLogged("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", kLogModeError));

    // A live object with a null clip to sample raises too.
    Halvo::GameObject& live = MakeGameObject("Live");
    // The form is still 0, the sampling one. As this object is alive, the exception can come only
    // from the clip.
    const CallOutcome sample = Call("Animate", {Wrap(&live), &how});
    EXPECT_EQ(kNullReference, sample.exception);
}

TEST_F(GameObjectBindingsTest, AddingComponents)
{
    Halvo::GameObject& holder = MakeGameObject("Holder");
    Object* box = NativeOf(Call("Add", {Wrap(&holder), Text("BoxCollider")}).value);
    EXPECT_EQ(holder.FindComponentOfExactClass(CLASS_BoxCollider), box);
    // The comparison above would also hold if both sides were null, so the component is checked to
    // exist.
    ASSERT_NE(nullptr, box);

    // A refusal gives null and is logged as a plain entry with the game object.
    EXPECT_EQ(nullptr, Call("Add", {Wrap(&holder), Text("Nope")}).value);
    ASSERT_FALSE(Logged().empty());
    EXPECT_EQ("Can't add component because class 'Nope' doesn't exist!", Logged().back().message);
    // The whole mode is compared, not one bit of it, so an entry that also carried an error bit
    // would fail.
    EXPECT_EQ(kLogModeLog, Logged().back().mode);
    EXPECT_EQ(holder.GetInstanceID(), Logged().back().instanceID);

    // By type: an engine class, and a script class whose instance is the result.
    Object* camera = NativeOf(Call("AddType", {Wrap(&holder), TypeOf("Camera")}).value);
    EXPECT_EQ(holder.FindComponentOfExactClass(CLASS_Camera), camera);
    EXPECT_EQ(nullptr, Call("AddType", {Wrap(&holder), nullptr}).value);
}

// Searches over a hierarchy with an inactive branch: it adds nothing unless asked for, but is still
// searched; matches keep depth-first order, a deeper match in the first child before the next child's.
TEST_F(GameObjectBindingsTest, ComponentSearchesOverAHierarchy)
{
    // Depth-first the tree reads Root, Middle, Leaf, Off, OffChild, Sibling, and the expected
    // lists below follow that order.
    Halvo::GameObject& root = MakeGameObject("Root");
    Halvo::GameObject& middle = MakeGameObject("Middle", &root);
    Halvo::GameObject& leaf = MakeGameObject("Leaf", &middle);
    Halvo::GameObject& off = MakeGameObject("Off", &root);
    Halvo::GameObject& offChild = MakeGameObject("OffChild", &off);
    Halvo::GameObject& sibling = MakeGameObject("Sibling", &root);
    // The two script classes are mixed so that a search for RecorderBase has to find the derived
    // instances too.
    MonoBehaviour* rootScript = AddScript(root, "DerivedRecorder");
    MonoBehaviour* middleScript = AddScript(middle, "RecorderBase");
    MonoBehaviour* leafScript = AddScript(leaf, "DerivedRecorder");
    MonoBehaviour* offScript = AddScript(off, "RecorderBase");
    Halvo::Component* leafCamera = AddEngineComponent(leaf, CLASS_Camera);
    Halvo::Component* offCamera = AddEngineComponent(off, CLASS_Camera);
    Halvo::Component* offChildCamera = AddEngineComponent(offChild, CLASS_Camera);
    Halvo::Component* siblingCamera = AddEngineComponent(sibling, CLASS_Camera);
    // Only Off is switched off itself. OffChild is inactive through its parent, so its camera
    // shows that the search goes by the effective state and not by the object's own flag.
    off.Deactivate(0);
    MonoBoolean inactive = 1;
    MonoBoolean activeOnly = 0;

    // The Behaviour row takes in scripts and cameras together and fixes the order within one
    // object: on Leaf the script comes before the camera, as they were added. No object has a
    // MessageTaker, so the last row expects an empty array, even with inactive objects included.
    const struct
    {
        MonoReflectionType* type;
        MonoBoolean* includeInactive;
        std::vector<Object*> expected;
    } cases[] = {
        {FixtureTypeOf("RecorderBase"), &activeOnly, {rootScript, middleScript, leafScript}},
        {FixtureTypeOf("RecorderBase"), &inactive, {rootScript, middleScript, leafScript, offScript}},
        {TypeOf("Camera"), &activeOnly, {leafCamera, siblingCamera}},
        {TypeOf("Camera"), &inactive, {leafCamera, offCamera, offChildCamera, siblingCamera}},
        {TypeOf("Behaviour"), &activeOnly, {rootScript, middleScript, leafScript, leafCamera, siblingCamera}},
        {FixtureTypeOf("MessageTaker"), &inactive, {}},
    };
    // The list form finds the same in the same order, whatever the list held and whatever its kept array
    // last took (a larger search first).
    Halvo::GameObject& crowd = MakeGameObject("Crowd");
    for (int i = 0; i < 40; ++i)
        AddEngineComponent(MakeGameObject("Member", &crowd), CLASS_Camera);
    // A typed null, because the braced list in the loop below needs elements of one type and a
    // bare nullptr has a type of its own.
    MonoObject* noOther = nullptr;
    for (const auto& c : cases)
    {
        const CallOutcome found = Call("InChildren", {Wrap(&root), c.type, c.includeInactive});
        // This form gives an array of Component whatever type was searched for, unlike the typed
        // form further down.
        EXPECT_EQ("HalvoEngine.Component", ElementClassOf(found.value));
        EXPECT_EQ(c.expected, ElementsOf(found.value));
        // Each row runs six times: three values of kept, each without and with the crowd. The
        // crowd's 40 cameras outnumber the five matches of the largest row, so anything left over
        // from an earlier search would show as extra elements.
        for (int kept : {0, 3, 50})
            for (MonoObject* other : {noOther, Wrap(&crowd)})
            {
                int keptValue = kept;
                const CallOutcome listed =
                    Call("ListedInChildren", {Wrap(&root), c.type, c.includeInactive, &keptValue, other});
                EXPECT_EQ("", listed.exception) << listed.message;
                EXPECT_EQ(c.expected, ElementsOf(listed.value)) << kept;
            }
    }
    int none = 0;
    const CallOutcome crowded = Call("ListedInChildren", {Wrap(&crowd), TypeOf("Camera"), &activeOnly, &none, noOther});
    EXPECT_EQ(40u, ElementsOf(crowded.value).size());
    EXPECT_EQ("HalvoEngine.Camera", ElementClassOf(crowded.value));
    EXPECT_EQ("System.ArgumentNullException", Call("ListedIntoNothing", {Wrap(&root)}).exception);
    // This form takes no flag, and the script on the inactive object in the result shows that it
    // includes inactive objects.
    const CallOutcome typed = Call("TypedInChildren", {Wrap(&root)});
    EXPECT_EQ("HalvoTests.RecorderBase", ElementClassOf(typed.value));
    EXPECT_EQ((std::vector<Object*>{rootScript, middleScript, leafScript, offScript}), ElementsOf(typed.value));

    // The first in depth-first order among active objects; an inactive object finds nothing, its own
    // components included.
    EXPECT_EQ(rootScript, NativeOf(Call("FirstInChildren", {Wrap(&root), FixtureTypeOf("RecorderBase")}).value));
    EXPECT_EQ(leafCamera, NativeOf(Call("FirstInChildren", {Wrap(&root), TypeOf("Camera")}).value));
    EXPECT_EQ(nullptr, NativeOf(Call("FirstInChildren", {Wrap(&off), TypeOf("Camera")}).value));
    EXPECT_EQ(nullptr, NativeOf(Call("FirstInChildren", {Wrap(&root), TypeOf("Light")}).value));

    // The game object's own typed search, and the search by engine class name (derived classes count).
    Halvo::Component* box = AddEngineComponent(root, CLASS_BoxCollider);
    // The box collider was added only now, after the searches over the hierarchy, and is found
    // here through its base class Collider.
    const CallOutcome colliders = Call("GenericComponents", {Wrap(&root)});
    EXPECT_EQ("HalvoEngine.Collider", ElementClassOf(colliders.value));
    EXPECT_EQ(std::vector<Object*>{box}, ElementsOf(colliders.value));
    // The list form of the own search finds what GetComponents finds, on an inactive object too.
    const struct
    {
        MonoObject* target;
        MonoReflectionType* type;
    } own[] = {{Wrap(&root), FixtureTypeOf("RecorderBase")}, {Wrap(&root), TypeOf("Component")},
               {Wrap(rootScript), TypeOf("Collider")}, {Wrap(&off), TypeOf("Camera")},
               {Wrap(&off), FixtureTypeOf("MessageTaker")}};
    // The expected elements come from GetComponents with the same arguments, so the two forms are
    // held against each other. The third row starts from a component instead of a game object.
    for (const auto& o : own)
    {
        const CallOutcome listed = Call("ListedComponents", {o.target, o.type});
        EXPECT_EQ("", listed.exception) << listed.message;
        EXPECT_EQ(ElementsOf(Call("GetComponents", {o.target, o.type}).value), ElementsOf(listed.value));
    }
    // "Component" fits every component, so the first one, the transform, is the answer.
    // "GameObject" names an engine class that is no component and finds nothing, just like an
    // unknown name.
    const struct
    {
        const char* name;
        Object* expected;
    } named[] = {{"Collider", box}, {"Transform", root.GetTransformPtr()}, {"Component", root.GetTransformPtr()},
                 {"Nope", nullptr}, {"GameObject", nullptr}, {"", nullptr}};
    for (const auto& n : named)
        EXPECT_EQ(n.expected, NativeOf(Call("GetComponentNamed", {Wrap(&root), Text(n.name)}).value)) << n.name;
}

// Messages reach the scripts of the object, of it and its ancestors, or of it and its descendants; an
// inactive object and a name nobody has are silent, whatever the options.
TEST_F(GameObjectBindingsTest, MessagesByName)
{
    Halvo::GameObject& root = MakeGameObject("Root");
    Halvo::GameObject& middle = MakeGameObject("Middle", &root);
    Halvo::GameObject& leaf = MakeGameObject("Leaf", &middle);
    Halvo::GameObject& off = MakeGameObject("Off", &root);
    for (Halvo::GameObject* each : {&root, &middle, &leaf, &off})
        AddScript(*each, "MessageTaker");
    off.Deactivate(0);
    // Reading the journal also empties it, and the checks below rely on that, as each expects just
    // the entries of its own call. This read drops what came before.
    Journal();

    // An entry is the receiver's name and the number sent. The value of how chooses the reach: 0
    // the object alone, 1 upwards with the nearest first, 2 downwards. Off does not appear in the
    // third row because it is inactive.
    const struct
    {
        Halvo::GameObject* target;
        int how;
        const char* journal;
    } cases[] = {
        {&middle, 0, "Middle:7"},
        {&leaf, 1, "Leaf:7 Middle:7 Root:7"},
        {&root, 2, "Root:7 Middle:7 Leaf:7"},
        {&off, 0, ""},
    };
    for (const auto& c : cases)
    {
        int how = c.how;
        EXPECT_EQ("", Call("Send", {Wrap(c.target), &how, Text("Hear"), Boxed(7)}).exception);
        EXPECT_EQ(c.journal, Journal()) << c.how;
    }
    // The value 3 sends through a component, and the message arrives at that component's game
    // object.
    int fromComponent = 3;
    Call("Send", {Wrap(middle.GetTransformPtr()), &fromComponent, Text("Hear"), Boxed(7)});
    EXPECT_EQ("Middle:7", Journal());

    const size_t logged = Logged().size();
    for (int how : {0, 1, 2, 3})
    {
        // The fourth form is a call on a component, so it needs one as its target.
        MonoObject* target = how == 3 ? Wrap(root.GetTransformPtr()) : Wrap(&root);
        EXPECT_EQ("", Call("Send", {target, &how, Text("NobodyHasThis"), nullptr}).exception);
    }
    EXPECT_EQ("", Journal());
    EXPECT_EQ(logged, Logged().size());
}
} // namespace
