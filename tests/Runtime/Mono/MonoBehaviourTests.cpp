/*
 * Runs script behaviours in a live Mono runtime and checks what the engine does with them: the
 * bytes and type tree they serialise to, the order of their messages, coroutines, delayed calls,
 * and message sending. The usual path is to add a behaviour for a named fixture class, advance
 * time with Frame(), then compare Journal(), the text that the managed classes recorded. Reading
 * the journal also empties it, so a bare Journal() call discards setup noise, and each comparison
 * covers what happened since the previous read. Engine errors and warnings are checked separately,
 * through the captured log. The coroutine tests share a derived fixture that keeps one behaviour
 * across several starts.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iterator>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/ScriptExecutionOrder.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

using Halvo::GameObject;

namespace
{
typedef std::vector<uint8_t> Bytes;

// Copies the engine array into a std::vector so that gtest can compare it with the expected bytes
// and print both. A failed write is recorded without ending the test, and whatever was written is
// still returned.
Bytes WriteBehaviour(MonoBehaviour& behaviour)
{
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(WriteObjectToVector(behaviour, data));
    return Bytes(data.begin(), data.end());
}

// Takes the value's bytes as they lie in memory, so the order is that of the host: on a
// little-endian machine 3 becomes 3 0 0 0.
Bytes Le32(int32_t value)
{
    Bytes bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Looks at direct children and does not descend, so a nested row has to be checked by calling this
// again on the child itself. An entry reads like "m_Enabled:UInt8".
std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name + ":" + child.m_Type);
    return names;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Persistent form

TEST_F(ScriptBehaviourTest, PersistentFormIsBehaviourPartScriptAndAlignedName)
{
    // A behaviour without a game object keeps its own name.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    // The name is a four-byte length, the characters without a terminator, then zeros up to a
    // multiple of four. "abc" therefore takes 4 + 3 + 1 = 8 bytes, "abcd" takes 4 + 4 = 8 with no
    // padding, and the empty name is just its length.
    const struct
    {
        const char* name;
        Bytes nameBytes;
    } cases[] = {
        {"", Le32(0)},
        {"abc", Concat({Le32(3), Bytes{'a', 'b', 'c', 0}})},
        {"abcd", Concat({Le32(4), Bytes{'a', 'b', 'c', 'd'}})},
    };
    for (const auto& c : cases)
    {
        behaviour->SetName(c.name);
        // m_GameObject (two words in memory form), m_Enabled and its alignment, m_Script, m_Name.
        const Bytes expected = Concat({Le32(0), Le32(0), Bytes{1, 0, 0, 0}, Le32(0), Le32(0), c.nameBytes});
        // The fixed part is 4 + 4 + 4 + 4 + 4 = 20 bytes, so the three cases give 24, 28 and 28
        // bytes in all.
        EXPECT_EQ(WriteBehaviour(*behaviour), expected) << c.name;
    }

    // A bound behaviour whose script has no fields writes the same engine part and nothing more.
    Object* script = MakeScript("LifeCycleRecorder");
    // Binding needs no game object: the managed instance exists right after this call. In the
    // written form the script's instance ID then fills the first word of m_Script, while the
    // second stays zero.
    behaviour->SetScript(PPtr<MonoScriptReference>(script->GetInstanceID()));
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    // The loop above left the name at "abcd"; going back to "abc" brings the padding byte into
    // this comparison too.
    behaviour->SetName("abc");
    EXPECT_EQ(WriteBehaviour(*behaviour), Concat({Le32(0), Le32(0), Bytes{1, 0, 0, 0}, Le32(script->GetInstanceID()),
                                                  Le32(0), Le32(3), Bytes{'a', 'b', 'c', 0}}));
    DestroySingleObject(behaviour);
    Journal();
}

TEST_F(ScriptBehaviourTest, TypeTreeHasTheFourEngineRowsUnderBase)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "MonoBehaviour");
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                                          "m_Script:PPtr<MonoScript>", "m_Name:string"}));
    // Index 2 is m_Script, as the list compared just above establishes. Its two SInt32 children
    // match the two words that the byte test expects for this reference.
    const TypeTree& script = *std::next(tree.m_Children.begin(), 2);
    EXPECT_EQ(script.m_MetaFlag, 0u);
    EXPECT_EQ(ChildNames(script), (std::vector<std::string>{"m_FileID:SInt32", "m_PathID:SInt32"}));
    // Masks the flag, so just the lowest bit of m_Name is pinned down and other bits may change
    // without breaking this test.
    EXPECT_EQ(std::next(tree.m_Children.begin(), 3)->m_MetaFlag & 1u, 1u);
    DestroySingleObject(behaviour);
}

// Serialises a second behaviour bound to another script and reads those bytes into a live one. The
// field hook notes which class is bound when it runs, which shows that the script was switched
// before the fields were read.
TEST_F(ScriptBehaviourTest, ReadingAnotherScriptRebindsBeforeTheFields)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddBehaviour("LifeCycleRecorder", &gameObject);
    ASSERT_NE(behaviour, nullptr);
    MonoObject* first = behaviour->GetInstance();
    ASSERT_NE(first, nullptr);
    Journal();

    Object* other = MakeScript("StartWithoutUpdate");
    MonoBehaviour* source = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    source->SetScript(PPtr<MonoScriptReference>(other->GetInstanceID()));
    source->SetName("copy");
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));

    std::vector<MonoClass*> seenClasses;
    // The hook lambda captures nothing, yet it can name a static. The pointer is assigned in a
    // separate statement because a static initialiser runs once, and a repeated run of the test
    // would otherwise keep the address of an earlier, dead vector.
    static std::vector<MonoClass*>* seen = nullptr;
    seen = &seenClasses;
    ScriptFieldTransfer fields;
    fields.read = [](MonoBehaviour& read, BinaryReadTransfer&) { seen->push_back(read.GetClass()); };
    SetScriptFieldTransfer(fields);
    EXPECT_TRUE(ReadObjectFromVector(*behaviour, data));
    // Puts back an empty hook while seenClasses still exists. The read above is checked with
    // EXPECT and not ASSERT, so a failed read still reaches this line.
    SetScriptFieldTransfer(ScriptFieldTransfer());

    EXPECT_NE(behaviour->GetInstance(), first);
    EXPECT_EQ(behaviour->GetScript().GetInstanceID(), other->GetInstanceID());
    // Exactly one call is expected: the fields are read once, after the switch, and not once per
    // script. ASSERT also protects the index below.
    ASSERT_EQ(seenClasses.size(), 1u);
    EXPECT_EQ(seenClasses[0], FixtureClass("StartWithoutUpdate"));
    // The old instance left the managers on its way out.
    EXPECT_EQ(Journal(), "OnDisable");
    DestroySingleObject(source);
    Journal();
}

// Gives the behaviour one pending invoke and one waiting coroutine, then destroys its script
// asset. The behaviour object itself survives, without instance, class or cached methods, which is
// why it can still be queried afterwards.
TEST_F(ScriptBehaviourTest, DestroyingTheScriptReleasesItsBehavioursAndTheirCalls)
{
    MonoBehaviour* behaviour = AddBehaviour("Coroutines");
    ASSERT_NE(behaviour, nullptr);
    ASSERT_TRUE(InvokeDelayed(*behaviour, "YieldNull", 5.0f, 0.0f));
    ASSERT_NE(StartCoroutineByName(*behaviour, "Seconds", nullptr), nullptr);
    Journal();
    // A lower bound, since the fixture may have other calls queued. The later check for zero
    // covers the whole queue and so includes both of these.
    const size_t queued = m_Calls->GetQueuedCallCount();
    EXPECT_GE(queued, 2u);

    // Another behaviour of another script keeps its instance.
    MonoBehaviour* other = AddBehaviour("Receiver");
    DestroySingleObject(Object::FindObjectByID(behaviour->GetScript().GetInstanceID()));
    EXPECT_NE(other->GetInstance(), nullptr);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(behaviour->GetClass(), nullptr);
    EXPECT_EQ(behaviour->GetMethod(kScriptUpdate), nullptr);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    // Three frames are about 0.3 seconds, shorter than either wait, so the empty journal shows
    // that Update no longer runs. That the delayed calls are gone is shown by the queue count.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Journal(), "");
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

TEST_F(ScriptBehaviourTest, MessagesRunInLifeCycleOrder)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddBehaviour("LifeCycleRecorder", &gameObject);
    ASSERT_NE(behaviour, nullptr);
    // These messages run while the behaviour is being added. Start is held back until the next
    // frame, where it comes before the first Update.
    EXPECT_EQ(Journal(), "ctor Awake OnEnable");
    Frame();
    EXPECT_EQ(Journal(), "Start Update LateUpdate");
    Frame();
    EXPECT_EQ(Journal(), "Update LateUpdate");
    behaviour->SetEnabled(false);
    EXPECT_EQ(Journal(), "OnDisable");
    Frame();
    EXPECT_EQ(Journal(), "");
    behaviour->SetEnabled(true);
    EXPECT_EQ(Journal(), "OnEnable");
    // The behaviour goes with its game object, so neither pointer may be used after this. Being
    // enabled at this point, it gets OnDisable before OnDestroy.
    DestroyObjectChecked(gameObject);
    EXPECT_EQ(Journal(), "OnDisable OnDestroy");
}

// This class records no Update, yet Start must still arrive in the first frame, and once only: the
// second frame has to leave the journal empty.
TEST_F(ScriptBehaviourTest, StartWithoutUpdateComesFromTheDelayedCall)
{
    MonoBehaviour* behaviour = AddBehaviour("StartWithoutUpdate");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(Journal(), "Awake OnEnable");
    Frame();
    EXPECT_EQ(Journal(), "Start");
    Frame();
    EXPECT_EQ(Journal(), "");
}

TEST_F(ScriptBehaviourTest, GuardsOfAwakeEnableAndStart)
{
    // In both cases the journal must stop at Awake: no OnEnable while adding, and no Start in
    // either of the two frames that follow.
    const struct
    {
        const char* className;
        const char* afterAdd;
        const char* afterFrames;
    } cases[] = {
        {"DisablesInAwake", "Awake", ""},
        {"DestroysInAwake", "Awake", ""},
    };
    for (const auto& c : cases)
    {
        AddBehaviour(c.className);
        EXPECT_EQ(Journal(), c.afterAdd) << c.className;
        Frame();
        Frame();
        EXPECT_EQ(Journal(), c.afterFrames) << c.className;
    }

    // Disabled in Awake: enabling later gives OnEnable and Start, never a second Awake.
    MonoBehaviour* disabled = AddBehaviour("DisablesInAwake");
    Journal();
    disabled->SetEnabled(true);
    Frame();
    // The Awake from adding was discarded above, so a second one would show up here in front of
    // OnEnable.
    EXPECT_EQ(Journal(), "OnEnable Start");
}

TEST_F(ScriptBehaviourTest, DisabledOnActiveObjectGetsAwakeOnlyAndOnDestroyNeedsAwake)
{
    // Loaded disabled on an active game object.
    GameObject& active = NewGameObject("active");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    // The flag has to be off before the behaviour reaches the active object. An enabled
    // LifeCycleRecorder gets OnEnable while it is being added, so switching it off later would
    // leave an extra OnEnable and OnDisable in the journal.
    behaviour->SetEnabled(false);
    behaviour->SetScript(PPtr<MonoScriptReference>(MakeScript("LifeCycleRecorder")->GetInstanceID()));
    active.AttachComponent(*behaviour);
    EXPECT_EQ(Journal(), "ctor Awake");
    Frame();
    EXPECT_EQ(Journal(), "");

    // On an inactive game object Awake never runs, so neither does OnDestroy.
    GameObject& inactive = NewGameObject("inactive");
    // Deactivated before the component is produced, because on an active object Awake would
    // already have run. The constructor still runs, as the managed instance is created either way.
    inactive.SetActive(false);
    std::string error;
    ProduceComponent(inactive, CLASS_MonoBehaviour, MakeScript("LifeCycleRecorder"), &error);
    EXPECT_EQ(Journal(), "ctor");
    DestroyObjectChecked(&inactive);
    EXPECT_EQ(Journal(), "");
}

TEST_F(ScriptBehaviourTest, MissingScriptWhilePlayingIsAWarning)
{
    GameObject& gameObject = NewGameObject("missing");
    std::string error;
    MonoBehaviour* behaviour =
        dynamic_cast<MonoBehaviour*>(ProduceComponent(gameObject, CLASS_MonoBehaviour, nullptr, &error));
    ASSERT_NE(behaviour, nullptr);
    // A reference that does not resolve.
    behaviour->SetScript(PPtr<MonoScriptReference>(123456));
    // Guards the back() calls below, which need at least one entry.
    ASSERT_FALSE(Logged().empty());
    EXPECT_EQ(Logged().back().message, "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(Logged().back().mode, 512);
    EXPECT_EQ(Logged().back().instanceID, behaviour->GetInstanceID());
    EXPECT_EQ(behaviour->GetInstance(), nullptr);

    // Not playing: silent.
    SetIsWorldPlaying(false);
    // Counted after leaving play mode, so an entry logged by the switch itself would not be blamed
    // on SetScript. The id differs from the one used above, so this is not a repeat of the same
    // reference.
    const size_t before = Logged().size();
    behaviour->SetScript(PPtr<MonoScriptReference>(654320));
    // Play mode is restored before the result is checked.
    SetIsWorldPlaying(true);
    EXPECT_EQ(Logged().size(), before);
}

TEST_F(ScriptBehaviourTest, InheritedUpdateAndNoCostWithoutUpdate)
{
    AddBehaviour("DerivedRecorder");
    Frame();
    EXPECT_EQ(Journal(), "Base.Update");

    MonoBehaviour* quiet = AddBehaviour("WithoutUpdate");
    ASSERT_NE(quiet->GetInstance(), nullptr);
    // The one entry at order 0 is DerivedRecorder, whose Update is inherited. The instance check
    // above matters here: a behaviour that had failed to bind would also be absent, and the count
    // would prove nothing.
    EXPECT_EQ(GetBehaviourManager().GetBehaviourCount(0), 1u);
}

TEST_F(ScriptBehaviourTest, AnExceptionInUpdateIsReportedAgainstTheBehaviourAndOthersRun)
{
    MonoBehaviour* thrower = AddBehaviour("ThrowingUpdate");
    AddBehaviour("DerivedRecorder");
    Frame();
    EXPECT_EQ(Journal(), "throw Base.Update");
    // The loop checks just the entries that contain the text, so without this flag a log lacking
    // such an entry would pass unnoticed.
    bool reported = false;
    for (const ScriptLogEntry& entry : Logged())
    {
        if (entry.message.find("update failed") != std::string::npos)
        {
            reported = true;
            EXPECT_EQ(entry.mode, 131332);
            EXPECT_EQ(entry.instanceID, thrower->GetInstanceID());
        }
    }
    EXPECT_TRUE(reported);
    Frame();
    // The same text again: throwing neither disables the behaviour nor takes it off the update
    // list.
    EXPECT_EQ(Journal(), "throw Base.Update");
}

TEST_F(ScriptBehaviourTest, ExecutionOrderComesFromTheScript)
{
    GameObject& gameObject = NewGameObject("ordered");
    std::string error;
    // The order is given to the script, not to the component. The component reports it, and the
    // manager counts the behaviour under that same number.
    Halvo::Component* component =
        ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript("CountingUpdate", -7), &error);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(GetScriptExecutionOrder(*component), -7);
    EXPECT_EQ(GetBehaviourManager().GetBehaviourCount(-7), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Coroutines

class CoroutineTest : public ScriptBehaviourTest
{
protected:
    // Adds the behaviour on the first call and reuses it later. The frame and the discarded
    // journal get its start-up messages out of the way, so what a test reads next comes from the
    // coroutine's first step, which runs inside StartCoroutineByName. The frame also advances
    // coroutines left over from an earlier call.
    MonoBehaviour* Start(const char* method)
    {
        if (m_Behaviour == nullptr)
            m_Behaviour = AddBehaviour("Coroutines", &m_GameObject);
        Frame();
        Journal();
        m_Last = StartCoroutineByName(*m_Behaviour, method, nullptr);
        return m_Behaviour;
    }

    MonoBehaviour* m_Behaviour = nullptr;
    GameObject* m_GameObject = nullptr;
    // Handle from the latest Start(); null when the coroutine ended in its first step.
    MonoObject* m_Last = nullptr;
};

TEST_F(CoroutineTest, WaitsResumeInTheNextFrameAfterUpdate)
{
    for (const char* method : {"YieldNull", "ZeroSeconds"})
    {
        Start(method);
        EXPECT_EQ(Journal(), "a") << method;
        EXPECT_NE(m_Last, nullptr) << method;
        Frame();
        // The order shows that the second step comes after Update in the same frame. A wait of
        // zero seconds behaves just like yielding null.
        EXPECT_EQ(Journal(), "Update b") << method;
        Frame();
        EXPECT_EQ(Journal(), "Update") << method;
    }
    Start("Seconds");
    EXPECT_EQ(Journal(), "s");
    // 1.5 seconds at 0.1 seconds a frame.
    for (int i = 0; i < 14; ++i)
        Frame();
    // The spaces around the journal and the searched word make this a whole-word match; a plain
    // search for "t" would hit the one in "Update". Fourteen frames reach 1.4 seconds, short of
    // the 1.5 being waited for.
    EXPECT_EQ((" " + Journal() + " ").find(" t "), std::string::npos);
    // Two frames, to 1.6 seconds: fifteen summed steps of 0.1 may land on either side of 1.5 in
    // floating point.
    Frame();
    Frame();
    EXPECT_NE((" " + Journal() + " ").find(" t "), std::string::npos);
}

TEST_F(CoroutineTest, FinishedInFirstStepGivesNoCoroutine)
{
    Start("Immediate");
    EXPECT_EQ(Journal(), "i");
    EXPECT_EQ(m_Last, nullptr);
    // Measured and not assumed to be zero. An equal count after another start shows that a
    // coroutine finished in its first step leaves no record behind.
    const int live = GetLiveCoroutineCount();
    EXPECT_EQ(StartCoroutineByName(*m_Behaviour, "Immediate", nullptr), nullptr);
    EXPECT_EQ(GetLiveCoroutineCount(), live);
}

TEST_F(CoroutineTest, YieldingAPendingCoroutineResumesInTheStepThatEndsIt)
{
    Start("Inner");
    ASSERT_NE(m_Last, nullptr);
    MonoObject* inner = m_Last;
    MonoClass* klass = mono_object_get_class(m_Behaviour->GetInstance());
    // For a field of reference type Mono takes the object pointer itself as the value, not the
    // address of a variable holding it. The field must be set before OuterWaiting and SecondWaiter
    // start, because their first steps run inside the start calls.
    mono_field_set_value(m_Behaviour->GetInstance(), mono_class_get_field_from_name(klass, "pending"), inner);
    StartCoroutineByName(*m_Behaviour, "OuterWaiting", nullptr);
    StartCoroutineByName(*m_Behaviour, "SecondWaiter", nullptr);
    EXPECT_EQ(Journal(), "inner1 outer1 second1");
    EXPECT_TRUE(HasLogged("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                          "can wait for another coroutine!",
                          kLogModeLog));
    Frame();
    // The waiter resumes in the very frame in which Inner ends, not one later. The refused
    // SecondWaiter gets no further step, here or in the next frame.
    EXPECT_EQ(Journal(), "Update inner2 outer2");
    Frame();
    EXPECT_EQ(Journal(), "Update");
}

TEST_F(CoroutineTest, DeactivatingStopsCoroutinesDisablingDoesNot)
{
    Start("Forever");
    EXPECT_EQ(Journal(), "f");
    m_Behaviour->SetEnabled(false);
    Frame();
    // There is no "Update" here since the behaviour is disabled, but the coroutine still takes its
    // step.
    EXPECT_EQ(Journal(), "f");
    m_Behaviour->SetEnabled(true);
    m_GameObject->SetActive(false);
    Frame();
    m_GameObject->SetActive(true);
    Frame();
    // The single Update belongs to the frame after reactivation. No "f" appears from either frame,
    // so activating the object again does not revive the coroutine.
    EXPECT_EQ(Journal(), "Update");
}

TEST_F(CoroutineTest, StopCoroutineByNameTouchesOnlyNameStartedDelayedWaits)
{
    Start("Forever");
    Journal();
    // The same enumerator kind, started from an enumerator: not stopped by name.
    MonoClass* klass = mono_object_get_class(m_Behaviour->GetInstance());
    MonoObject* exception = nullptr;
    // Calling a C# iterator method just builds the enumerator and runs none of its body. The "f"
    // checked below therefore comes from StartCoroutineManaged taking the first step.
    MonoObject* enumerator = mono_runtime_invoke(mono_class_get_method_from_name(klass, "Forever", 0),
                                                 m_Behaviour->GetInstance(), nullptr, &exception);
    ASSERT_NE(StartCoroutineManaged(*m_Behaviour, enumerator), nullptr);
    EXPECT_EQ(Journal(), "f");
    StopCoroutine(*m_Behaviour, "Forever");
    Frame();
    // Two coroutines were running, so a single "f" means that one stopped and the other went on.
    // StopAllCoroutines then ends the remaining one, however it was started.
    EXPECT_EQ(Journal(), "Update f");
    StopAllCoroutines(*m_Behaviour);
    Frame();
    EXPECT_EQ(Journal(), "Update");
}

namespace
{
// Lets the test decide when the operation completes. Setting the flag changes what it reports but
// resumes nobody; the waiter moves on when RunContinuation is called.
class TestOperation : public AsyncOperation
{
public:
    bool IsFinished() override { return finished; }
    float ReadProgress() override { return finished ? 1.0f : 0.0f; }
    bool finished = false;
};
} // namespace

TEST_F(CoroutineTest, AnOperationResumesItsOneWaiterAndRefusesASecond)
{
    // Used for its side effect of creating the behaviour; this coroutine ends at once and leaves
    // nothing that could add to the journal.
    Start("Immediate");
    Journal();
    TestOperation* operation = new TestOperation();
    MonoManager& manager = *GetMonoManagerPtr();
    // mono_object_new allocates without running a constructor, so the native pointer has to be put
    // in by hand below.
    MonoObject* wrapper = mono_object_new(mono_domain_get(), manager.GetCommonClasses().asyncOperation);
    // Converted to the base type first, because memcpy copies raw bytes and would not adjust a
    // derived pointer. The bytes go right after the object header, which relies on the pointer
    // being the wrapper's first field.
    AsyncOperation* pointer = operation;
    memcpy(reinterpret_cast<char*>(wrapper) + sizeof(MonoObject), &pointer, sizeof(pointer));
    MonoObject* instance = m_Behaviour->GetInstance();
    mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "operation"),
                         wrapper);

    StartCoroutineByName(*m_Behaviour, "WaitForOperation", nullptr);
    EXPECT_TRUE(operation->HasContinuation());
    // One reference from creation plus one held for the waiting coroutine. It falls back to 1 once
    // the continuation has run.
    EXPECT_EQ(operation->GetRetainCount(), 2);
    StartCoroutineByName(*m_Behaviour, "WaitForOperation", nullptr);
    EXPECT_TRUE(HasLogged("This asynchronous operation is already being yielded from another coroutine. An "
                          "asynchronous operation can only be yielded once.",
                          kLogModeError));
    EXPECT_EQ(Journal(), "w1 w1");
    // The refused one goes on in the next frame; the waiter only when the operation completes.
    Frame();
    EXPECT_EQ(Journal(), "Update w2");
    operation->finished = true;
    operation->RunContinuation();
    EXPECT_EQ(Journal(), "w2");
    EXPECT_FALSE(operation->HasContinuation());
    EXPECT_EQ(operation->GetRetainCount(), 1);
    // The wrapper took no reference of its own: empty it, so its finaliser has nothing to hand back once
    // the operation is gone.
    pointer = nullptr;
    memcpy(reinterpret_cast<char*>(wrapper) + sizeof(MonoObject), &pointer, sizeof(pointer));
    // Gives up the reference from creation, so the operation must not be touched after this.
    operation->Release();
}

// ---------------------------------------------------------------------------------------------------
// Send and invoke

TEST_F(ScriptBehaviourTest, SendMessageConvertsOrHandsOverToInvokeMember)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* receiver = AddBehaviour("Receiver", &gameObject);
    ASSERT_NE(receiver, nullptr);
    int value = 3;
    MonoObject* boxed = mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
    // The result says that a method of this name was found, not that it ran properly: the string
    // and two-parameter cases below also return true although their calls fail. It is false when
    // no method matches.
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "TakeFloat", boxed));
    EXPECT_EQ(Journal(), "float 3");
    // An int for a string parameter: reflection refuses it, and the exception is reported.
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "TakeString", boxed));
    EXPECT_EQ(Journal(), "");
    bool throughReflection = false;
    // Both conditions must hold for the same entry, since && binds tighter than |=. An exception
    // text and a matching id from two different entries do not count.
    for (const ScriptLogEntry& entry : Logged())
        throughReflection |= entry.message.find("MissingMethodException") != std::string::npos &&
                             entry.instanceID == receiver->GetInstanceID();
    EXPECT_TRUE(throughReflection);
    EXPECT_FALSE(SendMessageToGameObject(*gameObject, "NoSuchMethod", nullptr));

    // Wrong shape.
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "TakeTwo", nullptr));
    EXPECT_TRUE(HasLogged("Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with no "
                          "parameters but the function requires 2.",
                          kLogModeError));
}

TEST_F(ScriptBehaviourTest, SendMessageReachesDisabledButNotInactiveAndStopsAtDestroy)
{
    GameObject* gameObject = nullptr;
    MonoBehaviour* first = AddBehaviour("Receiver", &gameObject);
    std::string error;
    MonoBehaviour* second =
        dynamic_cast<MonoBehaviour*>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, MakeScript("Receiver"), &error));
    ASSERT_NE(second, nullptr);
    first->SetEnabled(false);
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "TakeNothing", nullptr));
    // Two entries, one per receiver, although the first is disabled.
    EXPECT_EQ(Journal(), "nothing nothing");

    gameObject->SetActive(false);
    EXPECT_FALSE(SendMessageToGameObject(*gameObject, "TakeNothing", nullptr));
    gameObject->SetActive(true);
    Journal();

    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "DestroySelf", nullptr));
    // Both receivers have the method, but the second is not called once the first has destroyed
    // itself.
    EXPECT_EQ(Journal(), "destroy");
}

TEST_F(ScriptBehaviourTest, InvokeRunsOnceRepeatsAndRefusesBadRates)
{
    MonoBehaviour* receiver = AddBehaviour("Receiver");
    ASSERT_NE(receiver, nullptr);
    // A repeat rate of zero means a single run. Tock repeats every 0.25 seconds, so the four
    // frames, about 0.4 seconds, leave room for at least two runs.
    ASSERT_TRUE(InvokeDelayed(*receiver, "Tick", 0.0f, 0.0f));
    ASSERT_TRUE(InvokeDelayed(*receiver, "Tock", 0.0f, 0.25f));
    EXPECT_TRUE(IsInvoking(*receiver, "Tock"));
    Frame();
    Frame();
    Frame();
    Frame();
    const std::string ran = Journal();
    // Equal first and last positions rule out a second tick; different ones prove at least two
    // tocks.
    EXPECT_EQ(ran.find("tick"), ran.rfind("tick")) << ran;
    EXPECT_NE(ran.find("tock"), ran.rfind("tock")) << ran;
    CancelInvoke(*receiver, "Tick");
    EXPECT_TRUE(IsInvoking(*receiver, "Tock"));
    CancelInvoke(*receiver, "Tock");
    EXPECT_FALSE(IsInvoking(*receiver, "Tock"));

    // Through the managed caller: a bad rate raises the engine's exception and schedules nothing.
    MonoClass* klass = mono_object_get_class(receiver->GetInstance());
    MonoMethod* tryRepeat = mono_class_get_method_from_name(klass, "TryRepeat", 1);
    ASSERT_NE(tryRepeat, nullptr);
    const size_t queued = m_Calls->GetQueuedCallCount();
    for (float rate : {-1.0f, 0.000001f})
    {
        // mono_runtime_invoke expects the address of the raw value for a value-type parameter, not
        // a boxed object.
        void* arguments[1] = {&rate};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(tryRepeat, receiver->GetInstance(), arguments, &exception);
        // The managed method catches the exception itself and records it in the journal, so
        // nothing may escape to the native caller.
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(Journal(), "refused HalvoException Invoke repeat rate has to be larger than 0.00001F)") << rate;
    }
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), queued);
}

namespace
{
// Starts a coroutine in a frame of its own, so no reference to its managed handle stays on this stack.
__attribute__((noinline)) void StartAndStopForever(MonoBehaviour& behaviour)
{
    EXPECT_NE(StartCoroutineByName(behaviour, "Forever", nullptr), nullptr);
    StopAllCoroutines(behaviour);
}

// Collect can return while finalisers are still pending on their own thread, so the second call
// waits for them; in the other order there might be nothing to wait for yet. Both methods are
// static, hence the null instance.
void CollectAndFinalize()
{
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(gc, "Collect", 0), nullptr, nullptr, &exception);
    mono_runtime_invoke(mono_class_get_method_from_name(gc, "WaitForPendingFinalizers", 0), nullptr, nullptr,
                        &exception);
}
} // namespace

// The managed handle's finaliser runs on the runtime's own thread; the record is freed on the main thread.
TEST_F(CoroutineTest, FinalisedHandleFreesTheStoppedRecordOnTheMainThread)
{
    Start("Immediate");
    const int live = GetLiveCoroutineCount();
    for (int i = 0; i < 8; ++i)
        StartAndStopForever(*m_Behaviour);
    // Stopped, but each record is still pointed at by its managed handle.
    EXPECT_EQ(GetLiveCoroutineCount(), live + 8);
    int remaining = live + 8;
    // Repeats because one collection may not reach all handles, and stops early once the count is
    // back at its starting value.
    for (int attempt = 0; attempt < 5 && remaining > live; ++attempt)
    {
        CollectAndFinalize();
        // Must come after the finalisers, which hand their records over to this queue. Without
        // draining it here the count would not drop.
        RunQueuedMainThreadReleases();
        remaining = GetLiveCoroutineCount();
    }
    // The collector scans stacks conservatively: most handles are gone, a stray reference may keep one.
    EXPECT_LE(remaining, live + 1);
}

// Adding by class name finds the script asset again without walking every object, and never hands out a
// script that is gone: a destroyed one is looked for anew, and a new one of the name is found.
TEST_F(ScriptBehaviourTest, AddingByNameFindsTheLiveScriptOfTheClass)
{
    Halvo::GameObject& holder = NewGameObject("Holder");
    Object* script = MakeScript("LifeCycleRecorder");
    std::string error;
    // The second pass checks that a repeated lookup gives the same script asset as the first.
    for (int i = 0; i < 2; ++i)
    {
        MonoBehaviour* added = dynamic_cast<MonoBehaviour*>(AddComponentByName(holder, "LifeCycleRecorder", &error));
        ASSERT_NE(added, nullptr) << error;
        EXPECT_EQ(added->GetScript().GetInstanceID(), script->GetInstanceID()) << i;
    }
    DestroySingleObject(script);
    // The managed class still exists in its assembly, but with no live script asset for it the
    // lookup has to fail and not return the destroyed one.
    EXPECT_EQ(AddComponentByName(holder, "LifeCycleRecorder", &error), nullptr);
    Object* again = MakeScript("LifeCycleRecorder");
    MonoBehaviour* added = dynamic_cast<MonoBehaviour*>(AddComponentByName(holder, "LifeCycleRecorder", &error));
    ASSERT_NE(added, nullptr) << error;
    // Compared with the new asset, so neither the destroyed script nor the failed lookup in
    // between may be remembered.
    EXPECT_EQ(added->GetScript().GetInstanceID(), again->GetInstanceID());
}
