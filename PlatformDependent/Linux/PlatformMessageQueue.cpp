/*
 * Holds script calls made by native code until the player loop dispatches them, in two independent
 * queues that each have their own lock and delivery hook. Producers copy names and arguments into
 * an entry, so nothing of the caller's has to outlive the call. The send-message dispatch swaps
 * its whole queue out and delivers unlocked, while the Game Center dispatch delivers a single
 * entry with the lock held. Hooks are read at dispatch, so an entry goes to the hook installed
 * then, not the one present when it was queued.
 */
#include "PlatformDependent/Linux/PlatformMessageQueue.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>

namespace
{
struct GameCenterCallbackEntry
{
    // Tells a null name from an empty one: a null name is dequeued without a call, whereas an
    // empty text still reaches the hook.
    bool hasName;
    std::string methodName;
    int argument;
};

// Function-local statics: a plug-in may queue from a static initialiser of its own.
std::recursive_mutex& SendMessageLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::vector<SendMessageQueueEntry>& SendMessageQueue()
{
    static std::vector<SendMessageQueueEntry> queue;
    return queue;
}

// Must be recursive: the hook runs with this lock held, and a callback that queues again on the
// same thread would deadlock on a plain mutex.
std::recursive_mutex& GameCenterLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::deque<GameCenterCallbackEntry>& GameCenterQueue()
{
    static std::deque<GameCenterCallbackEntry> queue;
    return queue;
}

// Both hooks are constant-initialised, so one installed from another file's static initialiser is
// not overwritten later by start-up.
std::atomic<SendMessageDeliveryHook> s_DeliveryHook{nullptr};
std::atomic<GameCenterCallbackHook> s_GameCenterHook{nullptr};
} // namespace

// Like the other factories, sets only the type and its matching field; the rest keep their
// defaults, so a reader has to look at type first.
SendMessageValue SendMessageValue::Integer(int value)
{
    SendMessageValue result;
    result.type = kInteger;
    result.integer = value;
    return result;
}

SendMessageValue SendMessageValue::Float(float value)
{
    SendMessageValue result;
    result.type = kFloat;
    result.floatValue = value;
    return result;
}

SendMessageValue SendMessageValue::String(const std::string& value)
{
    SendMessageValue result;
    result.type = kString;
    result.string = value;
    return result;
}

SendMessageValue SendMessageValue::Array(const std::vector<SendMessageValue>& values)
{
    SendMessageValue result;
    result.type = kArray;
    result.elements = values;
    return result;
}

void SetSendMessageDeliveryHook(SendMessageDeliveryHook hook)
{
    s_DeliveryHook.store(hook);
}

SendMessageDeliveryHook GetSendMessageDeliveryHook()
{
    return s_DeliveryHook.load();
}

void QueueSendMessage(const char* objectName, const char* methodName, const SendMessageValue& argument)
{
    SendMessageQueueEntry entry;
    entry.objectName = objectName != nullptr ? objectName : "";
    entry.methodName = methodName != nullptr ? methodName : "";
    entry.argument = argument;
    // Locked only once the entry is complete, so copying a large argument tree does not hold up
    // other threads.
    std::lock_guard<std::recursive_mutex> guard(SendMessageLock());
    SendMessageQueue().push_back(std::move(entry));
}

size_t GetQueuedSendMessageCount()
{
    std::lock_guard<std::recursive_mutex> guard(SendMessageLock());
    return SendMessageQueue().size();
}

void DispatchQueuedSendMessages()
{
    // Taken out under the lock and delivered outside it: a producer never waits for script code, and
    // what a receiver queues lands in the emptied array for the next dispatch.
    std::vector<SendMessageQueueEntry> pending;
    {
        std::lock_guard<std::recursive_mutex> guard(SendMessageLock());
        pending.swap(SendMessageQueue());
    }
    // Read once for the whole batch: a receiver that changes the hook affects the next dispatch,
    // not this one. With no hook the entries are already out of the queue and are dropped with
    // pending.
    const SendMessageDeliveryHook hook = s_DeliveryHook.load();
    if (hook == nullptr)
        return;
    for (const SendMessageQueueEntry& entry : pending)
        hook(entry);
}

void SetGameCenterCallbackHook(GameCenterCallbackHook hook)
{
    s_GameCenterHook.store(hook);
}

void QueueGameCenterCallback(const char* methodName, int argument)
{
    GameCenterCallbackEntry entry;
    entry.hasName = methodName != nullptr;
    entry.methodName = methodName != nullptr ? methodName : "";
    entry.argument = argument;
    std::lock_guard<std::recursive_mutex> guard(GameCenterLock());
    GameCenterQueue().push_back(std::move(entry));
}

size_t GetQueuedGameCenterCallbackCount()
{
    std::lock_guard<std::recursive_mutex> guard(GameCenterLock());
    return GameCenterQueue().size();
}

void DispatchGameCenterCallback()
{
    // Held until the function returns, callback included, so other threads that want to queue wait
    // for the callback to finish.
    std::lock_guard<std::recursive_mutex> guard(GameCenterLock());
    std::deque<GameCenterCallbackEntry>& queue = GameCenterQueue();
    if (queue.empty())
        return;
    // Taken off first: the callback may queue again, and only this entry is delivered now.
    const GameCenterCallbackEntry entry = queue.front();
    queue.pop_front();
    const GameCenterCallbackHook hook = s_GameCenterHook.load();
    // The entry has already been removed, so one without a name or without a hook is lost, yet
    // still uses up this call's single delivery.
    if (entry.hasName && hook != nullptr)
        hook(entry.methodName.c_str(), entry.argument);
}

void ClearPlatformMessageQueues()
{
    {
        // The two locks are taken one after the other, never nested, so clearing sets no lock
        // order between the queues.
        std::lock_guard<std::recursive_mutex> guard(SendMessageLock());
        SendMessageQueue().clear();
    }
    std::lock_guard<std::recursive_mutex> guard(GameCenterLock());
    GameCenterQueue().clear();
}
