// The thread-loaded list of the persistent manager: records of objects read off the main thread's view,
// and their integration on the main thread.

#include <algorithm>
#include <mutex>
#include <vector>
#include <new>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kThreadedObjectsSource = "Runtime/Serialize/PersistentManager";

// The main threads that wait for a loading thread's requests (the preload manager's waits).
std::mutex gListenerMutex;
// Borrowed pointers, shared by the whole process and touched only under gListenerMutex.
std::vector<EventSignal*> gIntegrationListeners;

// The signals are moved with gListenerMutex held, so once RemoveIntegrationListener has returned,
// no notification can still reach the removed signal and its owner may destroy it.
void NotifyIntegrationListeners()
{
    std::lock_guard<std::mutex> lock(gListenerMutex);
    for (EventSignal* listener : gIntegrationListeners)
        listener->Notify();
}

// The line is passed in because __LINE__ expanded here would name this helper instead of the place
// that failed.
void LogIntegrationError(const char* message, int line, int instanceID)
{
    LogMessage(message, 0, kThreadedObjectsSource, line, kLogModeError, instanceID);
}
} // namespace

// Appends at the tail, so records are integrated in the order their reads began. The id is not
// checked for duplicates. Each record counted here must later be matched by one EndIntegration, or
// WaitForIntegration does not return.
ThreadedObjectRecord* PersistentManager::AddThreadedObjectRecord(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    ThreadedObjectNode* node = new (m_ThreadedObjectPool.Allocate()) ThreadedObjectNode;
    node->record.instanceID = instanceID;
    node->record.object = nullptr;
    node->record.completed = false;
    node->previous = m_ThreadedTail;
    node->next = nullptr;
    if (m_ThreadedTail != nullptr)
        m_ThreadedTail->next = node;
    else
        m_ThreadedHead = node;
    m_ThreadedTail = node;
    ++m_ThreadedCount;
    m_RecordsToIntegrate.fetch_add(1);
    return &node->record;
}

// A failed read must end here too, with a null object: an uncompleted record at the head blocks
// all records behind it.
void PersistentManager::CompleteThreadedObjectRecord(ThreadedObjectRecord* record, Object* object)
{
    if (record == nullptr)
        return;
    {
        // Both fields change under one lock, so a reader that sees completed also sees the object.
        // After the unlock the main thread may integrate and free the record, so it must not be
        // touched below.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        record->object = object;
        record->completed = true;
    }
    // A stalled integration can go on.
    if (m_IntegrationFlag.load() != 0)
        NotifyIntegrationListeners();
}

void PersistentManager::AddIntegrationListener(EventSignal* listener)
{
    if (listener == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gListenerMutex);
    gIntegrationListeners.push_back(listener);
}

void PersistentManager::RemoveIntegrationListener(EventSignal* listener)
{
    std::lock_guard<std::mutex> lock(gListenerMutex);
    // Drops every registration of the signal, even if it was added twice.
    gIntegrationListeners.erase(std::remove(gIntegrationListeners.begin(), gIntegrationListeners.end(), listener),
                                gIntegrationListeners.end());
}

// Linear search from the oldest record; the caller holds the integration mutex.
PersistentManager::ThreadedObjectNode* PersistentManager::FindNode(InstanceID instanceID) const
{
    for (ThreadedObjectNode* node = m_ThreadedHead; node != nullptr; node = node->next)
        if (node->record.instanceID == instanceID)
            return node;
    return nullptr;
}

// Needs the integration mutex. Takes the node out of the list only: m_RecordsToIntegrate stays as
// it is until EndIntegration, because the object may still have to be woken.
void PersistentManager::Unlink(ThreadedObjectNode* node)
{
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_ThreadedHead = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        m_ThreadedTail = node->previous;
    --m_ThreadedCount;
}

// The node was built by placement new in pool memory, hence the explicit destructor call. The
// record pointer handed out for it dies here.
void PersistentManager::FreeNode(ThreadedObjectNode* node)
{
    node->~ThreadedObjectNode();
    m_ThreadedObjectPool.Deallocate(node);
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return m_ThreadedHead != nullptr;
}

// Out-of-turn ids count as loading even when no record for them is in the list.
bool PersistentManager::IsThreadLoading(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return FindNode(instanceID) != nullptr || m_OutOfTurnIDs.find(instanceID) != m_OutOfTurnIDs.end();
}

// Null means either that the id is not queued or that its record has no object, as while it is
// still being read.
Object* PersistentManager::FindThreadedObject(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    ThreadedObjectNode* node = FindNode(instanceID);
    return node != nullptr ? node->record.object : nullptr;
}

void PersistentManager::AddOutOfTurnID(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_OutOfTurnIDs.insert(instanceID);
}

bool PersistentManager::IsOutOfTurn(InstanceID instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return m_OutOfTurnIDs.find(instanceID) != m_OutOfTurnIDs.end();
}

void PersistentManager::ClearOutOfTurnIDs()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_OutOfTurnIDs.clear();
}

