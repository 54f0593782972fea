#include "Runtime/Mono/Coroutine.h"

#include <cstring>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int gLiveCoroutines = 0;
// Records held only by managed Coroutine objects stay listed until their finaliser hands them back.
LinkedList* gLiveRecords = nullptr;
Mutex gReleaseQueueMutex;
std::vector<Coroutine*> gReleaseQueue;

const int kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;

// How a managed step ended when it did not wait in a batch (the managed loop's numbers).
const int kStepFinished = 0;
const int kStepThrew = 1;
const int kStepStopped = 2;
const int kStepEngineWait = 3;

const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

void LogFor(const char* message, int mode, InstanceID id)
{
    LogMessage(message, 0, __FILE__, __LINE__, mode, id);
}

void FreeRecord(Coroutine* coroutine)
{
    --gLiveCoroutines;
    coroutine->m_LiveNode.RemoveFromList();
    delete coroutine;
}

void Run(Coroutine* coroutine);
inline bool ParkInBatch(Coroutine* coroutine, float delay, int mode, bool adopt);
void Unseat(Coroutine* coroutine);

// The delayed call that resumes a waiting coroutine.
void Continue(Object* object, void* userData)
{
    DrainReleasedCoroutines();
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine->behaviour != object)
    {
        LogFor("Coroutine continue failure", kLogModeError, 0);
        return;
    }
    Run(coroutine);
}

void ReleaseFromCall(void* userData)
{
    ReleaseCoroutine(static_cast<Coroutine*>(userData));
}

void ContinueAfterDownload(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A stopped coroutine is no longer resumed by its download.
    if (coroutine->behaviour == nullptr)
        return;
    Continue(object, userData);
}

void AsyncContinue(Object* object, void* userData)
{
    Continue(object, userData);
}

void AsyncRelease(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine->asyncOperation != nullptr)
    {
        AsyncOperation* operation = coroutine->asyncOperation;
        coroutine->asyncOperation = nullptr;
        operation->Release();
    }
    ReleaseCoroutine(coroutine);
}

void Schedule(Coroutine* coroutine, float delay, int mode)
{
    ++coroutine->refCount;
    ScheduleDelayedCall(Continue, PPtr<Object>(coroutine->behaviour), delay, coroutine, 0.0f, ReleaseFromCall,
                        mode);
}

// A wait in the delayed-call queue: in the batch of its neighbours when there is one to join or make.
void ScheduleWait(Coroutine* coroutine, float delay, int mode)
{
    if (!ParkInBatch(coroutine, delay, mode, true))
        Schedule(coroutine, delay, mode);
}

template <class T> T ReadFirstField(MonoObject* object)
{
    T value;
    memcpy(&value, reinterpret_cast<char*>(object) + sizeof(MonoObject), sizeof(T));
    return value;
}

