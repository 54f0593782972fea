/*
 * Checks two queues that carry calls from platform code to script code, and the display link's
 * frame interval. Messages may be queued from any thread and a dispatch delivers those present
 * when it begins, while social callbacks go out one per dispatch. The hooks turn each delivery
 * into text in a shared list, which the tests compare in order. Queues and hooks are global, so
 * the fixture clears them before and after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/DisplayLink.h"
#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/PlatformMessageQueue.h"

namespace
{
// Hooks run inside a dispatch, which the tests call on their own thread; workers only queue. The
// list therefore needs no lock.
std::vector<std::string> gDelivered;

// Nested arrays are described by recursion, and each element is followed by a comma, the last one
// too. A float has six decimals, so 0.5 becomes "f0.500000".
std::string Describe(const SendMessageValue& value)
{
    switch (value.type)
    {
    case SendMessageValue::kInteger:
        return "i" + std::to_string(value.integer);
    case SendMessageValue::kFloat:
        return "f" + std::to_string(value.floatValue);
    case SendMessageValue::kString:
        return "s'" + value.string + "'";
    case SendMessageValue::kArray:
    {
        std::string text = "[";
        for (const SendMessageValue& element : value.elements)
            text += Describe(element) + ",";
        return text + "]";
    }
    default:
        return "none";
    }
}

void RecordMessage(const SendMessageQueueEntry& entry)
{
    gDelivered.push_back(entry.objectName + "." + entry.methodName + "(" + Describe(entry.argument) + ")");
}

void RecordCallback(const char* methodName, int argument)
{
    // The no-argument marker is shown as empty brackets, so a callback without an argument can be
    // told from one that passes a number.
    gDelivered.push_back(std::string(methodName) +
                         (argument == kGameCenterNoArgument ? "()" : "(" + std::to_string(argument) + ")"));
}

class PlatformMessageQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearPlatformMessageQueues();
        gDelivered.clear();
        SetSendMessageDeliveryHook(&RecordMessage);
        SetGameCenterCallbackHook(&RecordCallback);
    }
    void TearDown() override
    {
        // The hooks go first, so nothing can be recorded once the test is over.
        SetSendMessageDeliveryHook(nullptr);
        SetGameCenterCallbackHook(nullptr);
        ClearPlatformMessageQueues();
    }
};

TEST_F(PlatformMessageQueueTest, DispatchDeliversEveryMessageInOrderAndEmptiesTheQueue)
{
    // Dispatching an empty queue must be harmless.
    DispatchQueuedSendMessages();
    EXPECT_TRUE(gDelivered.empty());

    QueueSendMessage("Player", "OnScore", SendMessageValue::Integer(7));
    // Null names are accepted and arrive as empty strings, and a default value is described as
    // "none".
    QueueSendMessage(nullptr, nullptr, SendMessageValue());
    QueueSendMessage("/Root", "Say", SendMessageValue::String("hi"));
    QueueSendMessage("Player", "Mixed",
                     SendMessageValue::Array({SendMessageValue::Integer(1), SendMessageValue::Float(0.5f),
                                              SendMessageValue::Array({SendMessageValue::String("x")})}));
    EXPECT_EQ(GetQueuedSendMessageCount(), 4u);
    DispatchQueuedSendMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"Player.OnScore(i7)", ".(none)", "/Root.Say(s'hi')",
                                                    "Player.Mixed([i1,f0.500000,[s'x',],])"}));
    EXPECT_EQ(GetQueuedSendMessageCount(), 0u);
    gDelivered.clear();
    DispatchQueuedSendMessages();
    EXPECT_TRUE(gDelivered.empty());
}

TEST_F(PlatformMessageQueueTest, MessagesWithoutReceiverSideAreDroppedNotKept)
{
    SetSendMessageDeliveryHook(nullptr);
    QueueSendMessage("Player", "Lost", SendMessageValue::Integer(1));
    // With no hook set the dispatch still empties the queue, so setting the hook later does not
    // bring the message back.
    DispatchQueuedSendMessages();
    EXPECT_EQ(GetQueuedSendMessageCount(), 0u);
    SetSendMessageDeliveryHook(&RecordMessage);
    DispatchQueuedSendMessages();
    EXPECT_TRUE(gDelivered.empty());
}

// A receiver that queues again (directly or through a plug-in) must not keep the frame from ending.
TEST_F(PlatformMessageQueueTest, MessagesQueuedDuringDeliveryWaitForTheNextDispatch)
{
    // Each delivery queues one more message. If the dispatch ran until the queue was empty, this
    // receiver would keep it going for ever.
    SetSendMessageDeliveryHook(
        [](const SendMessageQueueEntry& entry)
        {
            RecordMessage(entry);
            QueueSendMessage(entry.objectName.c_str(), "Again", SendMessageValue());
        });
    QueueSendMessage("A", "First", SendMessageValue());
    QueueSendMessage("B", "First", SendMessageValue());
    DispatchQueuedSendMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"A.First(none)", "B.First(none)"}));
    // Both new messages wait for the next dispatch, which in turn queues two more; the fixture
    // clears those at the end.
    EXPECT_EQ(GetQueuedSendMessageCount(), 2u);
    gDelivered.clear();
    DispatchQueuedSendMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"A.Again(none)", "B.Again(none)"}));
}

// A producer on another thread must not wait for script code: the receiver blocks until a message queued
// from another thread is in, which would never happen while the dispatch held the queue's lock.
TEST_F(PlatformMessageQueueTest, ProducersOnOtherThreadsDoNotWaitForDelivery)
{
    // Joined after the dispatch, so a producer that blocks cannot hang the test.
    static std::thread producer;
    // The hook has no captures, so it can reach the producer only because that is static.
    SetSendMessageDeliveryHook(
        [](const SendMessageQueueEntry& entry)
        {
            RecordMessage(entry);
            // The worker shares ownership of the promise, so the promise is still there if the
            // wait below gives up and this function returns first.
            std::shared_ptr<std::promise<void>> queued = std::make_shared<std::promise<void>>();
            std::future<void> done = queued->get_future();
            producer = std::thread(
                [queued]
                {
                    QueueSendMessage("T", "FromWorker", SendMessageValue());
                    queued->set_value();
                });
            // The limit turns a blocked producer into a recorded failure: the hook returns, the
            // dispatch ends, and the producer can then finish and be joined.
            const bool ready = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            gDelivered.push_back(ready ? "producer done" : "producer blocked");
        });
    QueueSendMessage("A", "First", SendMessageValue());
    DispatchQueuedSendMessages();
    producer.join();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"A.First(none)", "producer done"}));
    // The worker's message came in during the delivery, so it is left for the next dispatch.
    EXPECT_EQ(GetQueuedSendMessageCount(), 1u);
    // The first hook would start another producer on the next delivery, so the plain recorder
    // takes its place.
    SetSendMessageDeliveryHook(&RecordMessage);
    gDelivered.clear();
    DispatchQueuedSendMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"T.FromWorker(none)"}));
    EXPECT_EQ(GetQueuedSendMessageCount(), 0u);
}

TEST_F(PlatformMessageQueueTest, MessagesFromOtherThreadsAllArrive)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value, because the loop variable changes while the
        // threads run.
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 100; ++i)
                    QueueSendMessage("T", "M", SendMessageValue::Integer(t * 1000 + i));
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // All producers are joined before this, so a single dispatch must find 4 * 100 = 400 messages.
    // Their order across threads is not fixed, so only the count is checked.
    DispatchQueuedSendMessages();
    EXPECT_EQ(gDelivered.size(), 400u);
}

TEST_F(PlatformMessageQueueTest, OneSocialCallbackPerDispatch)
{
    DispatchGameCenterCallback();
    EXPECT_TRUE(gDelivered.empty());

    QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
    // The callback without a name takes a place in the queue like any other and uses up one
    // dispatch, as the counts below show.
    QueueGameCenterCallback(nullptr, 5);
    QueueGameCenterCallback("ResetCallback", kGameCenterNoArgument);
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 3u);

    DispatchGameCenterCallback();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"AuthenticateCallbackWrapper(1)"}));
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 2u);
    // An entry without a name is taken off without a call.
    DispatchGameCenterCallback();
    EXPECT_EQ(gDelivered.size(), 1u);
    DispatchGameCenterCallback();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"AuthenticateCallbackWrapper(1)", "ResetCallback()"}));
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0u);
}

TEST_F(PlatformMessageQueueTest, SocialCallbackMayQueueAgain)
{
    // The receiver queues the next step from inside its own call, which must not deadlock. Step 1
    // queues 2, 2 queues 3, and 3 queues nothing.
    SetGameCenterCallbackHook(
        [](const char* methodName, int argument)
        {
            RecordCallback(methodName, argument);
            if (argument < 3)
                QueueGameCenterCallback(methodName, argument + 1);
        });
    QueueGameCenterCallback("Step", 1);
    DispatchGameCenterCallback();
    DispatchGameCenterCallback();
    DispatchGameCenterCallback();
    // The fourth dispatch finds an empty queue and adds nothing to the list.
    DispatchGameCenterCallback();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"Step(1)", "Step(2)", "Step(3)"}));
}

TEST(DisplayLinkTest, TargetFrameRateSetsTheFrameInterval)
{
    // The preparation clamps the rate first; the script-visible setter divides by the rate itself.
    struct Case
    {
        int target;
        int clamped;
        int prepared;
        int set;
    };
    // The interval is 60 divided by the rate, rounded down: 60 / 7 gives 8 and 60 / 45 gives 1.
    // The preparation turns 0 and negative rates into 30, so they give 2, while the setter gives 1
    // for them. For 120 the setter's division gives 0, which is raised to 1. The lowest int is
    // written as a subtraction because 2147483648 does not fit in an int.
    const Case cases[] = {
        {-1, 30, 2, 1},    {0, 30, 2, 1},  {1, 1, 60, 60},       {7, 7, 8, 8},
        {25, 25, 2, 2},    {30, 30, 2, 2}, {45, 45, 1, 1},       {60, 60, 1, 1},
        {61, 60, 1, 1},    {120, 60, 1, 1}, {1000000, 60, 1, 1}, {-2147483647 - 1, 30, 2, 1},
    };
    // The link works with this clock, so the clock is declared first and destroyed last.
    ManualFrameClock clock;
    DisplayLink link(clock, nullptr, nullptr);
    // Without a current link the setter changes nothing.
    SetDisplayLinkFrameInterval(45);
    // The getter gives 0 when no link is current, while the link itself keeps its initial interval
    // of 1.
    EXPECT_EQ(GetDisplayLinkFrameInterval(), 0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    SetCurrentDisplayLink(&link);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(GetClampedTargetFrameRate(c.target), c.clamped);
        EXPECT_EQ(GetPreparedFrameInterval(c.target), c.prepared);
        SetDisplayLinkFrameInterval(c.target);
        EXPECT_EQ(GetDisplayLinkFrameInterval(), c.set);
        EXPECT_EQ(link.GetFrameInterval(), c.set);
    }
    // The link is a local object, so the global pointer to it must be cleared before it goes out
    // of scope.
    SetCurrentDisplayLink(nullptr);
}
} // namespace
