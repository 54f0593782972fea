/*
 * Runs queued messages through the whole delivery path: QueueSendMessage stores them,
 * DispatchQueuedSendMessages finds the target object and calls the script method, and the managed
 * receiver writes what it got to a journal that the test compares. Failed deliveries are checked
 * by the console lines they print. BoxSendMessageArgument is also called directly where the tests
 * need the managed arrays themselves. The fixture puts hook and queue into a known state around
 * each test.
 */
#include <gtest/gtest.h>

#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/SendMessageDelivery.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

using Halvo::GameObject;

namespace
{
class SendMessageDeliveryTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // The queue is not owned by the fixture, so messages left by earlier code would otherwise
        // be delivered in this test.
        ClearPlatformMessageQueues();
        InstallSendMessageDelivery();
    }
    void TearDown() override
    {
        // The hook goes before the base class tears down what it delivers to, and the queue is
        // emptied so that nothing reaches the next test.
        SetSendMessageDeliveryHook(nullptr);
        ClearPlatformMessageQueues();
        ScriptBehaviourTest::TearDown();
    }

    // Makes an object with a Transform and a QueuedMessageReceiver script, below parent if one is
    // given. Failures are recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    GameObject& Receiver(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = NewGameObject(name);
        std::string error;
        // The lookup walks transforms.
        if (gameObject.GetTransformPtr() == nullptr)
        {
            EXPECT_NE(ProduceComponent(gameObject, CLASS_Transform, nullptr, &error), nullptr) << error;
        }
        EXPECT_NE(ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript("QueuedMessageReceiver"), &error),
                  nullptr)
            << error;
        if (parent != nullptr)
        {
            EXPECT_TRUE(gameObject.GetTransformPtr()->SetParent(parent->GetTransformPtr()));
        }
        return gameObject;
    }

    // Sends one message to "Player" and returns what the receiver recorded. The target must exist
    // already, and the journal must have been read once after its creation, or older text ends up
    // in the result.
    std::string Deliver(const SendMessageValue& argument)
    {
        QueueSendMessage("Player", "Take", argument);
        DispatchQueuedSendMessages();
        return Journal();
    }
};

// Wraps an integer in the given number of arrays: Nested(2) is an array holding an array holding
// the integer 2.
SendMessageValue Nested(int levels)
{
    SendMessageValue value = SendMessageValue::Integer(levels);
    for (int i = 0; i < levels; ++i)
        value = SendMessageValue::Array({value});
    return value;
}