// What the coroutine yielded decides its wait.
void ProcessValue(Coroutine* coroutine, MonoObject* value)
{
    // Stopped (or its behaviour destroyed) while its Current ran: nothing waits for it any more.
    if (coroutine->behaviour == nullptr)
        return;
    MonoBehaviour& behaviour = *coroutine->behaviour;
    if (value == nullptr)
    {
        ScheduleWait(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    const CommonScriptingClasses* common = Common();
    auto is = [&](MonoClass* wanted) { return wanted != nullptr && mono_object_isinst(value, wanted) != nullptr; };
    if (common == nullptr)
    {
        ScheduleWait(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    if (is(common->waitForSeconds))
    {
        ScheduleWait(coroutine, ReadFirstField<float>(value), kNextFrameMode);
        return;
    }
    if (is(common->waitForFixedUpdate))
    {
        ScheduleWait(coroutine, 0.0f, kRunFixedFrameRate);
        return;
    }
    if (is(common->waitForEndOfFrame))
    {
        ScheduleWait(coroutine, 0.0f, kEndOfFrame);
        return;
    }
    if (is(common->coroutine))
    {
        Coroutine* other = ReadFirstField<Coroutine*>(value);
        if (other == nullptr || other->done)
        {
            Run(coroutine);
            return;
        }
        if (other->waitingCoroutine != nullptr)
        {
            LogFor("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
                   "for another coroutine!",
                   kLogModeLog, behaviour.GetInstanceID());
            return;
        }
        ++coroutine->refCount;
        other->waitingCoroutine = coroutine;
        coroutine->waitedOnCoroutine = other;
        return;
    }
    if (is(common->www))
    {
        WWW* download = ReadFirstField<WWW*>(value);
        if (download == nullptr)
            return;
        ++coroutine->refCount;
        WWW::CallWhenDone(download, ContinueAfterDownload, &behaviour, coroutine, ReleaseFromCall);
        return;
    }
    if (is(common->asyncOperation))
    {
        AsyncOperation* operation = ReadFirstField<AsyncOperation*>(value);
        if (operation != nullptr && !operation->IsFinished())
        {
            if (!operation->HasContinuation())
            {
                ++coroutine->refCount;
                operation->Retain();
                coroutine->asyncOperation = operation;
                operation->SetContinuation(AsyncContinue, &behaviour, coroutine, AsyncRelease);
                return;
            }
            LogFor("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                   "operation can only be yielded once.",
                   kLogModeError, 0);
        }
        ScheduleWait(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    ScheduleWait(coroutine, 0.0f, kNextFrameMode);
}

// A call of the enumerator's own; its exceptions are reported against the behaviour.
ScriptingInvocation EnumeratorCall(Coroutine* coroutine, ScriptingMethod* method)
{
    ScriptingInvocation invocation(method);
    invocation.object = coroutine->GetEnumerator();
    invocation.logContext = coroutine->behaviour;
    return invocation;
}

void ProcessCurrent(Coroutine* coroutine)
{
    MonoException* exception = nullptr;
    MonoObject* value = EnumeratorCall(coroutine, coroutine->current).InvokeWithException(&exception);
    if (exception != nullptr)
        return;
    ProcessValue(coroutine, value);
}

// The coroutine ran to its end: the one that waits for it steps now.
void ResumeWaiting(Coroutine* coroutine)
{
    Coroutine* waiting = coroutine->waitingCoroutine;
    if (waiting == nullptr)
        return;
    waiting->waitedOnCoroutine = nullptr;
    coroutine->waitingCoroutine = nullptr;
    if (waiting->behaviour != nullptr)
        Run(waiting);
    ReleaseCoroutine(waiting);
}

void Run(Coroutine* coroutine)
{
    ++coroutine->refCount;
    MonoException* exception = nullptr;
    const bool more = EnumeratorCall(coroutine, coroutine->moveNext).InvokeReturningBool(&exception);
    const int noted = coroutine->refCount;
    ReleaseCoroutine(coroutine);
    if (noted == 1 || exception != nullptr)
        return;
    if (!more)
    {
        ResumeWaiting(coroutine);
        return;
    }
    if (coroutine->behaviour != nullptr)
        ProcessCurrent(coroutine);
}

int MatchMethodName(void* callUserData, void* matchData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    if (coroutine->method == nullptr)
        return 0;
    const char* name = ScriptingMethodGetName(coroutine->method);
    return name != nullptr && strcmp(name, static_cast<const char*>(matchData)) == 0 ? 1 : 0;
}
} // namespace

// Coroutines whose own calls would follow one another in the delayed-call queue: one due time, frame,
// mode and queuing pass, with nothing of that due time queued between them. One call, queued where the
// first one's would be, stands for them all; each holds the reference its own call would.
struct CoroutineBatch
{
    int id = 0;
    DelayedCallManager* manager = nullptr;
    DelayedCallManager::iterator position;
    float time = 0.0f;
    int frame = -1;
    int mode = 0;
    int timeStamp = 0;
    // The manager's queuing count when the batch was last seen last of its due time.
    uint64_t lastSeen = 0;
    // In the queue, so coroutines may still join; false once it runs or is taken out.
    bool queued = false;
    // The installation of the managed loop whose copy holds the batch's coroutines; 0 for none.
    uint32_t mirror = 0;
    // In queuing order; null where a coroutine left.
    std::vector<Coroutine*> records;
    int live = 0;
};

namespace
{
typedef void (*BatchRunThunk)(int batch, MonoException** exception);
typedef MonoObject* (*BatchAdoptThunk)(int batch, int index, MonoObject* holder, MonoObject* enumerator,
                                       void* record, int instanceID, MonoException** exception);
typedef int (*BatchUnparkThunk)(int batch, int index, MonoException** exception);
typedef void (*BatchResetThunk)(int batch, MonoException** exception);
typedef void (*BatchClearThunk)(MonoException** exception);

struct ManagedSteps
{
    bool installed = false;
    // Grows with every installation, so batches of an earlier one are known.
    uint32_t generation = 0;
    BatchRunThunk run = nullptr;
    BatchAdoptThunk adopt = nullptr;
    BatchUnparkThunk unpark = nullptr;
    BatchResetThunk reset = nullptr;
    BatchClearThunk clear = nullptr;
    MonoClassField* stopped = nullptr;
};
ManagedSteps gSteps;

// By id; ids of freed batches are used again (the managed copy keeps its arrays per id). Never freed,
// as a cleanup may free a batch while the process ends.
std::vector<CoroutineBatch*>* gBatches = nullptr;
std::vector<int>* gFreeBatchIds = nullptr;
int gQueuedBatches = 0;
int64_t gManagedSteps = 0;
// The batches coroutines may join, most recent first; a miss only costs a batch.
const int kOpenBatchCount = 8;
CoroutineBatch* gOpenBatches[kOpenBatchCount] = {};

void ReportStepException(MonoException* exception)
{
    if (exception != nullptr)
        ReportScriptException(exception, 0, std::string());
}

bool IsMirrored(const CoroutineBatch& batch)
{
    return gSteps.installed && batch.mirror == gSteps.generation;
}

void ForgetOpenBatch(CoroutineBatch* batch)
{
    for (CoroutineBatch*& open : gOpenBatches)
        if (open == batch)
            open = nullptr;
}

void ClearOpenBatches()
{
    for (CoroutineBatch*& open : gOpenBatches)
        open = nullptr;
}

void RememberOpenBatch(CoroutineBatch* batch)
{
    for (int i = kOpenBatchCount - 1; i > 0; --i)
        gOpenBatches[i] = gOpenBatches[i - 1];
    gOpenBatches[0] = batch;
}

CoroutineBatch* NewBatch()
{
    CoroutineBatch* batch = nullptr;
    if (gBatches == nullptr)
    {
        gBatches = new std::vector<CoroutineBatch*>();
        gFreeBatchIds = new std::vector<int>();
    }
    if (!gFreeBatchIds->empty())
    {
        batch = (*gBatches)[static_cast<size_t>(gFreeBatchIds->back())];
        gFreeBatchIds->pop_back();
    }
    else
    {
        batch = new CoroutineBatch();
        batch->id = static_cast<int>(gBatches->size());
        gBatches->push_back(batch);
    }
    batch->records.clear();
    batch->live = 0;
    batch->queued = false;
    batch->mirror = 0;
    return batch;
}

void FreeBatch(CoroutineBatch* batch)
{
    ForgetOpenBatch(batch);
    if (batch->queued)
        --gQueuedBatches;
    batch->queued = false;
    batch->records.clear();
    batch->live = 0;
    batch->manager = nullptr;
    gFreeBatchIds->push_back(batch->id);
}

// The coroutine leaves its place in its batch (it steps, ends or is stopped).
void Unseat(Coroutine* coroutine)
{
    CoroutineBatch* batch = coroutine->batch;
    if (batch == nullptr)
        return;
    batch->records[static_cast<size_t>(coroutine->batchIndex)] = nullptr;
    --batch->live;
    coroutine->batch = nullptr;
    coroutine->batchIndex = -1;
}

__attribute__((noinline)) bool IsStillLastOfItsTime(CoroutineBatch& batch, uint64_t queuing);

// Whether nothing of the batch's due time was queued after it: a coroutine that joins then runs exactly
// where a call of its own would.
inline bool IsLastOfItsTime(CoroutineBatch& batch)
{
    // Nothing queued since it was last: calls taken out cannot change that.
    const uint64_t queuing = batch.manager->GetQueuingCount();
    return queuing == batch.lastSeen || IsStillLastOfItsTime(batch, queuing);
}

// Calls were queued since: the batch is still last when the next call is due later.
bool IsStillLastOfItsTime(CoroutineBatch& batch, uint64_t queuing)
{
    DelayedCallManager::iterator next = batch.position;
    ++next;
    if (next != batch.manager->GetQueue().end() && !DelayedCallLess::TimeBefore(batch.time, next->time))
        return false;
    batch.lastSeen = queuing;
    return true;
}

__attribute__((noinline)) CoroutineBatch* FindOlderOpenBatch(DelayedCallManager* manager, float time, int frame,
                                                             int mode, int timeStamp);

inline bool CanJoin(CoroutineBatch* batch, DelayedCallManager* manager, float time, int frame, int mode,
                    int timeStamp)
{
    return batch != nullptr && batch->queued && batch->manager == manager && batch->time == time &&
           batch->frame == frame && batch->mode == mode && batch->timeStamp == timeStamp && IsLastOfItsTime(*batch);
}

inline CoroutineBatch* FindOpenBatch(DelayedCallManager* manager, float time, int frame, int mode, int timeStamp)
{
    // Most coroutines go where the one before went: that batch is tried without a call.
    CoroutineBatch* recent = gOpenBatches[0];
    if (CanJoin(recent, manager, time, frame, mode, timeStamp))
        return recent;
    return FindOlderOpenBatch(manager, time, frame, mode, timeStamp);
}

CoroutineBatch* FindOlderOpenBatch(DelayedCallManager* manager, float time, int frame, int mode, int timeStamp)
{
    for (int i = 1; i < kOpenBatchCount; ++i)
        if (CanJoin(gOpenBatches[i], manager, time, frame, mode, timeStamp))
            return gOpenBatches[i];
    return nullptr;
}

void RunBatchCall(Object*, void* userData);
void ReleaseBatchCall(void* userData);

int MatchBatch(void* callUserData, void* matchData)
{
    return callUserData == matchData ? 1 : 0;
}

// Gives the managed loop the coroutine the engine parked; its holder is made on the first park.
void Adopt(Coroutine* coroutine)
{
    CoroutineBatch& batch = *coroutine->batch;
    MonoObject* holder =
        coroutine->routineHandle != 0
            ? reinterpret_cast<MonoObject*>(GetScriptingGCHandleTarget(coroutine->routineHandle))
            : nullptr;
    const int instanceID = coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
    MonoException* exception = nullptr;
    MonoObject* made = gSteps.adopt(batch.id, coroutine->batchIndex, holder, coroutine->GetEnumerator(), coroutine,
                                    instanceID, &exception);
    ReportStepException(exception);
    if (holder == nullptr && made != nullptr)
        coroutine->routineHandle = CreateScriptingGCHandle(reinterpret_cast<ScriptingObjectWrapper*>(made));
}

// The table never moves. A park reads the managers and the clock from it directly: most coroutines of
// a frame park one after another, and a call chain per park would cost more than the rest of it.
const ManagerTable& gManagers = GetManagerTable();

// A batch of its own for a wait no open batch can take, its call queued where the coroutine's own would
// be; null when the manager is not a loaded object. Out of line: most parks join the batch before theirs.
__attribute__((noinline)) CoroutineBatch* QueueNewBatch(DelayedCallManager* manager, float delay, int mode)
{
    // The batch's call belongs to the manager itself, which is there whenever the call comes due.
    if (Object::FindLoadedObjectByID(manager->GetInstanceID()) != manager)
        return nullptr;
    CoroutineBatch* batch = NewBatch();
    batch->manager = manager;
    batch->queued = true;
    ++gQueuedBatches;
    batch->mirror = gSteps.generation;
    batch->position =
        ScheduleDelayedCall(RunBatchCall, PPtr<Object>(manager), delay, batch, 0.0f, ReleaseBatchCall, mode);
    batch->time = batch->position->time;
    batch->frame = batch->position->frame;
    batch->mode = batch->position->mode;
    batch->timeStamp = batch->position->timeStamp;
    batch->lastSeen = manager->GetQueuingCount();
    RememberOpenBatch(batch);
    return batch;
}

// Takes the wait's reference, as Schedule does. False when no batch can take the coroutine.
inline bool ParkInBatch(Coroutine* coroutine, float delay, int mode, bool adopt)
{
    if (!gSteps.installed || coroutine->behaviour == nullptr)
        return false;
    DelayedCallManager* manager =
        static_cast<DelayedCallManager*>(gManagers.managers[ManagerTable::kDelayedCallManager]);
    if (manager == nullptr)
        return false;
    // The due time, frame and queuing pass a call of its own would get (ScheduleDelayedCall).
    const TimeManager* clock = static_cast<const TimeManager*>(gManagers.managers[ManagerTable::kTimeManager]);
    float time = 0.0f;
    int frame = -1;
    GetDelayedCallDueAt(delay, mode, clock != nullptr ? clock->GetCurTime() : 0.0,
                        clock != nullptr ? clock->GetFrameCount() : 0, time, frame);
    const int timeStamp = manager->GetUpdateCounter();
    CoroutineBatch* batch = FindOpenBatch(manager, time, frame, mode, timeStamp);
    if (batch == nullptr)
    {
        batch = QueueNewBatch(manager, delay, mode);
        if (batch == nullptr)
            return false;
    }
    ++coroutine->refCount;
    coroutine->batch = batch;
    coroutine->batchIndex = static_cast<int32_t>(batch->records.size());
    batch->records.push_back(coroutine);
    ++batch->live;
    if (adopt && IsMirrored(*batch))
        Adopt(coroutine);
    return true;
}

// The batch's call came due. The managed loop steps the coroutines of its own batches; the engine steps
// the others (made before the loop was installed again) as their own calls would.
void RunBatchCall(Object*, void* userData)
{
    CoroutineBatch* batch = static_cast<CoroutineBatch*>(userData);
    ForgetOpenBatch(batch);
    if (batch->queued)
        --gQueuedBatches;
    batch->queued = false;
    DrainReleasedCoroutines();
    if (IsMirrored(*batch))
    {
        MonoException* exception = nullptr;
        gSteps.run(batch->id, &exception);
        ReportStepException(exception);
        return;
    }
    // Nothing joins a batch that runs, so the records stay where they are.
    for (size_t i = 0; i < batch->records.size(); ++i)
    {
        Coroutine* coroutine = batch->records[i];
        if (coroutine == nullptr)
            continue;
        Unseat(coroutine);
        if (coroutine->behaviour != nullptr)
            Run(coroutine);
        ReleaseCoroutine(coroutine);
    }
}

// After the run, or for a batch dropped, cancelled or cleared: what still waits in it is released.
void ReleaseBatchCall(void* userData)
{
    CoroutineBatch* batch = static_cast<CoroutineBatch*>(userData);
    bool left = false;
    for (size_t i = 0; batch->live > 0 && i < batch->records.size(); ++i)
    {
        Coroutine* coroutine = batch->records[i];
        if (coroutine == nullptr)
            continue;
        left = true;
        Unseat(coroutine);
        ReleaseCoroutine(coroutine);
    }
    if (left && IsMirrored(*batch))
    {
        MonoException* exception = nullptr;
        gSteps.reset(batch->id, &exception);
        ReportStepException(exception);
    }
    FreeBatch(batch);
}

// A stopped coroutine leaves its batch; answers whether it was waiting there (not stepping).
bool Unpark(Coroutine* coroutine)
{
    CoroutineBatch* batch = coroutine->batch;
    bool waiting = true;
    if (IsMirrored(*batch))
    {
        MonoException* exception = nullptr;
        waiting = gSteps.unpark(batch->id, coroutine->batchIndex, &exception) != 0;
        ReportStepException(exception);
    }
    Unseat(coroutine);
    // An emptied batch leaves the queue, as the calls it stood for would have.
    if (batch->live == 0 && batch->queued)
        batch->manager->CancelDelayedCall(PPtr<Object>(batch->manager), RunBatchCall, MatchBatch, batch);
    return waiting;
}

// The behaviour's coroutines waiting in batches, of that method name when one is given.
std::vector<Coroutine*> BatchedCoroutinesOf(MonoBehaviour& behaviour, const char* name)
{
    std::vector<Coroutine*> found;
    LinkedList& list = behaviour.GetCoroutines();
    for (LinkedListElement* node = list.next; node != &list; node = node->next)
    {
        Coroutine* coroutine = static_cast<ListNode<Coroutine>*>(node)->GetData();
        if (coroutine->batch == nullptr)
            continue;
        if (name != nullptr && MatchMethodName(coroutine, const_cast<char*>(name)) == 0)
            continue;
        found.push_back(coroutine);
    }
    return found;
}

// As cancelling their calls does: each waiting one's reference is released.
void CancelBatched(MonoBehaviour& behaviour, const char* name)
{
    if (gBatches == nullptr)
        return;
    for (Coroutine* coroutine : BatchedCoroutinesOf(behaviour, name))
        if (Unpark(coroutine))
            ReleaseCoroutine(coroutine);
}

void MarkStopped(Coroutine* coroutine)
{
    if (coroutine->routineHandle == 0 || gSteps.stopped == nullptr)
        return;
    MonoObject* holder = reinterpret_cast<MonoObject*>(GetScriptingGCHandleTarget(coroutine->routineHandle));
    if (holder == nullptr)
        return;
    MonoBoolean stopped = 1;
    mono_field_set_value(holder, gSteps.stopped, &stopped);
}
} // namespace

MonoObject* Coroutine::GetEnumerator() const
{
    return reinterpret_cast<MonoObject*>(GetScriptingGCHandleTarget(enumeratorHandle));
}

Coroutine* StartCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, ScriptingMethod* method)
{
    DrainReleasedCoroutines();
    const CommonScriptingClasses* common = Common();
    ScriptingMethod* moveNext = nullptr;
    ScriptingMethod* current = nullptr;
    if (common != nullptr && enumerator != nullptr && common->iEnumeratorMoveNext != nullptr &&
        common->iEnumeratorCurrent != nullptr)
    {
        moveNext = GetVirtualMethodForObject(enumerator, common->iEnumeratorMoveNext);
        current = GetVirtualMethodForObject(enumerator, common->iEnumeratorCurrent);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        if (method != nullptr)
        {
            char buffer[1024];
            snprintf(buffer, sizeof(buffer), "Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method));
            LogFor(buffer, kLogModeLog, behaviour.GetInstanceID());
        }
        else
            LogFor("Coroutine couldn't be started!", kLogModeLog, behaviour.GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine();
    ++gLiveCoroutines;
    if (gLiveRecords == nullptr)
        gLiveRecords = new LinkedList();
    gLiveRecords->PushFront(coroutine->m_LiveNode);
    coroutine->m_Node.SetData(coroutine);
    coroutine->m_LiveNode.SetData(coroutine);
    coroutine->enumeratorHandle = CreateScriptingGCHandle(reinterpret_cast<ScriptingObjectWrapper*>(enumerator));
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = &behaviour;
    behaviour.GetCoroutines().PushFront(coroutine->m_Node);

    Run(coroutine);
    const int count = coroutine->refCount;
    ReleaseCoroutine(coroutine);
    return count < 2 ? nullptr : coroutine;
}

Coroutine* CallMethodAndStartCoroutine(MonoBehaviour& behaviour, ScriptingMethod* method, MonoObject* argument)
{
    if (method == nullptr || behaviour.GetInstance() == nullptr)
        return nullptr;
    MonoException* exception = nullptr;
    MonoObject* result = CallMethodWithOptionalArgument(behaviour, method, argument, &exception);
    if (exception != nullptr)
    {
        ReportScriptException(exception, behaviour.GetInstanceID(), "");
        return nullptr;
    }
    const CommonScriptingClasses* common = Common();
    if (result != nullptr && common != nullptr && common->iEnumerator != nullptr &&
        ScriptingMethodGetReturnClass(method) == common->iEnumerator)
        return StartCoroutine(behaviour, result, method);
    return nullptr;
}

MonoObject* CreateManagedCoroutine(Coroutine* coroutine)
{
    const CommonScriptingClasses* common = Common();
    if (coroutine == nullptr || common == nullptr || common->coroutine == nullptr)
        return nullptr;
    MonoObject* object = CreateScriptingObject(common->coroutine);
    if (object == nullptr)
        return nullptr;
    coroutine->hasManagedHandle = true;
    memcpy(reinterpret_cast<char*>(object) + sizeof(MonoObject), &coroutine, sizeof(coroutine));
    return object;
}

MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator)
{
    Halvo::GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        char buffer[1024];
        snprintf(buffer, sizeof(buffer), "Coroutine couldn't be started because the the game object '%s' is inactive!",
                 behaviour.GetName());
        LogFor(buffer, kLogModeError, behaviour.GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutine(StartCoroutine(behaviour, enumerator, nullptr));
}

MonoObject* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, MonoObject* argument)
{
    char buffer[1024];
    Halvo::GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        snprintf(buffer, sizeof(buffer),
                 "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                 behaviour.GetName());
        LogFor(buffer, kLogModeError, behaviour.GetInstanceID());
        return nullptr;
    }
    ScriptingMethod* method = behaviour.FindMethod(name);
    if (method == nullptr)
    {
        snprintf(buffer, sizeof(buffer), "Coroutine '%s' couldn't be started!", name);
        LogFor(buffer, kLogModeError, behaviour.GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutine(CallMethodAndStartCoroutine(behaviour, method, argument));
}

void StopCoroutine(MonoBehaviour& behaviour, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr || name == nullptr)
        return;
    manager->CancelDelayedCall(PPtr<Object>(&behaviour), Continue, MatchMethodName, const_cast<char*>(name));
    CancelBatched(behaviour, name);
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    LinkedList& list = behaviour.GetCoroutines();
    if (list.empty())
        return;
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager != nullptr)
        manager->CancelDelayedCall(PPtr<Object>(&behaviour), Continue, nullptr, nullptr);
    CancelBatched(behaviour, nullptr);
    while (!list.empty())
    {
        Coroutine* coroutine = static_cast<ListNode<Coroutine>*>(list.back())->GetData();
        coroutine->m_Node.RemoveFromList();
        coroutine->behaviour = nullptr;
        // One stepping in the managed loop learns it there.
        MarkStopped(coroutine);
        if (coroutine->waitedOnCoroutine != nullptr)
        {
            coroutine->waitedOnCoroutine->waitingCoroutine = nullptr;
            coroutine->waitedOnCoroutine = nullptr;
            ReleaseCoroutine(coroutine);
        }
        else if (coroutine->asyncOperation != nullptr)
        {
            // Dropping the continuation runs its cleanup, which releases the record.
            coroutine->asyncOperation->DropContinuation();
        }
    }
}

void ReleaseCoroutine(Coroutine* coroutine)
{
    if (--coroutine->refCount > 0)
        return;
    coroutine->done = true;
    Unseat(coroutine);
    FreeScriptingGCHandle(coroutine->routineHandle);
    coroutine->routineHandle = 0;
    if (coroutine->waitingCoroutine != nullptr)
    {
        Coroutine* waiting = coroutine->waitingCoroutine;
        coroutine->waitingCoroutine = nullptr;
        waiting->waitedOnCoroutine = nullptr;
        ReleaseCoroutine(waiting);
    }
    if (coroutine->waitedOnCoroutine != nullptr)
    {
        coroutine->waitedOnCoroutine->waitingCoroutine = nullptr;
        coroutine->waitedOnCoroutine = nullptr;
    }
    coroutine->m_Node.RemoveFromList();
    if (coroutine->asyncOperation != nullptr)
    {
        AsyncOperation* operation = coroutine->asyncOperation;
        coroutine->asyncOperation = nullptr;
        operation->Release();
    }
    FreeScriptingGCHandle(coroutine->enumeratorHandle);
    coroutine->enumeratorHandle = 0;
    if (!coroutine->hasManagedHandle)
        FreeRecord(coroutine);
}

void ReleaseCoroutineFromManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr || !coroutine->hasManagedHandle)
        return;
    if (coroutine->refCount > 0)
    {
        coroutine->hasManagedHandle = false;
        return;
    }
    if (coroutine->m_Node.IsInList())
    {
        LogFor("coroutine->m_Node.is_attached()", kLogModeError, 0);
        coroutine->m_Node.RemoveFromList();
    }
    FreeRecord(coroutine);
}

void ReleaseCoroutineFromFinalizer(Coroutine* coroutine)
{
    gReleaseQueueMutex.Lock();
    gReleaseQueue.push_back(coroutine);
    gReleaseQueueMutex.Unlock();
}

void DrainReleasedCoroutines()
{
    std::vector<Coroutine*> released;
    gReleaseQueueMutex.Lock();
    released.swap(gReleaseQueue);
    gReleaseQueueMutex.Unlock();
    for (Coroutine* coroutine : released)
        ReleaseCoroutineFromManaged(coroutine);
}

int GetLiveCoroutineCount()
{
    return gLiveCoroutines;
}

void CancelBatchedCoroutines(MonoBehaviour& behaviour)
{
    CancelBatched(behaviour, nullptr);
}

int GetQueuedCoroutineBatchCount()
{
    return gQueuedBatches;
}

int64_t GetManagedCoroutineStepCount()
{
    return gManagedSteps;
}

bool InstallManagedCoroutineSteps(MonoImage* engineImage)
{
    UninstallManagedCoroutineSteps();
    MonoClass* klass =
        engineImage != nullptr ? mono_class_from_name(engineImage, "HalvoEngine", "BehaviourPassRunner") : nullptr;
    MonoClass* routine =
        engineImage != nullptr ? mono_class_from_name(engineImage, "HalvoEngine", "BehaviourPassRunner/Routine") : nullptr;
    if (klass == nullptr || routine == nullptr)
        return false;
    MonoMethod* run = mono_class_get_method_from_name(klass, "RunCoroutines", 1);
    MonoMethod* adopt = mono_class_get_method_from_name(klass, "AdoptCoroutine", 6);
    MonoMethod* unpark = mono_class_get_method_from_name(klass, "UnparkCoroutine", 2);
    MonoMethod* reset = mono_class_get_method_from_name(klass, "ResetCoroutineBatch", 1);
    MonoMethod* clear = mono_class_get_method_from_name(klass, "ClearCoroutines", 0);
    MonoClassField* stopped = mono_class_get_field_from_name(routine, "stopped");
    if (run == nullptr || adopt == nullptr || unpark == nullptr || reset == nullptr || clear == nullptr ||
        stopped == nullptr)
        return false;
    ManagedSteps steps;
    steps.run = reinterpret_cast<BatchRunThunk>(mono_method_get_unmanaged_thunk(run));
    steps.adopt = reinterpret_cast<BatchAdoptThunk>(mono_method_get_unmanaged_thunk(adopt));
    steps.unpark = reinterpret_cast<BatchUnparkThunk>(mono_method_get_unmanaged_thunk(unpark));
    steps.reset = reinterpret_cast<BatchResetThunk>(mono_method_get_unmanaged_thunk(reset));
    steps.clear = reinterpret_cast<BatchClearThunk>(mono_method_get_unmanaged_thunk(clear));
    if (steps.run == nullptr || steps.adopt == nullptr || steps.unpark == nullptr || steps.reset == nullptr ||
        steps.clear == nullptr)
        return false;
    steps.stopped = stopped;
    steps.generation = gSteps.generation + 1;
    steps.installed = true;
    gSteps = steps;
    ClearOpenBatches();
    return true;
}

void UninstallManagedCoroutineSteps()
{
    if (!gSteps.installed)
        return;
    MonoException* exception = nullptr;
    gSteps.clear(&exception);
    ReportStepException(exception);
    gSteps.installed = false;
    gSteps.stopped = nullptr;
    ClearOpenBatches();
    // The holders went with the managed copy; batches queued so far are stepped by the engine.
    if (gLiveRecords != nullptr)
        for (LinkedListElement* node = gLiveRecords->next; node != gLiveRecords; node = node->next)
        {
            Coroutine* coroutine = static_cast<ListNode<Coroutine>*>(node)->GetData();
            FreeScriptingGCHandle(coroutine->routineHandle);
            coroutine->routineHandle = 0;
        }
}

bool AreManagedCoroutineStepsInstalled()
{
    return gSteps.installed;
}

int64_t ManagedCoroutineStep_Park(void* record, float delay, int mode)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (coroutine == nullptr)
        return -1;
    ++gManagedSteps;
    // It leaves the batch that ran it; the new wait takes a reference, the one of the old wait goes, as
    // its call's cleanup would release it.
    Unseat(coroutine);
    if (coroutine->behaviour != nullptr && ParkInBatch(coroutine, delay, mode, false))
    {
        // The new wait holds a reference besides the old one: dropping that one cannot end the record.
        --coroutine->refCount;
        return (static_cast<int64_t>(coroutine->batch->id) << 32) | coroutine->batchIndex;
    }
    if (coroutine->behaviour != nullptr)
        Schedule(coroutine, delay, mode);
    ReleaseCoroutine(coroutine);
    return -1;
}

void ManagedCoroutineStep_End(void* record, int outcome, MonoObject* value, int instanceID)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (coroutine == nullptr)
        return;
    ++gManagedSteps;
    Unseat(coroutine);
    switch (outcome)
    {
    case kStepFinished:
        ResumeWaiting(coroutine);
        break;
    case kStepThrew:
        ReportScriptExceptionFromPass(reinterpret_cast<MonoException*>(value), instanceID);
        break;
    case kStepEngineWait:
        ProcessValue(coroutine, value);
        break;
    case kStepStopped: // it stopped while it stepped
    default:
        break;
    }
    ReleaseCoroutine(coroutine);
}
