/*
 * Exercises message dispatch from numbering to delivery. BuildMessageTable gives the identifiers
 * their indices, callbacks are then registered per class id, BuildMessageHandlers folds them down
 * the class hierarchy, and only then does a send reach a handler. The handlers here merely append
 * to the list behind Calls(), so a test judges a send by what was recorded. That list,
 * s_LastWillHandleData and the message handler itself are shared between tests, which is why the
 * fixture renumbers and clears before each test and rebuilds the tables afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
// Receiver classes: a plain hierarchy base <- derived <- grandchild, and a script-like class with a
// general dispatcher and a child that only inherits it.
enum
{
    // The ids must stay consecutive from kBaseID, because RegisterReceiver picks the class name
    // with kClassID - kBaseID: kScriptID gives 203 - 200 = 3, which is "MessageTestScript".
    kBaseID = 200,
    kDerivedID = 201,
    kGrandchildID = 202,
    kScriptID = 203,
    kScriptChildID = 204,
    // This has to remain the highest id, since a test below expects the class count to be
    // kSilentID + 1.
    kSilentID = 205, // registers nothing
};

// Gives all receivers one static type, so a test can set the flag without knowing the template
// argument. Make and WillHandle downcast to it unchecked, which is valid only for objects of the
// classes registered here.
class ReceiverBase : public Object
{
public:
    explicit ReceiverBase(MemoryLabel label) : Object(label) {}
    // The answer WillHandle gives for this receiver. It has no effect on a class whose dispatcher
    // was registered without a test function.
    bool acceptsScriptMessages = true;
};

// One C++ type per class id. All of them derive directly from ReceiverBase and not from one
// another: the chain base, derived, grandchild exists only in the ids handed to RegisterClass, and
// that is the hierarchy the inheritance tests rely on.
template <int kClassID> class Receiver : public ReceiverBase
{
public:
    explicit Receiver(MemoryLabel label) : ReceiverBase(label) {}
    int GetClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
};

// Both ids are template arguments, so each instantiation is a function without parameters whose
// address can be put in the list of EnsureReceiverClasses.
template <int kClassID, int kBaseClassID> void RegisterReceiver()
{
    static const char* const kNames[] = {"MessageTestBase",        "MessageTestDerived",
                                         "MessageTestGrandchild",  "MessageTestScript",
                                         "MessageTestScriptChild", "MessageTestSilent"};
    Object::RegisterClass(kClassID, kBaseClassID, kNames[kClassID - kBaseID],
                          static_cast<int>(sizeof(Receiver<kClassID>)), &ProduceObject<Receiver<kClassID>>,
                          false);
}

// Runs in every SetUp, so the same list is passed again for each test. Each class is listed after
// its parent, beginning with CLASS_Object.
void EnsureReceiverClasses()
{
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {kBaseID, &RegisterReceiver<kBaseID, CLASS_Object>},
                         {kDerivedID, &RegisterReceiver<kDerivedID, kBaseID>},
                         {kGrandchildID, &RegisterReceiver<kGrandchildID, kDerivedID>},
                         {kScriptID, &RegisterReceiver<kScriptID, CLASS_Object>},
                         {kScriptChildID, &RegisterReceiver<kScriptChildID, kScriptID>},
                         {kSilentID, &RegisterReceiver<kSilentID, CLASS_Object>}});
}

// What one handler invocation saw. The data is copied because the handler gets it by reference,
// while the receiver is a plain pointer that dangles once TearDown has destroyed the object.
struct Call
{
    std::string handler;
    Object* receiver;
    int messageIndex;
    MessageData data;
};

// The static local makes one list that all handler instantiations share, created on first use.
std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}

// Handlers are registered as plain function pointers without user data. Making the tag a template
// argument gives each tag its own function, so the recorded call shows which registration was
// reached.
template <const char* kTag> void RecordingHandler(Object* receiver, int messageIndex, MessageData& data)
{
    Calls().push_back(Call{kTag, receiver, messageIndex, data});
}

// Named arrays are needed because a string literal cannot be a template argument, whereas an
// object with static storage can.
char kBaseTag[] = "base";
char kDerivedTag[] = "derived";
char kScriptOwnTag[] = "script-own";
char kDispatcherTag[] = "dispatcher";

// Holds the data of the latest WillHandle call. The non-zero start value makes an untouched
// variable distinguishable from a call with all-zero data.
MessageData s_LastWillHandleData(1, 1, 1);
// The test function given to RegisterAllMessagesHandler. It records what it was asked with and
// answers from the receiver's flag, so a test can steer the result and check the question.
bool WillHandle(Object* receiver, int, MessageData& data)
{
    s_LastWillHandleData = data;
    return static_cast<ReceiverBase*>(receiver)->acceptsScriptMessages;
}

// Creates and destroys receivers; each test numbers the messages afresh and folds its own registrations.
class MessageHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureReceiverClasses();
        // Has to come before the test's registrations, because a message without an index is
        // refused by RegisterMessageCallback.
        GetMessageHandler().BuildMessageTable();
        // Entries left by the previous test point to receivers that its TearDown destroyed.
        Calls().clear();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        // Local identifiers are gone: give the built-ins their usual numbering back.
        GetMessageHandler().BuildMessageTable();
        // The handler tables are indexed by message, so the fold follows the renumbering and not
        // the other way round.
        BuildMessageHandlers();
    }

    // Creates a registered receiver and leaves its destruction to TearDown, so a test must not
    // destroy it itself. The downcast requires one of the receiver ids from the enum above.
    ReceiverBase* Make(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
        m_Objects.push_back(object);
        return static_cast<ReceiverBase*>(object);
    }

    // The tags of the handlers that one HandleMessage call reached.
    std::vector<std::string> Send(Object* receiver, const MessageIdentifier& message, MessageData data)
    {
        // Clearing first ties the returned tags to this send alone. The calls stay in the list
        // afterwards, so a test can go on to inspect the receiver, index and data of Calls()[0].
        Calls().clear();
        GetMessageHandler().HandleMessage(receiver, message, data);
        std::vector<std::string> tags;
        for (const Call& call : Calls())
            tags.push_back(call.handler);
        return tags;
    }

    // Receivers to destroy in TearDown. It is never cleared, because gtest constructs a new
    // fixture for each test.
    std::vector<Object*> m_Objects;
};

typedef std::vector<std::string> Tags;

// Pins the numbering of the built-in messages. The registered list keeps registration order while
// the table is sorted by name, so "OnTriggerEnter" is first in the one but not in the other.
TEST_F(MessageHandlerTest, BuiltinsAreRegisteredInOrderAndNumberedByName)
{
    const RegisteredMessageIdentifiers& registered = GetRegisteredMessageIdentifiers();
    // Asserted rather than expected, because registered[46] is read below. Of the 47 identifiers
    // one is a notification, OnDestroyedComponent, which gets no table entry; that leaves 46
    // entries with indices 0 to 45.
    ASSERT_EQ(registered.size(), 47u);
    EXPECT_EQ(GetBuiltinMessageIdentifierCount(), 47);
    EXPECT_STREQ(registered[0]->name, "OnTriggerEnter");
    EXPECT_STREQ(registered[14]->name, "OnDestroyedComponent");
    EXPECT_STREQ(registered[46]->name, "OnDidVelocityChange");

    const MessageHandler& handler = GetMessageHandler();
    ASSERT_EQ(handler.GetMessageCount(), 46);
    struct Case
    {
        const MessageIdentifier* message;
        // The value -2 means that the position is not checked. It cannot collide with a real
        // expectation, since table indices start at 0 and a notification has -1.
        int index;
        int options;
        int parameterType;
        const char* scriptType;
    };
    const Case cases[] = {
        {&kForceRecreateCollider, 0, 0, 0, nullptr},
        {&kAnimatorIK, 1, 1, ParameterTypeInt, nullptr},
        {&kShiftLightmapIndex, 45, 1, ParameterTypeInt, nullptr},
        {&kDestroyedComponent, -1, 2, 0, nullptr},
        {&kTriggerEnter, -2, 1, CLASS_Collider, nullptr},
        {&kDidAddComponent, -2, 0, CLASS_Component, nullptr},
        {&kParticleCollision, -2, 1, CLASS_GameObject, nullptr},
        {&kWillRenderObject, -2, 5, 0, nullptr},
        {&kControllerColliderHit, -2, 1, ParameterTypeControllerColliderHit, nullptr},
        {&kServerInitialized, -2, 1, ParameterTypeInt, "NetworkPlayer"},
        {&kFailedToConnect, -2, 1, ParameterTypeInt, "NetworkConnectionError"},
        {&kApplicationPause, -2, 1, ParameterTypeBool, nullptr},
        {&kDidVelocityChange, -2, 4, ParameterTypeVelocityChange, nullptr},
    };
    for (const Case& c : cases)
    {
        const MessageIdentifier& m = *c.message;
        if (c.index != -2)
        {
            EXPECT_EQ(m.messageIndex, c.index) << m.name;
        }
        EXPECT_EQ(m.options, c.options) << m.name;
        EXPECT_EQ(m.parameterType, c.parameterType) << m.name;
        if (c.scriptType == nullptr)
            EXPECT_EQ(m.scriptParameterTypeName, nullptr) << m.name;
        else
            EXPECT_STREQ(m.scriptParameterTypeName, c.scriptType) << m.name;
    }

    // The table is in byte-wise name order and each entry knows its own index.
    for (int i = 0; i < handler.GetMessageCount(); ++i)
    {
        const MessageIdentifier entry = handler.GetMessageIdentifier(i);
        EXPECT_EQ(entry.messageIndex, i);
        // Index to name and back must return to the same entry, which would fail if two entries
        // shared a name.
        EXPECT_EQ(handler.MessageNameToIndex(entry.name), i);
        EXPECT_EQ(handler.GetMessageParameterType(i), entry.parameterType);
        // The comparison is strict, so it rules out duplicate names as well as wrong order. Entry
        // 0 has no predecessor.
        if (i > 0)
        {
            EXPECT_LT(std::strcmp(handler.GetMessageName(i - 1), handler.GetMessageName(i)), 0) << i;
        }
    }
    EXPECT_EQ(handler.MessageNameToIndex("OnDestroyedComponent"), -1);

    // Outside the table: an unnamed entry.
    for (int index : {-1, 46, 1000})
    {
        EXPECT_STREQ(handler.GetMessageName(index), "") << index;
        EXPECT_EQ(handler.GetMessageParameterType(index), 0) << index;
        const MessageIdentifier entry = handler.GetMessageIdentifier(index);
        EXPECT_EQ(entry.messageIndex, -1);
        EXPECT_EQ(entry.options, 1);
    }
}

// Registers handlers on two levels and sends to all three. The grandchild 202 gets kLayersChanged
// from 201, its nearest ancestor with a handler, but kTransformChanged from 200, because 201 has
// none for it.
TEST_F(MessageHandlerTest, HandlersAreInheritedAndTheNearestAncestorWins)
{
    RegisterMessageCallback(kBaseID, kTransformChanged, &RecordingHandler<kBaseTag>, ParameterTypeInt);
    RegisterMessageCallback(kBaseID, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    RegisterMessageCallback(kDerivedID, kLayersChanged, &RecordingHandler<kDerivedTag>, 0);
    BuildMessageHandlers();

    struct Case
    {
        int classID;
        const MessageIdentifier* message;
        Tags expected;
    };
    const Case cases[] = {
        {kBaseID, &kTransformChanged, {"base"}},
        {kDerivedID, &kTransformChanged, {"base"}},
        {kGrandchildID, &kTransformChanged, {"base"}},
        {kBaseID, &kLayersChanged, {"base"}},
        {kDerivedID, &kLayersChanged, {"derived"}},
        {kGrandchildID, &kLayersChanged, {"derived"}},
        {kBaseID, &kBecameVisible, {}},
        {kSilentID, &kLayersChanged, {}},
    };
    for (const Case& c : cases)
    {
        ReceiverBase* receiver = Make(c.classID);
        MessageData data;
        // The integer is also sent with kLayersChanged, whose handlers were registered with
        // parameter type 0. The type the sender set still has to arrive, as checked below.
        data.SetInt(0x21);
        const Tags expected = c.expected;
        EXPECT_EQ(Send(receiver, *c.message, data), expected) << c.classID << " " << c.message->name;
        // The query and the actual delivery must agree in each case, for inherited handlers too.
        EXPECT_EQ(GetMessageHandler().HasMessageCallback(c.classID, *c.message), !expected.empty());
        if (!expected.empty())
        {
            // The handler sees the receiver, the index and the sender's data unchanged.
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Calls()[0].receiver, receiver);
            EXPECT_EQ(Calls()[0].messageIndex, c.message->messageIndex);
            EXPECT_EQ(Calls()[0].data.type, ParameterTypeInt);
            EXPECT_EQ(Calls()[0].data.GetInt(), 0x21);
        }
    }
}

// Sets a catch-all handler against a handler for one message. The child class registers neither,
// so running the same cases for it shows that both are inherited with the same precedence.
TEST_F(MessageHandlerTest, GeneralDispatcherTakesScriptMessagesOnly)
{
    RegisterAllMessagesHandler(kScriptID, &RecordingHandler<kDispatcherTag>, &WillHandle);
    // An own handler beats the dispatcher, also for a message scripts never see.
    RegisterMessageCallback(kScriptID, kTransformChanged, &RecordingHandler<kScriptOwnTag>, ParameterTypeInt);
    BuildMessageHandlers();

    struct Case
    {
        const MessageIdentifier* message;
        const char* expected; // "" = not delivered
    };
    // Options 5 contain the script bit 1 (5 = 4 + 1), so that message reaches the dispatcher just
    // like one with option 1. Messages with option 0 need a handler of their own.
    const Case cases[] = {
        {&kBecameVisible, "dispatcher"},    // option 1
        {&kWillRenderObject, "dispatcher"}, // option 5
        {&kLayersChanged, ""},              // option 0
        {&kDidModifyMesh, ""},              // option 0
        {&kTransformChanged, "script-own"}, // option 0, own handler
        {&kDestroyedComponent, ""},         // a notification: never through the tables
    };
    for (int classID : {kScriptID, kScriptChildID})
    {
        ReceiverBase* receiver = Make(classID);
        for (const Case& c : cases)
        {
            // An empty string becomes an empty list and not a list with one empty tag, because an
            // undelivered message records no call at all.
            const Tags expected = *c.expected ? Tags{c.expected} : Tags{};
            EXPECT_EQ(Send(receiver, *c.message, MessageData()), expected)
                << classID << " " << c.message->name;
            if (!expected.empty())
            {
                // A dispatcher is one function for many messages, so the index is what tells it
                // which one arrived.
                EXPECT_EQ(Calls()[0].messageIndex, c.message->messageIndex);
            }
        }
    }
}

// WillHandleMessage answers without delivering. A handler for the message itself means true, a
// script message with a dispatcher gets the answer of the dispatcher's test, and the remaining
// cases are false.
TEST_F(MessageHandlerTest, WillHandleMessageAsksTheDispatchersTest)
{
    RegisterAllMessagesHandler(kScriptID, &RecordingHandler<kDispatcherTag>, &WillHandle);
    RegisterMessageCallback(kScriptID, kTransformChanged, &RecordingHandler<kScriptOwnTag>, 0);
    RegisterMessageCallback(kBaseID, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    BuildMessageHandlers();

    ReceiverBase* script = Make(kScriptChildID);
    ReceiverBase* plain = Make(kBaseID);
    MessageHandler& handler = GetMessageHandler();
    struct Case
    {
        ReceiverBase* receiver;
        // Passed separately from the receiver, so a bad id can be tried with a valid object: -1
        // gives false although the receiver's own class handles the message.
        int classID;
        const MessageIdentifier* message;
        bool accepts;
        bool expected;
    };
    const Case cases[] = {
        {script, kScriptChildID, &kTransformChanged, false, true}, // own handler: the test is not asked
        {script, kScriptChildID, &kBecameVisible, true, true},
        {script, kScriptChildID, &kBecameVisible, false, false},
        {script, kScriptChildID, &kLayersChanged, true, false}, // not a script message
        {plain, kBaseID, &kLayersChanged, true, true},
        {plain, kBaseID, &kBecameVisible, true, false}, // no dispatcher
        {plain, -1, &kLayersChanged, true, false},
        {plain, kBaseID, &kDestroyedComponent, true, false},
    };
    for (const Case& c : cases)
    {
        c.receiver->acceptsScriptMessages = c.accepts;
        // The final case has no dispatcher to ask, so 1, 1, 1 is still stored when the loop ends.
        // The zeros found afterwards can therefore only come from the kBecameInvisible query.
        s_LastWillHandleData = MessageData(1, 1, 1);
        EXPECT_EQ(handler.WillHandleMessage(c.classID, c.receiver, *c.message), c.expected)
            << c.classID << " " << c.message->name << " " << c.accepts;
    }
    // The test is asked with all-zero data.
    script->acceptsScriptMessages = true;
    EXPECT_TRUE(handler.WillHandleMessage(kScriptChildID, script, kBecameInvisible));
    EXPECT_EQ(s_LastWillHandleData.type, 0);
    EXPECT_EQ(s_LastWillHandleData.data, 0);
    EXPECT_EQ(s_LastWillHandleData.extra, 0);
    // None of the queries may have run a handler.
    EXPECT_TRUE(Calls().empty());
}

// With a null test function the receiver's flag has no say: it is false here, yet the script
// message is accepted and delivered. The limit to script messages stays, so kLayersChanged is
// still turned down.
TEST_F(MessageHandlerTest, ADispatcherWithoutATestTakesEveryScriptMessage)
{
    RegisterAllMessagesHandler(kScriptID, &RecordingHandler<kDispatcherTag>, nullptr);
    BuildMessageHandlers();
    ReceiverBase* script = Make(kScriptID);
    script->acceptsScriptMessages = false;
    MessageHandler& handler = GetMessageHandler();
    EXPECT_TRUE(handler.WillHandleMessage(kScriptID, script, kBecameVisible));
    EXPECT_FALSE(handler.WillHandleMessage(kScriptID, script, kLayersChanged));
    EXPECT_EQ(Send(script, kBecameVisible, MessageData()), Tags{"dispatcher"});
}

// Class id and receiver are separate arguments, and a handler may cast the receiver to the type
// the id promises, as WillHandle does. Both entry points must therefore check that the receiver is
// of that class before calling anything.
TEST_F(MessageHandlerTest, AReceiverNotOfTheClassIsNeverHandedToItsHandlers)
{
    // The tag is only a label: this handler belongs to kDerivedID although it records "base".
    RegisterMessageCallback(kDerivedID, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    RegisterAllMessagesHandler(kScriptID, &RecordingHandler<kDispatcherTag>, &WillHandle);
    BuildMessageHandlers();
    ReceiverBase* base = Make(kBaseID);
    ReceiverBase* grandchild = Make(kGrandchildID);
    MessageHandler& handler = GetMessageHandler();
    MessageData data;
    // A class id stored elsewhere (a file's component list) that the receiver is not.
    handler.CallHandler(kDerivedID, base, kLayersChanged.messageIndex, data);
    handler.CallHandler(kScriptID, base, kBecameVisible.messageIndex, data);
    EXPECT_FALSE(handler.WillHandleMessage(kDerivedID, base, kLayersChanged));
    EXPECT_FALSE(handler.WillHandleMessage(kScriptID, base, kBecameVisible));
    EXPECT_TRUE(Calls().empty());
    // A receiver of a derived class is one of the class.
    handler.CallHandler(kDerivedID, grandchild, kLayersChanged.messageIndex, data);
    // The list was empty just before, so this single entry comes from the grandchild: 202 derives
    // from 201, the class asked for.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].handler, "base");
}

// A handler whose declared parameter type differs from the message's is reported during the fold
// and left out of the tables. Declaring type 0 opts out of the comparison.
TEST_F(MessageHandlerTest, MismatchedParameterTypeIsReportedAndNotDelivered)
{
    RegisterMessageCallback(kBaseID, kCollisionEnter, &RecordingHandler<kBaseTag>, ParameterTypeFloat);
    // Matching and unchecked types are fine.
    RegisterMessageCallback(kBaseID, kCollisionExit, &RecordingHandler<kBaseTag>, ParameterTypeCollision);
    RegisterMessageCallback(kBaseID, kCollisionStay, &RecordingHandler<kBaseTag>, 0);
    // The dispatcher of a script class does not step in for its mismatched handler.
    RegisterAllMessagesHandler(kScriptID, &RecordingHandler<kDispatcherTag>, &WillHandle);
    RegisterMessageCallback(kScriptID, kCollisionEnter, &RecordingHandler<kScriptOwnTag>, ParameterTypeFloat);
    // Capturing starts after the registrations, so the entries counted below come from
    // BuildMessageHandlers.
    LogCapture log;
    BuildMessageHandlers();

    // Once per class that has the handler, inherited ones included.
    for (int classID : {kBaseID, kDerivedID, kGrandchildID, kScriptID, kScriptChildID})
    {
        const std::string text =
            "The message: OnCollisionEnter in the class with classID: " + std::to_string(classID) +
            " uses a parameter type that is different from the message's parameter type: "
            "100002 != 100004.";
        EXPECT_EQ(log.CountMessages(text), 1u) << classID;
    }
    // One entry for each class that owns or inherits a mismatched handler: 200, 201 and 202
    // through the base, 203 and 204 through the script class. No sixth entry may come from the
    // matching or unchecked handlers.
    EXPECT_EQ(log.Entries().size(), 5u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    EXPECT_NE(log.Console().find("(Filename: Runtime/BaseClasses/MessageHandler Line: "), std::string::npos);

    MessageData collision;
    // Any valid address would do, since the recorder only stores the pointer and the test only
    // compares it.
    collision.SetPointer(&collision, ParameterTypeCollision);
    for (int classID : {kBaseID, kGrandchildID, kScriptID})
    {
        ReceiverBase* receiver = Make(classID);
        EXPECT_FALSE(GetMessageHandler().HasMessageCallback(classID, kCollisionEnter));
        EXPECT_EQ(Send(receiver, kCollisionEnter, collision), Tags{}) << classID;
        // Even a caller that skips the bit test does not reach the mismatched handler.
        GetMessageHandler().CallHandler(classID, receiver, kCollisionEnter.messageIndex, collision);
        // The base classes have no dispatcher, so nothing may be recorded for them. For the script
        // class a direct call may end in the dispatcher, and what must not show up is the
        // mismatched handler's own tag.
        EXPECT_TRUE(Calls().empty() || Calls()[0].handler == "dispatcher") << classID;
        Calls().clear();
    }
    ReceiverBase* base = Make(kBaseID);
    EXPECT_EQ(Send(base, kCollisionExit, collision), Tags{"base"});
    EXPECT_EQ(Calls()[0].data.GetPointer(), &collision);
    EXPECT_EQ(Send(base, kCollisionStay, collision), Tags{"base"});
}

// Defines the same message twice and varies the second definition. The first one determines the
// table entry, both receive its index, and differences are only logged.
TEST_F(MessageHandlerTest, ConflictingDefinitionsKeepTheFirstAndShareOneIndex)
{
    const std::string definitions =
        "There are conflicting definitions of the message: OnTestConflict. The "
        "parameter of one message has to be the same across all definitions of that "
        "message.";
    const std::string options = "There are conflicting options of the message: OnTestConflict";
    struct Case
    {
        const char* what;
        int options;
        int parameterType;
        const char* scriptType;
        // A different parameter type or script type, including a missing one, counts as a
        // conflicting definition. Options are compared apart from these, so one pair can log both
        // messages.
        bool definitionsLogged;
        bool optionsLogged;
    };
    const Case cases[] = {
        {"identical", 1, ParameterTypeInt, "NetworkPlayer", false, false},
        {"options", 0, ParameterTypeInt, "NetworkPlayer", false, true},
        {"parameter type", 1, ParameterTypeFloat, "NetworkPlayer", true, false},
        {"script type", 1, ParameterTypeInt, "NetworkDisconnection", true, false},
        {"no script type", 1, ParameterTypeInt, nullptr, true, false},
        {"everything", 5, ParameterTypeBool, nullptr, true, true},
    };
    for (const Case& c : cases)
    {
        // Constructing an identifier registers it, so this one has to be declared before the
        // second to be the definition that is kept. Both die at the end of the pass, and the next
        // one starts from the built-ins again.
        MessageIdentifier first("OnTestConflict", MessageIdentifier::OptionScripts, ParameterTypeInt,
                                "NetworkPlayer");
        MessageIdentifier second("OnTestConflict", c.options, c.parameterType, c.scriptType);
        LogCapture log;
        GetMessageHandler().BuildMessageTable();
        EXPECT_EQ(log.HasMessage(definitions), c.definitionsLogged) << c.what;
        EXPECT_EQ(log.HasMessage(options), c.optionsLogged) << c.what;
        // Adding the flags gives the number of entries: 0 for "identical", 2 for "everything".
        EXPECT_EQ(log.Entries().size(), static_cast<size_t>(c.definitionsLogged + c.optionsLogged)) << c.what;
        if (c.definitionsLogged || c.optionsLogged)
        {
            EXPECT_NE(log.Console().find("(Filename: Runtime/BaseClasses/MessageIdentifier Line: "),
                      std::string::npos);
        }

        const MessageHandler& handler = GetMessageHandler();
        // The 46 built-in entries plus one, because the two definitions share a name and so a
        // single entry.
        EXPECT_EQ(handler.GetMessageCount(), 47) << c.what;
        EXPECT_GE(first.messageIndex, 0);
        EXPECT_EQ(second.messageIndex, first.messageIndex) << c.what;
        const MessageIdentifier entry = handler.GetMessageIdentifier(first.messageIndex);
        EXPECT_STREQ(entry.name, "OnTestConflict");
        EXPECT_EQ(entry.options, 1) << c.what;
        EXPECT_EQ(entry.parameterType, ParameterTypeInt) << c.what;
        EXPECT_STREQ(entry.scriptParameterTypeName, "NetworkPlayer") << c.what;
    }
    // Dead identifiers leave the registered list.
    EXPECT_EQ(GetRegisteredMessageIdentifiers().size(), 47u);
}

// Notifications are gathered into a map of their own, sorted by name, and must not take up table
// entries. The first identifier is registered after the built-ins yet comes first in the map.
TEST_F(MessageHandlerTest, NotificationsAreCollectedApart)
{
    MessageIdentifier early("OnAnEarlyNotification", MessageIdentifier::OptionNotification);
    // Has the name of a built-in notification but another parameter type. It is merged into the
    // built-in's entry, which leaves two entries in the map and not three.
    MessageIdentifier clash("OnDestroyedComponent", MessageIdentifier::OptionNotification, ParameterTypeInt);
    SortedMessageIdentifiers notifications{MessageNameLess(),
                                           STLAllocator<std::pair<const char* const, MessageIdentifier>>()};
    LogCapture log;
    CollectMessageIdentifiers(notifications, true);
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_STREQ(notifications.begin()->first, "OnAnEarlyNotification");
    EXPECT_EQ(notifications.rbegin()->second.parameterType, 0); // the first definition
    EXPECT_TRUE(log.HasMessage("There are conflicting definitions of the message: OnDestroyedComponent."));

    GetMessageHandler().BuildMessageTable();
    EXPECT_EQ(early.messageIndex, -1);
    EXPECT_EQ(GetMessageHandler().GetMessageCount(), 46);
}

// Feeds each entry point ids, indices and receivers it has to turn down, and checks that one valid
// registration made among them still works.
TEST_F(MessageHandlerTest, BadRegistrationsAndReceiversAreRefused)
{
    LogCapture log;
    // A notification has no column in the tables.
    RegisterMessageCallback(kBaseID, kDestroyedComponent, &RecordingHandler<kBaseTag>, 0);
    EXPECT_TRUE(log.HasMessage("The message: OnDestroyedComponent has no message index"));
    RegisterMessageCallback(-4, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    EXPECT_TRUE(log.HasMessage("RegisterMessageCallback: the class id -4 is not valid."));
    RegisterAllMessagesHandler(-1, &RecordingHandler<kDispatcherTag>, nullptr);
    EXPECT_TRUE(log.HasMessage("RegisterAllMessagesHandler: the class id -1 is not valid."));
    // A class id past every registered class is accepted for registration and dropped by the fold.
    RegisterMessageCallback(5000, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    RegisterMessageCallback(kBaseID, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    BuildMessageHandlers();
    // The refused notification and the class ids -4 and -1 logged one entry each. Dropping class
    // id 5000 in the fold is silent.
    EXPECT_EQ(log.Entries().size(), 3u);

    MessageHandler& handler = GetMessageHandler();
    // The tables cover ids 0 to 205, so the registration for 5000 did not enlarge them.
    EXPECT_EQ(handler.GetClassCount(), kSilentID + 1);
    const int index = kLayersChanged.messageIndex;
    for (int classID : {-1, kSilentID + 1, 5000})
        EXPECT_FALSE(handler.HasMessageCallback(classID, index)) << classID;
    // Index 46 is the first past the table, and 1 << 30 lies far beyond any table size.
    for (int messageIndex : {-1, 46, 1 << 30})
        EXPECT_FALSE(handler.HasMessageCallback(kBaseID, messageIndex)) << messageIndex;

    MessageData none;
    handler.HandleMessage(nullptr, kLayersChanged, none);
    ReceiverBase* base = Make(kBaseID);
    // These three calls each have one bad argument, in turn the class id, the message index and
    // the receiver, while the others are valid.
    handler.CallHandler(5000, base, index, none);
    handler.CallHandler(kBaseID, base, -1, none);
    handler.CallHandler(kBaseID, nullptr, index, none);
    EXPECT_FALSE(handler.WillHandleMessage(kBaseID, nullptr, kLayersChanged));
    EXPECT_TRUE(Calls().empty());

    // Registrations after the fold change nothing until the next one.
    RegisterMessageCallback(kSilentID, kLayersChanged, &RecordingHandler<kBaseTag>, 0);
    EXPECT_EQ(Send(Make(kSilentID), kLayersChanged, none), Tags{});
    EXPECT_EQ(Send(base, kLayersChanged, none), Tags{"base"});
}

// One object is reused for all setters, so a type or word left over from the previous setter would
// show up.
TEST(MessageDataTest, TypedWordsRoundTrip)
{
    int record = 0;
    MessageData data;
    EXPECT_EQ(data.type, 0);
    EXPECT_EQ(data.data, 0);
    EXPECT_EQ(data.extra, 0);
    data.SetInt(-7);
    EXPECT_EQ(data.type, ParameterTypeInt);
    EXPECT_EQ(data.GetInt(), -7);
    data.SetBool(true);
    EXPECT_EQ(data.type, ParameterTypeBool);
    EXPECT_TRUE(data.GetBool());
    data.SetFloat(-2.5f);
    EXPECT_EQ(data.type, ParameterTypeFloat);
    // Exact comparison is fine because -2.5 has an exact binary representation.
    EXPECT_EQ(data.GetFloat(), -2.5f);
    data.SetPointer(&record, ParameterTypeVelocityChange);
    EXPECT_EQ(data.type, ParameterTypeVelocityChange);
    EXPECT_EQ(data.GetPointer(), &record);
    data.SetControllerColliderHit(&record);
    EXPECT_EQ(data.type, ParameterTypeControllerColliderHit);
    // This setter keeps its pointer in extra, not in data. Zero here also shows that nothing from
    // the earlier setters remains in data.
    EXPECT_EQ(data.data, 0);
    EXPECT_EQ(data.GetExtraPointer(), &record);
}

// The block runs in a child process, where failed expectations would not reach the parent, so the
// result is folded into the exit code. Leaving through _exit skips the destructors of static
// objects, which matters after the list has been cleared under the built-ins. The late identifier
// has index -1 because no table was built after it.
TEST(MessageIdentifierListTest, ClearFreesTheListAndANewIdentifierStartsAnother)
{
    // Clearing the built-ins must not disturb the other tests: a freshly started copy of this test.
    EXPECT_EXIT(
        {
            const bool hadBuiltins = GetRegisteredMessageIdentifiers().size() == 47u;
            ClearRegisteredMessageIdentifiers();
            MessageIdentifier late("OnLateMessage");
            const RegisteredMessageIdentifiers& list = GetRegisteredMessageIdentifiers();
            const bool fresh = list.size() == 1u && list[0] == &late && late.messageIndex == -1;
            _exit(hadBuiltins && fresh ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
