#pragma once
// Coroutines: a managed enumerator that a script behaviour steps once at start and again whenever what it
// last yielded says so (next frame, seconds, fixed step, end of frame, another coroutine, a download, an
// asynchronous operation). One native record per running enumerator, parked in the delayed-call queue or
// on what it waits for, freed once both the machinery and the managed Coroutine handle let go.
//
// Main thread, except ReleaseCoroutineFromFinalizer: the runtime's finaliser thread hands the record to a
// locked queue that DrainReleasedCoroutines empties on the main thread.

#include <cstdint>

#include "Runtime/Utilities/LinkedList.h"

typedef struct _MonoObject MonoObject;
struct ScriptingMethod;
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
    LinkedListElement m_LiveNode;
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