TEST_F(SendMessageDeliveryTest, ArgumentsArriveBoxedAsTheirManagedTypes)
{
    Receiver("Player");
    // The result is dropped on purpose: the read takes away whatever creating the receiver
    // recorded.
    Journal();
    const struct
    {
        SendMessageValue argument;
        const char* received;
    } cases[] = {
        {SendMessageValue::Integer(-7), "Player:Int32 -7"},
        {SendMessageValue::Float(1.5f), "Player:Single 1.5"},
        {SendMessageValue::String("h\xC3\xA9llo"), "Player:String 'h\xC3\xA9llo'"},
        {SendMessageValue::String(""), "Player:String ''"},
        // Bytes that are not UTF-8 give the empty string, never null.
        {SendMessageValue::String("\xFF\xFE"), "Player:String ''"},
        {SendMessageValue::Array({SendMessageValue::Integer(3), SendMessageValue::String("x")}),
         "Player:Object[](Int32 3,String 'x')"},
        {SendMessageValue::Array({}), "Player:Object[]()"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(Deliver(item.argument), item.received);
    EXPECT_EQ(GetQueuedSendMessageCount(), 0u);
}

TEST_F(SendMessageDeliveryTest, TheEleventhNestedLevelArrivesNull)
{
    Receiver("Player");
    Journal();
    // Ten arrays deep: the innermost array exists, its element (level 11) is null.
    std::string ten = "Player:";
    // The expected text opens "Object[](" once per array, ten times, then has null and ten closing
    // parentheses.
    for (int i = 0; i < 10; ++i)
        ten += "Object[](";
    std::string expected = ten + "null" + std::string(10, ')');
    EXPECT_EQ(Deliver(Nested(10)), expected);
    // Nine deep: the integer is level 10 and still arrives.
    std::string nine = "Player:";
    for (int i = 0; i < 9; ++i)
        nine += "Object[](";
    EXPECT_EQ(Deliver(Nested(9)), nine + "Int32 9" + std::string(9, ')'));
    // Far deeper trees are cut at the same level.
    EXPECT_EQ(Deliver(Nested(40)), expected);
}

// Value trees of odd shapes: wide arrays keep every element, bushy trees are cut at the same level on
// every branch, and types outside 2 to 5 box to null.
TEST_F(SendMessageDeliveryTest, TreesOfAnyShapeBoxWithoutOverrun)
{
    std::vector<SendMessageValue> wide;
    for (int i = 0; i < 5000; ++i)
        wide.push_back(SendMessageValue::Integer(i));
    MonoArray* array = reinterpret_cast<MonoArray*>(BoxSendMessageArgument(SendMessageValue::Array(wide)));
    // Fatal, because the following lines read through the pointer.
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(mono_array_length(array), 5000u);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(mono_array_get(array, MonoObject*, 4999))), 4999);

    // Two branches per level, twelve levels: every path holds ten arrays, then null.
    SendMessageValue bushy = SendMessageValue::Float(2.0f);
    // Each round puts the previous value into both elements, so twelve rounds give 4096 floats
    // below twelve levels of arrays.
    for (int i = 0; i < 12; ++i)
        bushy = SendMessageValue::Array({bushy, bushy});
    MonoObject* node = BoxSendMessageArgument(bushy);
    for (int level = 1; level <= 10; ++level)
    {
        ASSERT_NE(node, nullptr) << level;
        MonoArray* levelArray = reinterpret_cast<MonoArray*>(node);
        ASSERT_EQ(mono_array_length(levelArray), 2u);
        // Both sides must agree: the second element is non-null on levels 1 to 9 and null on level
        // 10.
        EXPECT_EQ(mono_array_get(levelArray, MonoObject*, 1) == nullptr, level == 10);
        // The walk alternates between branches, element 1 on odd levels and element 0 on even
        // ones. After level 10 node is that array's element 0, which has to be null as well.
        node = mono_array_get(levelArray, MonoObject*, level % 2);
    }
    EXPECT_EQ(node, nullptr);

    for (int type : {-1, 0, 1, 6, 1000})
    {
        SendMessageValue value;
        value.type = type;
        // The payload is set so that the null result comes from the type alone.
        value.integer = 5;
        EXPECT_EQ(BoxSendMessageArgument(value), nullptr) << type;
    }
}

TEST_F(SendMessageDeliveryTest, MissingTargetsAndReceiversPrintTheirLineAndAreDropped)
{
    Receiver("Enemy");
    Journal();
    LogCapture capture;
    QueueSendMessage("Player", "Take", SendMessageValue::Integer(1));
    QueueSendMessage("Enemy", "NoSuchMethod", SendMessageValue::Integer(1));
    // No argument reaches a method without parameters (null is no argument to send-message).
    QueueSendMessage("Enemy", "TakeNothing", SendMessageValue());
    // Null names are accepted and act as empty ones, which is why the expected line has two spaces
    // after "object".
    QueueSendMessage(nullptr, nullptr, SendMessageValue());
    DispatchQueuedSendMessages();
    EXPECT_EQ(capture.Console(), "SendMessage: object Player not found!\n"
                                 "SendMessage: object Enemy does not have receiver for function NoSuchMethod!\n"
                                 "SendMessage: object  not found!\n");
    // Only TakeNothing ran; the message with the unknown method left no trace in the journal.
    EXPECT_EQ(Journal(), "Enemy:nothing");
    EXPECT_EQ(GetQueuedSendMessageCount(), 0u);
    capture.Clear();
    // A second dispatch prints nothing, so undeliverable messages are not kept for another try.
    DispatchQueuedSendMessages();
    EXPECT_EQ(capture.Console(), "");
}

TEST_F(SendMessageDeliveryTest, PathsFollowTheFindLookup)
{
    GameObject& parent = Receiver("Parent");
    Receiver("Player", &parent);
    Journal();
    LogCapture capture;
    // A leading slash matches only roots: the child Player is not one.
    QueueSendMessage("/Player", "TakeNothing", SendMessageValue());
    QueueSendMessage("/Parent", "TakeNothing", SendMessageValue());
    QueueSendMessage("Parent/Player", "TakeNothing", SendMessageValue());
    DispatchQueuedSendMessages();
    EXPECT_EQ(capture.Console(), "SendMessage: object /Player not found!\n");
    // Deliveries happen in queue order, and the journal separates its entries with a space.
    EXPECT_EQ(Journal(), "Parent:nothing Player:nothing");
}
} // namespace
