#include "Runtime/Scripting/MainThreadReleaseQueue.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct QueuedRelease
{
    MainThreadRelease release;
    void* record;
};

struct ReleaseQueue
{
    Mutex mutex;
    dynamic_array<QueuedRelease> entries{kMemScriptManager};
};

// Made on first use, by whichever thread comes first; kept until the process ends, as the finaliser
// thread may still queue while static destructors run.
ReleaseQueue& Queue()
{
    static ReleaseQueue* queue = new ReleaseQueue();
    return *queue;
}
} // namespace

void QueueMainThreadRelease(MainThreadRelease release, void* record)
{
    if (release == nullptr)
        return;
    ReleaseQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    queue.entries.push_back(QueuedRelease{release, record});
}

size_t RunQueuedMainThreadReleases()
{
    ReleaseQueue& queue = Queue();
    dynamic_array<QueuedRelease> taken(kMemScriptManager);
    {
        Mutex::AutoLock lock(queue.mutex);
        if (queue.entries.empty())
            return 0;
        taken.swap(queue.entries);
    }
    for (const QueuedRelease& entry : taken)
        entry.release(entry.record);
    return taken.size();
}

size_t GetQueuedMainThreadReleaseCount()
{
    ReleaseQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.entries.size();
}
