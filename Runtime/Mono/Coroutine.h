#pragma once
// Coroutines: a managed enumerator that a script behaviour steps once at start and again whenever what it
// last yielded says so (next frame, seconds, fixed step, end of frame, another coroutine, a download, an
// asynchronous operation). One native record per running enumerator, parked in the delayed-call queue or
// on what it waits for, freed once both the machinery and the managed Coroutine handle let go.
//
// The common waits (null, seconds, a fixed step, the end of the frame) of coroutines that step in one pass
// share queued calls: the coroutines that would sit next to each other in the delayed-call queue, by due
// time, queuing order and mode, make one batch behind one call, at the place their own calls would take,
// and the engine assembly's managed loop steps a batch's coroutines in one call
// (InstallManagedCoroutineSteps). Without the loop each coroutine queues its own call.
//
// Main thread, except ReleaseCoroutineFromFinalizer: the runtime's finaliser thread hands the record to a
// locked queue that DrainReleasedCoroutines empties on the main thread.

#include <cstdint>

#include "Runtime/Utilities/LinkedList.h"

typedef struct _MonoObject MonoObject;
typedef struct _MonoImage MonoImage;
struct ScriptingMethod;
struct CoroutineBatch;
class MonoBehaviour;
class AsyncOperation;

struct Coroutine
{
    MonoObject* GetEnumerator() const;

    uint32_t enumeratorHandle = 0;
    ScriptingMethod* method = nullptr;
    ScriptingMethod* moveNext = nullptr;
    ScriptingMethod* current = nullptr;
    MonoBehaviour* behaviour = nullptr;
    int32_t refCount = 1;
    bool hasManagedHandle = false;
    bool done = false;
    Coroutine* waitingCoroutine = nullptr;
    Coroutine* waitedOnCoroutine = nullptr;
    AsyncOperation* asyncOperation = nullptr;
    ListNode<Coroutine> m_Node;
    // In the list of every record alive.
    ListNode<Coroutine> m_LiveNode;
    // The batch the coroutine waits in, and its place there; null when it waits elsewhere or steps.
    CoroutineBatch* batch = nullptr;
    int32_t batchIndex = -1;
    // The managed loop's holder of the coroutine, made when it first waits in a batch the loop steps.
    uint32_t routineHandle = 0;
};

// Null when the coroutine finished in its first step or could not start.
Coroutine* StartCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, ScriptingMethod* method);
// Calls the method (zero or one argument); a returned enumerator starts as a coroutine named by it.
Coroutine* CallMethodAndStartCoroutine(MonoBehaviour& behaviour, ScriptingMethod* method, MonoObject* argument);
// Null for null; else a managed Coroutine holding the record.
MonoObject* CreateManagedCoroutine(Coroutine* coroutine);
// The internal calls of the managed MonoBehaviour (the game object must be active).
MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator);
MonoObject* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, MonoObject* argument);
// Cancels only the pending delayed waits of coroutines started by that method name.
void StopCoroutine(MonoBehaviour& behaviour, const char* name);
void StopAllCoroutines(MonoBehaviour& behaviour);
// Drops one reference.
void ReleaseCoroutine(Coroutine* coroutine);
// The managed Coroutine went away.
void ReleaseCoroutineFromManaged(Coroutine* coroutine);
// Any thread: queues the managed release for the main thread.
void ReleaseCoroutineFromFinalizer(Coroutine* coroutine);
// Main thread: runs the queued managed releases.
void DrainReleasedCoroutines();
// Records alive (for tests and leak checks).
int GetLiveCoroutineCount();

// The behaviour's calls were all cancelled (its instance goes): its coroutines that wait in batches leave
// them, as their own calls would have gone.
void CancelBatchedCoroutines(MonoBehaviour& behaviour);

// Finds the managed coroutine loop in the engine image; from then on coroutines waiting in batches are
// stepped there. Without it (or after Uninstall) every wait queues its own call; batches queued before
// are stepped by the engine.
bool InstallManagedCoroutineSteps(MonoImage* engineImage);
void UninstallManagedCoroutineSteps();
bool AreManagedCoroutineStepsInstalled();
// Queued calls that hold batches, and the steps the managed loop took so far (for tests and benchmarks).
int GetQueuedCoroutineBatchCount();
int64_t GetManagedCoroutineStepCount();

// The managed loop's internal calls. Park: where the coroutine waits now (batch << 32 | place), or -1
// when it queued a call of its own or ended. EndStep: a step that did not end in a batch wait.
int64_t ManagedCoroutineStep_Park(void* record, float delay, int mode);
void ManagedCoroutineStep_End(void* record, int outcome, MonoObject* value, int instanceID);
