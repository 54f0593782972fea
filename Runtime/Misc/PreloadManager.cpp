/*
 * Performs queued operations one at a time on a loading thread that a main-thread step starts, and
 * hands each one back to the main thread to be finished. An operation moves from m_Pending to
 * m_Current to m_Completed under m_ListLock, while m_WorkLock marks the span in which it is worked
 * on. Waiting loops on both sides follow one pattern: read the generation of m_Events, test the
 * conditions, then wait for a change from that generation. An operation's main-thread step is
 * offered through m_AwaitingMainThread and answered with m_StepSemaphore.
 */
#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PreloadThreadScriptingHooks gScriptingHooks = {nullptr, nullptr, nullptr};
UploadThreadLoadedTexturesFunction gUploadTextures = nullptr;
PreloadManager* gPreloadManager = nullptr;
} // namespace

PreloadManagerOperation::PreloadManagerOperation() : m_Priority(0), m_Done(false), m_Progress(0.0f) {}

PreloadManagerOperation::~PreloadManagerOperation() {}

void SetPreloadThreadScriptingHooks(const PreloadThreadScriptingHooks& hooks)
{
    gScriptingHooks = hooks;
}

const PreloadThreadScriptingHooks& GetPreloadThreadScriptingHooks()
{
    return gScriptingHooks;
}

void SetUploadThreadLoadedTexturesFunction(UploadThreadLoadedTexturesFunction function)
{
    gUploadTextures = function;
}

UploadThreadLoadedTexturesFunction GetUploadThreadLoadedTexturesFunction()
{
    return gUploadTextures;
}

PreloadManager::PreloadManager()
    : m_Pending(kMemDynamicArray), m_Completed(kMemDynamicArray), m_Current(nullptr),
      m_AwaitingMainThread(nullptr), m_Domain(nullptr), m_ThreadActive(false)
{
    // Lets an integration request wake a main thread that sleeps in WaitUntilIdle or StopThread;
    // without it both sides could wait for each other. For the same reason the destructor removes
    // the listener only after the thread has stopped.
    PersistentManager::AddIntegrationListener(&m_Events);
    SetName("HalvoPreload");
    // Stored before the first start, so a priority a script sets before the first load is kept.
    Thread::SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    StopThread();
    PersistentManager::RemoveIntegrationListener(&m_Events);
}

float PreloadManager::IntegrationBudgetForPriority(int priority)
{
    switch (priority)
    {
    case kLowPriority:
        return 0.002f;
    case kBelowNormalPriority:
        return 0.004f;
    case kNormalPriority:
        return 0.010f;
    case kHighPriority:
        return 0.050f;
    default:
        return 0.004f;
    }
}

void PreloadManager::Enqueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
    {
        LogMessage("PreloadManager::Enqueue called without an operation", 0, __FILE__, __LINE__,
                   kLogModeError);
        return;
    }
    {
        Mutex::AutoLock lock(m_ListLock);
        operation->Retain();
        m_Pending.push_back(operation);
    }
    m_Events.Notify();
}

bool PreloadManager::IsBusy()
{
    // The lock is asked about, not taken: the loading thread holds it while it waits for a
    // main-thread step, so a main thread blocking on it would never get to run that step.
    if (m_WorkLock.IsLocked())
        return true;
    Mutex::AutoLock lock(m_ListLock);
    // m_Current covers the gap between taking an operation off the queue and locking m_WorkLock.
    return m_Current != nullptr || !m_Pending.empty();
}

void PreloadManager::SetThreadPriority(int priority)
{
    Thread::SetPriority(priority);
}

void* PreloadManager::ThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->ThreadMain();
    return nullptr;
}

