/*
 * Keeps the service's configuration, its request record and one first-in, first-out queue of
 * completions, each created on first use. The queue alone is guarded by the lock, and completions
 * run or are destroyed outside it, so one may queue another without deadlocking. The
 * frame-by-frame and the worker-thread way of running them share the same single step.
 */
#include "PlatformDependent/Linux/Services/GameService.h"

#include <deque>
#include <mutex>
#include <thread>

namespace
{
std::mutex& CompletionLock()
{
    static std::mutex lock;
    return lock;
}

std::deque<std::function<void()>>& Completions()
{
    static std::deque<std::function<void()>> completions;
    return completions;
}
} // namespace

GameServiceConfiguration& GetGameServiceConfiguration()
{
    static GameServiceConfiguration configuration;
    return configuration;
}

GameServiceRequests& GetGameServiceRequests()
{
    static GameServiceRequests requests;
    return requests;
}

void ResetGameService()
{
    GetGameServiceConfiguration() = GameServiceConfiguration();
    GetGameServiceRequests() = GameServiceRequests();
    DropGameServiceCompletions();
}

void DropGameServiceCompletions()
{
    // Destroyed outside the lock: what a completion holds may release script objects.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(CompletionLock());
        dropped.swap(Completions());
    }
}

// The new entry goes to the back, behind completions already waiting, so they run in the order
// they were queued.
void QueueGameServiceCompletion(std::function<void()> completion)
{
    std::lock_guard<std::mutex> guard(CompletionLock());
    Completions().push_back(std::move(completion));
}

size_t GetPendingGameServiceCompletionCount()
{
    std::lock_guard<std::mutex> guard(CompletionLock());
    return Completions().size();
}

size_t RunGameServiceCompletions()
{
    size_t ran = 0;
    // The count needs no lock: only the worker writes it, and it is read after the join.
    std::thread worker([&ran] {
        while (RunNextGameServiceCompletion())
            ++ran;
    });
    worker.join();
    return ran;
}

bool RunNextGameServiceCompletion()
{
    std::function<void()> completion;
    {
        std::lock_guard<std::mutex> guard(CompletionLock());
        if (Completions().empty())
            return false;
        // Moved out and popped before the call, so it cannot run twice.
        completion = std::move(Completions().front());
        Completions().pop_front();
    }
    completion();
    return true;
}
