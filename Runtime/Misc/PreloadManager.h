#pragma once
// Background loading: one thread of its own, "HalvoPreload", works through a queue of operations (level and
// bundle loads) while the main thread keeps running frames. The loading thread reads files and builds
// objects; the main thread, once per frame, integrates the objects the thread read within a time budget that
// follows the thread's priority, runs an operation's main-thread step when the operation allows it, and
// completes finished operations (their continuation runs, then the queue's reference is released). An
// operation that must complete now makes the frame block until the queue is idle, which is how synchronous
// loads share this machinery.
//
// Nobody polls: the loading thread waits for work on an event that Enqueue and a stop move, and a main thread
// that must wait (a load that must complete now, a stop) waits on the same event, which the loading thread
// moves when it asks for integration or a main-thread step, completes an operation or ends.
//
// Threading: Enqueue and IsBusy may be called from any thread; everything else belongs to the main thread.
// The manager holds one reference to each operation from Enqueue until the operation is completed or
// cancelled. Operation callbacks (continuations, releases) run on the main thread outside every lock.

#include <atomic>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/EventSignal.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// An operation the loading thread performs. Subclasses set m_Done and m_Progress as their work goes on; any
// thread may read them.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation();

    bool IsFinished() override { return m_Done.load(); }
    float ReadProgress() override { return m_Progress.load(); }
    // A higher priority is taken from the queue first; read by the loading thread, written by scripts.
    int ReadPriority() override { return m_Priority.load(); }
    void WritePriority(int priority) override { m_Priority.store(priority); }

    // The work, on the loading thread.
    virtual void RunOnLoadingThread() = 0;
    // On the main thread once the work is done, when NeedsMainThreadStep answers true and MayActivate does
    // (or the queue is being drained or stopped); the loading thread waits for it before going on.
    virtual void RunOnMainThread() {}
    virtual bool NeedsMainThreadStep() { return false; }
    // True makes the frame that notices the operation wait until the whole queue is idle. Asked on the main
    // thread, also while the work runs on the loading thread.
    virtual bool MustCompleteNow() { return false; }

protected:
    ~PreloadManagerOperation() override;

    std::atomic<int> m_Priority;
    std::atomic<bool> m_Done;
    std::atomic<float> m_Progress;
};

// The scripting host's part in the loading thread, installed by the host at start-up (none by default):
// the main thread's current domain is recorded when the thread starts; the thread attaches with it first
// and detaches before it ends.
struct PreloadThreadScriptingHooks
{
    void* (*currentDomain)();
    void (*attachThread)(void* domain);
    void (*detachThread)();
};
// Null members are skipped.
void SetPreloadThreadScriptingHooks(const PreloadThreadScriptingHooks& hooks);
const PreloadThreadScriptingHooks& GetPreloadThreadScriptingHooks();

// Uploads the textures the loading thread prepared; installed by the texture side (none by default). Called
// on the main thread at the start of every main-thread step.
typedef void (*UploadThreadLoadedTexturesFunction)();
void SetUploadThreadLoadedTexturesFunction(UploadThreadLoadedTexturesFunction function);
UploadThreadLoadedTexturesFunction GetUploadThreadLoadedTexturesFunction();

class PreloadManager : private Thread
{
public:
    PreloadManager();
    // Stops the thread first when it still runs.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation and appends it to the queue; the thread starts with the next main-thread step.
    // Null is refused (logged).
    void Enqueue(PreloadManagerOperation* operation);

    // The player loop's per-frame entry: WaitUntilIdle when a queued or running operation must complete now,
    // else one MainThreadStep.
    void FrameUpdate();
    // Starts the thread when work waits, uploads prepared textures, integrates thread-loaded objects within
    // the priority's budget, runs a due main-thread step that its operation allows, completes finished ones.
    void MainThreadStep();
    // Steps until nothing is queued or performed. Main-thread steps run whatever the operations' may-activate
    // flags say: waiting for an operation that waits for permission would never end.
    void WaitUntilIdle();
    // An operation is being performed, is queued, or is the current one. Scripts see it as isLoadingLevel.
    bool IsBusy();
    // The loading thread has published an operation and waits for its main-thread step.
    bool IsAwaitingMainThreadStep() const { return m_AwaitingMainThread.load() != nullptr; }

    // The thread's engine priority (ThreadPriority values), kept across thread restarts; 1 (below normal)
    // until set. Scripts see it as backgroundLoadingPriority.
    void SetThreadPriority(int priority);
    int GetThreadPriority() const { return GetPriority(); }

    // Asks the thread to quit, keeps stepping (ignoring may-activate) until it has, completes what finished,
    // then cancels every operation still queued: its cleanup runs without its callback and it is released.
    void StopThread();

    using Thread::GetName;
    using Thread::IsRunning;

    // Seconds of integration per frame for an engine priority: 0 -> 2 ms, 1 -> 4 ms, 2 -> 10 ms, 4 -> 50 ms,
    // any other value 4 ms.
    static float IntegrationBudgetForPriority(int priority);

    enum
    {
        kThreadStackSize = 524288,
        kThreadProcessor = 1,
    };

private:
    enum StepMode
    {
        kStepNormal,   // may start the thread; respects may-activate
        kStepDraining, // may start the thread; ignores may-activate
        kStepStopping, // never starts the thread; ignores may-activate
    };

    static void* ThreadEntry(void* self);
    void ThreadMain();
    // The index of the queued operation to run next; the list lock is held and the queue is not empty.
    size_t ChooseNextOperation();
    void Step(StepMode mode);
    void CompleteFinishedOperations();
    // Something for the main thread to do at once: thread-loaded objects whose integration a loading thread
    // waits for, or a main-thread step that is due.
    bool HasMainThreadWork();

    Mutex m_ListLock;
    Mutex m_WorkLock;
    Semaphore m_StepSemaphore;
    dynamic_array<PreloadManagerOperation*> m_Pending;
    dynamic_array<PreloadManagerOperation*> m_Completed;
    PreloadManagerOperation* m_Current;
    std::atomic<PreloadManagerOperation*> m_AwaitingMainThread;
    void* m_Domain;
    // Moved by every change a waiting thread may be waiting for (see above).
    EventSignal m_Events;
    // From the thread's start until its loop has ended; IsRunning stays true a little longer.
    std::atomic<bool> m_ThreadActive;
};

// The instance, created on first use; main thread.
PreloadManager& GetPreloadManager();
// The instance, or null when none was created (or it was destroyed).
PreloadManager* GetPreloadManagerPtr();
// Stops the thread, cancels what is still queued and deletes the instance; nothing when there is none.
void DestroyPreloadManager();