// Priorities are read anew at every pick, since scripts may change them while operations wait.
// Queued priorities of 1, 3 and 3 give index 1.
size_t PreloadManager::ChooseNextOperation()
{
    // Strictly greater: among equal priorities the one queued first wins.
    size_t best = 0;
    int bestPriority = m_Pending[0]->ReadPriority();
    for (size_t i = 1; i < m_Pending.size(); ++i)
    {
        const int priority = m_Pending[i]->ReadPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

void PreloadManager::ThreadMain()
{
    if (gScriptingHooks.attachThread != nullptr)
        gScriptingHooks.attachThread(m_Domain);
    m_Domain = nullptr;

    for (;;)
    {
        // Read before looking at the quit flag and the queue: a stop or work queued in between moves it.
        const uint64_t seen = m_Events.GetGeneration();
        // This loop looks at the quit flag between operations only: one already begun is carried
        // through, its main-thread step included.
        if (IsQuitSignaled())
            break;
        PreloadManagerOperation* operation;
        {
            Mutex::AutoLock lock(m_ListLock);
            if (m_Pending.empty())
                operation = nullptr;
            else
            {
                const size_t index = ChooseNextOperation();
                operation = m_Pending[index];
                m_Pending.erase(m_Pending.begin() + index);
                m_Current = operation;
            }
        }
        if (operation == nullptr)
        {
            m_Events.WaitForChange(seen);
            continue;
        }

        m_WorkLock.Lock();
        operation->RunOnLoadingThread();
        if (operation->NeedsMainThreadStep())
        {
            // Published before the wait; the main thread runs the step and then signals.
            m_AwaitingMainThread.store(operation, std::memory_order_seq_cst);
            m_Events.Notify();
            m_StepSemaphore.WaitForSignal();
        }
        {
            Mutex::AutoLock lock(m_ListLock);
            // Once the lock is released the main thread may complete and release the operation, so
            // it is not touched after this block.
            m_Completed.push_back(operation);
            m_Current = nullptr;
        }
        m_WorkLock.Unlock();
        // Comes after the unlock: a WaitUntilIdle woken earlier could still find m_WorkLock held
        // and, with no further change to wake it, sleep on for ever.
        m_Events.Notify();
    }

    if (gScriptingHooks.detachThread != nullptr)
        gScriptingHooks.detachThread();
    m_ThreadActive.store(false);
    m_Events.Notify();
}

void PreloadManager::MainThreadStep()
{
    Step(kStepNormal);
}

// Starting the thread comes first so that queued work begins in this pass. Completing comes last,
// so an operation whose step has just run can be completed here too if the loading thread is quick
// enough.
void PreloadManager::Step(StepMode mode)
{
    if (mode != kStepStopping && !IsRunning())
    {
        bool hasWork;
        {
            Mutex::AutoLock lock(m_ListLock);
            hasWork = !m_Pending.empty();
        }
        if (hasWork)
        {
            m_Domain = gScriptingHooks.currentDomain != nullptr ? gScriptingHooks.currentDomain() : nullptr;
            // Raised before Run, because the thread clears it when it ends; raised afterwards it
            // could overwrite that, and StopThread would wait for a thread that is gone.
            m_ThreadActive.store(true);
            Run(&PreloadManager::ThreadEntry, this, kThreadStackSize, kThreadProcessor);
            // A thread that could not be made never clears it itself.
            if (!IsRunning())
                m_ThreadActive.store(false);
        }
    }

    if (gUploadTextures != nullptr)
        gUploadTextures();

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateThreadedObjects(IntegrationBudgetForPriority(GetPriority()));

    PreloadManagerOperation* awaiting = m_AwaitingMainThread.load(std::memory_order_seq_cst);
    if (awaiting != nullptr && (mode != kStepNormal || awaiting->MayActivate()))
    {
        // Cleared before the signal: once released, the loading thread may publish its next
        // operation here, and a later clear would wipe that out and leave it waiting for ever.
        m_AwaitingMainThread.store(nullptr, std::memory_order_seq_cst);
        awaiting->RunOnMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_StepSemaphore.Signal();
    }

    CompleteFinishedOperations();
}

void PreloadManager::CompleteFinishedOperations()
{
    dynamic_array<PreloadManagerOperation*> finished(kMemDynamicArray);
    {
        Mutex::AutoLock lock(m_ListLock);
        if (m_Completed.empty())
            return;
        // Swapped out and handled outside the lock: a continuation may call Enqueue, which takes
        // the same lock, and operations finished meanwhile do not disturb the loop below.
        finished.swap(m_Completed);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->RunContinuation();
        operation->Release();
    }
}

void PreloadManager::FrameUpdate()
{
    bool mustCompleteNow = false;
    {
        Mutex::AutoLock lock(m_ListLock);
        if (m_Current != nullptr && m_Current->MustCompleteNow())
            mustCompleteNow = true;
        for (size_t i = 0; i < m_Pending.size() && !mustCompleteNow; ++i)
            mustCompleteNow = m_Pending[i]->MustCompleteNow();
    }
    if (mustCompleteNow)
        WaitUntilIdle();
    else
        MainThreadStep();
}

// Tells the two waiting loops to go round again without sleeping. Integration counts only when it
// is both requested and possible; a request without objects would otherwise make them spin.
bool PreloadManager::HasMainThreadWork()
{
    if (m_AwaitingMainThread.load() != nullptr)
        return true;
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr && persistentManager->IsIntegrationRequested() &&
           persistentManager->HasThreadedObjectsToIntegrate();
}

void PreloadManager::WaitUntilIdle()
{
    for (;;)
    {
        // Read before the checks: whatever the loading thread does after them wakes the wait below.
        const uint64_t seen = m_Events.GetGeneration();
        if (!IsBusy())
            break;
        Step(kStepDraining);
        // Only a thread that could not be created leaves work queued without a thread to do it.
        if (!IsRunning())
        {
            LogMessage("The preload thread could not be started; queued operations keep waiting", 0, __FILE__,
                       __LINE__, kLogModeError);
            return;
        }
        if (!HasMainThreadWork())
            m_Events.WaitForChange(seen);
    }
}

void PreloadManager::StopThread()
{
    SignalQuit();
    m_Events.Notify();
    // The thread may be inside an operation that waits for integration or for its main-thread step.
    for (;;)
    {
        const uint64_t seen = m_Events.GetGeneration();
        if (!m_ThreadActive.load())
            break;
        Step(kStepStopping);
        if (!HasMainThreadWork())
            m_Events.WaitForChange(seen);
    }
    // m_ThreadActive falls while the thread still has its last lines to run; this waits for its
    // real end before the queue is emptied.
    WaitForExit(true);
    // Catches an operation that finished after the last Step.
    CompleteFinishedOperations();

    dynamic_array<PreloadManagerOperation*> cancelled(kMemDynamicArray);
    {
        Mutex::AutoLock lock(m_ListLock);
        cancelled.swap(m_Pending);
    }
    for (PreloadManagerOperation* operation : cancelled)
    {
        operation->DropContinuation();
        operation->Release();
    }
    m_Domain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = HALVO_NEW(PreloadManager, kMemDefault)();
    return *gPreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void DestroyPreloadManager()
{
    if (gPreloadManager == nullptr)
        return;
    // StopThread runs while gPreloadManager is still set, so code called from the last
    // continuations can still reach the manager. The destructor's own StopThread then finds no
    // active thread and leaves its loop at once.
    PreloadManager* manager = gPreloadManager;
    manager->StopThread();
    gPreloadManager = nullptr;
    HALVO_DELETE(manager, kMemDefault);
}
