#pragma once
// Calls queued to run later: after a delay on the time manager's clock, not before a later frame,
// repeatedly at a rate, and only in the passes of the frame their mode selects. Each call names the
// object it belongs to by instance id; a call whose object is gone when it comes due is dropped (its
// cleanup runs) instead of run. The manager lives in manager-table slot 9.
//
// Ownership: a queued call owns its user data through its cleanup, which runs exactly once: when the
// call is done with, cancelled, dropped, or the manager is destroyed. Threading: main thread only.
// Calls and cleanups may queue and cancel calls, and run nested passes, while a pass runs.

#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentPointer.h"

typedef void (*DelayedCallProc)(Object* object, void* userData);
typedef void (*DelayedCallCleanupProc)(void* userData);
// Nonzero cancels the call. Must not change the queue.
typedef int (*DelayedCallMatchProc)(void* callUserData, void* matchData);

// The passes a call may run in (mode bits); kWaitForNextFrame is a condition, not a pass.
enum DelayedCallMode
{
    kRunFixedFrameRate = 1,   // after each fixed step
    kRunDynamicFrameRate = 2, // after Update and again after LateUpdate
    kRunStartupFrame = 4,     // once per frame, before the fixed-step loop
    kWaitForNextFrame = 8,    // not in the frame in which the call was queued
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
};

struct DelayedCall
{
    float time; // due time
    int frame;  // earliest frame; -1 without kWaitForNextFrame
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallProc call;
    DelayedCallCleanupProc cleanup;
    InstanceID object;
    int mode;
    int timeStamp;
    uint64_t sequence; // queuing order among equal due times; set by the manager's Insert
};

// Ascending due time, then queuing order; a NaN due time sorts after every other and is never due.
struct DelayedCallLess
{
    static bool TimeBefore(float a, float b)
    {
        if (a != a)
            return false;
        if (b != b)
            return true;
        return a < b;
    }
    static bool Before(float aTime, uint64_t aSequence, float bTime, uint64_t bSequence)
    {
        if (TimeBefore(aTime, bTime))
            return true;
        if (TimeBefore(bTime, aTime))
            return false;
        return aSequence < bSequence;
    }
    bool operator()(const DelayedCall& a, const DelayedCall& b) const
    {
        return Before(a.time, a.sequence, b.time, b.sequence);
    }
};

// Single nodes come from "mempoolalloc" pools, one per node size (label PoolAlloc); anything else from
// the memory manager, 16-byte aligned, in the same label.
void* AllocateDelayedCallNodes(size_t bytes, size_t count);
void FreeDelayedCallNodes(void* block, size_t bytes, size_t count);

template <class T> class DelayedCallAllocator
{
public:
    typedef T value_type;
    template <class U> struct rebind
    {
        typedef DelayedCallAllocator<U> other;
    };
    DelayedCallAllocator() noexcept {}
    template <class U> DelayedCallAllocator(const DelayedCallAllocator<U>&) noexcept {}
    T* allocate(size_t count) { return static_cast<T*>(AllocateDelayedCallNodes(sizeof(T), count)); }
    void deallocate(T* block, size_t count) { FreeDelayedCallNodes(block, sizeof(T), count); }
    template <class U> bool operator==(const DelayedCallAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const DelayedCallAllocator<U>&) const { return false; }
};

class DelayedCallManager : public GlobalGameManager
{
public:
    typedef std::multiset<DelayedCall, DelayedCallLess, DelayedCallAllocator<DelayedCall>> Container;
    typedef Container::iterator iterator;

    explicit DelayedCallManager(MemoryLabel label);
    // Runs ClearAll.
    ~DelayedCallManager() override;

    int GetClassID() const override;

    // Runs the due calls whose mode shares a bit with mask.
    virtual void Update(int mask);