// Queued ids are set to 0 in place. The list is checked before the registered objects because
// IntegrateOne moves an object from the first to the second: in the opposite order, one integrated
// between the two checks would be missed by both.
void PersistentManager::SuppressLoadedOrQueuedIDs(InstanceID* instanceIDs, int count)
{
    if (instanceIDs == nullptr || count <= 0)
        return;
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (m_ThreadedHead != nullptr)
        {
            // One sorted copy of the queued ids keeps a large load from scanning the list per id.
            dynamic_array<InstanceID> queued(kMemSerialization);
            queued.reserve(m_ThreadedCount);
            for (ThreadedObjectNode* node = m_ThreadedHead; node != nullptr; node = node->next)
                queued.push_back(node->record.instanceID);
            // Binary search needs the sorted order. With 7, 3, 9 queued, the input 3, 5, 9 becomes
            // 0, 5, 0.
            std::sort(queued.begin(), queued.end());
            for (int i = 0; i < count; ++i)
                if (std::binary_search(queued.begin(), queued.end(), instanceIDs[i]))
                    instanceIDs[i] = 0;
        }
    }
    LockObjectMutex();
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
    UnlockObjectMutex();
}

Object* PersistentManager::IntegrateOne(InstanceID instanceID, Object* object)
{
    (void)instanceID;
    bool registered = false;
    if (object != nullptr)
    {
        LockObjectMutex();
        registered = Object::RegisterInstanceID(object);
        // An object whose id is taken would be unreachable: it is dropped, the present one stays.
        if (!registered)
            DeleteObjectNow(object);
        UnlockObjectMutex();
    }
    // Released only after registration, so other threads find the id either in the list or
    // registered. Waking runs unlocked, which lets loading threads add and complete records
    // meanwhile.
    m_IntegrationMutex.Unlock();
    if (!registered)
        return nullptr;
    // Links between objects are the file's word: they are repaired before anything follows them.
    RepairLinksAfterLoad(*object);
    object->PostLoad(3);
    return object;
}

// Does nothing unless a loading thread waits. The time is checked after each record: with a limit
// of 5 ms and records of 2 ms each, the checks see 2, 4 and 6 ms, so three are integrated.
void PersistentManager::IntegrateThreadedObjects(float timeLimit)
{
    if (m_IntegrationFlag.load() == 0 || !m_IntegrationMutex.TryLock())
        return;
    if (m_ThreadedHead != nullptr)
    {
        const double start = GetTimeSinceStartup();
        do
        {
            ThreadedObjectNode* node = m_ThreadedHead;
            if (!node->record.completed)
            {
                LogIntegrationError("Stalling Integration because ThreadAwake for object is not completed",
                                    __LINE__, node->record.instanceID);
                break;
            }
            // Copied out because the node is freed before the object is integrated.
            const InstanceID instanceID = node->record.instanceID;
            Object* object = node->record.object;
            Unlink(node);
            FreeNode(node);
            IntegrateOne(instanceID, object);
            EndIntegration();
            // IntegrateOne gave the mutex up, so it must be retaken before the loop condition
            // reads the list. If that fails it is not held, and the unlock at the end must be
            // skipped.
            if (m_IntegrationFlag.load() == 0 || !m_IntegrationMutex.TryLock())
                return;
        } while (m_ThreadedHead != nullptr && GetTimeSinceStartup() - start <= timeLimit);
    }
    m_IntegrationMutex.Unlock();
}

void PersistentManager::WaitForIntegration()
{
    // Raised before the listeners are told, so a main thread they wake does not find it still 0
    // and leave without integrating.
    m_IntegrationFlag.store(1);
    NotifyIntegrationListeners();
    for (;;)
    {
        // Read before the check: a record integrated in between moves it, and the wait returns at once.
        const uint64_t seen = m_IntegratedEvent.GetGeneration();
        // A record off the list may still be waking its object: that is not integrated yet.
        if (m_RecordsToIntegrate.load() == 0)
            break;
        m_IntegratedEvent.WaitForChange(seen);
    }
    m_IntegrationFlag.store(0);
}

// Takes one record out of order, whether or not a loading thread waits, and blocks for the mutex
// instead of trying it. A record still being read stays queued.
Object* PersistentManager::ActivateThreadedObject(InstanceID instanceID)
{
    m_IntegrationMutex.Lock();
    ThreadedObjectNode* node = FindNode(instanceID);
    if (node == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!node->record.completed)
    {
        m_IntegrationMutex.Unlock();
        LogIntegrationError(
            "Internal thread activation error. Activating object that has not been fully thread loaded.",
            __LINE__, instanceID);
        return nullptr;
    }
    Object* object = node->record.object;
    Unlink(node);
    FreeNode(node);
    // This call releases the integration mutex, so there is no unlock here.
    Object* integrated = IntegrateOne(instanceID, object);
    EndIntegration();
    return integrated;
}

void PersistentManager::EndIntegration()
{
    // fetch_sub answers the count before the subtraction: going from 3 to 2 signals nothing, going
    // from 1 to 0 wakes the waiting thread.
    if (m_RecordsToIntegrate.fetch_sub(1) == 1)
        m_IntegratedEvent.Notify();
}

// Extracted records count as done at once, so registering and waking their objects is left to the
// caller. Records without an object are just dropped.
void PersistentManager::ExtractThreadedObjects(AwakeQueue& queue)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    queue.Reserve(m_ThreadedCount);
    ThreadedObjectNode* node = m_ThreadedHead;
    while (node != nullptr)
    {
        // Read first, since the node may be freed below.
        ThreadedObjectNode* next = node->next;
        // A record still being read is written to when its read ends; it stays for a later integration.
        if (node->record.completed)
        {
            if (node->record.object != nullptr)
                queue.Add(*node->record.object);
            Unlink(node);
            FreeNode(node);
            EndIntegration();
        }
        node = next;
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeQueue queue;
    ExtractThreadedObjects(queue);
    // The whole batch is registered before any object is woken, unlike IntegrateOne, which
    // registers and wakes one at a time.
    queue.RegisterInstanceIDs();
    queue.PostLoadAll(3);
}
