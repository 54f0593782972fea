#include "Runtime/Mono/Coroutine.h"

#include <cstring>
#include <vector>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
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

template <class T> T ReadFirstField(MonoObject* object)
{
    T value;
    memcpy(&value, reinterpret_cast<char*>(object) + sizeof(MonoObject), sizeof(T));
    return value;
}

void ProcessCurrent(Coroutine* coroutine)
{
    MonoBehaviour& behaviour = *coroutine->behaviour;
    ScriptingInvocation invocation(coroutine->current);
    invocation.object = coroutine->GetEnumerator();
    invocation.logContext = &behaviour;
    MonoException* exception = nullptr;
    MonoObject* value = invocation.InvokeWithException(&exception);
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        Schedule(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    const CommonScriptingClasses* common = Common();
    MonoClass* klass = mono_object_get_class(value);
    auto is = [&](MonoClass* wanted) { return wanted != nullptr && mono_object_isinst(value, wanted) != nullptr; };
    if (common == nullptr)
    {
        Schedule(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    (void)klass;
    if (is(common->waitForSeconds))
    {
        Schedule(coroutine, ReadFirstField<float>(value), kNextFrameMode);
        return;
    }
    if (is(common->waitForFixedUpdate))
    {
        Schedule(coroutine, 0.0f, kRunFixedFrameRate);
        return;
    }
    if (is(common->waitForEndOfFrame))
    {
        Schedule(coroutine, 0.0f, kEndOfFrame);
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
        Schedule(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    Schedule(coroutine, 0.0f, kNextFrameMode);
}

void Run(Coroutine* coroutine)
{
    ++coroutine->refCount;
    ScriptingInvocation invocation(coroutine->moveNext);
    invocation.object = coroutine->GetEnumerator();
    invocation.logContext = coroutine->behaviour;
    MonoException* exception = nullptr;
    const bool more = invocation.InvokeReturningBool(&exception);
    const int noted = coroutine->refCount;
    ReleaseCoroutine(coroutine);
    if (noted == 1 || exception != nullptr)
        return;
    if (!more)
    {
        Coroutine* waiting = coroutine->waitingCoroutine;
        if (waiting != nullptr)
        {
            waiting->waitedOnCoroutine = nullptr;
            coroutine->waitingCoroutine = nullptr;
            if (waiting->behaviour != nullptr)
                Run(waiting);
            ReleaseCoroutine(waiting);
        }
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
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    LinkedList& list = behaviour.GetCoroutines();
    if (list.empty())
        return;
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager != nullptr)
        manager->CancelDelayedCall(PPtr<Object>(&behaviour), Continue, nullptr, nullptr);
    while (!list.empty())
    {
        Coroutine* coroutine = static_cast<ListNode<Coroutine>*>(list.back())->GetData();
        coroutine->m_Node.RemoveFromList();
        coroutine->behaviour = nullptr;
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
