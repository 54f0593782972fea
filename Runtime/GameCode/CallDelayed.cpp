#include "Runtime/GameCode/CallDelayed.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
const char* const kCallDelayedFile = "Runtime/GameCode/CallDelayed";
const int kNodePoolBubbleSize = 32768;

// One for the queue's nodes, one for the object index's.
const int kNodePoolCount = 2;
MemoryPool* gNodePools[kNodePoolCount] = {};

// Each created on the first single-node request of a new size, sized to that node; never destroyed, so
// nodes freed during process exit still find theirs.
MemoryPool* NodePoolFor(size_t bytes, bool create)
{
    for (int i = 0; i < kNodePoolCount; ++i)
    {
        if (gNodePools[i] == nullptr)
        {
            if (!create)
                return nullptr;
            gNodePools[i] = HALVO_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", static_cast<int>(bytes),
                                                                 kNodePoolBubbleSize, kMemPoolAlloc);
        }
        if (gNodePools[i]->GetBlockSize() == bytes)
            return gNodePools[i];
    }
    return nullptr;
}

// Without a time manager the clock and the frame count read 0.
double CurrentTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void RunCleanup(DelayedCallCleanupProc cleanup, void* userData)
{
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}
} // namespace

void* AllocateDelayedCallNodes(size_t bytes, size_t count)
{
    if (count == 1)
    {
        MemoryPool* pool = NodePoolFor(bytes, true);
        if (pool != nullptr)
        {
            void* block = pool->Allocate(bytes);
            // Containers never get null: a pool that can't grow is out of memory, which ends the process.
            if (block == nullptr)
            {
                GetMemoryManager().ReportOutOfMemory(bytes, 16, kMemPoolAlloc, __LINE__, __FILE__);
                std::abort();
            }
            return block;
        }
    }
    const size_t total = count > SIZE_MAX / bytes ? SIZE_MAX : bytes * count;
    return AllocateAlignedWithLabel(total, 16, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void FreeDelayedCallNodes(void* block, size_t bytes, size_t count)
{
    if (block == nullptr)
        return;
    // The same test as when the block was handed out: the pool's block size never changes.
    MemoryPool* pool = count == 1 ? NodePoolFor(bytes, false) : nullptr;
    if (pool != nullptr)
        pool->Deallocate(block);
    else
        FreeWithLabel(block, kMemPoolAlloc);
}

DelayedCallManager::DelayedCallManager(MemoryLabel label)
    : GlobalGameManager(label), m_ActivePass(nullptr), m_TimeUpdate(0), m_NextSequence(1)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

int DelayedCallManager::GetClassID() const
{
    return CLASS_DelayedCallManager;
}

DelayedCallManager::iterator DelayedCallManager::Insert(const DelayedCall& call)
{
    // The sequence puts it behind the records of equal due time.
    DelayedCall record = call;
    record.sequence = m_NextSequence++;
    const iterator it = m_CallObjects.insert(m_CallObjects.end(), record);
    const ObjectEntry entry = {record.object, record.time, record.sequence, it};
    m_ByObject.insert(entry);
    return it;
}

void DelayedCallManager::Remove(iterator it)
{
    for (PassPosition* pass = m_ActivePass; pass != nullptr; pass = pass->outer)
    {
        if (pass->next == it)
            ++pass->next;
    }
    const ObjectEntry key = {it->object, it->time, it->sequence, it};
    m_ByObject.erase(key);
    m_CallObjects.erase(it);
}

DelayedCallManager::ObjectIndex::const_iterator DelayedCallManager::FirstEntryFrom(InstanceID object,
                                                                                   iterator from) const
{
    if (from == m_CallObjects.end())
    {
        // Nothing at or after the end: the first entry of the next object, or the index's end.
        const ObjectEntry after = {object, std::numeric_limits<float>::quiet_NaN(), UINT64_MAX, from};
        return m_ByObject.upper_bound(after);
    }
    const ObjectEntry key = {object, from->time, from->sequence, from};
    return m_ByObject.lower_bound(key);
}

DelayedCallManager::ObjectIndex::const_iterator DelayedCallManager::FirstEntryOf(InstanceID object) const
{
    // Sequences start at 1: this key sorts before every record of the object.
    const ObjectEntry first = {object, -std::numeric_limits<float>::infinity(), 0, iterator()};
    return m_ByObject.lower_bound(first);
}

const DelayedCall* DelayedCallManager::FindDelayedCall(InstanceID object, DelayedCallProc call,
                                                       DelayedCallMatchProc predicate, void* matchData) const
{
    for (ObjectIndex::const_iterator entry = FirstEntryOf(object); entry != m_ByObject.end() && entry->object == object;
         ++entry)
    {
        const DelayedCall& record = *entry->call;
        if (record.call == call && (predicate == nullptr || predicate(record.userData, matchData) != 0))
            return &record;
    }
    return nullptr;
}

void DelayedCallManager::Update(int mask)
{
    const float now = static_cast<float>(CurrentTime());
    const int frame = CurrentFrame();
    m_TimeUpdate = static_cast<int>(static_cast<unsigned>(m_TimeUpdate) + 1u);
    const unsigned passStart = static_cast<unsigned>(m_TimeUpdate);

    PassPosition position = {m_CallObjects.end(), m_ActivePass};
    m_ActivePass = &position;

    iterator it = m_CallObjects.begin();
    // A NaN due time fails the test and sorts last: it is never due.
    while (it != m_CallObjects.end() && it->time <= now)
    {
        position.next = it;
        ++position.next;
        const DelayedCall& record = *it;

        // Records queued since this pass began (by its calls or by nested passes) wait for the next one.
        const unsigned age = static_cast<unsigned>(m_TimeUpdate) - static_cast<unsigned>(record.timeStamp);
        const unsigned passAge = static_cast<unsigned>(m_TimeUpdate) - passStart;
        if ((record.mode & mask) == 0 || age <= passAge || record.frame > frame)
        {
            it = position.next;
            continue;
        }

        // The record's fields are copied out: the call may change the queue in any way.
        const DelayedCall call = record;
        Object* object = Object::FindLoadedObjectByID(call.object);
        if (object == nullptr)
        {
            Remove(it);
            RunCleanup(call.cleanup, call.userData);
        }
        else if (!call.repeat)
        {
            Remove(it);
            call.call(object, call.userData);
            RunCleanup(call.cleanup, call.userData);
        }
        else
        {
            // The previous due time is the base, so a late pass does not drift the rate.
            DelayedCall again = call;
            again.time = call.time + call.repeatRate;
            if ((call.mode & kWaitForNextFrame) != 0)
                again.frame = frame + 1;
            Insert(again);
            Remove(it);
            call.call(object, call.userData);
        }
        it = position.next;
    }

    m_ActivePass = position.outer;
}

template <class Match> void DelayedCallManager::CancelMatching(InstanceID object, Match match)
{
    // Walks the object's records in queue order. A cleanup may change the queue: the walk then goes on
    // from the queue record that followed the cancelled one, as a walk of the whole queue would, so records
    // queued before that position are left and those queued after it are cancelled too.
    PassPosition position = {m_CallObjects.end(), m_ActivePass};
    m_ActivePass = &position;
    ObjectIndex::const_iterator entry = FirstEntryOf(object);
    while (entry != m_ByObject.end() && entry->object == object)
    {
        const iterator it = entry->call;
        if (!match(*it))
        {
            ++entry;
            continue;
        }
        position.next = it;
        ++position.next;
        const DelayedCallCleanupProc cleanup = it->cleanup;
        void* const userData = it->userData;
        ObjectIndex::const_iterator nextEntry = entry;
        ++nextEntry;
        Remove(it);
        if (cleanup != nullptr && userData != nullptr)
        {
            RunCleanup(cleanup, userData);
            nextEntry = FirstEntryFrom(object, position.next);
        }
        entry = nextEntry;
    }
    m_ActivePass = position.outer;
}

void DelayedCallManager::CancelDelayedCall(PPtr<Object> object, DelayedCallProc call,
                                           DelayedCallMatchProc predicate, void* matchData)
{
    CancelMatching(object.GetInstanceID(),
                   [&](const DelayedCall& record) {
                       return record.call == call &&
                              (predicate == nullptr || predicate(record.userData, matchData) != 0);
                   });
}

void DelayedCallManager::CancelDelayedCallEither(PPtr<Object> object, DelayedCallProc call,
                                                 DelayedCallProc otherCall)
{
    CancelMatching(object.GetInstanceID(), [&](const DelayedCall& record)
                   { return record.call == call || record.call == otherCall; });
}

void DelayedCallManager::CancelCallsOfObject(PPtr<Object> object)
{
    CancelMatching(object.GetInstanceID(), [](const DelayedCall&) { return true; });
}

void DelayedCallManager::ClearAll()
{
    // The queue is taken out first: a cleanup that cancels or queues calls meets an empty queue, so
    // no cleanup runs twice; calls it queues are cleared in the next round.
    while (!m_CallObjects.empty())
    {
        Container taken;
        taken.swap(m_CallObjects);
        m_ByObject.clear();
        for (PassPosition* pass = m_ActivePass; pass != nullptr; pass = pass->outer)
            pass->next = m_CallObjects.end();
        for (const DelayedCall& record : taken)
            RunCleanup(record.cleanup, record.userData);
    }
}

DelayedCallManager::iterator ScheduleDelayedCall(DelayedCallProc call, PPtr<Object> object, float delay,
                                                 void* userData, float repeatRate,
                                                 DelayedCallCleanupProc cleanup, int mode)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr || call == nullptr)
    {
        LogMessage(manager == nullptr ? "A delayed call can't be queued without the delayed call manager."
                                      : "A delayed call needs a function to call.",
                   0, kCallDelayedFile, __LINE__, kLogModeError, object.GetInstanceID());
        // Nobody else will free the user data.
        RunCleanup(cleanup, userData);
        return DelayedCallManager::iterator();
    }

    DelayedCall record;
    GetDelayedCallDue(delay, mode, record.time, record.frame);
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = call;
    record.cleanup = cleanup;
    record.object = object.GetInstanceID();
    record.mode = mode;
    record.timeStamp = manager->GetUpdateCounter();
    record.sequence = 0;
    return manager->Insert(record);
}

void GetDelayedCallDue(float delay, int mode, float& time, int& frame)
{
    GetDelayedCallDueAt(delay, mode, CurrentTime(), CurrentFrame(), time, frame);
}

void RegisterClass_DelayedCallManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_DelayedCallManager, CLASS_GlobalGameManager, "DelayedCallManager",
                          static_cast<int>(sizeof(DelayedCallManager)), &ProduceObject<DelayedCallManager>,
                          false);
}