    // Removes the object's calls of that function for which predicate is null or answers nonzero.
    void CancelDelayedCall(PPtr<Object> object, DelayedCallProc call, DelayedCallMatchProc predicate,
                           void* matchData);
    void CancelDelayedCallEither(PPtr<Object> object, DelayedCallProc call, DelayedCallProc otherCall);
    void CancelCallsOfObject(PPtr<Object> object);
    // Runs every cleanup once and frees every record; no call runs.
    void ClearAll();

    // Queues a record as built by ScheduleDelayedCall (after equal due times; its sequence is assigned
    // here) and answers its position.
    iterator Insert(const DelayedCall& call);
    // The object's first queued call, in due-time order, of that function for which predicate is null or
    // answers nonzero; null when there is none. Valid until the queue changes.
    const DelayedCall* FindDelayedCall(InstanceID object, DelayedCallProc call, DelayedCallMatchProc predicate,
                                       void* matchData) const;
    size_t GetQueuedCallCount() const { return m_CallObjects.size(); }
    // The queue in due-time order, for inspection; valid until the queue changes.
    const Container& GetQueue() const { return m_CallObjects; }
    int GetUpdateCounter() const { return m_TimeUpdate; }
    // Grows with every queued call: unchanged, nothing was queued in between.
    uint64_t GetQueuingCount() const { return m_NextSequence; }

    static int GetClassIDStatic() { return CLASS_DelayedCallManager; }
    static const char* GetClassStringStatic() { return "DelayedCallManager"; }

private:
    // Where a running pass or cancel walk continues; one per walk in progress, innermost first.
    struct PassPosition
    {
        iterator next;
        PassPosition* outer;
    };

    // The queue's records by object, each object's in queue order, so cancelling and looking up touch only
    // the object's own calls.
    struct ObjectEntry
    {
        InstanceID object;
        float time;
        uint64_t sequence;
        iterator call;
    };
    struct ObjectEntryLess
    {
        bool operator()(const ObjectEntry& a, const ObjectEntry& b) const
        {
            if (a.object != b.object)
                return a.object < b.object;
            return DelayedCallLess::Before(a.time, a.sequence, b.time, b.sequence);
        }
    };
    typedef std::set<ObjectEntry, ObjectEntryLess, DelayedCallAllocator<ObjectEntry>> ObjectIndex;

    // The object's first entry in queue order.
    ObjectIndex::const_iterator FirstEntryOf(InstanceID object) const;
    // The object's first entry at or after the queue position (every remaining one for end()).
    ObjectIndex::const_iterator FirstEntryFrom(InstanceID object, iterator from) const;
    // Moves every walk in progress past the record first, then frees it.
    void Remove(iterator it);
    template <class Match> void CancelMatching(InstanceID object, Match match);

    Container m_CallObjects;
    ObjectIndex m_ByObject;
    PassPosition* m_ActivePass;
    int m_TimeUpdate;
    uint64_t m_NextSequence;
};

// Queues a call in the manager of slot 9. A delay of exactly 0 is due one second before now, so the
// call runs in the next matching pass but not in one running while it is queued. Answers the queue
// position (the end of the queue when no manager is present, logged; the cleanup then runs at once).
DelayedCallManager::iterator ScheduleDelayedCall(DelayedCallProc call, PPtr<Object> object, float delay,
                                                 void* userData, float repeatRate,
                                                 DelayedCallCleanupProc cleanup, int mode);
// The due time and earliest frame (-1 without kWaitForNextFrame) ScheduleDelayedCall gives a call queued
// now with this delay and mode.
void GetDelayedCallDue(float delay, int mode, float& time, int& frame);
// The same from the clock's current time and frame as read by the caller (0 and 0 without a time manager).
inline void GetDelayedCallDueAt(float delay, int mode, double now, int currentFrame, float& time, int& frame)
{
    const double offset = delay == 0.0f ? -1.0 : static_cast<double>(delay);
    time = static_cast<float>(offset + now);
    frame = (mode & kWaitForNextFrame) != 0 ? currentFrame + 1 : -1;
}

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_DelayedCallManager();
