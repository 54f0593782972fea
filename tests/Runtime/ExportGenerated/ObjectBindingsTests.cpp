/*
 * Drives the script bindings of Object, Component and GameObject from managed code and checks the
 * answers against the native objects. A case typically makes natives, wraps them, sends them
 * through Call to a fixture method, then compares the value or the exception it caught. Several
 * keep the wrapper of an object that has since been destroyed, because scripts can hold one and
 * each binding has to answer it in its own way. Refusals come as an exception class and message,
 * so a test can tell the engine's own error from a null reference.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/ExportGenerated/ObjectBindingFixture.h"

namespace
{
typedef ObjectBindingTest ObjectBindingsTest;

const char* const kNullReference = "System.NullReferenceException";
const char* const kEngineError = "HalvoEngine.HalvoException";
const char* const kNotAttached = "The component is not attached to any game object!";

size_t CountWithPrefix(const InternalCallGroup& group, const char* prefix)
{
    size_t count = 0;
    for (size_t i = 0; i < group.count; ++i)
        count += std::strncmp(group.entries[i].name, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
    return count;
}

// Each group holds exactly its class's calls.
TEST_F(ObjectBindingsTest, GroupsHoldTheirClassesCalls)
{
    const struct
    {
        InternalCallGroup group;
        const char* prefix;
        size_t count;
    } groups[] = {{GetObjectInternalCalls(), "HalvoEngine.Object::", 10},
                  {GetComponentInternalCalls(), "HalvoEngine.Component::", 15},
                  {GetGameObjectInternalCalls(), "HalvoEngine.GameObject::", 47}};
    for (const auto& g : groups)
    {
        EXPECT_EQ(g.count, g.group.count) << g.prefix;
        // The two checks together prove there is no stranger in the group: 10 entries of which 9
        // carry the prefix would pass the first and fail this one.
        EXPECT_EQ(g.count, CountWithPrefix(g.group, g.prefix)) << g.prefix;
    }
}

// ==, !=, the conversion to bool and Equals agree: a destroyed object equals null and every other dead one.
TEST_F(ObjectBindingsTest, ComparingObjects)
{
    Halvo::GameObject& live = MakeGameObject("Live");
    Halvo::GameObject& other = MakeGameObject("Other");
    MonoObject* liveWrapper = Wrap(&live);
    MonoObject* otherWrapper = Wrap(&other);
    MonoObject* dead = Wrap(&MakeGameObject("Dead"));
    MonoObject* alsoDead = Wrap(&MakeGameObject("AlsoDead"));
    // The native goes and its wrapper stays in dead, which is how a script comes to hold a
    // destroyed object.
    DestroyObjectChecked(NativeOf(dead));
    DestroyObjectChecked(NativeOf(alsoDead));
    MonoObject* text = reinterpret_cast<MonoObject*>(Text("not an object"));

    const struct
    {
        MonoObject* a;
        MonoObject* b;
        // Read by position: for {dead, liveWrapper} the text 0100 means == is false, != is true,
        // dead converts to false and Equals is false. A string is no live engine object, so {dead,
        // text} gives 1001 just as {dead, alsoDead} does.
        const char* expected; // ==, !=, bool(a), a.Equals(b)
    } cases[] = {
        {nullptr, nullptr, "1001"},        {dead, nullptr, "1001"},     {liveWrapper, nullptr, "0110"},
        {liveWrapper, liveWrapper, "1011"}, {liveWrapper, otherWrapper, "0110"}, {dead, alsoDead, "1001"},
        {dead, liveWrapper, "0100"},       {dead, text, "1001"},        {liveWrapper, text, "0110"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const CallOutcome outcome = Call("Compare", {cases[i].a, cases[i].b});
        EXPECT_EQ(cases[i].expected, StringOf(outcome.value)) << "case " << i;
    }
}

// Text gives the name and the full class name in brackets, and answers "null" for a dead object
// instead of raising, unlike GetName and SetName at the end.
TEST_F(ObjectBindingsTest, NamesAndTextForms)
{
    Halvo::GameObject& main = MakeGameObject("Main");
    Halvo::Component* camera = AddEngineComponent(main, CLASS_Camera);
    MonoBehaviour* script = AddScript(main, "MessageTaker");
    MonoObject* dead = Wrap(&MakeGameObject("Gone"));
    DestroyObjectChecked(NativeOf(dead));

    EXPECT_EQ("Main (HalvoEngine.Camera)", StringOf(Call("Text", {Wrap(camera)}).value));
    EXPECT_EQ("Main (HalvoEngine.GameObject)", StringOf(Call("Text", {Wrap(&main)}).value));
    EXPECT_EQ("Main (HalvoTests.MessageTaker)", StringOf(Call("Text", {script->GetInstance()}).value));
    EXPECT_EQ("null", StringOf(Call("Text", {dead}).value));

    // A component's name is its game object's.
    EXPECT_EQ("", Call("SetName", {Wrap(camera), Text("Renamed")}).exception);
    // Read natively, so the rename is known to have reached the game object and not just the
    // managed side.
    EXPECT_EQ("Renamed", std::string(main.GetName()));
    EXPECT_EQ("Renamed", StringOf(Call("GetName", {Wrap(&main)}).value));
    // A null name is accepted and stored as the empty string.
    EXPECT_EQ("", Call("SetName", {Wrap(&main), nullptr}).exception);
    EXPECT_EQ("", std::string(main.GetName()));

    for (const CallOutcome& refused : {Call("GetName", {dead}), Call("SetName", {dead, Text("x")})})
    {
        EXPECT_EQ(kNullReference, refused.exception);
        EXPECT_EQ("", refused.message);
    }
}

// A name read again is the string read before while it still spells the name, and reading it again allocates
// nothing; a rename, a name sharing a prefix, a non-ASCII name and two objects sharing a slot read their own text.
TEST_F(ObjectBindingsTest, NamesReadAgainAreTheStringsReadBefore)
{
    Halvo::GameObject& pot = MakeGameObject("Pot");
    Halvo::Component* camera = AddEngineComponent(pot, CLASS_Camera);
    // The answer has three parts split by spaces: whether the second read gave the same string,
    // what that read allocated, and the name.
    EXPECT_EQ("same 0 Pot", StringOf(Call("NameReadAgain", {Wrap(&pot)}).value));
    EXPECT_EQ("same 0 Pot", StringOf(Call("NameReadAgain", {Wrap(camera)}).value));
    const struct
    {
        const char* renamed;
        // A whole answer or just its start: for the non-ASCII name only "new" is fixed, and the
        // comparison is cut to that length.
        const char* expected;
    } renames[] = {{"Pots", "same 0 Pots"}, {"Po", "same 0 Po"}, {"Pan", "same 0 Pan"}, {"", "same 0 "},
                   {"Cr\xc3\xa8me", "new"}};
    for (const auto& rename : renames)
    {
        // The rename goes through the native side, with no managed call to announce it, so the
        // next read has to notice the change by itself.
        pot.SetName(rename.renamed);
        const std::string read = StringOf(Call("NameReadAgain", {Wrap(camera)}).value);
        EXPECT_EQ(rename.expected, read.substr(0, std::strlen(rename.expected))) << rename.renamed;
        // Takes what follows the second space: in "same 0 Pots" the spaces are at 4 and 6, so the
        // name starts at 7. For the empty name that is the end of the text, which substr allows.
        EXPECT_EQ(rename.renamed, read.substr(read.find(' ', read.find(' ') + 1) + 1)) << rename.renamed;
        EXPECT_EQ(rename.renamed, StringOf(Call("GetName", {Wrap(&pot)}).value));
    }

    // Two objects whose reads share a slot of the table.
    Halvo::GameObject& left = MakeGameObject("Left");
    Halvo::GameObject* right = nullptr;
    // The bound keeps a failed search from running on; the ASSERT below then reports it.
    for (int i = 0; i < 4096 && right == nullptr; ++i)
    {
        Halvo::GameObject& made = MakeGameObject("Right");
        // Equal low ten bits mean the same slot of 1024: IDs 5 and 1029 differ only by 1024, and
        // 1024 & 1023 is 0.
        if (((made.GetInstanceID() ^ left.GetInstanceID()) & 1023) == 0)
            right = &made;
    }
    ASSERT_NE(nullptr, right);
    // Reads of the two objects alternate on one slot, so a read that trusted the slot without
    // comparing would repeat the other object's name.
    EXPECT_EQ("Left,Right,Left", StringOf(Call("NamesInTurn", {Wrap(&left), Wrap(right)}).value));
    EXPECT_EQ("Right,Left,Right", StringOf(Call("NamesInTurn", {Wrap(right), Wrap(&left)}).value));

    // A new object of the name read last (a prefab's copies in turn) reads that string; another name its own.
    const struct
    {
        const char* next;
        // Two of the names share a beginning with the one read last, one longer and one shorter,
        // so comparing just the common length would wrongly call them the same.
        const char* expected;
    } nexts[] = {{"Blob(Clone)", "same Blob(Clone)"}, {"Blob(Clone)x", "new Blob(Clone)x"}, {"Blob", "new Blob"},
                 {"Cr\xc3\xa8me", "new Cr\xc3\xa8me"}};
    for (const auto& n : nexts)
    {
        // A fresh pair each round, so the name read last is Blob(Clone) again whatever the round
        // before left.
        Halvo::GameObject& first = MakeGameObject("Blob(Clone)");
        Halvo::GameObject& next = MakeGameObject(n.next);
        EXPECT_EQ(n.expected, StringOf(Call("NameOfTheNext", {Wrap(&first), Wrap(&next)}).value)) << n.next;
    }
}

// A script component names its script's class with the namespace, the class alone in the global one.
TEST_F(ObjectBindingsTest, ScriptComponentsTextFormsNameTheFullClass)
{
    const struct
    {
        const char* nameSpace;
        const char* className;
        const char* expected;
    } cases[] = {
        {"Game", "Mover", "Player (Game.Mover)"},
        {"", "GlobalMover", "Player (GlobalMover)"},
    };
    for (const auto& c : cases)
    {
        Halvo::GameObject& player = MakeGameObject("Player");
        MonoClass* klass = FixtureClassIn(c.nameSpace, c.className);
        ASSERT_NE(nullptr, klass) << c.className;
        std::string error;
        MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(
            ProduceComponent(player, CLASS_MonoBehaviour, MakeScriptOfClass(klass, c.className), &error));
        ASSERT_NE(nullptr, script) << error;
        ASSERT_NE(nullptr, script->GetInstance());
        EXPECT_EQ(c.expected, StringOf(Call("Text", {script->GetInstance()}).value));
        // No dot is put before a class of the global namespace: "Game" and "Mover" give
        // Game.Mover, while "" and "GlobalMover" give GlobalMover.
        EXPECT_EQ(std::string(c.nameSpace).empty() ? std::string(c.className)
                                                   : std::string(c.nameSpace) + "." + c.className,
                  script->GetScriptFullClassName());
    }
}

TEST_F(ObjectBindingsTest, InstantiateCopiesAndPlaces)
{
    Halvo::GameObject& source = MakeGameObject("Crate");
    Halvo::GameObject& child = MakeGameObject("Lid", &source);
    // Gives Lid a position of its own, which the placed copy must not keep: that one ends at 1, 2,
    // 3.
    child.GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));

    const CallOutcome copy = Call("Clone", {Wrap(&source)});
    Halvo::GameObject* clone = dynamic_cast<Halvo::GameObject*>(NativeOf(copy.value));
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(&source, clone);
    EXPECT_EQ("Crate(Clone)", std::string(clone->GetName()));
    EXPECT_EQ(1, clone->GetTransformPtr()->GetChildrenCount());

    // From a component the whole game object is copied, placed at the world position and rotation.
    float x = 1.0f, y = 2.0f, z = 3.0f;
    // The argument is the child's transform, so only Lid is copied and the answer is the copy's
    // transform, not its game object.
    const CallOutcome placed = Call("CloneAt", {Wrap(child.GetTransformPtr()), &x, &y, &z});
    Transform* placedTransform = dynamic_cast<Transform*>(NativeOf(placed.value));
    ASSERT_NE(nullptr, placedTransform);
    EXPECT_EQ("Lid(Clone)", std::string(placedTransform->GetGameObjectPtr()->GetName()));
    const Vector3f position = placedTransform->GetPosition();
    EXPECT_FLOAT_EQ(1.0f, position.x);
    EXPECT_FLOAT_EQ(2.0f, position.y);
    EXPECT_FLOAT_EQ(3.0f, position.z);
    // The call passes no rotation, so this value comes from the fixture method; z = 1 in a unit
    // quaternion is a half turn about the z axis.
    EXPECT_FLOAT_EQ(1.0f, placedTransform->GetRotation().z);

    // Null is refused by the managed side, a dead object by the engine; nothing is copied.
    MonoObject* dead = Wrap(&MakeGameObject("Gone"));
    DestroyObjectChecked(NativeOf(dead));
    // Counted after the destroy, so the only thing that could change the number is a copy made by
    // a refused call.
    const int before = GameObjectCount();
    EXPECT_EQ("System.ArgumentException", Call("Clone", {nullptr}).exception);
    EXPECT_EQ("System.ArgumentException", Call("CloneAt", {nullptr, &x, &y, &z}).exception);
    EXPECT_EQ(kNullReference, Call("Clone", {dead}).exception);
    EXPECT_EQ(kNullReference, Call("CloneAt", {dead, &x, &y, &z}).exception);
    EXPECT_EQ(before, GameObjectCount());
}

TEST_F(ObjectBindingsTest, FindObjectsOfTypeSkipsInactiveAndNeverMixesTypes)
{
    Halvo::GameObject& first = MakeGameObject("First");
    Halvo::GameObject& hidden = MakeGameObject("Hidden");
    Halvo::Component* shown = AddEngineComponent(first, CLASS_Camera);
    AddEngineComponent(hidden, CLASS_Camera);
    // Leaves the game object alive but inactive, so the search has a second camera to pass over.
    hidden.Deactivate(0);
    MonoBehaviour* script = AddScript(first, "MessageTaker");

    const CallOutcome cameras = Call("FindAll", {TypeOf("Camera")});
    EXPECT_EQ("HalvoEngine.Camera", ElementClassOf(cameras.value));
    EXPECT_EQ(std::vector<Object*>{shown}, ElementsOf(cameras.value));
    EXPECT_EQ(std::vector<Object*>{script}, ElementsOf(Call("FindAll", {FixtureTypeOf("MessageTaker")}).value));
    EXPECT_EQ(shown, NativeOf(Call("FindOne", {TypeOf("Camera")}).value));

    // A type with no live object gives an empty array, and FindObjectOfType null. Light has no engine
    // object here: its search falls to Behaviour, whose cameras must not land in a Light array.
    for (const char* type : {"Light", "BoxCollider"})
    {
        const CallOutcome none = Call("FindAll", {TypeOf(type)});
        // ElementsOf also gives an empty vector for null, so the null case is ruled out first.
        ASSERT_NE(nullptr, none.value) << type;
        EXPECT_EQ(0u, ElementsOf(none.value).size()) << type;
        EXPECT_EQ(std::string("HalvoEngine.") + type, ElementClassOf(none.value));
        EXPECT_EQ(nullptr, Call("FindOne", {TypeOf(type)}).value) << type;
    }

    // A null type is logged, and gives null.
    EXPECT_EQ(nullptr, Call("FindAll", {nullptr}).value);
    EXPECT_TRUE(HasLogged("FindAllObjectsOfType: Invalid Type", kLogModeError));
}

// With no delay (or a negative one) the behaviours of the object and of its direct children go off within
// the call and the objects go at the next delayed-call pass; with a delay nothing changes yet.
TEST_F(ObjectBindingsTest, DestroyDisablesAtOnceAndDestroysLater)
{
    const struct
    {
        float delay;
        bool disabledAtOnce;
    } cases[] = {{0.0f, true}, {-1.0f, true}, {0.5f, false}};
    for (const auto& c : cases)
    {
        Halvo::GameObject& root = MakeGameObject("Root");
        Halvo::GameObject& child = MakeGameObject("Child", &root);
        // The third level shows where the immediate disabling stops: it reaches root and child and
        // not this one.
        Halvo::GameObject& grandChild = MakeGameObject("GrandChild", &child);
        Behaviour* behaviours[] = {static_cast<Behaviour*>(AddEngineComponent(root, CLASS_Camera)),
                                   static_cast<Behaviour*>(AddEngineComponent(child, CLASS_Camera)),
                                   static_cast<Behaviour*>(AddEngineComponent(grandChild, CLASS_Camera))};
        // Taken now because root refers to freed memory once the object has gone; later checks
        // look it up by ID.
        const InstanceID rootID = root.GetInstanceID();

        // The delay is a value argument, passed by address; the cast only removes const for the
        // void pointer.
        EXPECT_EQ("", Call("Destroy", {Wrap(&root), const_cast<float*>(&c.delay)}).exception);
        EXPECT_EQ(!c.disabledAtOnce, behaviours[0]->GetEnabled()) << c.delay;
        EXPECT_EQ(!c.disabledAtOnce, behaviours[1]->GetEnabled()) << c.delay;
        EXPECT_TRUE(behaviours[2]->GetEnabled()) << c.delay;
        // Even without a delay the object survives the call itself.
        EXPECT_NE(nullptr, Object::FindLoadedObjectByID(rootID));

        // Runs frames until the object has gone, ten at most, so one loop serves both the zero and
        // the 0.5 delay.
        for (int frame = 0; frame < 10 && Object::FindLoadedObjectByID(rootID) != nullptr; ++frame)
            Frame();
        EXPECT_EQ(nullptr, Object::FindLoadedObjectByID(rootID)) << c.delay;
    }

    // Null and dead objects are ignored.
    MonoObject* dead = Wrap(&MakeGameObject("Gone"));
    DestroyObjectChecked(NativeOf(dead));
    float none = 0.0f;
    EXPECT_EQ("", Call("Destroy", {nullptr, &none}).exception);
    EXPECT_EQ("", Call("Destroy", {dead, &none}).exception);
    EXPECT_EQ("", Call("DestroyNow", {dead}).exception);
    EXPECT_EQ("", Call("DestroyNow", {nullptr}).exception);

    Halvo::GameObject& now = MakeGameObject("Now");
    const InstanceID nowID = now.GetInstanceID();
    EXPECT_EQ("", Call("DestroyNow", {Wrap(&now)}).exception);
    // No frame is run in between: DestroyNow has to finish within the call.
    EXPECT_EQ(nullptr, Object::FindLoadedObjectByID(nowID));
}

TEST_F(ObjectBindingsTest, DontDestroyOnLoadKeepsLiveObjectsOnly)
{
    Halvo::GameObject& kept = MakeGameObject("Kept");
    MonoObject* dead = Wrap(&MakeGameObject("Gone"));
    DestroyObjectChecked(NativeOf(dead));
    // The cast gives both elements one type; a bare nullptr beside a MonoObject* would not let the
    // list's type be deduced.
    for (MonoObject* ignored : {static_cast<MonoObject*>(nullptr), dead})
        EXPECT_EQ("", Call("Keep", {ignored}).exception);
    EXPECT_EQ(0u, GetDontDestroyOnLoadList().size());
    Call("Keep", {Wrap(&kept)});
    ASSERT_EQ(1u, GetDontDestroyOnLoadList().size());
    EXPECT_EQ(kept.GetInstanceID(), GetDontDestroyOnLoadList()[0]);
}

// The sibling shortcuts of a component and of its game object: the exact kinds find only themselves, the
// derived kinds any subclass; kinds this build has no class for are null.
TEST_F(ObjectBindingsTest, ShortcutProperties)
{
    int cubeType = 3;
    // A primitive brings its own collider and renderer, so the shortcuts have something to find
    // besides the camera added below.
    Halvo::GameObject* cube = dynamic_cast<Halvo::GameObject*>(NativeOf(Call("Primitive", {&cubeType}).value));
    ASSERT_NE(nullptr, cube);
    Halvo::Component* camera = AddEngineComponent(*cube, CLASS_Camera);
    Object* transform = cube->GetTransformPtr();
    Object* collider = cube->FindComponentDerivedFrom(CLASS_Collider);
    Object* renderer = cube->FindComponentDerivedFrom(CLASS_Renderer);
    ASSERT_NE(nullptr, collider);
    ASSERT_NE(nullptr, renderer);

    const struct
    {
        const char* member;
        Object* expected;
        // False for members asked of the game object alone; the others are asked of both the game
        // object and its camera and must agree.
        bool onComponent;
    } cases[] = {
        {"transform", transform, true},     {"camera", camera, true},         {"collider", collider, true},
        {"renderer", renderer, true},       {"light", nullptr, true},         {"animation", nullptr, true},
        {"rigidbody", nullptr, true},       {"audio", nullptr, true},         {"guiText", nullptr, true},
        {"guiTexture", nullptr, true},      {"particleEmitter", nullptr, true}, {"hingeJoint", nullptr, false},
        {"constantForce", nullptr, false},  {"networkView", nullptr, false},  {"guiElement", nullptr, false},
        {"particleSystem", nullptr, false}, {"gameObject", cube, true},
    };
    for (const auto& c : cases)
    {
        std::vector<MonoObject*> targets = {Wrap(cube)};
        if (c.onComponent)
            targets.push_back(Wrap(camera));
        for (MonoObject* target : targets)
        {
            const CallOutcome outcome = Call("Member", {target, Text(c.member)});
            // Checked apart from the value, because a raised exception also leaves value null and
            // would pass for a missing component.
            EXPECT_EQ("", outcome.exception) << c.member;
            EXPECT_EQ(c.expected, NativeOf(outcome.value)) << c.member;
        }
    }
}

// A component on no game object: gameObject is null, every other call raises, the managed forwarders
// that go through gameObject raise the null reference.
TEST_F(ObjectBindingsTest, DetachedComponent)
{
    Object* detached = Object::CreateByClassID(CLASS_Camera, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(nullptr, detached);
    // Held past the destroy further down, where the same wrapper stands for a dead component.
    MonoObject* wrapper = Wrap(detached);

    const CallOutcome owner = Call("Member", {wrapper, Text("gameObject")});
    EXPECT_EQ("", owner.exception);
    EXPECT_EQ(nullptr, owner.value);
    // Plain value arguments go by address, but the message's own value is an object parameter and
    // so has to be boxed.
    int value = 1;
    int componentSend = 3;
    for (const CallOutcome& refused :
         {Call("Member", {wrapper, Text("transform")}), Call("Member", {wrapper, Text("collider")}),
          Call("GetComponent", {wrapper, TypeOf("Camera")}), Call("GetComponents", {wrapper, TypeOf("Camera")}),
          Call("Send", {wrapper, &componentSend, Text("Hear"), mono_value_box(mono_domain_get(), mono_get_int32_class(), &value)})})
    {
        EXPECT_EQ(kEngineError, refused.exception);
        EXPECT_EQ(kNotAttached, refused.message);
    }
    EXPECT_EQ(kNullReference, Call("GetComponentNamed", {wrapper, Text("Camera")}).exception);
    DestroySingleObject(detached);

    // Dead: the null reference with an empty message, gameObject included.
    for (const char* member : {"gameObject", "transform", "camera"})
    {
        const CallOutcome dead = Call("Member", {wrapper, Text(member)});
        EXPECT_EQ(kNullReference, dead.exception) << member;
        EXPECT_EQ("", dead.message) << member;
    }
}

TEST_F(ObjectBindingsTest, ComponentSearchesFromAComponent)
{
    Halvo::GameObject& holder = MakeGameObject("Holder");
    Halvo::Component* camera = AddEngineComponent(holder, CLASS_Camera);
    Halvo::Component* box = AddEngineComponent(holder, CLASS_BoxCollider);
    MonoBehaviour* derived = AddScript(holder, "DerivedRecorder");
    // The searches start at the transform, so what they find is a sibling and not the component
    // they were called on.
    MonoObject* from = Wrap(holder.GetTransformPtr());

    // Engine classes by derivation, script classes by their base, "Behaviour" for both kinds.
    const struct
    {
        // Camera and script are both behaviours, and the single search for Behaviour gives the one
        // added first, the camera. A null type gives null.
        MonoReflectionType* type;
        Object* expected;
    } cases[] = {{TypeOf("Collider"), box},
                 {TypeOf("Camera"), camera},
                 {TypeOf("Behaviour"), camera},
                 {FixtureTypeOf("RecorderBase"), derived},
                 {TypeOf("Light"), nullptr},
                 {FixtureTypeOf("MessageTaker"), nullptr},
                 {nullptr, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, NativeOf(Call("GetComponent", {from, c.type}).value));
    EXPECT_EQ(derived, NativeOf(Call("GenericComponent", {from}).value));
    EXPECT_EQ(box, NativeOf(Call("GetComponentNamed", {from, Text("BoxCollider")}).value));

    // GetComponents answers an array of Component, inactive game objects included.
    holder.Deactivate(0);
    const CallOutcome behaviours = Call("GetComponents", {from, TypeOf("Behaviour")});
    EXPECT_EQ("HalvoEngine.Component", ElementClassOf(behaviours.value));
    // The outer brackets keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<Object*>{camera, derived}), ElementsOf(behaviours.value));
    // A null type gives an empty array here, unlike FindAll, which answers null.
    const CallOutcome none = Call("GetComponents", {from, nullptr});
    EXPECT_EQ("HalvoEngine.Component", ElementClassOf(none.value));
    EXPECT_EQ(0u, ElementsOf(none.value).size());
}
} // namespace
