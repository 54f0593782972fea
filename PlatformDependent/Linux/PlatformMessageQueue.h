#pragma once
// The two queues through which code outside the player loop reaches scripts, both drained by the player
// loop on the main thread:
// - the send-message queue: native plug-ins ask for a script method to be called by name on a game object
//   found by name, with one argument; DispatchQueuedSendMessages delivers every queued message in order and
//   empties the queue, whether or not a message found its receiver (it is never retried);
// - the social-platform callback queue: completions of social-platform requests queue a managed callback by
//   name with an int argument or none; DispatchGameCenterCallback delivers at most one per frame.
// Delivery goes through hooks that the scripting side installs; without one, what is dispatched is dropped.
//
// Threading: appending may happen on any thread. Each queue has its own recursive mutex. The send-message
// dispatch takes the queued entries out under it and delivers them after releasing it, so an appending
// thread never waits for script code, and an entry a receiver appends waits for the next dispatch. The
// social-callback queue holds its mutex through its one delivery. Hooks are installed while no dispatch
// runs.

#include <string>
#include <vector>

// The argument of a queued message: a small value tree that the scripting side boxes at delivery.
struct SendMessageValue
{
    enum Type
    {
        kNone = 0,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    // Any type other than 2 to 5 stands for no argument.
    int type = kNone;
    int integer = 0;
    float floatValue = 0.0f;
    std::string string;
    std::vector<SendMessageValue> elements;

    static SendMessageValue Integer(int value);
    static SendMessageValue Float(float value);
    static SendMessageValue String(const std::string& value);
    static SendMessageValue Array(const std::vector<SendMessageValue>& values);
};

struct SendMessageQueueEntry
{
    std::string objectName;
    std::string methodName;
    SendMessageValue argument;
};

// Delivers one message: finds the game object by name or path, calls the method, reports a missing object
// or receiver itself. Runs on the main thread, the queue's mutex not held.
typedef void (*SendMessageDeliveryHook)(const SendMessageQueueEntry& entry);
// Null drops dispatched messages.
void SetSendMessageDeliveryHook(SendMessageDeliveryHook hook);
SendMessageDeliveryHook GetSendMessageDeliveryHook();

// Appends a copy; null names are read as empty texts. Any thread.
void QueueSendMessage(const char* objectName, const char* methodName, const SendMessageValue& argument);
// Entries waiting for the next dispatch. Any thread.
size_t GetQueuedSendMessageCount();
// Once per frame on the main thread: delivers every entry queued before the call, in arrival order, and
// removes them. Entries appended during the delivery wait for the next dispatch, so a receiver that queues
// again cannot keep one frame from ending.
void DispatchQueuedSendMessages();

enum
{
    // The argument of a social-platform callback that takes none.
    kGameCenterNoArgument = -1000,
};

// Calls the managed callback method by name, with the argument unless it is kGameCenterNoArgument. Runs on
// the main thread with the queue's mutex held.
typedef void (*GameCenterCallbackHook)(const char* methodName, int argument);
// Null drops dispatched callbacks.
void SetGameCenterCallbackHook(GameCenterCallbackHook hook);

// Appends a callback; a null name queues an entry that is dequeued without a call. Any thread.
void QueueGameCenterCallback(const char* methodName, int argument);
size_t GetQueuedGameCenterCallbackCount();
// Once per frame on the main thread: takes the oldest entry, if any, and calls it.
void DispatchGameCenterCallback();

// Empties both queues without delivering (shutdown and tests).
void ClearPlatformMessageQueues();
